#include "session/scratch_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavril {

int ScratchFile::open(const std::string& path) {
  forgetLines();
  return file_.open(path, "SCRATCH FILE", OutputFile::Mode::update);
}

std::int64_t ScratchFile::lineEnds(std::string_view text) {
  // find looks for the line ends many bytes at a time: a count byte by byte would cost as much as
  // formatting a data group.
  std::int64_t ends = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++ends;
  return ends;
}

void ScratchFile::count(std::string_view text, bool lineEndAdded) {
  lines_ += lineEnds(text) + (lineEndAdded ? 1 : 0);
  end_ += static_cast<std::int64_t>(text.size()) + (lineEndAdded ? 1 : 0);
}

ScratchFile::Lines::Lines(std::string text) : text_(std::move(text)) {
  if (!text_.empty() && text_.back() != '\n') text_ += '\n';
  count_ = lineEnds(text_);
}

bool ScratchFile::roomFor(std::size_t more) {
  if (!holding_) return false;
  if (static_cast<std::size_t>(end_) + more <= heldBytes_) return true;
  // From here on the lines go through the file's buffer alone.
  writeOutHeld();
  holding_ = false;
  std::vector<std::string>().swap(held_);
  return false;
}

void ScratchFile::writeOutHeld() {
  if (unwritten_ == 0) return;
  // The bytes not written out yet are the last ones of the pieces.
  std::vector<std::string_view> texts;
  std::size_t left = unwritten_;
  for (auto piece = held_.rbegin(); piece != held_.rend() && left > 0; ++piece) {
    const std::size_t take = std::min(left, piece->size());
    texts.emplace_back(std::string_view(*piece).substr(piece->size() - take));
    left -= take;
  }
  std::reverse(texts.begin(), texts.end());
  unwritten_ = 0;
  file_.writeThrough(texts);
}

void ScratchFile::keep(std::size_t added) {
  // Written out a buffer's worth at a time, as the file's buffer would be, but straight from the pieces.
  unwritten_ += added;
  if (unwritten_ >= OutputFile::kFlushSize) writeOutHeld();
}

void ScratchFile::write(std::string_view text) {
  if (!file_.isOpen() || text.empty()) return;
  const bool addLineEnd = text.back() != '\n';
  if (roomFor(text.size() + 1)) {
    if (held_.empty()) held_.emplace_back();
    held_.back().append(text);
    if (addLineEnd) held_.back() += '\n';
    keep(text.size() + (addLineEnd ? 1 : 0));
  } else {
    file_.write(text);
    if (addLineEnd) file_.write("\n");
  }
  count(text, addLineEnd);
}

void ScratchFile::writeOwned(Lines&& lines) {
  if (!file_.isOpen() || lines.text_.empty()) return;
  const std::size_t size = lines.text_.size();
  if (roomFor(size)) {
    held_.push_back(std::move(lines.text_));
    keep(size);
  } else {
    file_.write(lines.text_);
  }
  lines_ += lines.count_;
  end_ += static_cast<std::int64_t>(size);
}

void ScratchFile::stepBack(std::int64_t n) {
  if (n <= 0 || !file_.isOpen()) return;
  n = std::min(n, lines_);
  writeOutHeld();
  // Walk back from the end over n + 1 line ends: the new end lies behind the last one of them (the
  // first line end found is the one of the last line).
  std::int64_t newEnd = 0;
  std::int64_t ends = 0;
  if (holding_) {
    // The lines kept in memory are the file's bytes: the pieces behind the new end go, and the one it
    // lies in is cut there.
    std::int64_t pieceEnd = end_;
    while (!held_.empty()) {
      std::string& piece = held_.back();
      const std::int64_t pieceStart = pieceEnd - static_cast<std::int64_t>(piece.size());
      std::size_t i = piece.size();
      while (i > 0 && !(piece[i - 1] == '\n' && ++ends == n + 1)) --i;
      if (i > 0) {
        newEnd = pieceStart + static_cast<std::int64_t>(i);
        piece.resize(i);
        break;
      }
      held_.pop_back();
      pieceEnd = pieceStart;
    }
  } else {
    std::vector<char> chunk(4096);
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
  }
  file_.seek(newEnd);
  end_ = newEnd;
  lines_ -= n;
}

bool ScratchFile::heldLinesAreInTheFile() {
  writeOutHeld();
  file_.flush();
  if (!holding_ || !file_.isOpen()) return false;
  struct stat info {};
  return fstat(file_.descriptor(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= end_;
}

void ScratchFile::failReadBack(std::int64_t found) {
  file_.fail("READ", std::to_string(found) + " LINES FOUND, " + std::to_string(lines_) + " WRITTEN");
}

void ScratchFile::rewind() {
  file_.seek(0);
  forgetLines();
}

void ScratchFile::forgetLines() {
  end_ = 0;
  lines_ = 0;
  heldBytes_ = budget_;
  held_.clear();
  unwritten_ = 0;
  holding_ = true;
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
