#include "databank/storage.h"

#include <array>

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

bool readPointerCount(FileSet& files, std::int64_t& count) {
  FileSlot& pointer = files.slot(kPointerSlot);
  std::array<std::uint8_t, 8> bytes{};
  if (!pointer.file.read(pointer.recordOffset - 1, bytes)) return false;
  count = getI64(Bytes(bytes), 0);
  return true;
}

bool readWordPointer(FileSet& files, std::int64_t k, std::int64_t& wordPointer) {
  FileSlot& pointer = files.slot(kPointerSlot);
  std::array<std::uint8_t, 8> bytes{};
  if (k < 1 || k > pointer.file.recordCount() - pointer.recordOffset) return false;
  if (!pointer.file.read(pointer.recordOffset + k, bytes)) return false;
  wordPointer = getI64(Bytes(bytes), 0);
  return true;
}

DataBlock readDataBlock(FileSet& files, std::int64_t k, int maxRecords, PastEnd pastEnd) {
  DataBlock block;
  std::int64_t count = 0;
  if (!readPointerCount(files, count) || k >= count) return block;
  std::int64_t p = 0;
  if (!readWordPointer(files, k, p) || p == 0) return block;
  block.status = 0;
  block.wordPointer = p;
  if (p < 0) return block;
  RecordFile& data = files.slot(kDataSlot).file;
  const std::int64_t first = (p - 1) / kWordsPerRecord + 1;
  const std::int64_t start = (p - 1) % kWordsPerRecord;  // words of the first record before the block
  const std::int64_t records = data.recordCount();
  if (first > records) return block;
  std::array<std::uint8_t, 2 * kWordsPerRecord> record{};
  block.bytes.reserve(static_cast<std::size_t>(maxRecords) * record.size());
  for (int i = 0; i < maxRecords; ++i) {
    const std::int64_t n = first + i;
    bool ok = n <= records && data.read(n, record);
    if (!ok) {
      if (pastEnd == PastEnd::stop) break;
      record.fill(0);
    }
    const std::size_t skip = i == 0 ? static_cast<std::size_t>(2 * start) : 0;
    block.bytes.insert(block.bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(skip), record.end());
  }
  return block;
}

}  // namespace tavril
