#include "writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <system_error>

namespace bank {

namespace fs = std::filesystem;

OutFile::OutFile(const fs::path& p) : path_(p) {
  f_ = std::fopen(p.c_str(), "wb");
  if (!f_) throw WriteError("cannot create " + p.string() + ": " + std::strerror(errno));
}
OutFile::~OutFile() {
  if (f_) std::fclose(f_);
}
void OutFile::write(const void* data, std::size_t n) {
  if (n && std::fwrite(data, 1, n, f_) != n) throw WriteError("cannot write " + path_.string() + ": " + std::strerror(errno));
}
void OutFile::close() {
  if (f_ && std::fclose(f_) != 0) {
    f_ = nullptr;
    throw WriteError("cannot write " + path_.string() + ": " + std::strerror(errno));
  }
  f_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The data file's word stream.

DataFileWriter::DataFileWriter(const fs::path& p, std::uint8_t tailFill, bool streaming)
    : out_(p), tail_(tailFill), streaming_(streaming) {}

void DataFileWriter::put(std::int64_t first, const std::vector<std::uint16_t>& words) {
  if (first < base_) throw std::logic_error("data block placed before words already written");
  std::size_t from = static_cast<std::size_t>(first - base_);
  if (buf_.size() < from + words.size()) buf_.resize(from + words.size(), 0);
  std::copy(words.begin(), words.end(), buf_.begin() + static_cast<std::ptrdiff_t>(from));
  end_ = std::max<std::int64_t>(end_, first + static_cast<std::int64_t>(words.size()) - 1);
}

void DataFileWriter::writeRecord(const std::uint16_t* words) {
  std::uint8_t rec[2048];
  for (int i = 0; i < 256; ++i) putU(rec + 2 * i, words[i], 2);
  std::memset(rec + 512, tail_, 2048 - 512);
  out_.write(rec, sizeof rec);
}

void DataFileWriter::release(std::int64_t word) {
  if (!streaming_) return;
  // Whole records before `word` are final.
  std::int64_t records = (word - base_) / 256;
  if (records <= 0) return;
  std::size_t n = static_cast<std::size_t>(records) * 256;
  if (buf_.size() < n) buf_.resize(n, 0);
  for (std::int64_t r = 0; r < records; ++r) writeRecord(buf_.data() + r * 256);
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(n));
  base_ += records * 256;
}

void DataFileWriter::finish() {
  if (end_ >= base_) {
    std::int64_t records = (end_ - base_) / 256 + 1;
    buf_.resize(static_cast<std::size_t>(records) * 256, 0);
    for (std::int64_t r = 0; r < records; ++r) writeRecord(buf_.data() + r * 256);
  }
  buf_.clear();
  out_.close();
}

// ---------------------------------------------------------------------------------------------
// Blocks and system records.

namespace {

/// Words of one block; knows the block's start word so that reals can be put on odd words.
class BlockWords {
 public:
  explicit BlockWords(std::int64_t start) : start_(start) {}
  void i64(std::int64_t v) { raw(static_cast<std::uint64_t>(v), 4); }
  void i32(std::int64_t v) { raw(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), 2); }
  void i16(std::int64_t v) { raw(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 1); }
  void pad() { w_.push_back(0); }
  /// A real on the next odd word of the stream (one pad word when needed).
  void alignedReal(float f) {
    if ((start_ + static_cast<std::int64_t>(w_.size())) % 2 == 0) pad();
    real(f);
  }
  void real(float f) { raw(std::bit_cast<std::uint32_t>(f), 2); }
  std::vector<std::uint16_t>& words() { return w_; }

 private:
  void raw(std::uint64_t v, int words) {
    for (int i = 0; i < words; ++i) w_.push_back(static_cast<std::uint16_t>(v >> (16 * i)));
  }
  std::int64_t start_;
  std::vector<std::uint16_t> w_;
};

std::int64_t value(const std::map<std::string, std::int64_t>& forced, const char* key, std::int64_t dflt) {
  auto it = forced.find(key);
  return it == forced.end() ? dflt : it->second;
}

std::int64_t pointCount(BankId id, const DataSet& d) {
  return static_cast<std::int64_t>(id == BankId::lle ? d.llePoints.size() : d.points.size());
}

}  // namespace

