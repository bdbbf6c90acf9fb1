// Whole-command tests of units in a databank source: a source that gives its values with units builds
// exactly the files of the same source written in the stored units, and a unit that is unknown or of
// the wrong quantity is refused with one line that names the file, the line and the field.
#include "tools/bank_support.h"

namespace banktest {
namespace {

const std::string kTwo =
    "components:\n"
    "  - {ddb: 1, alias: AAA}\n"
    "  - {ddb: 2, alias: BBB}\n";

// One row holds the same data twice. The stored side has no columns list, so its points must stand
// in the default order of the data set's kind. A first point [372.45, 0.0028, 0.032] under [T/K,
// x1, y1] becomes [0.0028, 0.032, 99.3], since 372.45 - 273.15 = 99.3.
struct SameFiles {
  const char* name;
  std::string withUnits;
  std::string stored;  // worked out by hand from the values with units
};

// Builds both sources of a row and holds the two results against each other, so no expected bytes
// are kept in the test. A new row needs only a second source converted by hand.
TEST(BankUnits, ValuesWithUnitsBuildTheFilesOfTheStoredValues) {
  // The stored unit depends on where a value stands, not only on its quantity. A component's pc is
  // stored in atm but its property pc in Pa; VLE pressures are in mmHg, the LLE pressure in kPa;
  // the fixed temperature of VLE kind 1 is in K, the T column of kind 2 in degC. Check the section
  // before converting a value for a new row.
  const SameFiles cases[] = {
      // Benzene: 4.895 MPa = 4 895 000 Pa = 48.3098939057488 atm (101 325 Pa each, 15 digits);
      // 0.056 m3/kmol = 56 cm3/mol; 373.99 degC = 647.14 K.
      {"component constants",
       "components:\n"
       "  - {ddb: 1, alias: W, mw: 18.015 g/mol, tc: 647.14 K, pc: 4.895 MPa, vc: 0.056 m3/kmol,\n"
       "     property: {mw: 18.015 kg/kmol, tc: 373.99 °C, pc: 22.048 MPa, vc: 56 cm3/mol}}\n",
       "components:\n"
       "  - {ddb: 1, alias: W, mw: 18.015, tc: 647.14, pc: 48.3098939057488, vc: 56,\n"
       "     property: {mw: 18.015, tc: 647.14, pc: 22048000, vc: 0.056}}\n"},
      // Rieder and Thompson's first and last points as published (T/K): 372.45 K = 99.3 degC,
      // 351.45 K = 78.3 degC; 101.325 kPa = 760 mmHg.
      {"VLE isobaric in K and kPa",
       kTwo + "vle:\n  datasets:\n    - {components: [2, 1], kind: 2, fixed: 101.325 kPa, columns: [T/K, x1, y1],\n"
              "       points: [[372.45, 0.0028, 0.032], [351.45, 0.917, 0.906]]}\n",
       kTwo + "vle:\n  datasets:\n    - {components: [2, 1], kind: 2, fixed: 760,\n"
              "       points: [[0.0028, 0.032, 99.3], [0.917, 0.906, 78.3]]}\n"},
      // Pemberton and Mash's last point: 10.473 kPa = 10.473 * 760 / 101.325 mmHg = 78.5539600296077
      // mmHg; x1 in mole percent; 30 degC = 303.15 K.
      {"VLE isothermal in kPa, columns in another order",
       kTwo + "vle:\n  datasets:\n    - {components: [2, 1], kind: 1, fixed: 30 °C, columns: [P/kPa, x1/%, y1],\n"
              "       points: [[10.473, 98.153, 0.9819]]}\n",
       kTwo + "vle:\n  datasets:\n    - {components: [2, 1], kind: 1, fixed: 303.15,\n"
              "       points: [[0.98153, 0.9819, 78.5539600296077]]}\n"},
      // Kind 7 has no x: the column may be left out and is stored as 0. Torr is mmHg.
      {"VLE kind 7 without x",
       kTwo + "vle:\n  datasets:\n    - {components: [1, 2], kind: 7, fixed: 303.15 K, columns: [y1, P/Torr], points: [[0.5, 70]]}\n",
       kTwo + "vle:\n  datasets:\n    - {components: [1, 2], kind: 7, fixed: 303.15, points: [[0, 0.5, 70]]}\n"},
      // Kind 9: value 1 is the pressure, value 2 the temperature. 212 degF = 100 degC; 1 atm = 760 mmHg.
      {"VLE kind 9",
       kTwo + "vle:\n  datasets:\n    - {components: [1, 2], kind: 9, fixed: 1 atm, columns: [x1, y1, T/°F, P/atm],\n"
              "       points: [[0.5, 0.6, 212, 1]]}\n",
       kTwo + "vle:\n  datasets:\n    - {components: [1, 2], kind: 9, fixed: 760, points: [[0.5, 0.6, 760, 100]]}\n"},
      // Letcher and Siswana's tie line as published: 298.2 K = 25.05 degC, water mole fractions 0.981 and
      // 0.512 = 98.1 and 51.2 mole percent; 760 mmHg = 101.325 kPa; 30 degC in the point itself.
      {"LLE",
       kTwo + "lle:\n  datasets:\n    - components: [1, 2]\n      pressure: 760 mmHg\n      columns: [t/K, phases/1]\n"
              "      points:\n        - {mask: 3, t: 298.2, phases: [[0.981], [0.512]]}\n"
              "        - {mask: 1, t: 30 °C, phases: [[0.999]]}\n",
       kTwo + "lle:\n  datasets:\n    - components: [1, 2]\n      pressure: 101.325\n"
              "      points:\n        - {mask: 3, t: 25.05, phases: [[98.1], [51.2]]}\n"
              "        - {mask: 1, t: 30, phases: [[99.9]]}\n"},
      // Segovia et al.: 298.15 K = 25 degC, 126.4 J/mol = 0.1264 kJ/mol; 101.325 kPa = 760 mmHg.
      {"HE",
       kTwo + "he:\n  datasets:\n    - {components: [1, 2], temperature: 298.15 K, pressure: 101.325 kPa,\n"
              "       columns: [x1, HE/kJ/mol], points: [[0.219, 0.1264]]}\n",
       kTwo + "he:\n  datasets:\n    - {components: [1, 2], temperature: 25, pressure: 760, points: [[0.219, 126.4]]}\n"},
      // 77 degF = 25 degC; 1 bar = 100 000 / (101 325 / 760) mmHg = 750.06168270417 mmHg;
      // -0.25 cal/(mol K) = -0.25 * 4.1868 J/(mol K) = -1.0467 J/(mol K).
      {"CPE",
       kTwo + "cpe:\n  datasets:\n    - {components: [1, 2], temperature: 77 °F, pressure: 1 bar,\n"
              "       columns: [CPE/cal/(mol K), x1], points: [[-0.25, 0.5]]}\n",
       kTwo + "cpe:\n  datasets:\n    - {components: [1, 2], temperature: 25, pressure: 750.06168270417,\n"
              "       points: [[0.5, -1.0467]]}\n"},
      // 298.01 K = 24.86 degC (the 8-byte real of 24.86, as typed); 536.67 degR = 298.15 K = 25 degC.
      {"ACT",
       kTwo + "act:\n  datasets:\n    - {components: [1, 2], t: 298.01 K, gamma: 7.62}\n"
              "    - {components: [2, 1], t: 536.67 °R, gamma: 3.77}\n",
       kTwo + "act:\n  datasets:\n    - {components: [1, 2], t: 24.86, gamma: 7.62}\n"
              "    - {components: [2, 1], t: 25, gamma: 3.77}\n"},
      // GLE values go to the units of the data set's codes: fixed 101.325 kPa = 1 atm (punit 1),
      // T 1.04 degC = 274.19 K (tunit 2).
      {"GLE mole fractions",
       kTwo + "gle:\n  datasets:\n    - {components: [1, 2], kind: 11, quantity: 12, punit: 1, tunit: 2, fixed: 101.325 kPa,\n"
              "       columns: [T/°C, Y1], points: [[1.04, 13.31e-4]]}\n",
       kTwo + "gle:\n  datasets:\n    - {components: [1, 2], kind: 11, quantity: 12, punit: 1, tunit: 2, fixed: 1,\n"
              "       points: [[274.19, 13.31e-4]]}\n"},
      // Quantity 22 holds Henry constants in thousands of the pressure unit (Pa, code 4): 0.5 MPa =
      // 500 000 Pa = 500 thousand Pa; P 1 bar = 100 000 Pa; fixed 298.15 K = 25 degC (tunit 1).
      {"GLE Henry constants",
       kTwo + "gle:\n  datasets:\n    - {components: [1, 2], kind: 31, quantity: 22, punit: 4, tunit: 1, fixed: 298.15 K,\n"
              "       columns: [P/bar, Y1/MPa], points: [[1, 0.5]]}\n",
       kTwo + "gle:\n  datasets:\n    - {components: [1, 2], kind: 31, quantity: 22, punit: 4, tunit: 1, fixed: 25,\n"
              "       points: [[100000, 500]]}\n"},
      // Variant digit 2: each component has Y and Z; 0.05 % = 0.0005 and 99 % = 0.99.
      {"GLE vapour fractions",
       kTwo + "gle:\n  datasets:\n    - {components: [1, 2], kind: 12, quantity: 12, tunit: 2, fixed: 0,\n"
              "       columns: [T, Y1/%, Z1/%], points: [[300, 0.05, 99]]}\n",
       kTwo + "gle:\n  datasets:\n    - {components: [1, 2], kind: 12, quantity: 12, tunit: 2, points: [[300, 0.0005, 0.99]]}\n"},
  };
  for (const SameFiles& c : cases) {
    // The rows share the assertions below, so a failure can be traced to its row only by this
    // name.
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so that each row has its own directory object and the labels
    // "units" and "stored" can be used again.
    ScratchDir dir;
    // The two builds share one directory and are kept apart by their labels, which must therefore
    // differ.
    fs::path a = build(dir, c.withUnits, "units");
    fs::path b = build(dir, c.stored, "stored");
    expectSameFiles(a, b);
  }
}

// A source that must be refused, with the full text of the refusal. The text is compared whole, so
// a change of wording in the program, even in a list of column names, has to be repeated here.
struct Refused {
  const char* name;
  std::string source;
  std::string message;  // behind "tavril-bank: "
};

// Runs the real program on each source and checks four things: exit status, error text, empty
// standard output and an untouched directory. Many rows have empty points, so that the refusal
// must come from the fixed value or the column list before there is a point to read.
TEST(BankUnits, UnknownAndMismatchedUnitsAreRefusedWithTheirLine) {
  const std::string vle = kTwo + "vle:\n  datasets:\n";
  // In the GLE rows kinds 11 and 21 hold a pressure fixed and have a T column, while kind 31 holds
  // a temperature fixed and has a P column. A punit that is left out counts as code 0, which names
  // no unit, so "fixed: 1 atm" is refused there.
  const std::string gle = kTwo + "gle:\n  datasets:\n";
  // Unit names are case sensitive: 'kpa' is unknown where 'kPa' is accepted. Range is judged after
  // conversion: 1e306 fits an 8-byte real, but 1e306 MPa is 1e312 Pa, beyond its limit of about
  // 1.8e308. Line ends and control characters come back escaped, which keeps a message on one
  // line. The literal with \x1a is split before the B because B is a hex digit and would otherwise
  // be read into the escape.
  const Refused cases[] = {
      {"unknown unit", vle + "    - {components: [1, 2], kind: 2, fixed: 101.3 kpa, points: []}\n",
       "bad.yaml:6: VLE data set 1 fixed: unknown unit 'kpa'"},
      {"pressure on an isothermal fixed value", vle + "    - {components: [1, 2], kind: 3, fixed: 101.3 kPa, points: []}\n",
       "bad.yaml:6: VLE data set 1 fixed: 'kPa' is not a unit of temperature (kind 3 holds the temperature fixed)"},
      {"temperature on an isobaric fixed value", vle + "    - {components: [1, 2], kind: 8, fixed: 25 °C, points: []}\n",
       "bad.yaml:6: VLE data set 1 fixed: '°C' is not a unit of pressure (kind 8 holds the pressure fixed)"},
      {"unit on a kind the program does not know", vle + "    - {components: [1, 2], kind: 10, fixed: 1 atm, points: []}\n",
       "bad.yaml:6: VLE data set 1 fixed may carry a unit only for the VLE kinds 1 to 9"},
      {"reciprocal temperature", vle + "    - {components: [1, 2], kind: 1, fixed: 0.0033 1/K, points: []}\n",
       "bad.yaml:6: VLE data set 1 fixed: '1/K' is not a unit of temperature (kind 1 holds the temperature fixed)"},
      {"temperature column of an isothermal kind", vle + "    - {components: [1, 2], kind: 1, columns: [T/K, x1, y1], points: []}\n",
       "bad.yaml:6: VLE data set 1 has no column 'T'; its columns are x1, y1, P"},
      {"x2 of a binary", vle + "    - {components: [1, 2], kind: 2, columns: [x1, x2, y1, T], points: []}\n",
       "bad.yaml:6: VLE data set 1 has no column 'x2'; its columns are x1, y1, T"},
      {"temperature unit on the pressure column", vle + "    - {components: [1, 2], kind: 1,\n       columns: [x1, y1, P/K],\n       points: []}\n",
       "bad.yaml:7: VLE data set 1 column P: 'K' is not a unit of pressure"},
      {"unit on a mole fraction", vle + "    - {components: [1, 2], kind: 1, columns: [x1/kPa, y1, P], points: []}\n",
       "bad.yaml:6: VLE data set 1 column x1: 'kPa' is not a unit of mole fraction"},
      {"column missing", vle + "    - {components: [1, 2], kind: 2, columns: [T, x1], points: []}\n",
       "bad.yaml:6: VLE data set 1 columns lack 'y1'"},
      {"column twice", vle + "    - {components: [1, 2], kind: 1, columns: [x1, y1, P/kPa, P], points: []}\n",
       "bad.yaml:6: VLE data set 1 column 'P' is given twice"},
      {"slash without a unit", vle + "    - {components: [1, 2], kind: 1, columns: [x1, y1, P/], points: []}\n",
       "bad.yaml:6: VLE data set 1 column 'P/' has no unit after the '/'"},
      {"line end in a column name", vle + "    - {components: [1, 2], kind: 1, columns: [\"x1\\nz\", y1, P], points: []}\n",
       "bad.yaml:6: VLE data set 1 has no column 'x1\\nz'; its columns are x1, y1, P"},
      {"control character in YAML's own message", "components: [{ddb: 1, alias: \"A\\\x1a" "B\"}]\n",
       "bad.yaml:1: not valid YAML: unknown escape character: \\x1a"},
      {"columns of an unknown kind", vle + "    - {components: [1, 2], kind: 0, columns: [x1, y1, P], points: []}\n",
       "bad.yaml:6: VLE data set 1 columns need one of the kinds 1 to 9"},
      {"point shorter than the columns",
       vle + "    - components: [1, 2]\n      kind: 1\n      columns: [x1, y1, P/kPa]\n      points:\n        - [0.1, 0.2, 3]\n        - [0.1, 0.2]\n",
       "bad.yaml:11: VLE data set 1 point 2 has 2 values, 3 columns are declared"},
      {"unit inside a point", vle + "    - {components: [1, 2], kind: 1, columns: [x1, y1, P/kPa], points: [[0.1, 0.2, 3 kPa]]}\n",
       "bad.yaml:6: VLE data set 1 point 1 P must be a number, not '3 kPa'"},
      {"converted value too large", vle + "    - {components: [1, 2], kind: 1, columns: [x1, y1, P/MPa], points: [[0.1, 0.2, 1e35]]}\n",
       "bad.yaml:6: VLE data set 1 point 1 P '1e35' is out of range"},
      {"converted fixed value too large", vle + "    - {components: [1, 2], kind: 2, fixed: 1e306 MPa, points: []}\n",
       "bad.yaml:6: VLE data set 1 fixed '1e306 MPa' is out of range"},
      {"component constant", "components:\n  - {ddb: 1, pc: 22 MPa, vc: 56 cm3}\n",
       "bad.yaml:2: component 1 vc: 'cm3' is not a unit of molar volume"},
      {"property constant", "components:\n  - {ddb: 1, alias: W, property: {tc: 647 K, pc: 22 K}}\n",
       "bad.yaml:2: component 1 property pc: 'K' is not a unit of pressure"},
      {"LLE pressure", kTwo + "lle:\n  datasets:\n    - {components: [1, 2], pressure: 25 °C, points: []}\n",
       "bad.yaml:6: LLE data set 1 pressure: '°C' is not a unit of pressure"},
      {"LLE point temperature", kTwo + "lle:\n  datasets:\n    - components: [1, 2]\n      points:\n        - {mask: 1, t: 1 atm, phases: [[50]]}\n",
       "bad.yaml:8: LLE data set 1 point 1 t: 'atm' is not a unit of temperature"},
      {"LLE amounts", kTwo + "lle:\n  datasets:\n    - {components: [1, 2], columns: [phases/K], points: []}\n",
       "bad.yaml:6: LLE data set 1 column phases: 'K' is not a unit of mole fraction"},
      {"LLE unknown column", kTwo + "lle:\n  datasets:\n    - {components: [1, 2], columns: [T/K], points: []}\n",
       "bad.yaml:6: LLE data set 1 has no column 'T'; its columns are t, phases"},
      {"HE temperature", kTwo + "he:\n  datasets:\n    - {components: [1, 2], temperature: 1 bar, points: []}\n",
       "bad.yaml:6: HE data set 1 temperature: 'bar' is not a unit of temperature"},
      {"HE pressure", kTwo + "he:\n  datasets:\n    - {components: [1, 2], pressure: 300 K, points: []}\n",
       "bad.yaml:6: HE data set 1 pressure: 'K' is not a unit of pressure"},
      {"heat capacity unit on HE", kTwo + "he:\n  datasets:\n    - {components: [1, 2], columns: [x1, HE/J/(mol K)], points: []}\n",
       "bad.yaml:6: HE data set 1 column HE: 'J/(mol K)' is not a unit of molar enthalpy"},
      {"enthalpy unit on CPE", kTwo + "cpe:\n  datasets:\n    - {components: [1, 2], columns: [x1, CPE/kJ/mol], points: []}\n",
       "bad.yaml:6: CPE data set 1 column CPE: 'kJ/mol' is not a unit of molar heat capacity"},
      {"ACT temperature", kTwo + "act:\n  datasets:\n    - {components: [1, 2], t: 298 mmHg, gamma: 2}\n",
       "bad.yaml:6: ACT data set 1 t: 'mmHg' is not a unit of temperature"},
      {"unit on gamma", kTwo + "act:\n  datasets:\n    - {components: [1, 2], t: 25, gamma: 2 K}\n",
       "bad.yaml:6: ACT data set 1 gamma must be a number, not '2 K'"},
      {"GLE fixed pressure of unit code 0", gle + "    - {components: [1, 2], kind: 11, fixed: 1 atm, points: []}\n",
       "bad.yaml:6: GLE data set 1 fixed cannot carry a unit (pressure unit code 0 names no unit)"},
      {"GLE fixed temperature given as a pressure", gle + "    - {components: [1, 2], kind: 31, tunit: 2, fixed: 1 atm, points: []}\n",
       "bad.yaml:6: GLE data set 1 fixed: 'atm' is not a unit of temperature"},
      {"GLE temperature column of unit code 9", gle + "    - {components: [1, 2], kind: 11, tunit: 9, columns: [T/K, Y1], points: []}\n",
       "bad.yaml:6: GLE data set 1 column 'T' takes no unit (temperature unit code 9 names no unit)"},
      {"GLE pressure column of a fixed-pressure kind", gle + "    - {components: [1, 2], kind: 21, columns: [P/kPa, Y1], points: []}\n",
       "bad.yaml:6: GLE data set 1 has no column 'P'; its columns are T, Y1"},
      {"GLE unit on a volume ratio", gle + "    - {components: [1, 2], kind: 31, quantity: 50, punit: 5, columns: [P, Y1/%], points: []}\n",
       "bad.yaml:6: GLE data set 1 column 'Y1' takes no unit (quantity code 50 is neither a mole fraction nor a Henry constant)"},
      {"GLE temperature on a Henry constant", gle + "    - {components: [1, 2], kind: 31, quantity: 20, punit: 5, columns: [P, Y1/K], points: []}\n",
       "bad.yaml:6: GLE data set 1 column Y1: 'K' is not a unit of pressure"},
      {"GLE Z of a variant without it", gle + "    - {components: [1, 2], kind: 11, columns: [T, Y1, Z1], points: []}\n",
       "bad.yaml:6: GLE data set 1 has no column 'Z1'; its columns are T, Y1"},
      {"deliberate_faults not a flag", kTwo + "deliberate_faults: yes please\n",
       "bad.yaml:4: deliberate_faults must be true or false, not 'yes please'"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row matters here, because the listing at the end accepts only three
    // file names and a leftover of an earlier row would fail it.
    ScratchDir dir;
    writeText(dir / "bad.yaml", c.source);
    // The cd lets the program be given the bare name "bad.yaml", which the messages repeat; a full
    // path would put the scratch directory into them. The two output streams go to separate files
    // so that each can be checked alone.
    const std::string cmd = "cd " + q(dir.path()) + " && '" + TAVRIL_BANK_BIN + "' build bad.yaml out >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be extracted. A
    // refusal is exactly 1; a program ended by a signal does not give that value.
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    // Comparing the whole stream also proves that there is one message only: a second line or a
    // missing line end fails.
    EXPECT_EQ(readText(dir / "err.txt"), "tavril-bank: " + c.message + "\n");
    EXPECT_EQ(readText(dir / "out.txt"), "");
    // Nothing is written: no directory, nothing beside it.
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      // The two .txt files are made by the shell's redirection, not by the program. Directories
      // are listed too, so an "out" directory or a temporary file left behind fails here and is
      // named.
      EXPECT_TRUE(n == "bad.yaml" || n == "err.txt" || n == "out.txt") << n;
    }
  }
}

// The demo source cut short (at every ninth line end, and inside the two bytes of each degree sign):
// every build ends by itself with status 0 or 1, says only lines that name the source, and leaves
// nothing when it fails.
TEST(BankUnits, CutSourcesAreBuiltOrRefusedLineByLine) {
  const std::string demo = readText(fs::path(TAVRIL_SOURCE_DIR) / "examples" / "demo" / "demo.yaml");
  // Each entry is the number of bytes to keep from the start of the demo. The entries rise, and
  // none occurs twice, since a byte cannot be both a line end and 0xC2.
  std::vector<std::size_t> cuts;
  int lineEnds = 0;
  for (std::size_t i = 0; i < demo.size(); ++i) {
    // The order of the conditions matters: the counter is raised only when the byte is a line end.
    // Cuts fall after line ends 9, 18, 27 and so on, and i + 1 keeps the line end itself.
    if (demo[i] == '\n' && ++lineEnds % 9 == 0) cuts.push_back(i + 1);
    // In UTF-8 the degree sign is the bytes C2 B0, so keeping i + 1 bytes leaves a lone C2 at the
    // end, which is not valid UTF-8. The cast is needed because char may be signed; C2 would then
    // be -62 and never equal 0xC2.
    if (static_cast<unsigned char>(demo[i]) == 0xC2) cuts.push_back(i + 1);
  }
  // Here one directory serves all cuts, so each round has to clear its result before the next one
  // starts.
  ScratchDir dir;
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    writeText(dir / "cut.yaml", demo.substr(0, cut));
    // The time limit turns a build that hangs on a cut source into a failure after 20 seconds
    // instead of stalling the test run. KILL is used because a process cannot catch or ignore it.
    const std::string cmd = "cd " + q(dir.path()) + " && timeout -s KILL 20 '" + TAVRIL_BANK_BIN +
                            "' build cut.yaml out >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    // -1 stands for a shell that did not exit normally. Neither it nor the status of a build
    // killed at the time limit is 0 or 1, so both fail the next check.
    const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    // Both results are allowed because a cut at a line end may leave a shorter but complete
    // source.
    EXPECT_TRUE(status == 0 || status == 1) << status;
    EXPECT_EQ(readText(dir / "out.txt"), "");
    std::istringstream err(readText(dir / "err.txt"));
    std::string line;
    int lines = 0;
    // An empty error file gives no rounds and leaves the count at 0, which is accepted when the
    // build succeeds.
    while (std::getline(err, line)) {
      ++lines;
      // rfind with position 0 can match only at the start of the line, so this is a test for the
      // prefix. An empty line fails it as well.
      EXPECT_EQ(line.rfind("tavril-bank: cut.yaml:", 0), 0u) << line;
    }
    // A refusal must give at least one line and leave no output directory. A successful build may
    // also print lines, as long as they have the prefix checked above.
    if (status == 1) {
      EXPECT_GE(lines, 1);
      EXPECT_FALSE(fs::exists(dir / "out"));
    }
    std::error_code ec;
    // Must come before the listing, which does not accept "out", and before the next cut, whose
    // check for a missing "out" would otherwise find this one. With the error code a failed
    // removal does not throw; the listing then reports what is left.
    fs::remove_all(dir / "out", ec);
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      // After "out" is gone, anything else the build put beside it, whether it succeeded or
      // failed, shows up here by name.
      EXPECT_TRUE(n == "cut.yaml" || n == "err.txt" || n == "out.txt") << n;
    }
  }
}

}  // namespace
}  // namespace banktest
