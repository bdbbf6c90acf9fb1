#include "databank/record_scan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <type_traits>

namespace tavril {

namespace {
// Records of a memo a worker fetches for at a time.
constexpr std::int64_t kMemoChunkRecords = 64;
// Chunks per worker that may be read ahead of the caller: a worker that the system holds up for a
// while does not hold up the others, and the workers seldom wait for the caller to hand a slot back.
constexpr unsigned kSlotsPerWorker = 8;
// Chunks the caller hands back before it wakes the workers that wait.
constexpr unsigned kWakeBatch = 16;

}  // namespace

// A slot holds one chunk of records at a time: chunk `turn`, then chunk `turn` + the number of slots,
// and so on. It belongs to the worker that took chunk `turn` while not ready, to the caller while ready
// (the scan's mutex guards the flag and the turn): the worker reads nothing of it once it is ready, for
// the caller may already have emptied it. The caller waits for it on `changed`, a worker for
// its turn on the scan's workersMayGoOn_.
struct RecordScan::Chunk {
  std::condition_variable changed;
  std::int64_t turn = 0;
  std::atomic<bool> ready = false;  // set and cleared with the scan's mutex held
  bool whole = false;                 // every record of the chunk's range was read
  std::int64_t readTo = 0;            // the first record of the chunk's range that was not read
  std::vector<std::int64_t> numbers;  // numbers of the records kept, in increasing order
  std::vector<std::uint8_t> bytes;    // their bytes, one record length each
  std::vector<std::size_t> fetchedEnd;  // where each record's fetched bytes end in `fetched`
  std::vector<std::uint8_t> fetched;

  std::size_t heldBytes() const { return bytes.size() + fetched.size(); }
  /// Empties the slot for its next chunk; the room of a chunk that kept many records is given back, so
  /// that the slots together never keep more room than the budget ahead of the caller.
  void startOver() {
    constexpr std::size_t kRoomKept = 16 * 1024;
    const auto empty = [](auto& v) {
      if (v.capacity() * sizeof(v[0]) > kRoomKept) {
        std::decay_t<decltype(v)>().swap(v);
      } else {
        v.clear();
      }
    };
    empty(numbers);
    empty(bytes);
    empty(fetchedEnd);
    empty(fetched);
    whole = false;
    readTo = 0;
  }
};

RecordScan::RecordScan(const RecordFile& file, std::int64_t first, std::int64_t last, Filter keep,
                       RecordScanMemo* memo, std::string filterKey, Fetch fetch, WorkerThreads* threads,
                       const Hooks* hooks)
    : file_(file), first_(first), last_(last), readLast_(last), keep_(std::move(keep)), fetch_(std::move(fetch)),
      memo_(memo), threads_(threads), hooks_(hooks) {
  if (memo_ != nullptr && file_.isOpen()) {
    const FileIdentity& id = file_.identity();
    if (memo_->complete && memo_->file == id && memo_->first == first_ && memo_->last == last_ &&
        memo_->filterKey == filterKey) {
      fromMemo_ = true;
      // Without a fetch the memo's records are handed out as they are; with one, workers fetch for
      // them a slice of the memo at a time.
      if (fetch_) {
        const auto records = static_cast<std::int64_t>(memo_->numbers.size());
        startWorkers(records == 0 ? 0 : (records - 1) / kMemoChunkRecords + 1);
      }
      return;
    }
    const auto changed = std::chrono::seconds(id.changedSeconds) + std::chrono::nanoseconds(id.changedNanoseconds);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    recording_ = changed + memo_->settleTime <= now;
    memo_->complete = false;
    memo_->file = id;
    memo_->first = first_;
    memo_->last = last_;
    memo_->filterKey = std::move(filterKey);
    memo_->end = 0;
    memo_->numbers.clear();
    memo_->bytes.clear();
  }
  const auto length = static_cast<std::int64_t>(file_.recordLength());
  chunkRecords_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(kChunkBytes) / std::max<std::int64_t>(length, 1));
  if (last_ < first_ || first_ < 1 || first_ > file_.recordCount()) {
    // Nothing to read: an empty range ends behind its end, a range that starts outside the file at its
    // first record.
    end_ = first_;
    ended_ = true;
    finishMemo();
    return;
  }
  readLast_ = std::min(last_, file_.recordCount());
  startWorkers((readLast_ - first_) / chunkRecords_ + 1);
}

RecordScan::~RecordScan() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  for (auto& slot : slots_) slot->changed.notify_all();
  workersMayGoOn_.notify_all();
  workerLending_.wait();
}

