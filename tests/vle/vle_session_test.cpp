// Whole sessions of the VLE search: bounds, listing, selection and the data groups written.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"
#include "support/text_columns.h"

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

const std::string kBounds = boundPrompts(true) + "\n";

const std::string kVleHeading = lines({
    " ",
    "        DATA     NO.      AT CONSTANT            DATA RANGE          DDB SYSTEM",
    "  NO.   TYPE   POINTS   T[C] OR P[MMHG]        P[MMHG] OR T[C]           NO. ",
    " ----   -----  ------   ---------------   -------------------------  ----------"});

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
                       kSelectPrompt +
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

// Bounds against estimates from published Antoine constants (log10 P[mmHg] = A - B/(C + t[C]), converted
// from Poling, Prausnitz and O'Connell, The Properties of Gases and Liquids, 5th ed. (2001)):
//   ethanol A = 8.21185, B = 1648.220, C = 230.918;  water A = 7.99074, B = 1687.537, C = 230.170.
// Data set 1, isothermal at 303.15 K: t = 303.15 - 273.1499938964844 (the 4-byte 273.15) = 30.0000061 C;
//   P(ethanol) = 10^(8.21185 - 1648.220/260.918006) = 78.4958 mmHg,
//   P(water)   = 10^(7.99074 - 1687.537/260.170006) = 31.9488 mmHg.
// Data set 2, isobaric at 760 mmHg (log10 760 = 2.8808136):
//   T(ethanol) = 1648.220/(8.21185 - 2.8808136) - 230.918 = 78.2564 C,
//   T(water)   = 1687.537/(7.99074 - 2.8808136) - 230.170 = 100.0768 C
//   (with +C in place of -C they would be 540.09 and 560.42 C).
// Points: ethanol (1) + water (2), three of the published points of each set.
//   Set 1: Pemberton, R. C.; Mash, C. J. J. Chem. Thermodyn. 10 (1978) 867-888, at 303.15 K; P in kPa
//   times 7.500617 mmHg/kPa, to 0.001 mmHg (4.413, 9.663 and 10.473 kPa).
//   Set 2: Rieder, R. M.; Thompson, A. R. Ind. Eng. Chem. 41 (1949) 2905-2908, at 760 mmHg; T/K - 273.15
//   (372.45, 353.15 and 351.45 K).
/// The two published ethanol-water sets (Pemberton and Mash 1978 at 30 C, Rieder and Thompson 1949 at
/// 760 mmHg), ethanol with its Antoine constants, water with the line given ("" for none).
void buildEthanolWaterBank(const TempDir& dir, const std::string& waterAntoine) {
  buildBank(dir, R"(
components:
  - {ddb: 1, number: 9, alias: WATER, formula: H2O, cas: 7732-18-5, name: WATER)" + waterAntoine + R"(}
  - {ddb: 2, number: 9, alias: ETHANOL, formula: C2H6O, cas: 64-17-5, name: ETHANOL,
     antoine1: {a: 8.21185, b: 1648.220, c: 230.918, tmin: 3, tmax: 96}}
journals:
  - {number: 1, name: "J. CHEM. THERMODYN."}
  - {number: 2, name: "IND. ENG. CHEM."}
vle:
  references:
    - {number: 1, journal: 1, text: "PEMBERTON R.C., MASH C.J.@ 10 (1978) 867-888"}
    - {number: 2, journal: 2, text: "RIEDER R.M., THOMPSON A.R.@ 41 (1949) 2905-2908"}
  datasets:
    - {components: [2, 1], kind: 1, fixed: 303.15, reference: 1,
       points: [[0.00435, 0.0412, 33.100], [0.50492, 0.6797, 72.478], [0.98153, 0.9819, 78.554]]}
    - {components: [2, 1], kind: 2, fixed: 760.0, reference: 2,
       points: [[0.0028, 0.032, 99.30], [0.506, 0.661, 80.00], [0.917, 0.906, 78.30]]}
)");
}

/// The listing rows of the two sets, behind their row numbers.
std::string isothermal(const std::string& row) {
  return row + "    X Y P     3      T =     30.00     P =    33.10 -    78.55         1\n";
}
std::string isobaric(const std::string& row) {
  return row + "    X Y T     3      P =    760.00     T =    78.30 -    99.30         2\n";
}

