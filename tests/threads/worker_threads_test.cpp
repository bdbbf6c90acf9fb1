// The session's worker threads: a lending runs its body once on each thread lent, side by side; the
// same threads serve lending after lending; threads started early have each made themselves ready once
// before their first body; what a body throws comes out of the lending's finish, and the threads serve
// the next lending as before; threads let go are lent no more.
#include "threads/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavril::testing {
namespace {

// What each worker thread has done, seen from the bodies that run on it.
thread_local bool madeReady = false;
thread_local int bodiesRun = 0;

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
    std::atomic<int> preparations{0};
    {
      WorkerThreads threads(c.count);
      if (c.early) {
        threads.startSoon([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the first lending comes meanwhile
          madeReady = true;
          ++preparations;
        });
      }
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("lending " + std::to_string(round + 1));
        std::atomic<unsigned> started{0};
        std::atomic<unsigned> sideBySide{0};  // bodies that saw every other body started
        std::atomic<unsigned> ready{0};       // bodies on a thread that had made itself ready
        std::atomic<unsigned> sameThreads{0};  // bodies on a thread that ran a body in every lending before
        WorkerThreads::Lending lending = threads.lend(c.wanted, [&] {
          ready += madeReady ? 1 : 0;
          if (++bodiesRun == round + 1) ++sameThreads;
          // Every body waits for all the others to have started: they run at the same time.
          ++started;
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (started < c.lent && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          if (started == c.lent) ++sideBySide;
        });
        EXPECT_EQ(lending.threads(), c.lent);
        lending.finish();
        EXPECT_EQ(started, c.lent);
        EXPECT_EQ(sideBySide, c.lent);
        if (c.early) {
          EXPECT_EQ(ready, c.lent);
        }
        // A lending of every thread runs on the threads of the lendings before it, none started anew.
        if (c.lent == c.count) {
          EXPECT_EQ(sameThreads, c.lent);
        }
      }
      // Once let go, the threads are lent no more.
      threads.letGo();
      bool ran = false;
      EXPECT_EQ(threads.lend(c.wanted, [&] { ran = true; }).threads(), 0u);
      EXPECT_FALSE(ran);
    }
    // Every thread made itself ready once (those never lent, too: they are joined by now).
    EXPECT_EQ(preparations, c.early ? static_cast<int>(c.count) : 0);
  }
}

TEST(WorkerThreads, CarryWhatABodyThrowsToTheLender) {
  // Two of four bodies throw, at different times: finish() gives the first exception thrown (after every
  // body has returned), and the same threads then serve the next lendings in full.
  WorkerThreads threads(4);
  threads.startSoon([] { throw std::runtime_error("no room"); });  // an early start that fails changes nothing
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("lending " + std::to_string(round + 1));
    std::atomic<int> turn{0};
    std::atomic<int> returned{0};
    WorkerThreads::Lending lending = threads.lend(4, [&] {
      const int mine = turn++;
      if (round != 1 && mine == 1) throw std::bad_alloc();
      if (round != 1 && mine == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw std::runtime_error("second");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++returned;
    });
    ASSERT_EQ(lending.threads(), 4u);
    if (round == 1) {
      EXPECT_NO_THROW(lending.finish());
      EXPECT_EQ(returned, 4);
    } else {
      EXPECT_THROW(lending.finish(), std::bad_alloc);
      EXPECT_EQ(returned, 2) << "finish waits for every body";
    }
    EXPECT_NO_THROW(lending.finish()) << "a lending that has ended throws nothing more";
  }
  // A lending let go without finish() drops what its bodies threw.
  { WorkerThreads::Lending dropped = threads.lend(2, [] { throw std::runtime_error("dropped"); }); }
  std::atomic<int> ran{0};
  WorkerThreads::Lending last = threads.lend(4, [&] { ++ran; });
  EXPECT_NO_THROW(last.finish());
  EXPECT_EQ(ran, 4);
}

}  // namespace
}  // namespace tavril::testing
