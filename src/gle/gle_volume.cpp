// Pure-component molecular weights and liquid volumes for the GLE conversions: the component property
// file's constants, with the DDB constants of the session component table as fall-back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "databank/support.h"
#include "gle/gle.h"
#include "layout/layout.h"
#include "state/session.h"

namespace tavril {

namespace {

/// Words of a property-file record that belong to the directory stream.
constexpr std::int64_t kDirectoryWordsPerRecord = 210;
/// The stream begins at this word (from 1) of the directory's first record.
constexpr std::int64_t kDirectoryFirstWord = 10;
constexpr std::int64_t kEntryWords = 11;

bool isMissing(double value) { return value >= kMissingConstant; }

/// The first four bytes of a directory word: four characters of a component name.
std::string nameCharacters(std::uint64_t word) {
  std::string text(4, ' ');
  for (std::size_t i = 0; i < 4; ++i) text[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
  return text;
}

/// Reads the directory stream word by word, one record of 210 words at a time.
class DirectoryStream {
 public:
  DirectoryStream(RecordFile& file, std::int64_t firstRecord) : file_(file), firstRecord_(firstRecord) {}

  /// Word p (from 0) of the stream.
  std::uint64_t word(std::int64_t p) {
    std::int64_t record = firstRecord_;
    std::int64_t index = kDirectoryFirstWord - 1 + p;
    if (index >= kDirectoryWordsPerRecord) {
      const std::int64_t beyond = index - kDirectoryWordsPerRecord;
      record += 1 + beyond / kDirectoryWordsPerRecord;
      index = beyond % kDirectoryWordsPerRecord;
    }
    if (record != loaded_) {
      DMS_READDR(file_, std::span<std::uint64_t>(words_), kDirectoryWordsPerRecord, record, 0);
      loaded_ = record;
    }
    return words_[static_cast<std::size_t>(index)];
  }

  /// Number of whole entries whose words lie in the first `records` records of the file.
  std::int64_t entriesWithin(std::int64_t records) const {
    if (records < firstRecord_) return 0;
    const std::int64_t words =
        (kDirectoryWordsPerRecord - kDirectoryFirstWord + 1) + (records - firstRecord_) * kDirectoryWordsPerRecord;
    return words / kEntryWords;
  }

 private:
  RecordFile& file_;
  std::int64_t firstRecord_;
  std::int64_t loaded_ = 0;
  std::array<std::uint64_t, kDirectoryWordsPerRecord> words_{};
};

}  // namespace

void GETPRP(Session& s, BankConstantTable& constants) {
  static const Layout kNoDirectory("1X,'* COMPONENT PROPERTY FILE HAS NO DIRECTORY; ITS CONSTANTS ARE NOT USED'");
  static const Layout kDirectoryEnds(
      "1X,'* COMPONENT PROPERTY FILE ENDS AT RECORD ',I7,'; LATER DIRECTORY ENTRIES ARE NOT READ'");
  static const Layout kNoRecord("1X,'* COMPONENT PROPERTY FILE HAS NO RECORD ',I7,' FOR ',A12,'; IT IS NOT USED'");

  constants.fill(BankConstants{});
  const std::int64_t slots = std::min<std::int64_t>(s.table.count, ComponentTable::kMaxSlots);
  std::array<std::int64_t, ComponentTable::kMaxSlots + 1> entry{};  // entry number found per slot

  // The file stays open for the whole session, so that a later GLE search reads it again.
  RecordFile& file = s.propertyFile;
  const std::int64_t records = file.isOpen() ? file.recordCount() : 0;
  if (records == 0 || slots < 1) return;  // no file: every constant is missing

  std::array<std::uint64_t, kDirectoryWordsPerRecord> first{};
  DMS_READDR(file, std::span<std::uint64_t>(first), kDirectoryWordsPerRecord, 1, 0);
  const auto directory = static_cast<std::int64_t>(first[10]);
  if (directory < 1 || directory > records) {
    s.console.write(kNoDirectory);
    return;
  }
  std::array<std::uint64_t, 1> count{};
  DMS_READDR(file, std::span<std::uint64_t>(count), 1, directory, 0);
  std::int64_t entries = static_cast<std::int64_t>(count[0]);
  if (entries < 0) {
    s.console.write(kNoDirectory);
    return;
  }
  DirectoryStream stream(file, directory);
  // The count is only believed as far as the file holds entries.
  const std::int64_t held = stream.entriesWithin(records);
  if (entries > held) {
    s.console.write(kDirectoryEnds, {records});
    entries = held;
  }

  std::vector<std::string> aliases(static_cast<std::size_t>(slots) + 1);
  for (std::int64_t k = 1; k <= slots; ++k) {
    std::string alias = s.table.slot(k).alias.substr(0, 12);
    alias.resize(12, ' ');
    aliases[static_cast<std::size_t>(k)] = alias;
  }
  // Stop as soon as every slot has an entry; a later entry of the same name replaces an earlier one.
  std::int64_t slotsFound = 0;
  for (std::int64_t e = 1; e <= entries && slotsFound < slots; ++e) {
    const std::int64_t p = kEntryWords * (e - 1);
    const std::string name = nameCharacters(stream.word(p)) + nameCharacters(stream.word(p + 1)) +
                             nameCharacters(stream.word(p + 2));
    for (std::int64_t k = 1; k <= slots; ++k) {
      if (aliases[static_cast<std::size_t>(k)] != name) continue;
      if (entry[static_cast<std::size_t>(k)] == 0) ++slotsFound;
      entry[static_cast<std::size_t>(k)] = e;
    }
  }

  std::array<double, 105> words{};
  for (std::int64_t k = 1; k <= slots; ++k) {
    const std::int64_t e = entry[static_cast<std::size_t>(k)];
    if (e == 0) continue;
    const std::int64_t record = 7 * e - 5;
    if (record > records) {
      s.console.write(kNoRecord, {record, aliases[static_cast<std::size_t>(k)]});
      continue;
    }
    DMS_READDR(file, std::span<double>(words), 105, record, 1);
    BankConstants& c = constants[static_cast<std::size_t>(k)];
    c.mw = words[2];
    c.tc = words[5];
    c.pc = words[8];
    c.vc = words[11];
    c.zc = words[14];
    c.zra = words[80];
  }
}

VolumeResult CALVOL(const Session& s, const BankConstantTable& constants, std::int64_t k, std::int64_t mode, double t) {
  VolumeResult result;
  // A slot outside the table has neither bank nor DDB constants.
  if (k < 1 || k > ComponentTable::kMaxSlots) return result;
  const BankConstants& bank = constants[static_cast<std::size_t>(k)];
  const PureComponentRecord& ddb = s.table.slot(k).pure;
  result.weight = isMissing(bank.mw) ? ddb.mw : bank.mw;
  if (mode == 2) return result;

  double z = isMissing(bank.zra) ? bank.zc : bank.zra;
  double tc = bank.tc;
  double pc = bank.pc;
  double vc = bank.vc;
  if (isMissing(tc) || isMissing(pc) || isMissing(z)) {
    if (isMissing(tc)) tc = ddb.tc;
    if (isMissing(pc)) pc = ddb.pc * 101325.0;
    if (isMissing(vc)) vc = ddb.vc * 0.0010000000474974513;
    if (tc <= 0 || pc <= 0 || vc <= 0) return result;
    z = vc * pc / (8314.32421875 * tc);
  }
  const double tr = (t + kGleCelsiusZero) / tc;
  double exponent = 1.0;
  if (tr <= 1.0) exponent = 1.0 + std::pow(1.0 - tr, 0.2857142984867096);
  result.volume = tc * 8314.2998046875 * std::pow(z, exponent) / pc;
  return result;
}

std::int64_t CHKVOL(const Session& s, const BankConstantTable& constants, std::int64_t count, std::int64_t variant,
                    std::int64_t quantity) {
  static constexpr std::array<std::int64_t, 7> kVolumeCodes{30, 31, 50, 51, 52, 62, 63};
  const bool volumeCode = std::find(kVolumeCodes.begin(), kVolumeCodes.end(), quantity) != kVolumeCodes.end();
  if (!volumeCode && variant != 8 && variant != 9) return 0;
  for (std::int64_t j = 1; j <= count && j <= 100; ++j) {
    const std::int64_t k = s.slotMap[static_cast<std::size_t>(j)];
    if (k < 1 || k > ComponentTable::kMaxSlots) return -1;
    const BankConstants& bank = constants[static_cast<std::size_t>(k)];
    const PureComponentRecord& ddb = s.table.slot(k).pure;
    if (isMissing(bank.tc) && ddb.tc <= 0) return -1;
    if (isMissing(bank.pc) && ddb.pc <= 0) return -1;
    if (isMissing(bank.zc) && isMissing(bank.zra) && ddb.vc <= 0) return -1;
  }
  return 0;
}

}  // namespace tavril
