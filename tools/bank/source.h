// Reading and checking a databank source file (YAML).
#pragma once

#include <string>

#include "file_error.h"
#include "model.h"

namespace bank {

/// The text with its control characters written as escapes (\n, \t, \x01), so that a message quoting
/// a source's text stays one line.
std::string oneLine(const std::string& text);

/// A fault in a source file: the line (1-based, 0 when unknown) and what is wrong, in one line. The
/// reader is not told the file; the caller names it (inFile).
using SourceError = tavril::tools::FileError;

/// The fault at a line of a source, its text made one line (oneLine).
inline SourceError sourceError(int line, const std::string& what) { return SourceError(line, oneLine(what)); }

class Units;

/// Reads a source file (with a unit database of its own); throws SourceError on the first fault found.
Source readSource(const std::string& path);
/// Reads the text of a source with the given unit database; throws SourceError.
Source readSourceText(const std::string& text, const Units& units);

}  // namespace bank
