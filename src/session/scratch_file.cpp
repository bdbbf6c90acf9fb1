#include "session/scratch_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "session/drs_lines.h"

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

ScratchFile::Lines::Lines(std::string_view text) {
  appendDrsLines(text_, text);
  count_ = lineEnds(text_);
}

void ScratchFile::added(std::size_t size, std::int64_t lines) {
  lines_ += lines;
  end_ += static_cast<std::int64_t>(size);
  if (!holding_ || static_cast<std::size_t>(end_) <= heldBytes_) return;
  // From here on the lines go into the file, the ones kept so far first. Nothing has been written
  // since the file was opened or copied out: they go at its start.
  std::vector<std::string_view> pieces(held_.begin(), held_.end());
  file_.writeThrough(pieces);
  holding_ = false;
  std::vector<std::string>().swap(held_);
}

void ScratchFile::write(std::string_view text) {
  if (!file_.isOpen() || text.empty()) return;
  std::string& out = holding_ ? (held_.empty() ? held_.emplace_back() : held_.back()) : converted_;
  const std::size_t before = out.size();
  appendDrsLines(out, text);
  const std::string_view lines = std::string_view(out).substr(before);
  if (!holding_) file_.write(lines);
  added(lines.size(), lineEnds(lines));
  if (!holding_) converted_.clear();
}

void ScratchFile::writeOwned(Lines&& lines) {
  if (!file_.isOpen() || lines.text_.empty()) return;
  const std::size_t size = lines.text_.size();
  if (holding_) {
    held_.push_back(std::move(lines.text_));
  } else {
    file_.write(lines.text_);
  }
  added(size, lines.count_);
}

void ScratchFile::stepBackTo(Mark mark) {
  if (!file_.isOpen() || mark.bytes < 0 || mark.bytes >= end_) return;
  if (holding_) {
    // The pieces behind the mark go, and the one it lies in is cut there.
    std::int64_t pieceEnd = end_;
    while (!held_.empty()) {
      std::string& piece = held_.back();
      const std::int64_t pieceStart = pieceEnd - static_cast<std::int64_t>(piece.size());
      if (pieceStart < mark.bytes) {
        piece.resize(static_cast<std::size_t>(mark.bytes - pieceStart));
        break;
      }
      held_.pop_back();
      pieceEnd = pieceStart;
    }
  } else {
    file_.seek(mark.bytes);
  }
  end_ = mark.bytes;
  lines_ = mark.lines;
}

void ScratchFile::failReadBack(std::int64_t found) {
  file_.fail("READ", std::to_string(found) + " LINES FOUND, " + std::to_string(lines_) + " WRITTEN");
}

void ScratchFile::forgetLines() {
  end_ = 0;
  lines_ = 0;
  heldBytes_ = budget_;
  held_.clear();
  holding_ = true;
}

void ScratchFile::closeAndDelete() {
  if (!file_.isOpen()) return;
  struct stat info {};
  const bool regular = fstat(file_.descriptor(), &info) == 0 && S_ISREG(info.st_mode);
  // The file itself goes; a symbolic link that named it stays.
  const std::string path = file_.target();
  file_.discardAndClose();
  if (regular) std::remove(path.c_str());
}

}  // namespace tavril
