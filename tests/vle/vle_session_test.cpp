// Whole sessions of the VLE search: bounds, listing, selection and the data groups written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"

namespace tavril::testing {
namespace {

// Test components: A = log10 P with B = C = 0 gives a vapour pressure that does not depend on the
// temperature, 24 mmHg for COMPA and 60 mmHg for COMPB (the figures of the bound cases).
const std::string kComponents = R"(
components:
  - {ddb: 1, number: 9, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A,
     antoine1: {a: 1.3802112417116059, b: 0, c: 0}}
  - {ddb: 2, number: 9, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B,
     antoine1: {a: 1.7781512503836436, b: 0, c: 0}}
  - {ddb: 3, number: 9, alias: COMPC, formula: CC, cas: 3-00-3, name: COMPONENT C}
  - {ddb: 4, number: 9, alias: COMPD, formula: CD, cas: 4-00-4, name: COMPONENT D}
  - {ddb: 5, number: 9, alias: COMPE, formula: CE, cas: 5-00-5, name: COMPONENT E}
journals:
  - {number: 1, name: "J. TEST"}
)";

const std::string kReferences = R"(
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
)";

/// Answers that choose the given DDB numbers and end the selection.
std::vector<std::string> choose(const std::vector<std::string>& ddb) {
  std::vector<std::string> a{"3"};
  a.insert(a.end(), ddb.begin(), ddb.end());
  a.push_back("");
  a.push_back("N");
  return a;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// The text between the first occurrence of `from` (included) and the next occurrence of `to` after it
/// (included).
std::string slice(const std::string& text, const std::string& from, const std::string& to) {
  auto a = text.find(from);
  if (a == std::string::npos) return "<no " + from + ">";
  auto b = text.find(to, a);
  if (b == std::string::npos) return text.substr(a);
  return text.substr(a, b + to.size() - a);
}

/// Each line padded to 80 characters, as the copy of the scratch file writes them.
std::string padded(const std::vector<std::string>& l) {
  std::string text;
  for (auto line : l) {
    line.resize(80, ' ');
    text += line + "\n";
  }
  return text;
}

const std::string kBounds =
    " MAXIMUM PRESSURE (MM HG) ? (RETURN FOR NONE)  \n"
    " MINIMUM PRESSURE (MM HG) ? (RETURN FOR NONE)  \n"
    " MAXIMUM TEMPERATURE (C) ? (RETURN FOR NONE)  \n"
    " MINIMUM TEMPERATURE (C) ? (RETURN FOR NONE) \n";

const std::string kVleHeading = lines({
    " ",
    "        DATA     NO.      AT CONSTANT            DATA RANGE          DDB SYSTEM",
    "  NO.   TYPE   POINTS   T[C] OR P[MMHG]        P[MMHG] OR T[C]           NO. ",
    " ----   -----  ------   ---------------   -------------------------  ----------"});

const std::string kPrompt = " ENTER NO. SEPARATED BY BLANK TO SELECT; ALL FOR ALL; RETURN FOR NONE; X TO EXIT\n";

TEST(VleSession, AntoineBoundTestAndDataGroup) {
  TempDir dir;
  buildBank(dir, kComponents + "vle:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1,
       points: [[0.1, 0.3, 100.0], [0.2, 0.5, 150.0]]}
)");
  // First search: a maximum pressure of 100 mmHg lets the set through (24 and 60 mmHg at 25 C);
  // the second search, with 50 mmHg, finds nothing.
  RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{"1", "100", "", "", "", "1", "Y", "1",
                                                                             "50", "", "", "", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string first = slice(r.output, " MAXIMUM PRESSURE", "WRITTEN TO FILE.\n");
  EXPECT_EQ(first, kBounds + lines({" TOTAL OF     1 VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED",
                                    "",
                                    " THERE ARE   1 DATA SET(S) FOR:",
                                    "",
                                    "     ALIAS            NAME                             DDB NUMBER",
                                    "     COMPA            COMPONENT A                           1",
                                    "     COMPB            COMPONENT B                           2",
                                    "",
                                    " SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE"}) +
                       kVleHeading +
                       lines({"   1    X Y P     2      T =     25.00     P =   100.00 -   150.00         1"}) +
                       kPrompt +
                       lines({"", " TOTAL OF     1 VLE DATA SET(S) FOUND IN DDB ",
                              "              1 DATA SET(S) WRITTEN TO FILE."}));
  const std::string second = slice(r.output.substr(r.output.find("WRITTEN TO FILE.")), " MAXIMUM PRESSURE",
                                   "WRITTEN TO FILE.\n");
  EXPECT_EQ(second, kBounds + lines({" NO VLE DATA FOUND FOR COMPONENTS SPECIFIED", "",
                                     " TOTAL OF     0 VLE DATA SET(S) FOUND IN DDB ",
                                     "              0 DATA SET(S) WRITTEN TO FILE."}));

  const std::string drs = dir.read("drs.inp");
  // Components with a positive number column get no PROP-DATA block.
  EXPECT_EQ(slice(drs, "COMPONENTS  C1", ";--"), "COMPONENTS  C1  COMPA           / C2  COMPB                                   \n;\n;--");
  EXPECT_EQ(drs.substr(drs.find(";--")),
            lines({";--------------------- VLE DATA ----------------------", ";",
                   "; NUMBER OF VLE DATA SET(S) SELECTED =    1"}) +
                padded({";",
                        "; VLE DATA: DDB SYSTEM NO.=     1; BINARY     XYP DATA AT FIXED T",
                        "; REF: AUTHOR A.,",
                        ";      J. TEST 1 (2000) 1-2",
                        ";   C1  =   1 COMPA            COMPONENT A",
                        ";   C2  =   2 COMPB            COMPONENT B",
                        "DATA-GROUP VLE1",
                        "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                        "  SYSTEM-DEF  TPXY  C1  C2",
                        ";              T C       P MMHG     XC1      YC1",
                        "  DATA   1     25.000    100.000  0.10000  0.30000/",
                        "         2     25.000    150.000  0.20000  0.50000"}) +
                lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"}));
}

TEST(VleSession, RowLayoutsOfEveryKindAndSize) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "vle:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], kind: 3, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
    - {components: [1, 2], kind: 5, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 0.0]]}
    - {components: [2, 1], kind: 7, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
    - {components: [1, 2], kind: 8, fixed: 760.0, reference: 1, points: [[0.1, 0.3, 80.5]]}
    - {components: [1, 2], kind: 9, reference: 1, points: [[0.1, 0.3, 700.0, 70.0], [0.2, 0.4, 710.0, 75.0]]}
    - {components: [1, 2, 3], kind: 2, fixed: 760.0, reference: 1, points: [[0.1, 0.3, 0.2, 0.4, 80.0]]}
    - {components: [1, 2, 3, 4], kind: 1, fixed: 298.15, reference: 1,
       points: [[0.1, 0.4, 0.2, 0.5, 0.3, 0.6, 100.0]]}
    - {components: [1, 2], kind: 6, fixed: 760.0, reference: 1, points: [[0.1, 0.3, 0.0]]}
)");
  RunResult r = runTavril(dir, choose({"1", "2", "3", "4"}) +
                                   std::vector<std::string>{"1", "", "", "", "", "", "", "ALL", "ALL", "ALL", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  // Kind 6 is never found; the other seven fall into three component-set groups.
  EXPECT_NE(r.output.find(" TOTAL OF     7 VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n"), std::string::npos);
  EXPECT_NE(r.output.find(lines({"   5    X YTP     2      T =     70.00     P =   700.00 -   710.00         5"})),
            std::string::npos)
      << r.output;
  const std::string drs = dir.read("drs.inp");
  auto after = [&](const std::string& marker, int count) {
    std::string text;
    auto at = drs.find(marker);
    if (at == std::string::npos) return std::string("<no ") + marker + ">";
    for (int i = 0; i < count; ++i) {
      auto end = drs.find('\n', at);
      text += drs.substr(at, end + 1 - at);
      at = end + 1;
    }
    return text;
  };
  EXPECT_EQ(after("DATA-GROUP VLE1 ", 5),
            padded({"DATA-GROUP VLE1", "  IN-UNITS SI  TEMP=C  PRES=MMHG", "  SYSTEM-DEF  TPXY  C1  C2",
                    ";              T C       P MMHG     XC1      YC1",
                    "  DATA   1     25.000    100.000  0.10000    *"}));
  EXPECT_EQ(after("DATA-GROUP VLE2 ", 5).substr(4 * 81),
            padded({"  DATA   1     25.000      *      0.10000  0.30000"}));
  EXPECT_EQ(after("DATA-GROUP VLE3 ", 5).substr(2 * 81),
            padded({"  SYSTEM-DEF  TPXY  C2  C1", ";              T C       P MMHG     XC2      YC2",
                    "  DATA   1     25.000    100.000    *      0.30000"}));
  EXPECT_EQ(after("DATA-GROUP VLE4 ", 5).substr(4 * 81),
            padded({"  DATA   1     80.500    760.000    *      0.30000"}));
  EXPECT_EQ(after("DATA-GROUP VLE5 ", 6).substr(4 * 81),
            padded({"  DATA   1     70.000    700.000  0.10000  0.30000/", "         2     75.000    710.000  0.20000  0.40000"}));
  EXPECT_EQ(after("; VLE DATA: DDB SYSTEM NO.=     5", 1), padded({"; VLE DATA: DDB SYSTEM NO.=     5; BINARY     TPXYDATA AT FIXED T"}));
  EXPECT_EQ(after("DATA-GROUP VLE6 ", 5).substr(2 * 81),
            padded({"  SYSTEM-DEF  TPXY  C1  C2  C3",
                    ";              T C       P MMHG     XC1      XC2      YC1      YC2",
                    "  DATA   1     80.000    760.000  0.10000  0.20000  0.30000  0.40000"}));
  EXPECT_EQ(after("DATA-GROUP VLE7 ", 5).substr(2 * 81),
            padded({"  SYSTEM-DEF  TPXY  C1  C2  C3  C4",
                    ";              T C       P MMHG     XC1     XC2     XC3     YC1     YC2     YC3",
                    "  DATA  1     25.000    100.000  0.1000  0.2000  0.3000  0.4000  0.5000  0.6000"}));
  EXPECT_NE(drs.find("; NUMBER OF VLE DATA SET(S) SELECTED =    7\n"), std::string::npos);
}

TEST(VleSession, PagingAndSelectionAnswers) {
  TempDir dir;
  std::string sets;
  for (int i = 0; i < 30; ++i) {
    sets += "    - {components: [1, 2], kind: 2, fixed: 760.0, reference: 1, points: [[0.5, 0.5, " +
            std::to_string(50 + i) + ".0]]}\n";
  }
  buildBank(dir, kComponents + "vle:\n" + kReferences + "  datasets:\n" + sets);
  // Page 1 (rows 1-10): 12 is not on the page, then "3 1 3"; page 2 (11-29): ALL; page 3 (30): X.
  RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{"1", "", "", "", "", "12", "3 1 3", "ALPHA",
                                                                             "all", "x", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(kPrompt + " NO.  12 IS NOT IN THE DATA SET LIST, SELECT AGAIN\n" + kPrompt +
                          " NO.   3 WAS SELECTED TWICE; SECOND ONE IGNORED.\n" + kVleHeading),
            std::string::npos)
      << r.output;
  // The second page shows rows 11 to 29, the third row 30; "ALPHA" repeats the prompt alone.
  EXPECT_NE(r.output.find("  29    X Y T     1      P =    760.00     T =    78.00 -    78.00        29\n" + kPrompt +
                          kPrompt + kVleHeading +
                          "  30    X Y T     1      P =    760.00     T =    79.00 -    79.00        30\n" + kPrompt),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" TOTAL OF    30 VLE DATA SET(S) FOUND IN DDB \n             21 DATA SET(S) WRITTEN TO FILE.\n"),
            std::string::npos);
  const std::string drs = dir.read("drs.inp");
  // Written in the order chosen: 3, 1, then 11 to 29.
  const auto p3 = drs.find("DDB SYSTEM NO.=     3;");
  const auto p1 = drs.find("DDB SYSTEM NO.=     1;");
  const auto p11 = drs.find("DDB SYSTEM NO.=    11;");
  ASSERT_NE(p3, std::string::npos);
  EXPECT_LT(p3, p1);
  EXPECT_LT(p1, p11);
  EXPECT_NE(drs.find("DATA-GROUP VLE21 "), std::string::npos);
  EXPECT_EQ(drs.find("DATA-GROUP VLE22 "), std::string::npos);
}

