// The scratch file: data groups are collected in it during a search and then copied into the DRS
// input file. Writers append lines; a withdrawn data group is stepped back over. The file counts the
// lines it holds, and the copy takes exactly those. Every line is written to the file; up to a fixed
// budget the lines are kept in memory as well (and written out from there), and the copy takes them
// from there once the file has been written out and found to hold them all.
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
  /// Most bytes of lines kept in memory: the lines of a search that writes more are read back.
  static constexpr std::size_t kHeldBytes = 8 * 1024 * 1024;
  explicit ScratchFile(std::size_t heldBytes = kHeldBytes) : budget_(heldBytes), heldBytes_(heldBytes) {}

  /// Opens the file (present or not; its contents are written over from the start); 0 on success, else
  /// an error number.
  int open(const std::string& path);
  bool isOpen() const { return file_.isOpen(); }
  /// Writes one line (a '\n' is added when the text does not end in one; text may hold several lines).
  void write(std::string_view text);
  /// A text of lines made ready for writeOwned on any thread: a line end added when the text does not
  /// end in one, and its lines counted.
  class Lines {
   public:
    Lines() = default;
    explicit Lines(std::string text);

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
  /// lines. Lines kept beyond it are written out and given up at the next write.
  void holdAtMost(std::size_t bytes) { heldBytes_ = std::min(budget_, bytes); }
  std::size_t budget() const { return budget_; }
  /// Lines the file holds: those written since the last copy, less those stepped back over.
  std::int64_t lineCount() const { return lines_; }
  /// Steps back over the last n lines, so that the next write overwrites them.
  void stepBack(std::int64_t n);
  /// Writes the file out, then gives every line the file holds to `sink` and starts the file over for
  /// the next search: sink(runs) is called with runs of whole lines, in order, each line ended by '\n'
  /// (the texts are valid during the call; several calls may come). The lines come from memory when
  /// they were all kept there and the file is a regular file that holds their bytes; otherwise they are
  /// read back from the file, and a file that gives back other lines than it was given ends the run.
  template <typename Sink>
  void copyOutRuns(Sink&& sink);
  /// The same line by line: sink(line), without its line end.
  template <typename Sink>
  void copyOut(Sink&& sink);
  /// Closes the file and removes it (a device or other special file named as the scratch file stays).
  void closeAndDelete();

 private:
  /// Reads up to `size` bytes from byte `offset` (fewer only at the end of the file).
  std::size_t read(std::int64_t offset, char* data, std::size_t size) { return file_.readAt(offset, data, size); }
  /// The line ends of a text.
  static std::int64_t lineEnds(std::string_view text);
  /// Counts a text written to the file.
  void count(std::string_view text, bool lineEndAdded);
  /// Gives up the lines kept in memory when `more` bytes would exceed the budget; false then.
  bool roomFor(std::size_t more);
  /// Counts bytes added to the pieces, and writes them out when a buffer's worth is waiting.
  void keep(std::size_t added);
  /// Writes out the bytes of the pieces not yet in the file.
  void writeOutHeld();
  /// Writes the file out; true when the lines kept in memory are all the lines and the file is a
  /// regular file at least as long as they are.
  bool heldLinesAreInTheFile();
  template <typename Sink>
  void readBack(Sink& sink);
  /// Ends the run: the file gave back `found` lines where it holds lines_.
  [[noreturn]] void failReadBack(std::int64_t found);
  void rewind();
  /// No lines, none kept in memory, the whole budget: the state of a file just opened or copied out.
  void forgetLines();

  OutputFile file_;
  std::int64_t lines_ = 0;
  std::int64_t end_ = 0;  // bytes the lines take: where the next line is written
  // While `holding_`, bytes [0, end_) of the file are kept in memory, in pieces of whole lines, up to
  // heldBytes_ (budget_ unless a search asked for less).
  std::size_t budget_;
  std::size_t heldBytes_;
  std::vector<std::string> held_;
  std::size_t unwritten_ = 0;  // bytes at the end of the pieces not yet written out to the file
  bool holding_ = true;
};

template <typename Sink>
void ScratchFile::copyOutRuns(Sink&& sink) {
  if (heldLinesAreInTheFile()) {
    std::vector<std::string_view> runs(held_.begin(), held_.end());
    if (!runs.empty()) sink(std::span<const std::string_view>(runs));
  } else {
    readBack(sink);
  }
  rewind();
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
