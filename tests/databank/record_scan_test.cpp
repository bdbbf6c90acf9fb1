// The filtered scan of consecutive records (worker threads read ahead, the caller takes the records kept
// in file order) and the record file's straight reads of runs of records underneath it.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "databank/databank_fixture.h"
#include "databank/record_file.h"
#include "databank/record_scan.h"
#include "threads/watchdog.h"
#include "threads/worker_threads.h"

namespace tavril::testing {
namespace {

constexpr std::size_t kLength = 96;
// Enough records for many chunks of 2048 records: every worker reads several.
constexpr std::int64_t kRecords = 50000;

/// Record r holds r in bytes 0-7 and a byte pattern of r behind it.
ByteString recordsFile(std::int64_t records) {
  ByteString b(static_cast<std::size_t>(records) * kLength);
  for (std::int64_t r = 1; r <= records; ++r) {
    const auto at = static_cast<std::size_t>(r - 1) * kLength;
    storeI64(b, at, r);
    for (std::size_t i = 8; i < kLength; ++i) b[at + i] = static_cast<std::uint8_t>(r * 13 + i);
  }
  return b;
}

bool sound(std::int64_t r, Bytes record) {
  if (record.size() != kLength || getI64(record, 0) != r) return false;
  for (std::size_t i = 8; i < kLength; ++i) {
    if (record[i] != static_cast<std::uint8_t>(r * 13 + i)) return false;
  }
  return true;
}

/// The records a scan gives, checked against the file's pattern as they come.
std::vector<std::int64_t> scanAll(RecordScan& scan) {
  std::vector<std::int64_t> numbers;
  std::int64_t n = 0;
  Bytes record;
  while (scan.next(n, record)) {
    EXPECT_TRUE(sound(n, record)) << "record " << n;
    numbers.push_back(n);
  }
  EXPECT_FALSE(scan.next(n, record)) << "a scan that has ended stays ended";
  return numbers;
}

/// What a scan must give: the records of [first, last] in the file (1 to `present`) that the filter
/// keeps, and the first record not read.
std::vector<std::int64_t> expectedKept(std::int64_t first, std::int64_t last, std::int64_t present,
                                       const std::function<bool(std::int64_t)>& keep) {
  std::vector<std::int64_t> numbers;
  for (std::int64_t r = std::max<std::int64_t>(first, 1); r <= std::min(last, present); ++r) {
    if (keep(r)) numbers.push_back(r);
  }
  return numbers;
}

/// Keeps the calling thread, and so the scans it makes, on one processor (the first it may use) while it
/// lives.
class OnOneProcessor {
 public:
  OnOneProcessor() {
    CPU_ZERO(&before_);
    EXPECT_EQ(::sched_getaffinity(0, sizeof before_, &before_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &before_)) {
        CPU_SET(c, &one);
        break;
      }
    }
    EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  }
  ~OnOneProcessor() { ::sched_setaffinity(0, sizeof before_, &before_); }
  OnOneProcessor(const OnOneProcessor&) = delete;
  OnOneProcessor& operator=(const OnOneProcessor&) = delete;

 private:
  cpu_set_t before_;
};

/// The file of kRecords records, made once.
const std::string& manyRecords() {
  static const std::string text = asString(recordsFile(kRecords));
  return text;
}

class RecordScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("f.sys", manyRecords());
    ASSERT_EQ(file.open(dir.file("f.sys"), kLength), 0);
  }
  TempDir dir;
  RecordFile file;
};