void RecordScan::startWorkers(std::int64_t chunks) {
  chunks_ = chunks;
  if (chunks_ == 0) return;
  if (threads_ == nullptr) {
    ownThreads_ = std::make_unique<WorkerThreads>(std::min(kMaxWorkers, usableProcessors()));
    threads_ = ownThreads_.get();
  }
  if (usableProcessors() == 1) {
    slots_.push_back(std::make_unique<Chunk>());
    callerBuffer_ = pieceBuffer();
    return;
  }
  workers_ = static_cast<unsigned>(std::min<std::int64_t>({kMaxWorkers, threads_->count(), chunks_}));
  for (unsigned i = 0; i < workers_ * kSlotsPerWorker; ++i) {
    slots_.push_back(std::make_unique<Chunk>());
    slots_.back()->turn = i;
  }
  workerLending_ = threads_->lend(workers_, [this] { work(); });
  // Without a worker no chunk would ever be read.
  if (workerLending_.threads() == 0) throw NoWorkerThread();
}

RecordScan::Chunk& RecordScan::chunkSlot(std::int64_t chunk) {
  return *slots_[static_cast<std::size_t>(chunk % static_cast<std::int64_t>(slots_.size()))];
}

void RecordScan::prepareWorkerThread() noexcept {
  try {
    PageBuffer buffer(kPieceBytes);
    std::memset(buffer.data(), 0, buffer.size());
  } catch (const std::bad_alloc&) {
    // The first scan makes the room then.
  }
}

PageBuffer RecordScan::pieceBuffer() const {
  if (fromMemo_) return PageBuffer();
  const std::size_t length = file_.recordLength();
  const std::int64_t pieceRecords = std::min(
      chunkRecords_, std::max<std::int64_t>(1, static_cast<std::int64_t>(kPieceBytes / std::max<std::size_t>(length, 1))));
  return PageBuffer(static_cast<std::size_t>(pieceRecords) * length);
}

void RecordScan::work() {
  std::int64_t chunk = -1;  // the chunk being read
  try {
    PageBuffer buffer = pieceBuffer();
    readChunks(buffer, chunk);
  } catch (...) {
    // No room for a buffer or for the records kept, or what a filter or a fetch threw.
    fail(chunk, std::current_exception());
  }
}

void RecordScan::readChunks(PageBuffer& buffer, std::int64_t& chunk) {
  // Each worker takes the next chunk nobody has taken: a worker that the system holds up delays its
  // own chunk only, while the others read on into the free slots.
  for (;;) {
    Chunk* taken = nullptr;
    {
      std::unique_lock lock(mutex_);
      chunk = -1;
      if (stop_ || cut_ || nextChunk_ == chunks_ || nextChunk_ >= failedChunk_) return;
      chunk = nextChunk_++;
      taken = &chunkSlot(chunk);
      const auto free = [&] {
        return stop_ || chunk > failedChunk_ || (taken->turn == chunk && !taken->ready.load(std::memory_order_relaxed));
      };
      if (!free()) {
        ++sleepingWorkers_;
        workersMayGoOn_.wait(lock, free);
        --sleepingWorkers_;
      }
      if (stop_ || chunk > failedChunk_) return;
    }
    if (hooks_ != nullptr && hooks_->chunkTaken) hooks_->chunkTaken(chunk);
    Chunk& slot = *taken;
    slot.startOver();
    if (fromMemo_) {
      takeFromMemo(chunk, slot);
    } else {
      readChunk(chunk, slot, buffer);
    }
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      // A chunk cut short because the scan stops, or behind a chunk that failed, is nobody's to take.
      if (stop_ || chunk > failedChunk_) return;
      // The caller stops at a chunk that was not read whole: nothing behind it is asked for.
      if (!slot.whole) cut_ = true;
      wake = callerWaits_;
      slot.ready.store(true, std::memory_order_release);
    }
    if (hooks_ != nullptr && hooks_->chunkPublished) hooks_->chunkPublished(chunk);
    if (wake) slot.changed.notify_all();
  }
}

void RecordScan::fail(std::int64_t chunk, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    // A worker that failed before it took a chunk fails in the place of the next one.
    const std::int64_t at = chunk >= 0 ? chunk : nextChunk_;
    if (at < failedChunk_) {
      failedChunk_ = at;
      failure_ = std::move(failure);
    }
  }
  // The caller may wait for any chunk; workers behind the failed chunk stop.
  for (auto& slot : slots_) slot->changed.notify_all();
  workersMayGoOn_.notify_all();
}

