// The common data set reading procedure on pointer and data files written in the test, and the record
// file reader underneath it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "databank/databank_fixture.h"
#include "databank/file_set.h"
#include "databank/record_file.h"
#include "databank/storage.h"

namespace tavril::testing {
namespace {

constexpr std::size_t kPointerRecord = 16;
constexpr std::size_t kDataRecord = 2048;

/// A pointer file: records 1 to 8 and 10 hold garbage, record 9 the count, record 10 + k the word
/// pointer of data set k. `countRecordPresent` false writes only records 1 to 5.
ByteString pointerFile(std::int64_t count, const std::vector<std::int64_t>& pointers, bool countRecordPresent = true) {
  ByteString b(countRecordPresent ? 10 * kPointerRecord : 5 * kPointerRecord, 0x5A);
  if (!countRecordPresent) return b;
  storeI64(b, 8 * kPointerRecord, count);
  for (std::size_t k = 0; k < pointers.size(); ++k) {
    storeI64(b, (10 + k) * kPointerRecord, pointers[k]);
    storeI64(b, (10 + k) * kPointerRecord + 8, -77);  // bytes 8-15 are not read
  }
  return b;
}

/// A data file of `records` records whose word w of the word stream holds the number w; bytes 512 to
/// 2047 of every record hold garbage that no reader may see.
ByteString dataFile(std::int64_t records) {
  ByteString b(static_cast<std::size_t>(records) * kDataRecord, 0xEE);
  for (std::int64_t r = 0; r < records; ++r) {
    for (std::int64_t i = 0; i < kWordsPerRecord; ++i) {
      storeLE(b, static_cast<std::size_t>(r * kDataRecord + 2 * i), static_cast<std::uint64_t>(r * kWordsPerRecord + i + 1), 2);
    }
  }
  return b;
}

class StorageTest : public ::testing::Test {
 protected:
  void install(const ByteString& pointers, const ByteString& data) {
    dir.write("vle.ptr", asString(pointers));
    dir.write("vle.dat", asString(data));
    FileSlot& p = files.slot(7);
    p.fileName = dir.file("vle.ptr");
    p.slotType = kTypeVLE;
    p.recordOffset = 10;
    p.openStatus = p.file.open(p.fileName, kPointerRecord);
    FileSlot& d = files.slot(8);
    d.fileName = dir.file("vle.dat");
    d.slotType = kTypeVLE;
    d.recordOffset = 0;
    d.openStatus = d.file.open(d.fileName, kDataRecord);
    ASSERT_EQ(p.openStatus, 0);
    ASSERT_EQ(d.openStatus, 0);
  }
  TempDir dir;
  FileSet files;  // the readers take the file set alone: no session, no console
};

TEST_F(StorageTest, BlocksStartAtTheirWordPointer) {
  struct Case {
    std::string what;
    std::int64_t count;
    std::vector<std::int64_t> pointers;
    std::int64_t dataRecords;
    std::int64_t k;
    int maxRecords;
    PastEnd pastEnd;
    std::int16_t status;
    std::int64_t words;  // words read from the block's first word on
  };
  const std::vector<Case> cases = {
      {"pointer 1: first word of record 1", 2, {1}, 12, 1, 11, PastEnd::stop, 0, 11 * 256},
      {"pointer 256: last word of record 1", 2, {256}, 12, 1, 11, PastEnd::stop, 0, 11 * 256 - 255},
      {"pointer 257: first word of record 2", 2, {257}, 12, 1, 11, PastEnd::stop, 0, 11 * 256},
      {"second data set", 3, {1, 700}, 13, 2, 11, PastEnd::stop, 0, 11 * 256 - 187},
      {"block in the last record, stop there", 2, {522}, 3, 1, 11, PastEnd::stop, 0, 256 - 9},
      {"block in the last record, zeros behind", 2, {522}, 3, 1, 10, PastEnd::zeros, 0, 10 * 256 - 9},
      {"records counted from the first one", 2, {522}, 12, 1, 3, PastEnd::stop, 0, 3 * 256 - 9},
      {"pointer 0: no block", 2, {0}, 3, 1, 11, PastEnd::stop, -1, 0},
      {"negative pointer: empty block", 2, {-5}, 3, 1, 11, PastEnd::stop, 0, 0},
      {"first record past the end: empty block", 2, {3 * 256 + 1}, 3, 1, 11, PastEnd::zeros, 0, 0},
      {"k at the count", 3, {1, 1}, 3, 3, 11, PastEnd::stop, -1, 0},
      {"k 0", 3, {1, 1}, 3, 0, 11, PastEnd::stop, -1, 0},
      {"pointer count 1: empty databank", 1, {1}, 3, 1, 11, PastEnd::stop, -1, 0},
      {"count beyond the pointer records", 6, {1, 1}, 3, 4, 11, PastEnd::stop, -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    install(pointerFile(k.count, k.pointers), dataFile(k.dataRecords));
    const DataBlock block = readDataBlock(files, k.k, k.maxRecords, k.pastEnd);
    EXPECT_EQ(block.status, k.status);
    EXPECT_EQ(block.words(), k.words);
    if (k.pastEnd == PastEnd::stop) {
      // Read ahead straight from the files, as a scan's workers read it, and handed over as bytes, the
      // data set's start is its word pointer and the same block.
      std::int64_t count = 0;
      std::int64_t p = 0;
      if (!readPointerCount(files, count)) count = 0;
      const bool pointerRead = readWordPointer(files, k.k, p);
      std::vector<std::uint8_t> handed;
      appendDataSetStart(readDataSetStart(files, k.k, count, k.maxRecords), handed);
      const DataSetStart start = dataSetStartFrom(handed);
      EXPECT_EQ(start.pointerRead, pointerRead);
      if (pointerRead && p != 0) {
        EXPECT_EQ(start.wordPointer, p);
        EXPECT_EQ(start.block.status, block.status);
        EXPECT_EQ(start.block.wordPointer, block.wordPointer);
        EXPECT_EQ(start.block.bytes, block.bytes);
      }
    }
    if (k.status == 0) {
      EXPECT_EQ(block.wordPointer, k.pointers[static_cast<std::size_t>(k.k - 1)]);
    }
    if (k.words == 0) continue;
    const std::int64_t p = block.wordPointer;
    const std::int64_t existing = std::min(k.words, k.dataRecords * 256 - (p - 1));
    // Every word read from the file is the word of the stream the pointer names, across record
    // boundaries (garbage from bytes 512-2047 would show here); words past the end are zeros.
    for (std::int64_t w = 0; w < k.words; ++w) {
      const std::int64_t expected = w < existing ? static_cast<std::int16_t>(p + w) : 0;
      if (block.i16(w) != expected) {
        ADD_FAILURE() << "word offset " << w << ": " << block.i16(w) << " instead of " << expected;
        break;
      }
    }
    EXPECT_TRUE(block.has(0, k.words));
    EXPECT_FALSE(block.has(0, k.words + 1));
    EXPECT_FALSE(block.has(k.words, 1));
  }
}

TEST_F(StorageTest, PointerFileWithoutCountRecord) {
  install(pointerFile(0, {}, false), dataFile(1));
  std::int64_t count = -1;
  EXPECT_FALSE(readPointerCount(files, count));
  EXPECT_EQ(readDataBlock(files, 1, 11, PastEnd::stop).status, -1);
}

TEST_F(StorageTest, ReadsCountAndWordPointers) {
  install(pointerFile(3, {257, 0}), dataFile(2));
  std::int64_t count = 0, p = -1;
  ASSERT_TRUE(readPointerCount(files, count));
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(readWordPointer(files, 1, p));
  EXPECT_EQ(p, 257);
  ASSERT_TRUE(readWordPointer(files, 2, p));
  EXPECT_EQ(p, 0);
  EXPECT_FALSE(readWordPointer(files, 3, p));  // no record 13
  EXPECT_FALSE(readWordPointer(files, 0, p));
  EXPECT_FALSE(readWordPointer(files, -1, p));
}

TEST_F(StorageTest, RealsStartAtOddWordNumbers) {
  // Words 5-6 and 7-8 of the stream hold two reals, words 9-12 an 8-byte integer, word 13 a 4-byte
  // integer over words 13-14, word 15 a 2-byte integer.
  ByteString data(kDataRecord, 0xEE);
  for (std::size_t i = 0; i < 512; ++i) data[i] = 0;
  storeF32(data, 8, 2.5f);
  storeF32(data, 12, -0.125f);
  storeI64(data, 16, -123456789012LL);
  storeLE(data, 24, static_cast<std::uint32_t>(-70000), 4);
  storeLE(data, 28, static_cast<std::uint16_t>(-3), 2);
  install(pointerFile(3, {2, 1}), data);

  // Block at word 2 with a header of 3 words (2, 3, 4): the first real follows at word 5.
  DataBlock even = readDataBlock(files, 1, 11, PastEnd::stop);
  ASSERT_EQ(even.status, 0);
  EXPECT_FALSE(even.startsOnOddWord());
  EXPECT_EQ(even.firstRealOffset(3), 3);
  EXPECT_EQ(even.real(3), 2.5);
  EXPECT_EQ(even.real(5), -0.125);
  EXPECT_EQ(even.firstRealOffset(2), 3);  // header words 2 and 3: one pad word (4)
  EXPECT_EQ(even.i64(7), -123456789012LL);
  EXPECT_EQ(even.i32(11), -70000);
  EXPECT_EQ(even.i16(13), -3);

  // Block at word 1 with a header of 3 words (1, 2, 3): one pad word, the first real at word 5.
  DataBlock odd = readDataBlock(files, 2, 11, PastEnd::stop);
  ASSERT_EQ(odd.status, 0);
  EXPECT_TRUE(odd.startsOnOddWord());
  EXPECT_EQ(odd.firstRealOffset(3), 4);
  EXPECT_EQ(odd.real(4), 2.5);
  EXPECT_EQ(odd.firstRealOffset(4), 4);  // header words 1 to 4: the real follows at word 5
  // Offsets outside the words read give 0.
  EXPECT_EQ(odd.i64(256), 0);
  EXPECT_EQ(odd.real(-1), 0.0);
}

// --- RecordFile ---

std::uint8_t patternByte(std::int64_t record, std::size_t i) { return static_cast<std::uint8_t>(record * 7 + i * 3); }

TEST(RecordFile, ReadsAcrossTheReadAheadBuffer) {
  TempDir dir;
  constexpr std::size_t kLength = 76;  // records straddle the 64 KiB read-ahead boundaries
  constexpr std::int64_t kRecords = 2000;
  ByteString b(kLength * kRecords);
  for (std::int64_t r = 1; r <= kRecords; ++r) {
    for (std::size_t i = 0; i < kLength; ++i) b[static_cast<std::size_t>(r - 1) * kLength + i] = patternByte(r, i);
  }
  dir.write("f.dat", asString(b));
  RecordFile f;
  ASSERT_EQ(f.open(dir.file("f.dat"), kLength), 0);
  EXPECT_EQ(f.recordCount(), kRecords);
  auto check = [&](std::int64_t r) {
    ByteString out(kLength);
    ASSERT_TRUE(f.read(r, out)) << "record " << r;
    for (std::size_t i = 0; i < kLength; ++i) {
      if (out[i] != patternByte(r, i)) {
        ADD_FAILURE() << "record " << r << " byte " << i;
        return;
      }
    }
  };
  for (std::int64_t r = 1; r <= kRecords; ++r) check(r);
  for (std::int64_t r = kRecords; r >= 1; r -= 37) check(r);
  for (std::int64_t r : {862, 863, 864, 1, 1725, 1724, 2000}) check(r);

  // Reading only the start of a record, or into a longer buffer (the rest is zero).
  ByteString start(4);
  ASSERT_TRUE(f.read(863, start));
  EXPECT_EQ(start[3], patternByte(863, 3));
  ByteString longer(kLength + 10, 0xFF);
  ASSERT_TRUE(f.read(2000, longer));
  EXPECT_EQ(longer[kLength - 1], patternByte(2000, kLength - 1));
  EXPECT_EQ(longer[kLength], 0);
}

TEST(RecordFile, RefusesRecordsThatAreNotComplete) {
  TempDir dir;
  dir.write("f.dat", std::string(2 * 76 + 30, 'X'));
  RecordFile f;
  ASSERT_EQ(f.open(dir.file("f.dat"), 76), 0);
  EXPECT_EQ(f.recordCount(), 2);
  ByteString out(76, 0xFF);
  EXPECT_TRUE(f.read(2, out));
  EXPECT_EQ(out[75], 'X');
  for (std::int64_t n : {3, 0, -1, 1000}) {
    SCOPED_TRACE(n);
    std::fill(out.begin(), out.end(), 0xFF);
    EXPECT_FALSE(f.read(n, out));
    EXPECT_EQ(out, ByteString(76, 0));
  }
  f.close();
  EXPECT_FALSE(f.read(1, out));
  EXPECT_EQ(f.recordCount(), 0);
}

TEST(RecordFile, WritesAreSeenByLaterReads) {
  TempDir dir;
  RecordFile f;
  ASSERT_EQ(f.open(dir.file("new.dat"), 16, true), 0);
  EXPECT_EQ(f.recordCount(), 0);
  ByteString rec(16, 'A');
  ASSERT_TRUE(f.write(3, rec));
  EXPECT_EQ(f.recordCount(), 3);
  ByteString out(16);
  ASSERT_TRUE(f.read(3, out));
  EXPECT_EQ(out, rec);
  ASSERT_TRUE(f.read(1, out));
  EXPECT_EQ(out, ByteString(16, 0));
  const ByteString shorter{'B', 'C'};
  ASSERT_TRUE(f.write(3, shorter));  // zero-padded to the record length
  ASSERT_TRUE(f.read(3, out));
  ByteString expected(16, 0);
  expected[0] = 'B';
  expected[1] = 'C';
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(f.write(0, rec));
}

TEST(RecordFile, OpenFailuresGiveTheErrorNumber) {
  TempDir dir;
  RecordFile f;
  EXPECT_EQ(f.open(dir.file("missing.dat"), 16), ENOENT);
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(f.open(dir.path(), 16), EISDIR);
  EXPECT_FALSE(f.isOpen());
}

}  // namespace
}  // namespace tavril::testing
