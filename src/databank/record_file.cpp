#include "databank/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace tavril {

namespace {
// A window that lands at random reads this much; each read that goes on where it ends reads twice as
// much as the one before, up to the largest size.
constexpr std::size_t kFirstReadAhead = 4 * 1024;
constexpr std::size_t kLargestReadAhead = 64 * 1024;
constexpr std::size_t kBufferAlignment = 4096;

// Reads up to `size` bytes from byte `offset` of a file into `data`, going on after a short or an
// interrupted read; stops at the end of the file or at a read that fails (`failed` then true). Returns
// the bytes read.
std::size_t readAt(int fd, std::uint8_t* data, std::size_t size, std::int64_t offset, bool& failed) {
  failed = false;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t r = ::pread(fd, data + got, size - got, offset + static_cast<std::int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) failed = true;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}
}  // namespace

PageBuffer::PageBuffer(std::size_t size)
    : data_(static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t{kBufferAlignment}))), size_(size) {}

void PageBuffer::AlignedFree::operator()(std::uint8_t* p) const {
  ::operator delete[](p, std::align_val_t{kBufferAlignment});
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
    records_ = std::exchange(other.records_, 0);
    identity_ = std::exchange(other.identity_, FileIdentity{});
    windows_ = std::move(other.windows_);
    windowCapacity_ = std::exchange(other.windowCapacity_, 0);
    useCounter_ = other.useCounter_;
    other.dropWindows();
  }
  return *this;
}

int RecordFile::open(const std::string& path, std::size_t recordLength, bool create) {
  close();
  // A file opened for reading is opened without waiting: a named pipe that no one writes would hold the
  // open up for ever. It holds no records (its size is 0), and reads are made waiting again.
  int flags = create ? (O_RDWR | O_CREAT) : (O_RDONLY | O_NONBLOCK);
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return errno == 0 ? -1 : errno;
  if (!create) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
      const int err = errno;
      ::close(fd);
      return err == 0 ? -1 : err;
    }
  }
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
  records_ = fileSize_ / static_cast<std::int64_t>(recordLength_);
  identity_ = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), fileSize_,
                           st.st_mtim.tv_sec,  st.st_mtim.tv_nsec,
                           st.st_ctim.tv_sec,  st.st_ctim.tv_nsec};
  dropWindows();
  const std::size_t capacity = std::max(kLargestReadAhead, recordLength_);
  if (capacity != windowCapacity_) {
    for (Window& w : windows_) w.data = PageBuffer();
    windowCapacity_ = capacity;
  }
  return 0;
}

void RecordFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  dropWindows();
  fileSize_ = 0;
  records_ = 0;
  identity_ = FileIdentity{};
}

void RecordFile::dropWindows() {
  for (Window& w : windows_) {
    w.size = 0;
    w.start = 0;
    w.nextSize = 0;
    w.lastUse = 0;
  }
}

bool RecordFile::fill(Window& w, std::int64_t from, std::int64_t to, std::size_t size) {
  if (w.data.size() == 0) w.data = PageBuffer(windowCapacity_);
  // Never more than the file holds from `from` on, but always the bytes asked for.
  const auto needed = static_cast<std::size_t>(to - from);
  const auto left = static_cast<std::size_t>(std::max<std::int64_t>(fileSize_ - from, 0));
  size = std::min(std::max(std::min(size, left), needed), windowCapacity_);
  bool failed = false;
  const std::size_t got = readAt(fd_, w.data.data(), size, from, failed);
  if (failed) {
    w.size = 0;
    w.nextSize = 0;
    return false;
  }
  w.size = got;
  w.start = from;
  w.nextSize = std::min(2 * size, windowCapacity_);
  return w.holds(from, to);
}

const std::uint8_t* RecordFile::locate(std::int64_t start, std::int64_t end) {
  ++useCounter_;
  Window* window = nullptr;
  for (Window& w : windows_) {
    if (w.holds(start, end)) window = &w;
  }
  if (window == nullptr) {
    // A read that goes on where a window ends moves that window on with a larger read; any other read
    // (one that leaves a gap behind the window too: the pointer entries of the few data sets a scan
    // finds lie far apart) refills the window used least recently with a small one.
    std::size_t size = kFirstReadAhead;
    for (Window& w : windows_) {
      const std::int64_t wEnd = w.start + static_cast<std::int64_t>(w.size);
      if (w.size > 0 && start >= w.start && start <= wEnd) {
        window = &w;
        size = w.nextSize;
        break;
      }
    }
    if (window == nullptr) {
      window = &windows_[0];
      for (Window& w : windows_) {
        if (w.lastUse < window->lastUse) window = &w;
      }
    }
    if (!fill(*window, start, end, size)) return nullptr;
  }
  window->lastUse = useCounter_;
  return window->data.data() + (start - window->start);
}

bool RecordFile::read(std::int64_t n, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (fd_ < 0 || n < 1 || n > recordCount()) return false;
  const std::size_t want = std::min(out.size(), recordLength_);
  if (want == 0) return true;
  const std::int64_t start = (n - 1) * static_cast<std::int64_t>(recordLength_);
  const std::uint8_t* bytes = locate(start, start + static_cast<std::int64_t>(want));
  if (bytes == nullptr) return false;
  std::memcpy(out.data(), bytes, want);
  return true;
}

bool RecordFile::viewAfterRefill(std::int64_t n, std::span<const std::uint8_t>& out) {
  out = {};
  if (fd_ < 0 || n < 1 || n > recordCount()) return false;
  const std::int64_t start = (n - 1) * static_cast<std::int64_t>(recordLength_);
  const std::uint8_t* bytes = locate(start, start + static_cast<std::int64_t>(recordLength_));
  if (bytes == nullptr) return false;
  out = std::span<const std::uint8_t>(bytes, recordLength_);
  return true;
}

bool RecordFile::readStraight(std::int64_t n, std::span<std::uint8_t> out) const {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (fd_ < 0 || n < 1 || n > records_) return false;
  const std::size_t want = std::min(out.size(), recordLength_);
  const std::int64_t offset = (n - 1) * static_cast<std::int64_t>(recordLength_);
  bool failed = false;
  if (readAt(fd_, out.data(), want, offset, failed) == want) return true;
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  return false;
}

std::int64_t RecordFile::readRun(std::int64_t first, std::int64_t count, std::span<std::uint8_t> out) const {
  if (fd_ < 0 || first < 1 || first > records_ || count <= 0) return 0;
  const auto length = static_cast<std::int64_t>(recordLength_);
  count = std::min({count, records_ - first + 1, static_cast<std::int64_t>(out.size()) / length});
  const auto size = static_cast<std::size_t>(count * length);
  bool failed = false;
  // The records read whole before the end of the file or a failed read.
  return static_cast<std::int64_t>(readAt(fd_, out.data(), size, (first - 1) * length, failed)) / length;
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
  records_ = fileSize_ / static_cast<std::int64_t>(recordLength_);
  dropWindows();
  return true;
}

}  // namespace tavril
