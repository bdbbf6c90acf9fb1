// Files written whole or not at all.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavril::report {

class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A file being written beside its target, renamed into place by commit(); removed if never committed.
class PendingFile {
 public:
  PendingFile(const std::string& target, std::string_view text);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&& other) noexcept;
  void commit();

 private:
  std::string target_;
  std::string temporary_;
};

/// Reads a whole file of at most `limit` bytes; throws std::runtime_error with the reason.
std::string readWholeFile(const std::string& path, std::size_t limit);

}  // namespace tavril::report
