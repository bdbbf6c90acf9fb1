// Whole sessions of the GLE search: bounds in pascal and kelvin with their messages, the listing, the
// writer modes, the point conversions, liquid volumes, refused data sets and the copy of long rows.
// Expected texts are worked out by hand from the layouts; numbers from the conversion formulas with the
// points rounded to 4-byte reals.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "gle/gle_fixture.h"

namespace tavril::testing {
namespace {

const std::string kEnd[] = {"N", "N", "N"};  // no further databank, no PARAMETERS, no CASE paragraphs

std::vector<std::string> withEnd(std::vector<std::string> answers) {
  answers.insert(answers.end(), std::begin(kEnd), std::end(kEnd));
  return answers;
}

const std::string kC1Co2 = ";   C1  =   3 CARBON-DIOXIDE   CARBON DIOXIDE";
const std::string kC2Water = ";   C2  =   1 WATER            WATER";
const std::string kC3Ethanol = ";   C3  =   2 ETHANOL          ETHANOL";
const std::string kC3Benzene = ";   C3  =   4 BENZENE          BENZENE";
const std::string kC4Methanol = ";   C4  =   5 METHANOL         METHANOL";
const std::string kBinaryHenryHeading = ";           T C      P MMHG      XC1      HNRYC1     HNRYC2";
const std::string kBinaryStdDev = "  STD-DEV 1  0.1        1.0       0.1      -1.0        *";

// Bounds with 1 atm under a maximum of 760 mmHg, a pressure one pascal above 1 atm, points partly and
// wholly outside, and a fixed pressure of 0; writer modes 3 (TPXY) and 1 (no pressure).
TEST(GleSession, BoundsAndWriterModesOneAndThree) {
  TempDir dir;
  buildBank(dir, kGleComponents + R"(
    - {components: [3, 1], kind: 21, quantity: 12, punit: 1, tunit: 1, fixed: 1.0, reference: 1,
       points: [[35, 0.0005], [10, 0.001], [25, 0.0006]]}
    - {components: [3, 1], kind: 21, quantity: 12, punit: 4, tunit: 1, fixed: 101326, reference: 1,
       points: [[25, 0.0006]]}
    - {components: [3, 1], kind: 31, quantity: 12, punit: 2, tunit: 1, fixed: 25, reference: 1,
       points: [[800, 0.0006], [900, 0.0007]]}
    - {components: [3, 1], kind: 11, quantity: 12, punit: 2, tunit: 1, fixed: 0, reference: 1,
       points: [[20, 0.00000005], [30, 0.0004]]}
)");
  // First search: at most 760 mmHg and 30 degC; second: a minimum pressure above the maximum.
  const RunResult r = runTavril(
      dir, withEnd(choose({"3", "1"}) + Answers{"5", "760", "", "30", "", "ALL", "Y", "5", "700", "800", "", "", ""}));
  ASSERT_EQ(r.status, 0) << r.output;

  const std::string group = groupHead(2, {kListCo2, kListWater});
  EXPECT_EQ(searchConsole(r.output, 1),
            boundPrompts(true) + "     * DATA SET     2 PRESSURE OUTSIDE UPPER BOUND\n" +
                "     * DATA SET     3 TEMP. OR PRES. OUTSIDE BOUND\n" + listingTotal(2) + group +
                "   1     X T      2      P =    760.00     T =     10.0 -     25.0         1\n"
                "   2     X T      2      PI=      0.00     T =     20.0 -     30.0         4\n" +
                kSelectPrompt + searchSummary(2, 2));
  EXPECT_EQ(searchConsole(r.output, 2),
            boundPrompts(true) + "     * DATA SET     1 PRESSURE OUTSIDE UPPER BOUND\n" +
                "     * DATA SET     1 PRESSURE OUTSIDE LOWER BOUND\n" +
                "     * DATA SET     2 PRESSURE OUTSIDE UPPER BOUND\n" +
                "     * DATA SET     2 PRESSURE OUTSIDE LOWER BOUND\n" +
                "     * DATA SET     3 TEMP. OR PRES. OUTSIDE BOUND\n" + listingTotal(1) +
                groupHead(1, {kListCo2, kListWater}) +
                "   1     X T      2      PI=      0.00     T =     20.0 -     30.0         4\n" + kSelectPrompt +
                searchSummary(1, 0));

  // The second search selects nothing: no second separator.
  const std::vector<std::string> first =
      preamble("; GLE DATA:  DDB SYSTEM NO.=     1; BINARY      XT DATA AT FIXED P", {kC1Co2, kC2Water}) +
      Answers{"DATA-GROUP  GLE1", "  IN-UNITS SI  TEMP=C  PRES=MMHG", "  SYSTEM-DEF  TPXY  C1  C2",
       ";           T C      P MMHG      XC1      YC1",
       "  DATA  1   10.00     760.00 0.0010000    *   /",
       "        2   25.00     760.00 0.0006000    *"};
  const std::vector<std::string> second =
      preamble("; GLE DATA:  DDB SYSTEM NO.=     4; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC2Water}) +
      Answers{"DATA-GROUP  GLE2", "  IN-UNITS SI  TEMP=C  PRES=MMHG", "  SYSTEM-DEF  TX    C1  C2   PROP-LIST = HNRYMX",
       ";           T C       XC1      HNRYC1     HNRYC2",
       "  DATA  1   20.00 0.0000001         0.00    *   /",
       "        2   30.00 0.0004000         0.00    *"};
  EXPECT_EQ(drsGleSlice(dir.read("drs.inp")), separatorAndCount(2) + padded(first) + padded(second));
}

// Writer mode 2 with the STD-DEV line, and the point conversions: a Henry constant in mmHg and in atm,
// an even variant digit, a vapour fraction of 0 and above 0, quantity code 80 at 760 mmHg, kind code 15
// scaling its second solubility once per point, and a ternary x(2) that no conversion sets. Two points
// lie on rounding boundaries of the unit constants: 298.155 K (the 4-byte real 298.1549987792969) is
// 25.0050049 C with the 4-byte 273.15 = 273.1499938964844 and prints 25.01 (with 273.15 itself it would be
// 25.0049988, 25.00); 760.125 and 760.375 mmHg are exact 4-byte reals, and P = 133.32237243652344 * P /
// 133.32237243652344 gives them back exactly: F10.2 rounds these halves to the even digit, 760.12 and
// 760.38 (a conversion a little off either way would print 760.13 or 760.37).
TEST(GleSession, ConversionsAndWriterModeTwo) {
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kGleComponents + R"(
    - {components: [3, 1], kind: 31, quantity: 20, punit: 2, tunit: 1, fixed: 25, reference: 1,
       points: [[760, 615634], [1520, 600000], [760.125, 615634], [760.375, 615634]]}
    - {components: [3, 1], kind: 22, quantity: 12, punit: 2, tunit: 2, fixed: 760, reference: 1,
       points: [[298.15, 12.5, 0.9], [298.155, 13.0, 0.9]]}
    - {components: [3, 1], kind: 13, quantity: 12, punit: 2, tunit: 1, fixed: 500, reference: 1,
       points: [[20, 0.002, 0], [30, 0.002, 0.5]]}
    - {components: [3, 1, 2], kind: 15, quantity: 0, punit: 2, tunit: 1, fixed: 760, reference: 1,
       points: [[25, 10, 2000], [35, 20, 3000]]}
    - {components: [3, 1, 2], kind: 31, quantity: 12, punit: 2, tunit: 1, fixed: 25, reference: 1,
       points: [[760, 0.001, 0.3]]}
    - {components: [3, 1], kind: 11, quantity: 80, punit: 2, tunit: 1, fixed: 760, reference: 1,
       points: [[25, 2.0]]}
    - {components: [3, 1], kind: 21, quantity: 20, punit: 1, tunit: 1, fixed: 1, reference: 1,
       points: [[25, 2000]]}
)");
  const RunResult r = runTavril(
      dir, withEnd(choose({"3", "1", "2"}) + Answers{"5", "Y", "Y", "", "", "", "", "ALL", "ALL"}));
  ASSERT_EQ(r.status, 0) << r.output;

  EXPECT_EQ(searchConsole(r.output, 1),
            boundPrompts(true) + listingTotal(7) + groupHead(5, {kListCo2, kListWater}) +
                "   1     X PI     4      T =     25.00     PI=    760.0 -   1520.0         1\n"
                "   2     X T      2      P =    760.00     T =     25.0 -     25.0         2\n"
                "   3     X T      2      PI=    500.00     T =     20.0 -     30.0         3\n"
                "   4     X T      1      PI=    760.00     T =     25.0 -     25.0         6\n"
                "   5     X T      1      P =    760.00     T =     25.0 -     25.0         7\n" +
                kSelectPrompt + groupHead(2, {kListCo2, kListWater, kListEthanol}) +
                "   1     X T      2      PI=    760.00     T =     25.0 -     35.0         4\n"
                "   2     X PI     1      T =     25.00     PI=    760.0 -    760.0         5\n" +
                kSelectPrompt + searchSummary(7, 7));

  auto head = [](int group, const std::string& systemDef) {
    return std::vector<std::string>{"DATA-GROUP  GLE" + std::to_string(group), "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                                    systemDef};
  };
  const std::string binaryTpx = "  SYSTEM-DEF  TPX   C1  C2   PROP-LIST = HNRYMX";
  const std::string ternaryTpx = "  SYSTEM-DEF  TPX   C1  C2  C3   PROP-LIST = HNRYMX";
  const std::string ternaryHeading =
      ";           T C      P MMHG      XC1       XC2      HNRYC1     HNRYC2  HNRYC3";
  const std::string ternaryStdDev = "  STD-DEV 1  0.1        1.0       0.1      0.1      -1.0        *       *";
  std::vector<std::string> l;
  auto add = [&](const std::vector<std::string>& more) { l.insert(l.end(), more.begin(), more.end()); };
  // Henry constant in mmHg: x(1) = P / H (760.125 / 615634 = 0.00123470, 760.375 / 615634 = 0.00123511).
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     1; BINARY      XP DATA AT FIXED T", {kC1Co2, kC2Water}));
  add(head(1, binaryTpx));
  add({kBinaryHenryHeading, "  DATA  1   25.00     760.00 0.0012345    615634.00    *   /",
       "        2   25.00    1520.00 0.0025333    600000.00    *   /",
       "        3   25.00     760.12 0.0012347    615634.00    *   /",
       "        4   25.00     760.38 0.0012351    615634.00    *", kBinaryStdDev});
  // Variant digit 2: the quantity code is not used, x = 1.0E-4 * Y1; total pressure: TPXY form.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     2; BINARY      XT DATA AT FIXED P", {kC1Co2, kC2Water}));
  add(head(2, "  SYSTEM-DEF  TPXY  C1  C2"));
  add({";           T C      P MMHG      XC1      YC1", "  DATA  1   25.00     760.00 0.0012500    *   /",
       "        2   25.01     760.00 0.0013000    *"});
  // Variant digit 3, partial pressure: z = 0 keeps x = Y1; z = 0.5 gives x = P z / H.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     3; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC2Water}));
  add(head(3, binaryTpx));
  add({kBinaryHenryHeading, "  DATA  1   20.00     500.00 0.0020000    249999.99    *   /",
       "        2   30.00     500.00 0.0010000    249999.99    *", kBinaryStdDev});
  // Quantity code 80 at 760 mmHg: r = M2 Y1 = 18.015 * 2, x = r / (22400 + r).
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     6; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC2Water}));
  add(head(4, binaryTpx));
  add({kBinaryHenryHeading, "  DATA  1   25.00     760.00 0.0016059    473255.14    *", kBinaryStdDev});
  // Henry constant of 2000 atm at a total pressure of 1 atm: H = 2000 * 101325 / 133.32237 mmHg.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     7; BINARY      XT DATA AT FIXED P", {kC1Co2, kC2Water}));
  add(head(5, binaryTpx));
  add({kBinaryHenryHeading, "  DATA  1   25.00     760.00 0.0005000   1519999.95    *"});
  // Kind code 15: x(2) = (1 - x(1)) * 1.0E-4 * Y2, scaled once per point.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     4; TERNARY     XT DATA AT FIXED PARTIAL P",
               {kC1Co2, kC2Water, kC3Ethanol}));
  add(head(6, ternaryTpx));
  add({ternaryHeading, "  DATA  1   25.00     760.00 0.0010000 0.1998000    760000.02    *       *   /",
       "        2   35.00     760.00 0.0020000 0.2994000    380000.01    *       *", ternaryStdDev});
  // Variant digit 1 of a ternary data set: x(2) is not given and shows the missing marker.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     5; TERNARY     XP DATA AT FIXED T", {kC1Co2, kC2Water, kC3Ethanol}));
  add(head(7, ternaryTpx));
  add({ternaryHeading, "  DATA  1   25.00     760.00 0.0010000         *    759999.96    *       *", ternaryStdDev});
  EXPECT_EQ(drsGleSlice(dir.read("drs.inp")), separatorAndCount(7) + padded(l));
}