std::vector<std::uint16_t> encodeBlock(BankId id, const DataSet& d, std::int64_t start) {
  BlockWords b(start);
  const auto& h = d.header;
  std::int64_t nc = value(h, "nc", static_cast<std::int64_t>(d.components.size()));
  std::int64_t npts = value(h, "points", pointCount(id, d));
  switch (id) {
    case BankId::vle:
      b.i64(nc);
      b.i64(value(h, "kind", d.kind));
      b.i32(npts);
      break;
    case BankId::he:
    case BankId::cpe:
      b.i64(nc);
      b.i64(0);
      b.i64(npts);
      b.i32(value(h, "reference", d.reference));
      break;
    case BankId::gle:
      b.i64(nc);
      b.i64(value(h, "ngas", d.ngas));
      b.i64(npts);
      b.i64(value(h, "kind", d.kind));
      b.i64(value(h, "quantity", d.quantity));
      break;
    case BankId::lle: {
      b.i64(nc);
      b.i64(npts);
      b.i64(value(h, "nphase", lleSlots(d)));
      // Point records sit at fixed places after the block start: mask, pad word, temperature, amounts.
      for (const LlePoint& p : d.llePoints) {
        b.i16(p.mask);
        b.pad();
        b.real(p.t);
        for (float a : p.amounts) b.real(a);
      }
      return std::move(b.words());
    }
    case BankId::act: return {};
  }
  for (const auto& pt : d.points) {
    for (float v : pt) b.alignedReal(v);
  }
  return std::move(b.words());
}

ByteVec encodeSystemRecord(BankId id, const DataSet& d) {
  ByteVec r(systemRecordLength(id), 0);
  std::uint8_t* p = r.data();
  const auto& s = d.system;
  std::int64_t nc = value(s, "nc", static_cast<std::int64_t>(d.components.size()));
  std::int64_t npts = value(s, "points", pointCount(id, d));
  auto ddbs = [&](std::size_t at, std::size_t room) {
    for (std::size_t i = 0; i < d.components.size() && i < room; ++i) putI64(p + at + 8 * i, d.components[i]);
  };
  switch (id) {
    case BankId::vle:
      putI64(p + 0, nc);
      putI64(p + 8, value(s, "kind", d.kind));
      putI64(p + 16, npts);
      putI64(p + 24, d.reference);
      putF64(p + 32, d.fixed);
      ddbs(40, 7);
      break;
    case BankId::lle:
      putI64(p + 0, nc);
      putI64(p + 8, npts);
      putI64(p + 16, value(s, "phases", lleSlots(d)));
      putI64(p + 24, d.reference);
      putF64(p + 32, d.pressure);
      ddbs(48, 5);
      break;
    case BankId::he:
    case BankId::cpe:
      putI64(p + 0, nc);
      putI64(p + 16, npts);
      putI64(p + 24, value(s, "reference", d.reference));
      putF64(p + 32, d.temperature);
      putF64(p + 40, d.pressure);
      putI64(p + 48, d.kind);
      ddbs(56, 9);
      break;
    case BankId::gle:
      putI64(p + 0, nc);
      putI64(p + 8, value(s, "ngas", d.ngas));
      putI64(p + 16, npts);
      putI64(p + 24, value(s, "kind", d.kind));
      putI64(p + 32, value(s, "quantity", d.quantity));
      putI64(p + 40, d.punit);
      putI64(p + 48, d.tunit);
      putF64(p + 64, d.fixed);
      putI64(p + 96, d.reference);
      ddbs(104, 7);
      break;
    case BankId::act:
      putI64(p + 0, d.components.at(0));
      putI64(p + 8, d.components.at(1));
      putI64(p + 16, d.reference);
      putF64(p + 24, d.temperature);
      putF64(p + 32, d.gamma);
      putI64(p + 40, d.kind);
      putI64(p + 48, d.extra);
      break;
  }
  return r;
}

