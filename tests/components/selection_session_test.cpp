// Whole sessions of the built program on a databank built from a YAML source: choosing components in
// every way, and the file-set cases that need chosen components to be reached.
#include <gtest/gtest.h>

#include "components/selection_fixture.h"
#include "support/session_harness.h"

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

const std::string kMenu = lines({"",
                                 " YOU CAN SPECIFY PURE COMPONENTS USING:",
                                 "     1. KELVORA COMPONENT ALIAS",
                                 "     2. KELVORA COMPONENT NAME",
                                 "     3. DDB NUMBER",
                                 "     4. CHEMICAL ABSTRACTS REGISTRY NUMBER (CASN)",
                                 "     5. EMPIRICAL FORMULA"}) +
                          " ENTER 1, 2, ..., OR 5 TO SELECT, 0 TO CONTINUE: ";
const std::string kIntro = lines({"", " ENTER COMPONENTS, ONE PER LINE.", " ENTER A BLANK LINE WHEN DONE.", ""});
const std::string kMore = "\n DO YOU WANT TO SELECT ADDITIONAL COMPONENTS ? ([N]/Y) ";
const std::string kAtLeastTwo = lines({"", " YOU MUST SPECIFY AT LEAST TWO COMPONENTS.", ""});
const std::string kBankMenu = lines({"",
                                     " WHICH DATABANK DO YOU WISH TO SEARCH ?",
                                     "     1.  VAPOR LIQUID EQUILIBRIUM (VLE)",
                                     "     2.  LIQUID LIQUID EQUILIBRIUM (LLE)",
                                     "     3.  EXCESS ENTHALPY (HE)",
                                     "     4.  ACTIVITY COEFFICIENT AT INFINITE DILUTION (ACT)",
                                     "     5.  GAS LIQUID EQUILIBRIUM (GLE)",
                                     "     6.  EXCESS HEAT CAPACITY (CPE)"}) +
                              " ENTER 1, 2, ..., OR 6 TO SELECT; 0 TO EXIT: ";
const std::string kAnother = "\n\n DO YOU WANT TO SEARCH ANOTHER DATABANK ? ([Y]/N) ";
const std::string kNoLine = " NO  :    1    2    3    4    5    6    7    8    9   10\n";
const std::string kNoData = "\n NO DATA HAVE BEEN FOUND IN THE DATABANK(S) SEARCHED\n";
const std::string kTrailer = lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"});

std::string prompt(const std::string& label) { return " " + label + ": "; }

std::string selected(std::int64_t ddb) {
  return std::string(10, ' ') + "SELECTED " + pad(compound(ddb).alias, 16) + " " + pad(compound(ddb).name, 48) + "\n";
}

std::string componentRows(const std::vector<std::int64_t>& ddbs) {
  std::string text = std::string(5, ' ') + "ALIAS" + std::string(12, ' ') + "NAME" + std::string(29, ' ') +
                     "DDB NUMBER" + "  " + "CAS NUMBER\n";
  for (std::int64_t n : ddbs) {
    const Compound c = compound(n);
    text += std::string(5, ' ') + pad(c.alias, 16) + " " + pad(c.name, 32) + " " + right(n, 6) + std::string(6, ' ') +
            pad(c.cas, 11) + "\n";
  }
  return text;
}

std::string summary(const std::vector<std::int64_t>& ddbs) {
  return lines({"", " THESE COMPONENTS HAVE BEEN SELECTED:", ""}) + componentRows(ddbs);
}

/// The driver's component summary at the end of the session.
std::string sessionSummary(const std::vector<std::int64_t>& ddbs) {
  return lines({"", " COMPONENTS SELECTED FOR THIS SESSION OF TAVRIL:", ""}) + componentRows(ddbs);
}

