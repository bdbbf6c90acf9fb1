#include "source.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

namespace bank {
namespace {

int lineOf(const YAML::Node& n) { return n.Mark().line >= 0 ? n.Mark().line + 1 : 0; }

[[noreturn]] void fail(const YAML::Node& n, const std::string& what) { throw SourceError(lineOf(n), what); }

std::string kindName(const YAML::Node& n) {
  switch (n.Type()) {
    case YAML::NodeType::Map: return "a map";
    case YAML::NodeType::Sequence: return "a list";
    case YAML::NodeType::Null: return "an empty value";
    default: return "'" + n.Scalar() + "'";
  }
}

/// A map node whose keys are checked against the keys allowed in its context.
class MapView {
 public:
  MapView(const YAML::Node& n, std::string context, std::initializer_list<const char*> allowed)
      : node_(n), context_(std::move(context)) {
    if (!n.IsMap()) fail(n, context_ + " must be a map, not " + kindName(n));
    std::set<std::string> ok(allowed.begin(), allowed.end()), seen;
    for (auto it = n.begin(); it != n.end(); ++it) {
      if (!it->first.IsScalar()) fail(it->first, "a key in " + context_ + " must be a plain name");
      std::string k = it->first.Scalar();
      if (!ok.count(k)) fail(it->first, "unknown key '" + k + "' in " + context_);
      if (!seen.insert(k).second) fail(it->first, "key '" + k + "' is given twice in " + context_);
    }
  }
  bool has(const char* key) const { return bool(node_[key]); }
  YAML::Node get(const char* key) const { return node_[key]; }
  YAML::Node need(const char* key) const {
    YAML::Node v = node_[key];
    if (!v) fail(node_, context_ + " lacks the required key '" + key + "'");
    return v;
  }
  const YAML::Node& node() const { return node_; }
  const std::string& context() const { return context_; }

 private:
  YAML::Node node_;
  std::string context_;
};

std::int64_t asInt(const YAML::Node& v, const std::string& what) {
  if (!v.IsScalar()) fail(v, what + " must be a whole number, not " + kindName(v));
  const std::string& s = v.Scalar();
  std::int64_t x = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, x);
  if (ec != std::errc() || p != e || b == e) fail(v, what + " must be a whole number, not '" + s + "'");
  return x;
}

std::int64_t asIntIn(const YAML::Node& v, const std::string& what, std::int64_t lo, std::int64_t hi) {
  std::int64_t x = asInt(v, what);
  if (x < lo || x > hi) {
    fail(v, what + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", not " +
                std::to_string(x));
  }
  return x;
}

template <class T>
T asReal(const YAML::Node& v, const std::string& what) {
  if (!v.IsScalar()) fail(v, what + " must be a number, not " + kindName(v));
  std::string s = v.Scalar();
  std::string low = s;
  std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
  if (low == ".inf" || low == "+.inf") return std::numeric_limits<T>::infinity();
  if (low == "-.inf") return -std::numeric_limits<T>::infinity();
  if (low == ".nan") return std::numeric_limits<T>::quiet_NaN();
  T x{};
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, x);
  if ((ec != std::errc() && ec != std::errc::result_out_of_range) || p != e || b == e) {
    fail(v, what + " must be a number, not '" + s + "'");
  }
  if (ec == std::errc::result_out_of_range) fail(v, what + " '" + s + "' is out of range");
  return x;
}

std::string asText(const YAML::Node& v, const std::string& what, std::size_t width) {
  if (v.IsNull()) return "";
  if (!v.IsScalar()) fail(v, what + " must be a text, not " + kindName(v));
  std::string s = v.Scalar();
  for (unsigned char c : s) {
    if (c < 32 || c > 126) fail(v, what + " may hold only printable ASCII characters");
  }
  if (s.size() > width) {
    fail(v, what + " '" + s + "' has " + std::to_string(s.size()) + " characters, at most " +
                std::to_string(width) + " fit");
  }
  return s;
}

YAML::Node asList(const YAML::Node& v, const std::string& what) {
  if (!v.IsSequence()) fail(v, what + " must be a list, not " + kindName(v));
  return v;
}

int64_t intOr(const MapView& m, const char* key, std::int64_t dflt, std::int64_t lo, std::int64_t hi) {
  return m.has(key) ? asIntIn(m.get(key), m.context() + " " + key, lo, hi) : dflt;
}
double realOr(const MapView& m, const char* key, double dflt) {
  return m.has(key) ? asReal<double>(m.get(key), m.context() + " " + key) : dflt;
}
std::string textOr(const MapView& m, const char* key, std::size_t width) {
  return m.has(key) ? asText(m.get(key), m.context() + " " + key, width) : std::string();
}

constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmall = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxDdb = 10000000;
// Source-only texts: no file field limits them; these bounds only keep a source line readable.
constexpr std::size_t kInchiWidth = 2000;
constexpr std::size_t kDoiWidth = 200;

AntoineSet readAntoine(const YAML::Node& n, const std::string& ctx) {
  MapView m(n, ctx, {"a", "b", "c", "tmin", "tmax"});
  AntoineSet s;
  s.a = realOr(m, "a", 0);
  s.b = realOr(m, "b", 0);
  s.c = realOr(m, "c", 0);
  s.tmin = intOr(m, "tmin", 0, kSmall, kBig);
  s.tmax = intOr(m, "tmax", 0, kSmall, kBig);
  return s;
}

double propertyConstant(const MapView& m, const char* key) {
  if (!m.has(key) || m.get(key).IsNull()) return kMissingConstant;
  return asReal<double>(m.get(key), m.context() + " " + key);
}

PropertyEntry readProperty(const YAML::Node& n, const std::string& ctx, const std::string* defaultName) {
  MapView m(n, ctx, {"name", "mw", "tc", "pc", "vc", "zc", "zra"});
  PropertyEntry p;
  if (defaultName) {
    p.name = m.has("name") ? asText(m.get("name"), ctx + " name", 12) : defaultName->substr(0, 12);
  } else {
    p.name = asText(m.need("name"), ctx + " name", 12);
  }
  p.mw = propertyConstant(m, "mw");
  p.tc = propertyConstant(m, "tc");
  p.pc = propertyConstant(m, "pc");
  p.vc = propertyConstant(m, "vc");
  p.zc = propertyConstant(m, "zc");
  p.zra = propertyConstant(m, "zra");
  return p;
}

Component readComponent(const YAML::Node& n) {
  if (!n.IsMap()) fail(n, "a component must be a map, not " + kindName(n));
  YAML::Node dn = n["ddb"];
  if (!dn) fail(n, "a component lacks the required key 'ddb'");
  Component c;
  c.line = lineOf(n);
  c.ddb = asIntIn(dn, "a component's ddb", 1, kMaxDdb);
  std::string ctx = "component " + std::to_string(c.ddb);
  MapView mc(n, ctx, {"ddb", "number", "alias", "formula", "cas", "name", "text1", "text2", "mw", "tc", "pc",
                      "vc", "omega", "mup", "gmuqr", "gmuqq", "antoine1", "antoine2", "property", "inchi"});
  c.number = intOr(mc, "number", 0, -9999, 99999);
  c.alias = textOr(mc, "alias", 16);
  c.formula = textOr(mc, "formula", 12);
  c.cas = textOr(mc, "cas", 11);
  c.name = textOr(mc, "name", 48);
  c.text1 = textOr(mc, "text1", 48);
  c.text2 = textOr(mc, "text2", 48);
  c.mw = realOr(mc, "mw", 0);
  c.tc = realOr(mc, "tc", 0);
  c.pc = realOr(mc, "pc", 0);
  c.vc = realOr(mc, "vc", 0);
  c.omega = realOr(mc, "omega", 0);
  c.mup = realOr(mc, "mup", 0);
  c.gmuqr = realOr(mc, "gmuqr", 0);
  c.gmuqq = realOr(mc, "gmuqq", 0);
  if (mc.has("antoine1")) c.set1 = readAntoine(mc.get("antoine1"), ctx + " antoine1");
  if (mc.has("antoine2")) c.set2 = readAntoine(mc.get("antoine2"), ctx + " antoine2");
  if (mc.has("property")) c.property = readProperty(mc.get("property"), ctx + " property", &c.alias);
  c.inchi = textOr(mc, "inchi", kInchiWidth);
  return c;
}

std::vector<std::int64_t> readComponents(const MapView& m, const std::set<std::int64_t>& known,
                                         std::size_t lo, std::size_t hi) {
  const YAML::Node& list = asList(m.need("components"), m.context() + " components");
  if (list.size() < lo || list.size() > hi) {
    fail(list, m.context() + " must have " + std::to_string(lo) + " to " + std::to_string(hi) +
                   " components, not " + std::to_string(list.size()));
  }
  std::vector<std::int64_t> out;
  for (const YAML::Node& c : list) {
    std::int64_t d = asInt(c, m.context() + " component");
    if (!known.count(d)) fail(c, "DDB number " + std::to_string(d) + " of " + m.context() + " is not in the component list");
    out.push_back(d);
  }
  return out;
}

