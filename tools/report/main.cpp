// tavril-report: shows and checks the data of a DRS input file before the regression. Writes one
// self-contained HTML page with a chart per data group and the thermodynamic consistency tests of the
// binary VLE groups, and, on request, the same results as JSON.
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "drs_reader.h"
#include "output_file.h"
#include "report.h"

namespace {

/// DRS input files are text of a few megabytes (a session that writes 50,000 lines writes 4 MB); the
/// report of a file takes several times its size in memory.
constexpr std::size_t kLargestFile = std::size_t{32} << 20;

}  // namespace

int main(int argc, char** argv) {
  tavril::tools::ignoreFileSizeSignal();
  // Named as installed, not by the path it was started from.
  CLI::App app{"Writes an HTML report with charts and thermodynamic consistency tests of a DRS input file.",
               "tavril-report"};
  std::string input;
  std::string output = "report.html";
  std::string jsonOutput;
  std::string fitInput;
  app.add_option("DRSFILE", input, "DRS input file written by tavril")->required();
  app.add_option("-o,--output", output, "HTML report to write (default report.html)");
  app.add_option("--json", jsonOutput, "also write the results as JSON to this file");
  app.add_option("--fit", fitInput, "draw the fitted models of this file (tavril-fit --json) on the charts");
  if (const auto ended = tavril::tools::parseArguments(app, argc, argv, "tavril-report")) return *ended;

  using namespace tavril::report;
  try {
    std::string text;
    try {
      text = readWholeFile(input, kLargestFile);
    } catch (const std::runtime_error& e) {
      std::cerr << "tavril-report: " << input << ": " << e.what() << "\n";
      return 1;
    }
    Report report;
    try {
      report = buildReport(input, text);
    } catch (const ReadError& e) {
      std::cerr << "tavril-report: " << e.inFile(input).what() << "\n";
      return 1;
    }
    if (!fitInput.empty()) {
      try {
        report.fit = nlohmann::json::parse(readWholeFile(fitInput, kLargestFile));
        checkFit(report, report.fit);
      } catch (const nlohmann::json::exception& e) {
        std::cerr << "tavril-report: " << fitInput << ": not valid JSON: " << e.what() << "\n";
        return 1;
      } catch (const std::runtime_error& e) {
        std::cerr << "tavril-report: " << fitInput << ": " << e.what() << "\n";
        return 1;
      }
    }
    for (const Warning& w : report.file.warnings) {
      std::cerr << "tavril-report: " << input << ":" << w.line << ": warning: " << w.message << "\n";
    }
    // Both files are written beside their targets first; neither is put in place unless both were written.
    PendingFile html(output, htmlPage(report));
    std::optional<PendingFile> json;
    if (!jsonOutput.empty()) json.emplace(jsonOutput, jsonText(resultsJson(report), 2) + "\n");
    std::vector<PendingFile*> both{&html};
    if (json) both.push_back(&*json);
    tavril::tools::commitAll(both);
  } catch (const WriteError& e) {
    std::cerr << "tavril-report: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Out of memory, at most: one line, and no file is left.
    std::cerr << "tavril-report: " << input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
