// The scratch file: data groups are collected in it during a search and then copied into the DRS
// input file. Writers append lines, which are taken in as DRS lines (session/drs_lines.h) and counted;
// a withdrawn data group is stepped back over to the mark taken at its start. Up to a fixed budget the
// lines are kept in memory, and the file itself is not written: a search whose lines go beyond it
// writes them all into the file, and the copy reads them back from there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/output_file.h"

namespace tavril {

class ScratchFile {
 public:
  /// Most bytes of lines kept in memory: the lines of a search that writes more go into the file.
  static constexpr std::size_t kHeldBytes = 8 * 1024 * 1024;
  explicit ScratchFile(std::size_t heldBytes = kHeldBytes) : budget_(heldBytes), heldBytes_(heldBytes) {}

  /// Opens the file (present or not; its contents are written over from the start); 0 on success,
  /// OutputFile::kInUse, else an error number.
  int open(const std::string& path);
  bool isOpen() const { return file_.isOpen(); }
  /// Writes the lines of a text (its last line need not be ended).
  void write(std::string_view text);
  /// A text of lines made ready for writeOwned on any thread: turned into DRS lines and counted.
  class Lines {
   public:
    Lines() = default;
    explicit Lines(std::string_view text);

   private:
    friend class ScratchFile;
    std::string text_;
    std::int64_t count_ = 0;
  };
  /// Writes the lines as write does, and keeps their string itself among the lines kept in memory (a
  /// writer that has formatted a whole data group into it hands it over without a copy).
  void writeOwned(Lines&& lines);
  /// Keeps at most `bytes` of the lines in memory until the next copy (never more than the budget the
  /// file was made with): a search whose found list already holds much memory leaves less to the
  /// lines. Lines kept beyond it go into the file at the next write.
  void holdAtMost(std::size_t bytes) { heldBytes_ = std::min(budget_, bytes); }
  std::size_t budget() const { return budget_; }
  /// Lines the file holds: those written since the last copy, less those stepped back over.
  std::int64_t lineCount() const { return lines_; }
  /// Where the lines written so far end.
  struct Mark {
    std::int64_t bytes = 0;
    std::int64_t lines = 0;
  };
  Mark mark() const { return {end_, lines_}; }
  /// Steps back over the lines written since the mark was taken (in the same search), so that the next
  /// write goes where they began.
  void stepBackTo(Mark mark);
  /// Gives every line the file holds to `sink` and starts the file over for the next search:
  /// sink(runs) is called with runs of whole lines, in order, each line ended by '\n' (the texts are
  /// valid during the call; several calls may come). The lines come from memory when they were all kept
  /// there; otherwise they are read back from the file, and a file that gives back other lines than it
  /// was given ends the run.
  template <typename Sink>
  void copyOutRuns(Sink&& sink);
  /// The same line by line: sink(line), without its line end.
  template <typename Sink>
  void copyOut(Sink&& sink);
  /// Closes the file and removes it (a device or other special file named as the scratch file stays).
  /// Nothing happens when it is not open.
  void closeAndDelete();

 private:
  /// Reads up to `size` bytes from byte `offset` (fewer only at the end of the file).
  std::size_t read(std::int64_t offset, char* data, std::size_t size) { return file_.readAt(offset, data, size); }
  /// The line ends of a text.
  static std::int64_t lineEnds(std::string_view text);
  /// Counts `size` bytes that hold `lines` lines added at the end; once the lines kept in memory go
  /// beyond their budget they are all written into the file and given up.
  void added(std::size_t size, std::int64_t lines);
  template <typename Sink>
  void readBack(Sink& sink);
  /// Ends the run: the file gave back `found` lines where it holds lines_.
  [[noreturn]] void failReadBack(std::int64_t found);
  /// No lines, none kept in memory, the whole budget: the state of a file just opened or copied out.
  void forgetLines();

  OutputFile file_;
  std::int64_t lines_ = 0;
  std::int64_t end_ = 0;  // bytes the lines take: where the next line is written
  // While `holding_`, the lines are kept in memory, in pieces of whole lines, up to heldBytes_ (budget_
  // unless a search asked for less), and the file is not written; bytes [0, end_) of the file hold them
  // once they went beyond it.
  std::size_t budget_;
  std::size_t heldBytes_;
  std::vector<std::string> held_;
  bool holding_ = true;
  std::string converted_;  // the DRS lines of a text written while the lines go into the file
};

template <typename Sink>
void ScratchFile::copyOutRuns(Sink&& sink) {
  if (holding_) {
    std::vector<std::string_view> runs(held_.begin(), held_.end());
    if (!runs.empty()) sink(std::span<const std::string_view>(runs));
  } else {
    readBack(sink);
    file_.seek(0);
  }
  forgetLines();
}

template <typename Sink>
void ScratchFile::copyOut(Sink&& sink) {
  copyOutRuns([&](std::span<const std::string_view> runs) {
    for (const std::string_view run : runs) {
      for (std::size_t start = 0; start < run.size();) {
        const std::size_t lineEnd = run.find('\n', start);
        sink(run.substr(start, lineEnd - start));
        start = lineEnd + 1;
      }
    }
  });
}

template <typename Sink>
void ScratchFile::readBack(Sink& sink) {
  // Each read goes behind the part of a line that the read before ended in; the whole lines then in
  // the buffer are a run.
  constexpr std::size_t kChunk = 256 * 1024;
  std::string buffer(kChunk, '\0');
  std::size_t partial = 0;  // bytes of a line not yet ended at the buffer's start
  std::int64_t found = 0;
  for (std::int64_t offset = 0; offset < end_;) {
    if (buffer.size() - partial < kChunk) buffer.resize(partial + kChunk);
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(end_ - offset, kChunk));
    const std::size_t got = read(offset, buffer.data() + partial, want);
    if (got == 0) break;
    offset += static_cast<std::int64_t>(got);
    const std::string_view held(buffer.data(), partial + got);
    // The whole lines, and no more of them than the file counts.
    std::size_t runEnd = 0;
    for (std::size_t at = held.find('\n'); at != std::string_view::npos; at = held.find('\n', at + 1)) {
      if (found < lines_) runEnd = at + 1;
      ++found;
    }
    const std::size_t lastEnd = held.rfind('\n');
    const std::size_t rest = lastEnd == std::string_view::npos ? held.size() : held.size() - lastEnd - 1;
    if (runEnd > 0) {
      const std::string_view run = held.substr(0, runEnd);
      sink(std::span<const std::string_view>(&run, 1));
    }
    std::copy(held.end() - static_cast<std::ptrdiff_t>(rest), held.end(), buffer.begin());
    partial = rest;
  }
  // Bytes behind the last line end are no line the writers gave.
  if (found != lines_ || partial != 0) failReadBack(found);
}

}  // namespace tavril
