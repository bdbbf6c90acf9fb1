#include "tools/report/report_support.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace tavril::reporttest {

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

ToolRun runReport(const TempDir& dir, const std::string& args) {
  // A run must end by itself; the time limit only guards the test run against a hang.
  const auto r = tavril::testing::runCommand(
      "timeout 60 " + quoted(TAVRIL_REPORT_BIN) + " " + args + " >tool.stdout 2>tool.stderr", dir.path());
  ToolRun run;
  run.status = r.status;
  run.out = dir.read("tool.stdout");
  run.err = dir.read("tool.stderr");
  dir.remove("tool.stdout");
  dir.remove("tool.stderr");
  return run;
}

std::string dataFile(const std::string& name) {
  std::ifstream in(std::string(TAVRIL_SOURCE_DIR) + "/tests/tools/report/data/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ethanolWaterWithMarkup() {
  std::string text = ethanolWater(Damage::none);
  text.replace(text.find("RIEDER R.M."), 11,
               "</script><script>document.title='changed'</script><img src=x onerror=alert(1)><!--");
  text.replace(text.find("C1  ETHANOL        "), 19, "C1  <i>E&T\xE2\x80\xA8   ");
  return text;
}

std::string ethanolWaterWithTernaryLle() {
  std::string text = ethanolWater(Damage::none);
  text.insert(text.find(";\nIN-UNITS  SI"),
              ";\n; LLE DATA: TERNARY TIE LINES\n"
              "; REF: NONE: THE NUMBERS ONLY GIVE THE CHARTS A SHAPE, THEY ARE NOT MEASUREMENTS\n"
              "DATA-GROUP LLE1\n"
              "  IN-UNITS SI  TEMP=C\n"
              "  SYSTEM-DEF  TXX  C5  C1  C6\n"
              ";              T C      X1C5     X1C1     X2C5     X2C1\n"
              "  DATA   1     25.000  0.95000  0.03000  0.50000  0.08000/\n"
              "         2     25.000  0.92000  0.06000  0.55000  0.12000/\n"
              "         3     50.000  0.94000  0.04000  0.56000  0.09000\n");
  return text;
}

std::string ethanolWater(Damage damage) {
  const std::string text = dataFile("ethanol_water.inp");
  if (damage == Damage::none) return text;
  // A VLE data row: label or blanks, row number, T, P, x1, y1 and the end mark.
  static const std::regex kRow(R"(^(  DATA|      )(\s+\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+([^\s/]+)(/?)\s*$)");
  std::string out;
  for (const std::string& line : linesOf(text)) {
    std::smatch m;
    if (!std::regex_match(line, m, kRow)) {
      out += line + "\n";
      continue;
    }
    double t = std::stod(m[3].str());
    double y = std::stod(m[6].str());
    if (damage == Damage::vapourRaised) y += 0.03;
    if (damage == Damage::kelvinAsCelsius) t += 273.15;
    char row[160];
    std::snprintf(row, sizeof row, "%s%s %10.3f %10s %8s %8.5f%s", m[1].str().c_str(), m[2].str().c_str(), t,
                  m[4].str().c_str(), m[5].str().c_str(), y, m[7].str().c_str());
    out += std::string(row) + "\n";
  }
  return out;
}

}  // namespace tavril::reporttest