TEST_F(RecordScanTest, GivesTheRecordsKeptInFileOrder) {
  const auto every = [](std::int64_t r) { return r % 997 == 3 || r == 4096 || r == 4097; };
  const auto none = [](std::int64_t) { return false; };
  const auto all = [](std::int64_t) { return true; };
  struct Case {
    std::string what;
    std::int64_t first, last;
    std::function<bool(std::int64_t)> keep;
    std::int64_t end;  // the first record not read
  };
  const std::vector<Case> cases = {
      {"the whole file, a few records kept", 1, kRecords, every, kRecords + 1},
      {"every record kept", 1, kRecords, all, kRecords + 1},
      {"no record kept", 1, kRecords, none, kRecords + 1},
      {"a range that starts and ends inside chunks", 4000, 30001, every, 30002},
      {"one record", 4097, 4097, all, 4098},
      {"a range behind the file's last record: the scan ends there", 45000, kRecords + 500, every, kRecords + 1},
      {"a range that starts behind the file", kRecords + 1, kRecords + 9, all, kRecords + 1},
      {"a range from record 0: no record before 1 is read", 0, 100, all, 0},
      {"an empty range", 10, 9, all, 10},
  };
  // On one processor the caller reads the chunks itself: it needs no worker thread at all.
  WorkerThreads noThreads(0);
  for (const bool oneProcessor : {false, true}) {
    std::optional<OnOneProcessor> pinned;
    if (oneProcessor) pinned.emplace();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what + (oneProcessor ? ", on one processor" : ""));
      RecordScan scan(file, c.first, c.last, [&](Bytes record) { return c.keep(getI64(record, 0)); }, nullptr, {},
                      nullptr, oneProcessor ? &noThreads : nullptr);
      EXPECT_EQ(scanAll(scan), c.first < 1 ? std::vector<std::int64_t>{} : expectedKept(c.first, c.last, kRecords, c.keep));
      EXPECT_EQ(scan.end(), c.end);
    }
  }
}

TEST_F(RecordScanTest, EndsWhereAFileThatBecameShorterEnds) {
  // The file loses its last records, and a record is cut, after it was opened: the scan gives the
  // records still complete and ends at the first that is not.
  const std::int64_t remaining = 20000;
  ASSERT_EQ(::truncate(dir.file("f.sys").c_str(), static_cast<off_t>(remaining * kLength + 40)), 0);
  EXPECT_EQ(file.recordCount(), kRecords);
  const auto every = [](std::int64_t r) { return r % 101 == 0; };
  RecordScan scan(file, 1, kRecords, [&](Bytes record) { return every(getI64(record, 0)); });
  EXPECT_EQ(scanAll(scan), expectedKept(1, remaining, remaining, every));
  EXPECT_EQ(scan.end(), remaining + 1);
}

TEST_F(RecordScanTest, CanBeLeftBeforeItsEnd) {
  // The caller stops after a few records, while the workers still read ahead: the scan stops them.
  for (int taken : {0, 1, 50}) {
    SCOPED_TRACE(taken);
    RecordScan scan(file, 1, kRecords, [](Bytes) { return true; });
    std::int64_t n = 0;
    Bytes record;
    for (int i = 0; i < taken; ++i) {
      ASSERT_TRUE(scan.next(n, record));
      EXPECT_EQ(n, i + 1);
    }
  }
}

TEST_F(RecordScanTest, AMemoGivesTheRecordsAgainOnlyToTheSameScanOfTheSameFile) {
  // A first scan leaves its records in the memo; then the file loses all but its first 1000 records.
  // A second scan that reads the file finds only those; one served by the memo gives every record of
  // the first scan (the file's identity is the one the record file took when it was opened).
  enum class Reopen { no, beforeTheCut, afterTheCut };
  struct Case {
    std::string what;
    bool settled;           // the file had stood unchanged long enough before the first scan
    bool keepAll;           // the first scan keeps every record: more than a memo holds
    int leaveAfter;         // the first scan is left after this many records (-1: read to its end)
    std::int64_t last;      // the second scan's range ends here
    std::string key;        // and its filter key
    Reopen reopen;          // the file is opened again before the second scan
    bool fromMemo;
  };
  const std::vector<Case> cases = {
      {"the same scan of the same file", true, false, -1, kRecords, "7", Reopen::no, true},
      {"the same file opened again unchanged", true, false, -1, kRecords, "7", Reopen::beforeTheCut, true},
      {"another filter key", true, false, -1, kRecords, "8", Reopen::no, false},
      {"another range", true, false, -1, kRecords - 1, "7", Reopen::no, false},
      {"the file changed (opened again after the cut)", true, false, -1, kRecords, "7", Reopen::afterTheCut, false},
      {"a file changed just before the first scan", false, false, -1, kRecords, "7", Reopen::no, false},
      {"more records kept than a memo holds", true, true, -1, kRecords, "7", Reopen::no, false},
      {"a first scan left before its end", true, false, 3, kRecords, "7", Reopen::no, false},
  };
  const std::int64_t remaining = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("f.sys", manyRecords());
    ASSERT_EQ(file.open(dir.file("f.sys"), kLength), 0);
    const auto keep = [&](std::int64_t r) { return c.keepAll || r % 50 == 0; };
    const RecordScan::Filter filter = [&](Bytes record) { return keep(getI64(record, 0)); };
    RecordScanMemo memo;
    if (c.settled) memo.settleTime = std::chrono::nanoseconds(0);
    {
      RecordScan first(file, 1, kRecords, filter, &memo, "7");
      std::int64_t n = 0;
      Bytes record;
      for (int i = 0; c.leaveAfter < 0 || i < c.leaveAfter; ++i) {
        if (!first.next(n, record)) break;
      }
    }
    if (c.reopen == Reopen::beforeTheCut) {
      ASSERT_EQ(file.open(dir.file("f.sys"), kLength), 0);
    }
    ASSERT_EQ(::truncate(dir.file("f.sys").c_str(), static_cast<off_t>(remaining * kLength)), 0);
    if (c.reopen == Reopen::afterTheCut) {
      ASSERT_EQ(file.open(dir.file("f.sys"), kLength), 0);
    }
    RecordScan second(file, 1, c.last, filter, &memo, c.key);
    const std::int64_t present = c.fromMemo ? kRecords : remaining;
    EXPECT_EQ(scanAll(second), expectedKept(1, c.last, present, keep));
    EXPECT_EQ(second.end(), std::min(c.last, present) + 1);
  }
}

