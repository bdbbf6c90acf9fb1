// Whole sessions of the HE and CPE searches, each case run on both databanks: the temperature bounds
// (CPE writes a console line for each bound a data set lies outside, HE none; their defaults differ),
// the listing, the data groups (the CPE form has a pressure column), and the data sets the program
// refuses: HE reads every block during the scan, CPE only when it writes the data group. The expected
// texts are worked out by hand from the layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

/// Six test components; a positive number column keeps the PROP-DATA paragraph out of the DRS file.
const std::string kComponents = R"(
components:
  - {ddb: 1, number: 1, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A}
  - {ddb: 2, number: 1, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B}
  - {ddb: 3, number: 1, alias: COMPC, formula: CC, cas: 3-00-3, name: COMPONENT C}
  - {ddb: 4, number: 1, alias: COMPD, formula: CD, cas: 4-00-4, name: COMPONENT D}
  - {ddb: 5, number: 1, alias: COMPE, formula: CE, cas: 5-00-5, name: COMPONENT E}
  - {ddb: 6, number: 1, alias: COMPF, formula: CF, cas: 6-00-6, name: COMPONENT F}
journals:
  - {number: 1, name: "J. TEST"}
)";

/// A databank's references (one entry), to follow "he:", "cpe:" or "vle:".
const std::string kReferences = R"(
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
)";

/// The two databanks: source key, menu answer, name in the console and DRS texts, listing code.
struct Bank {
  std::string key, menu, name, code;
};
const Bank kHe{"he", "3", "HE", "HE "};
const Bank kCpe{"cpe", "6", "CPE", "CPE"};

/// The databank source with the given data sets (YAML list items, each indented by four blanks). The
/// tables force damaged counts and headers on purpose, which the builder's checks would refuse.
std::string bankSource(const Bank& bank, const std::string& datasets) {
  return "deliberate_faults: true\n" + kComponents + bank.key + ":\n" + kReferences + "  datasets:\n" + datasets;
}

/// The two reference lines of reference 1 and the component lines, as the data groups show them.
const std::string kRef1 = "; REF: AUTHOR A.,";
const std::string kRef2 = ";      J. TEST 1 (2000) 1-2";
std::string componentLine(int ddb) {
  const std::string letter(1, static_cast<char>('A' + ddb - 1));
  return ";   C" + std::to_string(ddb) + "  =   " + std::to_string(ddb) + " COMP" + letter + "            COMPONENT " + letter;
}

/// The DRS file's trailer after a session without regression paragraphs.
const std::string kTrailer = lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"});

/// The two temperature prompts, as a scripted session shows them (the answers are not echoed).
const std::string kBounds = boundPrompts(false);

/// Heading of the HE and CPE listings.
const std::string kListingHeading = lines({
    " ",
    "         DATA      NO.         AT CONSTANT    DDB SYSTEM",
    "  NO.    TYPE     POINTS          T[C]            NO. ",
    " ----   -------   ------    ----------------  ----------"});

/// The listing's head of a component-set group.
std::string groupHead(int size, const std::vector<int>& ddb) {
  std::vector<std::string> l{"", " THERE ARE" + std::string(size < 10 ? "   " : "  ") + std::to_string(size) + " DATA SET(S) FOR:", "",
                             "     ALIAS            NAME                             DDB NUMBER"};
  for (int d : ddb) {
    const std::string letter(1, static_cast<char>('A' + d - 1));
    l.push_back("     COMP" + letter + "            COMPONENT " + letter + "                           " + std::to_string(d));
  }
  l.push_back("");
  l.push_back(" SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE");
  return lines(l);
}

/// A console line of the scan.
std::string skipped(const Bank& bank, int k) {
  return " * " + bank.name + " DATA SET     " + std::to_string(k) + " SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED";
}
std::string outside(int k, const char* bound) {
  return "     * DATA SET     " + std::to_string(k) + " TEMPERATURE OUTSIDE " + bound + " BOUND";
}

/// The DRS lines of a search that wrote data groups: separator and number-selected line.
std::string separatorAndCount(const Bank& bank, int selected) {
  return lines({";--------------------- " + bank.name + " DATA ----------------------", ";",
                "; NUMBER OF " + bank.name + " DATA SETS SELECTED =    " + std::to_string(selected)});
}

