// tavril-bank: builds databank directories from a readable source, dumps them back, imports ThermoML
// files into a source, exports a databank's points as CSV or JSON, and makes seeded synthetic
// databanks for benchmarks.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "dump.h"
#include "output_dir.h"
#include "source.h"
#include "synth.h"
#include "writer.h"

namespace fs = std::filesystem;

namespace {

/// Runs a verb that writes into a directory; a failure is its one line on standard error, status 1.
int writeInto(const fs::path& dir, const std::vector<fs::path>& inputs,
              const std::function<void(const fs::path& staging)>& write) {
  try {
    bank::writeIntoDirectory(dir, inputs, write);
  } catch (const std::exception& e) {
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
  build->add_option("DIR", outDir, "databank directory to write into (files the tool did not write there stay)")
      ->required();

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
    return writeInto(outDir, {source}, [&](const fs::path& staging) { bank::writeDirectory(src, staging); });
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
