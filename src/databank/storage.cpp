#include "databank/storage.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "databank/file_set.h"
#include "databank/record_file.h"

namespace tavril {

namespace {

constexpr int kPointerSlot = 7;
constexpr int kDataSlot = 8;
constexpr int kSystemSlot = 9;

}  // namespace

RecordFile& systemFile(FileSet& files, std::int64_t& recordOffset) {
  FileSlot& system = files.slot(kSystemSlot);
  recordOffset = system.recordOffset;
  return system.file;
}

bool readSystemRecord(FileSet& files, std::int64_t k, std::vector<std::uint8_t>& record) {
  FileSlot& system = files.slot(kSystemSlot);
  record.resize(system.file.recordLength());
  return system.file.read(system.recordOffset + k, record);
}

namespace {

// The records of the slots' files, read through their read-ahead windows (the caller's own reads) or
// straight from the files (a scan's worker threads, several at once).
struct WindowReads {
  FileSet& files;
  bool read(int slot, std::int64_t n, std::span<std::uint8_t> out) const { return files.slot(slot).file.read(n, out); }
  const FileSlot& slot(int n) const { return files.slot(n); }
};
struct StraightReads {
  explicit StraightReads(const FileSet& set) : files(set) {}
  const FileSet& files;
  // Whole records of the data file read with one positioned read: records [runFirst, runFirst + runRead).
  std::int64_t runFirst = 0;
  std::int64_t runRead = 0;
  std::vector<std::uint8_t> run;

  void readDataRun(std::int64_t first, int count) {
    const RecordFile& data = files.slot(kDataSlot).file;
    run.resize(static_cast<std::size_t>(count) * data.recordLength());
    runFirst = first;
    runRead = data.readRun(first, count, run);
  }
  bool read(int slot, std::int64_t n, std::span<std::uint8_t> out) const {
    const RecordFile& file = files.slot(slot).file;
    if (slot != kDataSlot || n < runFirst || n >= runFirst + runRead) return file.readStraight(n, out);
    const std::size_t length = file.recordLength();
    const std::size_t want = std::min(out.size(), length);
    const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n - runFirst) * length);
    std::copy_n(run.begin() + at, want, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(want), out.end(), std::uint8_t{0});
    return true;
  }
  const FileSlot& slot(int n) const { return files.slot(n); }
};

template <typename Reads>
bool pointerCount(const Reads& reads, std::int64_t& count) {
  std::array<std::uint8_t, 8> bytes{};
  if (!reads.read(kPointerSlot, reads.slot(kPointerSlot).recordOffset - 1, bytes)) return false;
  count = getI64(Bytes(bytes), 0);
  return true;
}

template <typename Reads>
bool wordPointerOf(const Reads& reads, std::int64_t k, std::int64_t& wordPointer) {
  const FileSlot& pointer = reads.slot(kPointerSlot);
  std::array<std::uint8_t, 8> bytes{};
  if (k < 1 || k > pointer.file.recordCount() - pointer.recordOffset) return false;
  if (!reads.read(kPointerSlot, pointer.recordOffset + k, bytes)) return false;
  wordPointer = getI64(Bytes(bytes), 0);
  return true;
}

// The block that starts at word p (not 0) of the data file's word stream.
template <typename Reads>
DataBlock blockAt(const Reads& reads, std::int64_t p, int maxRecords, PastEnd pastEnd) {
  DataBlock block;
  block.status = 0;
  block.wordPointer = p;
  if (p < 0) return block;
  const std::int64_t first = (p - 1) / kWordsPerRecord + 1;
  const std::int64_t start = (p - 1) % kWordsPerRecord;  // words of the first record before the block
  const std::int64_t records = reads.slot(kDataSlot).file.recordCount();
  if (first > records) return block;
  std::array<std::uint8_t, 2 * kWordsPerRecord> record{};
  block.bytes.reserve(static_cast<std::size_t>(maxRecords) * record.size());
  for (int i = 0; i < maxRecords; ++i) {
    const std::int64_t n = first + i;
    bool ok = n <= records && reads.read(kDataSlot, n, record);
    if (!ok) {
      if (pastEnd == PastEnd::stop) break;
      record.fill(0);
    }
    const std::size_t skip = i == 0 ? static_cast<std::size_t>(2 * start) : 0;
    block.bytes.insert(block.bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(skip), record.end());
  }
  return block;
}

template <typename Reads>
DataBlock dataBlockOf(const Reads& reads, std::int64_t k, int maxRecords, PastEnd pastEnd) {
  std::int64_t count = 0;
  if (!pointerCount(reads, count) || k >= count) return DataBlock{};
  std::int64_t p = 0;
  if (!wordPointerOf(reads, k, p) || p == 0) return DataBlock{};
  return blockAt(reads, p, maxRecords, pastEnd);
}

}  // namespace

bool readPointerCount(FileSet& files, std::int64_t& count) { return pointerCount(WindowReads{files}, count); }

bool readWordPointer(FileSet& files, std::int64_t k, std::int64_t& wordPointer) {
  return wordPointerOf(WindowReads{files}, k, wordPointer);
}

DataBlock readDataBlock(FileSet& files, std::int64_t k, int maxRecords, PastEnd pastEnd) {
  return dataBlockOf(WindowReads{files}, k, maxRecords, pastEnd);
}

DataSetStart readDataSetStart(const FileSet& files, std::int64_t k, std::int64_t count, int records) {
  StraightReads reads{files};
  DataSetStart start;
  start.pointerRead = wordPointerOf(reads, k, start.wordPointer);
  // The block only of a data set the scan goes on with: one whose word pointer was read and is not 0.
  if (records > 0 && start.pointerRead && start.wordPointer != 0 && k < count) {
    if (start.wordPointer > 0) reads.readDataRun((start.wordPointer - 1) / kWordsPerRecord + 1, records);
    start.block = blockAt(reads, start.wordPointer, records, PastEnd::stop);
  }
  return start;
}

void appendDataSetStart(const DataSetStart& start, std::vector<std::uint8_t>& out) {
  // A flag byte, the word pointer and the block's status, then the block's bytes.
  const auto put = [&](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(start.pointerRead ? 1 : 0, 1);
  put(static_cast<std::uint64_t>(start.wordPointer), 8);
  put(static_cast<std::uint16_t>(start.block.status), 2);
  out.insert(out.end(), start.block.bytes.begin(), start.block.bytes.end());
}

DataSetStart dataSetStartFrom(Bytes bytes) {
  constexpr std::size_t kHead = 11;
  DataSetStart start;
  if (bytes.size() < kHead) return start;
  start.pointerRead = bytes[0] != 0;
  start.wordPointer = getI64(bytes, 1);
  start.block.status = getI16(bytes, 9);
  start.block.wordPointer = start.block.status == 0 ? start.wordPointer : 0;
  start.block.bytes.assign(bytes.begin() + kHead, bytes.end());
  return start;
}

}  // namespace tavril
