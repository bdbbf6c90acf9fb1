// The one error type of the tools: a failure reported on one line that names the file first, and the
// line of it when one is known ("src.yaml:12: unknown key", "cannot write out.csv: No space left").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavril::tools {

class FileError : public std::runtime_error {
 public:
  /// A message that names its file itself.
  explicit FileError(const std::string& message) : std::runtime_error(message) {}
  /// "FILE:LINE: what", or "FILE: what" when the line is 0 (not known).
  FileError(const std::string& file, std::int64_t line, const std::string& what)
      : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what),
        file_(file),
        line_(line) {}
  /// The file and line given apart, when they were ("" and 0 otherwise).
  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }

 private:
  std::string file_;
  std::int64_t line_ = 0;
};

}  // namespace tavril::tools
