// The report page in a real browser: headless Chromium (Debian package chromium, or the program named by
// TAVRIL_CHROMIUM) loads the report of the demo session. The page records, after every chart is
// embedded, what it drew; the test reads that record from the page's DOM and checks it against the DRS
// file, counted here on its own: no script error or library warning, every chart drawn, and each named
// series with one mark per DATA row of its group. A screenshot is kept in the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

#include "tools/report/report_support.h"

namespace tavril::reporttest {
namespace {

namespace fs = std::filesystem;
using tavril::testing::runCommand;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string chromium() {
  if (const char* named = std::getenv("TAVRIL_CHROMIUM"); named != nullptr && *named != '\0') return named;
  const auto found = runCommand("command -v chromium");
  std::string path = found.output;
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
  return path;
}

/// Runs headless Chromium on a page with a fresh profile; `what` is --dump-dom or --screenshot=FILE. The
/// fragment "#all" has the page draw every chart, not only those in view.
std::string runChromium(const std::string& page, const std::string& what, const TempDir& profile,
                        const std::string& fragment = "#all") {
  std::string command = "timeout 60 " + quoted(chromium()) +
                        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --hide-scrollbars --window-size=1400,1800"
                        " --virtual-time-budget=10000 --user-data-dir=" + quoted(profile.path());
  // The browser's sandbox refuses to run as root.
  if (geteuid() == 0) command += " --no-sandbox";
  command += " " + what + " " + quoted("file://" + page + fragment) + " 2>" + quoted(profile.file("chromium.log"));
  return runCommand(command).output;
}

/// The page's record of what it drew, from the dumped DOM.
nlohmann::json renderStatus(const std::string& dom) {
  const std::regex status(R"(<pre id="render-status"[^>]*>([^<]*)</pre>)");
  std::smatch m;
  if (!std::regex_search(dom, m, status)) return nullptr;
  std::string text = m[1].str();
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) text.replace(at, entity.size(), c);
  }
  return nlohmann::json::parse(text, nullptr, false);
}

/// DATA rows per data group, counted from the DRS text: the rows of a DATA statement start with "DATA"
/// or with their number.
std::map<std::string, int> dataRows(const std::string& drs) {
  std::map<std::string, int> rows;
  std::string group;
  const std::regex head(R"(^DATA-GROUP\s+(\S+))");
  const std::regex row(R"(^\s+(DATA\s+)?\d+\s)");
  for (const std::string& line : linesOf(drs)) {
    std::smatch m;
    if (std::regex_search(line, m, head)) {
      group = m[1].str();
      rows[group] = 0;
    } else if (!line.empty() && line[0] != ' ' && line[0] != ';') {
      group.clear();
    } else if (!group.empty() && std::regex_search(line, row)) {
      ++rows[group];
    }
  }
  return rows;
}

class ReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(chromium().empty()) << "chromium is not installed (scripts/setup.sh installs it)";
  }
};

