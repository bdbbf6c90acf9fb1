// Fuzz target: the ThermoML importer, from the bytes of a file to source text. Each input is read as a
// ThermoML file; what reads is imported into an empty source and into the demo source, and the source
// text made (a new source, and the demo's text with the additions placed in it) must read back with
// everything the import added, as `tavril-bank import` checks before it writes. The export of the
// imported model runs as well.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "export.h"
#include "import.h"
#include "source.h"
#include "source_merge.h"
#include "source_text.h"
#include "thermoml.h"
#include "units.h"

namespace {

namespace fs = std::filesystem;

/// Read-only for the whole run: the unit database and the demo source.
struct Fixed {
  bank::Units units;
  std::string demoText;
  bank::Source demo;
  fs::path scratch;

  Fixed() {
    std::ifstream in(TAVRIL_DEMO_SOURCE, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    demoText = s.str();
    demo = bank::readSource(TAVRIL_DEMO_SOURCE);
    scratch = fs::temp_directory_path() / ("tavril-fuzz-thermoml-" + std::to_string(getpid()) + ".yaml");
  }
  ~Fixed() {
    std::error_code ec;
    fs::remove(scratch, ec);
  }
};

const Fixed& fixed() {
  static const Fixed f;
  return f;
}

/// The text must read back as a source with the counts of `expected`.
void mustReadBack(const std::string& text, const bank::Source& expected) {
  const Fixed& f = fixed();
  {
    std::ofstream out(f.scratch, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) std::abort();
  }
  bank::Source back;
  try {
    back = bank::readSource(f.scratch.string());
  } catch (const bank::SourceError&) {
    __builtin_trap();  // an import made a source that does not build
  }
  if (back.components.size() != expected.components.size()) __builtin_trap();
  for (bank::BankId id : bank::kAllBanks) {
    if (back.bank(id).datasets.size() != expected.bank(id).datasets.size()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixed& f = fixed();
  bank::thermoml::File file;
  try {
    file = bank::thermoml::readFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
  } catch (const bank::thermoml::FormatError&) {
    return 0;
  }
  const std::vector<bank::thermoml::File> files{file};

  const bank::ImportResult fresh = bank::importThermoMl(files, bank::Source(), f.units);
  mustReadBack(bank::writeSource(fresh.source, "fuzz"), fresh.source);
  (void)bank::exportCsv(fresh.source);
  (void)bank::exportJson(fresh.source);

  const bank::ImportResult into = bank::importThermoMl(files, f.demo, f.units);
  mustReadBack(bank::addToSourceText(f.demoText, bank::additionItems(into)), into.source);
  return 0;
}
