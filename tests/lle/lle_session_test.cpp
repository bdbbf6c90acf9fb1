// Whole sessions of the LLE databank: bounds, listing, data groups and refused data sets. The expected
// texts are written from the console and DRS layouts by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"
#include "support/text_columns.h"

namespace tavril::testing {
namespace {

const std::string kCommon = R"(
components:
  - {ddb: 1, alias: WATER, name: WATER}
  - {ddb: 2, alias: 1-BUTANOL, name: 1-BUTANOL}
  - {ddb: 3, alias: ETHANOL, name: ETHANOL}
  - {ddb: 4, alias: TOLUENE, name: TOLUENE}
  - {ddb: 5, alias: BENZENE, name: BENZENE}
journals:
  - {number: 1, name: "J. CHEM. ENG. DATA"}
)";

const std::string kReferences = R"(
lle:
  references:
    - {number: 1, journal: 1, text: "SMITH J.@ 1 (1990) 1"}
  datasets:
)";

std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct LleRun {
  std::string console;  // from behind the last bound prompt to the end of the search summary
  std::string drs;      // from the LLE separator to the last data group line
  int status = -1;
};

/// Runs a session that chooses the components by DDB number, searches LLE with the bound answers and
/// answers the listing's pages, then ends without regression paragraphs. Binary and multi-component data
/// sets are both asked for when more than two components are chosen.
LleRun runLle(const std::string& datasets, const std::vector<std::int64_t>& ddbs,
              const std::vector<std::string>& bounds, const std::vector<std::string>& pages,
              const std::string& extra = "") {
  TempDir dir;
  buildBank(dir, kCommon + kReferences + datasets + extra);
  std::vector<std::string> answers{"3"};
  for (std::int64_t d : ddbs) answers.push_back(std::to_string(d));
  answers.insert(answers.end(), {"", "N", "2"});
  if (ddbs.size() > 2) answers.insert(answers.end(), {"Y", "Y"});
  answers.insert(answers.end(), bounds.begin(), bounds.end());
  answers.insert(answers.end(), pages.begin(), pages.end());
  answers.insert(answers.end(), {"N", "N", "N"});
  RunResult r = runTavril(dir, answers);
  LleRun run;
  run.status = r.status;
  const std::string& prompt = kMinTemperatureBound;
  const std::string summaryEnd = " DATA SET(S) WRITTEN TO FILE.\n";
  const std::size_t from = r.output.rfind(prompt);
  const std::size_t to = r.output.find(summaryEnd, from == std::string::npos ? 0 : from);
  if (from != std::string::npos && to != std::string::npos) {
    run.console = r.output.substr(from + prompt.size(), to + summaryEnd.size() - from - prompt.size());
  } else {
    run.console = "(no search summary)\n" + r.output;
  }
  const std::string drs = dir.read("drs.inp");
  const std::size_t start = drs.find(";\n;--------------------- LLE DATA");
  const std::size_t end = drs.find("\n;\nIN-UNITS  SI  TEMP=C  PRES=MMHG");
  if (start != std::string::npos && end != std::string::npos) run.drs = drs.substr(start, end + 1 - start);
  return run;
}

const std::string kLleHeading =
    " \n" + blanks(9) + "DATA" + blanks(6) + "NO." + blanks(13) + "DATA RANGE" + blanks(10) + "DDB SYSTEM\n" +
    blanks(2) + "NO." + blanks(4) + "TYPE" + blanks(5) + "POINTS" + blanks(14) + "T[C]" + blanks(17) + "NO. \n" +
    " ---- " + "  -------   ------    -------------------------  ----------\n";

const std::vector<std::string> kComponentRows = {
    "     WATER            WATER                                 1\n",
    "     1-BUTANOL        1-BUTANOL                             2\n",
    "     ETHANOL          ETHANOL                               3\n",
    "     TOLUENE          TOLUENE                               4\n",
    "     BENZENE          BENZENE                               5\n",
};