TEST_F(RecordScanTest, FetchesForEveryRecordKeptFromTheFileAndFromAMemo) {
  // A second file of 16-byte records: record r holds 3r. The fetch reads the record of the same number
  // there and adds its value n % 3 times (nothing for some records).
  ByteString paired(static_cast<std::size_t>(kRecords) * 16);
  for (std::int64_t r = 1; r <= kRecords; ++r) storeI64(paired, static_cast<std::size_t>(r - 1) * 16, 3 * r);
  dir.write("f.ptr", asString(paired));
  RecordFile pairedFile;
  ASSERT_EQ(pairedFile.open(dir.file("f.ptr"), 16), 0);
  const RecordScan::Fetch fetch = [&](std::int64_t n, Bytes record, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, 16> entry{};
    if (getI64(record, 0) != n || pairedFile.readRun(n, 1, entry) != 1) return;
    for (std::int64_t i = 0; i < n % 3; ++i) out.insert(out.end(), entry.begin(), entry.begin() + 8);
  };
  const auto keep = [](std::int64_t r) { return r % 7 == 1; };
  const RecordScan::Filter filter = [&](Bytes record) { return keep(getI64(record, 0)); };
  for (const bool oneProcessor : {false, true}) {
    std::optional<OnOneProcessor> pinned;
    if (oneProcessor) pinned.emplace();
    dir.write("f.sys", manyRecords());
    ASSERT_EQ(file.open(dir.file("f.sys"), kLength), 0);
    RecordScanMemo memo;
    memo.settleTime = std::chrono::nanoseconds(0);
    for (const char* from : {"the file", "the memo"}) {
      SCOPED_TRACE(std::string(from) + (oneProcessor ? ", on one processor" : ""));
      RecordScan scan(file, 1, kRecords, filter, &memo, "key", fetch);
      std::vector<std::int64_t> numbers;
      std::int64_t n = 0;
      Bytes record;
      Bytes fetched;
      while (scan.next(n, record, fetched)) {
        numbers.push_back(n);
        ASSERT_TRUE(sound(n, record)) << n;
        ASSERT_EQ(fetched.size(), static_cast<std::size_t>(8 * (n % 3))) << n;
        for (std::size_t at = 0; at < fetched.size(); at += 8) ASSERT_EQ(getI64(fetched, at), 3 * n) << n;
      }
      EXPECT_EQ(numbers, expectedKept(1, kRecords, kRecords, keep));
      EXPECT_EQ(scan.end(), kRecords + 1);
      EXPECT_TRUE(memo.complete);
      // Emptied on disk, the file cannot give its records again: the second scan has them from the memo.
      ASSERT_EQ(::truncate(dir.file("f.sys").c_str(), 0), 0);
    }
  }
}

