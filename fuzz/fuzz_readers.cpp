// Fuzz target: the databank readers on arbitrary file bytes. Every input gets a fresh Session whose file
// slots are opened on files written from the input, in a copy of the demo databank (the files an input
// does not give keep the demo's contents).
//
// Input: one selector byte, then parts (2-byte length, bytes) and parameters:
//   0  VLE block reader: pointer file, data file; parameters -> readDataBlock, GETVLE
//   1  pure-component file -> decodePureComponentRecord, PAS
//   2  component list file -> RDPCN
//   3  reference file, journal file; reference numbers -> GETREF
//   4  component property file -> GETPRP, CALVOL, CHKVOL
//   5  LLE pointer file, data file -> GETLLE
//   6  HE pointer file, data file -> GETHE
//   7  CPE pointer file, data file -> GETCPE
//   8  GLE pointer file, data file -> GETGLE
//   9..14  a whole search of databank 1..6 (VLE, LLE, HE, ACT, GLE, CPE): system file, pointer file, data
//          file, answer lines for the listing (the bounds are left blank)
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "databank/component_list.h"
#include "databank/file_set.h"
#include "databank/pure_component.h"
#include "databank/references.h"
#include "databank/storage.h"
#include "databank/support.h"
#include "fuzz_support.h"
#include "gle/gle.h"
#include "cpe/cpe_data.h"
#include "he/he_data.h"
#include "lle/lle.h"
#include "search/searches.h"
#include "session/labels.h"
#include "session/run_end.h"
#include "state/component_table.h"
#include "state/session.h"
#include "vle/vle.h"

