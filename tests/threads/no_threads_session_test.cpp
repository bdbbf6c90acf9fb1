// A session on a system that gives the program no thread (the stack every new thread would get is
// larger than the memory there is): the dialogue runs as usual up to the first search that needs worker
// threads, which ends the run with the program's own error line and status 1, not with std::terminate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/session_harness.h"
#include "threads/worker_threads.h"

namespace tavril::testing {
namespace {

TEST(NoThreadsSession, TheFirstScanEndsTheRunWithTheProgramsOwnLine) {
  // (On one processor the scan reads on the session's own thread and needs none.)
  if (usableProcessors() < 2) GTEST_SKIP() << "one processor: the scan starts no threads";
  TempDir dir;
  buildBank(dir, demoBankSource());
  const RunResult whole = runTavrilInput(dir, demoAnswers());
  ASSERT_EQ(whole.status, 0) << whole.output;
  // A default thread stack as large as the stack limit, 100 GB, cannot be mapped: every thread start
  // fails with EAGAIN, as when the system allows no more threads.
  const RunResult r = runCommand("ulimit -s 100000000 && exec timeout 60 '" TAVRIL_BIN "' < answers.txt 2> errors.txt",
                                 dir.path());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(dir.read("errors.txt"), "");
  const std::string line = " ERROR: NO WORKER THREAD CAN BE STARTED\n";
  ASSERT_TRUE(r.output.ends_with(line)) << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 400));
  // Up to the search, the console is the whole session's, byte for byte: the first search's bounds were
  // asked for, and then its scan could not start.
  const std::string before = r.output.substr(0, r.output.size() - line.size());
  EXPECT_EQ(maskDates(whole.output).substr(0, before.size()), maskDates(before));
  EXPECT_TRUE(before.ends_with("\n MINIMUM TEMPERATURE (C) ? (RETURN FOR NONE) \n")) << before;
}

}  // namespace
}  // namespace tavril::testing
