// Whole sessions of the built program on a databank built from a YAML source: choosing components in
// every way, and the file-set cases that need chosen components to be reached.
#include <gtest/gtest.h>

#include "components/selection_fixture.h"
#include "support/selection_text.h"
#include "support/session_harness.h"
#include "support/text_columns.h"

namespace tavril::testing {
namespace {

// Thirteen real compounds (constants left at 0: selection does not need them), DDB 14 is the retired
// entry of methanol, DDB 15 to 34 are the test entries XA01 to XA20 and DDB 35 is XB21.
std::string bankSource(const std::string& databanks) {
  std::string yaml = R"(components:
  - {ddb: 1, alias: WATER, formula: H2O, cas: 7732-18-5, name: WATER}
  - {ddb: 2, alias: ETHANOL, formula: C2H6O, cas: 64-17-5, name: ETHANOL}
  - {ddb: 3, alias: METHANOL, formula: CH4O, cas: 67-56-1, name: METHANOL}
  - {ddb: 4, alias: ACETONE, formula: C3H6O, cas: 67-64-1, name: ACETONE}
  - {ddb: 5, alias: BENZENE, formula: C6H6, cas: 71-43-2, name: BENZENE}
  - {ddb: 6, alias: TOLUENE, formula: C7H8, cas: 108-88-3, name: TOLUENE}
  - {ddb: 7, alias: N-HEXANE, formula: C6H14, cas: 110-54-3, name: N-HEXANE}
  - {ddb: 8, alias: CYCLOHEXANE, formula: C6H12, cas: 110-82-7, name: CYCLOHEXANE}
  - {ddb: 9, alias: CHLOROFORM, formula: CHCL3, cas: 67-66-3, name: CHLOROFORM}
  - {ddb: 10, alias: 1-BUTANOL, formula: C4H10O, cas: 71-36-3, name: 1-BUTANOL}
  - {ddb: 11, alias: CARBON-DIOXIDE, formula: CO2, cas: 124-38-9, name: CARBON DIOXIDE}
  - {ddb: 12, alias: OXYGEN, formula: O2, cas: 7782-44-7, name: OXYGEN}
  - {ddb: 13, alias: NITROGEN, formula: N2, cas: 7727-37-9, name: NITROGEN}
  - {ddb: 14, number: -3, alias: METHYL-ALCOHOL, formula: CH4O, cas: 67-56-1, name: METHYL ALCOHOL}
)";
  for (int i = 1; i <= 21; ++i) {
    const std::string d = (i < 10 ? "0" : "") + std::to_string(i);
    yaml += "  - {ddb: " + std::to_string(14 + i) + ", alias: " + (i <= 20 ? "XA" : "XB") + d +
            ", name: TEST COMPONENT " + d + "}\n";
  }
  return yaml + databanks;
}

struct Compound {
  std::int64_t ddb;
  std::string alias, cas, name;
};
const std::vector<Compound> kCompounds{
    {1, "WATER", "7732-18-5", "WATER"},          {2, "ETHANOL", "64-17-5", "ETHANOL"},
    {3, "METHANOL", "67-56-1", "METHANOL"},      {10, "1-BUTANOL", "71-36-3", "1-BUTANOL"},
    {14, "METHYL-ALCOHOL", "67-56-1", "METHYL ALCOHOL"},
};
Compound compound(std::int64_t ddb) {
  for (const Compound& c : kCompounds) {
    if (c.ddb == ddb) return c;
  }
  const std::string d = (ddb - 14 < 10 ? "0" : "") + std::to_string(ddb - 14);
  return {ddb, (ddb <= 34 ? "XA" : "XB") + d, "", "TEST COMPONENT " + d};
}

// The question after a pass's summary, on the line the last (blank) answer ended.
const std::string kMore = "\n" + kMoreComponents;
const std::string kAnother = "\n\n DO YOU WANT TO SEARCH ANOTHER DATABANK ? ([Y]/N) ";
const std::string kNoLine = " NO  :    1    2    3    4    5    6    7    8    9   10\n";
const std::string kNoData = "\n NO DATA HAVE BEEN FOUND IN THE DATABANK(S) SEARCHED\n";
const std::string kTrailer = lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"});

const SelectionText dialogue([](std::int64_t ddb) {
  const Compound c = compound(ddb);
  return ShownComponent{c.alias, c.name, c.cas};
});

/// The driver's component summary at the end of the session.
std::string sessionSummary(const std::vector<std::int64_t>& ddbs) {
  return lines({"", " COMPONENTS SELECTED FOR THIS SESSION OF TAVRIL:", ""}) + dialogue.componentRows(ddbs);
}

/// Water and ethanol chosen by alias in one pass.
const std::vector<std::string> kWaterAndEthanol{"1", "WATER", "ETHANOL", "", "N"};
std::string waterAndEthanolText() {
  return kComponentMenu + kComponentIntro + prompt("ALIAS") + dialogue.selected(1) + prompt("ALIAS") +
         dialogue.selected(2) + prompt("ALIAS") + dialogue.summary({1, 2}) + kMore;
}

TEST(SelectionSession, EveryWayOfNamingEndsAtTheDatabankMenu) {
  TempDir dir;
  buildBank(dir, bankSource("vle: {}\n"));
  // An existing DRS input file: the session ends before its first search, and leaves it as it was.
  const std::string earlier = std::string(200, 'X') + "\n" + std::string(20, '\n');
  dir.write("drs.inp", earlier);
  std::vector<std::int64_t> xa;
  for (std::int64_t n = 15; n <= 34; ++n) xa.push_back(n);
  const RunResult r = runTavril(dir, {"1", "METH?", "q", "0", "?OL", "3", "?ANOL?", "0", "?", "XA?", "0", "X?", "",
                                      "ddb", "14", "3", "", "N", "0"});
  const std::string a = prompt("ALIAS");
  const std::string d = prompt("DDB NO");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(maskDates(r.output),
            bannerText() + kComponentMenu + kComponentIntro + a + dialogue.choiceList({3, 14}) + " BAD INPUT\n" +
                dialogue.choiceList({3, 14}) + a + dialogue.choiceList({2, 3, 10, 14}) + dialogue.selected(10) + a +
                dialogue.choiceList({2, 3, 10}) + a + narrow(35) + a + dialogue.choiceList(xa) + a + narrow(21) + a +
                dialogue.summary({10}) + kAtLeastTwo + kComponentMenu + kComponentIntro + d +
                "\n * DDB NO.   14 IS NO LONGER USED. IT IS REPLACED BY:    3\n" + dialogue.selected(3) + d +
                " ERROR: DUPLICATE COMPONENT\n" + d + dialogue.summary({10, 3}) + kMore + kDatabankMenu +
                sessionSummary({10, 3}) + kNoData);
  EXPECT_EQ(dir.read("drs.inp"), earlier);
}

TEST(SelectionSession, FewerThanTwoComponents) {
  struct Case {
    std::string name;
    std::vector<std::string> answers;
    std::string expected;  // after the banner
    int status;
  };
  const std::string water = kComponentMenu + kComponentIntro + prompt("ALIAS") + dialogue.selected(1) +
                            prompt("ALIAS") + dialogue.summary({1}) + kAtLeastTwo + kComponentMenu;
  const std::vector<Case> cases{
      // The program ends the waiting prompt's line when it stops.
      {"one component, 0, then stop", {"1", "WATER", "", "0", "N"}, water + kTooFew + "\n", 0},
      {"one component, 0, then go on and add one",
       {"1", "WATER", "", "0", "Y", "name", "ethanol", "", "N", "0"},
       water + kTooFew + kComponentMenu + kComponentIntro + prompt("NAME") + dialogue.selected(2) + prompt("NAME") +
           dialogue.summary({1, 2}) + kMore + kDatabankMenu + sessionSummary({1, 2}) + kNoData,
       0},
      {"end of input at the component prompt",
       {"1", "WATER"},
       water + "\n END OF INPUT WHILE AN ANSWER IS PENDING\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    buildBank(dir, bankSource(""));
    const RunResult r = runTavril(dir, c.answers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(maskDates(r.output), bannerText() + c.expected);
  }
}

TEST(SelectionSession, MissingPureComponentFileEndsTheRunWithItsName) {
  TempDir dir;
  buildBank(dir, bankSource(""));
  dir.remove("pure.dat");
  const RunResult r = runTavril(dir, kWaterAndEthanol);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(maskDates(r.output),
            bannerText() + " ERROR: PURE-COMPONENT FILE pure.dat CANNOT BE OPENED (NO SUCH FILE OR DIRECTORY)\n");
}

TEST(SelectionSession, DatabankFilesThatDoNotOpen) {
  struct Case {
    std::string name;
    std::string databanks;
    std::string removed;
    std::vector<std::string> answers;  // after the components
    std::string expected;              // between the component selection and the session summary
  };
  const std::vector<Case> cases{
      {"missing VLE data file", "vle: {}\n", "vle.dat", {"1", "N"},
       kDatabankMenu + " FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    0    0   -1   -1   -1    0    2    0    0\n" + kAnother},
      {"missing journal file, for every databank", "vle: {}\n", "journal.dat", {"1", "Y", "3", "N"},
       kDatabankMenu + " REF & JOURNAL FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    0    2   -1   -1   -1    0    0    0    0\n" + kAnother + kDatabankMenu +
           " FILE NOT OPEN ERROR\n" + kNoLine + " IOS :    0    2    2   -1   -1   -1    2    2    2    0\n" +
           " REF & JOURNAL FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    2    2   -1   -1   -1    2    2    2    0\n" + kAnother},
      // ACT has no data file: line 24 is never opened and slot 8 is never reported.
      {"ACT with a missing journal file", "act: {}\n", "journal.dat", {"4", "N"},
       kDatabankMenu + " REF & JOURNAL FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    0    2   -1   -1   -1    0   -1    0    0\n" + kAnother},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    buildBank(dir, bankSource(c.databanks));
    ASSERT_TRUE(dir.exists(c.removed));
    dir.remove(c.removed);
    std::vector<std::string> answers = kWaterAndEthanol;
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    const RunResult r = runTavril(dir, answers);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(maskDates(r.output), bannerText() + waterAndEthanolText() + c.expected + sessionSummary({1, 2}) + kNoData);
    // No databank could be searched: the DRS input file stays as it was (none, so an empty one).
    EXPECT_EQ(dir.read("drs.inp"), "");
  }
}

}  // namespace
}  // namespace tavril::testing
