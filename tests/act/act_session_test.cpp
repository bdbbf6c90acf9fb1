// Whole sessions of the ACT search: the component-indexed scan, the merge question and the GAMMA data
// groups written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

const std::string kBankHead = R"(
components:
  - {ddb: 1, number: 9, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A}
  - {ddb: 2, number: 9, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B}
  - {ddb: 3, number: 9, alias: COMPC, formula: CC, cas: 3-00-3, name: COMPONENT C}
journals:
  - {number: 1, name: "J. TEST"}
act:
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
)";

const std::string kBounds = boundPrompts(false);

const std::string kPairAB = lines({"",
                                   "     ALIAS            NAME                             DDB NUMBER",
                                   "     COMPA            COMPONENT A                           1",
                                   "     COMPB            COMPONENT B                           2",
                                   "",
                                   " SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE"});

const std::string kActHeading = lines({" ",
                                       "         DATA      NO.         AT CONSTANT    DDB SYSTEM",
                                       "  NO.    TYPE     POINTS          T[C]            NO. ",
                                       " ----   -------   ------    ----------------  ----------"});

const std::string kMerge = " MERGE DATA FOR THE SAME COMPONENT LIST INTO ONE DATA SET ? ([Y]/N) ";
const std::string kSeparator = lines({";--------------------- ACT DATA ----------------------"});
const std::string kTrailer = lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"});

/// The comment lines and head of a data group of data set `k` whose pair is in slots a and b.
std::vector<std::string> groupHead(int k, int a, int b, int group) {
  const std::string ca = "C" + std::to_string(a);
  const std::string cb = "C" + std::to_string(b);
  auto componentLine = [](int slot) {
    return slot == 1   ? ";   C1  =   1 COMPA            COMPONENT A"
           : slot == 2 ? ";   C2  =   2 COMPB            COMPONENT B"
                       : ";   C3  =   3 COMPC            COMPONENT C";
  };
  std::string number = std::to_string(k);
  number.insert(0, 5 - number.size(), ' ');
  return {";",
          "; ACT DATA: DDB SYSTEM NO.= " + number + "; BINARY      XT DATA",
          "; REF: AUTHOR A.,",
          ";      J. TEST 1 (2000) 1-2",
          componentLine(a),
          componentLine(b),
          "DATA-GROUP  ACT" + std::to_string(group),
          "  IN-UNITS SI  TEMP=C",
          "  SYSTEM-DEF  TX  " + ca + "  " + cb + "    PROP-LIST = GAMMA",
          ";               T C      X" + ca + "      GAM" + ca + "   GAM" + cb};
}

TEST(ActSession, MergedIntoOneGroupThenWrittenAsSeparateGroups) {
  TempDir dir;
  buildBank(dir, kBankHead + R"(
  datasets:
    - {components: [1, 2], reference: 1, t: 25.0, gamma: 3.77}
    - {components: [1, 2], reference: 1, t: 40.0, gamma: 3.1}
    - {components: [1, 2], reference: 1, t: 60.0, gamma: 2.65}
)");
  // First search: merge answered with the default (yes); second search: an unrecognised answer, then no.
  RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{"4", "", "", "ALL", "", "Y",  //
                                                            "4", "", "", "ALL", "Q", "N", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string rows = kActHeading + lines({"   1    T GAM2       1        T =    25.00          1",
                                                "   2    T GAM2       1        T =    40.00          2",
                                                "   3    T GAM2       1        T =    60.00          3"});
  EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "WRITTEN TO FILE.\n"),
            kBounds + "\n" +
                lines({" TOTAL OF     3 ACT DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED", "",
                       " THERE ARE   3 DATA SET(S) FOR:"}) +
                kPairAB + rows + kSelectPrompt + "\n" + kMerge + "\n" +
                lines({" TOTAL OF     3 ACT DATA SET(S) FOUND IN DDB ", "              1 DATA SET(S) WRITTEN TO FILE."}));
  // The unrecognised answer is read again without the question being written again.
  EXPECT_EQ(slice(r.output, kMerge, "WRITTEN TO FILE.\n", r.output.find("WRITTEN TO FILE.")),
            kMerge + "\n" +
                lines({" TOTAL OF     3 ACT DATA SET(S) FOUND IN DDB ", "              3 DATA SET(S) WRITTEN TO FILE."}));
  EXPECT_NE(r.output.find("\n    ACT             6            4\n"), std::string::npos) << r.output;

  const std::string drs = dir.read("drs.inp");
  const std::string expected =
      kSeparator + lines({";", "; NUMBER OF ACT DATA SET(S) SELECTED =    1"}) +
      padded(groupHead(1, 1, 2, 1) + std::vector<std::string>{"  DATA   1     25.000   1.0000    1.000    3.770 /",
                                                               "         2     40.000   1.0000    1.000    3.100 /",
                                                               "         3     60.000   1.0000    1.000    2.650"}) +
      lines({";"}) + kSeparator + lines({";", "; NUMBER OF ACT DATA SET(S) SELECTED =    3"}) +
      padded(groupHead(1, 1, 2, 2) + std::vector<std::string>{"  DATA   1     25.000   1.0000    1.000    3.770"} +
             groupHead(2, 1, 2, 3) + std::vector<std::string>{"  DATA   1     40.000   1.0000    1.000    3.100"} +
             groupHead(3, 1, 2, 4) + std::vector<std::string>{"  DATA   1     60.000   1.0000    1.000    2.650"}) +
      kTrailer;
  ASSERT_NE(drs.find(";--"), std::string::npos) << drs;
  EXPECT_EQ(drs.substr(drs.find(";--")), expected);
}

