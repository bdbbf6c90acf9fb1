// Whole sessions of the CPE search: the bound messages, USERMX data groups with and without a pressure,
// damaged blocks noticed when writing, and HE and CPE data groups after VLE in one session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "he/excess_session_support.h"

namespace tavril::testing {
namespace {

using namespace excess;

TEST(CpeSession, TemperatureBoundMessages) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "cpe:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 10.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 30.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 60.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 100.0, reference: 1, system: {points: 151}, points: [[0.5, 1.0]]}
)");
  const auto message = [](int k, const char* bound) {
    return "     * DATA SET     " + std::to_string(k) + " TEMPERATURE OUTSIDE " + bound + " BOUND";
  };
  // Data set 4 announces 151 points: it is refused before the bound test, whatever the bounds.
  const std::string skipped4 = " * CPE DATA SET     4 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED";
  struct Case {
    std::string tmax, tmin;
    std::vector<std::string> messages;  // console lines of the scan
    int found;
  };
  const std::vector<Case> cases{
      // Minimum above maximum: a data set between them gets both messages, UPPER first.
      {"20", "50", {message(1, "LOWER"), message(2, "UPPER"), message(2, "LOWER"), message(3, "UPPER"), skipped4}, 0},
      // A maximum of 0 is no upper bound; the minimum still applies.
      {"0", "25", {message(1, "LOWER"), skipped4}, 2},
      // Both ends inclusive.
      {"30", "10", {message(3, "UPPER"), skipped4}, 2},
      // No bound in force: no comparison, no message.
      {"", "", {skipped4}, 3},
      {"1.0E38", "", {skipped4}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("maximum '" + c.tmax + "' minimum '" + c.tmin + "'");
    // Found data sets are listed and none is selected; the session then ends.
    const std::vector<std::string> rest =
        c.found == 0 ? std::vector<std::string>{"N"} : std::vector<std::string>{"", "N", "N", "N"};
    RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{"6", c.tmax, c.tmin} + rest);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string next = c.found == 0 ? " NO CPE DATA FOUND FOR COMPONENTS SPECIFIED" : " TOTAL OF ";
    EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "\n" + next), kBounds + lines(c.messages) + "\n" + next);
    EXPECT_NE(r.output.find(lines({" TOTAL OF     " + std::to_string(c.found) + " CPE DATA SET(S) FOUND IN DDB ",
                                   "              0 DATA SET(S) WRITTEN TO FILE."})),
              std::string::npos)
        << r.output;
  }
}

TEST(CpeSession, DataGroupsWithAndWithoutPressure) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "cpe:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.25, -0.8], [0.5, -1.0]]}
    - {components: [2, 1], temperature: 25.0, pressure: 760.0, reference: 1, system: {points: 9},
       points: [[0.4, 1.0e6], [0.6, -1.0e5]]}
    - {components: [1, 2, 3], temperature: 30.0, reference: 1, pointer: 1000, points: [[0.2, 0.3, 4.5]]}
    - {components: [5, 4, 3, 2, 1], temperature: 40.0, pressure: 750.5, reference: 1,
       points: [[0.1, 0.2, 0.3, 0.2, -2.5], [0.2, 0.2, 0.2, 0.2, 3.25]]}
)");
  RunResult r = runTavril(dir, choose({"1", "2", "3", "4", "5"}) +
                                   std::vector<std::string>{"6", "Y", "Y", "", "", "ALL", "1", "1", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The listing shows the system record's point count (9 for data set 2, whose block holds 2).
  EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", kPrompt),
            kBounds + "\n" + lines({" TOTAL OF     4 CPE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED"}) +
                groupHead(2, {1, 2}) + kListingHeading +
                lines({"   1      T X        2        T =    25.00          1",
                       "   2      T X        9        T =    25.00          2"}) +
                kPrompt);

  const std::string drs = dir.read("drs.inp");
  EXPECT_EQ(tail(drs, ";--"),
            lines({";--------------------- CPE DATA ----------------------", ";",
                   "; NUMBER OF CPE DATA SETS SELECTED =    4"}) +
                padded({";",
                        "; CPE DATA: DDB SYSTEM NO.=     1 BINARY      XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2),
                        "DATA-GROUP CPE1",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2     PROP-LIST = USERMX",
                        ";              T C       XC1       CPE J/KMOL-K",
                        "  DATA   1     25.000   0.25000     -0.800D3 /",
                        "         2     25.000   0.50000     -1.000D3",
                        // A pressure: its column, texts and kind; the rows follow the block's 2 points.
                        ";",
                        "; CPE DATA: DDB SYSTEM NO.=     2 BINARY      XT DATA AT FIXED P",
                        kRef1, kRef2, componentLine(2), componentLine(1),
                        "DATA-GROUP CPE2",
                        "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                        "  SYSTEM-DEF  TPX   C2  C1     PROP-LIST = USERMX",
                        ";              T C       P MMHG     XC2       CPE J/KMOL-K",
                        "  DATA   1     25.000    760.000   0.40000 **********D3 /",
                        "         2     25.000    760.000   0.60000 **********D3",
                        // Ternary, its block on an even word: two fractions, the third not written.
                        ";",
                        "; CPE DATA: DDB SYSTEM NO.=     3 TERNARY     XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2), componentLine(3),
                        "DATA-GROUP CPE3",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2  C3     PROP-LIST = USERMX",
                        ";              T C       XC1       XC2       CPE J/KMOL-K",
                        "  DATA   1     30.000   0.20000   0.30000      4.500D3",
                        // Five components with a pressure: the heading (88 characters) and the rows
                        // (87) are continued so that every value and end mark reaches the file.
                        ";",
                        "; CPE DATA: DDB SYSTEM NO.=     4 5 COMP      XT DATA AT FIXED P",
                        kRef1, kRef2, componentLine(5), componentLine(4), componentLine(3), componentLine(2),
                        componentLine(1),
                        "DATA-GROUP CPE4",
                        "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                        "  SYSTEM-DEF  TPX   C5  C4  C3  C2  C1     PROP-LIST = USERMX",
                        ";              T C       P MMHG     XC5       XC4       XC3       XC2       CPE",
                        ";     J/KMOL-K",
                        "  DATA   1     40.000    750.500   0.10000   0.20000   0.30000   0.20000     &",
                        "      -2.500D3 /",
                        "         2     40.000    750.500   0.20000   0.20000   0.20000   0.20000      &",
                        "      3.250D3"}) +
                kTrailer);
}

