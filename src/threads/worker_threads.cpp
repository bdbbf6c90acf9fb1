#include "threads/worker_threads.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace tavril {

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerThreads::~WorkerThreads() {
  if (starter_.joinable()) starter_.join();
  letGo();
  for (std::thread& t : threads_) t.join();
}

void WorkerThreads::letGo() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void WorkerThreads::startSoon(std::function<void()> prepare) {
  if (!threads_.empty() || starter_.joinable()) return;
  prepare_ = std::move(prepare);
  try {
    starter_ = std::thread([this] {
      try {
        startThreads();
      } catch (...) {
        // No room for the list of threads: they are started when first lent, on the lender's thread.
      }
    });
  } catch (const std::system_error&) {
    // No thread to start them: they are started when first lent.
  }
}

void WorkerThreads::startThreads() {
  threads_.reserve(count_);
  try {
    while (threads_.size() < count_) threads_.emplace_back([this] { run(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started are lent.
  }
}

WorkerThreads::Lending WorkerThreads::lend(unsigned n, std::function<void()> body) {
  Lending lending;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return lending;
  }
  if (starter_.joinable()) starter_.join();
  if (threads_.empty()) startThreads();
  n = std::min(n, static_cast<unsigned>(threads_.size()));
  if (n == 0) return lending;
  {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    wanted_ = n;
    running_ = n;
    failure_ = nullptr;
    ++lending_;
  }
  wake_.notify_all();
  lending.owner_ = this;
  lending.threads_ = n;
  return lending;
}

void WorkerThreads::run() {
  if (prepare_) {
    try {
      prepare_();
    } catch (...) {
      // Making room early only saves time: the work makes it when it needs it.
    }
  }
  std::uint64_t taken = 0;  // the last lending this thread ran the body of
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (lending_ != taken && wanted_ > 0); });
    if (stop_) return;
    taken = lending_;
    --wanted_;
    // The body stays in place until every thread of the lending has returned from it.
    const std::function<void()>& body = body_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      body();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !failure_) failure_ = std::move(failure);
    if (--running_ == 0) done_.notify_all();
  }
}

WorkerThreads::Lending& WorkerThreads::Lending::operator=(Lending&& other) noexcept {
  if (this != &other) {
    wait();
    owner_ = std::exchange(other.owner_, nullptr);
    threads_ = std::exchange(other.threads_, 0);
  }
  return *this;
}

void WorkerThreads::Lending::finish() {
  if (std::exception_ptr failure = end()) std::rethrow_exception(failure);
}

std::exception_ptr WorkerThreads::Lending::end() {
  if (owner_ == nullptr) return nullptr;
  std::exception_ptr failure;
  {
    std::unique_lock lock(owner_->mutex_);
    owner_->done_.wait(lock, [&] { return owner_->running_ == 0; });
    owner_->body_ = nullptr;
    failure = std::exchange(owner_->failure_, nullptr);
  }
  owner_ = nullptr;
  return failure;
}

}  // namespace tavril