TEST_F(ReportInBrowser, DemoSessionReport) {
  // The demo session: its databank and scripted answers, as scripts/demo.sh runs them.
  TempDir dir;
  tavril::testing::buildBank(dir, readFile(std::string(TAVRIL_SOURCE_DIR) + "/examples/demo/demo.yaml"));
  const auto session = tavril::testing::runTavrilInput(dir, readFile(std::string(TAVRIL_SOURCE_DIR) + "/examples/demo/answers.txt"));
  ASSERT_EQ(session.status, 0) << session.output;
  const std::string drs = dir.read("drs.inp");
  ASSERT_FALSE(drs.empty());
  const ToolRun run = runReport(dir, "drs.inp -o demo-report.html");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.err, "");

  TempDir profile;
  const std::string dom = runChromium(dir.file("demo-report.html"), "--dump-dom", profile);
  ASSERT_NE(dom.find("data-rendered=\"done\""), std::string::npos) << dom.substr(0, 2000);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object()) << "no render status in the page";
  EXPECT_EQ(status["errors"], nlohmann::json::array());
  EXPECT_EQ(status["warnings"], nlohmann::json::array());

  const std::map<std::string, int> rows = dataRows(drs);
  // All six databanks: VLE1, VLE2, LLE1, HE1, ACT1 to ACT3, GLE1, CPE1.
  ASSERT_EQ(rows.size(), 9u);
  std::map<std::string, int> chartsOfGroup;
  for (const auto& chart : status["charts"]) {
    const std::string group = chart["group"];
    SCOPED_TRACE(chart.dump());
    ASSERT_EQ(rows.count(group), 1u);
    ++chartsOfGroup[group];
    EXPECT_GT(chart["width"].get<int>(), 100);
    EXPECT_GT(chart["height"].get<int>(), 100);
    ASSERT_FALSE(chart["marks"].empty());
    // gamma infinity in water gathers the three ACT groups of the demo (one row each) in ACT1's chart.
    const bool gathered = chart["title"].get<std::string>().rfind("\u03b3\u221e in ", 0) == 0;
    for (const auto& [series, marks] : chart["marks"].items()) {
      EXPECT_EQ(marks.get<int>(), gathered ? rows.at("ACT1") + rows.at("ACT2") + rows.at("ACT3") : rows.at(group)) << series;
    }
  }
  for (const auto& [group, n] : rows) {
    SCOPED_TRACE(group);
    EXPECT_EQ(chartsOfGroup[group] >= 1, group != "ACT2" && group != "ACT3");
  }
  // GLE1 gives Henry constants and solubilities, each against temperature.
  EXPECT_EQ(chartsOfGroup["GLE1"], 2);
  // The two binary VLE groups show T-x-y or P-x-y, y-x, the point test's two residual plots and the
  // area test.
  EXPECT_EQ(chartsOfGroup["VLE1"], 5);
  EXPECT_EQ(chartsOfGroup["VLE2"], 5);
  // As many charts drawn as the page holds.
  const std::regex container(R"(<div class="chart[ "])");
  const auto containers = static_cast<std::size_t>(
      std::distance(std::sregex_iterator(dom.begin(), dom.end(), container), std::sregex_iterator()));
  EXPECT_EQ(status["charts"].size(), containers);

  // The screenshot, kept in the build tree (docs/images/demo-report.png is a copy of it).
  fs::create_directories(TAVRIL_TEST_ARTIFACTS);
  const std::string shot = std::string(TAVRIL_TEST_ARTIFACTS) + "/demo-report.png";
  fs::remove(shot);
  runChromium(dir.file("demo-report.html"), "--screenshot=" + quoted(shot), profile, "");
  const std::string png = readFile(shot);
  ASSERT_GT(png.size(), 10000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ReportInBrowser, ChartsOfTheOtherForms) {
  // Forms the demo does not have: a ternary LLE group at two temperatures (a triangle each), a ternary
  // VLE group (y-x of two components), a binary VLE group whose T and P both vary, GLE against pressure,
  // Henry constants with placeholder mole fractions (against temperature, no solubility chart), HE at
  // two temperatures and two ACT groups of one solvent (gathered in one chart). The numbers only give
  // the charts a shape; they are not measurements.
  const std::string text =
      "COMPONENTS  C1 AAA / C2 BBB / C3 CCC\n"
      "DATA-GROUP LLE1\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TXX  C1  C2  C3   COMPOSITION=MOLE-PERCENT\n"
      "  DATA  1  25.0  90.0  5.0  10.0  60.0 /\n         2  25.0  80.0  10.0  *  * /\n         3  25.0  * *  20.0  50.0 /\n"
      "        4  40.0  85.0  8.0  15.0  55.0\n"
      "DATA-GROUP VLE1\n  IN-UNITS SI  TEMP=C  PRES=KPA\n  SYSTEM-DEF  TPXY  C1  C2  C3\n"
      "  DATA  1  50.0  40.0  0.2  0.3  0.3  0.4 /\n         2  50.0  45.0  0.4  0.2  0.5  0.3\n"
      "DATA-GROUP VLE2\n  IN-UNITS SI  TEMP=C  PRES=KPA\n  SYSTEM-DEF  TPXY  C1  C2\n"
      "  DATA  1  50.0  40.0  0.2  0.3 /\n         2  60.0  45.0  0.4  0.5 /\n         3  70.0  50.0  0.6  0.7\n"
      "DATA-GROUP GLE1\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPX  C1  C2  PROP-LIST = HNRYMX\n"
      "  DATA  1  25.0  760.0  0.001  570000.0  * /\n         2  25.0  1520.0  0.002  571000.0  *\n"
      "DATA-GROUP GLE2\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPX  C1  C2  PROP-LIST = HNRYMX\n"
      "  DATA  1  10.0  760.0  1E-7  500000.0  * /\n         2  25.0  760.0  1E-7  570000.0  * /\n"
      "         3  40.0  760.0  1E-7  640000.0  *\n"
      "DATA-GROUP  HE1\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX  C1  C2  PROP-LIST = HLXS\n"
      "  DATA  1  25.0  0.25  100.0D3 /\n         2  25.0  0.5  150.0D3 /\n         3  40.0  0.5  140.0D3\n"
      "DATA-GROUP  ACT1\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX  C1  C2  PROP-LIST = GAMMA\n"
      "  DATA  1  25.0  1.0  1.0  3.5 /\n         2  35.0  0.0  2.5  1.0\n"
      "DATA-GROUP  ACT2\n  IN-UNITS SI  TEMP=C\n  SYSTEM-DEF  TX  C3  C2  PROP-LIST = GAMMA\n"
      "  DATA  1  25.0  0.0  4.5  1.0\n"
      "IN-UNITS  SI  TEMP=C  PRES=MMHG\n";
  TempDir dir;
  dir.write("forms.inp", text);
  const ToolRun run = runReport(dir, "forms.inp -o forms.html");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = dir.read("forms.html");
  TempDir profile;
  const std::string dom = runChromium(dir.file("forms.html"), "--dump-dom", profile);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["errors"], nlohmann::json::array());
  EXPECT_EQ(status["warnings"], nlohmann::json::array());
  // Marks per chart (group, title): LLE1 at 25 degC has two points of each phase, at 40 degC one; the
  // ternary VLE group two rows of two components; VLE2 (T and P vary) only its y-x diagram; ACT1's chart
  // of gamma infinity in BBB holds ACT1's row of AAA and ACT2's of CCC, and ACT1's chart in AAA its other row.
  const std::map<std::pair<std::string, std::string>, nlohmann::json> expected = {
      {{"LLE1", "tie lines at 25.00 \u00b0C"}, {{"phase1", 2}, {"phase2", 2}}},
      {{"LLE1", "tie lines at 40.00 \u00b0C"}, {{"phase1", 1}, {"phase2", 1}}},
      {{"VLE1", "y\u2013x"}, {{"yx", 4}}},
      {{"VLE2", "y\u2013x"}, {{"yx", 3}}},
      {{"GLE1", "Henry constant"}, {{"henry", 2}}},
      {{"GLE1", "solubility"}, {{"gle", 2}}},
      {{"GLE2", "Henry constant"}, {{"henry", 3}}},
      {{"HE1", "HE"}, {{"he", 3}}},
      {{"ACT1", "\u03b3\u221e in BBB"}, {{"act", 2}}},
      {{"ACT1", "\u03b3\u221e in AAA"}, {{"act", 1}}}};
  ASSERT_EQ(status["charts"].size(), expected.size()) << status["charts"].dump();
  for (const auto& chart : status["charts"]) {
    SCOPED_TRACE(chart.dump());
    const auto at = expected.find({chart["group"].get<std::string>(), chart["title"].get<std::string>()});
    ASSERT_NE(at, expected.end());
    EXPECT_EQ(chart["marks"], at->second);
    EXPECT_GT(chart["width"].get<int>(), 100);
  }
  // Tick labels carry the digits they need: no "760.000000" on an axis of one value.
  EXPECT_EQ(dom.find("760.000000"), std::string::npos);
  EXPECT_NE(html.find("\"format\":\"~r\""), std::string::npos);
}

