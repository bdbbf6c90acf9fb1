// The scratch file on its own: its DRS lines and their count, kept in memory or in the file, stepping
// back to a mark, a file that cannot be written, gives back fewer lines than it was given or loses lines
// after they were written, and its removal at the end of the session.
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

/// A DRS line: the text filled to 80 characters.
std::string drsLine(std::string text) {
  text.resize(80, ' ');
  return text;
}

/// "LINE 00001" and so on, as the scratch file holds it: 81 bytes a line with its line end.
std::string numbered(int k) {
  std::string digits = std::to_string(k);
  return "LINE " + std::string(5 - digits.size(), '0') + digits;
}

std::vector<std::string> numberedLines(int from, int to) {
  std::vector<std::string> l;
  for (int k = from; k <= to; ++k) l.push_back(drsLine(numbered(k)));
  return l;
}

off_t sizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

TEST(ScratchFile, KeepsItsLinesInMemoryUpToItsBudgetAndInTheFileBeyondIt) {
  // With the lines kept in memory the file is not written at all; with a budget so small that they
  // go into the file, they are read back from it. Either way they are DRS lines, stepped back over to
  // a mark as the writers want.
  for (const std::size_t heldBytes : {ScratchFile::kHeldBytes, std::size_t{1000}}) {
    const bool inMemory = heldBytes == ScratchFile::kHeldBytes;
    SCOPED_TRACE("bytes kept in memory: " + std::to_string(heldBytes));
    TempDir dir;
    const std::string path = dir.file("scratch.tmp");
    ScratchFile scratch(heldBytes);
    ASSERT_EQ(scratch.open(path), 0);
    for (int k = 1; k <= 10; ++k) scratch.write(numbered(k));
    const ScratchFile::Mark mark = scratch.mark();
    EXPECT_EQ(mark.lines, 10);
    EXPECT_EQ(mark.bytes, 810);
    // 32,000 lines are 2,592,000 bytes: more than the file's buffer holds.
    for (int k = 11; k <= 32000; ++k) scratch.write(numbered(k));
    EXPECT_EQ(scratch.lineCount(), 32000);
    if (inMemory) {
      EXPECT_EQ(sizeOf(path), 0);
    } else {
      // All but what the file's buffer holds.
      EXPECT_GT(sizeOf(path), 32000 * 81 - 256 * 1024);
    }
    scratch.stepBackTo(mark);
    EXPECT_EQ(scratch.lineCount(), 10);
    // The text's last line need not be ended; blanks at the ends of lines go; a long line is continued.
    scratch.write("NEXT   \n  DATA " + std::string(80, '9') + "\nLAST");
    EXPECT_EQ(scratch.lineCount(), 15);
    std::vector<std::string> expected = numberedLines(1, 10);
    expected.push_back(drsLine("NEXT"));
    expected.push_back(drsLine("  DATA &"));
    expected.push_back(drsLine("      " + std::string(71, '9') + " &"));
    expected.push_back(drsLine("      " + std::string(9, '9')));
    expected.push_back(drsLine("LAST"));
    EXPECT_EQ(copyAll(scratch), expected);
    EXPECT_EQ(scratch.lineCount(), 0);

    // A mark behind the lines written, or taken in an earlier search, steps back over nothing; an
    // empty line is a line.
    scratch.write("A\n\nB");
    EXPECT_EQ(scratch.lineCount(), 3);
    scratch.stepBackTo(ScratchFile::Mark{.bytes = 5 * 81, .lines = 5});
    EXPECT_EQ(scratch.lineCount(), 3);
    scratch.stepBackTo(ScratchFile::Mark{});
    EXPECT_EQ(scratch.lineCount(), 0);
    scratch.write("C");
    EXPECT_EQ(copyAll(scratch), std::vector<std::string>{drsLine("C")});

    // The next search's lines, past the budget of the small one: a copy starts the lines kept over, so
    // that a mark within a piece handed over whole cuts that piece.
    for (int k = 1; k <= 20; ++k) scratch.write(numbered(k));
    const ScratchFile::Mark inPiece{.bytes = 21 * 81, .lines = 21};
    std::string piece;
    for (int k = 21; k <= 30; ++k) piece += numbered(k) + "\n";
    scratch.writeOwned(ScratchFile::Lines(piece));
    EXPECT_EQ(scratch.lineCount(), 30);
    scratch.stepBackTo(inPiece);
    EXPECT_EQ(copyAll(scratch), numberedLines(1, 21));
    scratch.write("D");
    EXPECT_EQ(copyAll(scratch), std::vector<std::string>{drsLine("D")});
  }
}

TEST(ScratchFile, AFileThatCannotBeWrittenMattersOnlyWhenTheLinesGoIntoIt) {
  for (const std::size_t heldBytes : {ScratchFile::kHeldBytes, std::size_t{1000}}) {
    SCOPED_TRACE("bytes kept in memory: " + std::to_string(heldBytes));
    ScratchFile scratch(heldBytes);
    ASSERT_EQ(scratch.open("/dev/full"), 0);
    try {
      // 400 lines are 32,400 bytes, so that the file's buffer is written out as well.
      for (int k = 1; k <= 400; ++k) scratch.write(numbered(k));
      scratch.write("LAST");
      EXPECT_EQ(copyAll(scratch).size(), 401u);
      EXPECT_EQ(heldBytes, ScratchFile::kHeldBytes) << "the run did not end";
    } catch (const RunEnd& end) {
      EXPECT_NE(heldBytes, ScratchFile::kHeldBytes);
      EXPECT_EQ(end.status(), 1);
      EXPECT_EQ(std::string(end.what()), " ERROR: SCRATCH FILE /dev/full CANNOT BE WRITTEN (NO SPACE LEFT ON DEVICE)");
    }
  }
}

TEST(ScratchFile, AFileThatLosesLinesAfterTheyWereWrittenEndsTheRun) {
  // Someone cuts the file between the data groups and the copy.
  TempDir dir;
  ScratchFile scratch(1000);
  ASSERT_EQ(scratch.open(dir.file("scratch.tmp")), 0);
  for (int k = 1; k < 32000; ++k) scratch.write(numbered(k));
  const ScratchFile::Mark mark = scratch.mark();
  scratch.write(numbered(32000));
  scratch.stepBackTo(mark);  // the lines are now all written out to the file
  ASSERT_EQ(::truncate(dir.file("scratch.tmp").c_str(), 81 * 100), 0);
  try {
    copyAll(scratch);
    ADD_FAILURE() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status(), 1);
    EXPECT_EQ(std::string(end.what()),
              " ERROR: SCRATCH FILE " + dir.file("scratch.tmp") + " CANNOT BE READ (100 LINES FOUND, 31999 WRITTEN)");
  }
}

TEST(ScratchFile, AFileThatGivesBackFewerLinesEndsTheRun) {
  ScratchFile scratch(100);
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
