#include "dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "check.h"
#include "encoding.h"
#include "model.h"
#include "source_text.h"
#include "writer.h"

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

bool printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

std::string text(const std::string& raw, const std::string& where) {
  std::string s = trimRight(raw);
  if (!printable(s)) throw std::runtime_error(where + " holds characters the source format cannot show");
  return s;
}

/// How many components a system record names: the builder writes exactly the data set's DDB numbers
/// (all of them at least 1) and zeros after them, whatever count the record states.
std::size_t componentSlots(const ByteVec& rec, std::size_t at, std::size_t room) {
  std::size_t n = 0;
  while (n < room && takeI64(rec, at + 8 * n) != 0) ++n;
  return std::max<std::size_t>(n, 1);
}

/// Reads a databank directory into the model, keeping overrides only where the files differ from what
/// the defaults would give.
class Reader {
 public:
  Reader(const fs::path& dir, bool anyText) : dir_(dir), anyText_(anyText), names_(readNameFile(dir)) {}

  Source run() {
    components();
    properties();
    journals();
    const BankId order[] = {BankId::vle, BankId::lle, BankId::he, BankId::act, BankId::gle, BankId::cpe};
    const int firstLine[] = {10, 14, 18, 22, 26, 30};
    for (int i = 0; i < 6; ++i) databank(order[i], firstLine[i]);
    return std::move(src_);
  }

 private:
  fs::path file(int line) const { return dir_ / names_[static_cast<std::size_t>(line - 1)]; }
  /// A text field: refused when a source could not show it, unless any text is wanted.
  std::string text(const std::string& raw, const std::string& where) const {
    return anyText_ ? trimRight(raw) : bank::text(raw, where);
  }

  void components() {
    std::ifstream in(file(5), std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    highest_ = static_cast<std::int64_t>(lines.size());
    Records pure(readAll(file(2)), 1056);
    std::int64_t pureCount = takeI64(pure.record(1), 0) - 1;
    for (std::int64_t k = 1; k <= highest_; ++k) {
      std::string line = lines[static_cast<std::size_t>(k - 1)];
      if (line.size() > 92) throw std::runtime_error("component list line " + std::to_string(k) + " is longer than 92 columns");
      line.resize(92, ' ');
      std::string where = "component list line " + std::to_string(k);
      Component c;
      c.ddb = k;
      if (!readFieldI(line.substr(0, 5), c.number)) throw std::runtime_error(where + " has no whole number in columns 1-5");
      c.alias = text(line.substr(5, 16), where);
      c.formula = text(line.substr(21, 12), where);
      c.cas = text(line.substr(33, 11), where);
      c.name = text(line.substr(44, 48), where);
      if (k <= pureCount) {
        ByteVec r = pure.record(1 + k);
        std::string pw = "pure-component record of DDB number " + std::to_string(k);
        c.text1 = text(takeText(r, 0, 48), pw);
        c.text2 = text(takeText(r, 48, 48), pw);
        c.mw = takeF64(r, 148);
        c.tc = takeF64(r, 252);
        c.pc = takeF64(r, 260);
        c.vc = takeF64(r, 268);
        c.omega = takeF64(r, 276);
        c.mup = takeF64(r, 332);
        c.gmuqr = takeF64(r, 172);
        c.gmuqq = takeF64(r, 180);
        c.set1 = antoine(r, 108, 132);
        c.set2 = antoine(r, 292, 316);
      }
      src_.components.push_back(std::move(c));
    }
    if (pureCount != highest_) src_.pureCount = pureCount;
  }

  static AntoineSet antoine(const ByteVec& r, std::size_t reals, std::size_t ints) {
    AntoineSet a;
    a.a = takeF64(r, reals);
    a.b = takeF64(r, reals + 8);
    a.c = takeF64(r, reals + 16);
    a.tmin = takeI64(r, ints);
    a.tmax = takeI64(r, ints + 8);
    return a;
  }

  void properties() {
    Records f(readAll(file(8)), 3360);
    if (f.count() == 0) return;
    std::int64_t r = takeI64(f.record(1), 80);
    std::int64_t e = takeI64(f.record(r), 0);
    if (r < 1 || e < 0 || e > 1000000) throw std::runtime_error("component property file has a damaged directory");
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
      PropertyEntry entry;
      entry.name = text(name, "component property file entry " + std::to_string(i + 1));
      entry.mw = takeF64(p, 16);
      entry.tc = takeF64(p, 40);
      entry.pc = takeF64(p, 64);
      entry.vc = takeF64(p, 88);
      entry.zc = takeF64(p, 112);
      entry.zra = takeF64(p, 640);
      src_.properties.push_back(std::move(entry));
    }
  }

