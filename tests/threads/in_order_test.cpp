// Work done on worker threads and used in order (runInOrder): the items are finished in their order
// whatever the number of workers and however long each takes, and an exception from any step comes
// out at the item's own turn.
#include "threads/in_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavril::testing {
namespace {

struct Job {
  int item = -1;
  std::string text;
};

/// What making item i gives; some items take a while, so that later ones are made first.
std::string madeText(int item) {
  if (item % 37 == 5) std::this_thread::sleep_for(std::chrono::microseconds(300));
  return "item " + std::to_string(item);
}

/// Which step throws at which item.
enum class Step { none, prepare, make, finish };

struct Outcome {
  std::vector<std::string> finished;  // the texts finish was given, in order
  int prepared = 0;                   // items prepare filled
  std::string failure;                // what came out of runInOrder
};

Outcome run(unsigned workers, int items, Step throwing = Step::none, int at = -1) {
  Outcome r;
  int next = 0;
  WorkerThreads threads(workers);
  try {
    runInOrder<Job>(
        threads, workers,
        [&](Job& job) {
          if (next == items) return false;
          if (throwing == Step::prepare && next == at) throw std::runtime_error("prepare " + std::to_string(next));
          job.item = next++;
          ++r.prepared;
          return true;
        },
        [&](Job& job) {
          if (throwing == Step::make && job.item == at) throw std::runtime_error("make " + std::to_string(job.item));
          job.text = madeText(job.item);
        },
        [&](Job& job) {
          if (throwing == Step::finish && job.item == at) throw std::runtime_error("finish " + std::to_string(job.item));
          r.finished.push_back(job.text);
        });
  } catch (const std::runtime_error& e) {
    r.failure = e.what();
  }
  return r;
}

std::vector<std::string> madeTexts(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("item " + std::to_string(i));
  return texts;
}

TEST(InOrder, FinishesEveryItemInOrderWhateverTheWorkers) {
  // More items than the ring holds, and runs shorter than it; none at all.
  for (const unsigned workers : {0u, 1u, 3u, 8u}) {
    for (const int items : {0, 1, 7, 1000}) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(items) + " items");
      const Outcome r = run(workers, items);
      EXPECT_EQ(r.failure, "");
      EXPECT_EQ(r.prepared, items);
      EXPECT_EQ(r.finished, madeTexts(items));
    }
  }
}

TEST(InOrder, AnExceptionComesOutAtItsItemsTurn) {
  // The items before the one that throws are finished, none after it.
  struct Case {
    Step step;
    int at;
    std::string failure;
    int finished;
  };
  const std::vector<Case> cases = {
      {Step::prepare, 0, "prepare 0", 0},   {Step::prepare, 300, "prepare 300", 300},
      {Step::make, 0, "make 0", 0},         {Step::make, 421, "make 421", 421},
      {Step::finish, 0, "finish 0", 0},     {Step::finish, 650, "finish 650", 650},
  };
  for (const unsigned workers : {0u, 4u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + c.failure);
      const Outcome r = run(workers, 1000, c.step, c.at);
      EXPECT_EQ(r.failure, c.failure);
      EXPECT_EQ(r.finished, madeTexts(c.finished));
    }
  }
}

}  // namespace
}  // namespace tavril::testing
