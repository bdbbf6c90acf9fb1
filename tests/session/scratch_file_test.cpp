// The scratch file on its own: its line count, stepping back over lines already written out to the file
// (with its lines kept in memory and read back), a file that gives back fewer lines than it was given
// or loses lines after they were written, and its removal at the end of the session.
#include "session/scratch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/run_end.h"
#include "support/session_harness.h"

namespace tavril::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> copyAll(ScratchFile& scratch) {
  std::vector<std::string> copied;
  scratch.copyOut([&](std::string_view line) { copied.emplace_back(line); });
  return copied;
}

/// "LINE 00001" and so on: eleven bytes a line with its line end.
std::string numbered(int k) {
  std::string digits = std::to_string(k);
  return "LINE " + std::string(5 - digits.size(), '0') + digits;
}

TEST(ScratchFile, StepsBackOverLinesAlreadyWrittenOutToTheFile) {
  // With the lines kept in memory, and with a budget so small that they are read back from the file.
  for (const std::size_t heldBytes : {ScratchFile::kHeldBytes, std::size_t{1000}}) {
    SCOPED_TRACE("bytes kept in memory: " + std::to_string(heldBytes));
    TempDir dir;
    ScratchFile scratch(heldBytes);
    ASSERT_EQ(scratch.open(dir.file("scratch.tmp")), 0);
    // 32,000 lines are 352,000 bytes: more than the buffer holds, so most of them are in the file.
    for (int k = 1; k <= 32000; ++k) scratch.write(numbered(k));
    EXPECT_EQ(scratch.lineCount(), 32000);
    scratch.stepBack(31990);
    EXPECT_EQ(scratch.lineCount(), 10);
    scratch.write("NEXT\nLAST\n");
    EXPECT_EQ(scratch.lineCount(), 12);
    std::vector<std::string> expected;
    for (int k = 1; k <= 10; ++k) expected.push_back(numbered(k));
    expected.push_back("NEXT");
    expected.push_back("LAST");
    EXPECT_EQ(copyAll(scratch), expected);
    EXPECT_EQ(scratch.lineCount(), 0);

    // Stepping back over more lines than the file holds leaves none; an empty line is a line.
    scratch.write("A\n\nB");
    EXPECT_EQ(scratch.lineCount(), 3);
    scratch.stepBack(5);
    EXPECT_EQ(scratch.lineCount(), 0);
    scratch.write("C");
    EXPECT_EQ(copyAll(scratch), std::vector<std::string>{"C"});

    // The next search's lines, past the budget of the small one: a copy starts the lines kept over.
    for (int k = 1; k <= 200; ++k) scratch.write(numbered(k));
    EXPECT_EQ(copyAll(scratch).size(), 200u);
    scratch.write("D");
    EXPECT_EQ(copyAll(scratch), std::vector<std::string>{"D"});
  }
}

TEST(ScratchFile, AFileThatLosesLinesAfterTheyWereWrittenEndsTheRun) {
  // Someone cuts the file between the data groups and the copy: the lines kept in memory are not
  // taken for lines the file no longer holds.
  for (const std::size_t heldBytes : {ScratchFile::kHeldBytes, std::size_t{1000}}) {
    SCOPED_TRACE("bytes kept in memory: " + std::to_string(heldBytes));
    TempDir dir;
    ScratchFile scratch(heldBytes);
    ASSERT_EQ(scratch.open(dir.file("scratch.tmp")), 0);
    for (int k = 1; k <= 32000; ++k) scratch.write(numbered(k));
    scratch.stepBack(1);  // the lines before the last one are now written out to the file
    ASSERT_EQ(::truncate(dir.file("scratch.tmp").c_str(), 11 * 100), 0);
    try {
      copyAll(scratch);
      ADD_FAILURE() << "the run did not end";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status(), 1);
      EXPECT_EQ(std::string(end.what()),
                " ERROR: SCRATCH FILE " + dir.file("scratch.tmp") + " CANNOT BE READ (100 LINES FOUND, 31999 WRITTEN)");
    }
  }
}

TEST(ScratchFile, AFileThatGivesBackFewerLinesEndsTheRun) {
  ScratchFile scratch;
  ASSERT_EQ(scratch.open("/dev/null"), 0);
  scratch.write("ONE\nTWO\nTHREE");
  try {
    copyAll(scratch);
    ADD_FAILURE() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status(), 1);
    EXPECT_EQ(std::string(end.what()), " ERROR: SCRATCH FILE /dev/null CANNOT BE READ (0 LINES FOUND, 3 WRITTEN)");
  }
}

TEST(ScratchFile, IsRemovedAtTheEndOnlyWhenItIsARegularFile) {
  TempDir dir;
  ScratchFile regular;
  ASSERT_EQ(regular.open(dir.file("scratch.tmp")), 0);
  regular.write("LINE");
  regular.closeAndDelete();
  EXPECT_FALSE(dir.exists("scratch.tmp"));

  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ScratchFile special;
  ASSERT_EQ(special.open(dir.file("pipe")), 0);
  special.closeAndDelete();
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
}

}  // namespace
}  // namespace tavril::testing
