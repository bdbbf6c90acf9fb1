// ThermoML files written from published tables, imported into the demo source, built, and searched in
// whole sessions: the DRS file's numbers are the files' numbers after conversion. The demo databank holds
// the same tables typed by hand (converted by hand to the stored units), so most imported data groups
// must read exactly as the demo's own; the others are worked out below from the published values.
#include <cstdlib>

#include "support/session_harness.h"
#include "tools/thermoml_support.h"

namespace banktest {
namespace {

namespace th = tavril::testing;

/// The six files imported --into a copy of the demo source: the report, the source, and a built databank.
class ImportedDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    copyThermoMl(dir_->path(), kThermoMlFiles);
    fs::copy_file(kDemoSource, dir_->path() / "demo.yaml");
    std::string args = "import";
    for (const std::string& f : kThermoMlFiles) args += " " + f;
    run_ = new RunResult(bankIn(dir_->path(), args + " --into demo.yaml"));
    bank_ = new th::TempDir;
    th::buildBank(*bank_, readText(dir_->path() / "demo.yaml"));
  }
  static void TearDownTestSuite() {
    delete bank_;
    delete run_;
    delete dir_;
  }

  /// The DRS file of a session that chooses `ddb` by DDB number and searches databank `bank` without
  /// bounds (`bounds` blank answers), selecting ALL; `more` answers follow the selection.
  static std::string session(const std::vector<std::string>& ddb, const std::string& bank, int bounds,
                             const std::vector<std::string>& more = {}) {
    std::vector<std::string> answers{"3"};
    answers.insert(answers.end(), ddb.begin(), ddb.end());
    answers.insert(answers.end(), {"", "N", bank});
    answers.insert(answers.end(), static_cast<std::size_t>(bounds), "");
    answers.push_back("ALL");
    answers.insert(answers.end(), more.begin(), more.end());
    answers.insert(answers.end(), {"N", "N", "N"});
    const th::RunResult r = th::runTavril(*bank_, answers);
    EXPECT_EQ(r.status, 0) << r.output;
    return bank_->read("drs.inp");
  }

  static ScratchDir* dir_;
  static RunResult* run_;
  static th::TempDir* bank_;
};
ScratchDir* ImportedDemo::dir_ = nullptr;
RunResult* ImportedDemo::run_ = nullptr;
th::TempDir* ImportedDemo::bank_ = nullptr;

TEST_F(ImportedDemo, ReportNamesEveryDataSetCompoundAndBlockLeftOut) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  EXPECT_EQ(run_->err, "");
  // Matches: CAS numbers where the files give them; the Pemberton file has none (InChI for ethanol,
  // but the demo has no InChI keys) and the Letcher file only names and formulas. The demo's retired
  // ETHYL-ALCOHOL (DDB 14) has ethanol's CAS number too and is never chosen. 2-Butanone is not in the
  // demo: it becomes DDB 15, and, like carbon dioxide, has no vapour-pressure constants. The demo
  // holds three of the ACT values and the Rieder set already (typed from the same tables, with the same
  // reference texts): those are named already present and not added again.
  EXPECT_EQ(run_->out,
            joinLines({
                "act-water.xml: compound 1 (water) is component 1 WATER (same CAS number)",
                "act-water.xml: compound 2 (ethanol) is component 2 ETHANOL (same CAS number)",
                "act-water.xml: block 1: already present as ACT data set 1, WATER + ETHANOL, gamma-infinity 3.77",
                "act-water.xml: compound 3 (acetone) is component 4 ACETONE (same CAS number)",
                "act-water.xml: block 2: already present as ACT data set 2, WATER + ACETONE, gamma-infinity 7.62",
                "act-water.xml: compound 4 (2-butanone) is new component 15 2-BUTANONE",
                "act-water.xml: block 3: ACT data set 4, WATER + 2-BUTANONE, gamma-infinity 25.8",
                "act-water.xml: compound 5 (toluene) is component 6 TOLUENE (same CAS number)",
                "act-water.xml: block 4: already present as ACT data set 3, WATER + TOLUENE, gamma-infinity 8976",
                "letcher-siswana-1992-lle.xml: compound 2 (1-butanol) is component 10 1-BUTANOL (same name and formula)",
                "letcher-siswana-1992-lle.xml: compound 1 (water) is component 1 WATER (same name and formula)",
                "letcher-siswana-1992-lle.xml: block 1: LLE data set 2, 1-BUTANOL + WATER, 1 point",
                "letcher-siswana-1992-lle.xml: block 2: LLE data set 3, 1-BUTANOL + WATER, 1 point",
                "letcher-siswana-1992-lle.xml: block 3: critical temperature 647.14 K of water not imported: component 1 WATER "
                "was in the source before; the importer sets the constants of new components only",
                "letcher-siswana-1992-lle.xml: block 3: critical pressure 22048 kPa of water not imported: component 1 WATER "
                "was in the source before; the importer sets the constants of new components only",
                "letcher-siswana-1992-lle.xml: block 4: critical temperature 563 K of 1-butanol not imported: component 10 "
                "1-BUTANOL was in the source before; the importer sets the constants of new components only",
                "letcher-siswana-1992-lle.xml: Mass density, kg/m3 not imported (no databank holds it): block 5",
                "murray-riley-1971-co2.xml: compound 1 (carbon dioxide) is component 11 CARBON-DIOXIDE (same CAS number)",
                "murray-riley-1971-co2.xml: compound 2 (water) is component 1 WATER (same CAS number)",
                "murray-riley-1971-co2.xml: block 1: GLE data set 2, CARBON-DIOXIDE + WATER, kind 11, quantity 12, 3 points",
                "murray-riley-1971-co2.xml: block 2: GLE data set 3, CARBON-DIOXIDE + WATER, kind 11, quantity 20, 3 points",
                "pemberton-mash-1978.xml: compound 1 (ethanol) is component 2 ETHANOL (same name and formula)",
                "pemberton-mash-1978.xml: compound 2 (water) is component 1 WATER (same name and formula)",
                "pemberton-mash-1978.xml: block 1: VLE data set 3, ETHANOL + WATER, kind 1, 23 points",
                "rieder-thompson-1949.xml: compound 1 (ethanol) is component 2 ETHANOL (same CAS number)",
                "rieder-thompson-1949.xml: compound 2 (water) is component 1 WATER (same CAS number)",
                "rieder-thompson-1949.xml: blocks 1, 2: already present as VLE data set 1, ETHANOL + WATER, kind 2, 34 points",
                "segovia-2009-he.xml: compound 1 (cyclohexane) is component 8 CYCLOHEXANE (same CAS number)",
                "segovia-2009-he.xml: compound 2 (hexane) is component 7 N-HEXANE (same CAS number)",
                "segovia-2009-he.xml: block 1: HE data set 2, CYCLOHEXANE + N-HEXANE, 1 point",
                "components without vapour-pressure constants: 11 CARBON-DIOXIDE, 15 2-BUTANONE",
                "wrote demo.yaml: 1 new component(s), 7 data set(s)",
            }));
  // The user's text is kept line for line: the new lines only come in between.
  const std::string before = readText(kDemoSource), after = readText(dir_->path() / "demo.yaml");
  std::size_t at = 0;
  for (std::size_t start = 0; start < before.size();) {
    const std::size_t end = before.find('\n', start);
    const std::string line = before.substr(start, end - start + 1);
    at = after.find(line, at);
    ASSERT_NE(at, std::string::npos) << "lost or changed: " << line;
    at += line.size();
    start = end + 1;
  }
}

