// tavril-bank: builds databank directories from a readable source, dumps them back, imports ThermoML
// files into a source, exports a databank's points as CSV or JSON, and makes seeded synthetic
// databanks for benchmarks.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <system_error>

#include "commands.h"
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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds, dumps and synthesises TAVRIL databank directories."};
  app.require_subcommand(1);

  std::string source, outDir;
  CLI::App* build = app.add_subcommand("build", "Compile a databank source (YAML) into a databank directory");
  build->add_option("SOURCE", source, "databank source file")->required();
  build->add_option("DIR", outDir, "databank directory to write (replaced only on success)")->required();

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

  CLI11_PARSE(app, argc, argv);

  if (build->parsed()) {
    bank::Source src;
    try {
      src = bank::readSource(source);
    } catch (const bank::SourceError& e) {
      std::cerr << "tavril-bank: " << source;
      if (e.line > 0) std::cerr << ":" << e.line;
      std::cerr << ": " << e.what() << "\n";
      return 1;
    }
    return writeAtomically(outDir, [&](const fs::path& tmp) { bank::writeDirectory(src, tmp); });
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