  /// Entries of a reference or journal file: record 10 + n for n = 1 .. the last record present.
  template <class Take>
  std::int64_t textEntries(const fs::path& p, std::size_t len, Take take) {
    ByteVec b = readAll(p);
    std::int64_t records = static_cast<std::int64_t>(b.size() / len);
    std::int64_t count = 0;
    std::string head = takeText(b, 9 * len, len);
    readFieldI(head.substr(0, 5), count);
    for (std::int64_t n = 1; n <= records - 10; ++n) {
      std::string rec = takeText(b, static_cast<std::size_t>(9 + n) * len, len);
      take(n, rec, n == records - 10);
    }
    return count;
  }

  void journals() {
    std::int64_t last = 0;
    std::int64_t count = textEntries(file(3), 72, [&](std::int64_t n, const std::string& rec, bool isLast) {
      Journal j;
      j.number = n;
      std::string where = "journal entry " + std::to_string(n);
      if (!readFieldI(rec.substr(0, 2), j.length)) throw std::runtime_error(where + " has no whole number in columns 1-2");
      j.name = text(rec.substr(2, 70), where);
      // Entries in the gaps between numbers are written by the builder itself.
      if (j.length == 0 && j.name.empty() && !isLast) return;
      last = n;
      src_.journals.push_back(std::move(j));
    });
    if (count != last + 1) src_.journalCount = count;
  }

  void databank(BankId id, int firstLine) {
    fs::path sysPath = file(firstLine + 3);
    if (!fs::exists(sysPath)) return;
    Databank& bank = src_.bank(id);
    bank.present = true;
    std::string key = bankKey(id);
    std::int64_t last = 0;
    std::int64_t refCount = textEntries(file(firstLine), 76, [&](std::int64_t n, const std::string& rec, bool isLast) {
      Reference r;
      r.number = n;
      std::string where = key + " reference entry " + std::to_string(n);
      if (!readFieldI(rec.substr(0, 3), r.journal)) throw std::runtime_error(where + " has no whole number in columns 1-3");
      r.text = text(rec.substr(3, 73), where);
      if (r.journal == 0 && r.text.empty() && !isLast) return;
      last = n;
      bank.references.push_back(std::move(r));
    });
    if (refCount != last + 1) bank.referenceCount = refCount;
    Records sys(readAll(sysPath), systemRecordLength(id));
    Records ptr(readAll(file(firstLine + 1)), 16);
    std::int64_t n = sys.count();
    std::int64_t count = takeI64(ptr.record(9), 0);
    if (count != n + 1) bank.count = count;
    if (id == BankId::act) {
      actDatasets(bank, sys, ptr);
      return;
    }
    WordStream data(readAll(file(firstLine + 2)));
    bank.tailFill = data.tailFill();
    std::vector<std::int64_t> pointers;
    for (std::int64_t k = 1; k <= n; ++k) pointers.push_back(takeI64(ptr.record(10 + k), 0));
    std::vector<std::int64_t> sorted = pointers;
    std::sort(sorted.begin(), sorted.end());
    std::int64_t next = 1;
    for (std::int64_t k = 1; k <= n; ++k) {
      std::int64_t p = pointers[static_cast<std::size_t>(k - 1)];
      std::int64_t expected = next;
      if (id == BankId::lle && expected % 2 == 0) ++expected;
      // The block may reach up to the next block's start, or the end of the file.
      auto above = std::upper_bound(sorted.begin(), sorted.end(), p);
      std::int64_t limit = above == sorted.end() ? data.lastWord() + 1 : *above;
      DataSet d = decodeDataSet(id, sys.record(k), data, p, limit);
      if (p != expected) d.pointer = p;
      if (p > 0) next = std::max(next, p + static_cast<std::int64_t>(encodeBlock(id, d, p).size()));
      bank.datasets.push_back(std::move(d));
    }
  }