TEST_F(ImportedDemo, VleDataGroupsReadAsThePublishedTables) {
  const std::string drs = session({"2", "1"}, "1", 4);
  // Pemberton and Mash at 303.15 K: t = 30.000 C; P[mmHg] = P[kPa] * 760 / 101.325, e.g. 4.413 kPa ->
  // 33.100 mmHg, 10.473 kPa -> 78.554 mmHg. The demo's data set 2 holds the same values converted by
  // hand, so its rows are the same text.
  const auto imported = dataGroup(drs, "VLE3");
  ASSERT_FALSE(imported.empty()) << drs;
  EXPECT_EQ(std::vector<std::string>(imported.begin(), imported.begin() + 10),
            (std::vector<std::string>{
                "; VLE DATA: DDB SYSTEM NO.=     3; BINARY     XYP DATA AT FIXED T",
                "; REF: PEMBERTON, MASH,",
                ";      J. CHEM. THERMODYN. 10 (1978) 867-888 DOI 10.1016/0021-9614(78)90160-X",
                ";   C1  =   2 ETHANOL          ETHANOL",
                ";   C2  =   1 WATER            WATER",
                "DATA-GROUP VLE3",
                "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                "  SYSTEM-DEF  TPXY  C1  C2",
                ";              T C       P MMHG     XC1      YC1",
                "  DATA   1     30.000     33.100  0.00435  0.04120/",
            }));
  EXPECT_EQ(imported.back(), "        23     30.000     78.554  0.98153  0.98190");
  EXPECT_EQ(rowsOf(imported), rowsOf(dataGroup(drs, "VLE2")));
  // Rieder and Thompson at 101.325 kPa = 760 mmHg: t = T - 273.15 (372.45 K -> 99.300 C), joined from
  // the boiling-temperature block and the vapour-composition block, is the demo's data set 1 value for
  // value and with the same reference: the import names it already present and adds nothing, so the
  // session writes it once, as VLE1.
  EXPECT_TRUE(dataGroup(drs, "VLE4").empty()) << drs;
  const auto joined = dataGroup(drs, "VLE1");
  ASSERT_FALSE(joined.empty()) << drs;
  EXPECT_EQ(joined[1], "; REF: RIEDER R.M., THOMPSON A.R.,");
  EXPECT_EQ(joined[2], ";      IND. ENG. CHEM. 41 (1949) 2905-2908");
  EXPECT_EQ(joined[9], "  DATA   1     99.300    760.000  0.00280  0.03200/");
  EXPECT_EQ(joined.back(), "        34     78.300    760.000  0.91700  0.90600");
}

