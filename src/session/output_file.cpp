#include "session/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "session/run_end.h"

namespace tavril {

namespace {

/// Buffered text is written out once it reaches this size.
constexpr std::size_t kFlushSize = 256 * 1024;

}  // namespace

OutputFile::~OutputFile() {
  // A run that ends in order has closed its files and seen the result; this is for the others.
  if (fd_ >= 0) ::close(fd_);
}

int OutputFile::open(const std::string& path, std::string role, Mode mode) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = path;
  role_ = std::move(role);
  buffer_.clear();
  failed_ = false;
  const int flags = mode == Mode::replace ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR | O_CREAT;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == 0 ? EIO : errno;
  fd_ = fd;
  return 0;
}

void OutputFile::write(std::string_view text) {
  if (fd_ < 0 || failed_) return;
  buffer_.append(text);
  if (buffer_.size() >= kFlushSize) writeOut();
}

void OutputFile::flush() {
  if (fd_ < 0 || failed_) return;
  writeOut();
}

void OutputFile::writeOut() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no byte at all would be tried for ever: it counts as a failure.
    if (n <= 0) fail("WRITTEN", n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::seek(std::int64_t offset) {
  if (fd_ < 0 || failed_) return;
  writeOut();
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail("WRITTEN", errno);
}

std::size_t OutputFile::readAt(std::int64_t offset, char* data, std::size_t size) {
  if (fd_ < 0 || failed_) return 0;
  writeOut();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, data + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("READ", errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void OutputFile::close() {
  if (fd_ < 0) return;
  if (!failed_) writeOut();
  const int fd = fd_;
  fd_ = -1;
  // Some file systems report a failed write only when the file is closed. (Linux releases the
  // descriptor even when close is interrupted.)
  if (::close(fd) != 0 && errno != EINTR && !failed_) fail("WRITTEN", errno);
}

void OutputFile::discardAndClose() {
  buffer_.clear();
  close();
}

void OutputFile::fail(const char* what, int err) { fail(what, upperErrorText(err)); }

void OutputFile::fail(const char* what, const std::string& reason) {
  failed_ = true;
  buffer_.clear();
  throw RunEnd::failure(role_ + " " + path_ + " CANNOT BE " + what + " (" + reason + ")");
}

}  // namespace tavril
