// A scan over consecutive records of a record file that keeps only the records a filter lets through.
// Worker threads read the file ahead of the caller, a chunk of records at a time, and apply the filter
// there; the caller takes the records kept one by one in file order, as if it had read every record
// itself. A search of a large system file spends its time reading records that nearly all fail a test
// two fields decide: the workers do that part side by side. For each record kept, a worker can also
// read what the caller will read next about it (its pointer entry, the start of its data block).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "databank/bytes.h"
#include "databank/record_file.h"
#include "threads/worker_threads.h"

namespace tavril {

/// The records a scan kept, for a later scan of the same records of the same file with the same filter,
/// which then gives them again without reading the file (a second search of a system file for the same
/// components). A scan leaves its records here only when it read to its end, the records kept are few,
/// and the file had stood unchanged for `settleTime` before the scan began: a file changed again within
/// the file system's time resolution could keep its identity.
struct RecordScanMemo {
  FileIdentity file;
  std::int64_t first = 0, last = 0;
  std::string filterKey;  // what the filter tests, as its user names it
  std::int64_t end = 0;
  std::vector<std::int64_t> numbers;
  std::vector<std::uint8_t> bytes;
  bool complete = false;
  std::chrono::nanoseconds settleTime = std::chrono::seconds(2);
  /// Most bytes of records (and their numbers) a memo holds; a scan that keeps more leaves none.
  static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
};

class RecordScan {
 public:
  /// True for a record the caller has to look at. Called on the worker threads, several at once: it
  /// may read nothing but the record's bytes and state of its own that nothing changes meanwhile.
  using Filter = std::function<bool(Bytes record)>;
  /// Reads ahead, on a worker thread, what the caller will want about record n that was kept, and adds
  /// it to `out`. The same rules as for a filter hold; other files are read with their straight reads
  /// (RecordFile::readRun), which several threads may use at once.
  using Fetch = std::function<void(std::int64_t n, Bytes record, std::vector<std::uint8_t>& out)>;
  /// Calls a test makes on the worker threads, to widen a window between two steps or to make a worker
  /// fail at a chunk of its choice.
  struct Hooks {
    std::function<void(std::int64_t chunk)> chunkTaken;      // before the chunk is read
    std::function<void(std::int64_t chunk)> chunkPublished;  // after the chunk is handed to the caller
  };

  /// Scans records [first, last] of an open file (nothing when last is below first). The file must
  /// stay open, and is not read through its windows or written, until the scan is destroyed.
  /// With a memo: a complete memo of this very scan (the file's identity unchanged, the same range and
  /// filter key) gives its records and end without reading the file; otherwise the scan reads the file
  /// and leaves what it kept in the memo. A fetch runs for every record kept, from the file or from the
  /// memo. The workers are threads of `threads` (a scan without them starts threads of its own);
  /// NoWorkerThread when no thread can be had. A process that may run on one processor only reads
  /// the chunks on the calling thread, one at a time as it needs them: a worker would only take turns
  /// with the caller there, each turn a sleep and a wake-up.
  RecordScan(const RecordFile& file, std::int64_t first, std::int64_t last, Filter keep,
             RecordScanMemo* memo = nullptr, std::string filterKey = {}, Fetch fetch = nullptr,
             WorkerThreads* threads = nullptr, const Hooks* hooks = nullptr);
  /// Stops the workers: a scan may be left before its end.
  ~RecordScan();
  RecordScan(const RecordScan&) = delete;
  RecordScan& operator=(const RecordScan&) = delete;

  /// The next record kept: its number, its bytes and what the fetch read for it (all valid until the
  /// next call or the end of the scan). False at the end of the range or at the first record that
  /// cannot be read (the file ends before it or has become shorter, or a read fails); end() then tells
  /// which. What a worker threw (std::bad_alloc, or what a filter or a fetch threw) comes out here
  /// once the records kept before the worker's chunk have been given; the scan has ended then.
  bool next(std::int64_t& n, Bytes& record, Bytes& fetched);
  bool next(std::int64_t& n, Bytes& record) {
    Bytes fetched;
    return next(n, record, fetched);
  }
  /// After next has given false: the number of the first record not read; last + 1 when the whole
  /// range was read.
  std::int64_t end() const { return end_; }