TEST(ActSession, MergeQuestionHasItsOwnRetryLimit) {
  // Five unrecognised answers are read again (the question is not written again); the sixth ends the run.
  for (int wrong : {5, 6}) {
    SCOPED_TRACE(wrong);
    TempDir dir;
    buildBank(dir, kBankHead + R"(
  datasets:
    - {components: [1, 2], reference: 1, t: 25.0, gamma: 3.77}
)");
    Answers answers = choose({"1", "2"}) + Answers{"4", "", "", "1"};
    answers.insert(answers.end(), static_cast<std::size_t>(wrong), "Q");
    answers = answers + Answers{"N", "N", "N", "N"};
    RunResult r = runTavril(dir, answers);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string tail = r.output.substr(std::min(r.output.size(), r.output.find(kMerge)));
    if (wrong == 5) {
      EXPECT_EQ(tail.substr(0, tail.find("WRITTEN TO FILE.\n") + 17),
                kMerge + "\n" +
                    lines({" TOTAL OF     1 ACT DATA SET(S) FOUND IN DDB ", "              1 DATA SET(S) WRITTEN TO FILE."}));
    } else {
      EXPECT_EQ(tail, kMerge + "\n" + lines({" **** TEMINAL ERROR  ****  DEAD-LOOP FOR INPUT"}));
      EXPECT_EQ(dir.read("drs.inp").find(";--"), std::string::npos);
    }
  }
}

TEST(ActSession, SwappedPairJoinsTheGroupAndATwiceTypedNumberClosesIt) {
  TempDir dir;
  buildBank(dir, kBankHead + R"(
  datasets:
    - {components: [2, 1], reference: 1, t: 30.0, gamma: 2.5}
    - {components: [1, 2], reference: 1, t: 25.0, gamma: 3.77}
    - {components: [1, 2], reference: 1, t: 40.0, gamma: 3.1}
)");
  // System records are filed by their first component: 1 (1,2) 25 C, 2 (1,2) 40 C, 3 (2,1) 30 C.
  // The answer 3 1 3 2 gives the selection 3, 1, 0, 2: rows 3 and 1 form one group (the pair the other
  // way round), the repeated 3 closes it, and row 2 is a group of its own although it is of the pair.
  RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{"4", "", "", "3 1 3 2", "", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slice(r.output, kActHeading, "WRITTEN TO FILE.\n"),
            kActHeading +
                lines({"   1    T GAM2       1        T =    25.00          1",
                       "   2    T GAM2       1        T =    40.00          2",
                       "   3    T GAM1       1        T =    30.00          3"}) +
                kSelectPrompt + lines({" NO.   3 WAS SELECTED TWICE; SECOND ONE IGNORED."}) + "\n" + kMerge + "\n" +
                lines({" TOTAL OF     3 ACT DATA SET(S) FOUND IN DDB ", "              2 DATA SET(S) WRITTEN TO FILE."}));
  const std::string drs = dir.read("drs.inp");
  ASSERT_NE(drs.find(";--"), std::string::npos) << drs;
  EXPECT_EQ(drs.substr(drs.find(";--")),
            kSeparator + lines({";", "; NUMBER OF ACT DATA SET(S) SELECTED =    2"}) +
                padded(groupHead(3, 2, 1, 1) +
                       std::vector<std::string>{"  DATA   1     30.000   1.0000    1.000    2.500 /",
                                                "         2     25.000   0.0000    3.770    1.000"} +
                       groupHead(2, 1, 2, 2) + std::vector<std::string>{"  DATA   1     40.000   1.0000    1.000    3.100"}) +
                kTrailer);
}