std::string componentListLine(const Component* c) {
  if (!c) return fieldI(0, 5) + std::string(87, ' ');
  return fieldI(c->number, 5) + fieldA(c->alias, 16) + fieldA(c->formula, 12) + fieldA(c->cas, 11) +
         fieldA(c->name, 48);
}

ByteVec pureRecord(const Component& c) {
  ByteVec r(1056, 0);
  std::uint8_t* p = r.data();
  putText(p + 0, c.text1, 48);
  putText(p + 48, c.text2, 48);
  putText(p + 96, "", 12);
  putF64(p + 108, c.set1.a);
  putF64(p + 116, c.set1.b);
  putF64(p + 124, c.set1.c);
  putI64(p + 132, c.set1.tmin);
  putI64(p + 140, c.set1.tmax);
  putF64(p + 148, c.mw);
  putF64(p + 172, c.gmuqr);
  putF64(p + 180, c.gmuqq);
  putF64(p + 252, c.tc);
  putF64(p + 260, c.pc);
  putF64(p + 268, c.vc);
  putF64(p + 276, c.omega);
  putF64(p + 292, c.set2.a);
  putF64(p + 300, c.set2.b);
  putF64(p + 308, c.set2.c);
  putI64(p + 316, c.set2.tmin);
  putI64(p + 324, c.set2.tmax);
  putF64(p + 332, c.mup);
  putText(p + 340, "", 11);
  return r;
}

ByteVec pointerRecord(std::int64_t a, std::int64_t b) {
  ByteVec r(16, 0);
  putI64(r.data(), a);
  putI64(r.data() + 8, b);
  return r;
}

std::string textFileHead(std::size_t len, std::int64_t count) {
  return std::string(9 * len, ' ') + fieldA(fieldI(count, 5), len);
}

// ---------------------------------------------------------------------------------------------
// The whole directory.

