// tavril-bank: builds databank directories from a readable source, checks sources and databanks,
// dumps them back, and makes seeded synthetic databanks for benchmarks.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "check.h"
#include "dump.h"
#include "source.h"
#include "synth.h"
#include "writer.h"

namespace fs = std::filesystem;

namespace {

/// A fresh empty directory next to `dir`, for writing before the final rename.
fs::path makeSiblingTemp(const fs::path& dir, const char* tag) {
  fs::path parent = dir.parent_path();
  if (parent.empty()) parent = ".";
  std::string base = dir.filename().string();
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = parent / ("." + base + "." + tag + "-" + std::to_string(rd() % 1000000));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p;
    if (ec) throw bank::WriteError("cannot create a directory next to " + dir.string() + ": " + ec.message());
  }
  throw bank::WriteError("cannot create a temporary directory next to " + dir.string());
}

/// Replaces `dir` by the finished `tmp` (an existing `dir` goes only now).
void moveIntoPlace(const fs::path& tmp, const fs::path& dir) {
  std::error_code ec;
  fs::path old;
  if (fs::exists(fs::symlink_status(dir))) {
    if (!fs::is_directory(fs::symlink_status(dir))) {
      throw bank::WriteError(dir.string() + " exists and is not a directory");
    }
    old = makeSiblingTemp(dir, "old");
    fs::remove(old);
    fs::rename(dir, old, ec);
    if (ec) throw bank::WriteError("cannot replace " + dir.string() + ": " + ec.message());
  }
  fs::rename(tmp, dir, ec);
  if (ec) {
    if (!old.empty()) fs::rename(old, dir);
    throw bank::WriteError("cannot create " + dir.string() + ": " + ec.message());
  }
  if (!old.empty()) fs::remove_all(old, ec);
}

/// Runs `write` into a temporary sibling of `dir`, then puts the result in place.
template <class Write>
int writeAtomically(const fs::path& dir, Write write) {
  fs::path tmp;
  try {
    tmp = makeSiblingTemp(dir, "new");
    write(tmp);
    moveIntoPlace(tmp, dir);
  } catch (const std::exception& e) {
    std::error_code ec;
    if (!tmp.empty()) fs::remove_all(tmp, ec);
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
    std::cerr << "tavril-bank: " << path;
    if (e.line > 0) std::cerr << ":" << e.line;
    std::cerr << ": " << e.what() << "\n";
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
    try {
      const std::vector<std::string> names = bank::readNameFile(path);
      const bank::Source src = bank::readDirectory(path);
      auto place = [&](const bank::Subject& s) { return bank::placeInDirectory(path, names, s); };
      return reportFindings(bank::checkDatabank(src), place, false, strict) ? 1 : 0;
    } catch (const std::exception& e) {
      std::cerr << "tavril-bank: " << path << ": " << e.what() << "\n";
      return 1;
    }
  }
  const std::optional<bank::Source> src = readSourceOrReport(path);
  if (!src) return 1;
  auto place = [&](const bank::Subject& s) { return bank::placeInSource(path, *src, s); };
  return reportFindings(bank::checkDatabank(*src), place, true, strict) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds, checks, dumps and synthesises TAVRIL databank directories."};
  app.require_subcommand(1);

  std::string source, outDir;
  bool buildStrict = false;
  CLI::App* build = app.add_subcommand("build", "Compile a databank source (YAML) into a databank directory");
  build->add_option("SOURCE", source, "databank source file")->required();
  build->add_option("DIR", outDir, "databank directory to write (replaced only on success)")->required();
  build->add_flag("--strict", buildStrict, "refuse the build on warnings too");

  std::string checkPath;
  bool checkStrict = false;
  CLI::App* check = app.add_subcommand("check", "Check a databank source, or a built databank directory");
  check->add_option("SOURCE|DIR", checkPath, "databank source file or databank directory")->required();
  check->add_flag("--strict", checkStrict, "count warnings as errors (exit status 1)");

  std::string dumpDir;
  CLI::App* dump = app.add_subcommand("dump", "Print a databank directory in the source format");
  dump->add_option("DIR", dumpDir, "databank directory")->required();

  bank::SynthOptions so;
  std::string pair;
  CLI::App* synth = app.add_subcommand("synth", "Write a seeded synthetic VLE databank");
  synth->add_option("--seed", so.seed, "random seed")->required();
  synth->add_option("--datasets", so.datasets, "number of VLE data sets")->required()->check(CLI::Range(0LL, 100000000LL));
  synth->add_option("--components", so.components, "number of components")->required()->check(CLI::Range(2LL, 7560LL));
  synth->add_option("--out", so.out, "databank directory to write")->required();
  synth->add_option("--pair", pair, "two DDB numbers A,B that get their own data sets");
  synth->add_option("--pair-datasets", so.pairDatasets, "number of data sets of the pair")->check(CLI::Range(0LL, 100000000LL));

  CLI11_PARSE(app, argc, argv);

  if (build->parsed()) {
    const std::optional<bank::Source> src = readSourceOrReport(source);
    if (!src) return 1;
    // A source that damages its databank on purpose is built as it stands.
    if (!src->deliberateFaults) {
      auto place = [&](const bank::Subject& s) { return bank::placeInSource(source, *src, s); };
      if (reportFindings(bank::checkDatabank(*src), place, true, buildStrict)) return 1;
    }
    return writeAtomically(outDir, [&](const fs::path& tmp) { bank::writeDirectory(*src, tmp); });
  }
  if (check->parsed()) return checkCommand(checkPath, checkStrict);
  if (dump->parsed()) {
    try {
      std::string text = bank::dumpDirectory(dumpDir);
      std::cout << text;
      std::cout.flush();
      return std::cout ? 0 : 1;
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
    return writeAtomically(so.out, [&](const fs::path& tmp) { bank::writeSynthetic(so, tmp); });
  }
  return 0;
}
