// Whole-command tests of `tavril-bank import`: the test files against the ThermoML schema, the source
// written for a new databank, additions to an existing source's text, blocks that are not imported (each
// named with its reason), and malformed files (one line, nothing written).
#include <cstdlib>

#include "tools/thermoml_support.h"

namespace banktest {
namespace {

TEST(ThermoMlFiles, ValidateAgainstTheSchema) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  // The published ThermoML schema (version 4.0), kept beside the test files.
  const fs::path xsd = kThermoMlDir / "ThermoML.xsd";
  ASSERT_TRUE(fs::exists(xsd)) << xsd;
  std::vector<std::string> all = kThermoMlFiles;
  all.insert(all.end(), kThermoMlCaseFiles.begin(), kThermoMlCaseFiles.end());
  for (const std::string& f : all) {
    SCOPED_TRACE(f);
    const std::string cmd = "xmllint --noout --schema " + q(xsd) + " " + q(kThermoMlDir / f) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
}

// A new source from one file: components, journal, reference with its DOI, and the data set with the
// note that says where each value came from.
TEST(ThermoMlImport, NewSourceFromOneFile) {
  ScratchDir dir;
  copyThermoMl(dir.path(), {"segovia-2009-he.xml"});
  const RunResult r = bankIn(dir.path(), "import segovia-2009-he.xml -o he.yaml");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, joinLines({
                       "segovia-2009-he.xml: compound 1 (cyclohexane) is new component 1 CYCLOHEXANE",
                       "segovia-2009-he.xml: compound 2 (hexane) is new component 2 HEXANE",
                       "segovia-2009-he.xml: block 1: HE data set 1, CYCLOHEXANE + HEXANE, 1 point",
                       "components without vapour-pressure constants: 1 CYCLOHEXANE, 2 HEXANE",
                       "wrote he.yaml: 2 new component(s), 1 data set(s)",
                   }));
  // 298.15 K = 25 C; 101 kPa = 101 * 760 / 101.325 = 757.562299531211 mmHg; 0.1264 kJ/mol = 126.4 J/mol.
  // The DOI fits whole behind the citation: "SEGOVIA J.J. ET AL.@ 41 (2009) 759 DOI ..." is 66 characters.
  EXPECT_EQ(readText(dir / "he.yaml"),
            joinLines({
                "# TAVRIL databank source made by tavril-bank import from segovia-2009-he.xml",
                "components:",
                "  # from segovia-2009-he.xml compound 1: cyclohexane",
                "  - ddb: 1",
                "    alias: \"CYCLOHEXANE\"",
                "    formula: \"C6H12\"",
                "    cas: \"110-82-7\"",
                "    name: \"CYCLOHEXANE\"",
                "    names: [\"cyclohexane\"]",
                "    mw: 84.162",
                "    tc: -1",
                "    pc: -1",
                "    vc: -1",
                "    omega: -1",
                "    mup: -1",
                "    gmuqr: -1",
                "    gmuqq: -1",
                "  # from segovia-2009-he.xml compound 2: hexane",
                "  - ddb: 2",
                "    alias: \"HEXANE\"",
                "    formula: \"C6H14\"",
                "    cas: \"110-54-3\"",
                "    name: \"HEXANE\"",
                "    names: [\"hexane\"]",
                "    mw: 86.178",
                "    tc: -1",
                "    pc: -1",
                "    vc: -1",
                "    omega: -1",
                "    mup: -1",
                "    gmuqr: -1",
                "    gmuqq: -1",
                "journals:",
                "  - {number: 1, name: \"J. CHEM. THERMODYN.\"}",
                "he:",
                "  references:",
                "    - {number: 1, journal: 1, text: \"SEGOVIA J.J. ET AL.@ 41 (2009) 759 DOI 10.1016/j.jct.2008.12.004\", "
                "doi: \"10.1016/j.jct.2008.12.004\"}",
                "  datasets:",
                "    # CYCLOHEXANE + HEXANE from segovia-2009-he.xml block 1:",
                "    #   Temperature, K = 298.15 (block 1 constraint 1)",
                "    #   Pressure, kPa = 101 (block 1 constraint 2)",
                "    #   Mole fraction of cyclohexane in Liquid = 0.219 (block 1 variable 1)",
                "    #   Excess molar enthalpy (molar enthalpy of mixing), kJ/mol = 0.1264 (block 1 property 1)",
                "    #   stored: per point x of the components but the last and HE [J/mol]; temperature [degC], pressure [mmHg]",
                "    - components: [1, 2]",
                "      temperature: 25",
                "      pressure: 757.562299531211",
                "      reference: 1",
                "      points:",
                "        - [0.219, 126.4]",
            }));
  const RunResult b = bankIn(dir.path(), "build he.yaml bank");
  EXPECT_EQ(b.status, 0) << b.err;
}

/// A source as a user may have typed it: four-blank indentation, comments, CRLF line ends, a component
/// in flow style, the journal list with the journal already in it and no HE databank yet.
const char* kUserSource =
    "# my databank\r\n"
    "components:\r\n"
    "    - {ddb: 1, alias: CYCLOHEXANE, cas: 110-82-7, name: CYCLOHEXANE}   # from the lab list\r\n"
    "    - ddb: 3\r\n"
    "      alias: N-HEXANE\r\n"
    "      cas: 110-54-3\r\n"
    "\r\n"
    "# journals in use\r\n"
    "journals:\r\n"
    "    - {number: 4, name: \"J. CHEM. THERMODYN.\"}\r\n"
    "vle: {}   # none yet\r\n";

TEST(ThermoMlImport, IntoKeepsTheUsersTextAndPlacesTheItems) {
  ScratchDir dir;
  copyThermoMl(dir.path(), {"segovia-2009-he.xml"});
  writeText(dir / "my.yaml", kUserSource);
  const RunResult r = bankIn(dir.path(), "import segovia-2009-he.xml --into my.yaml");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, joinLines({
                       "segovia-2009-he.xml: compound 1 (cyclohexane) is component 1 CYCLOHEXANE (same CAS number)",
                       "segovia-2009-he.xml: compound 2 (hexane) is component 3 N-HEXANE (same CAS number)",
                       "segovia-2009-he.xml: block 1: HE data set 1, CYCLOHEXANE + N-HEXANE, 1 point",
                       "components without vapour-pressure constants: 1 CYCLOHEXANE, 3 N-HEXANE",
                       "wrote my.yaml: 0 new component(s), 1 data set(s)",
                   }));
  // The journal is the source's own (number 4); the HE databank goes at the end, in CRLF lines.
  EXPECT_EQ(readText(dir / "my.yaml"),
            std::string(kUserSource) +
                "he:\r\n"
                "  references:\r\n"
                "    - {number: 1, journal: 4, text: \"SEGOVIA J.J. ET AL.@ 41 (2009) 759 DOI 10.1016/j.jct.2008.12.004\", "
                "doi: \"10.1016/j.jct.2008.12.004\"}\r\n"
                "  datasets:\r\n"
                "    # CYCLOHEXANE + N-HEXANE from segovia-2009-he.xml block 1:\r\n"
                "    #   Temperature, K = 298.15 (block 1 constraint 1)\r\n"
                "    #   Pressure, kPa = 101 (block 1 constraint 2)\r\n"
                "    #   Mole fraction of cyclohexane in Liquid = 0.219 (block 1 variable 1)\r\n"
                "    #   Excess molar enthalpy (molar enthalpy of mixing), kJ/mol = 0.1264 (block 1 property 1)\r\n"
                "    #   stored: per point x of the components but the last and HE [J/mol]; temperature [degC], pressure [mmHg]\r\n"
                "    - components: [1, 3]\r\n"
                "      temperature: 25\r\n"
                "      pressure: 757.562299531211\r\n"
                "      reference: 1\r\n"
                "      points:\r\n"
                "        - [0.219, 126.4]\r\n");

