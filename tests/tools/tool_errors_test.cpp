// The tools' one error type. The readers of sources and DRS files are given text, not a file: they
// throw it with the line alone, and the command that opened the file names it, with the line where one
// is known and without one where none is ("missing.yaml: cannot open the source file").
#include <functional>
#include <type_traits>

#include "commands.h"
#include "drs_reader.h"
#include "output_file.h"
#include "source.h"
#include "support/session_harness.h"
#include "tools/bank_support.h"
#include "tools/report/report_support.h"
#include "units.h"
#include "writer.h"

namespace banktest {
namespace {

using tavril::tools::FileError;

static_assert(std::is_same_v<bank::SourceError, FileError>);
static_assert(std::is_same_v<bank::WriteError, FileError>);
static_assert(std::is_same_v<bank::CommandError, FileError>);
static_assert(std::is_same_v<tavril::report::ReadError, FileError>);
static_assert(std::is_same_v<tavril::report::WriteError, FileError>);

TEST(ToolErrors, ReadersGiveTheLineAndTheCommandsNameTheFile) {
  // A reader's fault: its line and reason apart, its message the reason alone until the file is named.
  const bank::Units units;
  const std::pair<std::function<void()>, std::pair<int, std::string>> readers[] = {
      {[&] { bank::readSourceText("components:\n  - {ddb: 1, \"a\\x01b\": 2}\n", units); },
       {2, "unknown key 'a\\x01b' in component 1"}},
      {[] { tavril::report::readDrs("COMPONENTS C1 A / C2 B\nDATA-GROUP\n"); }, {2, "DATA-GROUP without a name"}},
  };
  for (const auto& [read, expected] : readers) {
    SCOPED_TRACE(expected.second);
    try {
      read();
      ADD_FAILURE() << "read without a fault";
    } catch (const FileError& e) {
      EXPECT_EQ(e.line(), expected.first);
      EXPECT_EQ(e.reason(), expected.second);
      EXPECT_EQ(std::string(e.what()), expected.second);
      EXPECT_EQ(e.file(), "");
      const FileError named = e.inFile("f.txt");
      EXPECT_EQ(std::string(named.what()), "f.txt:" + std::to_string(expected.first) + ": " + expected.second);
      EXPECT_EQ(named.file(), "f.txt");
      EXPECT_EQ(named.reason(), expected.second);
    }
  }
  EXPECT_EQ(std::string(FileError(0, "cannot open").inFile("a.yaml").what()), "a.yaml: cannot open");

  // The whole commands: a fault with a line and one without, in each tool and each way a source is read.
  struct Case {
    std::string command;  // "%" is tavril-bank, "@" tavril-report
    std::string err;
  };
  const Case cases[] = {
      {"% build missing.yaml out", "tavril-bank: missing.yaml: cannot open the source file\n"},
      {"% check missing.yaml", "tavril-bank: missing.yaml: cannot open the source file\n"},
      {"% import a.xml --into missing.yaml", "tavril-bank: missing.yaml: cannot open the source file\n"},
      {"% check ctl.yaml", "tavril-bank: ctl.yaml:2: unknown key 'a\\x01b' in component 1\n"},
      {"@ bad.inp", "tavril-report: bad.inp:2: DATA-GROUP without a name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScratchDir dir;
    writeText(dir / "a.xml", "");
    writeText(dir / "ctl.yaml", "components:\n  - {ddb: 1, \"a\\x01b\": 2}\n");
    writeText(dir / "bad.inp", "COMPONENTS C1 A / C2 B\nDATA-GROUP\n");
    std::string command;
    for (char ch : c.command) {
      command += ch == '%' ? q(TAVRIL_BANK_BIN) : ch == '@' ? q(TAVRIL_REPORT_BIN) : std::string(1, ch);
    }
    const RunResult r = runBank("", dir.path(), "cd " + q(dir.path()) + " && " + command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// A command line a tool cannot take is one line naming the tool and what is wrong, and status 1 (the
// argument library's own status numbers and its two-line text are not the tools' way).
TEST(ToolErrors, ACommandLineAToolCannotTakeIsOneLineAndStatusOne) {
  struct Case {
    const char* program;
    std::string args, line;
  };
  const std::vector<Case> cases = {
      {TAVRIL_BANK_BIN, "", "tavril-bank: A subcommand is required (see tavril-bank --help)"},
      {TAVRIL_BANK_BIN, "build a.yaml", "tavril-bank: DIR is required (see tavril-bank --help)"},
      {TAVRIL_REPORT_BIN, "x.inp --fit", "tavril-report: --fit: 1 required TEXT missing (see tavril-report --help)"},
      {TAVRIL_FIT_BIN, "f.inp --frobnicate",
       "tavril-fit: The following argument was not expected: --frobnicate (see tavril-fit --help)"},
  };
  const tavril::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const tavril::testing::RunResult r = tavril::testing::runCommand(
        std::string("'") + c.program + "' " + c.args + " 2>err.txt", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(dir.read("err.txt"), c.line + "\n");
  }
}

}  // namespace
}  // namespace banktest
