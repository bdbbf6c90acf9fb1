#include "dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "encoding.h"
#include "model.h"

namespace bank {

namespace fs = std::filesystem;

namespace {

ByteVec readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  return ByteVec((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The records of a fixed-length file (a short last record reads as zeros past its end).
class Records {
 public:
  Records(ByteVec bytes, std::size_t len) : b_(std::move(bytes)), len_(len) {}
  std::int64_t count() const { return static_cast<std::int64_t>(b_.size() / len_); }
  ByteVec record(std::int64_t n) const {
    ByteVec r(len_, 0);
    if (n < 1) return r;
    std::size_t off = static_cast<std::size_t>(n - 1) * len_;
    for (std::size_t i = 0; i < len_ && off + i < b_.size(); ++i) r[i] = b_[off + i];
    return r;
  }
  const ByteVec& bytes() const { return b_; }

 private:
  ByteVec b_;
  std::size_t len_;
};

/// The data file's word stream; words past the file read as 0.
class WordStream {
 public:
  explicit WordStream(ByteVec b) : b_(std::move(b)) {}
  std::uint16_t word(std::int64_t w) const {
    if (w < 1) return 0;
    std::uint64_t rec = static_cast<std::uint64_t>(w - 1) / 256;
    std::uint64_t pos = static_cast<std::uint64_t>(w - 1) % 256;
    std::uint64_t off = rec * 2048 + pos * 2;
    if (off + 1 >= b_.size()) return 0;
    return static_cast<std::uint16_t>(b_[off] | (b_[off + 1] << 8));
  }
  /// Last word of the stream that the file holds.
  std::int64_t lastWord() const { return static_cast<std::int64_t>(b_.size() / 2048) * 256; }
  int tailFill() const { return b_.size() > 512 ? b_[512] : 0; }

 private:
  ByteVec b_;
};

/// Walks a block word by word as the builder wrote it.
class BlockReader {
 public:
  BlockReader(const WordStream& s, std::int64_t start) : s_(s), at_(start) {}
  std::uint64_t raw(int words) {
    std::uint64_t v = 0;
    for (int i = 0; i < words; ++i) v |= static_cast<std::uint64_t>(s_.word(at_++)) << (16 * i);
    return v;
  }
  std::int64_t i64() { return static_cast<std::int64_t>(raw(4)); }
  std::int64_t i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw(2))); }
  std::int64_t i16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw(1))); }
  void skip(int words) { at_ += words; }
  float real() { return std::bit_cast<float>(static_cast<std::uint32_t>(raw(2))); }
  float alignedReal() {
    if (at_ % 2 == 0) ++at_;
    return real();
  }
  std::int64_t at() const { return at_; }
  /// Words still in the file from here.
  std::int64_t left() const { return s_.lastWord() - at_ + 1; }

 private:
  const WordStream& s_;
  std::int64_t at_;
};

std::string quote(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

template <class T>
std::string real(T v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, p);
}

std::string constant(double v) { return v == kMissingConstant ? "~" : real(v); }

bool printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

std::string text(const std::string& raw, const std::string& where) {
  std::string s = trimRight(raw);
  if (!printable(s)) throw std::runtime_error(where + " holds characters the source format cannot show");
  return s;
}

/// How many components a system record names: its count when that fits, else its non-zero numbers.
std::size_t componentSlots(std::int64_t nc, const ByteVec& rec, std::size_t at, std::size_t room) {
  if (nc >= 1 && static_cast<std::size_t>(nc) <= room) return static_cast<std::size_t>(nc);
  std::size_t n = 0;
  while (n < room && takeI64(rec, at + 8 * n) != 0) ++n;
  return std::max<std::size_t>(n, 1);
}

class Dumper {
 public:
  explicit Dumper(const fs::path& dir) : dir_(dir) {
    std::ifstream nam(dir / "TAVRIL.NAM");
    if (!nam) throw std::runtime_error("cannot open " + (dir / "TAVRIL.NAM").string());
    std::string line;
    while (std::getline(nam, line)) names_.push_back(trimRight(line));
    if (names_.size() < 33) {
      throw std::runtime_error("name file " + (dir / "TAVRIL.NAM").string() + " has " + std::to_string(names_.size()) +
                               " lines, 33 are needed");
    }
  }