bool RecordScan::hold(std::int64_t chunk, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  aheadBytes_ += bytes;
  const auto mayGoOn = [&] { return stop_ || chunk > failedChunk_ || aheadBytes_ <= kAheadBytes || chunk == front_; };
  if (!mayGoOn()) {
    ++sleepingWorkers_;
    workersMayGoOn_.wait(lock, mayGoOn);
    --sleepingWorkers_;
  }
  return !stop_ && chunk <= failedChunk_;
}

std::size_t RecordScan::heldAhead() {
  std::lock_guard lock(mutex_);
  return aheadBytes_;
}

void RecordScan::readChunk(std::int64_t chunk, Chunk& slot, PageBuffer& buffer) {
  const std::size_t length = file_.recordLength();
  const std::int64_t from = first_ + chunk * chunkRecords_;
  const std::int64_t count = std::min(chunkRecords_, readLast_ - from + 1);
  const auto pieceRecords = static_cast<std::int64_t>(buffer.size() / length);
  std::size_t counted = 0;  // the bytes kept that the budget ahead of the caller counts
  std::int64_t read = 0;    // records of the chunk read
  while (read < count) {
    const std::int64_t want = std::min(pieceRecords, count - read);
    const std::int64_t got = file_.readRun(from + read, want, std::span<std::uint8_t>(buffer.data(), buffer.size()));
    for (std::int64_t i = 0; i < got; ++i) {
      const Bytes record(buffer.data() + static_cast<std::size_t>(i) * length, length);
      if (!keep_(record)) continue;
      const std::int64_t n = from + read + i;
      slot.numbers.push_back(n);
      slot.bytes.insert(slot.bytes.end(), record.begin(), record.end());
      if (fetch_) {
        fetch_(n, record, slot.fetched);
        slot.fetchedEnd.push_back(slot.fetched.size());
      }
      // A scan that stops wants nothing more of the chunk.
      if (slot.heldBytes() - counted >= kCountedBytes) {
        if (!hold(chunk, slot.heldBytes() - counted)) return;
        counted = slot.heldBytes();
      }
    }
    read += got;
    if (got < want) break;
  }
  if (slot.heldBytes() > counted && !hold(chunk, slot.heldBytes() - counted)) return;
  slot.readTo = from + read;
  slot.whole = read == count;
}

void RecordScan::takeFromMemo(std::int64_t chunk, Chunk& slot) {
  const std::size_t length = file_.recordLength();
  const auto from = static_cast<std::size_t>(chunk * kMemoChunkRecords);
  const std::size_t to = std::min(memo_->numbers.size(), from + static_cast<std::size_t>(kMemoChunkRecords));
  std::size_t counted = 0;
  for (std::size_t i = from; i < to; ++i) {
    const Bytes record(memo_->bytes.data() + i * length, length);
    slot.numbers.push_back(memo_->numbers[i]);
    slot.bytes.insert(slot.bytes.end(), record.begin(), record.end());
    fetch_(memo_->numbers[i], record, slot.fetched);
    slot.fetchedEnd.push_back(slot.fetched.size());
    if (slot.heldBytes() - counted >= kCountedBytes) {
      if (!hold(chunk, slot.heldBytes() - counted)) return;
      counted = slot.heldBytes();
    }
  }
  if (slot.heldBytes() > counted && !hold(chunk, slot.heldBytes() - counted)) return;
  slot.whole = true;
}

bool RecordScan::next(std::int64_t& n, Bytes& record, Bytes& fetched) {
  fetched = {};
  if (fromMemo_ && !fetch_) return nextFromMemo(n, record);
  if (!nextFromChunks(n, record, fetched)) return false;
  if (recording_) remember(n, record);
  return true;
}

