// Fuzz target: the databank tool's source reader with units, its checks and its build. The input is
// read as a source (YAML text); a source that reads is checked and its findings are put into their
// lines; one that the build would write is written into a directory of the process (emptied before
// each input), read back and checked again, as `tavril-bank check DIR` does.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "check.h"
#include "dump.h"
#include "fuzz_support.h"
#include "source.h"
#include "units.h"
#include "writer.h"

namespace {

namespace fs = std::filesystem;

/// Longest source tried.
constexpr std::size_t kMaxInput = 65536;
/// Sizes beyond which a source that damages its databank on purpose is not written: DDB numbers,
/// counts and block pointers near their limits make files of gigabytes, which is what was asked for but
/// says nothing new about the reader.
constexpr std::int64_t kMaxDdb = 20000;
constexpr std::int64_t kMaxPointer = 1 << 20;

/// The unit database, read once per process (reading it takes longer than reading most sources; it is
/// never changed after that).
const bank::Units& units() {
  static const bank::Units database;
  return database;
}

bool tooLarge(const bank::Source& src) {
  if (!src.components.empty() && src.components.back().ddb > kMaxDdb) return true;
  if (src.pureCount && *src.pureCount > kMaxDdb) return true;
  for (bank::BankId id : bank::kAllBanks) {
    for (const bank::ActPointer& p : src.bank(id).actPointers) {
      if (p.ddb > kMaxDdb) return true;
    }
    for (const bank::DataSet& d : src.bank(id).datasets) {
      if (d.pointer && *d.pointer > kMaxPointer) return true;
    }
  }
  return false;
}

/// A reported line is one line.
void expectOneLine(const std::string& text) {
  if (text.find('\n') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bank::Source src;
  try {
    src = bank::readSourceText(text, units());
  } catch (const bank::SourceError& e) {
    expectOneLine(e.what());
    return 0;
  }
  const std::vector<bank::Finding> findings = bank::checkDatabank(src);
  for (const bank::Finding& f : findings) {
    expectOneLine(bank::findingLine(bank::placeInSource("fuzz.yaml", src, f.subject), f));
  }
  if ((!src.deliberateFaults && bank::countFindings(findings).errors > 0) || tooLarge(src)) return 0;

  const fs::path dir = fs::path(tavril::fuzz::processDirectory()) / "bank";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directory(dir);
  bank::writeDirectory(src, dir);
  // The databank read back, as check DIR and dump read one; what cannot be read is one line there.
  try {
    const std::vector<std::string> names = bank::readNameFile(dir);
    const bank::Source back = bank::readDirectory(dir);
    for (const bank::Finding& f : bank::checkDatabank(back)) {
      expectOneLine(bank::findingLine(bank::placeInDirectory(dir, names, f.subject), f));
    }
  } catch (const std::exception& e) {
    expectOneLine(e.what());
  }
  return 0;
}
