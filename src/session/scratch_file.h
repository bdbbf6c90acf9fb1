// The scratch file: data groups are collected in it during a search and then copied into the DRS
// input file. Writers append lines; a withdrawn data group is stepped back over. The file counts the
// lines it holds, and the copy takes exactly those.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/output_file.h"

namespace tavril {

class ScratchFile {
 public:
  /// Opens the file (present or not; its contents are written over from the start); 0 on success, else
  /// an error number.
  int open(const std::string& path);
  bool isOpen() const { return file_.isOpen(); }
  /// Writes one line (a '\n' is added when the text does not end in one; text may hold several lines).
  void write(std::string_view text);
  /// Lines the file holds: those written since the last copy, less those stepped back over.
  std::int64_t lineCount() const { return lines_; }
  /// Steps back over the last n lines, so that the next write overwrites them.
  void stepBack(std::int64_t n);
  /// Reads back every line the file holds, calling sink(line) for each (without its line end), and
  /// starts the file over for the next search. A file that gives back other lines than it was given
  /// ends the run.
  template <typename Sink>
  void copyOut(Sink&& sink);
  /// Closes the file and removes it (a device or other special file named as the scratch file stays).
  void closeAndDelete();

 private:
  /// Reads up to `size` bytes from byte `offset` (fewer only at the end of the file).
  std::size_t read(std::int64_t offset, char* data, std::size_t size) { return file_.readAt(offset, data, size); }
  /// Ends the run: the file gave back `found` lines where it holds lines_.
  [[noreturn]] void failReadBack(std::int64_t found);
  void rewind();

  OutputFile file_;
  std::int64_t lines_ = 0;
  std::int64_t end_ = 0;  // bytes the lines take: where the next line is written
};

template <typename Sink>
void ScratchFile::copyOut(Sink&& sink) {
  constexpr std::size_t kChunk = 256 * 1024;
  std::string chunk(kChunk, '\0');
  std::string line;
  std::int64_t found = 0;
  for (std::int64_t offset = 0; offset < end_;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(end_ - offset, kChunk));
    const std::size_t got = read(offset, chunk.data(), want);
    if (got == 0) break;
    offset += static_cast<std::int64_t>(got);
    for (std::size_t start = 0; start < got;) {
      const auto lineEnd = static_cast<std::size_t>(std::find(chunk.data() + start, chunk.data() + got, '\n') - chunk.data());
      line.append(chunk, start, lineEnd - start);
      if (lineEnd == got) break;
      if (found < lines_) sink(line);
      ++found;
      line.clear();
      start = lineEnd + 1;
    }
  }
  // Bytes behind the last line end are no line the writers gave.
  if (found != lines_ || !line.empty()) failReadBack(found);
  rewind();
}

}  // namespace tavril