// Rackett volumes at, above and below the critical temperature, ZRA not used when PC is missing, a molecular
// weight from the DDB, a data set dropped silently for want of a critical volume; and a second GLE search
// in the same session that still reads the component property file.
TEST(GleSession, LiquidVolumesAndSecondSearch) {
  TempDir dir;
  buildBank(dir, kGleComponents + R"(
    - {components: [3, 1], kind: 11, quantity: 62, punit: 2, tunit: 2, fixed: 760, reference: 1,
       points: [[647.0, 10], [700.0, 10], [500.0, 10]]}
    - {components: [3, 4], kind: 11, quantity: 62, punit: 2, tunit: 2, fixed: 760, reference: 1,
       points: [[298.15, 1.0]]}
    - {components: [3, 5], kind: 11, quantity: 62, punit: 2, tunit: 2, fixed: 760, reference: 1,
       points: [[298.15, 1.0]]}
    - {components: [3, 5], kind: 11, quantity: 60, punit: 2, tunit: 2, fixed: 760, reference: 1,
       points: [[298.15, 0.01]]}
)");
  const RunResult r = runTavril(dir, withEnd(choose({"3", "1", "4", "5"}) +
                                             Answers{"5", "Y", "N", "", "", "", "", "ALL", "ALL", "ALL", "Y", "5",
                                                     "Y", "N", "", "", "", "", "1", "", ""}));
  ASSERT_EQ(r.status, 0) << r.output;

  const std::string listing = listingTotal(4) + groupHead(1, {kListCo2, kListWater}) +
                              "   1     X T      3      PI=    760.00     T =    226.9 -    426.9         1\n" +
                              kSelectPrompt + groupHead(1, {kListCo2, kListBenzene}) +
                              "   1     X T      1      PI=    760.00     T =     25.0 -     25.0         2\n" +
                              kSelectPrompt + groupHead(2, {kListCo2, kListMethanol}) +
                              "   1     X T      1      PI=    760.00     T =     25.0 -     25.0         3\n"
                              "   2     X T      1      PI=    760.00     T =     25.0 -     25.0         4\n" +
                              kSelectPrompt;
  EXPECT_EQ(searchConsole(r.output, 1), boundPrompts(true) + listing + searchSummary(4, 3));
  EXPECT_EQ(searchConsole(r.output, 2), boundPrompts(true) + listing + searchSummary(4, 1));

  const std::vector<std::string> water = {
      "  SYSTEM-DEF  TPX   C1  C2   PROP-LIST = HNRYMX", kBinaryHenryHeading,
      // 647.0 K is the critical temperature: exponent 1, as at 700 K; at 500 K 1 + (1 - Tr)^(2/7).
      "  DATA  1  373.85     760.00 0.3589507      2117.28    *   /",
      "        2  426.85     760.00 0.3589507      2117.28    *   /",
      "        3  226.85     760.00 0.1759965      4318.27    *", kBinaryStdDev};
  auto waterGroup = [&](int group) {
    std::vector<std::string> l =
        preamble("; GLE DATA:  DDB SYSTEM NO.=     1; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC2Water});
    l.push_back("DATA-GROUP  GLE" + std::to_string(group));
    l.push_back("  IN-UNITS SI  TEMP=C  PRES=MMHG");
    l.insert(l.end(), water.begin(), water.end());
    return l;
  };
  std::vector<std::string> l = waterGroup(1);
  auto add = [&](const std::vector<std::string>& more) { l.insert(l.end(), more.begin(), more.end()); };
  // Benzene: PC missing in the bank, so Z = VC PC / (R TC) with the DDB's PC, not its ZRA.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     2; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC3Benzene}));
  add({"DATA-GROUP  GLE2", "  IN-UNITS SI  TEMP=C  PRES=MMHG", "  SYSTEM-DEF  TPX   C1  C3   PROP-LIST = HNRYMX",
       ";           T C      P MMHG      XC1      HNRYC1     HNRYC3",
       "  DATA  1   25.00     760.00 0.0814306      9333.10    *", kBinaryStdDev});
  // Methanol with quantity code 62 has no liquid volume (data set 3 is not written); code 60 needs only
  // its DDB molecular weight.
  add(preamble("; GLE DATA:  DDB SYSTEM NO.=     4; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC4Methanol}));
  add({"DATA-GROUP  GLE3", "  IN-UNITS SI  TEMP=C  PRES=MMHG", "  SYSTEM-DEF  TPX   C1  C4   PROP-LIST = HNRYMX",
       ";           T C      P MMHG      XC1      HNRYC1     HNRYC4",
       "  DATA  1   25.00     760.00 0.2426652      3131.89    *", kBinaryStdDev});
  EXPECT_EQ(drsGleSlice(dir.read("drs.inp")),
            separatorAndCount(3) + padded(l) + separatorAndCount(1) + padded(waterGroup(4)));
}

// A four-component data set: n = 3, x(3) shows the missing marker, and the heading, rows and STD-DEV line,
// longer than 80 characters, are continued in the DRS input file.
TEST(GleSession, FourComponentRowsAreContinued) {
  TempDir dir;
  buildBank(dir, kGleComponents + R"(
    - {components: [3, 1, 2, 4], kind: 34, quantity: 12, punit: 2, tunit: 1, fixed: 25, reference: 1,
       points: [[760, 10, 0.5, 0.2], [1520, 20, 0.4, 0.1]]}
)");
  const RunResult r =
      runTavril(dir, withEnd(choose({"3", "1", "2", "4"}) + Answers{"5", "N", "Y", "", "", "", "", "1"}));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> l =
      preamble("; GLE DATA:  DDB SYSTEM NO.=     1; QUATERNARY  XP DATA AT FIXED T",
               {kC1Co2, kC2Water, kC3Ethanol, ";   C4  =   4 BENZENE          BENZENE"}) +
      Answers{"DATA-GROUP  GLE1", "  IN-UNITS SI  TEMP=C  PRES=MMHG",
       "  SYSTEM-DEF  TPX   C1  C2  C3  C4   PROP-LIST = HNRYMX",
       ";           T C      P MMHG      XC1       XC2       XC3      HNRYC1     HNRYC2",
       ";     HNRYC3  HNRYC4",
       "  DATA  1   25.00     760.00 0.0010000 0.4995000         *    760000.02    *  &",
       "      *       *   /",
       "        2   25.00    1520.00 0.0020000 0.3992000         *    760000.02    *  &",
       "      *       *",
       "  STD-DEV 1  0.1        1.0       0.1      0.1      0.1      -1.0        *    &",
       "      *       *"};
  EXPECT_EQ(drsGleSlice(dir.read("drs.inp")), separatorAndCount(1) + padded(l));
}

// Replaces word `word` (from 1) of record `record` of the component property file by a value.
void patchPropertyWord(const TempDir& dir, std::int64_t record, std::int64_t word, std::int64_t value) {
  std::fstream f(dir.file("cmpprop.dat"), std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.is_open());
  f.seekp((record - 1) * 3360 + (word - 1) * 8);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  f.write(reinterpret_cast<const char*>(bytes), 8);
}

std::int64_t readPropertyWord(const TempDir& dir, std::int64_t record, std::int64_t word) {
  std::ifstream f(dir.file("cmpprop.dat"), std::ios::binary);
  f.seekg((record - 1) * 3360 + (word - 1) * 8);
  unsigned char bytes[8] = {};
  f.read(reinterpret_cast<char*>(bytes), 8);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return static_cast<std::int64_t>(v);
}

// Data sets the GLE storage cannot hold or convert are passed over with the SKIPPED line; a TPXY data set
// without any pressure is not written; a block that starts on the last word of a record is read across
// the record boundary; a directory count beyond the end of the component property file is not believed.
TEST(GleSession, RefusedDataSetsAndDamagedDirectory) {
  std::string points151;
  for (int i = 0; i < 151; ++i) points151 += std::string(i ? ", " : "") + "[25, 0.001]";
  TempDir dir;
  buildBank(dir, "deliberate_faults: true\n" + kGleComponents + R"(
    - {components: [3, 1], kind: 11, quantity: 12, punit: 2, tunit: 1, fixed: 760, reference: 1, pointer: 256,
       points: [[10, 0.001], [20, 0.002], [30, 0.003]]}
    - {components: [3, 1, 2, 4, 5], kind: 11, quantity: 12, punit: 2, tunit: 1, fixed: 760, reference: 1,
       points: [[25, 0.001, 0.1, 0.1, 0.1]]}
    - {components: [3, 1], kind: 11, quantity: 12, punit: 2, tunit: 1, fixed: 760, reference: 1, points: [)" +
                      points151 + R"(]}
    - {components: [3, 1], kind: 11, quantity: 12, punit: 9, tunit: 1, fixed: 760, reference: 1, points: [[25, 0.001]]}
    - {components: [3, 1], kind: 65, quantity: 12, punit: 2, tunit: 1, fixed: 760, reference: 1, points: [[25, 0.001]]}
    - {components: [3, 1], kind: 11, quantity: 12, punit: 2, tunit: 1, fixed: 760, reference: 1, header: {nc: 3},
       points: [[25, 0.001]]}
    - {components: [3, 1], kind: 21, quantity: 12, punit: 2, tunit: 1, fixed: 0, reference: 1, points: [[25, 0.001]]}
)");
  // Four entries: property records 2, 9, 16 and 23, the directory in record 24, the last of the file.
  ASSERT_EQ(readPropertyWord(dir, 1, 11), 24);
  ASSERT_EQ(readPropertyWord(dir, 24, 1), 4);
  patchPropertyWord(dir, 24, 1, 1000000000000);

  const RunResult r = runTavril(
      dir, withEnd(choose({"3", "1", "2", "4", "5"}) + Answers{"5", "Y", "Y", "", "", "", "", "ALL"}));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(searchConsole(r.output, 1),
            boundPrompts(true) +
                " * COMPONENT PROPERTY FILE ENDS AT RECORD      24; LATER DIRECTORY ENTRIES ARE NOT READ\n" +
                " * GLE DATA SET     2 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n" +
                " * GLE DATA SET     3 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n" +
                " * GLE DATA SET     4 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n" +
                " * GLE DATA SET     5 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n" +
                " * GLE DATA SET     6 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n" + listingTotal(2) +
                groupHead(2, {kListCo2, kListWater}) +
                "   1     X T      3      PI=    760.00     T =     10.0 -     30.0         1\n"
                "   2     X T      1      P =      0.00     T =     25.0 -     25.0         7\n" +
                kSelectPrompt + " * GLE DATA SET     7 NOT WRITTEN: NO PRESSURE FOR ITS TPXY FORM\n" +
                searchSummary(2, 1));
  const std::vector<std::string> l =
      preamble("; GLE DATA:  DDB SYSTEM NO.=     1; BINARY      XT DATA AT FIXED PARTIAL P", {kC1Co2, kC2Water}) +
      Answers{"DATA-GROUP  GLE1", "  IN-UNITS SI  TEMP=C  PRES=MMHG", "  SYSTEM-DEF  TPX   C1  C2   PROP-LIST = HNRYMX",
       kBinaryHenryHeading, "  DATA  1   10.00     760.00 0.0010000    759999.96    *   /",
       "        2   20.00     760.00 0.0020000    379999.98    *   /",
       "        3   30.00     760.00 0.0030000    253333.33    *", kBinaryStdDev};
  EXPECT_EQ(drsGleSlice(dir.read("drs.inp")), separatorAndCount(1) + padded(l));
}

}  // namespace
}  // namespace tavril::testing
