#include "session/scratch_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavril {

int ScratchFile::open(const std::string& path) {
  lines_ = 0;
  end_ = 0;
  return file_.open(path, "SCRATCH FILE", OutputFile::Mode::update);
}

void ScratchFile::write(std::string_view text) {
  if (!file_.isOpen() || text.empty()) return;
  file_.write(text);
  std::int64_t added = std::count(text.begin(), text.end(), '\n');
  if (text.back() != '\n') {
    file_.write("\n");
    ++added;
  }
  lines_ += added;
  end_ += static_cast<std::int64_t>(text.size()) + (text.back() != '\n' ? 1 : 0);
}

void ScratchFile::stepBack(std::int64_t n) {
  if (n <= 0 || !file_.isOpen()) return;
  n = std::min(n, lines_);
  // Walk back from the end over n + 1 line ends: the new end lies behind the last one of them (the
  // first line end found is the one of the last line).
  std::vector<char> chunk(4096);
  std::int64_t newEnd = 0;
  std::int64_t ends = 0;
  for (std::int64_t pos = end_; pos > 0 && newEnd == 0;) {
    const std::int64_t from = std::max<std::int64_t>(0, pos - static_cast<std::int64_t>(chunk.size()));
    const auto size = static_cast<std::size_t>(pos - from);
    if (read(from, chunk.data(), size) != size) {
      file_.fail("READ", "IT ENDS BEFORE ITS " + std::to_string(lines_) + " LINES");
    }
    for (std::size_t i = size; i > 0; --i) {
      if (chunk[i - 1] == '\n' && ++ends == n + 1) {
        newEnd = from + static_cast<std::int64_t>(i);
        break;
      }
    }
    pos = from;
  }
  file_.seek(newEnd);
  end_ = newEnd;
  lines_ -= n;
}

void ScratchFile::failReadBack(std::int64_t found) {
  file_.fail("READ", std::to_string(found) + " LINES FOUND, " + std::to_string(lines_) + " WRITTEN");
}

void ScratchFile::rewind() {
  file_.seek(0);
  end_ = 0;
  lines_ = 0;
}

void ScratchFile::closeAndDelete() {
  if (!file_.isOpen()) return;
  struct stat info {};
  const bool regular = fstat(file_.descriptor(), &info) == 0 && S_ISREG(info.st_mode);
  const std::string path = file_.path();
  file_.discardAndClose();
  if (regular) std::remove(path.c_str());
}

}  // namespace tavril