  std::string run() {
    o_ << "# Databank source dumped by tavril-bank from " << dir_.string() << "\n";
    components();
    properties();
    journals();
    const BankId order[] = {BankId::vle, BankId::lle, BankId::he, BankId::act, BankId::gle, BankId::cpe};
    const int firstLine[] = {10, 14, 18, 22, 26, 30};
    for (int i = 0; i < 6; ++i) databank(order[i], firstLine[i]);
    return o_.str();
  }

 private:
  fs::path file(int line) const { return dir_ / names_[static_cast<std::size_t>(line - 1)]; }

  void components() {
    std::ifstream in(file(5), std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    highest_ = static_cast<std::int64_t>(lines.size());
    Records pure(readAll(file(2)), 1056);
    std::int64_t pureCount = takeI64(pure.record(1), 0) - 1;
    o_ << "components:\n";
    for (std::int64_t k = 1; k <= highest_; ++k) {
      std::string line = lines[static_cast<std::size_t>(k - 1)];
      if (line.size() > 92) throw std::runtime_error("component list line " + std::to_string(k) + " is longer than 92 columns");
      line.resize(92, ' ');
      std::string where = "component list line " + std::to_string(k);
      std::int64_t number = 0;
      if (!readFieldI(line.substr(0, 5), number)) throw std::runtime_error(where + " has no whole number in columns 1-5");
      o_ << "  - ddb: " << k << "\n";
      if (number != 0) o_ << "    number: " << number << "\n";
      field("alias", text(line.substr(5, 16), where));
      field("formula", text(line.substr(21, 12), where));
      field("cas", text(line.substr(33, 11), where));
      field("name", text(line.substr(44, 48), where));
      if (k > pureCount) continue;
      ByteVec r = pure.record(1 + k);
      std::string pw = "pure-component record of DDB number " + std::to_string(k);
      field("text1", text(takeText(r, 0, 48), pw));
      field("text2", text(takeText(r, 48, 48), pw));
      number8("mw", takeF64(r, 148));
      number8("tc", takeF64(r, 252));
      number8("pc", takeF64(r, 260));
      number8("vc", takeF64(r, 268));
      number8("omega", takeF64(r, 276));
      number8("mup", takeF64(r, 332));
      number8("gmuqr", takeF64(r, 172));
      number8("gmuqq", takeF64(r, 180));
      antoine("antoine1", r, 108, 132);
      antoine("antoine2", r, 292, 316);
    }
    if (pureCount != highest_) o_ << "pure_count: " << pureCount << "\n";
  }

  void field(const char* key, const std::string& v) {
    if (!v.empty()) o_ << "    " << key << ": " << quote(v) << "\n";
  }
  void number8(const char* key, double v) {
    if (v != 0 || std::signbit(v)) o_ << "    " << key << ": " << real(v) << "\n";
  }
  void antoine(const char* key, const ByteVec& r, std::size_t reals, std::size_t ints) {
    double a = takeF64(r, reals), b = takeF64(r, reals + 8), c = takeF64(r, reals + 16);
    std::int64_t lo = takeI64(r, ints), hi = takeI64(r, ints + 8);
    if (a == 0 && b == 0 && c == 0 && lo == 0 && hi == 0 && !std::signbit(a) && !std::signbit(b) && !std::signbit(c)) return;
    o_ << "    " << key << ": {a: " << real(a) << ", b: " << real(b) << ", c: " << real(c) << ", tmin: " << lo
       << ", tmax: " << hi << "}\n";
  }

  void properties() {
    Records f(readAll(file(8)), 3360);
    if (f.count() == 0) return;
    std::int64_t r = takeI64(f.record(1), 80);
    std::int64_t e = takeI64(f.record(r), 0);
    if (r < 1 || e < 0 || e > 1000000) throw std::runtime_error("component property file has a damaged directory");
    if (e == 0) return;
    o_ << "properties:\n";
    for (std::int64_t i = 0; i < e; ++i) {
      std::string name;
      for (std::int64_t j = 0; j < 3; ++j) {
        std::int64_t s = 11 * i + j;
        std::int64_t rec = r, w = 10 + s;
        if (s >= 201) {
          rec = r + 1 + (s - 201) / 210;
          w = 1 + (s - 201) % 210;
        }
        name += takeText(f.record(rec), static_cast<std::size_t>(8 * (w - 1)), 4);
      }
      ByteVec p = f.record(7 * (i + 1) - 5);
      o_ << "  - {name: " << quote(text(name, "component property file entry " + std::to_string(i + 1)))
         << ", mw: " << constant(takeF64(p, 16)) << ", tc: " << constant(takeF64(p, 40))
         << ", pc: " << constant(takeF64(p, 64)) << ", vc: " << constant(takeF64(p, 88))
         << ", zc: " << constant(takeF64(p, 112)) << ", zra: " << constant(takeF64(p, 640)) << "}\n";
    }
  }

  /// Entries of a reference or journal file: record 10 + n for n = 1 .. the last record present.
  template <class Emit>
  std::int64_t textEntries(const fs::path& p, std::size_t len, Emit emit) {
    ByteVec b = readAll(p);
    std::int64_t records = static_cast<std::int64_t>(b.size() / len);
    std::int64_t count = 0;
    std::string head = takeText(b, 9 * len, len);
    readFieldI(head.substr(0, 5), count);
    for (std::int64_t n = 1; n <= records - 10; ++n) {
      std::string rec = takeText(b, static_cast<std::size_t>(9 + n) * len, len);
      emit(n, rec, n == records - 10);
    }
    return count;
  }

  void journals() {
    std::int64_t last = 0;
    bool any = false;
    std::ostringstream list;
    std::int64_t count = textEntries(file(3), 72, [&](std::int64_t n, const std::string& rec, bool isLast) {
      std::int64_t len = 0;
      std::string where = "journal entry " + std::to_string(n);
      if (!readFieldI(rec.substr(0, 2), len)) throw std::runtime_error(where + " has no whole number in columns 1-2");
      std::string name = text(rec.substr(2, 70), where);
      if (len == 0 && name.empty() && !isLast) return;
      any = true;
      last = n;
      list << "  - {number: " << n << ", name: " << quote(name);
      if (len != static_cast<std::int64_t>(name.size())) list << ", length: " << len;
      list << "}\n";
    });
    if (any) o_ << "journals:\n" << list.str();
    if (count != last + 1) o_ << "journal_count: " << count << "\n";
  }

  void databank(BankId id, int firstLine) {
    fs::path sysPath = file(firstLine + 3);
    if (!fs::exists(sysPath)) return;
    std::string key = bankKey(id);
    o_ << key << ":\n";
    // References.
    std::int64_t last = 0;
    bool any = false;
    std::ostringstream list;
    std::int64_t refCount = textEntries(file(firstLine), 76, [&](std::int64_t n, const std::string& rec, bool isLast) {
      std::int64_t journal = 0;
      std::string where = key + " reference entry " + std::to_string(n);
      if (!readFieldI(rec.substr(0, 3), journal)) throw std::runtime_error(where + " has no whole number in columns 1-3");
      std::string t = text(rec.substr(3, 73), where);
      if (journal == 0 && t.empty() && !isLast) return;
      any = true;
      last = n;
      list << "    - {number: " << n << ", journal: " << journal << ", text: " << quote(t) << "}\n";
    });
    if (any) o_ << "  references:\n" << list.str();
    if (refCount != last + 1) o_ << "  reference_count: " << refCount << "\n";
    Records sys(readAll(sysPath), systemRecordLength(id));
    Records ptr(readAll(file(firstLine + 1)), 16);
    std::int64_t n = sys.count();
    std::int64_t count = takeI64(ptr.record(9), 0);
    if (count != n + 1) o_ << "  count: " << count << "\n";
    if (id == BankId::act) {
      actDatasets(sys, ptr);
      return;
    }
    WordStream data(readAll(file(firstLine + 2)));
    if (data.tailFill() != 0) o_ << "  tail_fill: " << data.tailFill() << "\n";
    if (n == 0) return;
    o_ << "  datasets:\n";
    std::int64_t next = 1;
    for (std::int64_t k = 1; k <= n; ++k) {
      ByteVec rec = sys.record(k);
      std::int64_t p = takeI64(ptr.record(10 + k), 0);
      std::int64_t expected = next;
      if (id == BankId::lle && expected % 2 == 0) ++expected;
      std::ostringstream d;
      std::int64_t end = dataset(id, rec, data, p, d);
      if (p != expected) d << "      pointer: " << p << "\n";
      if (p > 0) next = std::max(next, end);
      std::string s = d.str();
      s[4] = '-';
      o_ << s;
    }
  }

  static void overrides(std::ostringstream& d, const char* key, const std::vector<std::pair<const char*, std::int64_t>>& v) {
    if (v.empty()) return;
    d << "      " << key << ": {";
    for (std::size_t i = 0; i < v.size(); ++i) d << (i ? ", " : "") << v[i].first << ": " << v[i].second;
    d << "}\n";
  }

  static void componentsLine(std::ostringstream& d, const ByteVec& rec, std::size_t at, std::size_t c) {
    d << "      components: [";
    for (std::size_t i = 0; i < c; ++i) d << (i ? ", " : "") << takeI64(rec, at + 8 * i);
    d << "]\n";
  }

  static void realPoints(std::ostringstream& d, const std::vector<std::vector<float>>& pts) {
    if (pts.empty()) {
      d << "      points: []\n";
      return;
    }
    d << "      points:\n";
    for (const auto& p : pts) {
      d << "        - [";
      for (std::size_t i = 0; i < p.size(); ++i) d << (i ? ", " : "") << real(p[i]);
      d << "]\n";
    }
  }

  /// Points in a block: the smaller of the two counts, and no more than the file holds.
  static std::int64_t pointsToRead(std::int64_t sysPoints, std::int64_t headerPoints, std::int64_t wordsPerPoint,
                                   std::int64_t wordsLeft) {
    std::int64_t m = std::min(sysPoints, headerPoints);
    if (m < 0) m = std::max<std::int64_t>(0, std::max(sysPoints, headerPoints));
    if (wordsPerPoint > 0) m = std::min(m, std::max<std::int64_t>(0, wordsLeft / wordsPerPoint));
    return m;
  }

  /// Writes one data set (with "    " where its "-" goes); returns the word after its block.
  std::int64_t dataset(BankId id, const ByteVec& rec, const WordStream& data, std::int64_t p, std::ostringstream& d) {
    std::vector<std::pair<const char*, std::int64_t>> hdr, sysv;
    std::vector<std::vector<float>> pts;
    BlockReader b(data, p > 0 ? p : 1);
    const bool block = p > 0;
    switch (id) {
      case BankId::vle: {
        std::int64_t nc = takeI64(rec, 0), kind = takeI64(rec, 8), np = takeI64(rec, 16);
        std::size_t c = componentSlots(nc, rec, 40, 7);
        componentsLine(d, rec, 40, c);
        d << "      kind: " << kind << "\n";
        if (double f = takeF64(rec, 32); f != 0 || std::signbit(f)) d << "      fixed: " << real(f) << "\n";
        if (std::int64_t r = takeI64(rec, 24)) d << "      reference: " << r << "\n";
        std::int64_t m = 0;
        if (block) {
          std::int64_t hnc = b.i64(), hkind = b.i64(), hnp = b.i32();
          std::int64_t per = static_cast<std::int64_t>(2 * (c - 1) + 1 + (kind == 9 ? 1 : 0));
          m = pointsToRead(np, hnp, 2 * per, b.left());
          for (std::int64_t i = 0; i < m; ++i) {
            std::vector<float> v;
            for (std::int64_t j = 0; j < per; ++j) v.push_back(b.alignedReal());
            pts.push_back(std::move(v));
          }
          if (hnc != static_cast<std::int64_t>(c)) hdr.push_back({"nc", hnc});
          if (hkind != kind) hdr.push_back({"kind", hkind});
          if (hnp != m) hdr.push_back({"points", hnp});
        }
        if (nc != static_cast<std::int64_t>(c)) sysv.push_back({"nc", nc});
        if (np != m) sysv.push_back({"points", np});
        realPoints(d, pts);
        break;
      }
      case BankId::he:
      case BankId::cpe: {
        std::int64_t nc = takeI64(rec, 0), np = takeI64(rec, 16), ref = takeI64(rec, 24);
        std::size_t c = componentSlots(nc, rec, 56, 9);
        componentsLine(d, rec, 56, c);
        if (double t = takeF64(rec, 32); t != 0 || std::signbit(t)) d << "      temperature: " << real(t) << "\n";
        if (double pr = takeF64(rec, 40); pr != 0 || std::signbit(pr)) d << "      pressure: " << real(pr) << "\n";
        if (std::int64_t kind = takeI64(rec, 48)) d << "      kind: " << kind << "\n";
        if (ref) d << "      reference: " << ref << "\n";
        std::int64_t m = 0;
        if (block) {
          std::int64_t hnc = b.i64();
          b.i64();
          std::int64_t hnp = b.i64(), href = b.i32();
          std::int64_t per = static_cast<std::int64_t>(c);
          m = pointsToRead(np, hnp, 2 * per, b.left());
          for (std::int64_t i = 0; i < m; ++i) {
            std::vector<float> v;
            for (std::int64_t j = 0; j < per; ++j) v.push_back(b.alignedReal());
            pts.push_back(std::move(v));
          }
          if (hnc != static_cast<std::int64_t>(c)) hdr.push_back({"nc", hnc});
          if (hnp != m) hdr.push_back({"points", hnp});
          if (href != static_cast<std::int32_t>(ref)) hdr.push_back({"reference", href});
        }
        if (nc != static_cast<std::int64_t>(c)) sysv.push_back({"nc", nc});
        if (np != m) sysv.push_back({"points", np});
        realPoints(d, pts);
        break;
      }
      case BankId::gle: {
        std::int64_t nc = takeI64(rec, 0), ngas = takeI64(rec, 8), np = takeI64(rec, 16);
        std::int64_t kind = takeI64(rec, 24), quantity = takeI64(rec, 32);
        std::size_t c = componentSlots(nc, rec, 104, 7);
        componentsLine(d, rec, 104, c);
        d << "      kind: " << kind << "\n";
        if (quantity) d << "      quantity: " << quantity << "\n";
        if (std::int64_t u = takeI64(rec, 40)) d << "      punit: " << u << "\n";
        if (std::int64_t u = takeI64(rec, 48)) d << "      tunit: " << u << "\n";
        if (double f = takeF64(rec, 64); f != 0 || std::signbit(f)) d << "      fixed: " << real(f) << "\n";
        if (ngas != 1) d << "      ngas: " << ngas << "\n";
        if (std::int64_t r = takeI64(rec, 96)) d << "      reference: " << r << "\n";
        std::int64_t m = 0;
        if (block) {
          std::int64_t hnc = b.i64(), hngas = b.i64(), hnp = b.i64(), hkind = b.i64(), hq = b.i64();
          std::int64_t variant = ((kind % 10) + 10) % 10;
          std::int64_t per = 1 + static_cast<std::int64_t>(c - 1) * ((variant == 2 || variant == 3) ? 2 : 1);
          m = pointsToRead(np, hnp, 2 * per, b.left());
          for (std::int64_t i = 0; i < m; ++i) {
            std::vector<float> v;
            for (std::int64_t j = 0; j < per; ++j) v.push_back(b.alignedReal());
            pts.push_back(std::move(v));
          }
          if (hnc != static_cast<std::int64_t>(c)) hdr.push_back({"nc", hnc});
          if (hngas != ngas) hdr.push_back({"ngas", hngas});
          if (hnp != m) hdr.push_back({"points", hnp});
          if (hkind != kind) hdr.push_back({"kind", hkind});
          if (hq != quantity) hdr.push_back({"quantity", hq});
        }
        if (nc != static_cast<std::int64_t>(c)) sysv.push_back({"nc", nc});
        if (np != m) sysv.push_back({"points", np});
        realPoints(d, pts);
        break;
      }
      case BankId::lle: {
        std::int64_t nc = takeI64(rec, 0), np = takeI64(rec, 8), phases = takeI64(rec, 16);
        std::size_t c = componentSlots(nc, rec, 48, 5);
        componentsLine(d, rec, 48, c);
        if (std::int64_t r = takeI64(rec, 24)) d << "      reference: " << r << "\n";
        if (double pr = takeF64(rec, 32); pr != 0 || std::signbit(pr)) d << "      pressure: " << real(pr) << "\n";
        DataSet ds;
        std::int64_t slots = phases;
        std::int64_t m = 0;
        std::ostringstream pl;
        if (block) {
          std::int64_t hnc = b.i64(), hnp = b.i64(), hslots = b.i64();
          slots = std::clamp<std::int64_t>(hslots, 0, 16);
          m = pointsToRead(np, hnp, 4, b.left());
          for (std::int64_t i = 0; i < m; ++i) {
            LlePoint lp;
            lp.mask = b.i16();
            b.skip(1);
            lp.t = b.real();
            int present = c > 1 ? llePhasesPresent(lp.mask, slots) : 0;
            pl << "        - {mask: " << lp.mask << ", t: " << real(lp.t);
            if (present > 0) {
              pl << ", phases: [";
              for (int q = 0; q < present; ++q) {
                pl << (q ? ", " : "") << "[";
                for (std::size_t j = 0; j + 1 < c; ++j) pl << (j ? ", " : "") << real(b.real());
                pl << "]";
              }
              pl << "]";
            }
            pl << "}\n";
            ds.llePoints.push_back(lp);
          }
          if (hnc != static_cast<std::int64_t>(c)) hdr.push_back({"nc", hnc});
          if (hnp != m) hdr.push_back({"points", hnp});
          if (hslots != slots) hdr.push_back({"nphase", hslots});
        }
        if (slots != lleSlots(ds)) d << "      nphase: " << slots << "\n";
        if (nc != static_cast<std::int64_t>(c)) sysv.push_back({"nc", nc});
        if (np != m) sysv.push_back({"points", np});
        if (phases != slots) sysv.push_back({"phases", phases});
        if (m == 0) {
          d << "      points: []\n";
        } else {
          d << "      points:\n" << pl.str();
        }
        break;
      }
      case BankId::act: break;
    }
    overrides(d, "header", hdr);
    overrides(d, "system", sysv);
    return b.at();
  }

  void actDatasets(const Records& sys, const Records& ptr) {
    std::int64_t n = sys.count();
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> expected;
    if (n > 0) o_ << "  datasets:\n";
    for (std::int64_t l = 1; l <= n; ++l) {
      ByteVec r = sys.record(l);
      std::int64_t c1 = takeI64(r, 0);
      o_ << "    - {components: [" << c1 << ", " << takeI64(r, 8) << "], reference: " << takeI64(r, 16)
         << ", t: " << real(takeF64(r, 24)) << ", gamma: " << real(takeF64(r, 32));
      if (std::int64_t code = takeI64(r, 40)) o_ << ", code: " << code;
      if (std::int64_t extra = takeI64(r, 48)) o_ << ", extra: " << extra;
      o_ << "}\n";
      auto& e = expected[c1];
      if (e.first == 0) e.first = l;
      e.second = l;
    }
    std::int64_t slots = ptr.count() - 10;
    std::ostringstream list;
    for (std::int64_t j = 1; j <= slots; ++j) {
      ByteVec r = ptr.record(10 + j);
      std::pair<std::int64_t, std::int64_t> have{takeI64(r, 0), takeI64(r, 8)};
      auto it = expected.find(j);
      std::pair<std::int64_t, std::int64_t> want = it == expected.end() ? std::pair<std::int64_t, std::int64_t>{0, 0} : it->second;
      if (have != want || j > highest_) {
        list << "    - {ddb: " << j << ", first: " << have.first << ", last: " << have.second << "}\n";
      }
    }
    if (!list.str().empty()) o_ << "  pointers:\n" << list.str();
  }

  fs::path dir_;
  std::vector<std::string> names_;
  std::int64_t highest_ = 0;
  std::ostringstream o_;
};

}  // namespace

std::string dumpDirectory(const fs::path& dir) { return Dumper(dir).run(); }

}  // namespace bank
