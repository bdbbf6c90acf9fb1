#include "session/scratch_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace tavril {

int ScratchFile::open(const std::string& path) {
  path_ = path;
  // Opened if present, else created; the contents are overwritten from the start.
  stream_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!stream_.is_open()) {
    stream_.clear();
    stream_.open(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  }
  if (!stream_.is_open()) return errno == 0 ? -1 : errno;
  lines_ = 0;
  position_ = 0;
  atWritePosition_ = false;
  return 0;
}

void ScratchFile::write(std::string_view text) {
  if (!stream_.is_open()) return;
  if (!atWritePosition_) {
    // Seeking flushes the stream: do it only after the position was moved elsewhere.
    stream_.clear();
    stream_.seekp(position_);
    atWritePosition_ = true;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
    stream_.write(line.data(), static_cast<std::streamsize>(line.size()));
    stream_.put('\n');
    position_ += static_cast<std::streamoff>(line.size() + 1);
    ++lines_;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

void ScratchFile::stepBack(std::int64_t n) {
  if (n <= 0 || !stream_.is_open()) return;
  if (n > lines_) n = lines_;
  atWritePosition_ = false;
  stream_.flush();
  stream_.clear();
  // Walk back from the write position over n line ends.
  std::streamoff pos = position_;
  std::int64_t found = 0;
  while (pos > 0 && found <= n) {
    stream_.seekg(pos - 1);
    int c = stream_.get();
    if (c == '\n') {
      ++found;
      if (found == n + 1) break;
    }
    --pos;
  }
  stream_.clear();
  position_ = pos;
  lines_ -= n;
}

void ScratchFile::closeAndDelete() {
  if (stream_.is_open()) stream_.close();
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace tavril
