#include "source_text.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace bank {

namespace {

template <class T>
std::string realOf(T v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, p);
}

std::string constant(double v) { return v == kMissingConstant ? "~" : realText(v); }

/// A real that is left out at its default of 0 (a negative zero is written).
bool given(double v) { return v != 0 || std::signbit(v); }

class Writer {
 public:
  explicit Writer(const Source& src) : src_(src) {}

  std::string run(std::string comment) {
    // One comment line, whatever the text holds.
    for (char& c : comment) {
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    o_ << "# " << comment << "\n";
    if (src_.deliberateFaults) {
      o_ << "# The checks find errors in this databank (tavril-bank check names them); it builds only as it stands:\n"
         << "deliberate_faults: true\n";
    }
    components();
    if (src_.pureCount) o_ << "pure_count: " << *src_.pureCount << "\n";
    properties();
    journals();
    for (BankId id : kAllBanks) databank(id);
    truncations();
    return o_.str();
  }

  // Single list items, for adding to an existing source's text.
  std::string item(const Component& c) { component(c); return o_.str(); }
  std::string item(const Journal& j) { journal(j); return o_.str(); }
  std::string item(const Reference& r) { reference(r); return o_.str(); }
  std::string item(BankId id, const DataSet& d) {
    if (id == BankId::act) actDataSet(d);
    else dataSet(id, d);
    return o_.str();
  }

 private:
  void components() {
    o_ << "components:" << (src_.components.empty() ? " []" : "") << "\n";
    for (const Component& c : src_.components) component(c);
  }

  void component(const Component& c) {
    o_ << commentLines(c.note, 2);
    o_ << "  - ddb: " << c.ddb << "\n";
    if (c.number != 0) o_ << "    number: " << c.number << "\n";
    text("alias", c.alias);
    text("formula", c.formula);
    text("cas", c.cas);
    text("name", c.name);
    text("inchi", c.inchi);
    if (!c.names.empty()) {
      o_ << "    names: [";
      for (std::size_t i = 0; i < c.names.size(); ++i) o_ << (i ? ", " : "") << quoteText(c.names[i]);
      o_ << "]\n";
    }
    text("text1", c.text1);
    text("text2", c.text2);
    real("mw", c.mw);
    real("tc", c.tc);
    real("pc", c.pc);
    real("vc", c.vc);
    real("omega", c.omega);
    real("mup", c.mup);
    real("gmuqr", c.gmuqr);
    real("gmuqq", c.gmuqq);
    antoine("antoine1", c.set1);
    antoine("antoine2", c.set2);
    if (c.property) o_ << "    property: " << property(*c.property) << "\n";
  }

  void text(const char* key, const std::string& v) {
    if (!v.empty()) o_ << "    " << key << ": " << quoteText(v) << "\n";
  }
  void real(const char* key, double v) {
    if (given(v)) o_ << "    " << key << ": " << realText(v) << "\n";
  }
  void antoine(const char* key, const AntoineSet& s) {
    if (!given(s.a) && !given(s.b) && !given(s.c) && s.tmin == 0 && s.tmax == 0) return;
    o_ << "    " << key << ": {a: " << realText(s.a) << ", b: " << realText(s.b) << ", c: " << realText(s.c)
       << ", tmin: " << s.tmin << ", tmax: " << s.tmax << "}\n";
  }
  static std::string property(const PropertyEntry& p) {
    return "{name: " + quoteText(p.name) + ", mw: " + constant(p.mw) + ", tc: " + constant(p.tc) +
           ", pc: " + constant(p.pc) + ", vc: " + constant(p.vc) + ", zc: " + constant(p.zc) +
           ", zra: " + constant(p.zra) + "}";
  }

  void properties() {
    if (src_.properties.empty()) return;
    o_ << "properties:\n";
    for (const PropertyEntry& p : src_.properties) o_ << "  - " << property(p) << "\n";
  }

  void journals() {
    if (!src_.journals.empty()) {
      o_ << "journals:\n";
      for (const Journal& j : src_.journals) journal(j);
    }
    if (src_.journalCount) o_ << "journal_count: " << *src_.journalCount << "\n";
  }

  void databank(BankId id) {
    const Databank& bank = src_.bank(id);
    if (!bank.present) return;
    o_ << bankKey(id) << ":\n";
    if (!bank.references.empty()) {
      o_ << "  references:\n";
      for (const Reference& r : bank.references) reference(r);
    }
    if (bank.referenceCount) o_ << "  reference_count: " << *bank.referenceCount << "\n";
    if (bank.count) o_ << "  count: " << *bank.count << "\n";
    if (id == BankId::act) {
      actDatasets(bank);
      return;
    }
    if (bank.tailFill != 0) o_ << "  tail_fill: " << bank.tailFill << "\n";
    o_ << "  datasets:" << (bank.datasets.empty() ? " []" : "") << "\n";
    for (const DataSet& d : bank.datasets) dataSet(id, d);
  }

  void journal(const Journal& j) {
    o_ << "  - {number: " << j.number << ", name: " << quoteText(j.name);
    if (j.length != static_cast<std::int64_t>(j.name.size())) o_ << ", length: " << j.length;
    o_ << "}\n";
  }

  void reference(const Reference& r) {
    o_ << "    - {number: " << r.number << ", journal: " << r.journal << ", text: " << quoteText(r.text);
    if (!r.doi.empty()) o_ << ", doi: " << quoteText(r.doi);
    o_ << "}\n";
  }

  void dataSet(BankId id, const DataSet& d) {
    o_ << commentLines(d.note, 4);
    o_ << "    - components: [";
    for (std::size_t i = 0; i < d.components.size(); ++i) o_ << (i ? ", " : "") << d.components[i];
    o_ << "]\n";
    auto real8 = [&](const char* key, double v) {
      if (given(v)) o_ << "      " << key << ": " << realText(v) << "\n";
    };
    auto int8 = [&](const char* key, std::int64_t v, std::int64_t dflt) {
      if (v != dflt) o_ << "      " << key << ": " << v << "\n";
    };
    switch (id) {
      case BankId::vle:
        o_ << "      kind: " << d.kind << "\n";
        real8("fixed", d.fixed);
        int8("reference", d.reference, 0);
        break;
      case BankId::he:
      case BankId::cpe:
        real8("temperature", d.temperature);
        real8("pressure", d.pressure);
        int8("kind", d.kind, 0);
        int8("reference", d.reference, 0);
        break;
      case BankId::gle:
        o_ << "      kind: " << d.kind << "\n";
        int8("quantity", d.quantity, 0);
        int8("punit", d.punit, 0);
        int8("tunit", d.tunit, 0);
        real8("fixed", d.fixed);
        int8("ngas", d.ngas, 1);
        int8("reference", d.reference, 0);
        break;
      case BankId::lle:
        int8("reference", d.reference, 0);
        real8("pressure", d.pressure);
        int8("nphase", d.nphase, -1);
        break;
      case BankId::act: break;
    }
    if (id == BankId::lle) {
      llePoints(d);
    } else {
      o_ << "      points:" << (d.points.empty() ? " []" : "") << "\n";
      for (const auto& pt : d.points) {
        o_ << "        - [";
        for (std::size_t i = 0; i < pt.size(); ++i) o_ << (i ? ", " : "") << realText(pt[i]);
        o_ << "]\n";
      }
    }
    if (d.pointer) o_ << "      pointer: " << *d.pointer << "\n";
    for (const auto* group : {&d.header, &d.system}) {
      if (group->empty()) continue;
      o_ << "      " << (group == &d.header ? "header" : "system") << ": {";
      bool first = true;
      for (const auto& [k, v] : *group) {
        o_ << (first ? "" : ", ") << k << ": " << v;
        first = false;
      }
      o_ << "}\n";
    }
  }

  void llePoints(const DataSet& d) {
    const std::int64_t slots = lleSlots(d);
    const std::size_t per = d.components.empty() ? 0 : d.components.size() - 1;
    o_ << "      points:" << (d.llePoints.empty() ? " []" : "") << "\n";
    for (const LlePoint& p : d.llePoints) {
      o_ << "        - {mask: " << p.mask << ", t: " << realText(p.t);
      const int present = per > 0 ? llePhasesPresent(p.mask, slots) : 0;
      if (present > 0) {
        o_ << ", phases: [";
        for (int q = 0; q < present; ++q) {
          o_ << (q ? ", " : "") << "[";
          for (std::size_t j = 0; j < per; ++j) {
            const std::size_t at = static_cast<std::size_t>(q) * per + j;
            o_ << (j ? ", " : "") << realText(at < p.amounts.size() ? p.amounts[at] : 0.0f);
          }
          o_ << "]";
        }
        o_ << "]";
      }
      o_ << "}\n";
    }
  }

  void actDatasets(const Databank& bank) {
    if (!bank.datasets.empty()) o_ << "  datasets:\n";
    for (const DataSet& d : bank.datasets) actDataSet(d);
    if (!bank.actPointers.empty()) {
      o_ << "  pointers:\n";
      for (const ActPointer& p : bank.actPointers) {
        o_ << "    - {ddb: " << p.ddb << ", first: " << p.first << ", last: " << p.last << "}\n";
      }
    }
  }

  void actDataSet(const DataSet& d) {
    o_ << commentLines(d.note, 4);
    o_ << "    - {components: [";
    for (std::size_t i = 0; i < d.components.size(); ++i) o_ << (i ? ", " : "") << d.components[i];
    o_ << "], reference: " << d.reference << ", t: " << realText(d.temperature) << ", gamma: " << realText(d.gamma);
    if (d.kind != 0) o_ << ", code: " << d.kind;
    if (d.extra != 0) o_ << ", extra: " << d.extra;
    o_ << "}\n";
  }

  void truncations() {
    if (src_.truncate.empty()) return;
    o_ << "truncate: {";
    bool first = true;
    for (const auto& [file, cut] : src_.truncate) {
      o_ << (first ? "" : ", ") << file << ": ";
      if (cut.bytes) o_ << "{bytes: " << cut.amount << "}";
      else o_ << cut.amount;
      first = false;
    }
    o_ << "}\n";
  }

  const Source& src_;
  std::ostringstream o_;
};

}  // namespace

std::string quoteText(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

std::string realText(double v) { return realOf(v); }
std::string realText(float v) { return realOf(v); }

std::string writeSource(const Source& src, const std::string& comment) { return Writer(src).run(comment); }

std::string componentItemText(const Component& c) { return Writer(Source()).item(c); }
std::string journalItemText(const Journal& j) { return Writer(Source()).item(j); }
std::string referenceItemText(const Reference& r) { return Writer(Source()).item(r); }
std::string dataSetItemText(BankId id, const DataSet& d) { return Writer(Source()).item(id, d); }

std::string commentLines(const std::string& text, int indent) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A comment ends at its line end: every control character becomes a blank.
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    out += std::string(static_cast<std::size_t>(indent), ' ') + "# " + line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace bank
