// Whole runs of the built tavril with command-line arguments: --help and --version print their text and
// touch no file, any other argument is one error line with status 1, and no argument runs a session.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/selection_text.h"
#include "support/session_harness.h"

namespace tavril::testing {
namespace {

const std::string kUsage = lines({
    "Usage: tavril",
    "       tavril retrieve COMPONENT... --databank BANK[,BANK...] [options]",
    "       tavril --help | --version",
    "",
    "Retrieves experimental mixture data (VLE, LLE, HE, ACT, GLE, CPE) from a",
    "databank in a line-by-line dialogue and writes an input file for the data",
    "regression system (DRS).",
    "",
    "  TAVRIL.NAM       the name file in the working directory: 33 lines, each the",
    "                   path of one file (the databank files, the DRS input file",
    "                   written, a scratch file, and on line 9 the log file)",
    "  standard input   the answers, one per line; an answer file works as well:",
    "                   tavril < answers.txt",
    "  standard output  the questions and messages",
    "  log file         records every answer line, so that tavril < tavril.log",
    "                   (the name on line 9) replays the session",
    "",
    "  retrieve         runs one session answered from the command line instead",
    "                   of the dialogue (see tavril retrieve --help)",
    "  --help           print this text and exit",
    "  --version        print the version and exit",
    "",
    "tavril-bank build SOURCE.yaml DIR makes a databank directory with its name file.",
});

std::string unexpected(const std::string& shown) {
  return " ERROR: UNEXPECTED ARGUMENT \"" + shown + "\"; TAVRIL TAKES NO ARGUMENTS BUT A COMMAND (SEE tavril --help)\n";
}

std::set<std::string> filesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  return names;
}

TEST(CommandLine, WithArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, kUsage, ""},
      {{"--version"}, 0, "tavril 0.1\n", ""},
      {{"-x"}, 1, "", unexpected("-x")},
      {{"-h"}, 1, "", unexpected("-h")},
      {{"--HELP"}, 1, "", unexpected("--HELP")},
      {{""}, 1, "", unexpected("")},
      {{"two words"}, 1, "", unexpected("two words")},
      // A line end or another control character would split the error line.
      {{"line\nend\tx\x7f"}, 1, "", unexpected("line?end?x?")},
      // A lone --help or --version takes nothing after it; the first argument too many is named.
      {{"--help", "x"}, 1, "", unexpected("x")},
      {{"--version", "--help"}, 1, "", unexpected("--help")},
      {{"x", "--help"}, 1, "", unexpected("x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    // An empty directory: none of these runs needs the name file, and none writes a file.
    TempDir dir;
    RunResult r = runTavrilWithArguments(dir, c.args, lines({"0", "N"}));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"answers.txt"});
  }
}

TEST(CommandLine, NoArgumentRunsASession) {
  TempDir dir;
  buildBank(dir, R"(components:
  - {ddb: 1, alias: WATER, formula: H2O, cas: 7732-18-5, name: WATER}
  - {ddb: 2, alias: ETHANOL, formula: C2H6O, cas: 64-17-5, name: ETHANOL}
)");
  RunResult r = runTavrilWithArguments(dir, {}, lines({"0", "N"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(maskDates(r.output), bannerText() + kComponentMenu + kTooFew + "\n");
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(dir.exists("drs.inp"));
}

TEST(CommandLine, UsageThatCannotBeWrittenIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    RunResult r = runCommand("'" + std::string(TAVRIL_BIN) + "' " + option + " > /dev/full 2> err.txt", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("err.txt"), " ERROR: CANNOT WRITE STANDARD OUTPUT\n");
  }
}

// A session whose console cannot be written (standard output on a full device, or closed) goes on to
// its end and writes the whole DRS input file, but ends with status 1 and one line on standard error.
TEST(CommandLine, ASessionWhoseConsoleCannotBeWrittenIsAFailure) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  dir.write("answers.txt", demoAnswers());
  const std::string tavril = "'" + std::string(TAVRIL_BIN) + "' < answers.txt";
  const RunResult whole = runCommand(tavril + " > console.txt", dir.path());
  ASSERT_EQ(whole.status, 0);
  const std::string drs = maskDates(dir.read("drs.inp"));
  ASSERT_NE(drs.find("DATA-GROUP CPE1"), std::string::npos);
  for (const char* console : {"> /dev/full", ">&-"}) {
    SCOPED_TRACE(console);
    dir.remove("drs.inp");
    const RunResult r = runCommand(tavril + " " + console + " 2> err.txt", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("err.txt"), " ERROR: CANNOT WRITE STANDARD OUTPUT\n");
    EXPECT_EQ(maskDates(dir.read("drs.inp")), drs);
  }
}

}  // namespace
}  // namespace tavril::testing
