// tavril-report as a whole command: the files it writes, and a table of damaged DRS files. Every run
// ends by itself with status 0 or 1, says what was wrong in one line naming the file and the line,
// writes nothing else to standard error, and leaves no partial output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "report.h"
#include "tools/report/report_support.h"

namespace tavril::reporttest {
namespace {

namespace fs = std::filesystem;

/// The names in a directory, sorted.
std::vector<std::string> namesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReportCommand, WritesThePageAndTheResults) {
  TempDir dir;
  dir.write("ew.inp", ethanolWater(Damage::none));
  const ToolRun run = runReport(dir, "ew.inp --json results.json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"ew.inp", "report.html", "results.json"}));
  const auto results = nlohmann::json::parse(dir.read("results.json"));
  ASSERT_EQ(results["groups"].size(), 2u);
  const auto& vle1 = results["groups"][0];
  EXPECT_EQ(vle1["name"], "VLE1");
  EXPECT_EQ(vle1["databank"], "VLE");
  EXPECT_EQ(vle1["components"], (nlohmann::json{"ETHANOL", "WATER"}));
  EXPECT_EQ(vle1["kind"], "isobaric");
  EXPECT_EQ(vle1["points"], 34);
  EXPECT_EQ(vle1["verdict"], "pass");
  EXPECT_NEAR(vle1["tests"]["area"]["D"].get<double>(), 5.544416643082, 1e-5);
  EXPECT_NEAR(vle1["tests"]["area"]["J"].get<double>(), 9.314140892022, 1e-7);
  EXPECT_EQ(vle1["tests"]["area"]["pass"], true);
  EXPECT_NEAR(vle1["tests"]["point"]["mean_abs_dy"].get<double>(), 0.00875615319, 1e-8);
  EXPECT_EQ(vle1["tests"]["point"]["pass"], true);
  EXPECT_EQ(vle1["tests"]["endpoints"]["computed"], false);
  EXPECT_EQ(results["groups"][1]["kind"], "isothermal");
  EXPECT_TRUE(results["groups"][1]["tests"]["area"]["J"].is_null());
  const std::string html = dir.read("report.html");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("RIEDER R.M., THOMPSON A.R., IND. ENG. CHEM. 41 (1949) 2905-2908"), std::string::npos);
}

TEST(ReportCommand, TextFromTheFileStaysText) {
  TempDir dir;
  dir.write("bad.inp", ethanolWaterWithMarkup());
  const ToolRun run = runReport(dir, "bad.inp -o page.html");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = dir.read("page.html");
  EXPECT_NE(html.find("&lt;/script&gt;&lt;script&gt;document.title=&#39;changed&#39;&lt;/script&gt;&lt;img src=x "
                      "onerror=alert(1)&gt;&lt;!--"),
            std::string::npos);
  EXPECT_NE(html.find("&lt;i&gt;E&amp;T\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  // Four library scripts, the data and the page's script: no other script element.
  std::size_t scripts = 0;
  for (std::size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) ++scripts;
  EXPECT_EQ(scripts, 6u);
  const std::size_t data = html.find("<script type=\"application/json\" id=\"report-data\">");
  ASSERT_NE(data, std::string::npos);
  const std::string json = html.substr(data, html.find("</script>", data) - data);
  // In chart titles the line separator is a blank: the chart library would read it as a line end.
  EXPECT_NE(json.find("\\u003ci\\u003eE\\u0026T "), std::string::npos);
  EXPECT_EQ(json.find("\xE2\x80\xA8"), std::string::npos);
}

TEST(ReportCommand, EmbeddedJsonEscapesWhatCouldEndItsElement) {
  const nlohmann::json value = {{"text", "</script><!--&\xE2\x80\xA8\xE2\x80\xA9"}};
  EXPECT_EQ(report::scriptSafeJson(value), "{\"text\":\"\\u003c/script\\u003e\\u003c!--\\u0026\\u2028\\u2029\"}");
  EXPECT_EQ(report::htmlEscaped("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

struct Damaged {
  const char* name;
  std::string text;
  int status;
  std::string err;  // the one line on standard error, "" for none
};

/// The ethanol-water file (or `text`) with line `line` (1-based) replaced.
std::string withLine(int line, const std::string& replacement, const std::string& text = ethanolWater(Damage::none)) {
  std::string out;
  int n = 0;
  for (const std::string& l : linesOf(text)) {
    ++n;
    out += (n == line ? replacement : l) + "\n";
  }
  return out;
}

/// The ethanol-water file up to and with line `line`, whose last `cut` characters are dropped.
std::string cutAt(int line, std::size_t keep) {
  std::string out;
  int n = 0;
  for (const std::string& l : linesOf(ethanolWater(Damage::none))) {
    if (++n == line) return out + l.substr(0, keep);
    out += l + "\n";
  }
  return out;
}

TEST(ReportCommand, DamagedFiles) {
  // Lines of data/ethanol_water.inp: 25-27 the PLXANT of C1, 51 DATA-GROUP VLE1, 55 its first row,
  // 88 its last row; 95 DATA-GROUP VLE2, 99 its first row.
  const std::string rows = "  DATA   1     30.000     33.100  0.00435  0.04120/\n";
  const std::string head = "COMPONENTS  C1 ETHANOL / C5 WATER\nDATA-GROUP VLE1\n  IN-UNITS SI  TEMP=C  PRES=MMHG\n  SYSTEM-DEF  TPXY  C1  C5\n";
  const std::string closing = "IN-UNITS  SI  TEMP=C  PRES=MMHG\n;\n";
  std::string withNul = ethanolWater(Damage::none);
  withNul.replace(withNul.find("0.04120/") + 8, 4, std::string(4, '\0'));
  const Damaged cases[] = {
      {"cut in the middle of a row", cutAt(60, 30), 1,
       "tavril-report: in.inp:60: data row 6 has 2 values where SYSTEM-DEF TPXY with 2 components needs 4"},
      {"cut in the middle of a PLXANT constant", cutAt(26, 40), 1, "tavril-report: in.inp:25: \"0.000000E\" is not a number"},
      {"cut behind a line that ends in &", cutAt(26, 0), 1,
       "tavril-report: in.inp:25: the statement continued with \"&\" never ends: the file ends first"},
      {"a blank line behind a line that ends in &", withLine(26, ""), 1,
       "tavril-report: in.inp:25: the statement continued with \"&\" does not go on: line 26 is blank"},
      {"a continuation that never ends", head + "  DATA   1     30.000 &\n" + std::string(200, ' ') + "&\n  &\n", 1,
       "tavril-report: in.inp:5: the statement continued with \"&\" never ends: the file ends first"},
      {"a data group without rows", head + closing, 0, "tavril-report: in.inp:2: warning: data group VLE1 has no data rows"},
      {"cut behind a whole row", cutAt(61, 0), 0,
       "tavril-report: in.inp:60: warning: the file does not end with its closing statement \"IN-UNITS  SI  TEMP=C  PRES=MMHG\": "
       "it may have been cut short"},
      {"NUL bytes, as two writers leave them", withNul, 0,
       "tavril-report: in.inp:99: warning: 4 NUL byte(s) in the file, the first on this line: read as blanks; a file written by two "
       "programs at once looks like this"},
      {"bytes that are not UTF-8", withLine(47, "; REF: M\xFCLLER \xE2\x80 K."), 0,
       "tavril-report: in.inp:47: warning: bytes that are not UTF-8 (the first on this line): shown as U+FFFD"},
      {"PLXANT with missing constants",
       withLine(26, "                 0.000000E+00  0.000000E+00  0.000000E+00  0.276150E+03", withLine(27, "; ")), 1,
       "tavril-report: in.inp:25: PLXANT of C1 has 8 constants where 9 are expected"},
      {"a field too narrow for its number", withLine(55, "  DATA   1  **********    760.000  0.00280  0.03200/"), 0,
       "tavril-report: in.inp:55: warning: value 1 of data row 1 of VLE1 overflowed its field (\"**********\"); read as missing"},
      {"a number beyond the range of a double", withLine(55, "  DATA   1  9.9E999    760.000  0.00280  0.03200/"), 1,
       "tavril-report: in.inp:55: number \"9.9E999\" is out of range"},
      {"zero pressure", withLine(99, "  DATA   1     30.000      0.000  0.00435  0.04120/"), 0, ""},
      {"negative pressure", withLine(99, "  DATA   1     30.000    -33.100  0.00435  0.04120/"), 0, ""},
      {"mole fractions of 0 and 1", head + "  DATA   1     30.000     31.824  0.00000  0.00000/\n" + rows.substr(0, rows.size() - 2) +
                                        "/\n         3     30.000     78.1  1.00000  1.00000\n" + closing,
       0, ""},
      {"an empty file", "", 1, "tavril-report: in.inp:1: no COMPONENTS, PROP-DATA or DATA-GROUP paragraph: not a DRS input file"},
      {"binary bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\n\xff\xfe\n", 16), 1,
       "tavril-report: in.inp:2: no COMPONENTS, PROP-DATA or DATA-GROUP paragraph: not a DRS input file"},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("in.inp", c.text);
    // An earlier report stays as it was when the run fails.
    dir.write("out.html", "earlier report");
    const ToolRun run = runReport(dir, "in.inp -o out.html --json out.json");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err.empty() ? "" : c.err + "\n");
    EXPECT_EQ(run.out, "");
    if (c.status == 0) {
      EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"in.inp", "out.html", "out.json"}));
      const std::string json = dir.read("out.json");
      EXPECT_EQ(json.find("NaN"), std::string::npos);
      EXPECT_TRUE(nlohmann::json::accept(json));
      EXPECT_NE(dir.read("out.html").find("</html>"), std::string::npos);
    } else {
      EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"in.inp", "out.html"}));
      EXPECT_EQ(dir.read("out.html"), "earlier report");
    }
  }
}