TEST_F(RecordScanTest, HoldsWhatItReadsAheadWithinItsBudget) {
  // Every record kept, each with 1 KiB fetched: a chunk of 2,048 records holds more than 2 MB. While the
  // caller stays at its first record, the workers stop at the budget (the caller's own chunk is
  // finished); then every record still comes, in order, with its own fetched bytes.
  constexpr std::size_t kFetched = 1024;
  const RecordScan::Fetch fetch = [](std::int64_t n, Bytes, std::vector<std::uint8_t>& out) {
    out.insert(out.end(), kFetched, static_cast<std::uint8_t>(n));
  };
  constexpr std::size_t kChunkMost = RecordScan::kChunkBytes / kLength * (kLength + kFetched);
  for (const int leftAt : {0, 3000}) {
    SCOPED_TRACE(leftAt == 0 ? "read to the end" : "left before its end");
    // A budget that holds back the worker of the caller's own chunk would leave the scan waiting for ever.
    const Watchdog watchdog(std::chrono::seconds(30), "the scan held at its read-ahead budget");
    RecordScan scan(file, 1, kRecords, [](Bytes) { return true; }, nullptr, {}, fetch);
    std::int64_t n = 0;
    Bytes record;
    Bytes fetched;
    ASSERT_TRUE(scan.next(n, record, fetched));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(scan.heldAhead(), RecordScan::kAheadBytes + kChunkMost +
                                    RecordScan::kMaxWorkers * (RecordScan::kCountedBytes + kLength + kFetched));
    std::int64_t expected = 1;
    do {
      ASSERT_EQ(n, expected);
      ASSERT_TRUE(sound(n, record));
      ASSERT_EQ(fetched.size(), kFetched);
      ASSERT_EQ(fetched[0], static_cast<std::uint8_t>(n));
      ++expected;
    } while (expected != leftAt && scan.next(n, record, fetched));
    if (leftAt == 0) {
      EXPECT_EQ(expected, kRecords + 1);
    }
  }
}

TEST_F(RecordScanTest, AWorkerSlowAfterHandingOverItsChunkDoesNotStopTheScan) {
  // The worker pauses after handing each of the first chunks to the caller, long enough for the caller
  // to take every record of the chunk and hand its slot back meanwhile: the scan still reads to its end,
  // on one worker as on several.
  const auto every = [](std::int64_t r) { return r % 997 == 3; };
  RecordScan::Hooks hooks;
  hooks.chunkPublished = [](std::int64_t chunk) {
    if (chunk < 8) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    WorkerThreads threads(workers);
    const Watchdog watchdog(std::chrono::seconds(30), "a scan whose worker pauses after handing over its chunk");
    RecordScan scan(file, 1, kRecords, [&](Bytes record) { return every(getI64(record, 0)); }, nullptr, {}, nullptr,
                    &threads, &hooks);
    EXPECT_EQ(scanAll(scan), expectedKept(1, kRecords, kRecords, every));
    EXPECT_EQ(scan.end(), kRecords + 1);
  }
}

