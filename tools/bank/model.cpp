/*
 * Answers questions about the databank's file layout (names, record lengths, reals per point) and
 * does the small computations on data sets and fixed-width fields that go with it. For LLE two
 * functions work as a pair: lleSlots settles the number of phase slots for the whole data set, and
 * llePhasesPresent then counts the bits of one point's mask within them. Apart from the name list,
 * which is built once on first use, nothing is kept between calls.
 */
#include "model.h"

#include <bit>

#include "encoding.h"

namespace bank {

const char* bankKey(BankId id) {
  switch (id) {
    case BankId::vle: return "vle";
    case BankId::lle: return "lle";
    case BankId::he: return "he";
    case BankId::act: return "act";
    case BankId::gle: return "gle";
    case BankId::cpe: return "cpe";
  }
  return "";
}

std::size_t systemRecordLength(BankId id) {
  switch (id) {
    case BankId::vle: return 96;
    case BankId::lle: return 112;
    case BankId::he: return 128;
    case BankId::act: return 80;
    case BankId::gle: return 160;
    case BankId::cpe: return 128;
  }
  return 0;
}

const std::vector<std::string>& nameFileLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> v = {"unused",      "pure.dat",    "journal.dat", "aux.txt",
                                  "complist.txt", "drs.inp",    "scratch.tmp", "cmpprop.dat",
                                  "tavril.log"};
    // Nine fixed names come first, then four files for each of six databanks: 9 + 6 * 4 = 33.
    for (const char* b : {"vle", "lle", "he", "act", "gle", "cpe"}) {
      for (const char* e : {".ref", ".ptr", ".dat", ".sys"}) v.push_back(std::string(b) + e);
    }
    return v;
  }();
  return lines;
}

std::size_t recordLengthOf(const std::string& file) {
  if (file == "pure.dat") return 1056;
  if (file == "journal.dat") return 72;
  if (file == "cmpprop.dat") return 3360;
  if (file == "complist.txt" || file == "aux.txt" || file == "TAVRIL.NAM") return 0;
  for (BankId id : kAllBanks) {
    std::string k = bankKey(id);
    if (file == k + ".ref") return 76;
    if (file == k + ".ptr") return 16;
    // act.dat is left out and falls through to 0, as a file without records.
    if (file == k + ".dat" && id != BankId::act) return 2048;
    if (file == k + ".sys") return systemRecordLength(id);
  }
  return 0;
}

std::size_t valuesPerPoint(BankId id, const DataSet& d) {
  std::size_t c = d.components.size();
  std::size_t beside = c > 0 ? c - 1 : 0;
  switch (id) {
    // Three components give 2 * 2 + 1 = 5 reals, or 6 for kind 9.
    case BankId::vle: return 2 * beside + 1 + (d.kind == 9 ? 1 : 0);
    case BankId::he:
    case BankId::cpe: return beside + 1;
    case BankId::gle: {
      // The second modulo keeps the digit from 0 to 9 for negative kinds too: -7 gives -7, then 3.
      std::int64_t variant = ((d.kind % 10) + 10) % 10;
      return 1 + beside * ((variant == 2 || variant == 3) ? 2 : 1);
    }
    default: return 0;
  }
}

std::int64_t lleSlots(const DataSet& d) {
  if (d.nphase >= 0) return d.nphase;
  std::int64_t slots = 0;
  for (const LlePoint& p : d.llePoints) {
    // The highest set bit decides: mask 5 (binary 101) needs 3 slots. Zero and negative masks do
    // not count, and if no mask counts the result is 2.
    if (p.mask > 0) slots = std::max<std::int64_t>(slots, std::bit_width(static_cast<std::uint64_t>(p.mask)));
  }
  return slots == 0 ? 2 : slots;
}

int llePhasesPresent(std::int64_t mask, std::int64_t slots) {
  // The mask is a 16-bit word in the block; its bits are what the reader sees.
  std::uint16_t m = static_cast<std::uint16_t>(static_cast<std::int16_t>(mask));
  int n = 0;
  for (std::int64_t b = 0; b < slots && b < 16; ++b) n += (m >> b) & 1;
  return n;
}

bool readFieldI(std::string_view field, std::int64_t& out) {
  std::string digits;
  for (char ch : field) {
    // Blanks are dropped wherever they stand, so "1 2" reads as 12, and a field of blanks is 0 and
    // no failure.
    if (ch != ' ') digits.push_back(ch);
  }
  out = 0;
  if (digits.empty()) return true;
  std::size_t i = 0;
  bool neg = false;
  if (digits[0] == '-' || digits[0] == '+') {
    neg = digits[0] == '-';
    i = 1;
  }
  if (i == digits.size()) return false;
  std::int64_t v = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    v = v * 10 + (digits[i] - '0');
    // Testing after each digit keeps v far below the 64-bit limit before the next multiplication.
    // On failure `out` stays 0.
    if (v > 1000000000000LL) return false;
  }
  out = neg ? -v : v;
  return true;
}

}  // namespace bank