TEST(ActSession, ComponentTestOnTheStretchesOfTheChosenComponents) {
  TempDir dir;
  // Records: 1 (1,1) self pair; 2 (1,2); 3 (1,3) with an unchosen partner; 4 (2,1), found only through
  // component 2's stretch; 5 (3,1), filed under the unchosen component 3 but reached through a pointer
  // record of component 2 that runs on to record 5: its component 1 is no session component.
  buildBank(dir, "deliberate_faults: true\n" + kBankHead + R"(
  datasets:
    - {components: [1, 1], reference: 1, t: 10.0, gamma: 1.5}
    - {components: [1, 2], reference: 1, t: 20.0, gamma: 2.5}
    - {components: [1, 3], reference: 1, t: 30.0, gamma: 3.5}
    - {components: [2, 1], reference: 1, t: 40.0, gamma: 4.5}
    - {components: [3, 1], reference: 1, t: 50.0, gamma: 5.5}
  pointers: [{ddb: 2, first: 4, last: 5}]
)");
  RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{"4", "", "", "X", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "WRITTEN TO FILE.\n"),
            kBounds + "\n" +
                lines({" TOTAL OF     2 ACT DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED", "",
                       " THERE ARE   2 DATA SET(S) FOR:"}) +
                kPairAB + kActHeading +
                lines({"   1    T GAM2       1        T =    20.00          2",
                       "   2    T GAM1       1        T =    40.00          4"}) +
                kSelectPrompt +
                lines({"", " TOTAL OF     2 ACT DATA SET(S) FOUND IN DDB ",
                       "              0 DATA SET(S) WRITTEN TO FILE."}));
  // Nothing selected: neither the merge question nor anything in the DRS input file.
  EXPECT_EQ(r.output.find("MERGE"), std::string::npos);
  const std::string drs = dir.read("drs.inp");
  EXPECT_EQ(drs.find(";--"), std::string::npos) << drs;
}

TEST(ActSession, TemperatureBoundsAreInclusive) {
  TempDir dir;
  buildBank(dir, kBankHead + R"(
  datasets:
    - {components: [1, 2], reference: 1, t: 24.99, gamma: 1.5}
    - {components: [1, 2], reference: 1, t: 25.0, gamma: 2.5}
    - {components: [1, 2], reference: 1, t: 40.0, gamma: 3.5}
    - {components: [1, 2], reference: 1, t: 40.01, gamma: 4.5}
)");
  RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{"4", "40", "25", "X", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slice(r.output, kActHeading, kSelectPrompt),
            kActHeading +
                lines({"   1    T GAM2       1        T =    25.00          2",
                       "   2    T GAM2       1        T =    40.00          3"}) +
                kSelectPrompt);
}