void readOverrides(const MapView& m, const char* key, std::initializer_list<const char*> names,
                   std::map<std::string, std::int64_t>& into) {
  if (!m.has(key)) return;
  MapView o(m.get(key), m.context() + " " + key, names);
  for (auto it = o.node().begin(); it != o.node().end(); ++it) {
    into[it->first.Scalar()] = asInt(it->second, o.context() + " " + it->first.Scalar());
  }
}

void readPointer(const MapView& m, DataSet& d) {
  if (m.has("pointer")) d.pointer = asIntIn(m.get("pointer"), m.context() + " pointer", 0, 1LL << 40);
}

void readRealPoints(const MapView& m, BankId id, DataSet& d) {
  const YAML::Node& pts = asList(m.need("points"), m.context() + " points");
  std::size_t want = valuesPerPoint(id, d);
  int p = 0;
  for (const YAML::Node& pt : pts) {
    ++p;
    std::string what = m.context() + " point " + std::to_string(p);
    asList(pt, what);
    if (pt.size() != want) {
      fail(pt, what + " has " + std::to_string(pt.size()) + " values, " + std::to_string(want) + " are needed");
    }
    std::vector<float> v;
    for (const YAML::Node& x : pt) v.push_back(asReal<float>(x, what + " value"));
    d.points.push_back(std::move(v));
  }
}

DataSet readVle(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known) {
  MapView m(n, ctx, {"components", "kind", "fixed", "reference", "points", "pointer", "header", "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 7);
  d.kind = asIntIn(m.need("kind"), ctx + " kind", kSmall, kBig);
  d.fixed = realOr(m, "fixed", 0);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  readRealPoints(m, BankId::vle, d);
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "kind", "points"}, d.header);
  readOverrides(m, "system", {"nc", "kind", "points"}, d.system);
  return d;
}

DataSet readLle(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known) {
  MapView m(n, ctx, {"components", "reference", "pressure", "nphase", "points", "pointer", "header", "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 5);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  d.pressure = realOr(m, "pressure", 0);
  d.nphase = intOr(m, "nphase", -1, 0, 16);
  const YAML::Node& pts = asList(m.need("points"), ctx + " points");
  int p = 0;
  for (const YAML::Node& pt : pts) {
    ++p;
    std::string what = ctx + " point " + std::to_string(p);
    MapView mp(pt, what, {"mask", "t", "phases"});
    LlePoint lp;
    lp.mask = asIntIn(mp.need("mask"), what + " mask", -32768, 32767);
    lp.t = asReal<float>(mp.need("t"), what + " t");
    d.llePoints.push_back(lp);
  }
  // The phases present follow from the masks and the number of phase slots.
  std::int64_t slots = lleSlots(d);
  std::size_t per = d.components.size() - 1;
  p = 0;
  for (const YAML::Node& pt : pts) {
    LlePoint& lp = d.llePoints[static_cast<std::size_t>(p)];
    ++p;
    std::string what = ctx + " point " + std::to_string(p);
    int present = per > 0 ? llePhasesPresent(lp.mask, slots) : 0;
    YAML::Node ph = pt["phases"];
    if (!ph) {
      if (present > 0) fail(pt, what + " lacks 'phases': its mask has " + std::to_string(present) + " phase(s)");
      continue;
    }
    asList(ph, what + " phases");
    if (ph.size() != static_cast<std::size_t>(present)) {
      fail(ph, what + " has " + std::to_string(ph.size()) + " phases, its mask gives " + std::to_string(present));
    }
    int q = 0;
    for (const YAML::Node& one : ph) {
      ++q;
      std::string pw = what + " phase " + std::to_string(q);
      asList(one, pw);
      if (one.size() != per) {
        fail(one, pw + " has " + std::to_string(one.size()) + " amounts, " + std::to_string(per) + " are needed");
      }
      for (const YAML::Node& x : one) lp.amounts.push_back(asReal<float>(x, pw + " amount"));
    }
  }
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "points", "nphase"}, d.header);
  readOverrides(m, "system", {"nc", "points", "phases"}, d.system);
  return d;
}

