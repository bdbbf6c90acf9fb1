// tavril-fit: fits the binary parameters of the WILSON, NRTL and UNIQUAC models that a DRS input file
// asks for to its data groups, and prints the parameters, their standard errors and the deviations.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glog/logging.h>

#include "arguments.h"
#include "fit.h"
#include "output_file.h"

namespace {

constexpr std::size_t kLargestFile = std::size_t{32} << 20;

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else if (c != ' ') {
      cur += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

/// "T=0.1,P=0.1%,x=0.001,y=0.01": an empty text when it reads, else what is wrong.
std::string readSigma(const std::string& text, tavril::fit::Sigma& s) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    pos = end + 1;
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) return "\"" + item + "\" is not NAME=VALUE";
    const std::string name = item.substr(0, eq);
    std::string value = item.substr(eq + 1);
    const bool percent = !value.empty() && value.back() == '%';
    if (percent) value.pop_back();
    double v = 0.0;
    try {
      std::size_t used = 0;
      v = std::stod(value, &used);
      if (used != value.size()) return "\"" + item + "\" has no number";
    } catch (const std::exception&) {
      return "\"" + item + "\" has no number";
    }
    if (!(v > 0.0) || !std::isfinite(v)) return "\"" + item + "\" must be positive";
    if (name == "T" && !percent) s.t = v;
    else if (name == "P" && percent) s.pPercent = v;
    else if (name == "x" && !percent) s.x = v;
    else if (name == "y" && !percent) s.y = v;
    else if (name == "HE" && percent) s.heRelative = v / 100.0;
    else if (name == "lngamma" && !percent) s.lnGammaInf = v;
    else if (name == "xLLE" && !percent) s.lle = v;
    else return "\"" + item + "\": the names are T (K), P (%), x, y, HE (%), lngamma and xLLE";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  tavril::tools::ignoreFileSizeSignal();
  // Named as installed, not by the path it was started from.
  CLI::App app{"Fits the binary parameters of the WILSON, NRTL and UNIQUAC models that a DRS input file asks for "
               "to its data groups.",
               "tavril-fit"};
  std::string input, jsonOutput, csvOutput, objective = "ml", vapour, groups, sigma;
  std::vector<std::string> models;
  tavril::fit::Settings settings;
  app.add_option("DRSFILE", input, "DRS input file written by tavril")->required();
  app.add_option("--model", models, "model to fit (WILSON, NRTL or UNIQUAC; repeat for more); default: the file's "
                                    "PROPERTIES line")
      ->transform(CLI::IsMember({"WILSON", "NRTL", "UNIQUAC"}, CLI::ignore_case));
  app.add_option("--objective", objective, "ml (errors in all measured values, default) or bubble")
      ->check(CLI::IsMember({"ml", "bubble"}));
  app.add_option("--vapour", vapour, "rk (Redlich-Kwong) or ideal; default: as the property says")
      ->check(CLI::IsMember({"rk", "ideal"}));
  app.add_option("--groups", groups, "data groups to use, e.g. VLE1,HE1; default: the CASE paragraph's");
  app.add_option("--sigma", sigma, "standard deviations, e.g. T=0.1,P=0.1%,x=0.001,y=0.01 (also HE=1%, lngamma=0.05, "
                                   "xLLE=0.005)");
  app.add_option("--alpha", settings.alpha, "NRTL non-randomness alpha (default 0.3)")->check(CLI::Range(0.01, 1.0));
  app.add_option("--starts", settings.starts, "starting points of every fit (1 to 10, default 5)")
      ->check(CLI::Range(1, 10));
  settings.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  app.add_option("--threads", settings.threads, "threads of the solver (default: up to 4, as the machine has)")
      ->check(CLI::Range(1, 64));
  app.add_option("--json", jsonOutput, "write the results as JSON to this file");
  app.add_option("--csv", csvOutput, "write the parameters as CSV (one row per parameter) to this file");
  if (const auto ended = tavril::tools::parseArguments(app, argc, argv, "tavril-fit")) return *ended;
  // The solver's own log lines (a start whose steps leave the model's range) are not the tool's output:
  // what they mean is said in the tool's own words.
  FLAGS_minloglevel = google::GLOG_FATAL;

  using namespace tavril;
  settings.objective = objective == "bubble" ? fit::Objective::bubble : fit::Objective::ml;
  if (!vapour.empty()) settings.idealVapour = vapour == "ideal";
  settings.groups = splitList(groups);
  for (const std::string& m : models) {
    const fit::Model model = m == "WILSON" ? fit::Model::wilson : m == "NRTL" ? fit::Model::nrtl : fit::Model::uniquac;
    if (std::find(settings.models.begin(), settings.models.end(), model) == settings.models.end())
      settings.models.push_back(model);
  }
  if (!sigma.empty()) {
    const std::string why = readSigma(sigma, settings.sigma);
    if (!why.empty()) {
      std::cerr << "tavril-fit: --sigma: " << why << "\n";
      return 1;
    }
  }
  try {
    std::string text;
    try {
      text = report::readWholeFile(input, kLargestFile);
    } catch (const std::runtime_error& e) {
      std::cerr << "tavril-fit: " << input << ": " << e.what() << "\n";
      return 1;
    }
    fit::FitRun run;
    try {
      run = fit::runFit(input, text, settings);
    } catch (const fit::FileError& e) {
      std::cerr << "tavril-fit: " << input;
      if (e.line() > 0) std::cerr << ":" << e.line();
      std::cerr << ": " << e.what() << "\n";
      return 1;
    }
    // Both files are written beside their targets first; neither is put in place unless both were written.
    std::optional<report::PendingFile> json, csv;
    if (!jsonOutput.empty())
      json.emplace(jsonOutput, fit::toJson(run).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    if (!csvOutput.empty()) csv.emplace(csvOutput, fit::csvText(run));
    std::vector<report::PendingFile*> files;
    if (json) files.push_back(&*json);
    if (csv) files.push_back(&*csv);
    if (!files.empty()) tools::commitAll(files);
    std::cout << fit::consoleText(run);
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "tavril-fit: the console cannot be written\n";
      return 1;
    }
    // The file could be read, but the run did not do what it is for.
    if (std::none_of(run.models.begin(), run.models.end(), [](const fit::ModelResult& m) { return m.fitted; })) {
      std::cerr << "tavril-fit: " << input << ": no model could be fitted\n";
      return 1;
    }
  } catch (const report::WriteError& e) {
    std::cerr << "tavril-fit: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tavril-fit: " << input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
