#include "session/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "session/run_end.h"

namespace tavril {

namespace {

/// open(2) again when a signal interrupts it.
int openRetrying(const char* path, int flags, mode_t mode = 0666) {
  int fd = -1;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

/// The error number of the last call, never 0.
int lastError() { return errno == 0 ? EIO : errno; }

/// Prefix of the new files that a file opened `whole` is written into: "<dir>/.<name>.tavril-".
std::string besidePrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + name + ".tavril-";
}

/// Removes the new files that killed sessions left beside `target`: those no process holds a lock on.
/// The caller holds the target's lock, so no other session is making one just now.
void removeLeftNewFiles(const std::string& target) {
  const std::string prefix = besidePrefix(target);
  const std::size_t slash = prefix.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
  const std::string start = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name.size() != start.size() + 6 || name.compare(0, start.size(), start) != 0) continue;
    const std::string path = (slash == std::string::npos ? std::string() : dir) + name;
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

std::string resolveLinks(const std::string& path) {
  std::string at = path;
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return at;
    link.resize(static_cast<std::size_t>(n));
    const std::size_t slash = at.rfind('/');
    at = link[0] == '/' || slash == std::string::npos ? link : at.substr(0, slash + 1) + link;
  }
  return path;
}

OutputFile::~OutputFile() { release(); }

void OutputFile::release() {
  // A run that ends in order has closed its files and seen the result; this is for the others.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    // A target that this open made (for its lock) goes as well when writing failed or the target is
    // to stay as it was: it was not there.
    struct stat made {};
    struct stat now {};
    if (createdTarget_ && (failed_ || keepAsItWas_) && lockFd_ >= 0 && fstat(lockFd_, &made) == 0 &&
        ::stat(target_.c_str(), &now) == 0 && made.st_dev == now.st_dev && made.st_ino == now.st_ino) {
      ::unlink(target_.c_str());
    }
  }
  temporary_.clear();
  createdTarget_ = false;
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

int OutputFile::open(const std::string& path, std::string role, Mode mode) {
  release();
  path_ = path;
  target_ = resolveLinks(path);
  role_ = std::move(role);
  buffer_.clear();
  failed_ = false;
  replaceOnClose_ = false;
  keepAsItWas_ = false;
  // A file opened `whole` that is not there yet is made for its lock; it goes again when the target is
  // to stay as it was.
  int fd = mode == Mode::whole ? openRetrying(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL) : -1;
  const bool created = fd >= 0;
  if (fd < 0) fd = openRetrying(path.c_str(), mode == Mode::update ? O_RDWR | O_CREAT : O_WRONLY | O_CREAT);
  if (fd < 0) return lastError();
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int err = lastError();
    ::close(fd);
    return err;
  }
  // Only a regular file is locked: sessions may well share a device (/dev/null as the log file). A file
  // system without locks (ENOLCK) is written without one.
  const bool regular = S_ISREG(info.st_mode);
  if (regular && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return kInUse;
  }
  if (mode == Mode::whole && regular) {
    removeLeftNewFiles(target_);
    std::string name = besidePrefix(target_) + "XXXXXX";
    const int fresh = ::mkostemp(name.data(), O_CLOEXEC);
    if (fresh >= 0) {
      // The new file gets the permissions of the one it replaces, and a lock of its own: a new file
      // that no session holds is one a killed session left behind.
      ::fchmod(fresh, info.st_mode & 07777);
      ::flock(fresh, LOCK_EX | LOCK_NB);
      temporary_ = name;
      createdTarget_ = created;
      lockFd_ = fd;
      fd_ = fresh;
      return 0;
    }
    // No new file can be made beside it (a directory the user may not write): the file is written in
    // place, as the program always did.
  }
  fd_ = fd;
  if ((mode == Mode::replace || mode == Mode::whole) && regular && info.st_size > 0) {
    int r = 0;
    do {
      r = ::ftruncate(fd, 0);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      const int err = lastError();
      release();
      return err;
    }
  }
  return 0;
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
  const int fd = fd_;
  fd_ = -1;
  // Some file systems report a failed write only when the file is closed. (Linux releases the
  // descriptor even when close is interrupted.)
  int err = ::close(fd) != 0 && errno != EINTR ? errno : 0;
  if (!temporary_.empty() && !failed_ && err == 0 && replaceOnClose_) {
    if (std::rename(temporary_.c_str(), target_.c_str()) == 0) {
      temporary_.clear();
    } else {
      err = lastError();
    }
  }
  const bool newFailure = err != 0 && !failed_;
  if (newFailure) failed_ = true;
  release();
  if (newFailure) fail("WRITTEN", err);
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