TEST_F(ImportedDemo, LleHeActAndGleDataGroupsReadAsThePublishedValues) {
  // Water + 1-butanol at 298.2 K: stored with 1-butanol first, whose mole fractions the file gives:
  // 0.019 -> 1.9000 and 0.488 -> 48.8000 mole percent; t = 25.050 C. From the mass fractions 0.07381
  // and 0.79682 with M = 74.123 and 18.015: x = (0.07381/74.123) / (0.07381/74.123 + 0.92619/18.015)
  // = 0.0190005 and (0.79682/74.123) / (0.79682/74.123 + 0.20318/18.015) = 0.488006.
  std::string drs = session({"10", "1"}, "2", 4);
  EXPECT_EQ(rowsOf(dataGroup(drs, "LLE2")), (std::vector<std::string>{"  DATA   1     25.050   1.9000  48.8000"}));
  EXPECT_EQ(rowsOf(dataGroup(drs, "LLE3")), (std::vector<std::string>{"  DATA   1     25.050   1.9001  48.8006"}));
  EXPECT_EQ(dataGroup(drs, "LLE2")[7], "  SYSTEM-DEF  TXX   C1  C2   COMPOSITION=MOLE-PERCENT");

  // Cyclohexane + n-hexane: 0.1264 kJ/mol = 126.4 J/mol at 298.15 K = 25 C, as the demo's data set.
  drs = session({"8", "7"}, "3", 2);
  EXPECT_EQ(rowsOf(dataGroup(drs, "HE2")), (std::vector<std::string>{"  DATA   1     25.000   0.2190    126.400D3"}));
  EXPECT_EQ(dataGroup(drs, "HE2")[2], ";      J. CHEM. THERMODYN. 41 (2009) 759 DOI 10.1016/j.jct.2008.12.004");

  // 2-Butanone (the new component 15) in water: 297.85 K = 24.700 C, gamma-infinity 25.8; the reference
  // text is the demo's own, so the import used the demo's reference 1.
  drs = session({"1", "15"}, "4", 2, {"N"});
  EXPECT_EQ(dataGroup(drs, "ACT1"), (std::vector<std::string>{
                                        "; ACT DATA: DDB SYSTEM NO.=     4; BINARY      XT DATA",
                                        "; REF: ACTIVITY COEFFICIENTS AT INFINITE DILUTION IN WATER,",
                                        ";      THERMOML ARCHIVE COMPILATION",
                                        ";   C1  =   1 WATER            WATER",
                                        ";   C2  =  15 2-BUTANONE       2-BUTANONE",
                                        "DATA-GROUP  ACT1",
                                        "  IN-UNITS SI  TEMP=C",
                                        "  SYSTEM-DEF  TX  C1  C2    PROP-LIST = GAMMA",
                                        ";               T C      XC1      GAMC1   GAMC2",
                                        "  DATA   1     24.700   1.0000    1.000   25.800",
                                    }));

  // Carbon dioxide in water at a partial pressure of 101.325 kPa (pressure unit code 5): 101325 Pa /
  // 133.32237 = 760.00 mmHg, the demo's 1 atm; the rows are the demo's. The Henry constants (kPa) have
  // no pressure: TX rows with x raised to 1.0E-7, H = 76127 kPa = 76127000 / 133.32237243652344 =
  // 570999.44 mmHg, 166134 kPa = 1246107.44, 210874 kPa = 1581685.03; t = 274.19 K - 273.15 = 1.04 C.
  drs = session({"11", "1"}, "5", 4);
  EXPECT_EQ(rowsOf(dataGroup(drs, "GLE2")), rowsOf(dataGroup(drs, "GLE1")));
  EXPECT_EQ(rowsOf(dataGroup(drs, "GLE2")).front(), "  DATA  1    1.04     760.00 0.0013310    570999.23    *   /");
  EXPECT_EQ(dataGroup(drs, "GLE3"), (std::vector<std::string>{
                                        "; GLE DATA:  DDB SYSTEM NO.=     3; BINARY      XT DATA AT FIXED PARTIAL P",
                                        "; REF: MURRAY C.N., RILEY J.P.,",
                                        ";      DEEP-SEA RES. 18 (1971) 533",
                                        ";   C1  =  11 CARBON-DIOXIDE   CARBON DIOXIDE",
                                        ";   C2  =   1 WATER            WATER",
                                        "DATA-GROUP  GLE3",
                                        "  IN-UNITS SI  TEMP=C  PRES=MMHG",
                                        "  SYSTEM-DEF  TX    C1  C2   PROP-LIST = HNRYMX",
                                        ";           T C       XC1      HNRYC1     HNRYC2",
                                        "  DATA  1    1.04 0.0000001    570999.44    *   /",
                                        "        2   25.00 0.0000001   1246107.44    *   /",
                                        "        3   35.00 0.0000001   1581685.03    *",
                                    }));
}

}  // namespace
}  // namespace banktest