TEST_F(RecordScanTest, WhatAWorkerThrowsComesOutAfterTheRecordsBeforeItsChunk) {
  // A worker fails at one chunk (no room for the records it keeps, or a fetch that throws): the caller
  // gets every record kept before that chunk, in order, then the worker's exception, and the scan has
  // ended; nothing waits for ever.
  constexpr std::int64_t kChunkRecords = RecordScan::kChunkBytes / kLength;
  constexpr std::int64_t kLastChunk = (kRecords - 1) / kChunkRecords;
  constexpr std::int64_t kMemoChunk = 64;  // records of a memo a worker fetches for at a time
  const auto keep = [](std::int64_t r) { return r % 50 == 0; };
  const RecordScan::Filter filter = [&](Bytes record) { return keep(getI64(record, 0)); };
  enum class Where { chunkTaken, fetch, memo };
  struct Case {
    std::string what;
    unsigned workers;
    Where where;
    std::int64_t chunk;  // the chunk that fails
  };
  const std::vector<Case> cases = {
      {"the first chunk, one worker", 1, Where::chunkTaken, 0},
      {"a chunk inside, one worker", 1, Where::chunkTaken, 5},
      {"the first chunk, four workers", 4, Where::chunkTaken, 0},
      {"a chunk inside, four workers", 4, Where::chunkTaken, 5},
      {"the last chunk, four workers", 4, Where::chunkTaken, kLastChunk},
      {"a fetch inside a chunk, four workers", 4, Where::fetch, 7},
      {"a fetch for records of a memo, four workers", 4, Where::memo, 3},
      {"a chunk inside, on one processor", 0, Where::chunkTaken, 5},
      {"a fetch inside a chunk, on one processor", 0, Where::fetch, 7},
      {"a fetch for records of a memo, on one processor", 0, Where::memo, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No workers: the scan on one processor, where the caller reads the chunks.
    std::optional<OnOneProcessor> pinned;
    if (c.workers == 0) pinned.emplace();
    WorkerThreads threads(c.workers);
    RecordScanMemo memo;
    memo.settleTime = std::chrono::nanoseconds(0);
    const RecordScan::Fetch harmless = [](std::int64_t, Bytes, std::vector<std::uint8_t>&) {};
    if (c.where == Where::memo) {
      RecordScan first(file, 1, kRecords, filter, &memo, "key", harmless, &threads);
      scanAll(first);
      ASSERT_TRUE(memo.complete);
    }
    RecordScan::Hooks hooks;
    if (c.where == Where::chunkTaken) {
      hooks.chunkTaken = [&](std::int64_t chunk) {
        if (chunk == c.chunk) throw std::bad_alloc();
      };
    }
    // The fetch fails at a record kept in the middle of its chunk.
    const std::int64_t failingRecord = c.where == Where::memo ? (c.chunk * kMemoChunk + kMemoChunk / 2 + 1) * 50
                                                              : (c.chunk * kChunkRecords + kChunkRecords / 2) / 50 * 50;
    const RecordScan::Fetch fetch = [&](std::int64_t n, Bytes, std::vector<std::uint8_t>&) {
      if (n == failingRecord) throw std::runtime_error("fetch " + std::to_string(n));
    };
    const Watchdog watchdog(std::chrono::seconds(30), "a scan whose worker fails");
    RecordScan scan(file, 1, kRecords, filter, c.where == Where::memo ? &memo : nullptr, "key",
                    c.where == Where::chunkTaken ? harmless : fetch, &threads, &hooks);
    std::vector<std::int64_t> numbers;
    std::int64_t n = 0;
    Bytes record;
    std::string failure;
    try {
      while (scan.next(n, record)) numbers.push_back(n);
    } catch (const std::bad_alloc&) {
      failure = "bad_alloc";
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, c.where == Where::chunkTaken ? "bad_alloc" : "fetch " + std::to_string(failingRecord));
    const std::int64_t before = c.where == Where::memo ? c.chunk * kMemoChunk * 50 : c.chunk * kChunkRecords;
    EXPECT_EQ(numbers, expectedKept(1, before, kRecords, keep));
    EXPECT_FALSE(scan.next(n, record)) << "a scan that failed has ended";
  }
  // No thread can be had for the scan at all.
  WorkerThreads none(0);
  EXPECT_THROW(RecordScan(file, 1, kRecords, filter, nullptr, {}, nullptr, &none), NoWorkerThread);
}

TEST(RecordFileRun, ReadsWholeRecordsStraightFromTheFile) {
  TempDir dir;
  dir.write("f.sys", asString(recordsFile(10)) + std::string(50, 'X'));  // a cut eleventh record
  RecordFile file;
  ASSERT_EQ(file.open(dir.file("f.sys"), kLength), 0);
  struct Case {
    std::int64_t first, count;
    std::size_t bufferRecords;
    std::int64_t read;
  };
  const std::vector<Case> cases = {
      {1, 10, 10, 10}, {3, 4, 10, 4}, {8, 10, 20, 3},  // up to the last complete record
      {1, 10, 4, 4},                                   // no more than the buffer holds
      {11, 1, 1, 0}, {0, 2, 2, 0}, {-5, 2, 2, 0}, {2, 0, 2, 0}, {2, -1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first " << c.first << " count " << c.count << " buffer " << c.bufferRecords);
    ByteString out(c.bufferRecords * kLength);
    ASSERT_EQ(file.readRun(c.first, c.count, out), c.read);
    for (std::int64_t i = 0; i < c.read; ++i) {
      EXPECT_TRUE(sound(c.first + i, Bytes(out).subspan(static_cast<std::size_t>(i) * kLength, kLength)));
    }
  }
  file.close();
  ByteString out(kLength);
  EXPECT_EQ(file.readRun(1, 1, out), 0);
}

}  // namespace
}  // namespace tavril::testing