std::string foundLine(std::int64_t found) {
  return "\n TOTAL OF " + right(found, 5) + " LLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n";
}

/// One component-set group on one page: its components (DDB numbers) and its listing rows.
std::string groupPage(const std::vector<std::int64_t>& ddbs, const std::vector<std::string>& rows) {
  std::string text = "\n THERE ARE" + right(static_cast<std::int64_t>(rows.size()), 4) + " DATA SET(S) FOR:\n\n" +
                     "     ALIAS            NAME                             DDB NUMBER\n";
  for (std::int64_t d : ddbs) text += kComponentRows[static_cast<std::size_t>(d - 1)];
  text += "\n SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE\n" + kLleHeading;
  for (std::size_t i = 0; i < rows.size(); ++i) text += " " + right(static_cast<std::int64_t>(i + 1), 3) + rows[i] + "\n";
  return text + kSelectPrompt;
}

std::string summary(std::int64_t found, std::int64_t written) {
  return "\n TOTAL OF " + right(found, 5) + " LLE DATA SET(S) FOUND IN DDB \n" + blanks(10) + right(written, 5) +
         " DATA SET(S) WRITTEN TO FILE.\n";
}

std::string separator(std::int64_t selected) {
  return ";\n;--------------------- LLE DATA ----------------------\n;\n; NUMBER OF LLE DATA SETS SELECTED = " +
         right(selected, 4) + "\n";
}

const std::vector<std::string> kReferenceLines = {"; REF: SMITH J.,", ";      J. CHEM. ENG. DATA 1 (1990) 1"};

std::string componentLine(std::int64_t slot) {
  static const std::vector<std::string> names = {"WATER", "1-BUTANOL", "ETHANOL", "TOLUENE", "BENZENE"};
  std::string alias = names[static_cast<std::size_t>(slot - 1)];
  alias.resize(16, ' ');
  return ";   C" + std::to_string(slot) + "  =" + right(slot, 4) + " " + alias + " " + names[static_cast<std::size_t>(slot - 1)];
}

// ---------------------------------------------------------------------------------------------------
// Bounds: which data sets the search finds.

// Listing rows (from the column after the row number) of the data sets of the bounds bank.
const std::vector<std::string> kBoundRows = {
    "",
    "    X1 X2 T      1       T =    25.00 -    25.00         1",
    "    X1 X2 T      1       T =    25.00 -    25.00         2",
    "    X1 X2 T      1       T =    25.00 -    25.00         3",
    "    X1 X2 T      1       T =    25.00 -    25.00         4",
    "    X1 X2 T      2       T =   -10.00 -     0.00         5",
    "    X1 X2 T      2       T =    20.00 -    30.00         6",
};

const std::string kBoundSets = R"(
    - {components: [1, 2], reference: 1, pressure: 0, points: [{mask: 3, t: 25, phases: [[98], [51]]}]}
    - {components: [1, 2], reference: 1, pressure: 5.0e-5, points: [{mask: 3, t: 25, phases: [[98], [51]]}]}
    - {components: [1, 2], reference: 1, pressure: 760, points: [{mask: 3, t: 25, phases: [[98], [51]]}]}
    - {components: [1, 2], reference: 1, pressure: 800, points: [{mask: 3, t: 25, phases: [[98], [51]]}]}
    - components: [1, 2]
      reference: 1
      points: [{mask: 3, t: -10, phases: [[98], [51]]}, {mask: 3, t: -5, phases: [[97], [52]]}]
    - components: [1, 2]
      reference: 1
      points: [{mask: 3, t: 30, phases: [[98], [51]]}, {mask: 3, t: 20, phases: [[97], [52]]}]
    - {components: [1, 2], reference: 1, points: []}
)";

