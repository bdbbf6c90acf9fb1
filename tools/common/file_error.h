// The one error type of the tools: a failure reported on one line that names the file first, and the
// line of it when one is known ("src.yaml:12: unknown key", "cannot write out.csv: No space left").
// A reader of text that is not told its file (the source reader, the DRS reader) throws it with the
// line alone; whoever opened the file names it with inFile.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavril::tools {

class FileError : public std::runtime_error {
 public:
  /// A message that names its file itself.
  explicit FileError(const std::string& message) : std::runtime_error(message), reason_(message) {}
  /// "FILE:LINE: what", or "FILE: what" when the line is 0 (not known).
  FileError(const std::string& file, std::int64_t line, const std::string& what)
      : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what),
        file_(file),
        line_(line),
        reason_(what) {}
  /// A fault at a line (1-based, 0 when not known) of a text whose file is named later: the message
  /// is `what` alone until then.
  FileError(std::int64_t line, const std::string& what) : std::runtime_error(what), line_(line), reason_(what) {}

  /// The same fault in the named file: "FILE:LINE: what".
  FileError inFile(const std::string& file) const { return FileError(file, line_, reason_); }

  /// The file and line given apart, when they were ("" and 0 otherwise).
  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }
  /// What is wrong, without the file and line.
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::int64_t line_ = 0;
  std::string reason_;
};

}  // namespace tavril::tools
