// Work done side by side and used in order: a search's data groups are formatted on worker threads
// and written one after the other, exactly as if one thread had formatted and written them in turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <type_traits>
#include <vector>

#include "threads/worker_threads.h"

namespace tavril {

/// Works through a run of items in three steps. On the calling thread, item after item,
/// prepare(job) fills the job of the next item, or returns false when there is none; make(job) works
/// on a prepared job on one of up to `workers` threads lent from `threads` (or on the calling thread
/// while it would wait; with no workers everything runs there); finish(job) takes the made job on the
/// calling thread, in the order of the items.
///
/// Jobs live in a ring of a few slots per thread and are used again: prepare is handed the job that the
/// item a ring's length before left (its strings keep their room), and waits until that item is
/// finished. make may read nothing but its job and what nothing changes meanwhile. prepare runs up to
/// a ring's length of items ahead of finish: whatever it does that someone can see (a console line)
/// it leaves in the job for finish to do. An exception from prepare or make comes out of runInOrder
/// as from the item's own turn: the items before it are finished first, and nothing after it is. An
/// exception from finish comes out at once.
template <typename Job, typename Prepare, typename Make, typename Finish>
void runInOrder(WorkerThreads& threads, unsigned workers, Prepare&& prepare, Make&& make, Finish&& finish);

namespace in_order_detail {

/// The ring of jobs and the worker threads of one run.
template <typename Job, typename Make>
class Ring {
 public:
  Ring(WorkerThreads& threads, unsigned workers, Make& make) : slots_(kSlotsPerThread * (workers + 1)), make_(make) {
    // Fewer threads than asked (or none) leave more of the work to the calling thread.
    if (workers > 0) workerLending_ = threads.lend(workers, [this] { work(); });
  }
  ~Ring() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    toMake_.notify_all();
    workerLending_.wait();
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  std::size_t size() const { return slots_.size(); }
  /// The numbers of items prepared and finished (only the calling thread changes them).
  std::size_t preparedCount() const { return prepared_; }
  std::size_t finishedCount() const { return finished_; }
  Job& job(std::size_t item) { return slots_[item % slots_.size()].job; }

  /// Hands the job just prepared to the workers. They are woken for a few jobs at a time, so that a
  /// job costs the calling thread no wake-up of its own.
  void handOver() {
    std::size_t waiting = 0;
    {
      std::lock_guard lock(mutex_);
      Slot& slot = slots_[prepared_ % slots_.size()];
      slot.made = false;
      slot.failure = nullptr;
      ++prepared_;
      waiting = prepared_ - taken_;
    }
    if (waiting >= kBatch || prepared_ - finished_ == slots_.size()) toMake_.notify_all();
  }
  /// Wakes the workers for the jobs handed over since they were woken last.
  void wakeWorkers() { toMake_.notify_all(); }
  /// Waits until the job of the first item not finished is made (making jobs meanwhile), and gives
  /// what making it threw.
  std::exception_ptr waitForFront() {
    std::unique_lock lock(mutex_);
    for (;;) {
      Slot& front = slots_[finished_ % slots_.size()];
      if (front.made) return front.failure;
      if (taken_ < prepared_) {
        makeNext(lock);
        continue;
      }
      frontWaited_ = true;
      made_.wait(lock);
      frontWaited_ = false;
    }
  }
  /// True when the job of the first item not finished is made.
  bool frontMade() {
    std::lock_guard lock(mutex_);
    return finished_ < prepared_ && slots_[finished_ % slots_.size()].made;
  }
  void markFinished() {
    std::lock_guard lock(mutex_);
    ++finished_;
  }

 private:
  struct Slot {
    Job job{};
    bool made = false;
    std::exception_ptr failure;
  };
  // Jobs per thread that may wait in the ring, and jobs that wake the workers.
  static constexpr std::size_t kSlotsPerThread = 8;
  static constexpr std::size_t kBatch = 8;

  /// Makes the first job not taken; called and left with the lock held.
  void makeNext(std::unique_lock<std::mutex>& lock) {
    Slot& slot = slots_[taken_++ % slots_.size()];
    lock.unlock();
    std::exception_ptr failure;
    try {
      make_(slot.job);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    slot.failure = failure;
    slot.made = true;
    if (frontWaited_ && &slot == &slots_[finished_ % slots_.size()]) made_.notify_one();
  }
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      toMake_.wait(lock, [&] { return stop_ || taken_ < prepared_; });
      if (stop_) return;
      makeNext(lock);
    }
  }

  std::vector<Slot> slots_;
  Make& make_;
  std::mutex mutex_;  // guards the counts, the slots' flags and failures, and stop_
  std::condition_variable toMake_;
  std::condition_variable made_;
  std::size_t prepared_ = 0;
  std::size_t taken_ = 0;
  std::size_t finished_ = 0;
  bool frontWaited_ = false;
  bool stop_ = false;
  WorkerThreads::Lending workerLending_;  // last: the workers return before the rest goes
};

}  // namespace in_order_detail

template <typename Job, typename Prepare, typename Make, typename Finish>
void runInOrder(WorkerThreads& threads, unsigned workers, Prepare&& prepare, Make&& make, Finish&& finish) {
  in_order_detail::Ring<Job, std::remove_reference_t<Make>> ring(threads, workers, make);
  // Finishes the item at the front once it is made; what making it threw comes out instead.
  const auto finishFront = [&] {
    if (std::exception_ptr failure = ring.waitForFront()) std::rethrow_exception(failure);
    finish(ring.job(ring.finishedCount()));
    ring.markFinished();
  };
  const auto finishAll = [&] {
    ring.wakeWorkers();
    while (ring.finishedCount() < ring.preparedCount()) finishFront();
  };
  // The ring is kept full, so that the workers always find jobs to make; the calling thread finishes
  // the items at the front as they are made.
  for (;;) {
    bool more = true;
    while (more && ring.preparedCount() - ring.finishedCount() < ring.size()) {
      try {
        more = prepare(ring.job(ring.preparedCount()));
      } catch (...) {
        // The items before this one are finished first, as they would have been before its turn.
        const std::exception_ptr failure = std::current_exception();
        finishAll();
        std::rethrow_exception(failure);
      }
      if (more) ring.handOver();
    }
    if (!more) break;
    finishFront();
    while (ring.frontMade()) finishFront();
  }
  finishAll();
}

}  // namespace tavril