TEST(LleSearch, BoundsDecideWhichDataSetsAreFound) {
  struct Case {
    const char* what;
    std::vector<std::string> bounds;  // PMAX, PMIN, TMAX, TMIN
    std::vector<int> found;
  };
  const std::vector<Case> cases = {
      // No bounds: every data set with points; a small positive pressure passes as no bound is in force.
      {"no bounds", {"", "", "", ""}, {1, 2, 3, 4, 5, 6}},
      // Only PMAX: PMIN stays 1.0E-4 and rejects 5.0E-5; pressure 0 passes; PMAX itself passes.
      {"only PMAX", {"800", "", "", ""}, {1, 3, 4, 5, 6}},
      {"PMIN inclusive, above PMAX out", {"790", "760", "", ""}, {1, 3, 5, 6}},
      // Data sets below 0 C have Tmax = 0, so a negative TMAX rejects them.
      {"negative TMAX", {"", "", "-1", ""}, {}},
      {"sub-zero data set within bounds", {"", "", "0.001", "-10"}, {5}},
      {"inclusive temperature bounds", {"", "", "30", "20"}, {1, 2, 3, 4, 6}},
      {"TMIN just above the lowest point", {"", "", "30", "20.5"}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LleRun run = runLle(kBoundSets, {1, 2}, c.bounds, {""});
    EXPECT_EQ(run.status, 0);
    std::string expected;
    if (c.found.empty()) {
      expected = "\n NO LLE DATA FOUND FOR COMPONENTS SPECIFIED\n" + summary(0, 0);
    } else {
      std::vector<std::string> rows;
      for (int k : c.found) rows.push_back(kBoundRows[static_cast<std::size_t>(k)]);
      expected = foundLine(static_cast<std::int64_t>(rows.size())) + groupPage({1, 2}, rows) +
                 summary(static_cast<std::int64_t>(rows.size()), 0);
    }
    EXPECT_EQ(run.console, expected);
    EXPECT_EQ(run.drs, "");
  }
}

// ---------------------------------------------------------------------------------------------------
// Rows by phase mask, the placement of "DATA" and "/", and the phase pattern of the listing.

TEST(LleWriter, RowsFollowThePhaseMasksWithOneDataLabelAndEndMarks) {
  // Point i (1 to 11) holds 10 * n + i in phase n. The components are in the data set's order 2, 1.
  const std::string sets = R"(
    - components: [2, 1]
      reference: 1
      nphase: 3
      points:
        - {mask: 7, t: 10, phases: [[11], [21], [31]]}
        - {mask: 0, t: 11}
        - {mask: 1, t: 12, phases: [[13]]}
        - {mask: 2, t: 13, phases: [[24]]}
        - {mask: 3, t: 14, phases: [[15], [25]]}
        - {mask: 4, t: 15, phases: [[36]]}
        - {mask: 8, t: 16}
        - {mask: 5, t: 17, phases: [[18], [38]]}
        - {mask: 6, t: 18, phases: [[29], [39]]}
        - {mask: -1, t: 19, phases: [[10], [20], [30]]}
        - {mask: 7, t: 20, phases: [[21], [31], [41]]}
    - {components: [1, 2], reference: 1, points: [{mask: 1, t: 5, phases: [[1]]}, {mask: 2, t: 6, phases: [[2]]}]}
    - {components: [1, 2], reference: 1, points: [{mask: 4, t: 7, phases: [[3]]}]}
    - {components: [1, 2], reference: 1, points: [{mask: 2, t: 8, phases: [[3]]}, {mask: 3, t: 9, phases: [[4], [5]]}, {mask: 4, t: 9.5, phases: [[6]]}]}
)";
  const LleRun run = runLle(sets, {1, 2}, {"", "", "", ""}, {"1"}, "deliberate_faults: true\n");
  EXPECT_EQ(run.status, 0);
  // The pattern: point 1's mask, replaced by each later mask of two or more phases (3, 5 and above).
  EXPECT_EQ(run.console,
            foundLine(4) + groupPage({2, 1}, {"    X1 X2 T     11       T =    10.00 -    20.00         1",
                                              "    X1    T      2       T =     5.00 -     6.00         2",
                                              "       X2 T      1       T =     7.00 -     7.00         3",
                                              "    X1 X2 T      3       T =     8.00 -     9.50         4"}) +
                summary(4, 1));
  const std::string p = "     *   ";  // placeholder of an F8.4 amount
  EXPECT_EQ(run.drs,
            separator(1) + padded({
                               ";",
                               "; LLE DATA: DDB SYSTEM NO.=     1; BINARY      XT DATA",
                               kReferenceLines[0],
                               kReferenceLines[1],
                               componentLine(2),
                               componentLine(1),
                               "DATA-GROUP LLE1",
                               "  IN-UNITS SI  TEMP=C",
                               "  SYSTEM-DEF  TXX   C2  C1   COMPOSITION=MOLE-PERCENT",
                               ";              T C       X1C2     X2C2",
                               "  DATA   1     10.000  11.0000  21.0000/",
                               "         2     10.000  11.0000  31.0000/",
                               "         3     10.000  31.0000  21.0000/",
                               "         4     12.000  13.0000" + p + "/",
                               "         5     13.000" + p + "  24.0000/",
                               "         6     14.000  15.0000  25.0000/",
                               "         7     15.000" + p + "  36.0000/",
                               "         8     17.000  18.0000  38.0000/",
                               "         9     18.000  39.0000  29.0000/",
                               "        10     20.000  21.0000  31.0000/",
                               "        11     20.000  21.0000  41.0000/",
                               "        12     20.000  41.0000  31.0000",
                           }));
}