TEST(ReportCommand, BytesThatAreNotUtf8AreReadOneWay) {
  // A Latin-1 byte and a cut three-byte sequence: U+FFFD each, in the page and in the JSON alike.
  TempDir dir;
  std::string text = ethanolWater(Damage::none);
  text.replace(text.find("RIEDER R.M."), 11, "M\xFCLLER \xE2\x80 K.");
  dir.write("latin.inp", text);
  const ToolRun run = runReport(dir, "latin.inp -o page.html --json r.json");
  ASSERT_EQ(run.status, 0);
  const auto results = nlohmann::json::parse(dir.read("r.json"));
  EXPECT_EQ(results["groups"][0]["reference"].get<std::string>().rfind("M\uFFFDLLER \uFFFD K., THOMPSON A.R.", 0), 0u);
  EXPECT_NE(dir.read("page.html").find("M\uFFFDLLER \uFFFD K., THOMPSON A.R."), std::string::npos);
  EXPECT_EQ(results["warnings"][0]["message"], "bytes that are not UTF-8 (the first on this line): shown as U+FFFD");
}

TEST(ReportCommand, ZeroPressureAndPureEndsInTheResults) {
  TempDir dir;
  dir.write("zero.inp", withLine(99, "  DATA   1     30.000      0.000  0.00435  0.04120/"));
  ASSERT_EQ(runReport(dir, "zero.inp --json zero.json").status, 0);
  const auto zero = nlohmann::json::parse(dir.read("zero.json"));
  EXPECT_EQ(zero["groups"][0]["verdict"], "pass");  // VLE1 is tested as usual
  const auto& vle2 = zero["groups"][1];
  EXPECT_EQ(vle2["verdict"], "not computed");
  EXPECT_EQ(vle2["tests"]["area"]["reason"], "the pressure is zero or negative in the row of line 99");
  EXPECT_TRUE(vle2["tests"]["point"]["mean_abs_dy"].is_null());
}