struct BoundCase {
  const char* what;
  std::vector<std::string> bounds;  // maximum and minimum pressure, maximum and minimum temperature
  std::string rows;                 // the listing rows, "" when nothing is found
};

/// Runs a VLE search of the pair with each case's bounds and compares the console from the bound
/// prompts to the search's summary.
void expectBoundListings(const TempDir& dir, const std::vector<BoundCase>& cases) {
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> answers = choose({"1", "2"}) + std::vector<std::string>{"1"} + c.bounds;
    if (!c.rows.empty()) answers.push_back("");
    RunResult r = runTavril(dir, answers + std::vector<std::string>{"N", "N", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    const int found = static_cast<int>(std::count(c.rows.begin(), c.rows.end(), '\n'));
    const std::string summary = lines({"", " TOTAL OF     " + std::to_string(found) + " VLE DATA SET(S) FOUND IN DDB ",
                                       "              0 DATA SET(S) WRITTEN TO FILE."});
    const std::string expected =
        found == 0 ? kBounds + lines({" NO VLE DATA FOUND FOR COMPONENTS SPECIFIED"}) + summary
                   : kBounds +
                         lines({" TOTAL OF     " + std::to_string(found) + " VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED",
                                "", " THERE ARE   " + std::to_string(found) + " DATA SET(S) FOR:", "",
                                "     ALIAS            NAME                             DDB NUMBER",
                                "     ETHANOL          ETHANOL                               2",
                                "     WATER            WATER                                 1", "",
                                " SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE"}) +
                         kVleHeading + c.rows + kSelectPrompt + summary;
    EXPECT_EQ(slice(r.output, " MAXIMUM PRESSURE", "WRITTEN TO FILE.\n"), expected);
  }
}

TEST(VleSession, BoundsAgainstPublishedAntoineConstants) {
  TempDir dir;
  buildEthanolWaterBank(dir, ",\n     antoine1: {a: 7.99074, b: 1687.537, c: 230.170, tmin: 0, tmax: 200}");
  expectBoundListings(dir, {
      {"maximum pressure at the isobaric set's 760 mmHg: inclusive", {"760", "", "", ""},
       isothermal("   1") + isobaric("   2")},
      {"maximum pressure between the isothermal estimates", {"78.4", "", "", ""}, ""},
      {"minimum pressure below both isothermal estimates", {"", "30", "", ""}, isothermal("   1") + isobaric("   2")},
      {"minimum pressure between the isothermal estimates", {"", "50", "", ""}, isobaric("   1")},
      {"maximum temperature just above water's 100.077 C", {"", "", "100.1", ""},
       isothermal("   1") + isobaric("   2")},
      {"maximum temperature between the isobaric estimates", {"", "", "100", ""}, isothermal("   1")},
      {"minimum temperature just below ethanol's 78.256 C", {"", "", "", "78.2"}, isobaric("   1")},
      {"minimum temperature between the isobaric estimates", {"", "", "", "78.3"}, ""},
  });
}

// The same two published sets, water without Antoine constants: the bounds are tested
// against the data blocks' own values (set 1 at 30.00 C with pressures 33.100 to 78.554 mmHg, set 2 at
// 760 mmHg with temperatures 78.30 to 99.30 C) instead of letting every set through.
TEST(VleSession, BoundsWithoutAntoineConstantsAreTestedOnTheDataBlock) {
  TempDir dir;
  buildEthanolWaterBank(dir, "");
  expectBoundListings(dir, {
      {"maximum pressure at the isobaric set's 760 mmHg: inclusive", {"760", "", "", ""},
       isothermal("   1") + isobaric("   2")},
      {"maximum pressure above set 1's highest 78.554 mmHg", {"78.6", "", "", ""}, isothermal("   1")},
      {"maximum pressure below it", {"78.5", "", "", ""}, ""},
      {"minimum pressure above set 1's lowest 33.1 mmHg", {"", "40", "", ""}, isobaric("   1")},
      {"maximum temperature of 50 C: set 2 is measured up to 99.3 C", {"", "", "50", ""}, isothermal("   1")},
      {"maximum temperature above set 2's highest", {"", "", "99.4", ""}, isothermal("   1") + isobaric("   2")},
      {"minimum temperature below set 2's lowest 78.3 C, above set 1's 30 C", {"", "", "", "78.2"}, isobaric("   1")},
      {"minimum temperature above set 2's lowest", {"", "", "", "78.4"}, ""},
  });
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
  EXPECT_NE(r.output.find(kSelectPrompt + " NO.  12 IS NOT IN THE DATA SET LIST, SELECT AGAIN\n" + kSelectPrompt +
                          " NO.   3 WAS SELECTED TWICE; SECOND ONE IGNORED.\n" + kVleHeading),
            std::string::npos)
      << r.output;
  // The second page shows rows 11 to 29, the third row 30; "ALPHA" repeats the prompt alone.
  EXPECT_NE(r.output.find("  29    X Y T     1      P =    760.00     T =    78.00 -    78.00        29\n" +
                          kSelectPrompt + kSelectPrompt + kVleHeading +
                          "  30    X Y T     1      P =    760.00     T =    79.00 -    79.00        30\n" +
                          kSelectPrompt),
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

/// A decimal number of `decimals` places written from its value in units of the last place, e.g.
/// decimalText(1001, 4) == "0.1001".
std::string decimalText(std::int64_t units, int decimals) {
  std::string digits = std::to_string(units);
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return digits;
}

// The largest block the storage holds, a quaternary TPXY set of 150 points (16 words a point, 2410 words
// from word 1: ten records), and a binary set of 45 points (280 words) that starts 6 words before the end
// of record 10, so that it needs records 10 to 12 although it is shorter than two records. The points are
// test patterns, not measured data: every value has exactly the decimals of its row field, so the row
// shows the decimal text of the source (a 4-byte real lies far closer to it than half a unit of the last
// place). Every row of both data groups is compared.
TEST(VleSession, LargeBlocksAreReadWhole) {
  // Quaternary point p: x(j) = 0.j000 + p/10000, y(j) = 0.(j+3)000 + p/10000, P = 500 + 1.25 p mmHg
  // (value 1), T = 40 + 0.25 p C (value 2).
  // Binary point p: x = 0.02 p, y = 0.02 p + 0.05, P = 200 + 2.5 p mmHg at 323.15 K.
  auto quaternaryX = [](int p, int j) { return decimalText(1000 * j + p, 4); };
  auto quaternaryP = [](int p) { return decimalText(500000 + 1250 * p, 3); };
  auto quaternaryT = [](int p) { return decimalText(40000 + 250 * p, 3); };
  auto binaryX = [](int p) { return decimalText(2000 * p, 5); };
  auto binaryY = [](int p) { return decimalText(2000 * p + 5000, 5); };
  auto binaryP = [](int p) { return decimalText(200000 + 2500 * p, 3); };

  std::string quaternary;
  for (int p = 1; p <= 150; ++p) {
    quaternary += std::string(p > 1 ? ", " : "") + "[";
    for (int j = 1; j <= 3; ++j) quaternary += quaternaryX(p, j) + ", " + quaternaryX(p, j + 3) + ", ";
    quaternary += quaternaryP(p) + ", " + quaternaryT(p) + "]";
  }
  std::string binary;
  for (int p = 1; p <= 45; ++p) {
    binary += std::string(p > 1 ? ", " : "") + "[" + binaryX(p) + ", " + binaryY(p) + ", " + binaryP(p) + "]";
  }
  TempDir dir;
  // The test patterns are no mixtures (their y add up to 1.5, their pressures match no component's
  // vapour pressure): the builder's checks are told so.
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "vle:\n" + kReferences + "  datasets:\n" +
                     "    - {components: [1, 2, 3, 4], kind: 9, reference: 1, points: [" + quaternary + "]}\n" +
                     "    - {components: [1, 2], kind: 1, fixed: 323.15, reference: 1, pointer: 2555, points: [" + binary +
                     "]}\n");
  RunResult r = runTavril(dir, choose({"1", "2", "3", "4"}) +
                                   std::vector<std::string>{"1", "", "", "", "", "", "", "ALL", "ALL", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The listing's ranges run over all points: P 501.25 to 687.50 and T from 40.25; P 202.50 to 312.50.
  EXPECT_NE(r.output.find(lines({"   1    X YTP   150      T =     40.25     P =   501.25 -   687.50         1"}) +
                          kSelectPrompt),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(lines({"   1    X Y P    45      T =     50.00     P =   202.50 -   312.50         2"}) +
                          kSelectPrompt),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" TOTAL OF     2 VLE DATA SET(S) FOUND IN DDB \n              2 DATA SET(S) WRITTEN TO FILE.\n"),
            std::string::npos);

  std::vector<std::string> groups{";",
                                  "; VLE DATA: DDB SYSTEM NO.=     1; QUATERNARY TPXYDATA AT FIXED T",
                                  "; REF: AUTHOR A.,",
                                  ";      J. TEST 1 (2000) 1-2",
                                  ";   C1  =   1 COMPA            COMPONENT A",
                                  ";   C2  =   2 COMPB            COMPONENT B",
                                  ";   C3  =   3 COMPC            COMPONENT C",
                                  ";   C4  =   4 COMPD            COMPONENT D",
                                  "DATA-GROUP VLE1",
                                  "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                                  "  SYSTEM-DEF  TPXY  C1  C2  C3  C4",
                                  ";              T C       P MMHG     XC1     XC2     XC3     YC1     YC2     YC3"};
  // Row: 2X, A4, I3, then T and P (1X,F10.3 each), three x and three y (1X,F7.4 each), "/" or blank.
  for (int p = 1; p <= 150; ++p) {
    std::string row = "  " + std::string(p == 1 ? "DATA" : "    ") + right(std::to_string(p), 3) + " " +
                      right(quaternaryT(p), 10) + " " + right(quaternaryP(p), 10);
    for (int j = 1; j <= 6; ++j) row += " " + right(quaternaryX(p, j), 7);
    groups.push_back(row + (p < 150 ? "/" : " "));
  }
  groups.insert(groups.end(), {";",
                               "; VLE DATA: DDB SYSTEM NO.=     2; BINARY     XYP DATA AT FIXED T",
                               "; REF: AUTHOR A.,",
                               ";      J. TEST 1 (2000) 1-2",
                               ";   C1  =   1 COMPA            COMPONENT A",
                               ";   C2  =   2 COMPB            COMPONENT B",
                               "DATA-GROUP VLE2",
                               "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                               "  SYSTEM-DEF  TPXY  C1  C2",
                               ";              T C       P MMHG     XC1      YC1"});
  // Row: 2X, A4, I4, T (323.15 K - 273.15 = 50.000) and P (1X,F10.3), x and y (1X,F8.5), "/" or blank.
  for (int p = 1; p <= 45; ++p) {
    groups.push_back("  " + std::string(p == 1 ? "DATA" : "    ") + right(std::to_string(p), 4) + "     50.000 " +
                     right(binaryP(p), 10) + " " + right(binaryX(p), 8) + " " + right(binaryY(p), 8) +
                     (p < 45 ? "/" : " "));
  }
  const std::string drs = dir.read("drs.inp");
  EXPECT_EQ(drs.substr(std::min(drs.size(), drs.find(";--"))),
            lines({";--------------------- VLE DATA ----------------------", ";",
                   "; NUMBER OF VLE DATA SET(S) SELECTED =    2"}) +
                padded(groups) + lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"}));
}

// Data set 1 has more components than the storage holds, data set 2 a header that announces 2000 points;
// data set 4's block (words 241 to 268) is cut by the end of the data file after record 1, in its second
// point; data set 5 lies behind the end of the system file.
TEST(VleSession, DamagedDataSetsAreRefusedWithOneLine) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "vle:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2, 3, 4, 5], kind: 1, fixed: 298.15, reference: 1,
       points: [[0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 100.0]]}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]],
       header: {points: 2000}}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, pointer: 241,
       points: [[0.1, 0.3, 100.0], [0.2, 0.5, 150.0], [0.3, 0.6, 200.0]]}
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
truncate: {vle.sys: 4, vle.dat: 1}
)");
  RunResult r = runTavril(dir, choose({"1", "2", "3", "4", "5"}) +
                                   std::vector<std::string>{"1", "", "", "", "", "", "", "1", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string boundsWithoutEnd = kBounds.substr(0, kBounds.size() - 1);
  EXPECT_NE(r.output.find(boundsWithoutEnd + lines({" * VLE DATA SET     1 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                                           " * VLE DATA SET     2 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                                           " * VLE DATA SET     4 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                                           " * VLE SYSTEM FILE ENDS AT RECORD       5; LATER DATA SETS ARE NOT SEARCHED",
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

namespace tavril::testing {
namespace {

/// The processors this test may run on, as taskset names them.
std::vector<std::string> usableCpus() {
  std::vector<std::string> cpus;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(std::to_string(cpu));
  }
  return cpus;
}

/// The references the data sets of the bank below cite: data sets 3q to 3q + 2 cite
/// kCited[q % 8]. Reference 1 is sound, 2 has no "@", 3 names a journal that does not exist, 4 is an
/// entry not used, 0 cites none and 99 lies beyond the reference file.
const std::vector<int> kCited = {1, 0, 2, 1, 3, 4, 99, 1};
int citedBy(int dataSet) { return kCited[static_cast<std::size_t>((dataSet - 1) / 3) % kCited.size()]; }

/// 300 binary data sets of every kind and of 1 to 45 points (data set k has 1 + (k - 1) % 45), all
/// found by one search for components 1 and 2, and the answers that write them all.
class VleManyGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string yaml = "deliberate_faults: true\n" + kComponents + R"(vle:
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
    - {number: 2, journal: 1, text: "AUTHOR B. WITHOUT A JOURNAL PLACE"}
    - {number: 3, journal: 9, text: "AUTHOR C.@ 3 (2003) 3"}
    - {number: 4, journal: 0, text: "NOT USED"}
  datasets:
)";
    const std::vector<int> kinds = {1, 2, 3, 4, 5, 7, 8, 9};
    for (int k = 1; k <= 300; ++k) {
      const int kind = kinds[static_cast<std::size_t>(k - 1) % kinds.size()];
      std::string points;
      for (int p = 0; p < 1 + (k - 1) % 45; ++p) {
        const std::string x = decimalText(100 + 13 * p % 800, 4);
        const std::string y = decimalText(150 + 11 * p % 800, 4);
        points += std::string(p == 0 ? "" : ", ") + "[" + x + ", " + y + ", " + std::to_string(100 + p) + ".5" +
                  (kind == 9 ? ", " + std::to_string(40 + p) + ".25" : "") + "]";
      }
      yaml += "    - {components: [" + std::string(k % 5 == 1 ? "2, 1" : "1, 2") + "], kind: " + std::to_string(kind) +
              ", fixed: " + (kind % 2 != 0 ? "298.15" : "760.0") + ", reference: " + std::to_string(citedBy(k)) +
              ", points: [" + points + "]}\n";
    }
    buildBank(dir, yaml);
    // One listing of 300 rows: 10 on the first page, 19 on each of the 16 further ones.
    Answers answers = choose({"1", "2"}) + Answers{"1", "", "", "", ""};
    for (int page = 0; page < 17; ++page) answers.push_back("ALL");
    std::string input;
    for (const std::string& a : answers + Answers{"N", "N", "N"}) input += a + "\n";
    dir.write("answers.txt", input);
  }
  /// Runs the session, on the given processors (all for none) and after the shell command `before`.
  RunResult run(const std::string& cpuList, const std::string& before = "") const {
    const std::string taskset = cpuList.empty() ? "" : "taskset -c " + cpuList + " ";
    const std::string program = before.empty() ? "'" TAVRIL_BIN "'" : "sh -c '" + before + "; exec \"$0\"' '" TAVRIL_BIN "'";
    return runCommand(taskset + "timeout 60 " + program + " < answers.txt", dir.path());
  }
  /// The processors to run on: one, two, and all the test may use.
  std::vector<std::string> cpuLists() const {
    const std::vector<std::string> cpus = usableCpus();
    if (cpus.empty()) return {""};
    return {cpus[0], cpus.size() > 1 ? cpus[0] + "," + cpus[1] : cpus[0], ""};
  }
  TempDir dir;
};

/// How often a text occurs in another.
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The console lines a data set's reference lookup writes.
int messagesOf(int dataSet) {
  const int cited = citedBy(dataSet);
  return cited == 0 || cited == 2 || cited == 3 || cited == 4 ? 1 : 0;
}

// The data groups are formatted on as many worker threads as the session has processors, and the
// scratch lines turned into DRS lines likewise: on one processor, on two and on all the test may use,
// the console and the DRS input file are the same byte for byte.
TEST_F(VleManyGroups, TheSessionIsTheSameOnOneProcessorAndOnMany) {
  if (runCommand("command -v taskset").status != 0) GTEST_SKIP() << "taskset is not at hand";
  std::vector<std::pair<std::string, std::string>> runs;  // console and DRS input file
  for (const std::string& cpuList : cpuLists()) {
    SCOPED_TRACE(cpuList.empty() ? "every processor" : "processors " + cpuList);
    const RunResult r = run(cpuList);
    ASSERT_EQ(r.status, 0) << r.output;
    runs.emplace_back(maskDates(r.output), maskDates(dir.read("drs.inp")));
  }
  for (std::size_t i = 1; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first, runs[0].first);
    EXPECT_EQ(runs[i].second, runs[0].second);
  }
  // Every data set is written, and those that cite a damaged reference come with their console line:
  // 39 cite none and 36 an entry not used, 39 one without "@", 36 a journal that does not exist and
  // 36 one beyond the file; 114 cite the sound reference.
  const std::string& console = runs[0].first;
  const std::string& drs = runs[0].second;
  EXPECT_NE(console.find(" TOTAL OF   300 VLE DATA SET(S) FOUND IN DDB \n            300 DATA SET(S) WRITTEN TO FILE.\n"),
            std::string::npos)
      << console;
  EXPECT_NE(drs.find("DATA-GROUP VLE300 "), std::string::npos);
  EXPECT_EQ(occurrences(console, "    ** NOT USED **\n"), 39 + 36);
  EXPECT_EQ(occurrences(console, " **** NO \"@\" FOUND\n"), 39);
  EXPECT_EQ(occurrences(console, "  WRONG JOURNAL CITATION NUMBER\n"), 36);
  EXPECT_EQ(occurrences(drs, "; REF: AUTHOR A.,"), 114);
  EXPECT_EQ(occurrences(drs, "; REF: REFERENCE NUMBER TO LARGE MAXMIUN :"), 36);
}

// The DRS input file reaches the file size limit (256 KiB) while the data groups are copied into it:
// the run ends at the write that goes past it, after the console lines of every data group's reference
// lookup (the data groups were all prepared, formatted and collected before the copy), and the previous
// DRS input file stays whole, with nothing left beside it, on one processor as on many.
TEST_F(VleManyGroups, ADrsInputFileThatCannotTakeTheDataGroupsEndsTheRunAfterTheLinesOfEveryGroup) {
  if (runCommand("command -v taskset").status != 0) GTEST_SKIP() << "taskset is not at hand";
  const RunResult whole = run("");
  ASSERT_EQ(whole.status, 0) << whole.output;
  const std::string wholeDrs = maskDates(dir.read("drs.inp"));
  constexpr std::size_t kLimit = 256 * 1024;
  ASSERT_GT(wholeDrs.size(), 2 * kLimit);
  int expected = 0;
  for (int g = 1; g <= 300; ++g) expected += messagesOf(g);
  for (const std::string& cpuList : cpuLists()) {
    SCOPED_TRACE(cpuList.empty() ? "every processor" : "processors " + cpuList);
    const RunResult r = run(cpuList, "trap \"\" XFSZ; ulimit -f " + std::to_string(kLimit / 512));
    EXPECT_EQ(r.status, 1);
    ASSERT_TRUE(r.output.ends_with(" ERROR: DRS INPUT FILE drs.inp CANNOT BE WRITTEN (FILE TOO LARGE)\n"))
        << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 300));
    const int shown = occurrences(r.output, "    ** NOT USED **\n") + occurrences(r.output, " **** NO \"@\" FOUND\n") +
                      occurrences(r.output, "  WRONG JOURNAL CITATION NUMBER\n");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(maskDates(dir.read("drs.inp")), wholeDrs);
    EXPECT_EQ(runCommand("ls -A | grep -c '^\\.drs\\.inp\\.'", dir.path()).output, "0\n");
  }
}

}  // namespace
}  // namespace tavril::testing