  /// Decodes one data set. When the system record and the block header disagree on the number of
  /// points, the count taken is the one whose block, written again, gives the file's words, with
  /// only zero words behind it up to `limit`.
  DataSet decodeDataSet(BankId id, const ByteVec& rec, const WordStream& data, std::int64_t p, std::int64_t limit) {
    if (p <= 0) return decodeWith(id, rec, data, p, 0);
    std::int64_t sysPoints = takeI64(rec, id == BankId::lle ? 8 : 16);
    BlockReader h(data, p);
    std::int64_t headerPoints = 0;
    switch (id) {
      case BankId::vle: h.skip(8); headerPoints = h.i32(); break;
      case BankId::lle: h.skip(4); headerPoints = h.i64(); break;
      default: h.skip(8); headerPoints = h.i64(); break;
    }
    const std::int64_t most = std::max<std::int64_t>(0, data.lastWord() - p + 1) / 2;  // a point takes 2 words at least
    std::vector<std::int64_t> candidates;
    for (std::int64_t c : {sysPoints, headerPoints}) {
      candidates.push_back(std::clamp<std::int64_t>(c, 0, most));
    }
    std::sort(candidates.begin(), candidates.end());
    for (std::int64_t m : candidates) {
      DataSet d = decodeWith(id, rec, data, p, m);
      std::vector<std::uint16_t> words = encodeBlock(id, d, p);
      bool same = true;
      for (std::size_t i = 0; i < words.size() && same; ++i) same = words[i] == data.word(p + static_cast<std::int64_t>(i));
      for (std::int64_t w = p + static_cast<std::int64_t>(words.size()); w < limit && same; ++w) same = data.word(w) == 0;
      if (same) return d;
    }
    return decodeWith(id, rec, data, p, candidates.front());
  }

  /// Decodes a data set taking `m` points from its block at `p` (no block when p is 0).
  static DataSet decodeWith(BankId id, const ByteVec& rec, const WordStream& data, std::int64_t p, std::int64_t m) {
    DataSet d;
    const bool block = p > 0;
    BlockReader b(data, block ? p : 1);
    auto comps = [&](std::size_t at, std::size_t room) {
      std::size_t c = componentSlots(rec, at, room);
      for (std::size_t i = 0; i < c; ++i) d.components.push_back(takeI64(rec, at + 8 * i));
      return static_cast<std::int64_t>(c);
    };
    auto realPoints = [&](std::int64_t per) {
      for (std::int64_t i = 0; i < m; ++i) {
        std::vector<float> v;
        for (std::int64_t j = 0; j < per; ++j) v.push_back(b.alignedReal());
        d.points.push_back(std::move(v));
      }
    };
    auto differs = [](std::map<std::string, std::int64_t>& into, const char* key, std::int64_t have, std::int64_t dflt) {
      if (have != dflt) into[key] = have;
    };
    std::int64_t np = 0;
    switch (id) {
      case BankId::vle: {
        std::int64_t nc = takeI64(rec, 0);
        d.kind = takeI64(rec, 8);
        np = takeI64(rec, 16);
        d.reference = takeI64(rec, 24);
        d.fixed = takeF64(rec, 32);
        std::int64_t c = comps(40, 7);
        differs(d.system, "nc", nc, c);
        if (block) {
          std::int64_t hnc = b.i64(), hkind = b.i64(), hnp = b.i32();
          realPoints(static_cast<std::int64_t>(valuesPerPoint(id, d)));
          differs(d.header, "nc", hnc, c);
          differs(d.header, "kind", hkind, d.kind);
          differs(d.header, "points", hnp, m);
        }
        break;
      }
      case BankId::he:
      case BankId::cpe: {
        std::int64_t nc = takeI64(rec, 0);
        np = takeI64(rec, 16);
        d.reference = takeI64(rec, 24);
        d.temperature = takeF64(rec, 32);
        d.pressure = takeF64(rec, 40);
        d.kind = takeI64(rec, 48);
        std::int64_t c = comps(56, 9);
        differs(d.system, "nc", nc, c);
        if (block) {
          std::int64_t hnc = b.i64();
          b.i64();
          std::int64_t hnp = b.i64(), href = b.i32();
          realPoints(static_cast<std::int64_t>(valuesPerPoint(id, d)));
          differs(d.header, "nc", hnc, c);
          differs(d.header, "points", hnp, m);
          differs(d.header, "reference", href, static_cast<std::int32_t>(d.reference));
        }
        break;
      }
      case BankId::gle: {
        std::int64_t nc = takeI64(rec, 0);
        d.ngas = takeI64(rec, 8);
        np = takeI64(rec, 16);
        d.kind = takeI64(rec, 24);
        d.quantity = takeI64(rec, 32);
        d.punit = takeI64(rec, 40);
        d.tunit = takeI64(rec, 48);
        d.fixed = takeF64(rec, 64);
        d.reference = takeI64(rec, 96);
        std::int64_t c = comps(104, 7);
        differs(d.system, "nc", nc, c);
        if (block) {
          std::int64_t hnc = b.i64(), hngas = b.i64(), hnp = b.i64(), hkind = b.i64(), hq = b.i64();
          realPoints(static_cast<std::int64_t>(valuesPerPoint(id, d)));
          differs(d.header, "nc", hnc, c);
          differs(d.header, "ngas", hngas, d.ngas);
          differs(d.header, "points", hnp, m);
          differs(d.header, "kind", hkind, d.kind);
          differs(d.header, "quantity", hq, d.quantity);
        }
        break;
      }
      case BankId::lle: {
        std::int64_t nc = takeI64(rec, 0);
        np = takeI64(rec, 8);
        std::int64_t phases = takeI64(rec, 16);
        d.reference = takeI64(rec, 24);
        d.pressure = takeF64(rec, 32);
        std::int64_t c = comps(48, 5);
        differs(d.system, "nc", nc, c);
        std::int64_t slots = phases;
        if (block) {
          std::int64_t hnc = b.i64(), hnp = b.i64(), hslots = b.i64();
          slots = std::clamp<std::int64_t>(hslots, 0, 16);
          for (std::int64_t i = 0; i < m && b.left() >= 4; ++i) {
            LlePoint lp;
            lp.mask = b.i16();
            b.skip(1);
            lp.t = b.real();
            int present = c > 1 ? llePhasesPresent(lp.mask, slots) : 0;
            for (int q = 0; q < present; ++q) {
              for (std::int64_t j = 0; j + 1 < c; ++j) lp.amounts.push_back(b.real());
            }
            d.llePoints.push_back(std::move(lp));
          }
          differs(d.header, "nc", hnc, c);
          differs(d.header, "points", hnp, static_cast<std::int64_t>(d.llePoints.size()));
          differs(d.header, "nphase", hslots, slots);
        }
        DataSet byMasks = d;
        byMasks.nphase = -1;
        if (slots >= 0 && slots <= 16 && slots != lleSlots(byMasks)) d.nphase = slots;
        differs(d.system, "phases", phases, lleSlots(d));
        differs(d.system, "points", np, static_cast<std::int64_t>(d.llePoints.size()));
        return d;
      }
      case BankId::act: break;
    }
    differs(d.system, "points", np, static_cast<std::int64_t>(d.points.size()));
    return d;
  }