// ---------------------------------------------------------------------------------------------------
// Fixed pressure and the ternary and quaternary layouts, in one session.

TEST(LleWriter, PressureFormAndTernaryAndQuaternaryLayouts) {
  const std::string sets = R"(
    - {components: [1, 2], reference: 1, points: [{mask: 3, t: 25, phases: [[98.1], [51.2]]}]}
    - components: [1, 2, 3]
      reference: 1
      pressure: 101.3
      points:
        - {mask: 3, t: 30, phases: [[10.5, 20.25], [30.125, 40.0625]]}
        - {mask: 2, t: 35, phases: [[5, 6]]}
    - {components: [1, 2], reference: 1, pressure: 760.5, points: [{mask: 5, t: 40, phases: [[90], [10]]}]}
    - components: [1, 2, 3, 4]
      reference: 1
      nphase: 3
      points:
        - {mask: 1, t: -5.5, phases: [[1.5, 2.25, 3.125]]}
        - {mask: 6, t: 0, phases: [[4, 5, 6], [7, 8, 9]]}
)";
  // Groups: {1, 2} with data sets 1 and 3, {1, 2, 3} with 2, {1, 2, 3, 4} with 4; written 1, 3, 2, 4.
  const LleRun run = runLle(sets, {1, 2, 3, 4}, {"", "", "", ""}, {"ALL", "1", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console,
            foundLine(4) +
                groupPage({1, 2}, {"    X1 X2 T      1       T =    25.00 -    25.00         1",
                                   "    X1 X2 T      1       T =    40.00 -    40.00         3"}) +
                groupPage({1, 2, 3}, {"    X1 X2 T      2       T =    30.00 -    35.00         2"}) +
                groupPage({1, 2, 3, 4}, {"    X1 X2 T      2       T =    -5.50 -     0.00         4"}) +
                summary(4, 4));
  const std::string p8 = "     *   ";  // placeholder of an F8.4 amount
  const std::string p7 = "    *   ";   // placeholder of an F7.3 amount
  EXPECT_EQ(run.drs,
            separator(4) + padded({
                               ";",
                               "; LLE DATA: DDB SYSTEM NO.=     1; BINARY      XT DATA",
                               kReferenceLines[0],
                               kReferenceLines[1],
                               componentLine(1),
                               componentLine(2),
                               "DATA-GROUP LLE1",
                               "  IN-UNITS SI  TEMP=C",
                               "  SYSTEM-DEF  TXX   C1  C2   COMPOSITION=MOLE-PERCENT",
                               ";              T C       X1C1     X2C1",
                               "  DATA   1     25.000  98.1000  51.2000",
                               ";",
                               "; LLE DATA: DDB SYSTEM NO.=     3; BINARY      XT DATA AT FIXED P",
                               kReferenceLines[0],
                               kReferenceLines[1],
                               componentLine(1),
                               componentLine(2),
                               "DATA-GROUP LLE2",
                               "  IN-UNITS SI  TEMP=C  PRES=KPA",
                               "  SYSTEM-DEF  TPXX  C1  C2   COMPOSITION=MOLE-PERCENT",
                               ";              T C       P KPA      X1C1     X2C1",
                               "  DATA   1     40.000    760.500  90.0000  10.0000",
                               ";",
                               "; LLE DATA: DDB SYSTEM NO.=     2; TERNARY     XT DATA AT FIXED P",
                               kReferenceLines[0],
                               kReferenceLines[1],
                               componentLine(1),
                               componentLine(2),
                               componentLine(3),
                               "DATA-GROUP LLE3",
                               "  IN-UNITS SI  TEMP=C  PRES=KPA",
                               "  SYSTEM-DEF  TPXX  C1  C2  C3   COMPOSITION=MOLE-PERCENT",
                               ";              T C       P KPA      X1C1     X1C2     X2C1     X2C2",
                               "  DATA   1     30.000    101.300  10.5000  20.2500  30.1250  40.0625/",
                               "         2     35.000    101.300" + p8 + p8 + "   5.0000   6.0000",
                               ";",
                               "; LLE DATA: DDB SYSTEM NO.=     4; QUATERNARY  XT DATA",
                               kReferenceLines[0],
                               kReferenceLines[1],
                               componentLine(1),
                               componentLine(2),
                               componentLine(3),
                               componentLine(4),
                               "DATA-GROUP LLE4",
                               "  IN-UNITS SI  TEMP=C",
                               "  SYSTEM-DEF  TXX   C1  C2  C3  C4   COMPOSITION=MOLE-PERCENT",
                               ";              T C     X1C1    X1C2    X1C3    X2C1    X2C2    X2C3",
                               "  DATA  1     -5.500   1.500   2.250   3.125" + p7 + p7 + p7 + "/",
                               "        2      0.000   7.000   8.000   9.000   4.000   5.000   6.000",
                           }));
}

