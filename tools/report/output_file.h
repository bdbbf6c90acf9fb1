// Files written whole or not at all.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pending_file.h"

namespace tavril::report {

using WriteError = tavril::tools::FileError;

/// A file being written beside its target, renamed into place by commit(); removed if never committed.
using tavril::tools::PendingFile;

/// Reads a whole file of at most `limit` bytes; throws std::runtime_error with the reason.
std::string readWholeFile(const std::string& path, std::size_t limit);

}  // namespace tavril::report
