// The demo session as a whole: the console text and the DRS input file of examples/demo (the published
// data of demo.yaml, driven by answers.txt) compared byte for byte with the transcript kept beside this
// test. The transcript was read against the databank source and the writers' layouts line by line
// before it was kept; any change of a console or DRS byte shows here as a difference.
#include <gtest/gtest.h>

#include <string>

#include "support/session_harness.h"

namespace tavril::testing {
namespace {

TEST(DemoTranscript, ConsoleAndDrsInputFileAreTheKeptOnes) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  const RunResult r = runTavrilInput(dir, demoAnswers());
  ASSERT_EQ(r.status, 0) << r.output;
  // The date and time are the run's own; everything else is fixed.
  EXPECT_EQ(maskDates(r.output), readSourceFile("tests/session/demo_transcript/console.txt"));
  EXPECT_EQ(maskDates(dir.read("drs.inp")), readSourceFile("tests/session/demo_transcript/drs.inp"));
}

}  // namespace
}  // namespace tavril::testing
