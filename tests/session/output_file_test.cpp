// A file opened to be replaced: whatever it held before is gone by the time anything is written to it
// or it is closed, however long it was; a device stays as it is. A file opened whole replaces its
// target only when it is closed after replaceOnClose, and never when writing it failed. A file one
// OutputFile holds open is in use for every other.
#include "session/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/session_harness.h"

namespace tavril::testing {
namespace {

TEST(OutputFile, AReplacedFileHoldsOnlyWhatIsWrittenToIt) {
  struct Case {
    std::string name;
    bool exists;         // the file is there before it is opened
    std::string before;  // its contents
    std::string written;
  };
  const std::vector<Case> cases = {
      {"no file before", false, "", "NEW\n"},
      {"an empty file", true, "", "NEW\n"},
      {"a shorter file", true, "OLD\n", "NEW TEXT\n"},
      {"a file of 3 MB", true, std::string(3 * 1024 * 1024, 'X'), "NEW\n"},
      {"a file of 3 MB, nothing written", true, std::string(3 * 1024 * 1024, 'X'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.exists) dir.write("drs.inp", c.before);
    OutputFile file;
    ASSERT_EQ(file.open(dir.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::replace), 0);
    file.write(c.written);
    file.close();
    EXPECT_EQ(dir.read("drs.inp"), c.written);
  }
  // Written out in pieces while it is open: a session cut short leaves what it wrote, and nothing else.
  TempDir dir;
  dir.write("drs.inp", std::string(1024 * 1024, 'X'));
  OutputFile file;
  ASSERT_EQ(file.open(dir.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::replace), 0);
  file.write("ONE\n");
  file.flush();
  EXPECT_EQ(dir.read("drs.inp"), "ONE\n");
  file.write(std::string(OutputFile::kFlushSize, 'Y'));
  file.close();
  EXPECT_EQ(dir.read("drs.inp"), "ONE\n" + std::string(OutputFile::kFlushSize, 'Y'));
}

TEST(OutputFile, AFileOpenedWholeReplacesItsTargetOnlyWhenClosedAfterReplaceOnClose) {
  struct Case {
    std::string name;
    bool exists;  // the file is there before it is opened
    bool replace;  // replaceOnClose is called
    std::string written;
  };
  const std::vector<Case> cases = {
      {"no file before, replaced", false, true, "NEW\n"},
      {"a file of 3 MB, replaced", true, true, std::string(OutputFile::kFlushSize + 5, 'Y')},
      {"a file of 3 MB, replaced by nothing", true, true, ""},
      {"a file of 3 MB, not replaced", true, false, "NEW\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string before = std::string(3 * 1024 * 1024, 'X');
    if (c.exists) dir.write("drs.inp", before);
    OutputFile file;
    ASSERT_EQ(file.open(dir.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::whole), 0);
    file.write(c.written);
    file.flush();
    // Written out, but beside the file: the file itself is as it was until it is closed.
    EXPECT_EQ(dir.read("drs.inp"), c.exists ? before : "");
    if (c.replace) file.replaceOnClose();
    file.close();
    EXPECT_EQ(dir.read("drs.inp"), c.replace ? c.written : c.exists ? before : "");
    EXPECT_EQ(runCommand("ls -A | wc -l", dir.path()).output, "1\n");  // nothing left beside it
  }
}

TEST(OutputFile, AFileIsInUseWhileAnotherHoldsItOpen) {
  TempDir dir;
  for (const OutputFile::Mode mode : {OutputFile::Mode::replace, OutputFile::Mode::update, OutputFile::Mode::whole}) {
    OutputFile first;
    ASSERT_EQ(first.open(dir.file("out"), "LOG FILE", OutputFile::Mode::replace), 0);
    first.write("FIRST\n");
    first.flush();
    OutputFile second;
    EXPECT_EQ(second.open(dir.file("out"), "LOG FILE", mode), OutputFile::kInUse);
    EXPECT_EQ(dir.read("out"), "FIRST\n");  // the refused open emptied nothing
    first.close();
    EXPECT_EQ(second.open(dir.file("out"), "LOG FILE", mode), 0);
    second.close();
  }
  // Devices are shared freely.
  OutputFile a;
  OutputFile b;
  EXPECT_EQ(a.open("/dev/null", "LOG FILE", OutputFile::Mode::replace), 0);
  EXPECT_EQ(b.open("/dev/null", "LOG FILE", OutputFile::Mode::whole), 0);
}

TEST(OutputFile, ADeviceIsWrittenAsItIs) {
  OutputFile file;
  ASSERT_EQ(file.open("/dev/null", "LOG FILE", OutputFile::Mode::replace), 0);
  file.write("ANSWER\n");
  EXPECT_NO_THROW(file.close());
}

}  // namespace
}  // namespace tavril::testing