namespace {

using namespace tavril;

/// The demo's component DDB numbers that its data sets use, chosen for every search.
constexpr std::array<std::int64_t, 9> kChosen{1, 2, 4, 5, 6, 7, 8, 10, 11};

/// The file names of the demo's name file, lines 1 to 33.
const std::array<std::string, kNameFileLines + 1>& demoNames() {
  static const auto names = [] {
    std::array<std::string, kNameFileLines + 1> n;
    std::ifstream in(fuzz::demoBankDirectory() + "/TAVRIL.NAM");
    for (int k = 1; k <= kNameFileLines; ++k) std::getline(in, n[static_cast<std::size_t>(k)]);
    return n;
  }();
  return names;
}

/// The working copy of the demo databank in which inputs replace files.
const std::string& workDirectory() {
  static const std::string dir = [] {
    const std::string d = fuzz::processDirectory() + "/work";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string workFile(int nameLine) { return workDirectory() + "/" + demoNames()[static_cast<std::size_t>(nameLine)]; }

/// Puts the demo's files back into the working copy (files an earlier input replaced).
void restoreWorkFiles(const std::vector<int>& lines) {
  for (int line : lines) {
    const std::string& name = demoNames()[static_cast<std::size_t>(line)];
    static const std::map<std::string, std::string> kDemoFiles = [] {
      std::map<std::string, std::string> files;
      for (const auto& entry : std::filesystem::directory_iterator(fuzz::demoBankDirectory()))
        files[entry.path().filename().string()] = fuzz::readFile(entry.path().string());
      return files;
    }();
    const auto demo = kDemoFiles.find(name);
    if (demo != kDemoFiles.end()) {
      fuzz::writeFile(workFile(line), demo->second);
    } else {
      std::error_code ec;
      std::filesystem::remove(workFile(line), ec);
    }
  }
}

/// A session set up as after component selection: the name file read, the session files open, the
/// component list loaded and the demo's components in the table.
struct FuzzSession {
  std::istringstream in;
  std::ostringstream out;
  std::unique_ptr<Session> s;

  explicit FuzzSession(std::string answers) : in(std::move(answers)), s(std::make_unique<Session>(in, out)) {
    Session& ss = *s;
    INILIB(ss.support);
    for (int k = 1; k <= kNameFileLines; ++k) ss.files.names[static_cast<std::size_t>(k)] = workFile(k);
    ss.drs.open(workFile(6), "DRS INPUT FILE", OutputFile::Mode::replace);
    ss.scratch.open(workFile(7));
    ss.propertyFile.open(workFile(8), kPropertyRecordLength, true);
  }

  /// Fills the component table with the demo components (component list and pure-component records
  /// from the working copy).
  void chooseDemoComponents() {
    Session& ss = *s;
    RDPCN(ss.files, ss.componentList, ss.console);
    RecordFile pure;
    pure.open(workFile(2), kPureRecordLength);
    std::array<std::uint8_t, kPureRecordReadLength> bytes{};
    ss.table.count = 0;
    for (std::int64_t n : kChosen) {
      ComponentSlot& slot = ss.table.slot(++ss.table.count);
      const auto i = static_cast<std::size_t>(n);
      slot.number = n;
      slot.listingOrder = ss.table.count;
      slot.numberColumn = ss.componentList.number[i];
      slot.alias = ss.componentList.alias[i];
      slot.formula = ss.componentList.formula[i];
      slot.cas = ss.componentList.cas[i];
      slot.name = ss.componentList.name[i];
      pure.read(1 + n, bytes);
      slot.pure = decodePureComponentRecord(bytes);
    }
    ss.chosen.assign(kChosen.begin(), kChosen.end());
    ss.binary = true;
    ss.multiComponent = true;
    ss.propDataPending = true;
  }

  void openBank(std::int64_t bank) {
    s->bankCode = bank;
    BLDLBL(s->labels, 99);
    OPNBNK(s->files, s->bankCode, useRecordOfBank(bank));
  }
};

/// First name-file line of a databank's four files (reference, pointer, data, system).
int bankLines(std::int64_t bank) { return 10 + 4 * static_cast<int>(bank - 1); }

void runReaders(fuzz::InputParts& in, std::uint8_t selector) {
  std::vector<int> replaced;
  auto replace = [&](int line, std::string_view bytes) {
    fuzz::writeFile(workFile(line), bytes);
    replaced.push_back(line);
  };
  try {
    switch (selector) {
      case 0:
      case 5:
      case 6:
      case 7:
      case 8: {
        static constexpr std::array<std::int64_t, 9> kBankOf{kBankVLE, 0, 0, 0, 0, kBankLLE, kBankHE, kBankCPE, kBankGLE};
        const std::int64_t bank = kBankOf[selector];
        const int first = bankLines(bank);
        replace(first + 1, in.part());
        replace(first + 2, in.part());
        FuzzSession f("");
        f.chooseDemoComponents();
        f.openBank(bank);
        Session& s = *f.s;
        const std::int64_t expected = static_cast<std::int8_t>(in.byte());
        const std::int64_t records = 1 + in.byte() % 11;
        for (std::int64_t k = -1; k <= 6; ++k) {
          const DataBlock block = readDataBlock(s.files, k, static_cast<int>(records), in.byte() % 2 ? PastEnd::zeros : PastEnd::stop);
          (void)block;
          if (bank == kBankVLE) {
            auto vle = std::make_unique<VleBlock>();
            GETVLE(s, k, expected, *vle);
          } else if (bank == kBankLLE) {
            auto lle = std::make_unique<LleBlock>();
            GETLLE(s, k, expected, *lle);
          } else if (bank == kBankHE || bank == kBankCPE) {
            auto current = std::make_unique<ExcessDataSet>();
            current->record.componentCount = expected;
            current->record.points = in.integer();
            if (bank == kBankHE) GETHE(s, k, *current); else GETCPE(s, k, *current);
          } else {
            auto current = std::make_unique<GleDataSet>();
            current->record.componentCount = expected;
            current->record.points = static_cast<std::int8_t>(in.byte());
            current->record.kind = static_cast<std::int8_t>(in.byte());
            GETGLE(s, k, *current);
          }
        }
        break;
      }
      case 1: {
        const std::string_view bytes = in.part();
        (void)decodePureComponentRecord(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        replace(2, in.rest());
        FuzzSession f("");
        f.openBank(kBankVLE);
        for (std::int64_t n = -1; n <= 16; ++n) (void)PAS(*f.s, n);
        (void)PAS(*f.s, 1LL << 40);
        break;
      }
      case 2: {
        replace(5, in.rest());
        FuzzSession f("");
        RDPCN(f.s->files, f.s->componentList, f.s->console);
        break;
      }
      case 3: {
        replace(bankLines(kBankVLE), in.part());
        replace(3, in.part());
        FuzzSession f("");
        f.openBank(kBankVLE);
        for (int i = 0; i < 8 && !in.empty(); ++i) {
          (void)GETREF(f.s->files, f.s->console, static_cast<std::int16_t>(in.integer()));
        }
        for (std::int64_t n : {0LL, 1LL, 2LL, 3LL, -1LL, 1LL << 40}) (void)GETREF(f.s->files, f.s->console, n);
        break;
      }
      case 4: {
        replace(8, in.rest());
        FuzzSession f("");
        f.chooseDemoComponents();
        auto constants = std::make_unique<BankConstantTable>();
        GETPRP(*f.s, *constants);
        for (std::int64_t k = 0; k <= f.s->table.count + 1; ++k) {
          (void)CALVOL(*f.s, *constants, k, 1, 25.0);
          (void)CALVOL(*f.s, *constants, k, 2, -300.0);
        }
        for (std::int64_t variant = 0; variant <= 9; ++variant) (void)CHKVOL(*f.s, *constants, 4, variant, 12);
        break;
      }
      default: {
        const std::int64_t bank = selector - 8;
        const int first = bankLines(bank);
        replace(first + 3, in.part());
        replace(first + 1, in.part());
        if (bank != kBankACT) replace(first + 2, in.part());
        const bool fourBounds = bank == kBankVLE || bank == kBankLLE || bank == kBankGLE;
        std::string answers = fourBounds ? "\n\n\n\n" : "\n\n";
        std::string_view listing = in.rest();
        answers.append(listing.substr(0, 512));
        FuzzSession f(answers);
        f.chooseDemoComponents();
        f.openBank(bank);
        Session& s = *f.s;
        if (CHKOPN(s.files, s.bankCode, s.console) != 0) {
          std::int64_t count = 0;
          if (readPointerCount(s.files, count)) {
            switch (bank) {
              case kBankVLE: SRCVLE(s, count - 1); break;
              case kBankLLE: SRCLLE(s, count - 1); break;
              case kBankHE: SRCHE(s, count - 1); break;
              case kBankACT: SRCACT(s, count - 1); break;
              case kBankGLE: SRCGLE(s, count - 1); break;
              default: SRCCPE(s, count - 1); break;
            }
          }
          CLSBNK(s.files, useRecordOfBank(bank));
        }
        break;
      }
    }
  } catch (const RunEnd&) {
    // A stop text, the dead-loop guard, the end of the answers or a refused file: the run's own ends.
  }
  restoreWorkFiles(replaced);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Build the demo databank and its working copy before the first input.
  for (const auto& entry : std::filesystem::directory_iterator(tavril::fuzz::demoBankDirectory())) {
    tavril::fuzz::copyFile(entry.path().string(), workDirectory() + "/" + entry.path().filename().string());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavril::fuzz::InputParts in(data, size);
  const std::uint8_t selector = in.byte() % 15;
  runReaders(in, selector);
  return 0;
}