namespace {

void writeText(const fs::path& p, const std::string& s) {
  OutFile f(p);
  f.write(s);
  f.close();
}

std::int64_t highestDdb(const Source& src) { return src.components.empty() ? 0 : src.components.back().ddb; }

void writeComponentList(const Source& src, const fs::path& dir) {
  OutFile f(dir / "complist.txt");
  std::size_t next = 0;
  for (std::int64_t k = 1; k <= highestDdb(src); ++k) {
    const Component* c = nullptr;
    if (next < src.components.size() && src.components[next].ddb == k) c = &src.components[next++];
    f.write(componentListLine(c) + "\n");
  }
  f.close();
}

void writePureFile(const Source& src, const fs::path& dir) {
  OutFile f(dir / "pure.dat");
  std::int64_t count = src.pureCount.value_or(highestDdb(src));
  ByteVec head(1056, 0);
  putI64(head.data(), count + 1);
  f.write(head);
  std::size_t next = 0;
  // A DDB number without a component gets the record of an empty one (blank texts, zero values).
  const ByteVec empty = pureRecord(Component{});
  for (std::int64_t n = 1; n <= count; ++n) {
    while (next < src.components.size() && src.components[next].ddb < n) ++next;
    if (next < src.components.size() && src.components[next].ddb == n) {
      f.write(pureRecord(src.components[next]));
    } else {
      f.write(empty);
    }
  }
  f.close();
}

void writeJournalFile(const Source& src, const fs::path& dir) {
  std::int64_t highest = 0;
  std::map<std::int64_t, const Journal*> byNumber;
  for (const Journal& j : src.journals) {
    highest = std::max(highest, j.number);
    byNumber[j.number] = &j;
  }
  std::string s = textFileHead(72, src.journalCount.value_or(highest + 1));
  for (std::int64_t j = 1; j <= highest; ++j) {
    auto it = byNumber.find(j);
    if (it == byNumber.end()) {
      s += fieldI(0, 2) + std::string(70, ' ');
    } else {
      s += fieldI(it->second->length, 2) + fieldA(it->second->name, 70);
    }
  }
  writeText(dir / "journal.dat", s);
}

void writeReferenceFile(const Databank& b, const fs::path& p) {
  std::int64_t highest = 0;
  std::map<std::int64_t, const Reference*> byNumber;
  for (const Reference& r : b.references) {
    highest = std::max(highest, r.number);
    byNumber[r.number] = &r;
  }
  std::string s = textFileHead(76, b.referenceCount.value_or(highest + 1));
  for (std::int64_t n = 1; n <= highest; ++n) {
    auto it = byNumber.find(n);
    if (it == byNumber.end()) {
      s += fieldI(0, 3) + std::string(73, ' ');
    } else {
      s += fieldI(it->second->journal, 3) + fieldA(it->second->text, 73);
    }
  }
  writeText(p, s);
}

void writePropertyFile(const Source& src, const fs::path& dir) {
  std::vector<const PropertyEntry*> entries;
  for (const Component& c : src.components) {
    if (c.property) entries.push_back(&*c.property);
  }
  for (const PropertyEntry& e : src.properties) entries.push_back(&e);
  const std::int64_t e = static_cast<std::int64_t>(entries.size());
  // Property records 2, 9, ..., 7E-5; the directory starts on the record after the last of them.
  const std::int64_t first = e == 0 ? 2 : 7 * e - 4;
  const std::int64_t streamWords = 11 * e;
  const std::int64_t more = streamWords > 201 ? (streamWords - 201 + 209) / 210 : 0;
  const std::int64_t records = first + more;
  std::vector<ByteVec> recs(static_cast<std::size_t>(records), ByteVec(3360, 0));
  auto word = [&](std::int64_t record, std::int64_t w) { return recs[static_cast<std::size_t>(record - 1)].data() + 8 * (w - 1); };
  putI64(word(1, 11), first);
  putI64(word(first, 1), e);
  for (std::int64_t i = 0; i < e; ++i) {
    const PropertyEntry& p = *entries[static_cast<std::size_t>(i)];
    std::int64_t rec = 7 * (i + 1) - 5;
    putF64(word(rec, 3), p.mw);
    putF64(word(rec, 6), p.tc);
    putF64(word(rec, 9), p.pc);
    putF64(word(rec, 12), p.vc);
    putF64(word(rec, 15), p.zc);
    putF64(word(rec, 81), p.zra);
    std::string name = fieldA(p.name, 12);
    for (std::int64_t j = 0; j < 3; ++j) {
      std::int64_t s = 11 * i + j;  // position in the directory stream
      std::int64_t r = first, w = 10 + s;
      if (s >= 201) {
        r = first + 1 + (s - 201) / 210;
        w = 1 + (s - 201) % 210;
      }
      putText(word(r, w), std::string_view(name).substr(static_cast<std::size_t>(4 * j), 4), 4);
    }
  }
  OutFile f(dir / "cmpprop.dat");
  for (const ByteVec& r : recs) f.write(r);
  f.close();
}

void writeActFiles(const Databank& b, std::int64_t highest, const fs::path& dir) {
  std::vector<const DataSet*> order;
  for (const DataSet& d : b.datasets) order.push_back(&d);
  std::stable_sort(order.begin(), order.end(),
                   [](const DataSet* x, const DataSet* y) { return x->components[0] < y->components[0]; });
  std::int64_t n = static_cast<std::int64_t>(order.size());
  std::int64_t slots = highest;
  for (const ActPointer& p : b.actPointers) slots = std::max(slots, p.ddb);
  std::vector<std::pair<std::int64_t, std::int64_t>> ptr(static_cast<std::size_t>(slots + 1), {0, 0});
  OutFile sys(dir / "act.sys");
  for (std::int64_t l = 1; l <= n; ++l) {
    const DataSet& d = *order[static_cast<std::size_t>(l - 1)];
    sys.write(encodeSystemRecord(BankId::act, d));
    auto& e = ptr[static_cast<std::size_t>(d.components[0])];
    if (e.first == 0) e.first = l;
    e.second = l;
  }
  sys.close();
  for (const ActPointer& p : b.actPointers) ptr[static_cast<std::size_t>(p.ddb)] = {p.first, p.last};
  OutFile pf(dir / "act.ptr");
  for (int r = 1; r <= 8; ++r) pf.write(pointerRecord(0));
  pf.write(pointerRecord(b.count.value_or(n + 1)));
  pf.write(pointerRecord(0));
  for (std::int64_t j = 1; j <= slots; ++j) pf.write(pointerRecord(ptr[static_cast<std::size_t>(j)].first, ptr[static_cast<std::size_t>(j)].second));
  pf.close();
}

}  // namespace