  /// Most worker threads a scan starts (fewer on a machine with fewer processors, or for a short
  /// range).
  static constexpr unsigned kMaxWorkers = 12;
  /// Bytes of kept records and fetched data that the chunks ahead of the caller may hold. In a file in
  /// which nearly every record passes the filter, the workers would otherwise hold whole chunks of
  /// records and their fetched data (more than 2 MB a chunk with the start of each block) in every
  /// slot. The chunk the caller waits for is always finished, so at most about one chunk more than
  /// this is held, and what each worker has kept since it last counted (kCountedBytes).
  static constexpr std::size_t kAheadBytes = 2 * 1024 * 1024;
  /// Bytes of records a worker takes at a time (2048 system records of 96 bytes), and reads a piece at
  /// a time into a buffer that stays in the processor's cache (and in the heap of the worker's thread,
  /// from scan to scan).
  static constexpr std::size_t kChunkBytes = 192 * 1024;
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  /// Makes a worker thread ready for scans, before the first one: the heap of the thread holds room
  /// for a buffer, its pages already there. For WorkerThreads::startSoon.
  static void prepareWorkerThread() noexcept;
  /// A worker counts what it keeps against the budget ahead of the caller once this much has come
  /// together (and at the end of its chunk), not record by record.
  static constexpr std::size_t kCountedBytes = 16 * 1024;
  /// The bytes the chunks not yet handed back by the caller hold now.
  std::size_t heldAhead();

 private:
  struct Chunk;
  void startWorkers(std::int64_t chunks);
  void work();
  void readChunks(PageBuffer& buffer, std::int64_t& chunk);
  /// Keeps what a worker threw at a chunk (-1: before it took one) for the caller, who gets it in that
  /// chunk's place; no chunk behind it is read.
  void fail(std::int64_t chunk, std::exception_ptr failure);
  void readChunk(std::int64_t chunk, Chunk& slot, PageBuffer& buffer);
  /// Waits until the caller's chunk is ready (without workers, reads it); throws what its worker threw
  /// when it never will be.
  void awaitReady(Chunk& slot);
  void readOwnChunk(Chunk& slot);
  PageBuffer pieceBuffer() const;
  /// Hands the caller's chunk back to the workers, for the chunk a ring of slots later.
  void handBack(Chunk& slot);
  void takeFromMemo(std::int64_t chunk, Chunk& slot);
  /// Counts bytes a worker has added to its chunk, and holds the worker there while the chunks ahead of
  /// the caller hold more than their budget, unless its chunk is the one the caller waits for. False
  /// when the scan stops.
  bool hold(std::int64_t chunk, std::size_t bytes);
  Chunk& chunkSlot(std::int64_t chunk);
  bool nextFromChunks(std::int64_t& n, Bytes& record, Bytes& fetched);
  bool nextFromMemo(std::int64_t& n, Bytes& record);
  void remember(std::int64_t n, Bytes record);
  void finishMemo();

  const RecordFile& file_;
  std::int64_t first_;
  std::int64_t last_;      // the last record asked for
  std::int64_t readLast_;  // the last record the file held when it was opened, if earlier
  std::int64_t chunkRecords_ = 1;  // records of a chunk (the last chunk may hold fewer)
  std::int64_t chunks_ = 0;
  Filter keep_;
  Fetch fetch_;
  unsigned workers_ = 0;      // none: the caller reads the chunks itself
  PageBuffer callerBuffer_;  // its buffer then
  std::vector<std::unique_ptr<Chunk>> slots_;  // chunk c goes into slot c % slots
  // Guards stop_, cut_, nextChunk_, aheadBytes_, front_, who waits, and the chunks' turns and ready
  // flags (which the caller also reads without it, to see a chunk become ready). Nobody is woken who
  // does not wait, and workers that wait (far enough ahead of the caller) are woken a batch of
  // hand-backs at a time, or when the caller itself is about to sleep: a hand-back costs the caller
  // no system call of its own.
  std::mutex mutex_;
  bool stop_ = false;
  bool callerWaits_ = false;         // the caller sleeps until its chunk is ready
  unsigned sleepingWorkers_ = 0;     // workers that wait for a slot or for room in the budget
  unsigned handedBackUnwoken_ = 0;   // chunks handed back since the sleeping workers were woken
  bool cut_ = false;            // a chunk was not read whole: no chunk behind it is read
  // The first chunk at which a worker failed, and what it threw: the caller gets the chunks before it,
  // then the exception; no chunk from there on is handed to the caller.
  std::int64_t failedChunk_ = std::numeric_limits<std::int64_t>::max();
  std::exception_ptr failure_;
  std::int64_t nextChunk_ = 0;  // the first chunk no worker has taken
  std::size_t aheadBytes_ = 0;  // bytes the chunks not yet handed back by the caller hold
  std::int64_t front_ = 0;      // the chunk the caller hands out or waits for
  std::condition_variable workersMayGoOn_;  // the caller has handed chunks back (or the scan stops)

  // The caller's place: the chunk being handed out and the next record kept in it.
  std::int64_t chunk_ = 0;
  Chunk* current_ = nullptr;
  std::size_t index_ = 0;
  std::int64_t end_ = 0;
  bool ended_ = false;

  RecordScanMemo* memo_ = nullptr;
  bool fromMemo_ = false;   // the records come from the memo
  bool recording_ = false;  // the records read go into the memo

  WorkerThreads* threads_;
  const Hooks* hooks_;
  std::unique_ptr<WorkerThreads> ownThreads_;
  WorkerThreads::Lending workerLending_;  // last: the workers return before the rest goes
};

}  // namespace tavril