TEST_F(ReportInBrowser, TextFromTheFileRunsNoScript) {
  // A reference and an alias that would close the script element or add markup if they were not
  // escaped: the page draws as usual and has no element but its own.
  TempDir dir;
  dir.write("hostile.inp", ethanolWaterWithMarkup());
  ASSERT_EQ(runReport(dir, "hostile.inp -o hostile.html").status, 0);
  TempDir profile;
  const std::string dom = runChromium(dir.file("hostile.html"), "--dump-dom", profile);
  ASSERT_NE(dom.find("data-rendered=\"done\""), std::string::npos);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["errors"], nlohmann::json::array());
  EXPECT_EQ(status["charts"].size(), 10u);
  EXPECT_NE(dom.find("<title>TAVRIL report: hostile.inp</title>"), std::string::npos);
  EXPECT_EQ(dom.find("<img src=\"x\""), std::string::npos);
  EXPECT_NE(dom.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_EQ(dom.find("<i>E"), std::string::npos);
  EXPECT_NE(dom.find("&lt;i&gt;E&amp;T"), std::string::npos);
}


TEST_F(ReportInBrowser, PolicyAllowsOnlyThePagesOwnScripts) {
  // The page names its scripts by their hashes: no 'unsafe-inline', no 'unsafe-eval'. A script element
  // put into the page afterwards (as text from the file would be, were its escaping to fail) does not
  // run, and the charts still draw through Vega's expression interpreter.
  TempDir dir;
  dir.write("ew.inp", ethanolWater(Damage::none));
  ASSERT_EQ(runReport(dir, "ew.inp -o page.html").status, 0);
  std::string html = dir.read("page.html");
  const std::size_t policy = html.find("Content-Security-Policy");
  ASSERT_NE(policy, std::string::npos);
  const std::string meta = html.substr(policy, html.find('>', policy) - policy);
  EXPECT_EQ(meta.find("unsafe-inline"), std::string::npos) << meta;
  EXPECT_EQ(meta.find("unsafe-eval"), std::string::npos) << meta;
  EXPECT_NE(meta.find("script-src 'sha256-"), std::string::npos) << meta;
  html.insert(html.find("<h1>"), "<script>document.body.setAttribute('data-injected', 'ran')</script>\n");
  dir.write("injected.html", html);
  TempDir profile;
  const std::string dom = runChromium(dir.file("injected.html"), "--dump-dom", profile);
  EXPECT_NE(dom.find("document.body.setAttribute('data-injected', 'ran')"), std::string::npos);
  EXPECT_EQ(dom.find("data-injected=\"ran\""), std::string::npos);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["charts"].size(), 10u);
  EXPECT_EQ(status["failed"], nlohmann::json::array());
  EXPECT_EQ(status["errors"], nlohmann::json::array());
}

