// Reader of DRS input files: the text of a file to the report's model.
#pragma once

#include <string>
#include <string_view>

#include "drs_model.h"
#include "file_error.h"
#include "utf8.h"

namespace tavril::report {

/// A file the reader cannot read: what is wrong, and on which line (1-based); the reader is not told
/// the file, the caller names it (inFile).
using ReadError = tools::FileError;

/// Reads a whole DRS input file. The file's lines are statements of the DRS language: a line whose first
/// non-blank character is ";" is a comment, a line ending in "&" goes on on the next line, a line that
/// starts in column 1 opens a paragraph and indented lines are its statements. Paragraphs the report
/// has no use for (PARAMETERS, CASE, ...) are passed over; one it does not know gives a warning.
/// Throws ReadError for a statement it cannot read.
/// Bytes that are not UTF-8 are read as U+FFFD (one for each maximal ill-formed part, as the JSON
/// writer replaces them), with a warning naming the first one's line.
DrsFile readDrs(std::string_view text);

/// One statement after its continuations are joined: the line it starts on, its text, and whether it
/// is a comment or begins in column 1 (a paragraph's head).
struct LogicalLine {
  int line = 0;
  std::string text;
  bool comment = false;
  bool columnOne = false;
};

/// The file's physical lines with control characters (tabs, a carriage return before the line end)
/// read as blanks, joined into statements: a line whose last non-blank character is "&" goes on on the
/// next line (with one blank where the two meet). Throws ReadError for a continuation that does not go on.
std::vector<LogicalLine> logicalLines(std::string_view text);

/// The text with bytes that are not UTF-8 replaced by U+FFFD, as readDrs reads it.
using tools::decodedUtf8;

}  // namespace tavril::report
