// A file the program writes (the DRS input file, the log file, the scratch file). Text is collected in
// a buffer and handed to the operating system with write(2), so that a failure keeps its error number;
// every failed write, flush, read or close ends the run with one line that names the file, e.g.
// " ERROR: DRS INPUT FILE drs.inp CANNOT BE WRITTEN (NO SPACE LEFT ON DEVICE)". What was written before
// the failure stays in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace tavril {

class OutputFile {
 public:
  /// How a file is opened; either way it is created when missing.
  enum class Mode {
    replace,  // for writing, emptied first (a regular file on a thread of its own while the program
              // goes on: emptying a large file costs the file system a while)
    update,   // for reading and writing, its contents kept
  };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Opens the file. `role` names it in failure messages ("DRS INPUT FILE"). Returns 0 on success or
  /// the operating system's error number.
  int open(const std::string& path, std::string role, Mode mode);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  /// The descriptor of the open file, -1 when none.
  int descriptor() const { return fd_; }

  /// Buffered text is written out once it reaches this size.
  static constexpr std::size_t kFlushSize = 256 * 1024;
  /// Adds text at the write position. The buffer is written out when it grows large; a text of a
  /// quarter of that size or more goes out at once behind what the buffer holds, without being copied
  /// into it.
  void write(std::string_view text);
  /// Writes out what the buffer holds and then the texts, one after the other, without copying them.
  void writeThrough(std::span<const std::string_view> texts);
  /// Writes out what the buffer holds.
  void flush();
  /// Flushes, then moves the write position to byte `offset` of the file.
  void seek(std::int64_t offset);
  /// Flushes, then reads up to `size` bytes from byte `offset` of the file into `data` (the write
  /// position does not move). Returns the number of bytes read: fewer than `size` only at the end of
  /// the file.
  std::size_t readAt(std::int64_t offset, char* data, std::size_t size);
  /// Flushes and closes the file. A file whose earlier failure has ended the run is closed unchecked.
  void close();
  /// Closes the file without writing out its buffer (for a file that is removed afterwards).
  void discardAndClose();

  /// Ends the run: "<role> <path> CANNOT BE <what> (<reason>)" with the error number's text.
  [[noreturn]] void fail(const char* what, int err);
  /// Ends the run: "<role> <path> CANNOT BE <what> (<reason>)" with the reason given.
  [[noreturn]] void fail(const char* what, const std::string& reason);

 private:
  /// Writes the buffer and then the texts out, and empties the buffer.
  void writeOut(std::span<const std::string_view> texts = {});
  /// Waits until the file has been emptied, when it is being emptied; false (the run has ended, or
  /// ends) when it could not be.
  bool emptied();

  int fd_ = -1;
  std::string path_;
  std::string role_;
  std::string buffer_;
  bool failed_ = false;  // a failure has been reported; nothing more is written
  std::thread emptying_;  // empties the file opened for replace; nothing else uses it meanwhile
  int emptyError_ = 0;    // what emptying it failed with
};

}  // namespace tavril
