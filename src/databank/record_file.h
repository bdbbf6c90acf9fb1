// Files of fixed-length records read by record number (from 1), binary or text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace tavril {

/// A page-aligned byte buffer: the kernel copies file data into a buffer that starts on a page several
/// times faster than into one that starts inside a cache line.
class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(std::size_t size);
  PageBuffer(PageBuffer&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  PageBuffer& operator=(PageBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct AlignedFree {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t[], AlignedFree> data_;
  std::size_t size_ = 0;
};

/// What tells a file apart from another file and from an earlier state of itself, as the file system
/// gave it when the file was opened: a write to the file changes its change time.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// A file of fixed-length records. Reads are bounds checked and served from two read-ahead windows: a
/// scan over consecutive records costs one system call per window, not per record, and a reader that
/// goes back and forth between two places of the file (the pointer file's count record and the entry of
/// data set k) keeps both in memory. A window starts small where a read lands at random and doubles in
/// size while reads go on where it ends.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  /// Opens an existing file for reading; with `create`, opens it for reading and writing and creates
  /// it when missing. Returns 0 on success or the operating system's error number.
  int open(const std::string& path, std::size_t recordLength, bool create = false);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  std::size_t recordLength() const { return recordLength_; }
  const std::string& path() const { return path_; }

  /// The file's identity when it was opened.
  const FileIdentity& identity() const { return identity_; }

  /// Number of complete records in the file.
  std::int64_t recordCount() const { return records_; }

  /// Reads record n (from 1) into `out` (up to the record length; `out` may be shorter to read only the
  /// start of the record). False when n is below 1, the record is not complete in the file, or the read
  /// fails; `out` is then zero-filled.
  bool read(std::int64_t n, std::span<std::uint8_t> out);

  /// Gives record n (from 1) where it lies in the read-ahead window, without copying it: `out` is the
  /// whole record and stays valid until the next read, view, write, open or close of this file. False
  /// (and `out` empty) when n is below 1, the record is not complete in the file, or the read fails.
  bool view(std::int64_t n, std::span<const std::uint8_t>& out) {
    // A record already in a window is served here; the scan of a system file asks for a million.
    if (n >= 1 && n <= records_) {
      const std::int64_t start = (n - 1) * static_cast<std::int64_t>(recordLength_);
      const std::int64_t end = start + static_cast<std::int64_t>(recordLength_);
      for (Window& w : windows_) {
        if (w.holds(start, end)) {
          w.lastUse = ++useCounter_;
          out = std::span<const std::uint8_t>(w.data.data() + (start - w.start), recordLength_);
          return true;
        }
      }
    }
    return viewAfterRefill(n, out);
  }

  /// Reads record n as read does, straight from the file (the read-ahead windows are neither used nor
  /// changed), so that several threads may read one file at once.
  bool readStraight(std::int64_t n, std::span<std::uint8_t> out) const;

  /// Reads up to `count` whole records from record `first` on into `out`, straight from the file (the
  /// read-ahead windows are neither used nor changed), so that several threads may read one file at
  /// once. Reads no more records than `out` holds and than the file held when it was opened. Returns
  /// the number of complete records read: fewer than asked when the file ends (it may have become
  /// shorter since it was opened) or a read fails; 0 when `first` is below 1 or past the last record.
  std::int64_t readRun(std::int64_t first, std::int64_t count, std::span<std::uint8_t> out) const;

  /// Writes record n (from 1); the record is zero-padded to the record length. False on failure.
  bool write(std::int64_t n, std::span<const std::uint8_t> data);

 private:
  int fd_ = -1;
  std::size_t recordLength_ = 0;
  std::string path_;
  std::int64_t fileSize_ = 0;
  std::int64_t records_ = 0;  // complete records in the file (0 while no file is open)
  FileIdentity identity_;
  // A read-ahead window: bytes [start, start + size) of the file are held in data[0, size).
  struct Window {
    PageBuffer data;
    std::size_t size = 0;
    std::int64_t start = 0;
    std::size_t nextSize = 0;  // bytes to read when the window moves on past its end
    std::uint64_t lastUse = 0;
    bool holds(std::int64_t from, std::int64_t to) const {
      return size > 0 && from >= start && to <= start + static_cast<std::int64_t>(size);
    }
  };
  /// Refills a window from byte `from` on with `size` bytes (less at the end of the file, never fewer than
  /// reach byte `to`); false when bytes [from, to) cannot be read.
  bool fill(Window& w, std::int64_t from, std::int64_t to, std::size_t size);
  bool viewAfterRefill(std::int64_t n, std::span<const std::uint8_t>& out);
  /// The bytes [start, end) of the file in a window (refilled if needed); nullptr when unreadable.
  const std::uint8_t* locate(std::int64_t start, std::int64_t end);
  void dropWindows();

  std::array<Window, 2> windows_;
  std::size_t windowCapacity_ = 0;  // bytes each window's buffer holds
  std::uint64_t useCounter_ = 0;
};

}  // namespace tavril
