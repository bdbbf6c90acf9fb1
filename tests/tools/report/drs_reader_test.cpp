// The DRS reader, one case per construct of the file as tavril writes it: continuation lines, comment
// lines, the PROP-DATA paragraph with its PLXANT constants and units, and each databank's data group
// (lines as the demo session writes them).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drs_reader.h"

namespace tavril::reporttest {
namespace {

using namespace tavril::report;

const char* kComponents =
    "COMPONENTS  C1  ETHANOL         / C2  BENZENE         / C3  N-HEXANE        / \n"
    "            C4  CYCLOHEXANE     / C5  WATER           / C6  1-BUTANOL       / \n"
    "            C7  CARBON-DIOXIDE  / C8  ACETONE         / C9  TOLUENE           \n";

struct Construct {
  const char* name;
  std::string text;
  std::function<void(const DrsFile&)> check;
};

std::vector<double> values(const DataGroup& g, std::size_t row) {
  std::vector<double> v;
  for (const Cell& c : g.rows.at(row).cells) v.push_back(c ? *c : -999.0);
  return v;
}

TEST(DrsReader, EveryConstructOfTheFile) {
  const Construct cases[] = {
      {"COMPONENTS paragraph over three lines",
       kComponents,
       [](const DrsFile& f) {
         ASSERT_EQ(f.components.size(), 9u);
         EXPECT_EQ(f.components[6].label, "C7");
         EXPECT_EQ(f.components[6].alias, "CARBON-DIOXIDE");
         EXPECT_EQ(f.aliasOf("C9"), "TOLUENE");
       }},
      {"PLXANT continued over three lines, in the units of its IN-UNITS",
       std::string(kComponents) +
           "PROP-DATA\n    IN-UNITS SI\n    IN-UNITS SI\n"
           "    PROP-LIST      MW        /   TC        /   PC        /   VC          \n"
           "       PVAL  C1  0.460690E+02/ 0.514000E+03/ 0.613700E+07/ 0.168000E+00  \n"
           "; \n    IN-UNITS TEMP=C PRES=TORR\n    PROP-LIST      PLXANT\n"
           "       PVAL  C1  0.1890848E+02 -.3795167E+04 0.2309180E+03 0.0000000E+00 &\n"
           "                 0.000000E+00  0.000000E+00  0.000000E+00  0.276150E+03  &\n"
           "                 0.369150E+03  \n; \n",
       [](const DrsFile& f) {
         const VapourPressure* v = f.vapourPressure("C1");
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->c[0], 18.90848);
         EXPECT_EQ(v->c[1], -3795.167);
         EXPECT_EQ(v->c[2], 230.918);
         EXPECT_EQ(v->c[7], 276.15);
         EXPECT_EQ(v->c[8], 369.15);
         EXPECT_EQ(v->units.temperature, TemperatureUnit::celsius);
         EXPECT_EQ(v->units.pressure, PressureUnit::torr);
         EXPECT_EQ(v->line, 12);
       }},
      {"comment lines: description and reference of a data group, comments between rows",
       std::string(kComponents) +
           ";                                                                               \n"
           "; VLE DATA: DDB SYSTEM NO.=     2; BINARY     XYP DATA AT FIXED T               \n"
           "; REF: PEMBERTON R.C., MASH C.J.,                                               \n"
           ";      J. CHEM. THERMODYN. 10 (1978) 867-888                                    \n"
           ";   C1  =   2 ETHANOL          ETHANOL                                          \n"
           ";   C5  =   1 WATER            WATER                                            \n"
           "DATA-GROUP VLE2                                                                 \n"
           "  IN-UNITS SI  TEMP=C  PRES=MMHG                                                \n"
           "  SYSTEM-DEF  TPXY  C1  C5                                                      \n"
           ";              T C       P MMHG     XC1      YC1                                \n"
           "  DATA   1     30.000     33.100  0.00435  0.04120/                             \n"
           "; a remark between two rows\n"
           "         2     30.000     36.025  0.01524  0.12800                              \n",
       [](const DrsFile& f) {
         ASSERT_EQ(f.groups.size(), 1u);
         const DataGroup& g = f.groups[0];
         EXPECT_EQ(g.description, "VLE DATA: DDB SYSTEM NO.= 2; BINARY XYP DATA AT FIXED T");
         EXPECT_EQ(g.reference, "PEMBERTON R.C., MASH C.J., J. CHEM. THERMODYN. 10 (1978) 867-888");
         ASSERT_EQ(g.rows.size(), 2u);
         EXPECT_EQ(g.rows[1].line, 16);
       }},
      {"VLE data group",
       std::string(kComponents) +
           "DATA-GROUP VLE1\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPXY  C1  C5\n"
           "  DATA   1     99.300    760.000  0.00280  0.03200/\n"
           "        34     78.300    760.000  0.91700  0.90600\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.bank, Databank::VLE);
         EXPECT_EQ(g.components, (std::vector<std::string>{"C1", "C5"}));
         EXPECT_EQ(values(g, 1), (std::vector<double>{78.3, 760.0, 0.917, 0.906}));
         const Quantities q = quantitiesOf(g, g.rows[0]);
         EXPECT_NEAR(*q.temperature, 372.45, 1e-12);
         EXPECT_NEAR(*q.pressure, 101325.0144354, 1e-6);  // 760 mmHg of 133.322387415 Pa
       }},
      {"VLE data group without vapour compositions (kind XP)",
       std::string(kComponents) +
           "DATA-GROUP VLE3\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPXY  C1  C5\n"
           "  DATA   1     30.000     33.100  0.00435     *    \n",
       [](const DrsFile& f) { EXPECT_EQ(values(f.groups.at(0), 0), (std::vector<double>{30, 33.1, 0.00435, -999})); }},
      {"LLE data group in mole percent, with placeholders",
       std::string(kComponents) +
           "DATA-GROUP LLE1\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TXX   C5  C6   COMPOSITION=MOLE-PERCENT\n"
           "  DATA   1     25.050  98.1000  51.2000/\n"
           "         2     30.000     *     52.0000\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.bank, Databank::LLE);
         EXPECT_TRUE(g.molePercent);
         EXPECT_EQ(g.columns.x.size(), 1u);
         EXPECT_EQ(g.columns.x2.size(), 1u);
         const Quantities q = quantitiesOf(g, g.rows[0]);
         EXPECT_NEAR(*q.x[0], 0.981, 1e-15);
         EXPECT_NEAR(*q.x2[0], 0.512, 1e-15);
         EXPECT_FALSE(quantitiesOf(g, g.rows[1]).x[0].has_value());
       }},
      {"HE data group: values in J/kmol with a D exponent",
       std::string(kComponents) +
           "DATA-GROUP  HE1\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX    C4  C3   PROP-LIST = HLXS\n"
           ";               T C      XC4      HLXS J/KMOL\n"
           "  DATA   1     25.000   0.2190    126.400D3\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.bank, Databank::HE);
         EXPECT_EQ(g.property, GroupProperty::excessEnthalpy);
         EXPECT_EQ(values(g, 0), (std::vector<double>{25, 0.219, 126400}));
         EXPECT_NEAR(*quantitiesOf(g, g.rows[0]).property[0], 126.4, 1e-12);  // J/mol
       }},
      {"CPE data group",
       std::string(kComponents) +
           "DATA-GROUP CPE1\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX    C2  C4     PROP-LIST = USERMX\n"
           "  DATA   1     25.000   0.25000     -0.800D3 /\n"
           "         2     25.000   0.50000     -1.000D3\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.bank, Databank::CPE);
         EXPECT_EQ(values(g, 1), (std::vector<double>{25, 0.5, -1000}));
       }},
      {"ACT data group: one activity coefficient per component",
       std::string(kComponents) +
           "DATA-GROUP  ACT3\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX  C5  C9    PROP-LIST = GAMMA\n"
           "  DATA   1     15.000   1.0000    1.000 8976.000\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.bank, Databank::ACT);
         EXPECT_EQ(g.name, "ACT3");
         EXPECT_EQ(values(g, 0), (std::vector<double>{15, 1, 1, 8976}));
       }},
      {"GLE data group with Henry constants, placeholders and STD-DEV",
       std::string(kComponents) +
           "DATA-GROUP  GLE1\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPX   C7  C5   PROP-LIST = HNRYMX\n"
           "  DATA  1    1.04     760.00 0.0013310    570999.23    *   /\n"
           "        3   35.00     760.00 0.0004805   1581685.72    *   \n"
           "  STD-DEV 1  0.1        1.0       0.1      -1.0        *   \n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.bank, Databank::GLE);
         ASSERT_EQ(g.rows.size(), 2u);
         EXPECT_EQ(values(g, 1), (std::vector<double>{35, 760, 0.0004805, 1581685.72, -999}));
       }},
      {"GLE row of four components continued with &",
       std::string(kComponents) +
           "DATA-GROUP  GLE2\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPX   C7  C5  C1  C2   PROP-LIST = HNRYMX\n"
           "  DATA  1   25.00     760.00 0.0006099 0.5000000 0.2000000   1246105.91    *       * &\n"
           "      *\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         EXPECT_EQ(g.columns.count, 9u);
         EXPECT_EQ(values(g, 0), (std::vector<double>{25, 760, 0.0006099, 0.5, 0.2, 1246105.91, -999, -999, -999}));
       }},
      // A hand-edited row may have lost the blank before its "&": the number before it stays a number of
      // its own, and the row is the row written with the blank.
      {"row continued with & and without a blank before it",
       std::string(kComponents) +
           "DATA-GROUP  GLE3\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPX   C7  C5  C1  C2   PROP-LIST = HNRYMX\n"
           "  DATA  1   25.00     760.00 0.0006099 0.5000000 0.2000000   1246105.91    96.900 &\n"
           "      * *   /\n"
           "        2   25.00     760.00 0.0006099 0.5000000 0.2000000   1246105.91    96.900&\n"
           "      * *\n",
       [](const DrsFile& f) {
         const DataGroup& g = f.groups.at(0);
         ASSERT_EQ(g.rows.size(), 2u);
         EXPECT_EQ(values(g, 0), (std::vector<double>{25, 760, 0.0006099, 0.5, 0.2, 1246105.91, 96.9, -999, -999}));
         EXPECT_EQ(values(g, 1), values(g, 0));
       }},
      {"paragraphs of the regression passed over without a word",
       std::string(kComponents) +
           "DATABANKS DIPPRPCD\nPROP-SOURCES DIPPRPCD\nPARAMETERS\n   BIPARAMETER   1 NRTL   C1  C2  1\n"
           "PROPERTIES NRTL-RK/ WILS-RK\nCASE CASE1\n   PARAMETERS BINARY =  &\n       1   2 \n"
           "   DATA-GROUPS  &\n     VLE1/VLE2/\nIN-UNITS  SI  TEMP=C  PRES=MMHG\n",
       [](const DrsFile& f) { EXPECT_TRUE(f.warnings.empty()); }},
      {"a paragraph it does not know: one warning, the rest is read",
       std::string(kComponents) + "FROBNICATE 12\n   SOMETHING ELSE\nDATA-GROUP  ACT1\n  SYSTEM-DEF TX C5 C1 PROP-LIST = GAMMA\n"
                                  "  DATA 1 298.15 1.0 1.0 3.77\nIN-UNITS  SI  TEMP=C  PRES=MMHG\n",
       [](const DrsFile& f) {
         ASSERT_EQ(f.warnings.size(), 1u);
         EXPECT_EQ(f.warnings[0].line, 4);
         EXPECT_EQ(f.warnings[0].message, "paragraph \"FROBNICATE\" is not known; passed over");
         ASSERT_EQ(f.groups.size(), 1u);
         EXPECT_EQ(f.groups[0].units.temperature, TemperatureUnit::kelvin);  // SI without IN-UNITS
       }},
      {"a field too narrow for its number: read as missing, with a warning",
       std::string(kComponents) +
           "DATA-GROUP  HE2\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX    C4  C3   PROP-LIST = HLXS\n"
           "  DATA   1     25.000   0.2190 **********D3\nIN-UNITS  SI  TEMP=C  PRES=MMHG\n",
       [](const DrsFile& f) {
         EXPECT_EQ(values(f.groups.at(0), 0), (std::vector<double>{25, 0.219, -999}));
         ASSERT_EQ(f.warnings.size(), 1u);
         EXPECT_EQ(f.warnings[0].line, 7);
       }},
  };
  for (const Construct& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.check(readDrs(c.text));
    } catch (const ReadError& e) {
      ADD_FAILURE() << "line " << e.line() << ": " << e.what();
    }
  }
}