TEST(ExcessSession, BoundsListingAndDataGroups) {
  // Every block lies in the data file's first records, so the reader (11 records, only those that
  // exist) reads them all from a file far shorter than 11 records.
  const std::string datasets = R"(
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.1, 100.5], [0.5, -250.25], [0.9, 80.0]]}
    - {components: [2, 1], temperature: 50.0, pressure: 760.0, reference: 1, system: {points: 9},
       points: [[0.4, 1.0e6], [0.5, 999999.875], [0.6, -1.0e5], [0.7, -99999.5]]}
    - {components: [1, 2], temperature: 50.01, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2, 3], temperature: 30.0, reference: 1, pointer: 1000, points: [[0.2, 0.3, 55.5]]}
    - {components: [5, 4, 3, 2, 1], temperature: 40.0, pressure: 750.5, reference: 1,
       points: [[0.1, 0.2, 0.3, 0.2, -2.5], [0.2, 0.2, 0.2, 0.2, 3.25]]}
)";
  struct Case {
    Bank bank;
    std::vector<std::string> scan;    // console lines of the scan
    std::vector<std::string> groups;  // the data groups in the DRS input file
  };
  const std::vector<Case> cases{
      {kHe,
       {},
       {";",
        "; HE DATA: DDB SYSTEM NO.=     1; BINARY      XT DATA",
        kRef1, kRef2, componentLine(1), componentLine(2),
        "DATA-GROUP  HE1",
        "  IN-UNITS SI  TEMP=C",
        "  SYSTEM-DEF  TX    C1  C2   PROP-LIST = HLXS",
        ";               T C      XC1      HLXS J/KMOL",
        "  DATA   1     25.000   0.1000    100.500D3 /",
        "         2     25.000   0.5000   -250.250D3 /",
        "         3     25.000   0.9000     80.000D3",
        // Components in the data set's order; values of 1.0E6 or more, or -1.0E5 or less, do not fit
        // F10.3. The HE form has no pressure column: the system record's pressure is not written.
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
        // Ternary, its block on an even word (first value at byte 30): two fractions.
        ";",
        "; HE DATA: DDB SYSTEM NO.=     4; TERNARY     XT DATA",
        kRef1, kRef2, componentLine(1), componentLine(2), componentLine(3),
        "DATA-GROUP  HE3",
        "  IN-UNITS SI  TEMP=C",
        "  SYSTEM-DEF  TX    C1  C2  C3   PROP-LIST = HLXS",
        ";               T C      XC1      XC2      HLXS J/KMOL",
        "  DATA   1     30.000   0.2000   0.3000     55.500D3",
        // Five components: four fractions, and the lines still fit 80 characters.
        ";",
        "; HE DATA: DDB SYSTEM NO.=     5; 5 COMP      XT DATA",
        kRef1, kRef2, componentLine(5), componentLine(4), componentLine(3), componentLine(2), componentLine(1),
        "DATA-GROUP  HE4",
        "  IN-UNITS SI  TEMP=C",
        "  SYSTEM-DEF  TX    C5  C4  C3  C2  C1   PROP-LIST = HLXS",
        ";               T C      XC5      XC4      XC3      XC2      HLXS J/KMOL",
        "  DATA   1     40.000   0.1000   0.2000   0.3000   0.2000     -2.500D3 /",
        "         2     40.000   0.2000   0.2000   0.2000   0.2000      3.250D3"}},
      {kCpe,
       {outside(3, "UPPER")},
       {";",
        "; CPE DATA: DDB SYSTEM NO.=     1 BINARY      XT DATA",
        kRef1, kRef2, componentLine(1), componentLine(2),
        "DATA-GROUP CPE1",
        "  IN-UNITS SI  TEMP=C",
        "  SYSTEM-DEF  TX    C1  C2     PROP-LIST = USERMX",
        ";              T C       XC1       CPE J/KMOL-K",
        "  DATA   1     25.000   0.10000    100.500D3 /",
        "         2     25.000   0.50000   -250.250D3 /",
        "         3     25.000   0.90000     80.000D3",
        // A pressure: its column, texts and kind; the rows follow the block's 4 points.
        ";",
        "; CPE DATA: DDB SYSTEM NO.=     2 BINARY      XT DATA AT FIXED P",
        kRef1, kRef2, componentLine(2), componentLine(1),
        "DATA-GROUP CPE2",
        "  IN-UNITS SI  TEMP=C  PRES=MMHG",
        "  SYSTEM-DEF  TPX   C2  C1     PROP-LIST = USERMX",
        ";              T C       P MMHG     XC2       CPE J/KMOL-K",
        "  DATA   1     50.000    760.000   0.40000 **********D3 /",
        "         2     50.000    760.000   0.50000 999999.875D3 /",
        "         3     50.000    760.000   0.60000 **********D3 /",
        "         4     50.000    760.000   0.70000 -99999.500D3",
        // Ternary, its block on an even word: two fractions, the third not written.
        ";",
        "; CPE DATA: DDB SYSTEM NO.=     4 TERNARY     XT DATA",
        kRef1, kRef2, componentLine(1), componentLine(2), componentLine(3),
        "DATA-GROUP CPE3",
        "  IN-UNITS SI  TEMP=C",
        "  SYSTEM-DEF  TX    C1  C2  C3     PROP-LIST = USERMX",
        ";              T C       XC1       XC2       CPE J/KMOL-K",
        "  DATA   1     30.000   0.20000   0.30000     55.500D3",
        // Five components with a pressure: the heading (88 characters) and the rows (87) are
        // continued so that every value and end mark reaches the file.
        ";",
        "; CPE DATA: DDB SYSTEM NO.=     5 5 COMP      XT DATA AT FIXED P",
        kRef1, kRef2, componentLine(5), componentLine(4), componentLine(3), componentLine(2), componentLine(1),
        "DATA-GROUP CPE4",
        "  IN-UNITS SI  TEMP=C  PRES=MMHG",
        "  SYSTEM-DEF  TPX   C5  C4  C3  C2  C1     PROP-LIST = USERMX",
        ";              T C       P MMHG     XC5       XC4       XC3       XC2       CPE",
        ";     J/KMOL-K",
        "  DATA   1     40.000    750.500   0.10000   0.20000   0.30000   0.20000     &",
        "      -2.500D3 /",
        "         2     40.000    750.500   0.20000   0.20000   0.20000   0.20000      &",
        "      3.250D3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank.name);
    TempDir dir;
    buildBank(dir, bankSource(c.bank, datasets));
    // Bounds 50 and 25: data sets 1 (25 C) and 2 (50 C) lie on the bounds and pass, 3 (50.01 C) does not.
    const RunResult r = runTavril(dir, choose({"1", "2", "3", "4", "5"}) +
                                           Answers{c.bank.menu, "Y", "Y", "50", "25", "ALL", "1", "1", "N", "N", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "WRITTEN TO FILE.\n"),
              kBounds + lines(c.scan) + "\n" +
                  lines({" TOTAL OF     4 " + c.bank.code + " DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED"}) +
                  groupHead(2, {1, 2}) + kListingHeading +
                  // The point count is the system record's: data set 2 is listed with 9 and written with 4.
                  lines({"   1      T X        3        T =    25.00          1",
                         "   2      T X        9        T =    50.00          2"}) +
                  kSelectPrompt + groupHead(1, {1, 2, 3}) + kListingHeading +
                  lines({"   1      T X        1        T =    30.00          4"}) + kSelectPrompt +
                  groupHead(1, {5, 4, 3, 2, 1}) + kListingHeading +
                  lines({"   1      T X        2        T =    40.00          5"}) + kSelectPrompt +
                  lines({"", " TOTAL OF     4 " + c.bank.name + " DATA SET(S) FOUND IN DDB ",
                         "              4 DATA SET(S) WRITTEN TO FILE."}));
    EXPECT_EQ(after(dir.read("drs.inp"), ";--"), separatorAndCount(c.bank, 4) + padded(c.groups) + kTrailer);
  }
}

TEST(ExcessSession, TemperatureBounds) {
  const std::string datasets = R"(
    - {components: [1, 2], temperature: -273.1499938964844, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 10.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 30.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 60.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 99999.0, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 1.0e30, reference: 1, points: [[0.5, 1.0]]}
    - {components: [1, 2], temperature: 100.0, reference: 1, system: {points: 151}, points: [[0.5, 1.0]]}
)";
  // Listing rows by data set: row number r, then the temperature and the data set number.
  const auto row = [](std::size_t r, int k) {
    static const char* const kTemperature[] = {"  -273.15", "    10.00", "    30.00", "    60.00",
                                               " 99999.00", "*********"};
    return "   " + std::to_string(r) + "      T X        1        T =" + kTemperature[k - 1] + "          " +
           std::to_string(k);
  };
  struct Case {
    Bank bank;
    std::string tmax, tmin;
    std::vector<std::string> scan;  // console lines of the scan
    std::vector<int> found;         // data set numbers listed
  };
  // Data set 7 announces 151 points in its system record: it is refused before the bound test,
  // whatever the bounds, with the SKIPPED line.
  const std::vector<Case> cases{
      // No bound in force (maximum at least 1.0E38): every data set passes, 1.0E30 C included.
      {kHe, "1.0E38", "", {skipped(kHe, 7)}, {1, 2, 3, 4, 5, 6}},
      {kCpe, "1.0E38", "", {skipped(kCpe, 7)}, {1, 2, 3, 4, 5, 6}},
      // The HE maximum is 100000 C when none is given, the CPE maximum 1.0E38: no bound in force.
      {kHe, "", "", {skipped(kHe, 7)}, {1, 2, 3, 4, 5}},
      {kCpe, "", "", {skipped(kCpe, 7)}, {1, 2, 3, 4, 5, 6}},
      // 0 reads as no answer.
      {kHe, "0", "0", {skipped(kHe, 7)}, {1, 2, 3, 4, 5}},
      {kCpe, "0", "0", {skipped(kCpe, 7)}, {1, 2, 3, 4, 5, 6}},
      // Only a maximum: the minimum stays -273.15 (the 4-byte real), and data set 1 lies on it.
      {kHe, "200", "", {skipped(kHe, 7)}, {1, 2, 3, 4}},
      {kCpe, "200", "", {outside(5, "UPPER"), outside(6, "UPPER"), skipped(kCpe, 7)}, {1, 2, 3, 4}},
      // Minimum above maximum: a data set between them gets both CPE lines, UPPER first.
      {kHe, "20", "50", {skipped(kHe, 7)}, {}},
      {kCpe, "20", "50",
       {outside(1, "LOWER"), outside(2, "LOWER"), outside(3, "UPPER"), outside(3, "LOWER"), outside(4, "UPPER"),
        outside(5, "UPPER"), outside(6, "UPPER"), skipped(kCpe, 7)},
       {}},
      // A maximum of 0 is no upper bound; the minimum still applies.
      {kHe, "0", "25", {skipped(kHe, 7)}, {3, 4, 5}},
      {kCpe, "0", "25", {outside(1, "LOWER"), outside(2, "LOWER"), skipped(kCpe, 7)}, {3, 4, 5, 6}},
      // Both ends inclusive.
      {kHe, "30", "10", {skipped(kHe, 7)}, {2, 3}},
      {kCpe, "30", "10", {outside(1, "LOWER"), outside(4, "UPPER"), outside(5, "UPPER"), outside(6, "UPPER"),
        skipped(kCpe, 7)}, {2, 3}},
  };
  TempDir heDir;
  TempDir cpeDir;
  buildBank(heDir, bankSource(kHe, datasets));
  buildBank(cpeDir, bankSource(kCpe, datasets));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank.name + " maximum '" + c.tmax + "' minimum '" + c.tmin + "'");
    // Found data sets are listed and none is selected; the session then ends.
    const Answers rest = c.found.empty() ? Answers{"N"} : Answers{"", "N", "N", "N"};
    const RunResult r = runTavril(c.bank.key == "he" ? heDir : cpeDir,
                                  choose({"1", "2"}) + Answers{c.bank.menu, c.tmax, c.tmin} + rest);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string next =
        c.found.empty() ? " NO " + c.bank.name + " DATA FOUND FOR COMPONENTS SPECIFIED" : " TOTAL OF ";
    EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "\n" + next), kBounds + lines(c.scan) + "\n" + next);
    if (!c.found.empty()) {
      std::vector<std::string> rows;
      for (std::size_t i = 0; i < c.found.size(); ++i) rows.push_back(row(i + 1, c.found[i]));
      EXPECT_EQ(slice(r.output, kListingHeading, kSelectPrompt), kListingHeading + lines(rows) + kSelectPrompt);
    }
    EXPECT_NE(r.output.find(lines({" TOTAL OF     " + std::to_string(c.found.size()) + " " + c.bank.name +
                                       " DATA SET(S) FOUND IN DDB ",
                                   "              0 DATA SET(S) WRITTEN TO FILE."})),
              std::string::npos)
        << r.output;
  }
}

