#include "session/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "session/run_end.h"

namespace tavril {

OutputFile::~OutputFile() {
  if (emptying_.joinable()) emptying_.join();
  // A run that ends in order has closed its files and seen the result; this is for the others.
  if (fd_ >= 0) ::close(fd_);
}

int OutputFile::open(const std::string& path, std::string role, Mode mode) {
  if (emptying_.joinable()) emptying_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = path;
  role_ = std::move(role);
  buffer_.clear();
  failed_ = false;
  emptyError_ = 0;
  const int flags = mode == Mode::replace ? O_WRONLY | O_CREAT : O_RDWR | O_CREAT;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == 0 ? EIO : errno;
  fd_ = fd;
  if (mode == Mode::replace) {
    // A regular file is emptied as O_TRUNC would have emptied it, but on a thread of its own: the
    // file system frees the blocks of the file's earlier contents meanwhile. Nothing else (a device,
    // a pipe) is emptied, as O_TRUNC leaves it.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
      const int err = errno;
      ::close(fd);
      fd_ = -1;
      return err;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
      try {
        emptying_ = std::thread([this, fd] {
          int r = 0;
          do {
            r = ::ftruncate(fd, 0);
          } while (r != 0 && errno == EINTR);
          emptyError_ = r == 0 ? 0 : errno;
        });
      } catch (const std::system_error&) {
        // No thread to spare: the file is emptied here.
        if (::ftruncate(fd, 0) != 0) emptyError_ = errno;
      }
    }
  }
  return 0;
}

bool OutputFile::emptied() {
  if (emptying_.joinable()) emptying_.join();
  if (emptyError_ != 0 && !failed_) fail("WRITTEN", emptyError_);
  return !failed_;
}

void OutputFile::write(std::string_view text) {
  if (fd_ < 0 || failed_) return;
  if (text.size() >= kFlushSize / 4) {
    writeOut(std::span<const std::string_view>(&text, 1));
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushSize) writeOut();
}

void OutputFile::writeThrough(std::span<const std::string_view> texts) {
  if (fd_ < 0 || failed_) return;
  writeOut(texts);
}

void OutputFile::flush() {
  if (fd_ < 0 || failed_) return;
  writeOut();
}

void OutputFile::writeOut(std::span<const std::string_view> texts) {
  if (!emptied()) return;
  // The buffer and the texts, as many to a system call as it takes; a call that writes part of them
  // is followed by one for the rest.
  std::vector<iovec> parts;
  parts.reserve(texts.size() + 1);
  const auto add = [&](std::string_view text) {
    if (!text.empty()) parts.push_back(iovec{const_cast<char*>(text.data()), text.size()});
  };
  add(buffer_);
  for (const std::string_view text : texts) add(text);
  std::size_t first = 0;
  while (first < parts.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
    const ssize_t n = ::writev(fd_, parts.data() + first, count);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no byte at all would be tried for ever: it counts as a failure.
    if (n <= 0) fail("WRITTEN", n < 0 ? errno : EIO);
    auto written = static_cast<std::size_t>(n);
    while (first < parts.size() && written >= parts[first].iov_len) written -= parts[first++].iov_len;
    if (first < parts.size()) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + written;
      parts[first].iov_len -= written;
    }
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
  if (emptying_.joinable()) emptying_.join();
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