TEST(ActSession, ThreeComponentsAskOnlyTheBinaryQuestion) {
  TempDir dir;
  buildBank(dir, kBankHead + R"(
  datasets:
    - {components: [3, 1], reference: 1, t: 45.0, gamma: 8976}
    - {components: [1, 2], reference: 1, t: 25.0, gamma: 3.77}
    - {components: [2, 3], reference: 1, t: 35.0, gamma: 12.345}
)");
  // Binary data sets answered no: the ACT search does not look at the answer.
  RunResult r = runTavril(dir, choose({"1", "2", "3"}) + Answers{"4", "N", "", "", "1", "", "1", "N", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slice(r.output, " ENTER 1, 2, ..., OR 6 TO SELECT; 0 TO EXIT: ", " MAXIMUM TEMPERATURE"),
            " ENTER 1, 2, ..., OR 6 TO SELECT; 0 TO EXIT:  \n SEARCH ALL POSSIBLE BINARY DATA SETS ? ([Y]/N)  \n"
            " MAXIMUM TEMPERATURE");
  EXPECT_NE(r.output.find(" TOTAL OF     3 ACT DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n"), std::string::npos);
  // Three groups, in the order of the scan: (1,2), (2,3), (3,1).
  EXPECT_NE(r.output.find(lines({"     COMPC            COMPONENT C                           3",
                                 "     COMPA            COMPONENT A                           1"})),
            std::string::npos)
      << r.output;
  const std::string drs = dir.read("drs.inp");
  ASSERT_NE(drs.find(";--"), std::string::npos) << drs;
  EXPECT_EQ(drs.substr(drs.find(";--")),
            kSeparator + lines({";", "; NUMBER OF ACT DATA SET(S) SELECTED =    2"}) +
                padded(groupHead(1, 1, 2, 1) +
                       std::vector<std::string>{"  DATA   1     25.000   1.0000    1.000    3.770"} +
                       groupHead(3, 3, 1, 2) + std::vector<std::string>{"  DATA   1     45.000   1.0000    1.000 8976.000"}) +
                kTrailer);
}

TEST(ActSession, CapacityOfFiveHundred) {
  for (int count : {500, 501}) {
    SCOPED_TRACE(count);
    TempDir dir;
    std::string sets = "  datasets:\n";
    for (int i = 0; i < count; ++i) sets += "    - {components: [1, 2], reference: 1, t: 25.0, gamma: 3.0}\n";
    buildBank(dir, kBankHead + sets);
    RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{"4", "", "", "X", "N", "N", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string message = count > 500 ? "\n" + lines({" THE MAXIMUN NUMBER OF DATA SETS ALLOWED IS  500",
                                                            " THE REMAINING DATA SETS ARE IGNORED."})
                                            : "";
    EXPECT_EQ(
        slice(r.output, kMinTemperatureBound, " FOUND FOR THE COMPONENTS SPECIFIED\n"),
        kMinTemperatureBound + message + "\n TOTAL OF   500 ACT DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n");
    EXPECT_NE(r.output.find(" TOTAL OF   500 ACT DATA SET(S) FOUND IN DDB \n"), std::string::npos);
  }
}

TEST(ActSession, DamagedPointerAndSystemFilesAreCutToWhatExists) {
  const std::string sets = R"(
  datasets:
    - {components: [1, 2], reference: 1, t: 10.0, gamma: 1.5}
    - {components: [1, 2], reference: 1, t: 20.0, gamma: 2.5}
    - {components: [1, 2], reference: 1, t: 30.0, gamma: 3.5}
)";
  // Behind the prompt the console text begins with a line end; behind a message line with an empty line.
  const std::string found2 = "\n TOTAL OF     2 ACT DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n";
  const std::string found3 = "\n TOTAL OF     3 ACT DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n";
  const std::string none = "\n NO ACT DATA FOUND FOR COMPONENTS SPECIFIED\n";
  struct Case {
    std::string name;
    std::string extra;     // appended to the act map, or a top-level key
    std::string console;   // the console text behind the minimum temperature prompt
  };
  const std::vector<Case> cases{
      {"last record beyond the count", "  pointers: [{ddb: 1, first: 2, last: 99}]\n", found2},
      {"first above last", "  pointers: [{ddb: 1, first: 3, last: 1}]\n", none},
      {"negative first", "  pointers: [{ddb: 1, first: -4, last: 2}]\n",
       " * ACT POINTER ENTRY OF DDB NUMBER      1 IS DAMAGED; ITS DATA SETS ARE NOT SEARCHED\n" + none},
      {"pointer file without the components' records", "truncate: {act.ptr: 10}\n",
       " * ACT POINTER FILE HAS NO ENTRY FOR DDB NUMBER      1; ITS DATA SETS ARE NOT SEARCHED\n"
       " * ACT POINTER FILE HAS NO ENTRY FOR DDB NUMBER      2; ITS DATA SETS ARE NOT SEARCHED\n" + none},
      {"system file shorter than the count", "truncate: {act.sys: 2}\n",
       " * ACT SYSTEM FILE ENDS AT RECORD       3; LATER DATA SETS ARE NOT SEARCHED\n" + found2},
      {"huge count and stretch", "  count: 1000000000000\n  pointers: [{ddb: 1, first: 1, last: 999999999999}]\n",
       " * ACT SYSTEM FILE ENDS AT RECORD       4; LATER DATA SETS ARE NOT SEARCHED\n" + found3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    buildBank(dir, "deliberate_faults: true\n" + kBankHead + sets + c.extra);
    RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{"4", "", "", "X", "N", "N", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string after =
        r.output.substr(std::min(r.output.size(), r.output.find(kMinTemperatureBound) + kMinTemperatureBound.size()));
    EXPECT_EQ(after.substr(0, c.console.size()), c.console) << r.output;
  }
}

TEST(ActSession, DemoBankActivityCoefficientsInWater) {
  TempDir dir;
  const std::string demo = runCommand("cat " + std::string(TAVRIL_SOURCE_DIR) + "/examples/demo/demo.yaml").output;
  ASSERT_FALSE(demo.empty());
  buildBank(dir, demo);
  // Water with ethanol and acetone.
  RunResult r = runTavril(dir, choose({"1", "2", "4"}) + Answers{"4", "Y", "", "", "ALL", "ALL", "N", "N", "N", "N"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" TOTAL OF     2 ACT DATA SET(S) FOUND IN DDB \n"), std::string::npos) << r.output;
  const std::string drs = dir.read("drs.inp");
  EXPECT_NE(drs.find(padded({"  DATA   1     25.000   1.0000    1.000    3.770"})), std::string::npos) << drs;
  EXPECT_NE(drs.find(padded({"  DATA   1     24.860   1.0000    1.000    7.620"})), std::string::npos) << drs;
}

}  // namespace
}  // namespace tavril::testing
