// A file the program writes (the DRS input file, the log file, the scratch file). Text is collected in
// a buffer and handed to the operating system with write(2), so that a failure keeps its error number;
// every failed write, flush, read or close ends the run with one line that names the file, e.g.
// " ERROR: DRS INPUT FILE drs.inp CANNOT BE WRITTEN (NO SPACE LEFT ON DEVICE)".
// A regular file is locked (flock, exclusive) while it is open, so that a second session that would
// write it is refused at once instead of mixing its lines into it. A file named by a symbolic link is
// the file the link points to; the link stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavril {

/// The file that writing to `path` writes: symbolic links followed to the file they point to (which
/// need not exist), relative links from the directory of the link. A chain that goes on for ever is
/// given back as it stands; opening it then fails.
std::string resolveLinks(const std::string& path);

class OutputFile {
 public:
  /// How a file is opened; every way it is created when missing.
  enum class Mode {
    replace,  // for writing, emptied first; what is written before a failure stays in it
    update,   // for reading and writing, its contents kept
    whole,    // for writing: the text goes into a new file beside it, which is renamed onto it when it
              // is closed after replaceOnClose(); until then, and whenever writing fails, the file
              // stays as it was. A device or other special file is written as it is.
  };
  /// What open returns when another process holds the file's lock (another session writes it).
  static constexpr int kInUse = -1;

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Opens the file. `role` names it in failure messages ("DRS INPUT FILE"). Returns 0 on success,
  /// kInUse, or the operating system's error number.
  int open(const std::string& path, std::string role, Mode mode);
  bool isOpen() const { return fd_ >= 0; }
  /// The path as it was given (failure messages show it).
  const std::string& path() const { return path_; }
  /// The file it names, after symbolic links.
  const std::string& target() const { return target_; }
  /// A file opened `whole` replaces its target when it is closed (unless writing it failed); without
  /// this call the target stays as it was.
  void replaceOnClose() { replaceOnClose_ = true; }
  /// Takes replaceOnClose() back: the target stays as it was when the file is closed (one that open
  /// made, for a file not there before, goes again).
  void keepTarget() {
    replaceOnClose_ = false;
    keepAsItWas_ = true;
  }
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
  /// Flushes and closes the file (a file opened `whole` then replaces its target when asked to). A file
  /// whose earlier failure has ended the run is closed unchecked, and replaces nothing.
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
  /// Closes what is open without a word, and removes a new file that has not replaced its target.
  void release();

  int fd_ = -1;
  int lockFd_ = -1;  // a file opened `whole`: the target itself, held open for its lock
  std::string path_;
  std::string target_;
  std::string temporary_;  // a file opened `whole`: the new file beside the target until it replaces it
  std::string role_;
  std::string buffer_;
  bool failed_ = false;  // a failure has been reported; nothing more is written
  bool replaceOnClose_ = false;
  bool keepAsItWas_ = false;
  bool createdTarget_ = false;  // a file opened `whole`: open made the target
};

}  // namespace tavril