std::string choiceList(const std::vector<std::int64_t>& ddbs) {
  std::string text = " THERE ARE " + right(static_cast<std::int64_t>(ddbs.size()), 5) + " MATCHING COMPONENTS.\n\n" +
                     "   NO.    ALIAS               NAME\n";
  std::int64_t k = 0;
  for (std::int64_t n : ddbs) {
    text += " " + right(++k, 5) + "    " + pad(compound(n).alias, 16) + "    " + pad(compound(n).name, 48) + "\n";
  }
  return text + " SELECT NO. OF A COMPONENT; ENTER 0 FOR NONE: ";
}

std::string narrow(std::int64_t count) { return " " + right(count, 5) + " MATCHING COMPONENTS. PLEASE NARROW SEARCH.\n"; }

/// Water and ethanol chosen by alias in one pass.
const std::vector<std::string> kWaterAndEthanol{"1", "WATER", "ETHANOL", "", "N"};
std::string waterAndEthanolText() {
  return kMenu + kIntro + prompt("ALIAS") + selected(1) + prompt("ALIAS") + selected(2) + prompt("ALIAS") +
         summary({1, 2}) + kMore;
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
            bannerText() + kMenu + kIntro + a + choiceList({3, 14}) + " BAD INPUT\n" + choiceList({3, 14}) + a +
                choiceList({2, 3, 10, 14}) + selected(10) + a + choiceList({2, 3, 10}) + a + narrow(35) + a +
                choiceList(xa) + a + narrow(21) + a + summary({10}) + kAtLeastTwo + kMenu + kIntro + d +
                "\n * DDB NO.   14 IS NO LONGER USED. IT IS REPLACED BY:    3\n" + selected(3) + d +
                " ERROR: DUPLICATE COMPONENT\n" + d + summary({10, 3}) + kMore + kBankMenu + sessionSummary({10, 3}) +
                kNoData);
  EXPECT_EQ(dir.read("drs.inp"), earlier);
}

TEST(SelectionSession, FewerThanTwoComponents) {
  struct Case {
    std::string name;
    std::vector<std::string> answers;
    std::string expected;  // after the banner
    int status;
  };
  const std::string tooFew =
      "\n YOU MUST SPECIFY AT LEAST TWO COMPONENTS.\n DO YOU WANT TO CONTINUE? ([Y]/N) ";
  const std::string water = kMenu + kIntro + prompt("ALIAS") + selected(1) + prompt("ALIAS") + summary({1}) +
                            kAtLeastTwo + kMenu;
  const std::vector<Case> cases{
      // The program ends the waiting prompt's line when it stops.
      {"one component, 0, then stop", {"1", "WATER", "", "0", "N"}, water + tooFew + "\n", 0},
      {"one component, 0, then go on and add one",
       {"1", "WATER", "", "0", "Y", "name", "ethanol", "", "N", "0"},
       water + tooFew + kMenu + kIntro + prompt("NAME") + selected(2) + prompt("NAME") + summary({1, 2}) + kMore +
           kBankMenu + sessionSummary({1, 2}) + kNoData,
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
       kBankMenu + " FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    0    0   -1   -1   -1    0    2    0    0\n" + kAnother},
      {"missing journal file, for every databank", "vle: {}\n", "journal.dat", {"1", "Y", "3", "N"},
       kBankMenu + " REF & JOURNAL FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    0    2   -1   -1   -1    0    0    0    0\n" + kAnother + kBankMenu +
           " FILE NOT OPEN ERROR\n" + kNoLine + " IOS :    0    2    2   -1   -1   -1    2    2    2    0\n" +
           " REF & JOURNAL FILE NOT OPEN ERROR\n" + kNoLine +
           " IOS :    0    2    2   -1   -1   -1    2    2    2    0\n" + kAnother},
      // ACT has no data file: line 24 is never opened and slot 8 is never reported.
      {"ACT with a missing journal file", "act: {}\n", "journal.dat", {"4", "N"},
       kBankMenu + " REF & JOURNAL FILE NOT OPEN ERROR\n" + kNoLine +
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