  void actDatasets(Databank& bank, const Records& sys, const Records& ptr) {
    std::int64_t n = sys.count();
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> expected;
    for (std::int64_t l = 1; l <= n; ++l) {
      ByteVec r = sys.record(l);
      DataSet d;
      const std::int64_t c1 = takeI64(r, 0);
      d.components = {c1, takeI64(r, 8)};
      d.reference = takeI64(r, 16);
      d.temperature = takeF64(r, 24);
      d.gamma = takeF64(r, 32);
      d.kind = takeI64(r, 40);
      d.extra = takeI64(r, 48);
      bank.datasets.push_back(std::move(d));
      auto& e = expected[c1];
      if (e.first == 0) e.first = l;
      e.second = l;
    }
    std::int64_t slots = ptr.count() - 10;
    for (std::int64_t j = 1; j <= slots; ++j) {
      ByteVec r = ptr.record(10 + j);
      std::pair<std::int64_t, std::int64_t> have{takeI64(r, 0), takeI64(r, 8)};
      auto it = expected.find(j);
      std::pair<std::int64_t, std::int64_t> want = it == expected.end() ? std::pair<std::int64_t, std::int64_t>{0, 0} : it->second;
      if (have != want || j > highest_) bank.actPointers.push_back(ActPointer{j, have.first, have.second});
    }
  }

  fs::path dir_;
  bool anyText_;
  std::vector<std::string> names_;
  std::int64_t highest_ = 0;
  Source src_;
};

}  // namespace

std::vector<std::string> readNameFile(const fs::path& dir) {
  std::ifstream nam(dir / "TAVRIL.NAM");
  if (!nam) throw std::runtime_error("cannot open " + (dir / "TAVRIL.NAM").string());
  std::vector<std::string> names;
  std::string line;
  while (std::getline(nam, line)) names.push_back(trimRight(line));
  if (names.size() < 33) {
    throw std::runtime_error("name file " + (dir / "TAVRIL.NAM").string() + " has " + std::to_string(names.size()) +
                             " lines, 33 are needed");
  }
  return names;
}

Source readDirectory(const fs::path& dir, bool anyText) { return Reader(dir, anyText).run(); }

std::string dumpDirectory(const fs::path& dir) {
  Source src = readDirectory(dir);
  // What the checks refuse builds again only with the key that says so.
  src.deliberateFaults = countFindings(checkDatabank(src)).errors > 0;
  return writeSource(src, "Databank source dumped by tavril-bank from " + dir.string());
}

}  // namespace bank