TEST_F(ReportInBrowser, AChartThatCannotBeDrawnSaysSo) {
  // One chart's spec damaged in the page's data: its place says why, the others draw.
  TempDir dir;
  dir.write("ew.inp", ethanolWater(Damage::none));
  ASSERT_EQ(runReport(dir, "ew.inp -o page.html").status, 0);
  std::string html = dir.read("page.html");
  const std::string point = "\"type\":\"point\"";
  const std::size_t mark = html.find(point, html.find("id=\"report-data\""));
  ASSERT_NE(mark, std::string::npos);
  html.replace(mark, point.size(), "\"type\":\"nonsense\"");
  dir.write("broken.html", html);
  TempDir profile;
  const std::string dom = runChromium(dir.file("broken.html"), "--dump-dom", profile);
  EXPECT_NE(dom.find("data-rendered=\"failed\""), std::string::npos);
  EXPECT_NE(dom.find("<p class=\"chart-error\">This chart could not be drawn: "), std::string::npos);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["failed"].size(), 1u);
  EXPECT_EQ(status["charts"].size(), 9u);
}

TEST_F(ReportInBrowser, HostileNamesDrawAndStayNarrow) {
  // Aliases that break chart expressions or the page: a quote, a backslash, both, an apostrophe, line
  // separators, control characters, the end of a script element, and a name of 10,000 characters. Each
  // names component 1 of a copy of the published isothermal set; every chart draws, nothing runs, and the
  // page stays as wide as the window.
  const std::string hostile[] = {"A\"B", "A\\B", "A\\\"B", "A\\\\\"", "O'NEIL", "A\xE2\x80\xA8" "B\xE2\x80\xA9" "C\xC2\x85",
                                 "A\x01\x1b[31mB", "</script><script>alert(1)</script>", std::string(10000, 'N')};
  std::string text = "COMPONENTS  C5 WATER";
  const std::string ew = ethanolWater(Damage::none);
  const std::string plxant = ew.substr(ew.find("    IN-UNITS TEMP=C PRES=TORR"), ew.find("; \n    IN-UNITS SI", ew.find("PVAL  C1  0.18")) -
                                                                                    ew.find("    IN-UNITS TEMP=C PRES=TORR"));
  const std::string group = ew.substr(ew.find("DATA-GROUP VLE2"), ew.find(";\nIN-UNITS  SI") - ew.find("DATA-GROUP VLE2"));
  std::string props = "PROP-DATA\n", groups;
  int k = 0;
  for (const std::string& alias : hostile) {
    const std::string label = "C" + std::to_string(10 + k);
    text += " / " + label + " " + alias;
    std::string p = plxant;
    p.replace(p.find("PVAL  C1"), 8, "PVAL  " + label);
    props += p + "    IN-UNITS TEMP=C PRES=TORR\n    PROP-LIST      PLXANT\n       PVAL  C5  0.1839936E+02 -.3885698E+04 0.2301700E+03 0 0 0 0 273.15 473.15\n";
    std::string g = group;
    g.replace(g.find("VLE2"), 4, "VLE" + std::to_string(k + 1));
    g.replace(g.find("C1  C5"), 6, label + "  C5");
    groups += g;
    ++k;
  }
  TempDir dir;
  dir.write("hostile.inp", text + "\n" + props + groups + "IN-UNITS  SI  TEMP=C  PRES=MMHG\n");
  const ToolRun run = runReport(dir, "hostile.inp -o hostile.html");
  ASSERT_EQ(run.status, 0) << run.err;
  TempDir profile;
  const std::string dom = runChromium(dir.file("hostile.html"), "--dump-dom", profile);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object()) << dom.substr(0, 3000);
  EXPECT_EQ(status["errors"], nlohmann::json::array());
  EXPECT_EQ(status["failed"], nlohmann::json::array());
  EXPECT_EQ(status["charts"].size(), 5 * std::size(hostile));
  for (const auto& chart : status["charts"]) {
    SCOPED_TRACE(chart.dump());
    for (const auto& [series, marks] : chart["marks"].items()) EXPECT_EQ(marks.get<int>(), 23) << series;
  }
  EXPECT_LE(status["pageWidth"].get<int>(), 1400);
  EXPECT_EQ(dom.find("<script>alert"), std::string::npos);
}

