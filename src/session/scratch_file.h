// The scratch file: data groups are collected in it during a search and then copied into the DRS
// input file. Writers append lines; a withdrawn data group is stepped back over.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace tavril {

class ScratchFile {
 public:
  /// Opens the file (present or not); 0 on success, else an error number.
  int open(const std::string& path);
  bool isOpen() const { return stream_.is_open(); }
  /// Writes one line (a '\n' is added when the text does not end in one; text may hold several lines).
  void write(std::string_view text);
  /// Lines written since the last rewind.
  std::int64_t linesWritten() const { return lines_; }
  /// Steps back over the last n lines written, so that the next write overwrites them.
  void stepBack(std::int64_t n);
  /// Reads back the first n lines written since the last rewind and rewinds the file for the next search.
  /// Calls sink(line) for each line, without its line end.
  template <typename Sink>
  void copyOut(std::int64_t n, Sink&& sink);
  /// Closes the file and removes it.
  void closeAndDelete();

 private:
  std::fstream stream_;
  std::string path_;
  std::int64_t lines_ = 0;
  std::streamoff position_ = 0;  // where the next line is written
  bool atWritePosition_ = false;  // the stream's put position is position_
};

template <typename Sink>
void ScratchFile::copyOut(std::int64_t n, Sink&& sink) {
  stream_.flush();
  stream_.clear();
  stream_.seekg(0);
  std::string line;
  for (std::int64_t i = 0; i < n && std::getline(stream_, line); ++i) sink(line);
  stream_.clear();
  stream_.seekp(0);
  position_ = 0;
  atWritePosition_ = true;
  lines_ = 0;
}

}  // namespace tavril
