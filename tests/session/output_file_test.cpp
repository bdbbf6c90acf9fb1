// A file opened to be replaced: whatever it held before is gone by the time anything is written to it
// or it is closed, however long it was; a device stays as it is.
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

TEST(OutputFile, ADeviceIsWrittenAsItIs) {
  OutputFile file;
  ASSERT_EQ(file.open("/dev/null", "LOG FILE", OutputFile::Mode::replace), 0);
  file.write("ANSWER\n");
  EXPECT_NO_THROW(file.close());
}

}  // namespace
}  // namespace tavril::testing
