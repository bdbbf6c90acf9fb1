// The regression dialogue and its paragraphs: PARAMETERS, PROPERTIES and CASE, driven on a session whose
// console reads and writes strings and whose DRS input file lies in a temporary directory.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/regression.h"
#include "session/labels.h"
#include "state/session.h"
#include "support/session_harness.h"

namespace tavril {
namespace {

using testing::lines;
using testing::TempDir;

// Console texts of the dialogue.
const std::string kParametersQuestion =
    "\n\n DO YOU WANT TO GENERATE THE PARAMETERS PARAGRAPH FOR DRS ? ([Y]/N) ";
const std::string kParametersAgain = " DO YOU WANT TO GENERATE THE PARAMETERS PARAGRAPH FOR DRS ? ([Y]/N) ";
const std::string kAnotherQuestion = "\n DO YOU WANT TO SELECT ANOTHER MODEL ? ([N]/Y) ";
const std::string kAnotherAgain = " DO YOU WANT TO SELECT ANOTHER MODEL ? ([N]/Y) ";
const std::string kCaseQuestion = "\n\n DO YOU WANT TO GENERATE THE CASE PARAGRAPHS FOR DRS ? ([Y]/N) ";
const std::string kCaseAgain = " DO YOU WANT TO GENERATE THE CASE PARAGRAPHS FOR DRS ? ([Y]/N) ";
// The menu begins by ending the line of the prompt before it.
const std::string kMenuOfThree =
    "\n WHICH PROPERTY MODEL DO YOU WANT TO REGRESS ?\n"
    "     1.  WILSON      \n"
    "     2.  NRTL        \n"
    "     3.  UNIQUAC     \n"
    " ENTER 1, 2, OR 3 TO SELECT: ";
const std::string kMenuWilsonUniquac =
    "\n WHICH PROPERTY MODEL DO YOU WANT TO REGRESS ?\n"
    "     1.  WILSON      \n"
    "     2.  UNIQUAC     \n"
    " ENTER 1 OR 2 TO SELECT: ";
const std::string kMenuWilsonNrtl =
    "\n WHICH PROPERTY MODEL DO YOU WANT TO REGRESS ?\n"
    "     1.  WILSON      \n"
    "     2.  NRTL        \n"
    " ENTER 1 OR 2 TO SELECT: ";

// DRS input file texts.
const std::string kSources = lines({";", "DATABANKS DIPPRPCD", "PROP-SOURCES DIPPRPCD"});
const std::string kParametersHead = lines({";", "PARAMETERS"});
const std::string kCaseHead = lines({";", "CASE CASE1"});
const std::string kBinaryHead = lines({";", "   PARAMETERS BINARY =  &"});
const std::string kGroupsHead = lines({";", "   DATA-GROUPS  &"});

std::string modelTitle(const std::string& menuName12) {
  return lines({";", ";  BINARY PARAMETERS FOR THE " + menuName12 + "MODEL", ";"});
}

/// The four BIPARAMETER lines of a two-component session for one model, numbered from first.
std::string twoComponentLines(const std::string& name6, int first) {
  auto num = [&](int k) {
    std::string n = std::to_string(first + k);
    return std::string(3 - n.size(), ' ') + n;
  };
  return lines({"   BIPARAMETER " + num(0) + " " + name6 + " C1  C2  1",
                "   BIPARAMETER " + num(1) + " " + name6 + " C2  C1  1",
                "   BIPARAMETER " + num(2) + " " + name6 + " C1  C2  2",
                "   BIPARAMETER " + num(3) + " " + name6 + " C2  C1  2"});
}

std::string pad80(std::string text) {
  text.resize(80, ' ');
  return text + "\n";
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

/// A session of `tableCount` components whose console answers are given, with the DRS input file in a
/// temporary directory and the labels built as the driver builds them before each search.
class RegressionSession {
 public:
  RegressionSession(std::int64_t tableCount, const std::vector<std::string>& answers)
      : in_(lines(answers)), session_(std::make_unique<Session>(in_, out_)) {
    session_->table.count = tableCount;
    BLDLBL(session_->labels, 99);
    session_->drs.open(dir_.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::replace);
  }
  Session& s() { return *session_; }
  std::string console() const { return out_.str(); }
  std::string drs() {
    session_->drs.flush();
    return dir_.read("drs.inp");
  }
  std::string unreadInput() {
    return std::string((std::istreambuf_iterator<char>(in_)), std::istreambuf_iterator<char>());
  }

 private:
  TempDir dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Session> session_;
};

TEST(RegressionDialogue, NoParametersGivesNoParametersParagraphAndNoProperties) {
  RegressionSession r(2, {"N", "Y"});
  r.s().writtenTotal[1] = 2;  // VLE
  r.s().writtenTotal[3] = 1;  // HE
  runRegressionDialogue(r.s());
  EXPECT_EQ(r.console(), kParametersQuestion + kCaseQuestion);
  EXPECT_EQ(r.drs(), kCaseHead + kGroupsHead + pad80("     VLE1/VLE2/") + pad80("     HE1"));
}

TEST(RegressionDialogue, UnrecognisedAnswersRepeatOnlyTheQuestionsOwnLine) {
  RegressionSession r(2, {"x", "N", "what", ""});
  runRegressionDialogue(r.s());
  EXPECT_EQ(r.console(), kParametersQuestion + kParametersAgain + kCaseQuestion + kCaseAgain);
  // No models: the CASE paragraph has no PARAMETERS BINARY list; all totals 0: nothing after DATA-GROUPS.
  EXPECT_EQ(r.drs(), kCaseHead + kGroupsHead);
  EXPECT_EQ(r.s().retry, 0);
}

TEST(RegressionDialogue, NrtlThenWilsonRenumbersTheMenuAndOrdersProperties) {
  RegressionSession r(2, {"", "2", "Y", "1", "", "N"});
  runRegressionDialogue(r.s());
  EXPECT_EQ(r.console(), kParametersQuestion + kMenuOfThree + kAnotherQuestion + kMenuWilsonUniquac +
                             kAnotherQuestion + kCaseQuestion);
  EXPECT_EQ(r.drs(), kSources + modelTitle("NRTL        ") + kParametersHead + twoComponentLines("NRTL  ", 1) +
                         modelTitle("WILSON      ") + twoComponentLines("WILSON", 5) +
                         lines({"", "PROPERTIES NRTL-RK/ WILS-RK"}));
  EXPECT_EQ(r.unreadInput(), "");
}

TEST(RegressionDialogue, ThirdModelIsTakenWithoutAMenu) {
  RegressionSession r(2, {"Y", "3", "Y", "2", "Y", "Y"});
  r.s().writtenTotal[1] = 1;
  runRegressionDialogue(r.s());
  EXPECT_EQ(r.console(), kParametersQuestion + kMenuOfThree + kAnotherQuestion + kMenuWilsonNrtl + kAnotherQuestion +
                             kCaseQuestion);
  // The binary parameter count is the first model's: 4 parameters in the CASE paragraph, not 12.
  EXPECT_EQ(r.drs(), kSources + modelTitle("UNIQUAC     ") + kParametersHead + twoComponentLines("UNIQ  ", 1) +
                         modelTitle("NRTL        ") + twoComponentLines("NRTL  ", 5) + modelTitle("WILSON      ") +
                         twoComponentLines("WILSON", 9) + lines({"", "PROPERTIES UNIQ-RK/ NRTL-RK/ WILS-RK"}) +
                         kCaseHead + kBinaryHead + lines({"       1   2   3   4 "}) + kGroupsHead +
                         pad80("     VLE1"));
}

TEST(RegressionDialogue, MenuAnswersThatDoNotCountShowTheMenuAgain) {
  // Three remain: 4 and 0 are out of range, ALL and x are keywords, an empty answer holds no number.
  // Two remain: 3 is out of range, and only the first 30 characters of an answer are read.
  RegressionSession r(2, {"", "4", "0", "ALL", "", "x", "2", "Y", "3", std::string(30, ' ') + "1", "2", "x", "N",
                          "N"});
  runRegressionDialogue(r.s());
  std::string expected = kParametersQuestion;
  for (int k = 0; k < 6; ++k) expected += kMenuOfThree;
  expected += kAnotherQuestion;
  for (int k = 0; k < 3; ++k) expected += kMenuWilsonUniquac;
  expected += kAnotherQuestion + kAnotherAgain + kCaseQuestion;
  EXPECT_EQ(r.console(), expected);
  EXPECT_EQ(r.drs(), kSources + modelTitle("NRTL        ") + kParametersHead + twoComponentLines("NRTL  ", 1) +
                         modelTitle("UNIQUAC     ") + twoComponentLines("UNIQ  ", 5) +
                         lines({"", "PROPERTIES NRTL-RK/ UNIQ-RK"}));
}

TEST(RegressionDialogue, ThreeSlotsGiveTwelveParametersPerModel) {
  RegressionSession r(3, {"", "1", "", ""});
  runRegressionDialogue(r.s());
  EXPECT_EQ(r.console(), kParametersQuestion + kMenuOfThree + kAnotherQuestion + kCaseQuestion);
  EXPECT_EQ(r.drs(), kSources + modelTitle("WILSON      ") + kParametersHead +
                         lines({"   BIPARAMETER   1 WILSON C1  C2  1",
                                "   BIPARAMETER   2 WILSON C2  C1  1",
                                "   BIPARAMETER   3 WILSON C1  C3  1",
                                "   BIPARAMETER   4 WILSON C3  C1  1",
                                "   BIPARAMETER   5 WILSON C2  C3  1",
                                "   BIPARAMETER   6 WILSON C3  C2  1",
                                "   BIPARAMETER   7 WILSON C1  C2  2",
                                "   BIPARAMETER   8 WILSON C2  C1  2",
                                "   BIPARAMETER   9 WILSON C1  C3  2",
                                "   BIPARAMETER  10 WILSON C3  C1  2",
                                "   BIPARAMETER  11 WILSON C2  C3  2",
                                "   BIPARAMETER  12 WILSON C3  C2  2",
                                "",
                                "PROPERTIES WILS-RK"}) +
                         kCaseHead + kBinaryHead +
                         lines({"       1   2   3   4   5   6   7   8   9  10  11  12 "}) + kGroupsHead);
}

TEST(RegressionDialogue, FourSlotsGiveTwoParametersBinaryLines) {
  RegressionSession r(4, {"", "2", "", ""});
  r.s().writtenTotal[2] = 1;  // LLE
  runRegressionDialogue(r.s());
  const std::vector<std::string> drs = splitLines(r.drs());
  std::vector<std::string> parameterLines;
  for (const auto& l : drs) {
    if (l.rfind("   BIPARAMETER ", 0) == 0) parameterLines.push_back(l);
  }
  ASSERT_EQ(parameterLines.size(), 24u);
  EXPECT_EQ(parameterLines[10], "   BIPARAMETER  11 NRTL   C3  C4  1");
  EXPECT_EQ(parameterLines[11], "   BIPARAMETER  12 NRTL   C4  C3  1");
  EXPECT_EQ(parameterLines[12], "   BIPARAMETER  13 NRTL   C1  C2  2");
  EXPECT_EQ(parameterLines[23], "   BIPARAMETER  24 NRTL   C4  C3  2");
  const std::string tail = lines({"", "PROPERTIES NRTL-RK"}) + kCaseHead + kBinaryHead +
                           lines({"       1   2   3   4   5   6   7   8   9  10  11  12  13  14  15 &",
                                  "      16  17  18  19  20  21  22  23  24 "}) +
                           kGroupsHead + pad80("     LLE1");
  const std::string all = r.drs();
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
}

// ---------------------------------------------------------------------------------------------------
// WRTPAR and WRTCAS called directly

TEST(Wrtpar, LabelsKeepTheirColumnsAndLargeNumbersOverflow) {
  RegressionSession r(10, {});
  std::int64_t counter = 0;
  WRTPAR(r.s(), 1, "WILSON      ", 1, 10, counter);
  EXPECT_EQ(counter, 180);
  std::vector<std::string> drs = splitLines(r.drs());
  ASSERT_EQ(drs.size(), 8u + 180u);
  EXPECT_EQ(lines(std::vector<std::string>(drs.begin(), drs.begin() + 8)),
            kSources + modelTitle("WILSON      ") + kParametersHead);
  // Slots 1 to 9 have labels ending in a blank; pair (9,10) is the last pair of element 1.
  EXPECT_EQ(drs[8 + 88], "   BIPARAMETER  89 WILSON C9  C10 1");
  EXPECT_EQ(drs[8 + 89], "   BIPARAMETER  90 WILSON C10 C9  1");
  EXPECT_EQ(drs[8 + 179], "   BIPARAMETER 180 WILSON C10 C9  2");

  // A second model continues the numbering without the source lines and without a new PARAMETERS line.
  RegressionSession second(23, {});
  counter = 4;
  WRTPAR(second.s(), 3, "UNIQUAC     ", 2, 23, counter);
  EXPECT_EQ(counter, 4 + 4 * 253);
  drs = splitLines(second.drs());
  ASSERT_EQ(drs.size(), 3u + 4u * 253u);
  EXPECT_EQ(lines(std::vector<std::string>(drs.begin(), drs.begin() + 3)), modelTitle("UNIQUAC     "));
  EXPECT_EQ(drs[3], "   BIPARAMETER   5 UNIQ   C1  C2  1");
  EXPECT_EQ(drs[3 + 994], "   BIPARAMETER 999 UNIQ   C19 C21 2");
  EXPECT_EQ(drs.back(), "   BIPARAMETER *** UNIQ   C23 C22 2");
}

TEST(Wrtcas, ParametersAndDataGroupLines) {
  struct Case {
    const char* what;
    std::int64_t binaryCount;
    std::array<std::int64_t, 7> written;
    std::string expected;
  };
  const std::string fifteen = "       1   2   3   4   5   6   7   8   9  10  11  12  13  14  15 ";
  const std::vector<Case> cases = {
      {"fifteen parameters: one line without &", 15, {}, kCaseHead + kBinaryHead + lines({fifteen}) + kGroupsHead},
      {"sixteen parameters", 16, {}, kCaseHead + kBinaryHead + lines({fifteen + "&", "      16 "}) + kGroupsHead},
      {"nine VLE groups, VLE last", 0, {0, 9, 0, 0, 0, 0, 0},
       kCaseHead + kGroupsHead + pad80("     VLE1/VLE2/VLE3/VLE4/VLE5/VLE6/VLE7/VLE8/") + pad80("     VLE9")},
      {"nine VLE groups, CPE follows", 0, {0, 9, 0, 0, 0, 0, 2},
       kCaseHead + kGroupsHead + pad80("     VLE1/VLE2/VLE3/VLE4/VLE5/VLE6/VLE7/VLE8/") + pad80("     VLE9/") +
           pad80("     CPE1/CPE2")},
      {"eight VLE groups fill a line, HE runs to two digits", 0, {0, 8, 0, 12, 0, 0, 0},
       kCaseHead + kGroupsHead + pad80("     VLE1/VLE2/VLE3/VLE4/VLE5/VLE6/VLE7/VLE8/") +
           pad80("     HE1/HE2/HE3/HE4/HE5/HE6/HE7/HE8/") + pad80("     HE9/HE10/HE11/HE12")},
      {"every databank in bank code order", 0, {0, 1, 1, 1, 1, 1, 1},
       kCaseHead + kGroupsHead + pad80("     VLE1/") + pad80("     LLE1/") + pad80("     HE1/") +
           pad80("     ACT1/") + pad80("     GLE1/") + pad80("     CPE1")},
      {"a single data group", 0, {0, 0, 0, 0, 1, 0, 0}, kCaseHead + kGroupsHead + pad80("     ACT1")},
      {"all totals 0 with parameters", 4, {}, kCaseHead + kBinaryHead + lines({"       1   2   3   4 "}) + kGroupsHead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegressionSession r(2, {});
    WRTCAS(r.s(), c.binaryCount, "VLELLEHE ACTGLECPE", c.written, 3);
    EXPECT_EQ(r.drs(), c.expected);
    EXPECT_EQ(r.console(), "");
  }
}

TEST(Wrtcas, ParameterNumbersAbove999AreAsterisks) {
  RegressionSession r(2, {});
  WRTCAS(r.s(), 1000, "VLELLEHE ACTGLECPE", {}, 3);
  const std::vector<std::string> drs = splitLines(r.drs());
  // CASE (2), PARAMETERS BINARY (2), 67 number lines, DATA-GROUPS (2).
  ASSERT_EQ(drs.size(), 2u + 2u + 67u + 2u);
  EXPECT_EQ(drs[4 + 65], "     976 977 978 979 980 981 982 983 984 985 986 987 988 989 990 &");
  EXPECT_EQ(drs[4 + 66], "     991 992 993 994 995 996 997 998 999 *** ");
}

}  // namespace
}  // namespace tavril