TEST(VleSession, SecondSearchContinuesGroupNumbersAndNoneSelectedWritesNothing) {
  TempDir dir;
  buildBank(dir, kComponents + "vle:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], kind: 2, fixed: 760.0, reference: 1, points: [[0.5, 0.5, 50.0]]}
    - {components: [2, 1], kind: 2, fixed: 760.0, reference: 1, points: [[0.5, 0.5, 60.0]]}
)");
  RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{
                                   "1", "", "", "", "", "ALL", "Y", "1", "", "", "", "", "", "Y", "1", "", "", "", "",
                                   "2", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string drs = dir.read("drs.inp");
  // Three searches: two groups, none, then one that is number 3.
  EXPECT_NE(drs.find("DATA-GROUP VLE2 "), std::string::npos);
  EXPECT_NE(drs.find("DATA-GROUP VLE3 "), std::string::npos);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (auto at = drs.find(what); at != std::string::npos; at = drs.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(";--------------------- VLE DATA ----------------------\n"), 2);
  EXPECT_NE(drs.find("; NUMBER OF VLE DATA SET(S) SELECTED =    1\n"), std::string::npos);
  EXPECT_NE(r.output.find("    VLE             6            3\n"), std::string::npos) << r.output;
}

TEST(VleSession, DamagedDataSetsAreRefusedWithOneLine) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "vle:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2, 3, 4, 5], kind: 1, fixed: 298.15, reference: 1,
       points: [[0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 100.0]]}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]],
       header: {points: 2000}}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