std::vector<PlacedBlock> placeBlocks(BankId id, const Databank& b) {
  std::vector<PlacedBlock> blocks;
  std::int64_t next = 1;
  for (const DataSet& d : b.datasets) {
    PlacedBlock block;
    block.pointer = next;
    if (d.pointer) {
      block.pointer = *d.pointer;
    } else if (id == BankId::lle && block.pointer % 2 == 0) {
      ++block.pointer;  // LLE blocks start on odd words
    }
    if (block.pointer != 0) {
      block.words = encodeBlock(id, d, block.pointer);
      next = std::max(next, block.pointer + static_cast<std::int64_t>(block.words.size()));
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

namespace {

void writeDataBank(BankId id, const Databank& b, const fs::path& dir) {
  std::string k = bankKey(id);
  OutFile sys(dir / (k + ".sys"));
  OutFile ptr(dir / (k + ".ptr"));
  DataFileWriter data(dir / (k + ".dat"), static_cast<std::uint8_t>(b.tailFill), false);
  std::int64_t n = static_cast<std::int64_t>(b.datasets.size());
  for (int r = 1; r <= 8; ++r) ptr.write(pointerRecord(0));
  ptr.write(pointerRecord(b.count.value_or(n + 1)));
  ptr.write(pointerRecord(0));
  const std::vector<PlacedBlock> blocks = placeBlocks(id, b);
  for (std::size_t i = 0; i < b.datasets.size(); ++i) {
    sys.write(encodeSystemRecord(id, b.datasets[i]));
    ptr.write(pointerRecord(blocks[i].pointer));
    if (blocks[i].pointer != 0) data.put(blocks[i].pointer, blocks[i].words);
  }
  sys.close();
  ptr.close();
  data.finish();
}

void applyTruncation(const fs::path& p, const std::string& file, const Truncation& t) {
  std::uintmax_t size = fs::file_size(p);
  std::uintmax_t keep = 0;
  if (t.bytes) {
    keep = static_cast<std::uintmax_t>(t.amount);
  } else if (file == "complist.txt" || file == "TAVRIL.NAM") {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    std::int64_t lines = 0;
    while (lines < t.amount && std::getline(in, line)) {
      keep += line.size() + 1;
      ++lines;
    }
    keep = std::min(keep, size);
  } else {
    keep = static_cast<std::uintmax_t>(t.amount) * recordLengthOf(file);
  }
  if (keep < size) fs::resize_file(p, keep);
}

}  // namespace

void writeNameFile(const fs::path& dir) {
  std::string s;
  for (const std::string& l : nameFileLines()) s += l + "\n";
  writeText(dir / "TAVRIL.NAM", s);
}

void writeDirectory(const Source& src, const fs::path& dir) {
  writeNameFile(dir);
  writeComponentList(src, dir);
  writePureFile(src, dir);
  writeJournalFile(src, dir);
  writeText(dir / "aux.txt", "");
  writePropertyFile(src, dir);
  for (BankId id : kAllBanks) {
    const Databank& b = src.bank(id);
    if (!b.present) continue;
    writeReferenceFile(b, dir / (std::string(bankKey(id)) + ".ref"));
    if (id == BankId::act) {
      writeActFiles(b, highestDdb(src), dir);
    } else {
      writeDataBank(id, b, dir);
    }
  }
  for (const auto& [file, cut] : src.truncate) applyTruncation(dir / file, file, cut);
}

}  // namespace bank
