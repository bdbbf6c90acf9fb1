// Whole sessions of the HE search: temperature bounds, listing, HLXS data groups, and the data sets
// the program refuses because it cannot hold them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "he/excess_session_support.h"

namespace tavril::testing {
namespace {

using namespace excess;

TEST(HeSession, BoundsListingAndDataGroups) {
  TempDir dir;
  // Every block lies in the data file's first records, so the reader (11 records, only those that
  // exist) reads them all from a file far shorter than 11 records.
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "he:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.1, 100.5], [0.5, -250.25], [0.9, 80.0]]}
    - {components: [2, 1], temperature: 50.0, reference: 1,
       points: [[0.4, 1.0e6], [0.5, 999999.875], [0.6, -1.0e5], [0.7, -99999.5]]}
    - {components: [1, 2], temperature: 50.01, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2, 3], temperature: 30.0, reference: 1, pointer: 1000, points: [[0.2, 0.3, 55.5]]}
    - {components: [1, 2], temperature: 40.0, reference: 1, system: {points: 7}, points: [[0.25, 12.0]]}
)");
  // Bounds 50 and 25: data sets 1 (25 C) and 2 (50 C) lie on the bounds and pass, 3 (50.01 C) does not.
  RunResult r = runTavril(dir, choose({"1", "2", "3"}) +
                                   std::vector<std::string>{"3", "Y", "Y", "50", "25", "ALL", "1", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "WRITTEN TO FILE.\n"),
            kBounds + "\n" + lines({" TOTAL OF     4 HE  DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED"}) +
                groupHead(3, {1, 2}) + kListingHeading +
                // The point count is the system record's: data set 5 is listed with 7 and written with 1.
                lines({"   1      T X        3        T =    25.00          1",
                       "   2      T X        4        T =    50.00          2",
                       "   3      T X        7        T =    40.00          5"}) +
                kPrompt + groupHead(1, {1, 2, 3}) + kListingHeading +
                lines({"   1      T X        1        T =    30.00          4"}) + kPrompt +
                lines({"", " TOTAL OF     4 HE DATA SET(S) FOUND IN DDB ", "              4 DATA SET(S) WRITTEN TO FILE."}));

  const std::string drs = dir.read("drs.inp");
  EXPECT_EQ(tail(drs, ";--"),
            lines({";--------------------- HE DATA ----------------------", ";",
                   "; NUMBER OF HE DATA SETS SELECTED =    4"}) +
                padded({";",
                        "; HE DATA: DDB SYSTEM NO.=     1; BINARY      XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2),
                        "DATA-GROUP  HE1",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2   PROP-LIST = HLXS",
                        ";               T C      XC1      HLXS J/KMOL",
                        "  DATA   1     25.000   0.1000    100.500D3 /",
                        "         2     25.000   0.5000   -250.250D3 /",
                        "         3     25.000   0.9000     80.000D3",
                        // Components in the data set's order; values of 1.0E6 or more, or -1.0E5 or
                        // less, do not fit F10.3.
                        ";",
                        "; HE DATA: DDB SYSTEM NO.=     2; BINARY      XT DATA",
                        kRef1, kRef2, componentLine(2), componentLine(1),
                        "DATA-GROUP  HE2",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C2  C1   PROP-LIST = HLXS",
                        ";               T C      XC2      HLXS J/KMOL",
                        "  DATA   1     50.000   0.4000 **********D3 /",
                        "         2     50.000   0.5000 999999.875D3 /",
                        "         3     50.000   0.6000 **********D3 /",
                        "         4     50.000   0.7000 -99999.500D3",
                        // One point: "DATA" and no end mark.
                        ";",
                        "; HE DATA: DDB SYSTEM NO.=     5; BINARY      XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2),
                        "DATA-GROUP  HE3",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2   PROP-LIST = HLXS",
                        ";               T C      XC1      HLXS J/KMOL",
                        "  DATA   1     40.000   0.2500     12.000D3",
                        // Ternary, its block on an even word (first value at byte 30): two fractions.
                        ";",
                        "; HE DATA: DDB SYSTEM NO.=     4; TERNARY     XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2), componentLine(3),
                        "DATA-GROUP  HE4",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2  C3   PROP-LIST = HLXS",
                        ";               T C      XC1      XC2      HLXS J/KMOL",
                        "  DATA   1     30.000   0.2000   0.3000     55.500D3"}) +
                kTrailer);
}

