// Reading a databank directory back into the model of a source.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model.h"

namespace bank {

/// The lines of dir/TAVRIL.NAM (at least 33), trailing blanks removed. Throws std::runtime_error.
std::vector<std::string> readNameFile(const std::filesystem::path& dir);

/// The databank of `dir` (the files its TAVRIL.NAM names) as a source would describe it, with overrides
/// (counts, pointers, header and system values) only where the files differ from what the defaults
/// give. Texts that a source cannot show (control characters, bytes beyond ASCII) are refused unless
/// `anyText` is set (the export writes them escaped). Throws std::runtime_error naming the file and
/// record of what cannot be read.
Source readDirectory(const std::filesystem::path& dir, bool anyText = false);

/// The source text that builds `dir` again byte for byte (for directories this tool wrote).
std::string dumpDirectory(const std::filesystem::path& dir);

}  // namespace bank