DataSet readHeCpe(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known, BankId id) {
  MapView m(n, ctx, {"components", "temperature", "pressure", "kind", "reference", "points", "pointer", "header",
                     "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 9);
  d.temperature = realOr(m, "temperature", 0);
  d.pressure = realOr(m, "pressure", 0);
  d.kind = intOr(m, "kind", 0, kSmall, kBig);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  readRealPoints(m, id, d);
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "points", "reference"}, d.header);
  readOverrides(m, "system", {"nc", "points", "reference"}, d.system);
  return d;
}

DataSet readGle(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known) {
  MapView m(n, ctx, {"components", "kind", "quantity", "punit", "tunit", "fixed", "ngas", "reference", "points",
                     "pointer", "header", "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 7);
  d.kind = asIntIn(m.need("kind"), ctx + " kind", kSmall, kBig);
  d.quantity = intOr(m, "quantity", 0, kSmall, kBig);
  d.punit = intOr(m, "punit", 0, kSmall, kBig);
  d.tunit = intOr(m, "tunit", 0, kSmall, kBig);
  d.fixed = realOr(m, "fixed", 0);
  d.ngas = intOr(m, "ngas", 1, kSmall, kBig);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  readRealPoints(m, BankId::gle, d);
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "ngas", "points", "kind", "quantity"}, d.header);
  readOverrides(m, "system", {"nc", "ngas", "points", "kind", "quantity"}, d.system);
  return d;
}

DataSet readAct(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known) {
  MapView m(n, ctx, {"components", "reference", "t", "gamma", "code", "extra"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 2, 2);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  d.temperature = asReal<double>(m.need("t"), ctx + " t");
  d.gamma = asReal<double>(m.need("gamma"), ctx + " gamma");
  d.kind = intOr(m, "code", 0, kSmall, kBig);
  d.extra = intOr(m, "extra", 0, kSmall, kBig);
  return d;
}

void readBank(const YAML::Node& n, BankId id, const std::set<std::int64_t>& known, Databank& b) {
  std::string key = bankKey(id);
  std::string upper = key;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  b.present = true;
  if (n.IsNull()) return;
  MapView m(n, "the " + upper + " databank",
            id == BankId::act
                ? std::initializer_list<const char*>{"references", "reference_count", "count", "datasets", "pointers"}
                : std::initializer_list<const char*>{"references", "reference_count", "count", "tail_fill",
                                                     "datasets"});
  if (m.has("references")) {
    std::set<std::int64_t> seen;
    for (const YAML::Node& r : asList(m.get("references"), upper + " references")) {
      MapView mr(r, "an " + upper + " reference", {"number", "journal", "text", "doi"});
      Reference ref;
      ref.number = asIntIn(mr.need("number"), "an " + upper + " reference number", 1, 99998);
      std::string ctx = upper + " reference " + std::to_string(ref.number);
      if (!seen.insert(ref.number).second) fail(r, ctx + " is given twice");
      ref.journal = intOr(mr, "journal", 0, -99, 999);
      ref.text = textOr(mr, "text", 73);
      ref.doi = textOr(mr, "doi", kDoiWidth);
      b.references.push_back(ref);
    }
  }
  if (m.has("reference_count")) b.referenceCount = asIntIn(m.get("reference_count"), upper + " reference_count", -9999, 99999);
  if (m.has("count")) b.count = asInt(m.get("count"), upper + " count");
  if (m.has("tail_fill")) b.tailFill = asIntIn(m.get("tail_fill"), upper + " tail_fill", 0, 255);
  if (m.has("pointers")) {
    for (const YAML::Node& p : asList(m.get("pointers"), "ACT pointers")) {
      MapView mp(p, "an ACT pointer", {"ddb", "first", "last"});
      ActPointer ap;
      ap.ddb = asIntIn(mp.need("ddb"), "an ACT pointer's ddb", 1, kMaxDdb);
      ap.first = intOr(mp, "first", 0, kSmall, kBig);
      ap.last = intOr(mp, "last", 0, kSmall, kBig);
      b.actPointers.push_back(ap);
    }
  }
  if (m.has("datasets")) {
    int k = 0;
    for (const YAML::Node& d : asList(m.get("datasets"), upper + " datasets")) {
      ++k;
      std::string ctx = upper + " data set " + std::to_string(k);
      switch (id) {
        case BankId::vle: b.datasets.push_back(readVle(d, ctx, known)); break;
        case BankId::lle: b.datasets.push_back(readLle(d, ctx, known)); break;
        case BankId::he:
        case BankId::cpe: b.datasets.push_back(readHeCpe(d, ctx, known, id)); break;
        case BankId::gle: b.datasets.push_back(readGle(d, ctx, known)); break;
        case BankId::act: b.datasets.push_back(readAct(d, ctx, known)); break;
      }
    }
  }
}

bool writtenFile(const Source& src, const std::string& file) {
  for (const char* f : {"TAVRIL.NAM", "pure.dat", "journal.dat", "aux.txt", "complist.txt", "cmpprop.dat"}) {
    if (file == f) return true;
  }
  for (BankId id : kAllBanks) {
    if (!src.bank(id).present) continue;
    std::string k = bankKey(id);
    if (file == k + ".ref" || file == k + ".ptr" || file == k + ".sys") return true;
    if (id != BankId::act && file == k + ".dat") return true;
  }
  return false;
}

}  // namespace

