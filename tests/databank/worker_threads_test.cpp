// The session's worker threads: a lending runs its body once on each thread lent, side by side, the
// same threads serve lending after lending, threads started early have each made themselves ready
// once before their first lending, and threads let go are lent no more.
#include "databank/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tavril::testing {
namespace {

TEST(WorkerThreads, LendTheirThreadsAgainAndAgain) {
  struct Case {
    unsigned count;   // threads the set has
    unsigned wanted;  // threads a lending asks for
    unsigned lent;
    bool early;  // started with startSoon
  };
  for (const Case c : {Case{4, 4, 4, false}, Case{4, 2, 2, false}, Case{2, 5, 2, false}, Case{0, 3, 0, false},
                       Case{4, 4, 4, true}, Case{4, 2, 2, true}, Case{0, 3, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.count) + " threads, " + std::to_string(c.wanted) + " wanted" +
                 (c.early ? ", started early" : ""));
    // Declared before the threads, so that the threads are joined before these go.
    std::mutex preparedMutex;
    std::multiset<std::thread::id> prepared;  // the threads that made themselves ready, once each
    WorkerThreads threads(c.count);
    if (c.early) {
      threads.startSoon([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the first lending comes meanwhile
        std::lock_guard lock(preparedMutex);
        prepared.insert(std::this_thread::get_id());
      });
    }
    std::set<std::thread::id> all;  // the threads of every lending
    for (int round = 0; round < 3; ++round) {
      std::mutex mutex;
      std::set<std::thread::id> ids;
      std::atomic<unsigned> started{0};
      std::atomic<bool> sideBySide{true};
      WorkerThreads::Lending lending = threads.lend(c.wanted, [&] {
        {
          std::lock_guard lock(mutex);
          ids.insert(std::this_thread::get_id());
        }
        // Every body waits for all the others to have started: they run at the same time.
        ++started;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started < c.lent && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        if (started < c.lent) sideBySide = false;
      });
      EXPECT_EQ(lending.threads(), c.lent);
      lending.wait();
      EXPECT_EQ(started, c.lent);
      EXPECT_TRUE(sideBySide);
      EXPECT_EQ(ids.size(), c.lent);
      EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
      all.insert(ids.begin(), ids.end());
    }
    // Each lending takes threads of the same set: none is started for a lending of its own.
    EXPECT_LE(all.size(), c.count);
    // Once let go, the threads are lent no more.
    threads.letGo();
    bool ran = false;
    EXPECT_EQ(threads.lend(c.wanted, [&] { ran = true; }).threads(), 0u);
    EXPECT_FALSE(ran);
    if (c.early) {
      // A thread made itself ready before its first body (threads not lent may still be at it).
      std::lock_guard lock(preparedMutex);
      for (const std::thread::id id : all) EXPECT_EQ(prepared.count(id), 1u);
    }
  }
}

}  // namespace
}  // namespace tavril::testing