TEST(HeSession, NoBoundAndOnlyAMaximum) {
  TempDir dir;
  buildBank(dir, kComponents + "he:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: -273.1499938964844, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 1.0e30, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 99999.0, reference: 1, points: [[0.5, 1.0]]}
)");
  // Listing rows by data set: row number r, then the temperature and the data set number.
  const auto row = [](int r, int k) {
    static const char* const kTemperature[] = {"  -273.15", "*********", " 99999.00"};
    return "   " + std::to_string(r) + "      T X        1        T =" + kTemperature[k - 1] + "          " +
           std::to_string(k);
  };
  struct Case {
    std::string tmax, tmin;
    std::vector<int> found;  // data set numbers listed
  };
  const std::vector<Case> cases{
      {"1.0E38", "", {1, 2, 3}},  // no bound in force: every data set passes, 1.0E30 C included
      {"", "", {1, 3}},           // the default maximum is 100000 C
      {"0", "0", {1, 3}},         // 0 reads as no answer
      {"200", "", {1}},           // the minimum stays -273.15 (the 4-byte real), and data set 1 lies on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("TMAX '" + c.tmax + "' TMIN '" + c.tmin + "'");
    RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{"3", c.tmax, c.tmin, "", "N", "N", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < c.found.size(); ++i) rows.push_back(row(static_cast<int>(i + 1), c.found[i]));
    EXPECT_EQ(slice(r.output, kListingHeading, kPrompt), kListingHeading + lines(rows) + kPrompt);
    EXPECT_NE(r.output.find(" TOTAL OF     " + std::to_string(c.found.size()) + " HE DATA SET(S) FOUND IN DDB \n"),
              std::string::npos);
  }
}

TEST(HeSession, DataSetsBeyondWhatTheProgramHoldsAreSkipped) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "he:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.5, 10.0]]}
    - {components: [1, 2, 3, 4, 5, 6], temperature: 25.0, reference: 1, points: [[0.1, 0.1, 0.1, 0.1, 0.1, 5.0]]}
    - {components: [1, 2], temperature: 500.0, reference: 1, system: {points: 151}, points: [[0.5, 10.0]]}
    - {components: [1, 2], temperature: 25.0, reference: 1, header: {nc: 3}, points: [[0.5, 10.0]]}
    - {components: [1, 2], temperature: 25.0, reference: 1, header: {points: 151}, points: [[0.5, 10.0]]}
    - {components: [1, 2], temperature: 25.0, reference: 1, header: {points: 0}, points: [[0.5, 10.0]]}
    - {components: [1, 2], temperature: 25.0, reference: 1, pointer: 0, system: {points: 900}, points: []}
    - {components: [1, 2], temperature: 25.0, reference: 1, pointer: 200, header: {points: 100}, points: [[0.5, 10.0]]}
)");
  // Data set 2 has six components, 3 announces 151 points in its system record (refused before the
  // bound test, which it would fail); the blocks of 4 to 6 and 8 disagree with their system record,
  // announce more or fewer points than can be held, or reach past the end of the data file (8: 100
  // points from word 200 of a file of one record). Data set 7 has no block and is passed over silently.
  RunResult r = runTavril(dir, choose({"1", "2", "3", "4", "5", "6"}) +
                                   std::vector<std::string>{"3", "Y", "Y", "100", "", "ALL", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "FOUND FOR THE COMPONENTS SPECIFIED\n"),
            kBounds + lines({" * HE DATA SET     2 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                             " * HE DATA SET     3 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                             " * HE DATA SET     4 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                             " * HE DATA SET     5 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                             " * HE DATA SET     6 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                             " * HE DATA SET     8 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED", "",
                             " TOTAL OF     1 HE  DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED"}));
  EXPECT_NE(r.output.find(lines({" TOTAL OF     1 HE DATA SET(S) FOUND IN DDB ", "              1 DATA SET(S) WRITTEN TO FILE."})),
            std::string::npos);
  EXPECT_NE(dir.read("drs.inp").find(padded({"DATA-GROUP  HE1"})), std::string::npos);
}

}  // namespace
}  // namespace tavril::testing
