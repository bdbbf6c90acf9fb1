// Reading and checking a databank source file (YAML).
#pragma once

#include <stdexcept>
#include <string>

#include "model.h"

namespace bank {

/// A fault in a source file: the line (1-based, 0 when unknown) and what is wrong.
struct SourceError : std::runtime_error {
  int line;
  SourceError(int l, const std::string& what) : std::runtime_error(what), line(l) {}
};

/// Reads and checks a source file; throws SourceError on the first fault found.
Source readSource(const std::string& path);

}  // namespace bank