// ---------------------------------------------------------------------------------------------------
// Withdrawn data groups: no row left to write.

TEST(LleWriter, DataGroupsWithoutRowsAreWithdrawnAndTheirNumberReused) {
  const std::string sets = R"(
    - {components: [1, 2], reference: 1, points: [{mask: 0, t: 25}]}
    - {components: [1, 2], reference: 1, points: [{mask: 1, t: 26, phases: [[99]]}]}
    - {components: [1, 2], reference: 1, nphase: 2, points: [{mask: 4, t: 27}]}
    - {components: [1, 2], reference: 1, points: [{mask: 2, t: 28, phases: [[3]]}]}
    - {components: [1, 2], reference: 1, points: []}
    - components: [1, 2]
      reference: 1
      nphase: 2
      points:
        - {mask: 0, t: 30}
        - {mask: 3, t: 31, phases: [[1], [2]]}
        - {mask: 2, t: 32, phases: [[3]]}
        - {mask: 0, t: 33}
)";
  // With no upper temperature bound below 1.0E38 even the data set without points is found. Data set 6
  // neither writes its first nor its last point: "DATA" goes on the first row written and the last row
  // written has no "/".
  const LleRun run = runLle(sets, {1, 2}, {"", "", "1E38", ""}, {"ALL"}, "deliberate_faults: true\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console,
            foundLine(6) + groupPage({1, 2}, {"                 1       T =    25.00 -    25.00         1",
                                              "    X1    T      1       T =    26.00 -    26.00         2",
                                              "       X2 T      1       T =    27.00 -    27.00         3",
                                              "       X2 T      1       T =    28.00 -    28.00         4",
                                              "                 0       T =********* -     0.00         5",
                                              "    X1 X2 T      4       T =    30.00 -    33.00         6"}) +
                summary(6, 3));
  const std::string p = "     *   ";
  EXPECT_EQ(run.drs, separator(3) + padded({
                                        ";",
                                        "; LLE DATA: DDB SYSTEM NO.=     2; BINARY      XT DATA",
                                        kReferenceLines[0],
                                        kReferenceLines[1],
                                        componentLine(1),
                                        componentLine(2),
                                        "DATA-GROUP LLE1",
                                        "  IN-UNITS SI  TEMP=C",
                                        "  SYSTEM-DEF  TXX   C1  C2   COMPOSITION=MOLE-PERCENT",
                                        ";              T C       X1C1     X2C1",
                                        "  DATA   1     26.000  99.0000" + p,
                                        ";",
                                        "; LLE DATA: DDB SYSTEM NO.=     4; BINARY      XT DATA",
                                        kReferenceLines[0],
                                        kReferenceLines[1],
                                        componentLine(1),
                                        componentLine(2),
                                        "DATA-GROUP LLE2",
                                        "  IN-UNITS SI  TEMP=C",
                                        "  SYSTEM-DEF  TXX   C1  C2   COMPOSITION=MOLE-PERCENT",
                                        ";              T C       X1C1     X2C1",
                                        "  DATA   1     28.000" + p + "   3.0000",
                                        ";",
                                        "; LLE DATA: DDB SYSTEM NO.=     6; BINARY      XT DATA",
                                        kReferenceLines[0],
                                        kReferenceLines[1],
                                        componentLine(1),
                                        componentLine(2),
                                        "DATA-GROUP LLE3",
                                        "  IN-UNITS SI  TEMP=C",
                                        "  SYSTEM-DEF  TXX   C1  C2   COMPOSITION=MOLE-PERCENT",
                                        ";              T C       X1C1     X2C1",
                                        "  DATA   1     31.000   1.0000   2.0000/",
                                        "         2     32.000" + p + "   3.0000",
                                    }));
}