  // New components go behind the last one, indented like it; an empty "vle: {}" becomes a block map.
  copyThermoMl(dir.path(), {"pemberton-mash-1978.xml"});
  writeText(dir / "my.yaml", kUserSource);
  const RunResult v = bankIn(dir.path(), "import pemberton-mash-1978.xml --into my.yaml -o out.yaml");
  ASSERT_EQ(v.status, 0) << v.err;
  EXPECT_EQ(readText(dir / "my.yaml"), kUserSource);  // with -o the source stays as it was
  const std::string out = readText(dir / "out.yaml");
  EXPECT_EQ(out.substr(0, out.find("journals:")),
            "# my databank\r\n"
            "components:\r\n"
            "    - {ddb: 1, alias: CYCLOHEXANE, cas: 110-82-7, name: CYCLOHEXANE}   # from the lab list\r\n"
            "    - ddb: 3\r\n"
            "      alias: N-HEXANE\r\n"
            "      cas: 110-54-3\r\n"
            "    # from pemberton-mash-1978.xml compound 1: ethanol\r\n"
            "    - ddb: 4\r\n"
            "      alias: \"ETHANOL\"\r\n"
            "      formula: \"C2H6O\"\r\n"
            "      name: \"ETHANOL\"\r\n"
            "      inchi: \"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3\"\r\n"
            "      names: [\"ethanol\"]\r\n"
            "      mw: 46.069\r\n"
            "      tc: -1\r\n"
            "      pc: -1\r\n"
            "      vc: -1\r\n"
            "      omega: -1\r\n"
            "      mup: -1\r\n"
            "      gmuqr: -1\r\n"
            "      gmuqq: -1\r\n"
            "    # from pemberton-mash-1978.xml compound 2: water\r\n"
            "    - ddb: 5\r\n"
            "      alias: \"WATER\"\r\n"
            "      formula: \"H2O\"\r\n"
            "      name: \"WATER\"\r\n"
            "      names: [\"water\"]\r\n"
            "      mw: 18.015\r\n"
            "      tc: -1\r\n"
            "      pc: -1\r\n"
            "      vc: -1\r\n"
            "      omega: -1\r\n"
            "      mup: -1\r\n"
            "      gmuqr: -1\r\n"
            "      gmuqq: -1\r\n"
            "\r\n"
            "# journals in use\r\n");
  EXPECT_NE(out.find("vle: # none yet\r\n  references:\r\n    - {number: 1, journal: 4, text: \"PEMBERTON, MASH@ 10 (1978) "
                     "867-888 DOI 10.1016/0021-9614(78)90160-X\", doi: \"10.1016/0021-9614(78)90160-X\"}\r\n  datasets:\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(bankIn(dir.path(), "build out.yaml bank").status, 0);

  // A second import of the same file matches the components it added (by its InChI for ethanol), finds
  // the reference it wrote and the data set it added, and adds nothing.
  const std::string once = readText(dir / "out.yaml");
  const RunResult again = bankIn(dir.path(), "import pemberton-mash-1978.xml --into out.yaml");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("compound 1 (ethanol) is component 4 ETHANOL (same standard InChI)"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("block 1: already present as VLE data set 1, ETHANOL + WATER, kind 1, 23 points\n"), std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("wrote out.yaml: 0 new component(s), 0 data set(s)\n"), std::string::npos) << again.out;
  EXPECT_EQ(readText(dir / "out.yaml"), once);
}

TEST(ThermoMlImport, ListsInFlowStyleAreRefusedAndTheSourceIsKept) {
  ScratchDir dir;
  copyThermoMl(dir.path(), {"segovia-2009-he.xml"});
  const std::string source =
      "components: [{ddb: 1, alias: CYCLOHEXANE, cas: 110-82-7}, {ddb: 2, alias: N-HEXANE, cas: 110-54-3}]\n"
      "journals: [{number: 1, name: X}]\n";
  writeText(dir / "flow.yaml", source);
  const RunResult r = bankIn(dir.path(), "import segovia-2009-he.xml --into flow.yaml");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tavril-bank: flow.yaml:2: 'journals' is a list in flow style ([...]); items can be added only to a list "
                   "written one item per line\n");
  EXPECT_EQ(readText(dir / "flow.yaml"), source);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"flow.yaml", "segovia-2009-he.xml"}));
}

// ---- blocks that do not fit a databank. The numbers in these files are placeholders, not data: the
// cases are about what the importer does with each form.

std::string compound(int n, const std::string& name, const std::string& formula = "") {
  return "<Compound><RegNum><nOrgNum>" + std::to_string(n) + "</nOrgNum></RegNum><sCommonName>" + name +
         "</sCommonName>" + (formula.empty() ? "" : "<sFormulaMolec>" + formula + "</sFormulaMolec>") + "</Compound>";
}
std::string ref(int compound) { return compound > 0 ? "<RegNum><nOrgNum>" + std::to_string(compound) + "</nOrgNum></RegNum>" : ""; }
std::string property(int n, const std::string& group, const std::string& name, int of = 0, const std::string& phase = "") {
  return "<Property><nPropNumber>" + std::to_string(n) + "</nPropNumber><Property-MethodID><PropertyGroup><" + group +
         "><ePropName>" + name + "</ePropName></" + group + "></PropertyGroup>" + ref(of) + "</Property-MethodID>" +
         (phase.empty() ? "" : "<PropPhaseID><ePropPhase>" + phase + "</ePropPhase></PropPhaseID>") + "</Property>";
}
std::string quantity(const std::string& kind, const std::string& type, const std::string& name, int of, const std::string& phase) {
  const std::string id = kind == "Constraint" ? "ConstraintID" : "VariableID";
  const std::string typeTag = kind == "Constraint" ? "ConstraintType" : "VariableType";
  const std::string phaseTag = kind == "Constraint" ? "ConstraintPhaseID" : "VarPhaseID";
  const std::string phaseName = kind == "Constraint" ? "eConstraintPhase" : "eVarPhase";
  return "<" + id + "><" + typeTag + "><" + type + ">" + name + "</" + type + "></" + typeTag + ">" + ref(of) + "</" + id + ">" +
         (phase.empty() ? "" : "<" + phaseTag + "><" + phaseName + ">" + phase + "</" + phaseName + "></" + phaseTag + ">");
}
std::string variable(int n, const std::string& type, const std::string& name, int of = 0, const std::string& phase = "") {
  return "<Variable><nVarNumber>" + std::to_string(n) + "</nVarNumber>" + quantity("Variable", type, name, of, phase) + "</Variable>";
}
std::string constraint(const std::string& type, const std::string& name, const std::string& value, int of = 0,
                       const std::string& phase = "") {
  return "<Constraint>" + quantity("Constraint", type, name, of, phase) + "<nConstraintValue>" + value +
         "</nConstraintValue><nConstrDigits>3</nConstrDigits></Constraint>";
}
/// One NumValues: the values of variables 1, 2, ... then of properties 1, 2, ... ("" leaves one out).
std::string row(const std::vector<std::string>& vars, const std::vector<std::string>& props) {
  std::string s = "<NumValues>";
  for (std::size_t i = 0; i < vars.size(); ++i) {
    if (!vars[i].empty()) s += "<VariableValue><nVarNumber>" + std::to_string(i + 1) + "</nVarNumber><nVarValue>" + vars[i] + "</nVarValue></VariableValue>";
  }
  for (std::size_t i = 0; i < props.size(); ++i) {
    if (props[i] == "limit") s += "<PropertyValue><nPropNumber>" + std::to_string(i + 1) + "</nPropNumber><PropLimit><nPropUpperLimitValue>1</nPropUpperLimitValue><nPropLimitDigits>1</nPropLimitDigits></PropLimit></PropertyValue>";
    else if (!props[i].empty()) s += "<PropertyValue><nPropNumber>" + std::to_string(i + 1) + "</nPropNumber><nPropValue>" + props[i] + "</nPropValue></PropertyValue>";
  }
  return s + "</NumValues>";
}
std::string block(const std::vector<int>& components, const std::vector<std::string>& phases, const std::string& body) {
  std::string s = "<PureOrMixtureData>";
  for (int c : components) s += "<Component>" + ref(c) + "</Component>";
  for (const std::string& p : phases) s += "<PhaseID><ePhase>" + p + "</ePhase></PhaseID>";
  return s + body + "</PureOrMixtureData>";
}
std::string report(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<DataReport xmlns=\"http://www.iupac.org/namespaces/ThermoML\">\n"
         "<Citation><sAuthor>Placeholder, A.</sAuthor><sPubName>No journal</sPubName></Citation>\n" +
         body + "\n</DataReport>\n";
}
/// The lines an import printed about its data sets and blocks (those naming compounds, components
/// without constants and the file written left out).
std::vector<std::string> blockLines(const std::string& out) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    if (line.find(": compound ") == std::string::npos && line.rfind("components without", 0) != 0 &&
        line.rfind("wrote ", 0) != 0) {
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}
/// The point rows of a source, as the import wrote them.
std::string pointRows(const std::string& yaml) {
  std::string points;
  for (std::size_t at = yaml.find("        - ["); at != std::string::npos; at = yaml.find("        - [", at + 1)) {
    points += yaml.substr(at, yaml.find('\n', at) - at + 1);
  }
  return points;
}
const std::string kTwo = compound(1, "aaa", "C2") + compound(2, "bbb", "C3");
const std::string kX1 = "eComponentComposition";