TEST(CpeSession, DamagedBlockIsNotWritten) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kComponents + "cpe:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.5, 1.5]]}
    - {components: [1, 2], temperature: 26.0, reference: 1, header: {nc: 3}, points: [[0.5, 2.5]]}
    - {components: [1, 2], temperature: 27.0, reference: 1, points: [[0.5, 3.5]]}
    - {components: [1, 2], temperature: 28.0, reference: 1, header: {points: 151}, points: [[0.5, 4.5]]}
)");
  RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{"6", "", "", "ALL", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The scan reads no block: all four are listed, and the damaged ones are noticed when writing.
  EXPECT_EQ(slice(r.output, kPrompt, "WRITTEN TO FILE.\n"),
            kPrompt + lines({" * CPE DATA SET     2 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED",
                             " * CPE DATA SET     4 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED", "",
                             " TOTAL OF     4 CPE DATA SET(S) FOUND IN DDB ",
                             "              2 DATA SET(S) WRITTEN TO FILE."}));
  // Nothing of them reaches the file, and the data groups are numbered without a gap.
  EXPECT_EQ(tail(dir.read("drs.inp"), ";--"),
            lines({";--------------------- CPE DATA ----------------------", ";",
                   "; NUMBER OF CPE DATA SETS SELECTED =    2"}) +
                padded({";",
                        "; CPE DATA: DDB SYSTEM NO.=     1 BINARY      XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2),
                        "DATA-GROUP CPE1",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2     PROP-LIST = USERMX",
                        ";              T C       XC1       CPE J/KMOL-K",
                        "  DATA   1     25.000   0.50000      1.500D3",
                        ";",
                        "; CPE DATA: DDB SYSTEM NO.=     3 BINARY      XT DATA",
                        kRef1, kRef2, componentLine(1), componentLine(2),
                        "DATA-GROUP CPE2",
                        "  IN-UNITS SI  TEMP=C",
                        "  SYSTEM-DEF  TX    C1  C2     PROP-LIST = USERMX",
                        ";              T C       XC1       CPE J/KMOL-K",
                        "  DATA   1     27.000   0.50000      3.500D3"}) +
                kTrailer);
}

TEST(CpeSession, HeAndCpeDataGroupsAfterVle) {
  TempDir dir;
  buildBank(dir, kComponents + "vle:\n" + kReferences + R"(
  datasets:
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
he:
)" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.5, 10.0]]}
    - {components: [2, 1], temperature: 35.0, reference: 1, points: [[0.5, 20.0]]}
cpe:
)" + kReferences + R"(
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 35.0, reference: 1, points: [[0.5, 2.0]]}
)");
  // VLE; HE with both data sets; CPE twice, one data set each time: the second search's data group is
  // CPE2 while its own number-selected line counts from 1. Then no PARAMETERS, but the CASE paragraph.
  RunResult r = runTavril(dir, choose({"1", "2"}) + std::vector<std::string>{
                                                        "1", "", "", "", "", "ALL", "Y",  //
                                                        "3", "", "", "ALL", "Y",          //
                                                        "6", "", "", "1", "Y",            //
                                                        "6", "", "", "2", "N",            //
                                                        "N", "Y"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(lines({"    VLE             1            1", "    HE              2            2",
                                 "    CPE             4            2"})),
            std::string::npos)
      << r.output;

  const std::string drs = dir.read("drs.inp");
  std::string heads;  // separators, number-selected lines and data group heads, in file order
  for (std::size_t at = 0; at < drs.size();) {
    const std::size_t end = drs.find('\n', at);
    const std::string line = drs.substr(at, end - at);
    if (line.starts_with(";---") || line.starts_with("; NUMBER OF") || line.starts_with("DATA-GROUP ")) {
      heads += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    at = end + 1;
  }
  EXPECT_EQ(heads, lines({";--------------------- VLE DATA ----------------------",
                          "; NUMBER OF VLE DATA SET(S) SELECTED =    1", "DATA-GROUP VLE1",
                          ";--------------------- HE DATA ----------------------",
                          "; NUMBER OF HE DATA SETS SELECTED =    2", "DATA-GROUP  HE1", "DATA-GROUP  HE2",
                          ";--------------------- CPE DATA ----------------------",
                          "; NUMBER OF CPE DATA SETS SELECTED =    1", "DATA-GROUP CPE1",
                          ";--------------------- CPE DATA ----------------------",
                          "; NUMBER OF CPE DATA SETS SELECTED =    1", "DATA-GROUP CPE2"}));
  EXPECT_EQ(tail(drs, "CASE CASE1"),
            lines({"CASE CASE1", ";", "   DATA-GROUPS  &"}) + padded({"     VLE1/", "     HE1/HE2/", "     CPE1/CPE2"}) +
                kTrailer);
}

}  // namespace
}  // namespace tavril::testing
