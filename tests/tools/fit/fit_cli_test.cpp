// tavril-fit as a whole command on the DRS file of the demo session (the demo databank and its scripted
// answers, as scripts/demo.sh runs them) and on the ethanol-water file of the reference test: the
// console text, the JSON document agreed with the report, the CSV table, files it cannot use, and the
// models and groups that cannot be fitted while the others go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fit.h"
#include "support/session_harness.h"

namespace tavril::fit {
namespace {

using tavril::testing::TempDir;
using json = nlohmann::json;

struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ToolRun runFitTool(const TempDir& dir, const std::string& args) {
  const auto r = tavril::testing::runCommand(
      "timeout 120 " + quoted(TAVRIL_FIT_BIN) + " " + args + " >fit.stdout 2>fit.stderr", dir.path());
  ToolRun run{r.status, dir.read("fit.stdout"), dir.read("fit.stderr")};
  dir.remove("fit.stdout");
  dir.remove("fit.stderr");
  return run;
}

std::string source(const std::string& relative) {
  std::ifstream in(std::string(TAVRIL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

bool hasLine(const std::string& text, const std::string& line) {
  const auto l = linesOf(text);
  return std::find(l.begin(), l.end(), line) != l.end();
}

/// The demo session's DRS file, written once for the tests of this file.
const std::string& demoDrs() {
  static const std::string text = [] {
    TempDir dir;
    tavril::testing::buildBank(dir, tavril::testing::demoBankSource());
    tavril::testing::runTavrilInput(dir, tavril::testing::demoAnswers());
    return dir.read("drs.inp");
  }();
  return text;
}

/// Every object's keys in the document, and no number that is not finite (the JSON text would hold
/// NaN or Infinity, which nlohmann refuses to parse).
void expectKeys(const json& j, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) EXPECT_TRUE(j.contains(k)) << "missing key " << k << " in " << j.dump().substr(0, 200);
}

TEST(FitCommand, FitsTheDemoFileAsItAsks) {
  const std::string& drs = demoDrs();
  ASSERT_NE(drs.find("PROPERTIES NRTL-RK/ WILS-RK"), std::string::npos);
  TempDir dir;
  dir.write("drs.inp", drs);
  const ToolRun run = runFitTool(dir, "drs.inp --json fit.json --csv fit.csv");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = linesOf(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "tavril-fit: drs.inp");
  EXPECT_EQ(lines[1], "note: the CASE paragraph lists none of the WILSON parameters (the program lists only the first "
                      "model's): they are fitted all the same");
  EXPECT_TRUE(hasLine(run.out, "NRTL (NRTL-RK, Redlich-Kwong vapour), objective ml"));
  EXPECT_TRUE(hasLine(run.out, "WILSON (WILS-RK, Redlich-Kwong vapour), objective ml"));
  // BIPARAMETER 1 (ethanol-benzene) has no data; 79 and 80 (b of ethanol-water) are fitted.
  EXPECT_TRUE(hasLine(run.out, "      1 NRTL    C1   C2   ETHANOL / BENZENE                   1 not fitted: no data group "
                               "holds the pair C1-C2"));
  EXPECT_TRUE(hasLine(run.out, "    GLE1 (GLE C7 C5): not used: gas solubility is not used by the fit"));
  EXPECT_TRUE(hasLine(run.out, "    CPE1 (CPE C2 C4): not used: excess heat capacity is not used by the fit"));
  EXPECT_TRUE(hasLine(run.out, "    LLE1 (LLE C5 C6): not used: the WILSON equation cannot describe two liquid phases"));
  EXPECT_TRUE(hasLine(run.out, "    VLE1 (VLE C1 C5): 34 points"));
  EXPECT_TRUE(hasLine(run.out, "    VLE2 (VLE C1 C5): 23 points"));

  const json j = json::parse(dir.read("fit.json"));
  expectKeys(j, {"file", "settings", "notes", "models"});
  EXPECT_EQ(j["file"], "drs.inp");
  EXPECT_EQ(j["settings"]["objective"], "ml");
  EXPECT_EQ(j["settings"]["vapour"], "rk");
  EXPECT_EQ(j["settings"]["alpha"], 0.3);
  EXPECT_EQ(j["settings"]["starts"], 5);
  EXPECT_EQ(j["settings"]["sigma"]["T"], 0.1);
  EXPECT_EQ(j["settings"]["sigma"]["P_percent"], 0.1);
  EXPECT_EQ(j["settings"]["sigma"]["x"], 0.001);
  EXPECT_EQ(j["settings"]["sigma"]["y"], 0.01);
  ASSERT_EQ(j["models"].size(), 2u);
  EXPECT_EQ(j["models"][0]["model"], "NRTL");
  EXPECT_EQ(j["models"][1]["model"], "WILSON");
  for (const json& m : j["models"]) {
    SCOPED_TRACE(m["model"].get<std::string>());
    expectKeys(m, {"model", "property", "vapour", "objective", "parameters", "correlation", "groups"});
    expectKeys(m["objective"], {"kind", "value", "points", "residuals", "dof"});
    EXPECT_EQ(m["parameters"].size(), 144u);
    // The console shows the same minimum.
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.10g", m["objective"]["value"].get<double>());
    EXPECT_NE(run.out.find(std::string("objective at the minimum ") + shown + ";"), std::string::npos);
    std::size_t fitted = 0;
    for (const json& p : m["parameters"]) {
      expectKeys(p, {"number", "i", "j", "names", "element", "value", "stderr", "fitted", "reason"});
      if (p["fitted"]) {
        ++fitted;
        EXPECT_TRUE(p["reason"].is_null());
        EXPECT_TRUE(p["stderr"].is_number());
      } else {
        EXPECT_TRUE(p["reason"].is_string());
        EXPECT_EQ(p["value"], 0.0);
      }
    }
    // Ethanol-water (both VLE groups and ACT1) determines all four of its parameters.
    for (int k : {0, 1}) {
      const json& p = m["parameters"][m["model"] == "NRTL" ? 6 + k : 6 + k];
      EXPECT_EQ(p["i"], k ? "C5" : "C1");
      EXPECT_EQ(p["names"], (json{k ? "WATER" : "ETHANOL", k ? "ETHANOL" : "WATER"}));
      EXPECT_TRUE(p["fitted"]);
    }
    ASSERT_EQ(m["correlation"].size(), fitted);
    for (const json& row : m["correlation"]) EXPECT_EQ(row.size(), fitted);
    std::map<std::string, json> groups;
    for (const json& g : m["groups"]) {
      expectKeys(g, {"name", "kind", "components", "used", "reason", "deviations", "points", "curves"});
      groups[g["name"]] = g;
    }
    EXPECT_EQ(groups.size(), 9u);
    const json& vle1 = groups["VLE1"];
    EXPECT_EQ(vle1["components"], (json{"C1", "C5"}));
    ASSERT_EQ(vle1["points"].size(), 34u);
    const json& first = vle1["points"][0];
    EXPECT_EQ(first["row"], 1);
    EXPECT_NEAR(first["measured"]["T"].get<double>(), 372.45, 1e-9);
    EXPECT_NEAR(first["measured"]["P"].get<double>(), 760.0 * 133.322387415, 1e-6);
    EXPECT_NEAR(first["measured"]["x1"].get<double>(), 0.0028, 1e-12);
    EXPECT_NEAR(first["measured"]["y1"].get<double>(), 0.032, 1e-12);
    expectKeys(first["calculated"], {"T", "P", "x1", "y1"});
    expectKeys(first, {"max_scaled_residual"});
    expectKeys(vle1["deviations"], {"T", "P", "y1"});
    EXPECT_EQ(vle1["deviations"]["P"]["unit"], "%");
    ASSERT_EQ(vle1["curves"].size(), 1u);
    EXPECT_EQ(vle1["curves"][0]["fixed"]["quantity"], "P");
    EXPECT_EQ(vle1["curves"][0]["x1"].size(), 51u);
    EXPECT_EQ(vle1["curves"][0]["T"].size(), 51u);
    EXPECT_EQ(vle1["curves"][0]["x1"][50], 1.0);
    const json& vle2 = groups["VLE2"];
    ASSERT_EQ(vle2["curves"].size(), 1u);
    EXPECT_EQ(vle2["curves"][0]["fixed"]["quantity"], "T");
    EXPECT_NEAR(vle2["curves"][0]["fixed"]["value"].get<double>(), 303.15, 1e-9);
    EXPECT_EQ(vle2["curves"][0]["P"].size(), 51u);
    const json& he = groups["HE1"];
    EXPECT_EQ(he["used"], true);
    EXPECT_EQ(he["deviations"]["HE"]["unit"], "J/mol");
    EXPECT_NEAR(he["points"][0]["measured"]["HE"].get<double>(), 126.4, 1e-9);
    EXPECT_EQ(he["curves"][0]["HE"].size(), 51u);
    const json& act = groups["ACT1"];
    EXPECT_EQ(act["points"][0]["solute"], "C1");
    EXPECT_EQ(act["points"][0]["solvent"], "C5");
    EXPECT_NEAR(act["points"][0]["measured"]["ln_gamma_inf"].get<double>(), std::log(3.77), 1e-12);
    EXPECT_EQ(groups["GLE1"]["used"], false);
    EXPECT_EQ(groups["GLE1"]["reason"], "gas solubility is not used by the fit");
    EXPECT_EQ(groups["GLE1"]["points"].size(), 0u);
    // One HE point determines one parameter of n-hexane-cyclohexane: element 2, the temperature
    // derivative that HE measures, which then matches the point.
    int heFitted = 0;
    for (const json& p : m["parameters"]) {
      if ((p["i"] == "C3" && p["j"] == "C4") || (p["i"] == "C4" && p["j"] == "C3")) {
        heFitted += p["fitted"].get<bool>();
        if (p["fitted"]) {
          EXPECT_EQ(p["element"], 2);
        }
      }
    }
    EXPECT_EQ(heFitted, 1);
    EXPECT_LT(he["deviations"]["HE"]["max_abs"].get<double>(), 1e-6);
    if (m["model"] == "NRTL") {
      const json& lle = groups["LLE1"];
      EXPECT_EQ(lle["used"], true);
      EXPECT_EQ(lle["points"][0]["measured"]["x_I"].size(), 2u);
      EXPECT_EQ(lle["points"][0]["calculated"]["x_II"].size(), 2u);
    }
  }
  const auto csv = linesOf(dir.read("fit.csv"));
  ASSERT_EQ(csv.size(), 1u + 288u);
  EXPECT_EQ(csv[0], "model,property,number,i,j,name_i,name_j,element,value,stderr,fitted,reason");
  EXPECT_EQ(csv[1], "NRTL,NRTL-RK,1,C1,C2,ETHANOL,BENZENE,1,0,,no,no data group holds the pair C1-C2");
  EXPECT_FALSE(std::regex_search(run.out, std::regex(R"((^|[^A-Za-z])(nan|inf)([^A-Za-z]|$))", std::regex::icase)));

  // The report reads the fit's results as they are written, and checks them against the same file.
  const auto report = tavril::testing::runCommand(
      "timeout 120 " + quoted(TAVRIL_REPORT_BIN) + " drs.inp --fit fit.json -o report.html 2>report.stderr", dir.path());
  EXPECT_EQ(report.status, 0) << dir.read("report.stderr");
  EXPECT_EQ(dir.read("report.stderr"), "");
  EXPECT_TRUE(dir.exists("report.html"));
}

TEST(FitCommand, FilesItCannotUse) {
  const std::string good = source("tests/tools/fit/data/ethanol_water.inp");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  const int elementLine = [&] {
    const auto l = linesOf(good);
    return static_cast<int>(std::find(l.begin(), l.end(), "   BIPARAMETER   3 WILSON C1  C5  2") - l.begin()) + 1;
  }();
  struct Case {
    std::string name, text, args, err;
  };
  const std::vector<Case> cases = {
      {"element", replaced("   BIPARAMETER   3 WILSON C1  C5  2", "   BIPARAMETER   3 WILSON C1  C5  3"), "",
       "tavril-fit: f.inp:" + std::to_string(elementLine) + ": BIPARAMETER element \"3\" is not 1 or 2\n"},
      {"unknown component", replaced("   BIPARAMETER   3 WILSON C1  C5  2", "   BIPARAMETER   3 WILSON C1  C12 2"), "",
       "tavril-fit: f.inp:" + std::to_string(elementLine) +
           ": BIPARAMETER 3 names a component the COMPONENTS paragraph does not list\n"},
      {"property", replaced("PROPERTIES WILS-RK/ NRTL-RK/ UNIQ-RK", "PROPERTIES WILS-RK/ SRK"), "",
       "tavril-fit: f.inp:" + std::to_string(elementLine + 17) + ": property SRK is not WILS-RK, NRTL-RK or UNIQ-RK\n"},
      {"group", good, "--groups VLE1,VLE9", "tavril-fit: f.inp: the file has no data group VLE9\n"},
      {"not DRS", "hello\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("f.inp", c.text);
    const ToolRun run = runFitTool(dir, "f.inp --json out.json --csv out.csv " + c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tavril-fit: f.inp", 0), 0u) << run.err;
    EXPECT_FALSE(dir.exists("out.json"));
    EXPECT_FALSE(dir.exists("out.csv"));
  }
  TempDir dir;
  dir.write("f.inp", good);
  for (const char* sigma : {"T=0", "P=0.1", "q=1", "T"}) {
    SCOPED_TRACE(sigma);
    const ToolRun bad = runFitTool(dir, std::string("f.inp --sigma ") + sigma);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind("tavril-fit: --sigma: ", 0), 0u) << bad.err;
  }
  const ToolRun missing = runFitTool(dir, "absent.inp");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("tavril-fit: absent.inp: ", 0), 0u) << missing.err;
}

// The usage line names the tool as it is installed, whatever path it was started from; an option it
// does not know is a failure like any other.
TEST(FitCommand, HelpNamesTheToolByItsName) {
  TempDir dir;
  const ToolRun help = runFitTool(dir, "--help");
  EXPECT_EQ(help.status, 0);
  const std::size_t usage = help.out.find("Usage: ");
  ASSERT_NE(usage, std::string::npos) << help.out;
  EXPECT_EQ(help.out.substr(usage, help.out.find('\n', usage) - usage), "Usage: tavril-fit [OPTIONS] DRSFILE");
  for (const char* option : {"--model", "--objective", "--vapour", "--groups", "--sigma", "--alpha", "--json", "--csv"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const ToolRun unknown = runFitTool(dir, "f.inp --frobnicate");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_FALSE(unknown.err.empty());
}

TEST(FitCommand, WhatCannotBeFittedIsNamedAndTheRestGoesOn) {
  // The demo file without the vapour pressure of water: no VLE group can be used, the HE, ACT and LLE
  // groups still fit NRTL; the file has no GMUQR and GMUQQ, so UNIQUAC cannot be fitted at all.
  std::string drs = demoDrs();
  const std::string plxant = "       PVAL  C5  0.1839936E+02";
  const auto at = drs.find(plxant);
  ASSERT_NE(at, std::string::npos);
  drs.replace(drs.rfind("    IN-UNITS TEMP=C PRES=TORR", at), 0, ";");  // the block's lines become ...
  {
    // ... comments: the PROP-LIST and the three PVAL lines as well.
    std::size_t pos = drs.rfind(";    IN-UNITS TEMP=C PRES=TORR", at);
    for (int k = 0; k < 4; ++k) {
      pos = drs.find('\n', pos) + 1;
      drs.insert(pos, ";");
    }
  }
  TempDir dir;
  dir.write("drs.inp", drs);
  const ToolRun run = runFitTool(dir, "drs.inp --model NRTL --model UNIQUAC --json fit.json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(hasLine(run.out, "    VLE1 (VLE C1 C5): not used: no PLXANT vapour pressure (PROP-DATA) for C5"));
  EXPECT_TRUE(hasLine(run.out, "    HE1 (HE C4 C3): 1 point"));
  EXPECT_TRUE(hasLine(run.out, "UNIQUAC (UNIQ-RK, Redlich-Kwong vapour), objective ml"));
  EXPECT_TRUE(hasLine(run.out, "  not fitted: no data group can be used"));
  EXPECT_TRUE(hasLine(run.out, "    HE1 (HE C4 C3): not used: UNIQUAC needs GMUQR and GMUQQ (PROP-DATA) of C4, C3"));
  const json j = json::parse(dir.read("fit.json"));
  ASSERT_EQ(j["models"].size(), 2u);
  EXPECT_EQ(j["models"][0]["fitted"], true);
  EXPECT_EQ(j["models"][1]["fitted"], false);
  EXPECT_EQ(j["models"][1]["reason"], "no data group can be used");
  EXPECT_TRUE(j["models"][1]["objective"]["value"].is_null());
  // Its parameters are listed all the same, each with why it was not fitted.
  ASSERT_EQ(j["models"][1]["parameters"].size(), 144u);
  EXPECT_EQ(j["models"][1]["parameters"][0]["number"], 289);  // after the file's 288 of NRTL and WILSON
  EXPECT_EQ(j["models"][1]["parameters"][0]["fitted"], false);
  EXPECT_EQ(j["models"][1]["parameters"][0]["reason"], "no data group holds the pair C1-C2");
  // Ethanol-water now has only the ACT1 point: one of its parameters is fitted, the rest named.
  int fitted = 0;
  for (const json& p : j["models"][0]["parameters"]) {
    if ((p["i"] == "C1" && p["j"] == "C5") || (p["i"] == "C5" && p["j"] == "C1")) {
      fitted += p["fitted"].get<bool>();
      if (!p["fitted"]) {
        EXPECT_EQ(p["reason"], "the data cannot tell it apart from the other parameters (rank of the Jacobian); held at 0");
      }
    }
  }
  EXPECT_EQ(fitted, 1);

  // UNIQUAC alone: the file is read, but nothing can be fitted; the run says why, and fails.
  const ToolRun alone = runFitTool(dir, "drs.inp --model UNIQUAC --json alone.json");
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.err, "tavril-fit: drs.inp: no model could be fitted\n");
  EXPECT_TRUE(hasLine(alone.out, "  not fitted: no data group can be used"));
  EXPECT_TRUE(dir.exists("alone.json"));
}

TEST(FitCommand, NumbersTooWideForTheirFieldsAreTakenByTheirPlace) {
  // The program writes a BIPARAMETER or CASE number above 999 as three asterisks.
  std::string text = source("tests/tools/fit/data/ethanol_water.inp");
  const std::string twelve = "   BIPARAMETER  12 UNIQ   C5  C1  2";
  text.replace(text.find(twelve), twelve.size(), "   BIPARAMETER *** UNIQ   C5  C1  2");
  text.replace(text.find("       1   2   3   4 "), 21, "       1   2   3 *** ");
  TempDir dir;
  dir.write("f.inp", text);
  const ToolRun run = runFitTool(dir, "f.inp --model UNIQUAC --groups VLE1,VLE2 --starts 1");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = linesOf(text);
  const int at = static_cast<int>(std::find(lines.begin(), lines.end(), "   BIPARAMETER *** UNIQ   C5  C1  2") - lines.begin()) + 1;
  EXPECT_TRUE(hasLine(run.out, "note: BIPARAMETER on line " + std::to_string(at) +
                                   " has no number that fits its field (***): it is numbered 12 by its place"));
  EXPECT_TRUE(hasLine(run.out, "note: the CASE paragraph on line " + std::to_string(at + 6) +
                                   " lists a parameter as *** (a number too wide for its field); it is passed over"));
  EXPECT_NE(run.out.find("\n     12 UNIQ    C5   C1   WATER / ETHANOL                     2 "), std::string::npos);
}

TEST(FitCommand, ARowWhoseBubblePointDoesNotConvergeIsLeftOut) {
  // Row 5 of VLE1 at 3000 C: the substitution in the Redlich-Kwong vapour does not settle there.
  std::string text = source("tests/tools/fit/data/ethanol_water.inp");
  const std::string row = "         5     95.600    760.000";
  text.replace(text.find(row), row.size(), "         5   3000.000    760.000");
  TempDir dir;
  dir.write("f.inp", text);
  const ToolRun run = runFitTool(dir, "f.inp --model NRTL --groups VLE1");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(hasLine(run.out, "note: NRTL: VLE1 row 5 is left out: its bubble point does not converge"));
  EXPECT_TRUE(hasLine(run.out, "    VLE1 (VLE C1 C5): 33 points"));
  EXPECT_NE(run.out.find("; 33 points, 132 residuals, 62 degrees of freedom;"), std::string::npos);
}

TEST(FitCommand, OneIsothermalGroupCannotDetermineElementTwo) {
  TempDir dir;
  dir.write("f.inp", source("tests/tools/fit/data/ethanol_water.inp"));
  const ToolRun run = runFitTool(dir, "f.inp --model WILSON --groups VLE2 --objective bubble --vapour ideal");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(hasLine(run.out, "WILSON (WILS-RK, ideal vapour), objective bubble"));
  for (const char* line :
       {"      3 WILSON  C1   C5   ETHANOL / WATER                     2 not fitted: the data cannot tell it apart from "
        "the other parameters (rank of the Jacobian); held at 0",
        "      4 WILSON  C5   C1   WATER / ETHANOL                     2 not fitted: the data cannot tell it apart from "
        "the other parameters (rank of the Jacobian); held at 0"}) {
    EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
  }
  EXPECT_NE(run.out.find("; 23 points, 46 residuals, 44 degrees of freedom;"), std::string::npos);
}

/// The ethanol-water file with VLE2 written before VLE1 and water listed before ethanol in both groups
/// (x and y of water in the rows).
std::string reordered(const std::string& text) {
  const auto lines = linesOf(text);
  std::vector<std::string> head, vle1, vle2, tail;
  std::vector<std::string>* into = &head;
  static const std::regex kRow(R"(^(  DATA|      )(\s+\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+([^\s/]+)(/?)\s*$)");
  for (const std::string& l : lines) {
    if (l.rfind("; VLE DATA: DDB SYSTEM NO.=     1", 0) == 0) into = &vle1;
    if (l.rfind("; VLE DATA: DDB SYSTEM NO.=     2", 0) == 0) into = &vle2;
    if (l.rfind(";\nDATABANKS", 0) == 0 || l.rfind("DATABANKS", 0) == 0) into = &tail;
    std::smatch m;
    std::string out = l;
    if (std::regex_match(l, m, kRow)) {
      char row[160];
      std::snprintf(row, sizeof row, "%s%s %10s %10s %8.5f %8.5f%s", m[1].str().c_str(), m[2].str().c_str(),
                    m[3].str().c_str(), m[4].str().c_str(), 1.0 - std::stod(m[5].str()), 1.0 - std::stod(m[6].str()),
                    m[7].str().c_str());
      out = row;
    } else if (l.rfind("  SYSTEM-DEF  TPXY  C1  C5", 0) == 0) {
      out = "  SYSTEM-DEF  TPXY  C5  C1";
    }
    into->push_back(out);
  }
  std::string r;
  for (auto* part : {&head, &vle2, &vle1, &tail})
    for (const std::string& l : *part) r += l + "\n";
  return r;
}

TEST(FitCommand, TheFitDoesNotDependOnTheOrderOfGroupsAndComponents) {
  const std::string text = source("tests/tools/fit/data/ethanol_water.inp");
  const std::string other = reordered(text);
  ASSERT_LT(other.find("DATA-GROUP VLE2"), other.find("DATA-GROUP VLE1"));
  ASSERT_NE(other.find("  SYSTEM-DEF  TPXY  C5  C1"), std::string::npos);
  for (Model m : {Model::wilson, Model::nrtl, Model::uniquac}) {
    for (Objective o : {Objective::ml, Objective::bubble}) {
      SCOPED_TRACE(std::string(modelName(m)) + (o == Objective::ml ? " ml" : " bubble"));
      Settings s;
      s.models = {m};
      s.objective = o;
      const FitRun a = runFit("a.inp", text, s);
      const FitRun b = runFit("b.inp", other, s);
      ASSERT_TRUE(a.models[0].fitted && b.models[0].fitted);
      EXPECT_NEAR(a.models[0].objective, b.models[0].objective, 1e-8 * a.models[0].objective);
      ASSERT_EQ(a.models[0].parameters.size(), b.models[0].parameters.size());
      for (std::size_t k = 0; k < a.models[0].parameters.size(); ++k) {
        const ParameterResult& p = a.models[0].parameters[k];
        const ParameterResult& q = b.models[0].parameters[k];
        EXPECT_EQ(p.number, q.number);
        ASSERT_TRUE(p.stderr_ && q.stderr_);
        EXPECT_NEAR(p.value, q.value, 1e-3 * *p.stderr_);
        EXPECT_NEAR(*p.stderr_, *q.stderr_, 1e-3 * *p.stderr_);
      }
      // The groups keep their own results under their own names.
      for (const GroupResult& g : a.models[0].groups) {
        const auto other = std::find_if(b.models[0].groups.begin(), b.models[0].groups.end(),
                                        [&](const GroupResult& h) { return h.name == g.name; });
        ASSERT_NE(other, b.models[0].groups.end());
        ASSERT_EQ(g.deviations.size(), other->deviations.size());
        for (std::size_t k = 0; k < g.deviations.size(); ++k) {
          EXPECT_EQ(g.deviations[k].key, other->deviations[k].key);
          EXPECT_NEAR(g.deviations[k].meanAbs, other->deviations[k].meanAbs, 1e-5 * (1 + g.deviations[k].meanAbs));
        }
      }
    }
  }
}

TEST(FitCommand, AFileWithoutRegressionParagraphsFitsEveryModel) {
  std::string text = source("tests/tools/fit/data/ethanol_water.inp");
  text.erase(text.find("DATABANKS DIPPRPCD"));
  TempDir dir;
  dir.write("f.inp", text);
  const ToolRun run = runFitTool(dir, "f.inp --starts 2 --alpha 0.2 --sigma T=0.2,P=0.5%,x=0.002,y=0.02 --json f.json");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line : {"note: the file has no PROPERTIES line: WILSON, NRTL and UNIQUAC are fitted",
                           "note: the file has no CASE paragraph: every data group is used that the models can use",
                           "note: the file has no PARAMETERS paragraph: every pair of its components is fitted",
                           "note: the file has no BIPARAMETER lines for WILSON: every pair of its components is "
                           "fitted, numbered from 1"}) {
    EXPECT_TRUE(hasLine(run.out, line)) << line;
  }
  const json j = json::parse(dir.read("f.json"));
  EXPECT_EQ(j["settings"]["starts"], 2);
  EXPECT_EQ(j["settings"]["alpha"], 0.2);
  EXPECT_EQ(j["settings"]["sigma"]["P_percent"], 0.5);
  ASSERT_EQ(j["models"].size(), 3u);
  for (const json& m : j["models"]) {
    EXPECT_EQ(m["fitted"], true) << m["model"];
    // Nine components: 36 pairs, four parameters each; ethanol-water is C1-C5.
    EXPECT_EQ(m["parameters"].size(), 144u);
    EXPECT_EQ(m["starts"]["tried"], 2);
  }
}

}  // namespace
}  // namespace tavril::fit