/// A data group of components 1 and 2 with one point at a mole fraction of 0.5 (data sets 1 to 9,
/// temperature and value as F10.3 writes them, without their leading blanks).
std::vector<std::string> binaryGroup(const Bank& bank, int k, int group, const std::string& temperature,
                                     const std::string& value) {
  const std::string number = "     " + std::to_string(k);  // the blank behind "NO.=", then I5
  const std::string name = std::to_string(group);
  if (bank.key == "he") {
    return {";", "; HE DATA: DDB SYSTEM NO.=" + number + "; BINARY      XT DATA", kRef1, kRef2, componentLine(1),
            componentLine(2), "DATA-GROUP  HE" + name, "  IN-UNITS SI  TEMP=C",
            "  SYSTEM-DEF  TX    C1  C2   PROP-LIST = HLXS", ";               T C      XC1      HLXS J/KMOL",
            "  DATA   1     " + temperature + "   0.5000      " + value + "D3"};
  }
  return {";", "; CPE DATA: DDB SYSTEM NO.=" + number + " BINARY      XT DATA", kRef1, kRef2, componentLine(1),
          componentLine(2), "DATA-GROUP CPE" + name, "  IN-UNITS SI  TEMP=C",
          "  SYSTEM-DEF  TX    C1  C2     PROP-LIST = USERMX", ";              T C       XC1       CPE J/KMOL-K",
          "  DATA   1     " + temperature + "   0.50000      " + value + "D3"};
}