TEST_F(ReportInBrowser, FiveHundredGroupsOpenAtOnce) {
  // 500 copies of the published isothermal set: the page draws only the charts near the window when it
  // opens, and holds each data set once. (bench/report.sh times it.)
  const std::string ew = ethanolWater(Damage::none);
  const std::string head = ew.substr(0, ew.find(";--------------------- VLE DATA"));
  const std::string group = ew.substr(ew.find("DATA-GROUP VLE2"), ew.find(";\nIN-UNITS  SI") - ew.find("DATA-GROUP VLE2"));
  std::string text = head;
  for (int i = 1; i <= 500; ++i) {
    std::string g = group;
    g.replace(g.find("VLE2"), 4, "VLE" + std::to_string(i));
    text += g;
  }
  TempDir dir;
  dir.write("many.inp", text + "IN-UNITS  SI  TEMP=C  PRES=MMHG\n");
  ASSERT_EQ(runReport(dir, "many.inp -o many.html").status, 0);
  const std::string html = dir.read("many.html");
  // Each group's rows stand once in the page's data, not once per chart that shows them (the first
  // row's y1 is in no other data set).
  std::size_t copies = 0;
  for (std::size_t at = html.find("\"y1\":0.0412"); at != std::string::npos; at = html.find("\"y1\":0.0412", at + 1)) ++copies;
  EXPECT_EQ(copies, 500u);
  // Opened at group 250: its charts are drawn, hardly any other.
  TempDir profile;
  const std::string dom = runChromium(dir.file("many.html"), "--dump-dom", profile, "#group-250");
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["errors"], nlohmann::json::array());
  EXPECT_EQ(status["total"], 2500);
  EXPECT_LE(status["charts"].size(), 30u);
  std::set<std::string> groups;
  for (const auto& chart : status["charts"]) groups.insert(chart["group"].get<std::string>());
  EXPECT_EQ(groups.count("VLE250"), 1u);
  EXPECT_EQ(groups.count("VLE1"), 0u);
  EXPECT_LT(status["nodes"].get<int>(), 100000);
  ASSERT_TRUE(status["firstScreenMs"].is_number());
  std::printf("500 groups: the first window's charts drawn %d ms after the page began to load\n", status["firstScreenMs"].get<int>());
}