truncate: {vle.sys: 3}
)");
  RunResult r = runTavril(dir, choose({"1", "2", "3", "4", "5"}) +
                                   std::vector<std::string>{"1", "", "", "", "", "", "", "1", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string boundsWithoutEnd = kBounds.substr(0, kBounds.size() - 1);
  EXPECT_NE(r.output.find(boundsWithoutEnd + lines({" * VLE DATA SET     1 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                                           " * VLE DATA SET     2 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                                           " * VLE SYSTEM FILE ENDS AT RECORD       4; LATER DATA SETS ARE NOT SEARCHED",
                                           "",
                                           " TOTAL OF     1 VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED"})),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" TOTAL OF     1 VLE DATA SET(S) FOUND IN DDB \n              1 DATA SET(S) WRITTEN TO FILE.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tavril::testing

namespace tavril::testing {
namespace {

TEST(VleSession, FoundListCapacity) {
  for (int sets : {2000, 2001}) {
    SCOPED_TRACE(sets);
    TempDir dir;
    std::string yaml = kComponents + "vle:\n" + kReferences + "  datasets:\n";
    for (int i = 0; i < sets; ++i) {
      yaml += "    - {components: [1, 2], kind: 2, fixed: 760.0, reference: 1, points: [[0.5, 0.5, 50.0]]}\n";
    }
    buildBank(dir, yaml);
    RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{"1", "", "", "", "", "X", "N", "N", "N"});
    ASSERT_EQ(r.status, 0);
    const std::string limit = lines({"", " THE MAXIMUM NUMBER OF DATA SETS ALLOWED IS 2000",
                                     " THE REMAINING DATA SETS ARE IGNORED."});
    EXPECT_EQ(r.output.find(limit) != std::string::npos, sets == 2001);
    EXPECT_NE(r.output.find(" TOTAL OF  2000 VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n"), std::string::npos);
    EXPECT_NE(r.output.find(" TOTAL OF  2000 VLE DATA SET(S) FOUND IN DDB \n              0 DATA SET(S) WRITTEN TO FILE.\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tavril::testing
