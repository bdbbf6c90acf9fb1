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

class Units;

/// Reads a source file (with a unit database of its own); throws SourceError on the first fault found.
Source readSource(const std::string& path);
/// Reads the text of a source with the given unit database; throws SourceError.
Source readSourceText(const std::string& text, const Units& units);

}  // namespace bank