TEST(ExcessSession, DataSetsBeyondWhatTheProgramHoldsAreRefused) {
  // Data set 2 has six components, and is refused by both searches before the bound test. The blocks
  // of 3, 5, 6 and 8 disagree with their system record (a component count of 3), announce more or
  // fewer points than can be held (151 and 0), or reach past the end of the data file (8: 100 points
  // from word 200 of a file of one record). Data set 7 has no block and is passed over silently.
  const std::string datasets = R"(
    - {components: [1, 2], temperature: 25.0, reference: 1, points: [[0.5, 1.5]]}
    - {components: [1, 2, 3, 4, 5, 6], temperature: 25.0, reference: 1, points: [[0.1, 0.1, 0.1, 0.1, 0.1, 5.0]]}
    - {components: [1, 2], temperature: 26.0, reference: 1, header: {nc: 3}, points: [[0.5, 2.5]]}
    - {components: [1, 2], temperature: 27.0, reference: 1, points: [[0.5, 3.5]]}
    - {components: [1, 2], temperature: 28.0, reference: 1, header: {points: 151}, points: [[0.5, 4.5]]}
    - {components: [1, 2], temperature: 29.0, reference: 1, header: {points: 0}, points: [[0.5, 5.5]]}
    - {components: [1, 2], temperature: 25.0, reference: 1, pointer: 0, system: {points: 900}, points: []}
    - {components: [1, 2], temperature: 25.0, reference: 1, pointer: 200, header: {points: 100}, points: [[0.5, 6.5]]}
)";
  struct Case {
    Bank bank;
    std::vector<std::string> scan;     // console lines of the scan
    int found;
    std::vector<std::string> writing;  // console lines while the data groups are written
  };
  const std::vector<Case> cases{
      // HE reads each block during the scan: a damaged one is never listed.
      {kHe, {skipped(kHe, 2), skipped(kHe, 3), skipped(kHe, 5), skipped(kHe, 6), skipped(kHe, 8)}, 2, {}},
      // The CPE scan reads no block: the damaged ones are listed and noticed when they are written.
      {kCpe, {skipped(kCpe, 2)}, 6, {skipped(kCpe, 3), skipped(kCpe, 5), skipped(kCpe, 6), skipped(kCpe, 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank.name);
    TempDir dir;
    buildBank(dir, bankSource(c.bank, datasets));
    const RunResult r = runTavril(dir, choose({"1", "2", "3", "4", "5", "6"}) +
                                           Answers{c.bank.menu, "Y", "Y", "", "", "ALL", "N", "N", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string found = std::to_string(c.found);
    EXPECT_EQ(slice(r.output, " MAXIMUM TEMPERATURE", "FOUND FOR THE COMPONENTS SPECIFIED\n"),
              kBounds + lines(c.scan) + "\n" + " TOTAL OF     " + found + " " + c.bank.code +
                  " DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n");
    EXPECT_EQ(slice(r.output, kSelectPrompt, "WRITTEN TO FILE.\n"),
              kSelectPrompt + lines(c.writing) +
                  lines({"", " TOTAL OF     " + found + " " + c.bank.name + " DATA SET(S) FOUND IN DDB ",
                         "              2 DATA SET(S) WRITTEN TO FILE."}));
    // Nothing of the refused data sets reaches the file, and the data groups are numbered without a gap.
    EXPECT_EQ(after(dir.read("drs.inp"), ";--"),
              separatorAndCount(c.bank, 2) + padded(binaryGroup(c.bank, 1, 1, "25.000", "1.500")) +
                  padded(binaryGroup(c.bank, 4, 2, "27.000", "3.500")) + kTrailer);
  }
}

TEST(ExcessSession, HeAndCpeDataGroupsAfterVle) {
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
  RunResult r = runTavril(dir, choose({"1", "2"}) + Answers{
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
  EXPECT_EQ(after(drs, "CASE CASE1"),
            lines({"CASE CASE1", ";", "   DATA-GROUPS  &"}) + padded({"     VLE1/", "     HE1/HE2/", "     CPE1/CPE2"}) +
                kTrailer);
}

}  // namespace
}  // namespace tavril::testing
