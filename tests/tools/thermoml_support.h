// Helpers for the tests of `tavril-bank import` and `export`: the ThermoML test files, running the tool
// in a directory (so that messages carry short relative file names), and pieces of a DRS file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tools/bank_support.h"

namespace banktest {

/// The ThermoML files written for the tests from published tables (each says its source in a comment).
inline const fs::path kThermoMlDir = fs::path(TAVRIL_SOURCE_DIR) / "tests" / "tools" / "thermoml";
inline const std::vector<std::string> kThermoMlFiles = {
    "act-water.xml", "letcher-siswana-1992-lle.xml", "murray-riley-1971-co2.xml",
    "pemberton-mash-1978.xml", "rieder-thompson-1949.xml", "segovia-2009-he.xml"};
/// Files written for single cases (each says in a comment where its values come from); not imported
/// with the others into the demo.
inline const std::vector<std::string> kThermoMlCaseFiles = {"water-constants.xml"};
inline const fs::path kDemoSource = fs::path(TAVRIL_SOURCE_DIR) / "examples" / "demo" / "demo.yaml";

/// Copies the named test files into `dir`.
inline void copyThermoMl(const fs::path& dir, const std::vector<std::string>& names) {
  for (const std::string& n : names) fs::copy_file(kThermoMlDir / n, dir / n, fs::copy_options::overwrite_existing);
}

/// Runs tavril-bank with `args` (shell words, already quoted where needed) in `dir`.
inline RunResult bankIn(const fs::path& dir, const std::string& args) {
  const fs::path out = dir / ".stdout", err = dir / ".stderr";
  const std::string cmd = "cd " + q(dir) + " && '" + std::string(TAVRIL_BANK_BIN) + "' " + args + " >" + q(out) + " 2>" + q(err);
  const int rc = std::system(cmd.c_str());
  RunResult r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readText(out), readText(err)};
  fs::remove(out);
  fs::remove(err);
  return r;
}

/// The names of the files in `dir`, sorted.
inline std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// Lines joined with '\n', each ended.
inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

/// The lines of a DRS data group, trailing blanks cut: from its "; xxx DATA: DDB SYSTEM NO.=" comment
/// line (the one before the line "DATA-GROUP <name>") to its last DATA row or STD-DEV line.
inline std::vector<std::string> dataGroup(const std::string& drs, const std::string& name) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < drs.size()) {
    std::size_t end = drs.find('\n', start);
    if (end == std::string::npos) end = drs.size();
    std::string line = drs.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  std::size_t head = 0;
  while (head < lines.size()) {
    std::string l = lines[head];
    if (l.rfind("DATA-GROUP", 0) == 0) {
      std::string n = l.substr(10);
      n.erase(0, n.find_first_not_of(' '));
      if (n == name) break;
    }
    ++head;
  }
  if (head == lines.size()) return {};
  std::size_t first = head;
  while (first > 0 && lines[first].find(" DATA: ") == std::string::npos && lines[first].find(" DATA:  ") == std::string::npos) --first;
  std::size_t last = head + 1;
  while (last < lines.size() && lines[last].rfind(";", 0) != 0) ++last;
  // The heading comment belongs to the group: go on to the rows after it.
  if (last < lines.size() && last == head + 3) {
    ++last;
    while (last < lines.size() && lines[last].rfind(";", 0) != 0) ++last;
  }
  return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last));
}

/// The rows of a data group: its lines from the first DATA row on.
inline std::vector<std::string> rowsOf(const std::vector<std::string>& group) {
  std::size_t i = 0;
  while (i < group.size() && group[i].rfind("  DATA", 0) != 0) ++i;
  return std::vector<std::string>(group.begin() + static_cast<std::ptrdiff_t>(i), group.end());
}

}  // namespace banktest
