// Whole-command tests of `tavril-bank check` and of the checks that `build` runs: errors refuse the
// build with one line each, warnings are printed and the build goes on (--strict refuses them too), a
// source that says deliberate_faults: true is built as it stands, and a built databank is checked with
// its files and records named.
#include "tools/bank_support.h"

namespace banktest {
namespace {

// Lines 1 to 8. Antoine set 1 of water and ethanol as in the demo databank (Poling, Prausnitz and
// O'Connell, 5th ed., converted to log10 P[mmHg] = A - B / (C + t[degC])).
const std::string kHead =
    "components:\n"
    "  - {ddb: 1, alias: WATER, antoine1: {a: 7.99074, b: 1687.537, c: 230.170, tmin: 0, tmax: 200}}\n"
    "  - {ddb: 2, alias: ETHANOL, antoine1: {a: 8.21185, b: 1648.220, c: 230.918, tmin: 3, tmax: 96}}\n"
    "  - {ddb: 3, alias: CARBON-DIOXIDE}\n"
    "  - {ddb: 4, alias: METHANOL}\n"
    "  - {ddb: 5, alias: ACETONE}\n"
    "journals:\n"
    "  - {number: 1, name: \"J. CHEM. THERMODYN.\"}\n";

/// The head and one databank with reference 1 (lines 9 to 12); its first data set is on line 13.
std::string bank(const std::string& key, const std::string& datasets) {
  return kHead + key + ":\n  references:\n    - {number: 1, journal: 1, text: \"AUTHOR A.@ 1 (2000) 1\"}\n  datasets:\n" +
         datasets;
}

/// Runs tavril-bank in the scratch directory (so that messages name files as given).
RunResult runIn(const ScratchDir& dir, const std::string& args) {
  const std::string cmd = "cd " + q(dir.path()) + " && '" + TAVRIL_BANK_BIN + "' " + args + " >out.txt 2>err.txt";
  const int rc = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = readText(dir / "out.txt");
  r.err = readText(dir / "err.txt");
  fs::remove(dir / "out.txt");
  fs::remove(dir / "err.txt");
  return r;
}

struct Case {
  const char* name;
  std::string source;
  std::vector<std::string> lines;  // behind "tavril-bank: bad.yaml:"
  std::vector<std::string> notes = {};  // what check alone says besides (the build gives no notes)
};

std::string expected(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "tavril-bank: bad.yaml:" + l + "\n";
  return s;
}

/// Builds and checks the case's source: both say exactly its lines and end with `status`; a refused
/// build leaves nothing.
void expectFindings(const ScratchDir& dir, const Case& c, int status) {
  writeText(dir / "bad.yaml", c.source);
  const RunResult built = runIn(dir, "build bad.yaml out");
  EXPECT_EQ(built.status, status);
  EXPECT_EQ(built.err, expected(c.lines));
  EXPECT_EQ(built.out, "");
  EXPECT_EQ(fs::exists(dir / "out" / "TAVRIL.NAM"), status == 0);
  const RunResult checked = runIn(dir, "check bad.yaml");
  EXPECT_EQ(checked.status, status);
  // The notes among the lines, in line order (a note after the findings of its own line).
  std::vector<std::string> all = c.lines;
  for (const std::string& n : c.notes) {
    const auto line = [](const std::string& l) { return std::stoi(l); };
    auto at = all.begin();
    while (at != all.end() && line(*at) <= line(n)) ++at;
    all.insert(at, n);
  }
  EXPECT_EQ(checked.err, expected(all));
}

std::string points(int n, const std::string& one) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + one;
  return s + "]";
}

TEST(BankCheck, ErrorsRefuseTheBuildWithOneLineEach) {
  std::string lleMask7;  // 150 tie lines of three phases of a quaternary: 12 + 150 * (4 + 3 * 3 * 2) words
  for (int i = 0; i < 150; ++i) lleMask7 += std::string(i ? ", " : "") + "{mask: 7, t: 25, phases: [[10, 10, 10], [10, 10, 10], [10, 10, 10]]}";
  const Case cases[] = {
      {"mole fractions outside 0 to 1",
       bank("vle", "    - components: [2, 1]\n      kind: 2\n      fixed: 760\n      reference: 1\n      points:\n"
                   "        - [1.7, 0.032, 99.3]\n        - [0.5, -0.4, 80]\n"),
       {"18: error: VLE data set 1 point 1: x1 = 1.7 lies outside 0 to 1",
        "19: error: VLE data set 1 point 2: y1 = -0.4 lies outside 0 to 1"}},
      // Mole percent typed as fractions: one line for the data set, at its first such point.
      {"the same fault on several points",
       bank("vle", "    - components: [2, 1]\n      kind: 2\n      fixed: 760\n      reference: 1\n      points:\n"
                   "        - [0.28, 3.2, 99.3]\n        - [5.19, 31.8, 90.5]\n        - [25.5, 55.2, 82.3]\n"),
       {"18: error: VLE data set 1 point 1: y1 = 3.2 lies outside 0 to 1; 2 more points likewise",
        "19: error: VLE data set 1 point 2: x1 = 5.19 lies outside 0 to 1; 1 more point likewise"}},
      {"mole fractions adding up to more than 1",
       bank("he", "    - {components: [1, 2, 3], temperature: 25, reference: 1, points: [[0.7, 0.5, 100]]}\n"),
       {"13: error: HE data set 1 point 1: x1 + x2 = 1.2 is above 1"}},
      // Rounding may take a sum past 1 by 1e-4 at most: 1.0005 is refused, 1.00005 passes.
      {"mole fractions adding up to just above 1, either side of the rounding allowed",
       bank("he", "    - {components: [1, 2, 3], temperature: 25, reference: 1, points: [[0.5, 0.5005, 100]]}\n"
                  "    - {components: [1, 2, 3], temperature: 25, reference: 1, points: [[0.5, 0.50005, 100]]}\n"),
       {"13: error: HE data set 1 point 1: x1 + x2 = 1.0005 is above 1"}},
      {"LLE amounts in mole percent",
       bank("lle", "    - components: [1, 2, 4]\n      reference: 1\n      points:\n"
                   "        - {mask: 3, t: 25, phases: [[120, 0], [60, 50]]}\n"),
       {"16: error: LLE data set 1 point 1: phase 1 amount of component 1 = 120 lies outside 0 to 100 mole percent",
        "16: error: LLE data set 1 point 1: phase 2 amounts add up to 110 mole percent, above 100"}},
      {"NaN and infinite values",
       "components:\n  - {ddb: 1, alias: A, tc: .nan}\n  - {ddb: 2, alias: B, property: {pc: -.inf}}\n" +
           std::string("vle:\n  references: [{number: 1, journal: 1, text: \"A@\"}]\n  datasets:\n"
                       "    - {components: [1, 2], kind: 1, fixed: .inf, reference: 1, points: [[0.5, .nan, 50]]}\n"
                       "journals: [{number: 1, name: J}]\n"),
       {"2: error: component 1 tc is .nan", "3: error: component 2 property pc is -.inf",
        "7: error: VLE data set 1 fixed is .inf", "7: error: VLE data set 1 point 1: y1 is .nan"},
       {"7: note: VLE data set 1 not compared with vapour pressures: a component of it has no Antoine set 1"}},
      {"references",
       kHead + "act:\n  references:\n    - {number: 2, journal: 0, text: \"NOT USED@\"}\n"
               "    - {number: 3, journal: 4, text: \"AUTHOR B.@ 2 (2001) 2\"}\n    - {number: 4, journal: 1, text: \"NO MARK\"}\n"
               "  datasets:\n    - {components: [1, 2], reference: 7, t: 25, gamma: 3.77}\n"
               "    - {components: [1, 2], reference: 2, t: 25, gamma: 3.77}\n"
               "    - {components: [1, 2], reference: 4, t: 25, gamma: 3.77}\n",
       {"12: error: ACT reference 3 names journal 4, which no journal defines",
        "13: error: ACT reference 4 has no '@' to mark where the journal name goes",
        "15: error: ACT data set 1 cites reference 7, which no ACT reference defines",
        "16: error: ACT data set 2 cites reference 2, whose entry is marked not used (journal 0)"}},
      {"DDB number beyond the component list", "components:\n  - {ddb: 1, alias: A}\n  - {ddb: 7561, alias: B}\n",
       {"3: error: component 7561 makes the component list longer than the 7560 lines the program reads (it stops at "
        "start-up)"}},
      {"a component twice", bank("act", "    - {components: [1, 1], reference: 1, t: 25, gamma: 1}\n"),
       {"13: error: ACT data set 1 lists component 1 twice"}},
      {"more components than the program holds",
       bank("vle", "    - {components: [1, 2, 3, 4, 5], kind: 5, fixed: 303.15, reference: 1, points: []}\n") +
           "lle:\n  datasets:\n    - {components: [1, 2, 3, 4, 5], reference: 1, points: []}\n",
       {"13: error: VLE data set 1 has 5 components; the program holds VLE data sets of 2 to 4",
        "16: error: LLE data set 1 has 5 components; the program holds LLE data sets of 2 to 4",
        "16: error: LLE data set 1 cites reference 1, which no LLE reference defines"},
       {"13: note: VLE data set 1 not compared with vapour pressures: a component of it has no Antoine set 1"}},
      {"more points than the program holds",
       bank("cpe", "    - {components: [1, 2], temperature: 25, reference: 1, points: " + points(151, "[0.5, -1]") + "}\n"),
       {"13: error: CPE data set 1 has 151 points; the program holds at most 150"}},
      {"as many points as the program holds, and one more",
       bank("cpe", "    - {components: [1, 2], temperature: 25, reference: 1, points: " + points(150, "[0.5, -1]") + "}\n" +
                   "    - {components: [1, 2], temperature: 25, reference: 1, points: " + points(151, "[0.5, -1]") + "}\n"),
       {"14: error: CPE data set 2 has 151 points; the program holds at most 150"}},
      {"VLE kind", bank("vle", "    - {components: [1, 2], kind: 12, fixed: 760, reference: 1, points: [[0.5, 0.5, 90]]}\n"),
       {"13: error: VLE data set 1 has kind 12; the program interprets the VLE kinds 1 to 9"}},
      {"GLE codes",
       bank("gle", "    - {components: [3, 1], kind: 65, quantity: 12, punit: 9, tunit: 7, reference: 1, points: []}\n"
                   "    - {components: [3, 1], kind: 11, quantity: 12, punit: 1, fixed: 1, reference: 1, points: []}\n"
                   "    - {components: [3, 1], kind: 31, quantity: 12, reference: 1, points: []}\n"
                   "    - {components: [3, 1], kind: 11, quantity: 13, punit: 1, tunit: 2, fixed: 1, reference: 1, points: []}\n"),
       {"13: error: GLE data set 1 has kind 65; the program interprets the GLE kinds 10 to 59",
        "13: error: GLE data set 1 has pressure unit code 9; the program knows the codes 0 to 8",
        "13: error: GLE data set 1 has temperature unit code 7; the program knows the codes 0 to 5",
        "14: error: GLE data set 2 has temperature unit code 0 (none), but its points' temperatures need a unit",
        "15: error: GLE data set 3 has pressure unit code 0 (none), but its points' pressures need a unit",
        "15: error: GLE data set 3 has temperature unit code 0 (none), but its fixed temperature needs a unit",
        "16: error: GLE data set 4 has quantity code 13, which the program does not interpret (with the odd variant "
        "digit 1 it reads the values as mole fractions times 10000)"}},
      {"LLE phase masks and slots",
       bank("lle", "    - components: [1, 2]\n      reference: 1\n      nphase: 2\n      points:\n"
                   "        - {mask: 0, t: 25}\n        - {mask: 4, t: 25}\n"
                   "    - {components: [1, 2], reference: 1, nphase: 4, points: []}\n"),
       {"17: error: LLE data set 1 point 1 has phase mask 0; the program writes the masks 1 to 7 of phases within "
        "the data set's 2 phase slots",
        "18: error: LLE data set 1 point 2 has phase mask 4; the program writes the masks 1 to 7 of phases within "
        "the data set's 2 phase slots",
        "19: error: LLE data set 2 has 4 phase slots; the program holds at most 3"}},
      {"LLE block longer than the records read",
       bank("lle", "    - {components: [1, 2, 4, 5], reference: 1, points: [" + lleMask7 + "]}\n"),
       {"13: error: LLE data set 1 block takes 3312 words from word 1 of its first record, past the 11 records "
        "(2816 words) the program reads"}},
      {"files forced to disagree with their data",
       "pure_count: 2\n" +
           bank("vle", "    - {components: [1, 2], kind: 1, fixed: 303.15, reference: 1, pointer: 0, points: [], system: {points: 4}}\n"
                       "    - {components: [1, 2], kind: 1, fixed: 303.15, reference: 1, header: {nc: 3}, points: [[0.5, 0.5, 50]]}\n"
                       "  count: 1\n  reference_count: 9\n") +
           "truncate: {vle.sys: 1}\n",
       {"1: error: pure_count 2 differs from the highest DDB number 5",
        "14: error: VLE data set 1 has no data block (pointer 0), so the program never finds it",
        "14: error: VLE data set 1 system record gives points 4; the data set has 0",
        "15: error: VLE data set 2 block header gives nc 3; the data set has 2",
        "16: error: VLE pointer file count is 1; with 2 data sets it is 3",
        "17: error: VLE reference file count is 9; with references up to 1 it is 2",
        "18: error: the build cuts vle.sys short"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    expectFindings(dir, c, 1);
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename(), "bad.yaml");
  }
}

// The numbers of the warnings, worked out from the Antoine constants of kHead:
//   vapour pressure at 30 degC: water 10^(7.99074 - 1687.537 / 260.170) = 31.95 mmHg,
//     ethanol 10^(8.21185 - 1648.220 / 260.918) = 78.50 mmHg; a third of 31.95 is 10.65;
//   at 50 degC: water 92.79, ethanol 221.1 mmHg; a third of 92.79 is 30.93;
//   boiling temperature at 760 mmHg: water 1687.537 / (7.99074 - log10 760) - 230.170 = 100.08 degC,
//     ethanol 78.26 degC; at 3 x 760 mmHg: water 134.09, ethanol 108.65 degC;
//   at 101.325 mmHg: water 51.79, ethanol 34.66 degC; at 3 x 101.325 mmHg: water 76.21, ethanol 56.78 degC.
TEST(BankCheck, WarningsArePrintedAndTheBuildGoesOn) {
  const Case cases[] = {
      // Pemberton and Mash's first and last points (P/kPa) typed into the mmHg column.
      {"kPa for mmHg in an isothermal set",
       bank("vle", "    - components: [2, 1]\n      kind: 1\n      fixed: 303.15\n      reference: 1\n      points:\n"
                   "        - [0.00435, 0.0412, 4.413]\n        - [0.98153, 0.9819, 10.473]\n"),
       {"18: warning: VLE data set 1 point 1: P = 4.413 mmHg is far below the pure components' vapour pressures "
        "at 30.00 °C (31.95 to 78.5 mmHg); points that far off: 2 of 2"}},
      // Rieder and Thompson's first and last points (T/K) typed into the degC column.
      {"K for degC in an isobaric set",
       bank("vle", "    - components: [2, 1]\n      kind: 2\n      fixed: 760\n      reference: 1\n      points:\n"
                   "        - [0.0028, 0.032, 372.45]\n        - [0.917, 0.906, 351.45]\n"),
       {"18: warning: VLE data set 1 point 1: t = 372.45 °C is far above the pure components' boiling temperatures "
        "at 760 mmHg (78.26 to 100.08 °C); points that far off: 2 of 2"}},
      // 99.3 and 78.3 degC lie above both boiling temperatures at 3 x 101.325 mmHg (76.21 and 56.78 degC).
      {"fixed pressure in kPa for mmHg",
       bank("vle", "    - {components: [2, 1], kind: 2, fixed: 101.325, reference: 1, points: [[0.0028, 0.032, 99.3], [0.917, 0.906, 78.3]]}\n"),
       {"13: warning: VLE data set 1 point 1: t = 99.3 °C is far above the pure components' boiling temperatures at "
        "101.325 mmHg (34.66 to 51.79 °C); points that far off: 2 of 2"}},
      {"fixed temperature in degC for K",
       bank("vle", "    - {components: [2, 1], kind: 3, fixed: 30, reference: 1, points: [[0.5, 0, 60]]}\n"),
       {"13: warning: VLE data set 1 point 1: P = 60 mmHg is far above the pure components' vapour pressures at "
        "-243.15 °C (0 mmHg: below the range of their Antoine constants); points that far off: 1 of 1"}},
      // Kind 9: value 1 is P (20 mmHg, below a third of 92.79), value 2 is T (50 degC).
      {"kind 9", bank("vle", "    - {components: [2, 1], kind: 9, reference: 1, points: [[0.5, 0.6, 20, 50], [0.5, 0.6, 100, 50]]}\n"),
       {"13: warning: VLE data set 1 point 1: P = 20 mmHg is far below the pure components' vapour pressures at "
        "50.00 °C (92.79 to 221.1 mmHg); points that far off: 1 of 2"}},
      // Without Antoine constants of every component (3 and 4 have none) no fixed value is looked at.
      {"kind 6, no fixed pressure",
       bank("vle", "    - {components: [2, 1], kind: 6, fixed: 760, reference: 1, points: [[0.5, 0.6, 0]]}\n"
                   "    - {components: [2, 1], kind: 2, points: [[0.5, 0.6, 80]]}\n"
                   "    - {components: [3, 4], kind: 1, points: [[0.5, 0.6, 80]]}\n"),
       {"13: warning: VLE data set 1 is of kind 6 (x and y at a fixed pressure, no temperatures), which the program "
        "never lists",
        "14: warning: VLE data set 2 holds the pressure fixed at 0 mmHg"},
       {"15: note: VLE data set 3 not compared with vapour pressures: a component of it has no Antoine set 1"}},
      {"lower-case texts",
       "components:\n  - {ddb: 1, alias: WATER}\n  - {ddb: 2, alias: Chloroform, name: CHLOROFORM, formula: CHCl3}\n",
       {"3: warning: component 2 alias 'Chloroform' has lower-case letters; answers are upper-cased, so it can never "
        "be chosen by its alias",
        "3: warning: component 2 formula 'CHCl3' has lower-case letters; answers are upper-cased, so it can never be "
        "chosen by its formula"}},
      {"LLE pressure in mmHg", bank("lle", "    - {components: [1, 2], reference: 1, pressure: 760, points: [{mask: 3, t: 25, phases: [[98.1], [51.2]]}]}\n"),
       {"13: warning: LLE data set 1 pressure 760 kPa looks like a pressure in mmHg (760 mmHg is 101.325 kPa); LLE "
        "pressures are stored in kPa"}},
      // The third data set repeats the first (the second differs in one value, the fourth in its
      // temperature): a regression would weigh the repeated points twice.
      {"a data set held twice",
       bank("he", "    - {components: [1, 2], temperature: 25, reference: 1, points: [[0.2, 500], [0.6, 300]]}\n"
                  "    - {components: [1, 2], temperature: 25, reference: 1, points: [[0.2, 500], [0.6, 301]]}\n"
                  "    - {components: [1, 2], temperature: 298.15 K, reference: 1, points: [[0.2, 500], [0.6, 300]]}\n"
                  "    - {components: [1, 2], temperature: 30, reference: 1, points: [[0.2, 500], [0.6, 300]]}\n"),
       {"15: warning: HE data set 3 holds the same reference, components and points as HE data set 1"}},
      // A Bunsen coefficient (quantity 50) needs the liquid volume of every component; carbon dioxide has no
      // critical constants here.
      {"GLE without liquid volumes",
       bank("gle", "    - {components: [3, 1], kind: 11, quantity: 50, punit: 1, tunit: 2, fixed: 1, reference: 1, points: [[298.15, 0.759]]}\n"),
       {"13: warning: GLE data set 1 needs liquid volumes (quantity code 50), but component 3 has no critical "
        "temperature: the program does not write it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    expectFindings(dir, c, 0);
    // --strict: the same lines, refused, nothing written.
    const RunResult strict = runIn(dir, "build --strict bad.yaml strict");
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, expected(c.lines));
    EXPECT_FALSE(fs::exists(dir / "strict"));
    EXPECT_EQ(runIn(dir, "check --strict bad.yaml").status, 1);
  }
}

// The vapour-pressure comparison needs the constants of every component: ethanol's alone (78.5 mmHg at
// 30 C) would call Pemberton and Mash's 4.413 kPa-as-mmHg point far below and a sound point (33.1 mmHg,
// water's side) far off too. Sets with a component without constants are counted in one note, which
// --strict does not refuse; the set with both components' constants is still compared.
TEST(BankCheck, VapourPressuresAreComparedOnlyWhereEveryComponentHasThem) {
  ScratchDir dir;
  writeText(dir / "bad.yaml",
            bank("vle", "    - {components: [2, 3], kind: 1, fixed: 303.15, reference: 1, points: [[0.00435, 0.0412, 33.1]]}\n"
                        "    - {components: [3, 2], kind: 1, fixed: 303.15, reference: 1, points: [[0.5, 0.6, 4.413]]}\n"
                        "    - {components: [2, 1], kind: 1, fixed: 303.15, reference: 1, points: [[0.00435, 0.0412, 4.413]]}\n"));
  const std::string far = "tavril-bank: bad.yaml:15: warning: VLE data set 3 point 1: P = 4.413 mmHg is far below the pure "
                          "components' vapour pressures at 30.00 °C (31.95 to 78.5 mmHg); points that far off: 1 of 1\n";
  const RunResult checked = runIn(dir, "check bad.yaml");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "tavril-bank: bad.yaml:13: note: 2 VLE data sets (the first: VLE data set 1) not compared with vapour "
                         "pressures: each has a component without Antoine set 1\n" + far);
  const RunResult built = runIn(dir, "build bad.yaml out");
  EXPECT_EQ(built.status, 0);
  EXPECT_EQ(built.err, far);
  writeText(dir / "bad.yaml",
            bank("vle", "    - {components: [2, 3], kind: 1, fixed: 303.15, reference: 1, points: [[0.00435, 0.0412, 4.413]]}\n"));
  const RunResult strict = runIn(dir, "check --strict bad.yaml");
  EXPECT_EQ(strict.status, 0);
  EXPECT_EQ(strict.err, "tavril-bank: bad.yaml:13: note: VLE data set 1 not compared with vapour pressures: a component of it has "
                        "no Antoine set 1\n");
}

// A source that says it damages its databank on purpose builds without a word; check still reports it.
TEST(BankCheck, DeliberateFaultsAreBuiltAsTheyStand) {
  ScratchDir dir;
  writeText(dir / "bad.yaml", "deliberate_faults: true\n" +
                                  bank("vle", "    - {components: [1, 2], kind: 12, fixed: 760, reference: 7, points: []}\n"));
  const RunResult built = runIn(dir, "build bad.yaml out");
  EXPECT_EQ(built.status, 0);
  EXPECT_EQ(built.err, "");
  EXPECT_TRUE(fs::exists(dir / "out" / "vle.sys"));
  const RunResult checked = runIn(dir, "check bad.yaml");
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err, expected({"14: error: VLE data set 1 cites reference 7, which no VLE reference defines",
                                   "14: error: VLE data set 1 has kind 12; the program interprets the VLE kinds 1 to 9"}));
}

// check DIR decodes a built databank and names its files and records: the component list line of a
// component, the system record of a data set, record 10 + n of the reference file for reference n.
TEST(BankCheck, ABuiltDatabankIsCheckedByItsFilesAndRecords) {
  ScratchDir dir;
  writeText(dir / "bad.yaml",
            "deliberate_faults: true\n"
            "components:\n  - {ddb: 1, alias: Water}\n  - {ddb: 2, alias: B}\n"
            "journals: [{number: 1, name: J}]\n"
            "he:\n  references: [{number: 1, journal: 1, text: \"A@\"}, {number: 2, journal: 1, text: \"NO MARK\"}]\n"
            "  datasets:\n"
            "    - {components: [1, 2], temperature: 25, reference: 1, points: [[0.5, 100]]}\n"
            "    - {components: [1, 2], temperature: 25, reference: 2, points: [[1.5, 100]], system: {points: 3}}\n");
  ASSERT_EQ(runIn(dir, "build bad.yaml bank").status, 0);
  const RunResult checked = runIn(dir, "check bank");
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err,
            "tavril-bank: bank/complist.txt:1: warning: component 1 alias 'Water' has lower-case letters; answers are "
            "upper-cased, so it can never be chosen by its alias\n"
            "tavril-bank: bank/he.ref:12: error: HE reference 2 has no '@' to mark where the journal name goes\n"
            "tavril-bank: bank/he.sys:2: error: HE data set 2 system record gives points 3; the data set has 1\n"
            "tavril-bank: bank/he.sys:2: error: HE data set 2 point 1: x1 = 1.5 lies outside 0 to 1\n");
  // Its dump says so too, and builds the same files again.
  const RunResult dumped = runIn(dir, "dump bank");
  ASSERT_EQ(dumped.status, 0);
  EXPECT_NE(dumped.out.find("\ndeliberate_faults: true\n"), std::string::npos);
  writeText(dir / "dumped.yaml", dumped.out);
  ASSERT_EQ(runIn(dir, "build dumped.yaml again").status, 0);
  expectSameFiles(dir / "bank", dir / "again");
  // A directory that is no databank is one line.
  fs::create_directory(dir / "empty");
  const RunResult empty = runIn(dir, "check empty");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "tavril-bank: empty: cannot open empty/TAVRIL.NAM\n");
}

// The demo's published data sets pass every check without a word, as a source and as a databank.
TEST(BankCheck, TheDemoPassesSilently) {
  ScratchDir dir;
  const std::string demo = q(fs::path(TAVRIL_SOURCE_DIR) / "examples" / "demo" / "demo.yaml");
  const RunResult built = runIn(dir, "build --strict " + demo + " demo");
  EXPECT_EQ(built.status, 0);
  EXPECT_EQ(built.err, "");
  for (const std::string& what : {demo, std::string("demo")}) {
    const RunResult checked = runIn(dir, "check --strict " + what);
    EXPECT_EQ(checked.status, 0) << what;
    EXPECT_EQ(checked.err, "") << what;
    EXPECT_EQ(checked.out, "") << what;
  }
}

}  // namespace
}  // namespace banktest
