#include "databank/record_scan.h"

#include <algorithm>
#include <limits>

namespace tavril {

namespace {
// Bytes of records a worker reads at a time: 4096 system records of 96 bytes, a whole number of pages.
constexpr std::size_t kChunkBytes = 384 * 1024;
// Chunks a worker may have read before the caller has taken them.
constexpr unsigned kSlotsPerWorker = 2;
}  // namespace

// A chunk of records read by a worker: belongs to the worker while not ready, to the caller while
// ready (the scan's mutex guards the flag). The worker and the caller wait for each other on `changed`.
struct RecordScan::Chunk {
  std::condition_variable changed;
  bool ready = false;
  std::int64_t readTo = 0;              // the first record of the chunk's range that was not read
  std::vector<std::int64_t> numbers;    // numbers of the records kept, in increasing order
  std::vector<std::uint8_t> bytes;      // their bytes, one record length each
};

RecordScan::RecordScan(const RecordFile& file, std::int64_t first, std::int64_t last, Filter keep,
                       RecordScanMemo* memo, std::vector<std::int64_t> filterKey)
    : file_(file), first_(first), last_(last), readLast_(last), keep_(std::move(keep)), memo_(memo) {
  if (memo_ != nullptr && file_.isOpen()) {
    const FileIdentity& id = file_.identity();
    if (memo_->complete && memo_->file == id && memo_->first == first_ && memo_->last == last_ &&
        memo_->filterKey == filterKey) {
      fromMemo_ = true;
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
    finishMemo(true);
    return;
  }
  readLast_ = std::min(last_, file_.recordCount());
  chunks_ = (readLast_ - first_) / chunkRecords_ + 1;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  workers_ = static_cast<unsigned>(std::min<std::int64_t>({kMaxWorkers, processors, chunks_}));
  for (unsigned i = 0; i < workers_ * kSlotsPerWorker; ++i) slots_.push_back(std::make_unique<Chunk>());
  for (unsigned w = 0; w < workers_; ++w) threads_.emplace_back([this, w] { work(w); });
}

RecordScan::~RecordScan() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  for (auto& slot : slots_) slot->changed.notify_all();
  threads_.clear();  // joins
}

RecordScan::Chunk& RecordScan::chunkSlot(std::int64_t chunk) {
  const auto worker = static_cast<std::size_t>(chunk % workers_);
  const auto round = static_cast<std::size_t>(chunk / workers_);
  return *slots_[worker * kSlotsPerWorker + round % kSlotsPerWorker];
}

void RecordScan::work(unsigned worker) {
  const std::size_t length = file_.recordLength();
  PageBuffer buffer(static_cast<std::size_t>(chunkRecords_) * length);
  // Worker w reads chunks w, w + workers, w + 2 workers, ...
  for (std::int64_t chunk = worker; chunk < chunks_; chunk += workers_) {
    const std::int64_t from = first_ + chunk * chunkRecords_;
    const std::int64_t count = std::min(chunkRecords_, readLast_ - from + 1);
    Chunk& slot = chunkSlot(chunk);
    {
      std::unique_lock lock(mutex_);
      slot.changed.wait(lock, [&] { return stop_ || !slot.ready; });
      if (stop_) return;
    }
    const std::int64_t got = file_.readRun(from, count, std::span<std::uint8_t>(buffer.data(), buffer.size()));
    slot.numbers.clear();
    slot.bytes.clear();
    for (std::int64_t i = 0; i < got; ++i) {
      const std::uint8_t* record = buffer.data() + static_cast<std::size_t>(i) * length;
      if (keep_(Bytes(record, length))) {
        slot.numbers.push_back(from + i);
        slot.bytes.insert(slot.bytes.end(), record, record + length);
      }
    }
    slot.readTo = from + got;
    {
      std::lock_guard lock(mutex_);
      slot.ready = true;
    }
    slot.changed.notify_one();
    // The caller stops at a chunk that was not read whole: nothing behind it is asked for.
    if (got < count) return;
  }
}

bool RecordScan::next(std::int64_t& n, Bytes& record) {
  if (fromMemo_) return nextFromMemo(n, record);
  if (!nextRead(n, record)) return false;
  if (recording_) remember(n, record);
  return true;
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
    memo_->numbers = {};
    memo_->bytes = {};
    return;
  }
  memo_->numbers.push_back(n);
  memo_->bytes.insert(memo_->bytes.end(), record.begin(), record.end());
}

void RecordScan::finishMemo(bool wholeRange) {
  if (memo_ == nullptr || !recording_ || !wholeRange) return;
  memo_->end = end_;
  memo_->complete = true;
}

bool RecordScan::nextRead(std::int64_t& n, Bytes& record) {
  const std::size_t length = file_.recordLength();
  for (;;) {
    if (ended_) return false;
    if (current_ != nullptr) {
      if (index_ < current_->numbers.size()) {
        n = current_->numbers[index_];
        record = Bytes(current_->bytes.data() + index_ * length, length);
        ++index_;
        return true;
      }
      const std::int64_t readTo = current_->readTo;
      const bool whole = chunk_ + 1 == chunks_ ? readTo > readLast_ : readTo == first_ + (chunk_ + 1) * chunkRecords_;
      {
        std::lock_guard lock(mutex_);
        current_->ready = false;
      }
      current_->changed.notify_one();
      current_ = nullptr;
      if (!whole) {
        end_ = readTo;
        ended_ = true;
        return false;
      }
      ++chunk_;
    }
    if (chunk_ == chunks_) {
      // The whole range the file holds was read: the scan ends behind it.
      end_ = readLast_ == std::numeric_limits<std::int64_t>::max() ? readLast_ : readLast_ + 1;
      ended_ = true;
      finishMemo(true);
      return false;
    }
    Chunk& slot = chunkSlot(chunk_);
    {
      std::unique_lock lock(mutex_);
      slot.changed.wait(lock, [&] { return slot.ready; });
    }
    current_ = &slot;
    index_ = 0;
  }
}

}  // namespace tavril
