#include "commands.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "dump.h"
#include "export.h"
#include "import.h"
#include "output_dir.h"
#include "source.h"
#include "source_merge.h"
#include "source_text.h"
#include "thermoml.h"
#include "units.h"
#include "writer.h"

namespace bank {

namespace fs = std::filesystem;

namespace {

/// Larger ThermoML files than this are refused before they are read (the archive's largest are a few MB).
constexpr std::uintmax_t kMostThermoMlBytes = 256u << 20;

std::string readWhole(const std::string& path, std::uintmax_t most) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw CommandError(path + ": is a directory");
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > most) throw CommandError(path + ": larger than " + std::to_string(most >> 20) + " MiB; not read");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError(path + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw CommandError(path + ": cannot be read");
  return s.str();
}

std::string where(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }

Source readSourceOrFail(const std::string& path) {
  try {
    return readSource(path);
  } catch (const SourceError& e) {
    throw e.inFile(path);
  }
}

/// The merged or written source must read back with everything the import added.
void checkWritten(const fs::path& written, const std::string& target, const Source& expected) {
  Source back;
  try {
    back = readSource(written.string());
  } catch (const SourceError& e) {
    throw CommandError(target + ": the source made does not read back (line " + std::to_string(e.line()) + ": " + e.what() +
                       "); nothing was written");
  }
  bool same = back.components.size() == expected.components.size() && back.journals.size() == expected.journals.size();
  for (BankId id : kAllBanks) {
    same = same && back.bank(id).datasets.size() == expected.bank(id).datasets.size() &&
           back.bank(id).references.size() == expected.bank(id).references.size();
  }
  if (!same) throw CommandError(target + ": the additions could not be placed in the source's text; nothing was written");
}

}  // namespace

FilesRefused::FilesRefused(const std::vector<std::string>& lines) : CommandError([&] {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : "\ntavril-bank: ") + l;
  return s;
}()) {}

void runImport(const ImportOptions& o, std::ostream& out) {
  if (o.into.empty() && o.output.empty()) throw CommandError("import needs -o SOURCE.yaml or --into SOURCE.yaml");
  Source base;
  std::string baseText;
  if (!o.into.empty()) {
    base = readSourceOrFail(o.into);
    baseText = readWhole(o.into, ~std::uintmax_t{0});
  }
  // A file that cannot be read is named and the others go on.
  std::vector<thermoml::File> files;
  std::vector<std::string> refused;
  for (const std::string& path : o.files) {
    try {
      files.push_back(thermoml::readFile(readWhole(path, kMostThermoMlBytes), path));
    } catch (const thermoml::FormatError& e) {
      refused.push_back(where(path, e.line) + ": " + e.what());
    } catch (const CommandError& e) {
      refused.push_back(e.what());
    }
  }
  if (files.empty()) throw FilesRefused(refused);
  std::optional<Units> units;
  try {
    units.emplace();
  } catch (const UnitError& e) {
    throw CommandError(e.what());
  }
  const ImportResult result = importThermoMl(files, base, *units);

  std::string text;
  const std::string target = o.output.empty() ? o.into : o.output;
  if (!o.into.empty()) {
    try {
      text = addToSourceText(baseText, additionItems(result));
    } catch (const SourceError& e) {
      throw e.inFile(o.into);
    }
  } else {
    std::string names;
    for (const thermoml::File& f : files) names += (names.empty() ? "" : ", ") + asciiText(f.name);
    text = writeSource(result.source, "TAVRIL databank source made by tavril-bank import from " + names);
  }
  try {
    replaceFile(target, text, [&](const fs::path& written) { checkWritten(written, target, result.source); });
  } catch (const WriteError& e) {
    throw CommandError(e.what());
  }
  for (const std::string& line : result.messages) out << line << "\n";
  std::size_t sets = 0;
  for (const auto& list : result.newDatasets) sets += list.size();
  out << "wrote " << target << ": " << result.newComponents.size() << " new component(s), " << sets << " data set(s)\n";
  out.flush();
  if (!refused.empty()) throw FilesRefused(refused);
}

void runExport(const ExportOptions& o) {
  if (o.csv.empty() && o.json.empty()) throw CommandError("export needs --csv FILE or --json FILE");
  // A half-switched databank holds files of two builds: its points belong to neither.
  if (switchUnfinished(o.dir)) throw CommandError(unfinishedSwitchMessage(o.dir));
  Source src;
  try {
    src = readDirectory(o.dir, true);
  } catch (const std::exception& e) {
    throw CommandError(e.what());
  }
  try {
    // Both files are written beside their targets first; either both replace their targets or neither does.
    std::vector<std::unique_ptr<tavril::tools::PendingFile>> files;
    if (!o.csv.empty()) files.push_back(std::make_unique<tavril::tools::PendingFile>(o.csv, exportCsv(src)));
    if (!o.json.empty()) files.push_back(std::make_unique<tavril::tools::PendingFile>(o.json, exportJson(src)));
    std::vector<tavril::tools::PendingFile*> all;
    for (const auto& f : files) all.push_back(f.get());
    tavril::tools::commitAll(all);
  } catch (const WriteError& e) {
    throw CommandError(e.what());
  }
}

}  // namespace bank