TEST_F(ReportInBrowser, FittedModelsOnTheCharts) {
  // The published sets and a ternary LLE group with a fit's results (data/ethanol_water_fit.json,
  // written by hand in the form tavril-fit writes, with markup and quotes in its names, a null in its
  // curves and LLE points that are no tie lines): every chart draws, the model names stay text. The
  // screenshot is docs/images/report-fit.png.
  TempDir dir;
  dir.write("ew.inp", ethanolWaterWithTernaryLle());
  dir.write("fit.json", dataFile("ethanol_water_fit.json"));
  const ToolRun run = runReport(dir, "ew.inp --fit fit.json -o fit.html");
  ASSERT_EQ(run.status, 0) << run.err;
  TempDir profile;
  const std::string dom = runChromium(dir.file("fit.html"), "--dump-dom", profile);
  const nlohmann::json status = renderStatus(dom);
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["errors"], nlohmann::json::array());
  EXPECT_EQ(status["failed"], nlohmann::json::array());
  EXPECT_EQ(status["charts"].size(), 12u);
  // The models' tie lines in the triangle of their temperature: at 25 degC two of NRTL and one of the
  // second model, at 50 degC one of NRTL. The fit's other LLE points are no tie lines (a null, a
  // fraction beyond 0..1, two fractions of three components, fractions that do not add up to 1, no
  // calculated values or text for numbers) or lie at a temperature of no triangle, and are not drawn.
  const std::map<std::string, nlohmann::json> triangles = {
      {"tie lines at 25.00 \u00b0C", {{"phase1", 2}, {"phase2", 2}, {"model", 3}}},
      {"tie lines at 50.00 \u00b0C", {{"phase1", 1}, {"phase2", 1}, {"model", 1}}}};
  std::size_t seen = 0;
  for (const auto& chart : status["charts"]) {
    if (chart["group"] != "LLE1") continue;
    SCOPED_TRACE(chart.dump());
    const auto at = triangles.find(chart["title"].get<std::string>());
    ASSERT_NE(at, triangles.end());
    EXPECT_EQ(chart["marks"], at->second);
    ++seen;
  }
  EXPECT_EQ(seen, triangles.size());
  EXPECT_EQ(dom.find("<script>alert"), std::string::npos);
  EXPECT_EQ(dom.find("<img src=\"x\""), std::string::npos);
  fs::create_directories(TAVRIL_TEST_ARTIFACTS);
  const std::string shot = std::string(TAVRIL_TEST_ARTIFACTS) + "/report-fit.png";
  fs::remove(shot);
  runChromium(dir.file("fit.html"), "--screenshot=" + quoted(shot), profile);
  EXPECT_GT(readFile(shot).size(), 10000u);
}
}  // namespace
}  // namespace tavril::reporttest
