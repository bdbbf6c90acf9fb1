// tavril-bank: builds databank directories from a readable source, checks sources and databanks,
// dumps them back, imports ThermoML files into a source, exports a databank's points as CSV or JSON,
// and makes seeded synthetic databanks for benchmarks.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "arguments.h"
#include "check.h"
#include "commands.h"
#include "dump.h"
#include "output_dir.h"
#include "pending_file.h"
#include "source.h"
#include "synth.h"
#include "writer.h"

namespace fs = std::filesystem;

namespace {

/// Runs a verb that writes into a directory; a failure is its one line on standard error, status 1.
int writeInto(const fs::path& dir, const std::vector<fs::path>& inputs,
              const std::function<void(const fs::path& staging)>& write, bool wait = true) {
  try {
    bank::writeIntoDirectory(dir, inputs, write, bank::SwitchOptions{wait, &std::cerr});
  } catch (const std::exception& e) {
    std::cerr << "tavril-bank: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

/// Reads a source; a fault is reported as "tavril-bank: FILE:LINE: what" and gives nothing.
std::optional<bank::Source> readSourceOrReport(const std::string& path) {
  try {
    return bank::readSource(path);
  } catch (const bank::SourceError& e) {
    std::cerr << "tavril-bank: " << e.inFile(path).what() << "\n";
    return std::nullopt;
  }
}

/// Writes one line per finding to standard error, in the order of their lines when they are all places
/// in one file (a source), and says whether they stop the run: an error, or with `strict` a warning.
bool reportFindings(const std::vector<bank::Finding>& findings,
                    const std::function<bank::Place(const bank::Subject&)>& place, bool oneFile, bool strict) {
  std::vector<std::pair<bank::Place, const bank::Finding*>> lines;
  for (const bank::Finding& f : findings) lines.emplace_back(place(f.subject), &f);
  if (oneFile) {
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first.line < b.first.line; });
  }
  for (const auto& [where, f] : lines) std::cerr << bank::findingLine(where, *f) << "\n";
  const bank::FindingCount count = bank::countFindings(findings);
  return count.errors > 0 || (strict && count.warnings > 0);
}

/// `check SOURCE|DIR`: status 1 when an error (with --strict: a warning too) is found.
int checkCommand(const std::string& path, bool strict) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (bank::switchUnfinished(path)) {
      std::cerr << "tavril-bank: " << bank::unfinishedSwitchMessage(path) << "\n";
      return 1;
    }
    try {
      const std::vector<std::string> names = bank::readNameFile(path);
      const bank::Source src = bank::readDirectory(path);
      auto place = [&](const bank::Subject& s) { return bank::placeInDirectory(path, names, s); };
      return reportFindings(bank::checkDatabank(src, true), place, false, strict) ? 1 : 0;
    } catch (const std::exception& e) {
      std::cerr << "tavril-bank: " << path << ": " << e.what() << "\n";
      return 1;
    }
  }
  const std::optional<bank::Source> src = readSourceOrReport(path);
  if (!src) return 1;
  auto place = [&](const bank::Subject& s) { return bank::placeInSource(path, *src, s); };
  return reportFindings(bank::checkDatabank(*src, true), place, true, strict) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  tavril::tools::ignoreFileSizeSignal();
  // Named as installed, not by the path it was started from.
  CLI::App app{"Builds, checks, dumps and synthesises TAVRIL databank directories.", "tavril-bank"};
  app.require_subcommand(1);

  std::string source, outDir;
  bool buildStrict = false;
  bool buildNoWait = false;
  CLI::App* build = app.add_subcommand("build", "Compile a databank source (YAML) into a databank directory");
  build->add_option("SOURCE", source, "databank source file")->required();
  build->add_option("DIR", outDir, "databank directory to write into (files the tool did not write there stay)")
      ->required();
  build->add_flag("--strict", buildStrict, "refuse the build on warnings too");
  build->add_flag("--no-wait", buildNoWait,
                  "refuse at once, switching nothing, when a running session reads the databank (else the build waits)");

  std::string checkPath;
  bool checkStrict = false;
  CLI::App* check = app.add_subcommand("check", "Check a databank source, or a built databank directory");
  check->add_option("SOURCE|DIR", checkPath, "databank source file or databank directory")->required();
  check->add_flag("--strict", checkStrict, "count warnings as errors (exit status 1)");

  std::string dumpDir;
  CLI::App* dump = app.add_subcommand("dump", "Print a databank directory in the source format");
  dump->add_option("DIR", dumpDir, "databank directory")->required();

  bank::ImportOptions io;
  CLI::App* import = app.add_subcommand("import", "Import ThermoML files into a databank source");
  import->add_option("FILE", io.files, "ThermoML files (.xml)")->required();
  import->add_option("-o,--output", io.output, "databank source to write (with --into: instead of rewriting it)");
  import->add_option("--into", io.into, "existing databank source to add to (rewritten in place unless -o is given)");

  bank::ExportOptions eo;
  CLI::App* exp = app.add_subcommand("export", "Write every point of a databank as CSV or JSON");
  exp->add_option("DIR", eo.dir, "databank directory")->required();
  exp->add_option("--csv", eo.csv, "CSV file to write");
  exp->add_option("--json", eo.json, "JSON file to write");

  bank::SynthOptions so;
  std::string pair;
  CLI::App* synth = app.add_subcommand("synth", "Write a seeded synthetic VLE databank");
  synth->add_option("--seed", so.seed, "random seed")->required();
  synth->add_option("--datasets", so.datasets, "number of VLE data sets")->required()->check(CLI::Range(0LL, 100000000LL));
  synth->add_option("--components", so.components, "number of components")->required()->check(CLI::Range(2LL, 7560LL));
  synth->add_option("--out", so.out, "databank directory to write")->required();
  synth->add_option("--pair", pair, "two DDB numbers A,B that get their own data sets");
  synth->add_option("--pair-datasets", so.pairDatasets, "number of data sets of the pair")->check(CLI::Range(0LL, 100000000LL));

  if (const auto ended = tavril::tools::parseArguments(app, argc, argv, "tavril-bank")) return *ended;

  if (build->parsed()) {
    const std::optional<bank::Source> src = readSourceOrReport(source);
    if (!src) return 1;
    // A source that damages its databank on purpose is built as it stands.
    if (!src->deliberateFaults) {
      auto place = [&](const bank::Subject& s) { return bank::placeInSource(source, *src, s); };
      if (reportFindings(bank::checkDatabank(*src), place, true, buildStrict)) return 1;
    }
    return writeInto(
        outDir, {source}, [&](const fs::path& staging) { bank::writeDirectory(*src, staging); }, !buildNoWait);
  }
  if (import->parsed() || exp->parsed()) {
    try {
      if (import->parsed()) bank::runImport(io, std::cout);
      else bank::runExport(eo);
      return 0;
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "tavril-bank: " << e.what() << "\n";
      return 1;
    }
  }
  if (check->parsed()) return checkCommand(checkPath, checkStrict);
  if (dump->parsed()) {
    // A half-switched databank holds files of two builds: what it would print belongs to neither.
    if (bank::switchUnfinished(dumpDir)) {
      std::cerr << "tavril-bank: " << bank::unfinishedSwitchMessage(dumpDir) << "\n";
      return 1;
    }
    try {
      std::string text = bank::dumpDirectory(dumpDir);
      std::cout << text;
      std::cout.flush();
      if (!std::cout) {
        std::cerr << "tavril-bank: standard output cannot be written: " << std::strerror(errno) << "\n";
        return 1;
      }
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "tavril-bank: " << e.what() << "\n";
      return 1;
    }
  }
  if (synth->parsed()) {
    if (!pair.empty()) {
      long long a = 0, b = 0;
      char tail = 0;
      if (std::sscanf(pair.c_str(), "%lld,%lld%c", &a, &b, &tail) != 2 || a < 1 || b < 1 ||
          a > so.components || b > so.components || a == b) {
        std::cerr << "tavril-bank: --pair must be two different DDB numbers A,B from 1 to " << so.components << "\n";
        return 1;
      }
      so.pairA = a;
      so.pairB = b;
    } else if (so.pairDatasets > 0) {
      std::cerr << "tavril-bank: --pair-datasets needs --pair\n";
      return 1;
    }
    if (so.pairDatasets > so.datasets) {
      std::cerr << "tavril-bank: --pair-datasets cannot exceed --datasets\n";
      return 1;
    }
    return writeInto(so.out, {}, [&](const fs::path& staging) { bank::writeSynthetic(so, staging); });
  }
  return 0;
}