struct Refusal {
  const char* name;
  std::string text;
  int line;
  std::string message;
};

TEST(DrsReader, FilesItCannotReadNameTheLine) {
  const std::string head = std::string(kComponents) + "DATA-GROUP VLE1\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPXY  C1  C5\n";
  const Refusal cases[] = {
      {"row cut short", head + "  DATA   1     99.300    760.0\n", 7,
       "data row 1 has 2 values where SYSTEM-DEF TPXY with 2 components needs 4"},
      {"continuation that never ends", head + "  DATA   1     99.300 &\n  &\n", 7,
       "the statement continued with \"&\" never ends: the file ends first"},
      {"PLXANT with missing constants",
       std::string(kComponents) + "PROP-DATA\n    IN-UNITS TEMP=C PRES=TORR\n    PROP-LIST      PLXANT\n"
                                  "       PVAL  C1  0.1890848E+02 -.3795167E+04 0.2309180E+03\n",
       7, "PLXANT of C1 has 3 constants where 9 are expected"},
      {"number beyond the range of a double", head + "  DATA   1     1E999    760.0  0.1  0.2\n", 7,
       "number \"1E999\" is out of range"},
      {"text where a number stands", head + "  DATA   1     99.3    NAN  0.1  0.2\n", 7, "\"NAN\" is not a number"},
      {"component not in COMPONENTS", std::string(kComponents) + "DATA-GROUP VLE1\n  SYSTEM-DEF  TPXY  C1  C12\n", 5,
       "component \"C12\" is not in the COMPONENTS paragraph"},
      {"unknown unit", std::string(kComponents) + "DATA-GROUP VLE1\n  IN-UNITS SI  TEMP=C  PRES=FURLONG\n", 5,
       "pressure unit \"PRES=FURLONG\" is not known"},
      {"not a DRS file (the last line is named)", "hello\n  world\n", 2, "no COMPONENTS, PROP-DATA or DATA-GROUP paragraph: not a DRS input file"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readDrs(c.text);
      ADD_FAILURE() << "read without an error";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace tavril::reporttest
