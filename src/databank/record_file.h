// Files of fixed-length records read by record number (from 1), binary or text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavril {

/// A file of fixed-length records. Reads are bounds checked and served from a read-ahead buffer, so
/// that a scan over consecutive records costs one system call per buffer, not per record.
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

  /// Number of complete records in the file.
  std::int64_t recordCount() const;

  /// Reads record n (from 1) into `out` (up to the record length; `out` may be shorter to read only the
  /// start of the record). False when n is below 1, the record is not complete in the file, or the read
  /// fails; `out` is then zero-filled.
  bool read(std::int64_t n, std::span<std::uint8_t> out);

  /// Writes record n (from 1); the record is zero-padded to the record length. False on failure.
  bool write(std::int64_t n, std::span<const std::uint8_t> data);

 private:
  int fd_ = -1;
  std::size_t recordLength_ = 0;
  std::string path_;
  std::int64_t fileSize_ = 0;
  // Read-ahead buffer: bytes [bufferStart_, bufferStart_ + buffer_.size()) of the file.
  std::vector<std::uint8_t> buffer_;
  std::int64_t bufferStart_ = 0;
};

}  // namespace tavril