const std::string kBoiling = "VaporPBoilingTAzeotropTandP";
const std::string kComposition = "CompositionAtPhaseEquilibrium";

TEST(ThermoMlImport, BlocksThatFitNoDatabankAreNamedWithTheirReason) {
  const std::string vleBody =  // x variable, T and y properties at a fixed pressure
      constraint("ePressure", "Pressure, kPa", "100") + variable(1, kX1, "Mole fraction", 1, "Liquid") +
      property(1, kBoiling, "Boiling temperature at pressure P, K") + property(2, kComposition, "Mole fraction", 1, "Gas");
  std::string manyRows;
  for (int i = 0; i < 151; ++i) manyRows += row({"0.5"}, {"350", "0.6"});
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::string> lines;  // the report lines of the file, without the components' lines
  };
  const std::vector<Case> cases{
      {"five components in a VLE block",
       compound(1, "aaa") + compound(2, "bbb") + compound(3, "ccc") + compound(4, "ddd") + compound(5, "eee") +
           block({1, 2, 3, 4, 5}, {"Liquid", "Gas"}, vleBody + row({"0.5"}, {"350", "0.6"})),
       {"t.xml:4: block 1 is not imported: 5 components; the VLE databank stores at most 4"}},
      {"151 points: 150 and 1 in two data sets",
       kTwo + block({1, 2}, {"Liquid", "Gas"}, vleBody + manyRows),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 2, 150 points", "t.xml: block 1: VLE data set 2, AAA + BBB, kind 2, 1 point"}},
      {"x and y at a fixed pressure without temperatures (kind 6)",
       kTwo + block({1, 2}, {"Liquid", "Gas"},
                    constraint("ePressure", "Pressure, kPa", "100") + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                        property(1, kComposition, "Mole fraction", 1, "Gas") + row({"0.5"}, {"0.6"})),
       {"t.xml:4: block 1 is not imported: vapour and liquid compositions at a fixed pressure without temperatures "
        "(VLE kind 6) are never listed by the program"}},
      {"a row without the vapour composition: a data set of its own (kind 4), nothing left out",
       kTwo + block({1, 2}, {"Liquid", "Gas"}, vleBody + row({"0.5"}, {"350", "0.6"}) + row({"0.6"}, {"345", ""}) +
                                                 row({"0.7"}, {"340", "0.8"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 2, 2 points", "t.xml: block 1: VLE data set 2, AAA + BBB, kind 4, 1 point"}},
      {"a mole fraction above 1",
       kTwo + block({1, 2}, {"Liquid", "Gas"}, vleBody + row({"1.7"}, {"350", "0.6"})),
       {"t.xml:4: block 1 is not imported: Mole fraction of aaa in Liquid 1.7 lies outside 0 to 1"}},
      {"solid-liquid equilibrium",
       kTwo + block({1, 2}, {"Crystal", "Liquid"},
                    variable(1, "eTemperature", "Temperature, K") + property(1, kComposition, "Mole fraction", 1, "Liquid") +
                        row({"300"}, {"0.1"})),
       {"t.xml:4: block 1 is not imported: compositions of the phases Crystal, Liquid fit no databank (VLE needs Liquid and "
        "Gas, LLE two liquid mixtures)"}},
      {"gas solubility as a molality",
       kTwo + block({1, 2}, {"Liquid", "Gas"},
                    variable(1, "eTemperature", "Temperature, K") + property(1, kComposition, "Molality, mol/kg", 1, "Liquid") +
                        row({"300"}, {"0.1"})),
       {"t.xml:4: block 1 is not imported: Molality, mol/kg of aaa in Liquid: a composition in this form does not give mole "
        "fractions"}},
      {"an activity coefficient at a finite mole fraction",
       kTwo + block({1, 2}, {"Liquid"},
                    constraint("eTemperature", "Temperature, K", "300") + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                        property(1, "ActivityFugacityOsmoticProp", "Activity coefficient", 1, "Liquid") + row({"0.2"}, {"1.5"})),
       {"t.xml:4: block 1 is not imported: an activity coefficient at a finite mole fraction (no mole fraction 0 of the "
        "solute is given); no databank holds it"}},
      {"activity coefficients at finite mole fractions: one line for the block, not one per row",
       kTwo + block({1, 2}, {"Liquid"},
                    constraint("eTemperature", "Temperature, K", "300") + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                        property(1, "ActivityFugacityOsmoticProp", "Activity coefficient", 1, "Liquid") + row({"0.2"}, {"1.5"}) +
                        row({"0.4"}, {"1.3"}) + row({"0.6"}, {"1.1"})),
       {"t.xml:4: block 1 is not imported: an activity coefficient at a finite mole fraction (no mole fraction 0 of the "
        "solute is given); no databank holds it"}},
      {"two blocks of one equilibrium with five components",
       compound(1, "aaa") + compound(2, "bbb") + compound(3, "ccc") + compound(4, "ddd") + compound(5, "eee") +
           block({1, 2, 3, 4, 5}, {"Liquid", "Gas"},
                 constraint("ePressure", "Pressure, kPa", "100") + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                     property(1, kBoiling, "Boiling temperature at pressure P, K") + row({"0.5"}, {"350"})) +
           block({1, 2, 3, 4, 5}, {"Liquid", "Gas"},
                 constraint("ePressure", "Pressure, kPa", "100") + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                     property(1, kComposition, "Mole fraction", 1, "Gas") + row({"0.5"}, {"0.6"})),
       {"t.xml:4: blocks 1, 2 are not imported: 5 components; the VLE databank stores at most 4"}},
      {"HE against molalities", kTwo + block({1, 2}, {"Liquid"},
                                             constraint("eTemperature", "Temperature, K", "300") +
                                                 variable(1, kX1, "Molality, mol/kg", 1) +
                                                 property(1, "ExcessPartialApparentEnergyProp",
                                                          "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                                                 row({"0.2"}, {"1.5"})),
       {"t.xml:4: block 1 is not imported: the mole fractions of the liquid do not resolve (fewer than all but one are given)"}},
      {"an HE value only as a limit, and one beyond any real",
       kTwo + block({1, 2}, {"Liquid"},
                    constraint("eTemperature", "Temperature, K", "300") + variable(1, kX1, "Mole fraction", 1) +
                        property(1, "ExcessPartialApparentEnergyProp", "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                        row({"0.2"}, {"limit"}) + row({"0.4"}, {"1e308"})),
       {"t.xml:4: block 1: 1 value is given only as a limit and not imported",
        "t.xml:4: block 1: 1 of its rows is not imported: they give no value of Excess molar enthalpy (molar enthalpy of mixing), kJ/mol",
        "t.xml:4: block 1: 1 of its rows is not imported: Excess molar enthalpy (molar enthalpy of mixing), kJ/mol 1e+308 is out of range"}},
      {"mass fractions of components the source does not know, with the formulas' weights",
       kTwo + block({1, 2}, {"Liquid mixture 1", "Liquid mixture 2"},
                    variable(1, "eTemperature", "Temperature, K") + property(1, kComposition, "Mass fraction", 1, "Liquid mixture 1") +
                        property(2, kComposition, "Mass fraction", 1, "Liquid mixture 2") + row({"300"}, {"0.1", "0.9"})),
       {"t.xml: block 1: LLE data set 1, AAA + BBB, 1 point"}},
      {"mass fractions of components whose molecular weights nobody knows (no formula)",
       compound(1, "aaa") + compound(2, "bbb") + block({1, 2}, {"Liquid mixture 1", "Liquid mixture 2"},
                    variable(1, "eTemperature", "Temperature, K") + property(1, kComposition, "Mass fraction", 1, "Liquid mixture 1") +
                        property(2, kComposition, "Mass fraction", 1, "Liquid mixture 2") + row({"300"}, {"0.1", "0.9"})),
       {"t.xml:4: block 1 is not imported: mass fractions need the molecular weight of aaa, which neither a component of "
        "the source nor a formula in the file gives"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeText(dir / "t.xml", report(c.xml));
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(blockLines(r.out), c.lines) << r.out;
    EXPECT_EQ(bankIn(dir.path(), "build t.yaml bank").status, 0);
  }
}

// Blocks of one equilibrium join row by row on their variables and constraints. The x values repeat
// (two measurements at x = 0.5): each keeps its own vapour composition. Blocks whose only difference
// is their fixed pressure are two equilibria and stay apart.
TEST(ThermoMlImport, BlocksJoinRowByRowOnlyUnderTheSameConstraints) {
  const auto boiling = [](const std::string& p, const std::vector<std::vector<std::string>>& rows) {
    std::string b = constraint("ePressure", "Pressure, kPa", p) + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                    property(1, kBoiling, "Boiling temperature at pressure P, K");
    for (const auto& r : rows) b += row({r[0]}, {r[1]});
    return block({1, 2}, {"Liquid", "Gas"}, b);
  };
  const auto vapour = [](const std::string& p, const std::vector<std::vector<std::string>>& rows) {
    std::string b = constraint("ePressure", "Pressure, kPa", p) + variable(1, kX1, "Mole fraction", 1, "Liquid") +
                    property(1, kComposition, "Mole fraction", 1, "Gas");
    for (const auto& r : rows) b += row({r[0]}, {r[1]});
    return block({1, 2}, {"Liquid", "Gas"}, b);
  };
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::string> lines;
    std::string points;  // the points of the source's VLE data sets, in order
  };
  const std::vector<Case> cases{
      {"x = 0.5 twice in both blocks",
       kTwo + boiling("101.325", {{"0.5", "350"}, {"0.5", "351"}, {"0.7", "340"}}) +
           vapour("101.325", {{"0.5", "0.6"}, {"0.5", "0.625"}, {"0.7", "0.75"}}),
       {"t.xml: blocks 1, 2: VLE data set 1, AAA + BBB, kind 2, 3 points"},
       // 350 K = 76.85 C, 351 K = 77.85 C, 340 K = 66.85 C.
       "        - [0.5, 0.6, 76.85]\n        - [0.5, 0.625, 77.85]\n        - [0.7, 0.75, 66.85]\n"},
      {"vapour fractions at 50 kPa, boiling temperatures at 101.325 kPa",
       kTwo + vapour("50", {{"0.5", "0.6"}}) + boiling("101.325", {{"0.5", "350"}}),
       {"t.xml:4: block 1 is not imported: vapour and liquid compositions at a fixed pressure without temperatures "
        "(VLE kind 6) are never listed by the program",
        "t.xml: block 2: VLE data set 1, AAA + BBB, kind 4, 1 point"},
       "        - [0.5, 0, 76.85]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeText(dir / "t.xml", report(c.xml));
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(blockLines(r.out), c.lines) << r.out;
    const std::string yaml = readText(dir / "t.yaml");
    EXPECT_EQ(pointRows(yaml), c.points) << yaml;
    EXPECT_EQ(bankIn(dir.path(), "build t.yaml bank").status, 0);
  }
}

// Every VLE kind the importer makes, from one block and from two blocks of one equilibrium, written
// and built. The blocks that are joined label their shared temperature or pressure with the phase of
// the property they give (T "Liquid" beside the pressures, "Gas" beside the vapour fractions), as the
// newer files do. The rows of the first block without a partner in the second (and the other way
// round) keep what their own block gives. The numbers are placeholders. Conversions: 101.325 kPa =
// 760 mmHg, 50.6625 kPa = 380 mmHg; per point t = T - 273.15 (350 K = 76.85 C, 340 K = 66.85 C).
TEST(ThermoMlImport, EveryVleKindIsWrittenAndBuiltFromOneBlockOrTwo) {
  const std::string kVapourP = "Vapor or sublimation pressure, kPa", kBoilingT = "Boiling temperature at pressure P, K";
  const auto vle = [](const std::string& body) { return block({1, 2}, {"Liquid", "Gas"}, body); };
  const auto fixedT = [](const std::string& phase) { return constraint("eTemperature", "Temperature, K", "300", 0, phase); };
  const auto fixedP = [](const std::string& phase) { return constraint("ePressure", "Pressure, kPa", "101.325", 0, phase); };
  const std::string x = variable(1, kX1, "Mole fraction", 1, "Liquid"), yVar = variable(1, kX1, "Mole fraction", 1, "Gas");
  const auto P = [&](int n) { return property(n, kBoiling, kVapourP); };
  const auto T = [&](int n) { return property(n, kBoiling, kBoilingT); };
  const auto y = [&](int n) { return property(n, kComposition, "Mole fraction", 1, "Gas"); };
  struct Case {
    const char* what;
    std::string blocks;
    std::vector<std::string> lines;
    std::string points;  // of the VLE data sets, in order
  };
  const std::vector<Case> cases{
      {"kind 1", vle(fixedT("") + x + P(1) + y(2) + row({"0.2"}, {"101.325", "0.5"}) + row({"0.6"}, {"50.6625", "0.8"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 1, 2 points"},
       "        - [0.2, 0.5, 760]\n        - [0.6, 0.8, 380]\n"},
      {"kind 1 joined, and kind 5 from the row without a pressure",
       vle(fixedT("Liquid") + x + P(1) + row({"0.2"}, {"101.325"})) +
           vle(fixedT("Gas") + x + y(1) + row({"0.2"}, {"0.5"}) + row({"0.9"}, {"0.95"})),
       {"t.xml: blocks 1, 2: VLE data set 1, AAA + BBB, kind 1, 1 point",
        "t.xml: blocks 1, 2: VLE data set 2, AAA + BBB, kind 5, 1 point"},
       "        - [0.2, 0.5, 760]\n        - [0.9, 0.95, 0]\n"},
      {"kind 2", vle(fixedP("") + x + T(1) + y(2) + row({"0.2"}, {"350", "0.5"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 2, 1 point"}, "        - [0.2, 0.5, 76.85]\n"},
      {"kind 2 joined, and kind 4 from the row without a vapour fraction",
       vle(fixedP("Liquid") + x + T(1) + row({"0.2"}, {"350"}) + row({"0.9"}, {"340"})) +
           vle(fixedP("Gas") + x + y(1) + row({"0.2"}, {"0.5"})),
       {"t.xml: blocks 1, 2: VLE data set 1, AAA + BBB, kind 2, 1 point",
        "t.xml: blocks 1, 2: VLE data set 2, AAA + BBB, kind 4, 1 point"},
       "        - [0.2, 0.5, 76.85]\n        - [0.9, 0, 66.85]\n"},
      {"kind 3", vle(fixedT("") + x + P(1) + row({"0.2"}, {"101.325"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 3, 1 point"}, "        - [0.2, 0, 760]\n"},
      {"kind 4", vle(fixedP("") + x + T(1) + row({"0.2"}, {"350"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 4, 1 point"}, "        - [0.2, 0, 76.85]\n"},
      {"kind 5", vle(fixedT("") + x + y(1) + row({"0.2"}, {"0.5"}) + row({"0.6"}, {"0.8"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 5, 2 points"}, "        - [0.2, 0.5, 0]\n        - [0.6, 0.8, 0]\n"},
      {"kind 7", vle(fixedT("") + yVar + P(1) + row({"0.5"}, {"101.325"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 7, 1 point"}, "        - [0, 0.5, 760]\n"},
      {"kind 8", vle(fixedP("") + yVar + T(1) + row({"0.5"}, {"350"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 8, 1 point"}, "        - [0, 0.5, 76.85]\n"},
      {"kind 9", vle(x + T(1) + P(2) + y(3) + row({"0.2"}, {"350", "101.325", "0.5"}) + row({"0.6"}, {"340", "50.6625", "0.8"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 9, 2 points"},
       "        - [0.2, 0.5, 760, 76.85]\n        - [0.6, 0.8, 380, 66.85]\n"},
      {"kind 9 joined",
       vle(x + T(1) + P(2) + row({"0.2"}, {"350", "101.325"}) + row({"0.6"}, {"340", "50.6625"})) +
           vle(x + y(1) + row({"0.6"}, {"0.8"}) + row({"0.2"}, {"0.5"})),
       {"t.xml: blocks 1, 2: VLE data set 1, AAA + BBB, kind 9, 2 points"},
       "        - [0.2, 0.5, 760, 76.85]\n        - [0.6, 0.8, 380, 66.85]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeText(dir / "t.xml", report(kTwo + c.blocks));
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(blockLines(r.out), c.lines) << r.out;
    const std::string yaml = readText(dir / "t.yaml");
    EXPECT_EQ(pointRows(yaml), c.points) << yaml;
    const RunResult b = bankIn(dir.path(), "build t.yaml bank");
    EXPECT_EQ(b.status, 0) << b.err;
  }
}

// A directory of files, two of them malformed (one cut off, one whose two compounds share an
// nOrgNum): each of those is one line on standard error, the others are imported and written, and the
// exit status is 1.
TEST(ThermoMlImport, ADirectoryWithMalformedFilesImportsTheOthers) {
  ScratchDir dir;
  copyThermoMl(dir.path(), kThermoMlFiles);
  const std::string he = readText(kThermoMlDir / "segovia-2009-he.xml");
  writeText(dir / "cut.xml", he.substr(0, he.find("<NumValues>")));
  std::string shared = readText(kThermoMlDir / "murray-riley-1971-co2.xml");
  const std::size_t second = shared.find("<nOrgNum>2</nOrgNum>");
  ASSERT_NE(second, std::string::npos);
  shared.replace(second, 20, "<nOrgNum>1</nOrgNum>");
  writeText(dir / "shared.xml", shared);
  const RunResult all = bankIn(dir.path(), "import *.xml -o all.yaml");
  EXPECT_EQ(all.status, 1);
  // The lines: the end of the cut file, and the start of the second Compound element.
  const auto lineAt = [](const std::string& text, std::size_t at) {
    return std::to_string(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
  };
  const std::string cutLine = lineAt(he, he.find("<NumValues>")), sharedLine = lineAt(shared, shared.rfind("<Compound>", second));
  EXPECT_EQ(all.err, "tavril-bank: cut.xml:" + cutLine + ": not well-formed XML: Start-end tags mismatch\n" +
                         "tavril-bank: shared.xml:" + sharedLine + ": Compound 2: nOrgNum 1 is also that of Compound 1\n");
  // What the good files give is what they give imported on their own, together.
  std::string args = "import";
  for (const std::string& f : kThermoMlFiles) args += " " + f;
  const RunResult good = bankIn(dir.path(), args + " -o good.yaml");
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(all.out.substr(0, all.out.rfind("wrote ")), good.out.substr(0, good.out.rfind("wrote ")));
  EXPECT_EQ(readText(dir / "all.yaml").substr(readText(dir / "all.yaml").find('\n')),
            readText(dir / "good.yaml").substr(readText(dir / "good.yaml").find('\n')));
  EXPECT_EQ(bankIn(dir.path(), "build all.yaml bank").status, 0);
  // A file that is not there, or a directory, is named the same way.
  fs::create_directory(dir / "folder.xml");
  const RunResult missing = bankIn(dir.path(), "import none.xml folder.xml segovia-2009-he.xml -o some.yaml");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tavril-bank: none.xml: cannot be read\ntavril-bank: folder.xml: is a directory\n");
  EXPECT_NE(missing.out.find("wrote some.yaml: 2 new component(s), 1 data set(s)\n"), std::string::npos) << missing.out;
}

// What a source holds already is not added again, in any databank: every test file imported into
// the source made from them adds nothing and leaves it as it was; a file given twice in one command
// is imported once.
TEST(ThermoMlImport, ImportingWhatIsThereAddsNothing) {
  ScratchDir dir;
  copyThermoMl(dir.path(), kThermoMlFiles);
  std::string files;
  for (const std::string& f : kThermoMlFiles) files += " " + f;
  ASSERT_EQ(bankIn(dir.path(), "import" + files + " -o all.yaml").status, 0);
  const std::string once = readText(dir / "all.yaml");
  const RunResult again = bankIn(dir.path(), "import" + files + " --into all.yaml");
  ASSERT_EQ(again.status, 0) << again.err;
  int present = 0;
  for (std::size_t start = 0; start < again.out.size();) {
    const std::size_t end = again.out.find('\n', start);
    const std::string line = again.out.substr(start, end - start);
    if (line.find(" data set ") != std::string::npos && line.rfind("wrote ", 0) != 0) {
      EXPECT_NE(line.find(": already present as "), std::string::npos) << line;
      ++present;
    }
    start = end + 1;
  }
  // 4 ACT, 2 VLE, 2 GLE, 2 LLE (one of them from mass fractions) and 1 HE.
  EXPECT_EQ(present, 11) << again.out;
  EXPECT_NE(again.out.find("wrote all.yaml: 0 new component(s), 0 data set(s)\n"), std::string::npos) << again.out;
  EXPECT_EQ(readText(dir / "all.yaml"), once);
  EXPECT_EQ(bankIn(dir.path(), "check --strict all.yaml").status, 0);

  const RunResult twice = bankIn(dir.path(), "import segovia-2009-he.xml segovia-2009-he.xml -o twice.yaml");
  ASSERT_EQ(twice.status, 0) << twice.err;
  const std::size_t made = twice.out.find("segovia-2009-he.xml: block 1: HE data set 1, CYCLOHEXANE + HEXANE, 1 point\n");
  EXPECT_NE(made, std::string::npos) << twice.out;
  EXPECT_NE(twice.out.find("segovia-2009-he.xml: block 1: already present as HE data set 1, CYCLOHEXANE + HEXANE, 1 point\n", made),
            std::string::npos)
      << twice.out;
  EXPECT_NE(twice.out.find("wrote twice.yaml: 2 new component(s), 1 data set(s)\n"), std::string::npos) << twice.out;
}

// Constants of new components come from the file: Antoine set 1 fitted to water's vapour pressures
// (block 2), its critical temperature and pressure (block 3), the molecular weights from the formulas
// (IUPAC 2021: H2O 2 x 1.008 + 15.999 = 18.015, C2H6O 46.069); what the file does not give is -1, "not
// available". antoine_fit_reference.py fits the same points with scipy: A = 8.028020723, B =
// 1705.630247, C = 231.4072939, mean deviation 0.0262 %, largest 0.0427 %. 22048 kPa = 22048 / 101.325
// = 217.596841845546 atm.
TEST(ThermoMlImport, ConstantsOfNewComponentsComeFromTheFile) {
  ScratchDir dir;
  copyThermoMl(dir.path(), {"water-constants.xml"});
  const RunResult r = bankIn(dir.path(), "import water-constants.xml -o w.yaml");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, joinLines({
                       "water-constants.xml: compound 1 (ethanol) is new component 1 ETHANOL",
                       "water-constants.xml: compound 2 (water) is new component 2 WATER",
                       "water-constants.xml: block 1: VLE data set 1, ETHANOL + WATER, kind 1, 3 points",
                       "water-constants.xml: block 2: component 2 WATER takes Antoine constants fitted to 9 vapour "
                       "pressures: antoine1: {a: 8.02802072142341, b: 1705.63024593042, c: 231.407293805729, tmin: 25, "
                       "tmax: 100}, mean deviation 0.03 %, largest 0.04 %",
                       "water-constants.xml: block 3: component 2 WATER takes the critical temperature 647.14 K",
                       "water-constants.xml: block 3: component 2 WATER takes the critical pressure 22048 kPa",
                       "components without vapour-pressure constants: 1 ETHANOL",
                       "wrote w.yaml: 2 new component(s), 1 data set(s)",
                   }));
  const std::string yaml = readText(dir / "w.yaml");
  const std::string water = yaml.substr(yaml.find("  - ddb: 2\n"), yaml.find("journals:") - yaml.find("  - ddb: 2\n"));
  EXPECT_EQ(water, joinLines({"  - ddb: 2", "    alias: \"WATER\"", "    formula: \"H2O\"", "    name: \"WATER\"",
                              "    inchi: \"InChI=1S/H2O/h1H2\"", "    names: [\"water\"]", "    mw: 18.015", "    tc: 647.14",
                              "    pc: 217.596841845546", "    vc: -1", "    omega: -1", "    mup: -1", "    gmuqr: -1",
                              "    gmuqq: -1",
                              "    antoine1: {a: 8.02802072142341, b: 1705.63024593042, c: 231.407293805729, tmin: 25, "
                              "tmax: 100}"}));
  // The constants written agree with the independent fit to eight significant digits.
  const auto constant = [&](const std::string& key) {
    const std::size_t at = water.find(key + ": ", water.find("antoine1:"));
    return std::stod(water.substr(at + key.size() + 2));
  };
  EXPECT_NEAR(constant("a"), 8.028020723, 1e-7);
  EXPECT_NEAR(constant("b"), 1705.630247, 1e-5);
  EXPECT_NEAR(constant("c"), 231.4072939, 1e-6);
  EXPECT_NE(yaml.find("  - ddb: 1\n    alias: \"ETHANOL\"\n    formula: \"C2H6O\"\n    name: \"ETHANOL\"\n"
                      "    inchi: \"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3\"\n    names: [\"ethanol\"]\n    mw: 46.069\n    tc: -1\n    pc: -1\n    vc: -1\n"
                      "    omega: -1\n    mup: -1\n    gmuqr: -1\n    gmuqq: -1\n  #"),
            std::string::npos)
      << yaml;
  const RunResult built = bankIn(dir.path(), "build --strict w.yaml bank");
  EXPECT_EQ(built.status, 0) << built.err;

  // Into a source whose water is its own: nothing of it is changed, and the line gives the fit for the
  // user to add by hand.
  fs::copy_file(kDemoSource, dir / "demo.yaml");
  const RunResult into = bankIn(dir.path(), "import water-constants.xml --into demo.yaml");
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_NE(into.out.find("water-constants.xml: block 2: 9 vapour pressures of water not imported: component 1 WATER was in "
                          "the source before; the importer sets the constants of new components only (fitted: antoine1: "
                          "{a: 8.02802072142341, b: 1705.63024593042, c: 231.407293805729, tmin: 25, tmax: 100}, mean "
                          "deviation 0.03 %, largest 0.04 %)\n"),
            std::string::npos)
      << into.out;

  // Too few points for a fit, and temperatures no Antoine set's whole-degree range can hold (1e300 K,
  // rather than a range cast out of bounds): named with what a fit needs.
  struct NoFit {
    const char* what;
    std::string rows;
    std::string line;
  };
  const NoFit noFits[] = {
      {"three points", row({"300"}, {"10"}) + row({"310"}, {"15"}) + row({"320"}, {"22"}),
       "t.xml: block 2: 3 vapour pressures of aaa not imported: an Antoine fit needs at least 4 points at "
       "three temperatures or more, with pressures above 0\n"},
      {"temperatures of 1e300 K", row({"1e300"}, {"10"}) + row({"2e300"}, {"20"}) + row({"3e300"}, {"30"}) + row({"4e300"}, {"40"}),
       "t.xml: block 2: 4 vapour pressures of aaa not imported: an Antoine fit needs at least 4 points at "
       "three temperatures or more, with pressures above 0\n"},
  };
  for (const NoFit& c : noFits) {
    SCOPED_TRACE(c.what);
    writeText(dir / "t.xml",
              report(compound(1, "aaa", "C2") + compound(2, "bbb", "C3") +
                     block({1, 2}, {"Liquid"},
                           constraint("eTemperature", "Temperature, K", "300") + variable(1, kX1, "Mole fraction", 1) +
                               property(1, "ExcessPartialApparentEnergyProp",
                                        "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                               row({"0.2"}, {"1.5"})) +
                     block({1}, {"Liquid", "Gas"},
                           variable(1, "eTemperature", "Temperature, K") +
                               property(1, kBoiling, "Vapor or sublimation pressure, kPa") + c.rows)));
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
}

// One component per compound: a compound is found again by any name a file gave it (every name is kept
// whole in the source, however long), never by a name alone when the formula says it is another, and
// a new component's alias comes from the compound itself (its code from its formula and names when the
// plain alias is taken), the same in every run.
TEST(ThermoMlImport, OneComponentPerCompound) {
  const auto heFile = [](const std::string& compounds) {
    return report(compounds + block({1, 2}, {"Liquid"},
                                    constraint("eTemperature", "Temperature, K", "298.15") + variable(1, kX1, "Mole fraction", 1) +
                                        property(1, "ExcessPartialApparentEnergyProp",
                                                 "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                                        row({"0.4"}, {"0.5"})));
  };
  const std::string water = compound(2, "water", "H2O");
  const std::string longName = "2-[2-(2-methoxyethoxy)ethoxy]ethyl 2-methylprop-2-enoate";  // 55 characters
  ScratchDir dir;
  // a.xml: 2-propanol under two names; b.xml: by its IUPAC name only; c.xml: a compound of the same first
  // name whose formula says it is another; d.xml, e.xml: a name longer than the component list's 48.
  writeText(dir / "a.xml", heFile("<Compound><RegNum><nOrgNum>1</nOrgNum></RegNum><sIUPACName>propan-2-ol</sIUPACName>"
                                  "<sCommonName>isopropanol</sCommonName><sCommonName>2-propanol</sCommonName>"
                                  "<sFormulaMolec>C3H8O</sFormulaMolec></Compound>" + water));
  writeText(dir / "b.xml", heFile(compound(1, "propan-2-ol", "C3H8O") + water));
  writeText(dir / "c.xml", heFile(compound(1, "isopropanol", "C3H6O") + water));
  writeText(dir / "d.xml", heFile(compound(1, longName, "C11H20O5") + water));
  writeText(dir / "e.xml", heFile(compound(1, longName, "C11H20O5") + water));
  const RunResult r = bankIn(dir.path(), "import a.xml b.xml c.xml d.xml e.xml -o all.yaml");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> compounds;
  for (std::size_t start = 0; start < r.out.size();) {
    const std::size_t end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end - start);
    if (line.find(": compound 1 ") != std::string::npos) compounds.push_back(line);
    start = end + 1;
  }
  EXPECT_EQ(compounds, (std::vector<std::string>{
                           "a.xml: compound 1 (isopropanol) is new component 1 ISOPROPANOL",
                           "b.xml: compound 1 (propan-2-ol) is component 1 ISOPROPANOL (same name and formula)",
                           "c.xml: compound 1 (isopropanol) is new component 3 ISOPROPANOL-MMW4",
                           "d.xml: compound 1 (" + longName + ") is new component 4 2-[2-(2-METHOXYE",
                           "e.xml: compound 1 (" + longName + ") is component 4 2-[2-(2-METHOXYE (same name and formula)",
                       }))
      << r.out;
  const std::string yaml = readText(dir / "all.yaml");
  EXPECT_NE(yaml.find("    name: \"ISOPROPANOL\"\n    names: [\"isopropanol\", \"2-propanol\", \"propan-2-ol\"]\n"), std::string::npos)
      << yaml;
  EXPECT_NE(yaml.find("    name: \"2-[2-(2-METHOXYETHOXY)ETHOXY]ETHYL 2-METHYLPROP-\"\n    names: [\"" + longName + "\"]\n"),
            std::string::npos)
      << yaml;
  EXPECT_EQ(bankIn(dir.path(), "build all.yaml bank").status, 0);
  // The same files again, into a new source: the same aliases.
  const RunResult again = bankIn(dir.path(), "import a.xml b.xml c.xml d.xml e.xml -o again.yaml");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readText(dir / "again.yaml").substr(readText(dir / "again.yaml").find('\n')), yaml.substr(yaml.find('\n')));
}

// Grouping that fits measured data (the numbers are placeholders): an isotherm whose temperatures
// scatter within 0.2 K is one data set at their mean; LLE branches published in two blocks 0.001 K
// apart are paired into tie lines; a block of more than 150 points becomes consecutive data sets of at
// most 150, each saying which of the points it holds.
TEST(ThermoMlImport, GroupingFitsMeasuredData) {
  const std::string kT = "Temperature, K";
  std::string manyHe;
  for (int i = 0; i < 151; ++i) manyHe += row({i % 2 ? "0.4" : "0.6"}, {"0.5"});
  struct Case {
    const char* what;
    std::string blocks;
    std::vector<std::string> lines;
    std::vector<std::string> yaml;  // texts the source holds
  };
  const std::vector<Case> cases{
      // 303.1, 303.2 and 303.15 K: mean 303.15 K; 313.15 K apart.
      {"VLE isotherms within 0.2 K",
       block({1, 2}, {"Liquid", "Gas"},
             variable(1, "eTemperature", kT) + variable(2, kX1, "Mole fraction", 1, "Liquid") +
                 property(1, kBoiling, "Vapor or sublimation pressure, kPa") + property(2, kComposition, "Mole fraction", 1, "Gas") +
                 row({"303.1", "0.2"}, {"101.325", "0.5"}) + row({"303.2", "0.4"}, {"101.325", "0.6"}) +
                 row({"303.15", "0.6"}, {"101.325", "0.7"}) + row({"313.15", "0.2"}, {"101.325", "0.55"})),
       {"t.xml: block 1: VLE data set 1, AAA + BBB, kind 1, 3 points", "t.xml: block 1: VLE data set 2, AAA + BBB, kind 1, 1 point"},
       {"      fixed: 303.15\n", "      fixed: 313.15\n",
        "#   stored: x, y per point; fixed T [K] (the mean of the points' temperatures, within 0.2 K); per point P [mmHg]\n"}},
      // Gas solubility at 298.1, 298.2 and 298.15 K (mean 298.15) and 308.15 K, pressures varying.
      {"GLE isotherms within 0.2 K",
       block({1, 2}, {"Liquid", "Gas"},
             variable(1, "eTemperature", kT) + variable(2, "ePressure", "Pressure, kPa") +
                 property(1, kComposition, "Mole fraction", 1, "Liquid") + row({"298.1", "100"}, {"0.001"}) +
                 row({"298.2", "200"}, {"0.002"}) + row({"298.15", "300"}, {"0.003"}) + row({"308.15", "100"}, {"0.0008"})),
       {"t.xml: block 1: GLE data set 1, AAA + BBB, kind 41, quantity 12, 3 points",
        "t.xml: block 1: GLE data set 2, AAA + BBB, kind 41, quantity 12, 1 point"},
       {"      fixed: 298.15\n", "      fixed: 308.15\n"}},
      // Branch 1 at 300.000 and 310.000 K, branch 2 at 300.001 and 310.001 K: tie lines at 300.0005 K =
      // 26.8505 C and 310.0005 K = 36.8505 C; mole percent of aaa 10 and 90, 12 and 88.
      {"LLE branches 0.001 K apart",
       block({1, 2}, {"Liquid mixture 1", "Liquid mixture 2"},
             variable(1, "eTemperature", kT) + property(1, kComposition, "Mole fraction", 1, "Liquid mixture 1") +
                 row({"300.000"}, {"0.1"}) + row({"310.000"}, {"0.12"})) +
           block({1, 2}, {"Liquid mixture 1", "Liquid mixture 2"},
                 variable(1, "eTemperature", kT) + property(1, kComposition, "Mole fraction", 1, "Liquid mixture 2") +
                     row({"300.001"}, {"0.9"}) + row({"310.001"}, {"0.88"})),
       {"t.xml: blocks 1, 2: LLE data set 1, AAA + BBB, 2 points"},
       {"{mask: 3, t: 26.8505, phases: [[10], [90]]}", "{mask: 3, t: 36.8505, phases: [[12], [88]]}"}},
      {"151 HE points: 150 and 1",
       block({1, 2}, {"Liquid"},
             constraint("eTemperature", kT, "298.15") + variable(1, kX1, "Mole fraction", 1) +
                 property(1, "ExcessPartialApparentEnergyProp", "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                 manyHe),
       {"t.xml: block 1: HE data set 1, AAA + BBB, 150 points", "t.xml: block 1: HE data set 2, AAA + BBB, 1 point"},
       {"#   part 1 of 2: points 1 to 150 of 151, the rows of block 1 from line 4 to line 4 (a data set holds at most 150)\n",
        "#   part 2 of 2: points 151 to 151 of 151, the rows of block 1 from line 4 to line 4 (a data set holds at most 150)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeText(dir / "t.xml", report(kTwo + c.blocks));
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(blockLines(r.out), c.lines) << r.out;
    const std::string yaml = readText(dir / "t.yaml");
    for (const std::string& text : c.yaml) EXPECT_NE(yaml.find(text), std::string::npos) << text << "\n" << yaml;
    EXPECT_EQ(bankIn(dir.path(), "build t.yaml bank").status, 0);
  }
}

// Compositions on a solvent basis, as extractive-distillation VLE is published: the mole fraction of
// ethanol in the salt-free solvent (x'1 = 0.5, the solvent being ethanol and water) and the mass
// fraction of sodium chloride in the whole liquid (w3 = 0.1), converted with the formulas' weights
// (46.069, 18.015, ClNa 58.43976928): per mole of solvent 32.042 g, 35.6022 g of liquid, n3 = 0.0609212
// mol of salt; x1 = x2 = 0.5 / 1.0609212 = 0.4712885, x3 = 0.0574229. With the salt's mole fraction
// x3 = 0.1 instead: x1 = x2 = 0.5 x 0.9 = 0.45. At 101.325 kPa = 760 mmHg, 350 K = 76.85 C. The
// numbers are placeholders.
TEST(ThermoMlImport, SolventBasisCompositionsAreConverted) {
  const auto solventFraction = [](int n, int of, const std::vector<int>& solvent) {
    std::string s = "<Variable><nVarNumber>" + std::to_string(n) +
                    "</nVarNumber><VariableID><VariableType><eSolventComposition>Solvent: Mole fraction"
                    "</eSolventComposition></VariableType>" + ref(of) + "<Solvent>";
    for (int c : solvent) s += ref(c);
    return s + "</Solvent></VariableID><VarPhaseID><eVarPhase>Liquid</eVarPhase></VarPhaseID></Variable>";
  };
  const std::string compounds = compound(1, "ethanol", "C2H6O") + compound(2, "water", "H2O") + compound(3, "sodium chloride", "ClNa");
  const auto file = [&](const std::string& saltFraction, const std::string& w) {
    return report(compounds + block({1, 2, 3}, {"Liquid", "Gas"},
                                    constraint("ePressure", "Pressure, kPa", "101.325") + solventFraction(1, 1, {1, 2}) +
                                        variable(2, kX1, saltFraction, 3, "Liquid") +
                                        property(1, kBoiling, "Boiling temperature at pressure P, K") +
                                        row({"0.5", w}, {"350"})));
  };
  struct Case {
    const char* what;
    std::string xml;
    std::string point;  // x1, y1, x of the salt, y, t: the salt is stored second (its fraction is given)
  };
  const std::vector<Case> cases{
      {"salt as a mass fraction", file("Mass fraction", "0.1"), "        - [0.47128853, 0, 0.057422947, 0, 76.85]\n"},
      {"salt as a mole fraction", file("Mole fraction", "0.1"), "        - [0.45, 0, 0.1, 0, 76.85]\n"},
      {"no Solvent element: the solvent is what is given no fraction of the whole",
       [&] {
         std::string xml = file("Mass fraction", "0.1");
         const std::string solvent = "<Solvent>" + ref(1) + ref(2) + "</Solvent>";
         xml.erase(xml.find(solvent), solvent.size());
         return xml;
       }(),
       "        - [0.47128853, 0, 0.057422947, 0, 76.85]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeText(dir / "t.xml", c.xml);
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("t.xml: block 1: VLE data set 1, ETHANOL + SODIUM-CHLORIDE + WATER, kind 4, 1 point\n"), std::string::npos)
        << r.out;
    const std::string yaml = readText(dir / "t.yaml");
    EXPECT_NE(yaml.find(c.point), std::string::npos) << yaml;
    EXPECT_EQ(bankIn(dir.path(), "build t.yaml bank").status, 0);
  }
}

// A component is found by its alias as well as its name: ETHANOL here is named ETHYL ALCOHOL, and the
// file's ethanol (no CAS number, no InChI) is that component, not a new "ETHANOL-2".
TEST(ThermoMlImport, CompoundsMatchAComponentByItsAlias) {
  ScratchDir dir;
  writeText(dir / "t.xml",
            report(compound(1, "ethanol", "C2H6O") + compound(2, "water", "H2O") +
                   block({1, 2}, {"Liquid"},
                         constraint("eTemperature", "Temperature, K", "298.15") + variable(1, kX1, "Mole fraction", 1) +
                             property(1, "ExcessPartialApparentEnergyProp",
                                      "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                             row({"0.2"}, {"-0.5"}))));
  writeText(dir / "s.yaml",
            "components:\n"
            "  - {ddb: 1, alias: WATER, formula: H2O, name: WATER}\n"
            "  - {ddb: 2, alias: ETHANOL, formula: C2H6O, name: ETHYL ALCOHOL}\n");
  const RunResult r = bankIn(dir.path(), "import t.xml --into s.yaml");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("t.xml: compound 1 (ethanol) is component 2 ETHANOL (same name and formula)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("t.xml: block 1: HE data set 1, ETHANOL + WATER, 1 point\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("wrote s.yaml: 0 new component(s), 1 data set(s)\n"), std::string::npos) << r.out;
}

// The reference text: authors, "@", volume, year, pages and the DOI in the 73 characters of the record,
// the part behind the "@" also within 73 characters behind the journal name.
TEST(ThermoMlImport, ReferenceTextsFitTheirRecord) {
  const std::string block = kTwo + ::banktest::block({1, 2}, {"Liquid"},
                                                     constraint("eTemperature", "Temperature, K", "300") +
                                                         variable(1, kX1, "Mole fraction", 1) +
                                                         property(1, "ExcessPartialApparentEnergyProp",
                                                                  "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                                                         row({"0.2"}, {"1.5"}));
  struct Case {
    const char* what;
    std::string citation;
    std::string text;
  };
  const std::string doi = "<sDOI>10.1016/j.fluid.2004.01.001</sDOI>";
  const std::vector<Case> cases{
      {"two authors and a DOI that fit",
       "<sAuthor>Smith, J. M.</sAuthor><sAuthor>Van Ness, H. C.</sAuthor><sPubName>AIChE J.</sPubName><yrPubYr>1960</yrPubYr>"
       "<sVol>6</sVol><sPage>1-2</sPage><sDOI>10.1002/aic.1</sDOI>",
       "SMITH J.M., VAN NESS H.C.@ 6 (1960) 1-2 DOI 10.1002/aic.1"},
      {"surnames only to make room for the DOI",
       "<sAuthor>Abcd, A. B.</sAuthor><sAuthor>Efgh, C. D.</sAuthor><sAuthor>Ijkl, E. F.</sAuthor>"
       "<sPubName>Fluid Phase Equilib.</sPubName><yrPubYr>2004</yrPubYr><sVol>219</sVol><sPage>1-10</sPage>" + doi,
       "ABCD, EFGH, IJKL@ 219 (2004) 1-10 DOI 10.1016/j.fluid.2004.01.001"},
      {"the first author and ET AL.",
       "<sAuthor>Abcdefghijkl, A. B.</sAuthor><sAuthor>Ijklmnopqrst, C. D.</sAuthor><sAuthor>Qrstuvwxyzab, E. F.</sAuthor>"
       "<sPubName>Fluid Phase Equilib.</sPubName><yrPubYr>2004</yrPubYr><sVol>219</sVol><sPage>1-10</sPage>" + doi,
       "ABCDEFGHIJKL A.B. ET AL.@ 219 (2004) 1-10 DOI 10.1016/j.fluid.2004.01.001"},
      {"no room for the DOI behind a long journal name",
       "<sAuthor>Smith, J.</sAuthor><sPubName>Journal of Chemical and Engineering Data of Long Name</sPubName>"
       "<yrPubYr>2004</yrPubYr><sVol>49</sVol><sPage>1-10</sPage>" + doi,
       "SMITH J.@ 49 (2004) 1-10"},
      {"given names in brackets, as TRC's files add them, are dropped",
       "<sAuthor>Alonso, E.[Enrique]</sAuthor><sAuthor>Smith, J. M.[John Michael]</sAuthor><sPubName>J. Chem. Eng. Data</sPubName>"
       "<yrPubYr>2004</yrPubYr><sVol>49</sVol><sPage>1-10</sPage>" + doi,
       "ALONSO E., SMITH J.M.@ 49 (2004) 1-10 DOI 10.1016/j.fluid.2004.01.001"},
      {"the title when no author is given, an at sign and accents",
       "<sTitle>Data @ Z\xc3\xbcrich</sTitle><sPubName>Report</sPubName>", "DATA ZURICH@"},
      {"a citation that fits nowhere is cut",
       "<sAuthor>" + std::string(90, 'a') + ", B.</sAuthor><sPubName>J.</sPubName><sVol>" + std::string(80, '7') + "</sVol>",
       "A@ " + std::string(70, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::string xml = report(block);
    const std::string plain = "<Citation><sAuthor>Placeholder, A.</sAuthor><sPubName>No journal</sPubName></Citation>";
    std::string citation = c.citation;
    for (std::size_t at; (at = citation.find("\\x")) != std::string::npos;) {
      citation.replace(at, 4, std::string(1, static_cast<char>(std::stoi(citation.substr(at + 2, 2), nullptr, 16))));
    }
    xml.replace(xml.find(plain), plain.size(), "<Citation>" + citation + "</Citation>");
    writeText(dir / "t.xml", xml);
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string yaml = readText(dir / "t.yaml");
    EXPECT_NE(yaml.find("text: \"" + c.text + "\""), std::string::npos) << yaml;
    EXPECT_EQ(bankIn(dir.path(), "build t.yaml bank").status, 0);
  }
}

TEST(ThermoMlImport, MalformedFilesAreOneLineAndNothingIsWritten) {
  const std::string good = kTwo + block({1, 2}, {"Liquid"},
                                        constraint("eTemperature", "Temperature, K", "300") + variable(1, kX1, "Mole fraction", 1) +
                                            property(1, "ExcessPartialApparentEnergyProp",
                                                     "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol") +
                                            row({"0.2"}, {"1.5"}));
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = report(good);
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases{
      {"not XML", "<DataReport><Citation>\n", "t.xml:1: not well-formed XML: Start-end tags mismatch"},
      {"another root", "<?xml version=\"1.0\"?>\n<Report/>\n", "t.xml:2: the root element is 'Report', not DataReport"},
      {"a component that names no compound", replaced("<Component><RegNum><nOrgNum>2", "<Component><RegNum><nOrgNum>7"),
       "t.xml:4: PureOrMixtureData 1, Component: nOrgNum 7 names no Compound of the file"},
      {"a row with a variable the block does not define", replaced("<nVarNumber>1</nVarNumber><nVarValue>", "<nVarNumber>4</nVarNumber><nVarValue>"),
       "t.xml:4: PureOrMixtureData 1, NumValues 1, VariableValue 1: variable 4 is not defined in the block"},
      {"text for a number", replaced("<nVarValue>0.2<", "<nVarValue>abc<"),
       "t.xml:4: PureOrMixtureData 1, NumValues 1, VariableValue 1: nVarValue 'abc' is not a number"},
      {"NaN", replaced("<nPropValue>1.5<", "<nPropValue>NaN<"),
       "t.xml:4: PureOrMixtureData 1, NumValues 1, PropertyValue 1: nPropValue 'NaN' is not a number"},
      {"an empty number", replaced("<nConstraintValue>300<", "<nConstraintValue><"),
       "t.xml:4: PureOrMixtureData 1, Constraint 1: nConstraintValue '' is not a number"},
      {"a number beyond any real", replaced("<nPropValue>1.5<", "<nPropValue>1e999<"),
       "t.xml:4: PureOrMixtureData 1, NumValues 1, PropertyValue 1: nPropValue '1e999' is out of range"},
      {"a variable number given twice", replaced("</Variable>", "</Variable>" + variable(1, "eTemperature", "Temperature, K")),
       "t.xml:4: PureOrMixtureData 1, Variable 2: nVarNumber 1 is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeText(dir / "t.xml", c.text);
    const RunResult r = bankIn(dir.path(), "import t.xml -o t.yaml");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavril-bank: " + c.error + "\n");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"t.xml"}));
  }
}

}  // namespace
}  // namespace banktest
