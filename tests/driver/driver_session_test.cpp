// Whole sessions of the driver: the built tavril run in a temporary directory on a databank built by
// tavril-bank, with an answer file on standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/selection_text.h"
#include "support/session_harness.h"
#include "support/text_columns.h"

namespace tavril::testing {
namespace {

const std::string kTwoComponents = R"(components:
  - {ddb: 1, alias: WATER, formula: H2O, cas: 7732-18-5, name: WATER}
  - {ddb: 2, alias: ETHANOL, formula: C2H6O, cas: 64-17-5, name: ETHANOL}
)";

const std::string kDeadLoop = " **** TEMINAL ERROR  ****  DEAD-LOOP FOR INPUT\n";
const std::string kEndOfInput = " END OF INPUT WHILE AN ANSWER IS PENDING\n";

std::vector<std::string> answers(std::vector<std::string> first, const std::string& repeated, int n,
                                 const std::vector<std::string>& last = {}) {
  for (int k = 0; k < n; ++k) first.push_back(repeated);
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

TEST(SessionDriver, FewerThanTwoComponents) {
  struct Case {
    const char* what;
    std::string input;
    std::string console;  // after the banner
  };
  const std::vector<Case> cases = {
      {"no at once ends the run", lines({"0", "N"}), kComponentMenu + kTooFew + "\n"},
      {"an unrecognised answer repeats the whole question; yes shows the menu again",
       lines({"0", "x", "Y", "0", "N"}), kComponentMenu + kTooFew + kTooFew + kComponentMenu + kTooFew + "\n"},
      {"comment lines are skipped; the last answer has no line end", "0\n;Y\n* comment\nN",
       kComponentMenu + kTooFew + "\n"},
      {"the sixth unrecognised answer in a row ends the run", lines(answers({"0"}, "x", 6)),
       kComponentMenu + times(kTooFew, 6) + "\n" + kDeadLoop},
      {"five unrecognised answers, then yes: the count starts again",
       lines(answers(answers({"0"}, "x", 5, {"Y", "0"}), "x", 5, {"N"})),
       kComponentMenu + times(kTooFew, 6) + kComponentMenu + times(kTooFew, 6) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    buildBank(dir, kTwoComponents);
    dir.write("drs.inp", "THE DRS INPUT FILE OF AN EARLIER SESSION\n");
    RunResult r = runTavrilInput(dir, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(maskDates(r.output), bannerText() + c.console);
    // The run stops at once: no component summary, no trailer; the run ends before its first search, so
    // the earlier DRS input file stays as it was, and the scratch file is removed as at every end.
    EXPECT_EQ(dir.read("drs.inp"), "THE DRS INPUT FILE OF AN EARLIER SESSION\n");
    EXPECT_FALSE(dir.exists("scratch.tmp"));
  }
}

TEST(SessionDriver, EndOfInputWhileAnAnswerIsPending) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    std::string console;  // after the banner
  };
  const std::vector<Case> cases = {
      {"at the selection menu", {}, kComponentMenu + "\n" + kEndOfInput},
      {"at the question to continue", {"0"}, kComponentMenu + kTooFew + "\n" + kEndOfInput},
      {"after comment lines", {"0", ";", "*"}, kComponentMenu + kTooFew + "\n" + kEndOfInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    buildBank(dir, kTwoComponents);
    RunResult r = runTavril(dir, c.answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(maskDates(r.output), bannerText() + c.console);
  }
}

TEST(SessionDriver, NameFileMissingOrShort) {
  {
    SCOPED_TRACE("missing");
    TempDir dir;
    RunResult r = runTavril(dir, {"0", "N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, " ERROR: NAME FILE TAVRIL.NAM CANNOT BE OPENED (NO SUCH FILE OR DIRECTORY)\n");
  }
  // One line too many (a line written twice) is refused too: it would shift every file below it.
  for (int count : {0, 12, 32, 34}) {
    SCOPED_TRACE(std::to_string(count) + " lines");
    TempDir dir;
    std::string nameFile;
    for (int k = 1; k <= count; ++k) nameFile += "file" + std::to_string(k) + "\n";
    dir.write("TAVRIL.NAM", nameFile);
    RunResult r = runTavril(dir, {"0", "N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, " ERROR: NAME FILE TAVRIL.NAM HAS " + std::to_string(count) + " LINES, 33 ARE NEEDED\n");
    // Nothing is opened before the name file has been read in full.
    EXPECT_FALSE(dir.exists("file6"));
  }
}

TEST(SessionDriver, ExitAtTheFirstDatabankMenu) {
  TempDir dir;
  buildBank(dir, kTwoComponents);
  dir.write("drs.inp", "THE DRS INPUT FILE OF AN EARLIER SESSION\n");
  RunResult r = runTavril(dir, {"3", "1", "2", "", "N", "0"});
  const std::string water = "WATER           ";
  const std::string ethanol = "ETHANOL         ";
  const std::string heading = "     ALIAS            NAME                             DDB NUMBER  CAS NUMBER\n";
  const std::string rows = "     " + water + " " + "WATER" + std::string(27, ' ') + " " + "     1" + "      " +
                           "7732-18-5  \n" + "     " + ethanol + " " + "ETHANOL" + std::string(25, ' ') + " " +
                           "     2" + "      " + "64-17-5    \n";
  const std::string expected =
      bannerText() + kComponentMenu + kComponentIntro +
      // The SELECTED line follows the prompt on its line: its layout begins with no line end.
      " DDB NO: " + std::string(10, ' ') + "SELECTED " + water + " WATER" + std::string(43, ' ') + "\n" +
      " DDB NO: " + std::string(10, ' ') + "SELECTED " + ethanol + " ETHANOL" + std::string(41, ' ') + "\n" + " DDB NO: " +
      "\n THESE COMPONENTS HAVE BEEN SELECTED:\n\n" + heading + rows +
      "\n" + kMoreComponents + kDatabankMenu +
      "\n COMPONENTS SELECTED FOR THIS SESSION OF TAVRIL:\n\n" + heading + rows +
      "\n NO DATA HAVE BEEN FOUND IN THE DATABANK(S) SEARCHED\n";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(maskDates(r.output), expected);
  // No search has begun: the trailer the session ends with does not replace the earlier DRS input file.
  EXPECT_EQ(dir.read("drs.inp"), "THE DRS INPUT FILE OF AN EARLIER SESSION\n");
  EXPECT_FALSE(dir.exists("scratch.tmp"));
}

}  // namespace
}  // namespace tavril::testing
