#include "databank/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tavril {

namespace {
constexpr std::size_t kReadAhead = 64 * 1024;
}

RecordFile::~RecordFile() { close(); }

RecordFile::RecordFile(RecordFile&& other) noexcept { *this = std::move(other); }

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    recordLength_ = other.recordLength_;
    path_ = std::move(other.path_);
    fileSize_ = other.fileSize_;
    buffer_ = std::move(other.buffer_);
    bufferStart_ = other.bufferStart_;
  }
  return *this;
}

int RecordFile::open(const std::string& path, std::size_t recordLength, bool create) {
  close();
  int flags = create ? (O_RDWR | O_CREAT) : O_RDONLY;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return errno == 0 ? -1 : errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return err == 0 ? -1 : err;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  fd_ = fd;
  recordLength_ = recordLength == 0 ? 1 : recordLength;
  path_ = path;
  fileSize_ = static_cast<std::int64_t>(st.st_size);
  buffer_.clear();
  bufferStart_ = 0;
  return 0;
}

void RecordFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  bufferStart_ = 0;
  fileSize_ = 0;
}

std::int64_t RecordFile::recordCount() const {
  if (fd_ < 0) return 0;
  return fileSize_ / static_cast<std::int64_t>(recordLength_);
}

bool RecordFile::read(std::int64_t n, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (fd_ < 0 || n < 1 || n > recordCount()) return false;
  const std::size_t want = std::min(out.size(), recordLength_);
  const std::int64_t start = (n - 1) * static_cast<std::int64_t>(recordLength_);
  const std::int64_t end = start + static_cast<std::int64_t>(want);
  if (start < bufferStart_ || end > bufferStart_ + static_cast<std::int64_t>(buffer_.size())) {
    // Refill the read-ahead buffer from the start of this record.
    std::size_t size = std::max(kReadAhead, recordLength_);
    buffer_.resize(size);
    std::size_t got = 0;
    while (got < size) {
      ssize_t r = ::pread(fd_, buffer_.data() + got, size - got, start + static_cast<std::int64_t>(got));
      if (r < 0) {
        if (errno == EINTR) continue;
        buffer_.clear();
        return false;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    buffer_.resize(got);
    bufferStart_ = start;
    if (end > bufferStart_ + static_cast<std::int64_t>(buffer_.size())) return false;
  }
  std::memcpy(out.data(), buffer_.data() + (start - bufferStart_), want);
  return true;
}

bool RecordFile::write(std::int64_t n, std::span<const std::uint8_t> data) {
  if (fd_ < 0 || n < 1) return false;
  std::vector<std::uint8_t> record(recordLength_, 0);
  std::memcpy(record.data(), data.data(), std::min(data.size(), recordLength_));
  const std::int64_t start = (n - 1) * static_cast<std::int64_t>(recordLength_);
  std::size_t done = 0;
  while (done < record.size()) {
    ssize_t w = ::pwrite(fd_, record.data() + done, record.size() - done, start + static_cast<std::int64_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  fileSize_ = std::max(fileSize_, start + static_cast<std::int64_t>(record.size()));
  buffer_.clear();
  return true;
}

}  // namespace tavril