bool RecordScan::nextFromChunks(std::int64_t& n, Bytes& record, Bytes& fetched) {
  const std::size_t length = file_.recordLength();
  for (;;) {
    if (ended_) return false;
    if (current_ != nullptr) {
      if (index_ < current_->numbers.size()) {
        n = current_->numbers[index_];
        record = Bytes(current_->bytes.data() + index_ * length, length);
        if (fetch_) {
          const std::size_t from = index_ == 0 ? 0 : current_->fetchedEnd[index_ - 1];
          fetched = Bytes(current_->fetched.data() + from, current_->fetchedEnd[index_] - from);
        }
        ++index_;
        return true;
      }
      const bool whole = current_->whole;
      const std::int64_t readTo = current_->readTo;
      handBack(*current_);
      current_ = nullptr;
      if (!whole) {
        end_ = readTo;
        ended_ = true;
        return false;
      }
      ++chunk_;
    }
    if (chunk_ == chunks_) {
      ended_ = true;
      if (fromMemo_) {
        end_ = memo_->end;
      } else {
        // The whole range the file holds was read: the scan ends behind it.
        end_ = readLast_ == std::numeric_limits<std::int64_t>::max() ? readLast_ : readLast_ + 1;
        finishMemo();
      }
      return false;
    }
    Chunk& slot = chunkSlot(chunk_);
    awaitReady(slot);
    current_ = &slot;
    index_ = 0;
  }
}

void RecordScan::awaitReady(Chunk& slot) {
  if (workers_ == 0) {
    readOwnChunk(slot);
    return;
  }
  // A chunk is often ready already, the workers being ahead of the caller: the caller then takes it
  // without the lock. Otherwise it sleeps until the chunk's worker wakes it. (Looking again and again
  // for 50 us first saved nothing measurable on many processors, and on few it kept the worker from
  // the processor the caller spun on: a fifth of the session's time on one.)
  if (slot.ready.load(std::memory_order_acquire)) return;
  std::unique_lock lock(mutex_);
  // The worker of this chunk may wait for its slot, or for room, since a hand-back that woke nobody.
  if (sleepingWorkers_ > 0 && !slot.ready.load(std::memory_order_relaxed)) {
    handedBackUnwoken_ = 0;
    workersMayGoOn_.notify_all();
  }
  callerWaits_ = true;
  slot.changed.wait(lock, [&] { return slot.ready.load(std::memory_order_relaxed) || chunk_ >= failedChunk_; });
  callerWaits_ = false;
  if (!slot.ready.load(std::memory_order_relaxed)) {
    // The chunk's worker failed: the scan ends with what it threw.
    ended_ = true;
    const std::exception_ptr failure = failure_;
    lock.unlock();
    std::rethrow_exception(failure);
  }
}

void RecordScan::readOwnChunk(Chunk& slot) {
  try {
    if (hooks_ != nullptr && hooks_->chunkTaken) hooks_->chunkTaken(chunk_);
    slot.startOver();
    if (fromMemo_) {
      takeFromMemo(chunk_, slot);
    } else {
      readChunk(chunk_, slot, callerBuffer_);
    }
  } catch (...) {
    ended_ = true;
    throw;
  }
  slot.ready.store(true, std::memory_order_relaxed);
}

void RecordScan::handBack(Chunk& slot) {
  const std::size_t held = slot.heldBytes();
  // The room of the chunk's records goes now, not when the slot is next taken.
  slot.startOver();
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    slot.ready.store(false, std::memory_order_relaxed);
    slot.turn += static_cast<std::int64_t>(slots_.size());
    aheadBytes_ -= held;
    front_ = chunk_ + 1;
    wake = sleepingWorkers_ > 0 && ++handedBackUnwoken_ >= kWakeBatch;
    if (wake) handedBackUnwoken_ = 0;
  }
  if (wake) workersMayGoOn_.notify_all();
}

bool RecordScan::nextFromMemo(std::int64_t& n, Bytes& record) {
  const std::size_t length = file_.recordLength();
  if (index_ < memo_->numbers.size()) {
    n = memo_->numbers[index_];
    record = Bytes(memo_->bytes.data() + index_ * length, length);
    ++index_;
    return true;
  }
  end_ = memo_->end;
  ended_ = true;
  return false;
}

void RecordScan::remember(std::int64_t n, Bytes record) {
  const std::size_t held = memo_->bytes.size() + memo_->numbers.size() * sizeof(std::int64_t);
  if (held + record.size() + sizeof(std::int64_t) > RecordScanMemo::kMaxBytes) {
    // Too many records for a memo: the next scan reads the file again.
    recording_ = false;
    std::vector<std::int64_t>().swap(memo_->numbers);
    std::vector<std::uint8_t>().swap(memo_->bytes);
    return;
  }
  memo_->numbers.push_back(n);
  memo_->bytes.insert(memo_->bytes.end(), record.begin(), record.end());
}

void RecordScan::finishMemo() {
  if (memo_ == nullptr || !recording_) return;
  memo_->end = end_;
  memo_->complete = true;
}

}  // namespace tavril