// ---------------------------------------------------------------------------------------------------
// Data sets the program cannot hold or whose block is damaged.

TEST(LleSearch, DamagedOrTooLargeDataSetsAreSkipped) {
  const std::string point = "points: [{mask: 3, t: 25, phases: [[98], [51]]}]";
  const std::string sets =
      "    - {components: [1, 2, 3, 4, 5], reference: 1, points: [{mask: 1, t: 25, phases: [[1, 2, 3, 4]]}]}\n"
      "    - {components: [1, 2], reference: 1, pointer: 100, " + point + "}\n"
      "    - {components: [1, 2], reference: 1, header: {nc: 3}, " + point + "}\n"
      "    - {components: [1, 2], reference: 1, header: {nphase: 4}, " + point + "}\n"
      "    - {components: [1, 2], reference: 1, header: {points: 151}, " + point + "}\n"
      "    - {components: [1, 2], reference: 1, " + point + "}\n"
      "    - {components: [1, 2], reference: 1, pointer: 251, " + point + "}\n";
  // The data file ends after its first record: the last block's header runs past it.
  const LleRun run = runLle(sets, {1, 2, 3, 4, 5}, {"", "", "", ""}, {""}, "deliberate_faults: true\ntruncate: {lle.dat: 1}\n");
  EXPECT_EQ(run.status, 0);
  std::string skipped;
  for (int k : {1, 2, 3, 4, 5, 7}) {
    skipped += " * LLE DATA SET" + right(k, 6) + " SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n";
  }
  EXPECT_EQ(run.console,
            skipped + foundLine(1) +
                groupPage({1, 2}, {"    X1 X2 T      1       T =    25.00 -    25.00         6"}) + summary(1, 0));
}

}  // namespace
}  // namespace tavril::testing