TEST(ReportCommand, UnreadableInputAndUnwritableOutput) {
  TempDir dir;
  ToolRun run = runReport(dir, "missing.inp");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavril-report: missing.inp: cannot open: No such file or directory\n");
  dir.write("ew.inp", ethanolWater(Damage::none));
  run = runReport(dir, "ew.inp -o no/such/dir/report.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavril-report: cannot create a file beside no/such/dir/report.html: No such file or directory\n");
  // The JSON cannot be written: the page is not put in place either.
  run = runReport(dir, "ew.inp -o page.html --json no/such/dir/r.json");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"ew.inp"}));
  run = runReport(dir, "--help");
  EXPECT_EQ(run.status, 0);
  // Started by its full path, named as installed.
  const std::size_t usage = run.out.find("Usage:");
  ASSERT_NE(usage, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(usage, run.out.find('\n', usage) - usage), "Usage: tavril-report [OPTIONS] DRSFILE");
}

TEST(ReportCommand, FittedModels) {
  // The fit's parameter table, correlation and deviations on the page, its text escaped like the file's.
  TempDir dir;
  dir.write("ew.inp", ethanolWaterWithTernaryLle());
  dir.write("fit.json", dataFile("ethanol_water_fit.json"));
  ToolRun run = runReport(dir, "ew.inp --fit fit.json -o page.html");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string html = dir.read("page.html");
  EXPECT_NE(html.find("<h2 id=\"fit\">Fitted models</h2>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;ETH&quot;A\\NOL&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("no data group holds the pair C1-C2 &lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;/script&gt;&lt;script&gt;alert(&#39;note&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<b>ETH"), std::string::npos);
  // A null standard error and objective are dashes.
  EXPECT_NE(html.find("<td class=\"num\">1.1</td><td class=\"num\">\u2013</td>"), std::string::npos);
  // In the chart data the model name is one chart text: no backslash, no end of the script element.
  const std::string data = html.substr(html.find("id=\"report-data\""));
  EXPECT_NE(data.find("WILS\\\"ON\u29f5\\u003c/script\\u003e"), std::string::npos) << data.substr(0, 200);
  // The correlation over the fitted parameters 7, 8 and 10 (9 is not fitted) in the order they stand,
  // the pair with |r| > 0.95 marked (not the diagonal), a null a dash, -0.004 no "-0.00"; the model
  // with an empty correlation has no table.
  EXPECT_NE(html.find("<table class=\"correlation\"><tr><th>r</th><th class=\"num\">7</th><th class=\"num\">8</th>"
                      "<th class=\"num\">10</th></tr>\n"
                      "<tr><th class=\"num\">7</th><td class=\"num\">1.00</td><td class=\"num strong\">-0.97</td><td class=\"num\">0.31</td></tr>\n"
                      "<tr><th class=\"num\">8</th><td class=\"num strong\">-0.97</td><td class=\"num\">1.00</td><td class=\"num\">0.00</td></tr>\n"
                      "<tr><th class=\"num\">10</th><td class=\"num\">0.31</td><td class=\"num\">\u2013</td><td class=\"num\">1.00</td></tr>\n"
                      "</table>\n"),
            std::string::npos);
  EXPECT_EQ(html.find("<table class=\"correlation\">"), html.rfind("<table class=\"correlation\">"));
  // A quantity and a unit with markup are text; a number too large to be a count is written as the number.
  EXPECT_NE(html.find("<td>LLE1</td><td>x &lt;i&gt;I&lt;/i&gt;</td><td class=\"num\">0.004 mole &lt;b&gt;fraction&lt;/b&gt;</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr><td class=\"num\">1e+300</td>"), std::string::npos);
  // No value of the fit puts a NaN or an infinity into the page's text or its chart data (the chart
  // scripts before them hold such words of their own).
  const std::regex nonFinite(R"(\b(nan|inf|infinity)\b)", std::regex::icase);
  EXPECT_FALSE(std::regex_search(html.substr(html.find("<h1>"), html.find("<script>", html.find("<h1>")) - html.find("<h1>")), nonFinite));
  const std::string chartJson = data.substr(data.find('>') + 1, data.find("</script>") - data.find('>') - 1);
  EXPECT_FALSE(std::regex_search(chartJson, nonFinite));
  EXPECT_TRUE(nlohmann::json::accept(chartJson));

  // Fit files that are not valid or do not match: one line, status 1, no page.
  const std::string good = dataFile("ethanol_water_fit.json");
  std::string otherGroup = good;
  const std::string vle2 = "\"name\": \"VLE2\"", pair = "\"components\": [\"C1\", \"C5\"]";
  otherGroup.replace(otherGroup.find(vle2), vle2.size(), "\"name\": \"VLE9\"");
  std::string otherComponents = good;
  otherComponents.replace(otherComponents.find(pair), pair.size(), "\"components\": [\"C1\", \"C2\"]");
  const std::pair<std::string, std::string> bad[] = {
      {"{\"models\": [", "tavril-report: bad.json: not valid JSON: "},
      {"{\"results\": []}", "tavril-report: bad.json: not a fit's results: no \"models\" list\n"},
      {"{\"models\": [{\"model\": \"NRTL\", \"parameters\": []}]}", "tavril-report: bad.json: model NRTL has no \"groups\" list\n"},
      {otherGroup, "tavril-report: bad.json: model NRTL: data group VLE9 is not in ew.inp\n"},
      {otherComponents, "tavril-report: bad.json: model NRTL: data group VLE1 has other components in ew.inp\n"},
      {"{\"models\": [{\"model\": \"NRTL\", \"parameters\": [], \"groups\": [], \"objective\": {\"value\": 1e999}}]}",
       "tavril-report: bad.json: not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'\n"},
      {"{\"models\": [{\"model\": \"NRTL\", \"parameters\": [{\"number\": 7, \"fitted\": true}], \"correlation\": [[1.0, 0.5]], "
       "\"groups\": []}]}",
       "tavril-report: bad.json: model NRTL: \"correlation\" is not a square list of numbers over its 1 fitted parameters\n"},
      {"{\"models\": [{\"model\": \"NRTL\", \"parameters\": [{\"number\": 7, \"fitted\": true}, {\"number\": 8, \"fitted\": true}], "
       "\"correlation\": [[1.0, \"0.5\"], [0.5, 1.0]], \"groups\": []}]}",
       "tavril-report: bad.json: model NRTL: \"correlation\" is not a square list of numbers over its 2 fitted parameters\n"},
      {"{\"models\": [{\"model\": \"NRTL\", \"parameters\": [], \"correlation\": {\"7\": 1}, \"groups\": []}]}",
       "tavril-report: bad.json: model NRTL: \"correlation\" is not a square list of numbers over its 0 fitted parameters\n"},
  };
  for (const auto& [text, err] : bad) {
    SCOPED_TRACE(err);
    TempDir d;
    d.write("ew.inp", ethanolWaterWithTernaryLle());
    d.write("bad.json", text);
    run = runReport(d, "ew.inp --fit bad.json -o page.html");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(err, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_FALSE(d.exists("page.html"));
  }
  // Nulls where a flag or a number could stand are taken as missing; a number that is text is refused.
  dir.write("odd.json", "{\"models\": [{\"model\": \"NRTL\", \"parameters\": [{\"number\": null, \"fitted\": null, \"value\": null}], "
                        "\"groups\": [{\"name\": \"VLE1\", \"used\": null, \"deviations\": null, \"points\": [], \"curves\": []}]}]}");
  run = runReport(dir, "ew.inp --fit odd.json -o odd.html");
  EXPECT_EQ(run.status, 0) << run.err;
  dir.write("text.json", "{\"models\": [{\"model\": \"NRTL\", \"parameters\": [{\"value\": \"0.1\"}], \"groups\": []}]}");
  run = runReport(dir, "ew.inp --fit text.json -o text.html");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavril-report: text.json: model NRTL: a parameter's \"value\" is not a number\n");
  run = runReport(dir, "ew.inp --fit missing.json");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavril-report: missing.json: cannot open: No such file or directory\n");
}

TEST(ReportCommand, ChartTextTable) {
  // Every text a chart shows passes here; the browser test draws them.
  const std::pair<std::string, std::string> cases[] = {
      {"A\"B", "A\"B"},
      {"A\\B", "A\u29f5B"},
      {"A\\\"", "A\u29f5\""},
      {"O'NEIL", "O'NEIL"},
      {"A\xE2\x80\xA8" "B\xE2\x80\xA9" "C\xC2\x85", "A B C "},
      {"A\x01\x1b[31m\x7f", "A  [31m "},
      {"</script>", "</script>"},
      {"M\xFCLLER", "M\uFFFDLLER"},
      {std::string(100, 'N'), std::string(60, 'N') + "\u2026"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(report::chartText(in), out);
  }
}

}  // namespace
}  // namespace tavril::reporttest
