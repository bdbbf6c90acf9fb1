// Data set storage: the system records, the pointer file entries and the data blocks in the word
// stream of the data file of the databank whose files are in the file set's slots (7 pointer file,
// 8 data file, 9 system file). The readers take the file set alone: they write no console line.
#pragma once

#include <cstdint>
#include <vector>

#include "databank/bytes.h"

namespace tavril {

struct FileSet;
class RecordFile;

/// Words of a data file record that belong to the word stream (the first 512 bytes).
inline constexpr std::int64_t kWordsPerRecord = 256;
/// The block buffer holds at most this many records.
inline constexpr int kBlockBufferRecords = 11;

/// The words of one data set's block, from its first word on, as far as the records read reach.
struct DataBlock {
  std::int16_t status = -1;      // -1: no block (no such data set, word pointer 0); 0: read
  std::int64_t wordPointer = 0;  // number of the block's first word in the word stream
  std::vector<std::uint8_t> bytes;  // two bytes per word, little-endian, the block's first word first

  std::int64_t words() const { return static_cast<std::int64_t>(bytes.size() / 2); }
  /// True when the words [offset, offset + count) of the block were read.
  bool has(std::int64_t offset, std::int64_t count) const {
    return offset >= 0 && count >= 0 && offset <= words() && count <= words() - offset;
  }
  // Values at a word offset from the block's first word; words not read give 0.
  std::int64_t i64(std::int64_t offset) const { return getI64(Bytes(bytes), byteAt(offset)); }
  std::int32_t i32(std::int64_t offset) const { return getI32(Bytes(bytes), byteAt(offset)); }
  std::int16_t i16(std::int64_t offset) const { return getI16(Bytes(bytes), byteAt(offset)); }
  double real(std::int64_t offset) const { return getF32(Bytes(bytes), byteAt(offset)); }
  /// Word offset of the first real behind a header of `headerWords` words: reals start at odd word
  /// numbers of the word stream, so one pad word follows a header that ends on an odd-numbered word.
  std::int64_t firstRealOffset(std::int64_t headerWords) const {
    // The parity of the word number behind the header, without forming a sum that could overflow.
    const bool odd = ((wordPointer & 1) ^ (headerWords & 1)) != 0;
    return odd ? headerWords : headerWords + 1;
  }
  /// True when the block starts on an odd-numbered word.
  bool startsOnOddWord() const { return wordPointer % 2 == 1; }

 private:
  static std::size_t byteAt(std::int64_t offset) {
    return offset < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(offset) * 2;
  }
};

/// How a reader treats records past the end of the data file.
enum class PastEnd {
  stop,   // the block ends with the last record that exists
  zeros,  // records that cannot be read count as 256 zero words
};

/// The open databank's system file; `recordOffset` + k is the record of data set k.
RecordFile& systemFile(FileSet& files, std::int64_t& recordOffset);
/// Reads the system record of data set k into `record` (resized to the record length); false when it
/// cannot be read.
bool readSystemRecord(FileSet& files, std::int64_t k, std::vector<std::uint8_t>& record);

/// Reads the count record of the open databank's pointer file (record offset - 1); false when unreadable.
bool readPointerCount(FileSet& files, std::int64_t& count);
/// Reads the word pointer of data set k (pointer record offset + k); false when unreadable.
bool readWordPointer(FileSet& files, std::int64_t k, std::int64_t& wordPointer);

/// Reads the block of data set k: the count record, the word pointer, then up to `maxRecords` records of
/// the data file from the one that holds the block's first word. Status -1 when k is not below the count,
/// the word pointer is 0 or cannot be read. A word pointer below 0, or one whose first record is not in
/// the file, gives a block with no words (status 0): the reader then refuses it as damaged.
DataBlock readDataBlock(FileSet& files, std::int64_t k, int maxRecords, PastEnd pastEnd);

/// What a scan's worker thread reads ahead about data set k, straight from the files (safe on several
/// threads at once): the word pointer as readWordPointer gives it and, for a word pointer other than 0,
/// the block's first `records` records (none for 0) as readDataBlock(files, k, records, PastEnd::stop)
/// gives them when the pointer file's count record holds `count` (the caller reads it once for a whole
/// scan).
struct DataSetStart {
  bool pointerRead = false;  // false: the pointer file ends before the entry of data set k
  std::int64_t wordPointer = 0;
  DataBlock block;  // status -1 when not read
};
DataSetStart readDataSetStart(const FileSet& files, std::int64_t k, std::int64_t count, int records);
/// Adds a data set's start to the bytes a scan hands over with the data set's system record, and
/// gives it back from them.
void appendDataSetStart(const DataSetStart& start, std::vector<std::uint8_t>& out);
DataSetStart dataSetStartFrom(Bytes bytes);

}  // namespace tavril
