// The worker threads of a session: started once, when first needed or early in the background, and
// lent to each piece of work that runs side by side (the scans of a system file, the formatting of
// data groups), so that a search does not start and end threads of its own each time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavril {

/// The processors this process may run on (at least 1; those of the calling thread's affinity): a
/// session started on a few processors of a larger machine uses no more worker threads than it has
/// processors.
unsigned usableProcessors();

/// Work that cannot be done without a thread of its own found none to be had (the system allows no
/// more, or has no memory for another stack). The text is the program's own message.
class NoWorkerThread : public std::runtime_error {
 public:
  NoWorkerThread() : std::runtime_error("NO WORKER THREAD CAN BE STARTED") {}
};

class WorkerThreads {
 public:
  /// Up to `count` threads, started when they are first lent.
  explicit WorkerThreads(unsigned count) : count_(count) {}
  /// Waits for the threads to be given back and ends them.
  ~WorkerThreads();
  /// Lets the threads end (they are joined when the set goes); nothing is lent afterwards. A session
  /// lets them go when its searches are over, so that they end while the session does.
  void letGo();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  unsigned count() const { return count_; }

  /// Starts the threads now, from a thread of their own, so that they are there when work is first
  /// lent to them; each runs `prepare` once first (to make the room its work will use; what it throws
  /// is dropped). Does nothing once the threads are started. Work lent meanwhile waits until they all
  /// are.
  void startSoon(std::function<void()> prepare);

  /// Threads lent to one piece of work: each runs its body once. The lending ends when every body has
  /// returned: finish(), wait() or the destructor waits for that.
  class Lending {
   public:
    Lending() = default;
    Lending(Lending&& other) noexcept : owner_(other.owner_), threads_(other.threads_) { other.owner_ = nullptr; }
    Lending& operator=(Lending&& other) noexcept;
    ~Lending() { wait(); }
    Lending(const Lending&) = delete;
    Lending& operator=(const Lending&) = delete;
    /// The number of threads that run the body (fewer than asked when no more could be started).
    unsigned threads() const { return threads_; }
    /// Waits for every body to return; then throws what the first body that failed threw.
    void finish();
    /// Waits for every body to return; what a body threw is dropped.
    void wait() { (void)end(); }

   private:
    friend class WorkerThreads;
    std::exception_ptr end();
    WorkerThreads* owner_ = nullptr;
    unsigned threads_ = 0;
  };

  /// Lends up to n threads (at most count()), each of which runs body() once; what a body throws is
  /// kept for Lending::finish (the thread itself goes on to the next lending). One lending at a time: the body lends no threads itself, and the caller gives the lending back
  /// before it lends again.
  Lending lend(unsigned n, std::function<void()> body);

 private:
  void run();
  void startThreads();

  unsigned count_;
  std::vector<std::thread> threads_;
  std::thread starter_;              // starts threads_ for startSoon
  std::function<void()> prepare_;    // what each thread runs first; set before they start
  std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> body_;
  std::uint64_t lending_ = 0;  // the number of the latest lending
  unsigned wanted_ = 0;        // threads of the latest lending that have not taken the body yet
  unsigned running_ = 0;       // bodies not returned
  std::exception_ptr failure_;  // what the first body of the latest lending that failed threw
  bool stop_ = false;
};

}  // namespace tavril