Source readSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(0, "cannot open the source file");
  std::stringstream text;
  text << in.rdbuf();
  YAML::Node root;
  try {
    root = YAML::Load(text.str());
  } catch (const YAML::Exception& e) {
    throw SourceError(e.mark.line >= 0 ? e.mark.line + 1 : 0, "not valid YAML: " + e.msg);
  }
  Source src;
  if (root.IsNull()) throw SourceError(1, "the source is empty; it needs at least 'components'");
  MapView top(root, "the source",
              {"components", "pure_count", "journals", "journal_count", "properties", "vle", "lle", "he", "act",
               "gle", "cpe", "truncate"});
  std::set<std::int64_t> known;
  if (top.has("components")) {
    for (const YAML::Node& c : asList(top.get("components"), "components")) {
      Component comp = readComponent(c);
      if (!known.insert(comp.ddb).second) fail(c, "DDB number " + std::to_string(comp.ddb) + " is given twice");
      src.components.push_back(std::move(comp));
    }
  }
  std::stable_sort(src.components.begin(), src.components.end(),
                   [](const Component& a, const Component& b) { return a.ddb < b.ddb; });
  if (top.has("pure_count")) src.pureCount = asIntIn(top.get("pure_count"), "pure_count", 0, kMaxDdb);
  if (top.has("journals")) {
    std::set<std::int64_t> seen;
    for (const YAML::Node& j : asList(top.get("journals"), "journals")) {
      MapView mj(j, "a journal", {"number", "name", "length"});
      Journal jr;
      jr.number = asIntIn(mj.need("number"), "a journal number", 1, 99998);
      std::string ctx = "journal " + std::to_string(jr.number);
      if (!seen.insert(jr.number).second) fail(j, ctx + " is given twice");
      MapView mj2(j, ctx, {"number", "name", "length"});
      jr.name = textOr(mj2, "name", 70);
      std::string trimmed = jr.name;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      jr.length = intOr(mj2, "length", static_cast<std::int64_t>(trimmed.size()), -9, 99);
      src.journals.push_back(jr);
    }
  }
  if (top.has("journal_count")) src.journalCount = asIntIn(top.get("journal_count"), "journal_count", -9999, 99999);
  if (top.has("properties")) {
    int e = 0;
    for (const YAML::Node& p : asList(top.get("properties"), "properties")) {
      ++e;
      src.properties.push_back(readProperty(p, "property entry " + std::to_string(e), nullptr));
    }
  }
  for (BankId id : kAllBanks) {
    if (top.has(bankKey(id))) readBank(top.get(bankKey(id)), id, known, src.bank(id));
  }
  if (top.has("truncate")) {
    const YAML::Node t = top.get("truncate");
    if (!t.IsMap()) fail(t, "truncate must be a map, not " + kindName(t));
    for (auto it = t.begin(); it != t.end(); ++it) {
      std::string file = it->first.Scalar();
      if (!writtenFile(src, file)) fail(it->first, "truncate names '" + file + "', which is not a file the build writes");
      Truncation cut;
      if (it->second.IsMap()) {
        MapView mc(it->second, "truncate " + file, {"bytes", "records"});
        if (mc.has("bytes") == mc.has("records")) fail(it->second, "truncate " + file + " needs either 'bytes' or 'records'");
        cut.bytes = mc.has("bytes");
        cut.amount = asIntIn(mc.get(cut.bytes ? "bytes" : "records"), "truncate " + file, 0, kBig);
      } else {
        cut.amount = asIntIn(it->second, "truncate " + file, 0, kBig);
      }
      if (!cut.bytes && recordLengthOf(file) == 0 && file != "complist.txt") {
        fail(it->second, "truncate " + file + ": that file has no records; give {bytes: N}");
      }
      src.truncate[file] = cut;
    }
  }
  return src;
}

}  // namespace bank
