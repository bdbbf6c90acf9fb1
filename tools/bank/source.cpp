#include "source.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "units.h"

namespace bank {
namespace {

int lineOf(const YAML::Node& n) { return n.Mark().line >= 0 ? n.Mark().line + 1 : 0; }

[[noreturn]] void fail(const YAML::Node& n, const std::string& what) { throw sourceError(lineOf(n), what); }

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

/// A plain number of the source (YAML's .inf, -.inf and .nan included): the value, or nothing when the
/// text is no number; `outOfRange` tells a number too large for T.
template <class T>
std::optional<T> plainNumber(const std::string& s, bool& outOfRange) {
  outOfRange = false;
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
  if ((ec != std::errc() && ec != std::errc::result_out_of_range) || p != e || b == e) return std::nullopt;
  outOfRange = ec == std::errc::result_out_of_range;
  return x;
}

bool isPlainNumber(const std::string& s) {
  bool outOfRange = false;
  return plainNumber<double>(s, outOfRange).has_value();
}

template <class T>
T asReal(const YAML::Node& v, const std::string& what) {
  if (!v.IsScalar()) fail(v, what + " must be a number, not " + kindName(v));
  const std::string& s = v.Scalar();
  bool outOfRange = false;
  const std::optional<T> x = plainNumber<T>(s, outOfRange);
  if (!x) fail(v, what + " must be a number, not '" + s + "'");
  if (outOfRange) fail(v, what + " '" + s + "' is out of range");
  return *x;
}

/// A value given as `number unit` (`unit` not empty), converted to the quantity's stored unit and made
/// a T. A 4-byte real that the unit leaves unchanged is read from the number's text, exactly as the
/// number alone would be; any other is rounded once from the converted value.
template <class T>
T convertedReal(const YAML::Node& v, const std::string& what, const NumberWithUnit& given, const Quantity& q,
                const Units& units, const std::string& note = "") {
  double d = 0;
  try {
    d = units.toStored(given.value, given.unit, q);
  } catch (const UnitError& e) {
    const std::string message = e.what();
    fail(v, what + ": " + message + (message.rfind("unknown unit", 0) == 0 ? "" : note));
  }
  const std::string& s = v.Scalar();
  if (!std::isfinite(d) || (std::is_same_v<T, float> && std::fabs(d) > std::numeric_limits<float>::max())) {
    fail(v, what + " '" + s + "' is out of range");
  }
  if constexpr (std::is_same_v<T, float>) {
    if (d == given.value) {
      float f = 0;
      const char* b = s.data();
      const char* e = s.data() + s.size();
      while (b != e && (*b == ' ' || *b == '+')) ++b;
      const auto r = std::from_chars(b, e, f);
      if (r.ec == std::errc()) return f;
    }
  }
  return static_cast<T>(d);
}

/// A quantity: a plain number in the stored unit, or `number unit` in any unit of the quantity.
template <class T>
T asQuantity(const YAML::Node& v, const std::string& what, const Quantity& q, const Units& units,
             const std::string& note = "") {
  if (!v.IsScalar()) fail(v, what + " must be a number, not " + kindName(v));
  if (isPlainNumber(v.Scalar())) return asReal<T>(v, what);
  const std::optional<NumberWithUnit> given = splitNumberAndUnit(v.Scalar());
  if (!given || given->unit.empty()) return asReal<T>(v, what);
  return convertedReal<T>(v, what, *given, q, units, note);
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
double quantityOr(const MapView& m, const char* key, double dflt, const Quantity& q, const Units& units) {
  return m.has(key) ? asQuantity<double>(m.get(key), m.context() + " " + key, q, units) : dflt;
}
std::string textOr(const MapView& m, const char* key, std::size_t width) {
  return m.has(key) ? asText(m.get(key), m.context() + " " + key, width) : std::string();
}

constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmall = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxDdb = 10000000;
// Source-only texts: no file field limits them; these bounds only keep a source line readable.
constexpr std::size_t kInchiWidth = 2000;
// The names a source keeps whole beside the component list's 48 characters.
constexpr std::size_t kNameWidth = 2000;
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

double propertyConstant(const MapView& m, const char* key, const Units& units, const Quantity* q = nullptr) {
  if (!m.has(key) || m.get(key).IsNull()) return kMissingConstant;
  if (q) return asQuantity<double>(m.get(key), m.context() + " " + key, *q, units);
  return asReal<double>(m.get(key), m.context() + " " + key);
}

PropertyEntry readProperty(const YAML::Node& n, const std::string& ctx, const std::string* defaultName,
                           const Units& units) {
  MapView m(n, ctx, {"name", "mw", "tc", "pc", "vc", "zc", "zra"});
  PropertyEntry p;
  p.line = lineOf(n);
  if (defaultName) {
    p.name = m.has("name") ? asText(m.get("name"), ctx + " name", 12) : defaultName->substr(0, 12);
  } else {
    p.name = asText(m.need("name"), ctx + " name", 12);
  }
  p.mw = propertyConstant(m, "mw", units, &kMolarMass);
  p.tc = propertyConstant(m, "tc", units, &kKelvin);
  p.pc = propertyConstant(m, "pc", units, &kPascal);
  p.vc = propertyConstant(m, "vc", units, &kMolarVolumeM3);
  p.zc = propertyConstant(m, "zc", units);
  p.zra = propertyConstant(m, "zra", units);
  return p;
}

Component readComponent(const YAML::Node& n, const Units& units) {
  if (!n.IsMap()) fail(n, "a component must be a map, not " + kindName(n));
  YAML::Node dn = n["ddb"];
  if (!dn) fail(n, "a component lacks the required key 'ddb'");
  Component c;
  c.line = lineOf(n);
  c.ddb = asIntIn(dn, "a component's ddb", 1, kMaxDdb);
  std::string ctx = "component " + std::to_string(c.ddb);
  MapView mc(n, ctx, {"ddb", "number", "alias", "formula", "cas", "name", "text1", "text2", "mw", "tc", "pc",
                      "vc", "omega", "mup", "gmuqr", "gmuqq", "antoine1", "antoine2", "property", "inchi", "names"});
  c.number = intOr(mc, "number", 0, -9999, 99999);
  c.alias = textOr(mc, "alias", 16);
  c.formula = textOr(mc, "formula", 12);
  c.cas = textOr(mc, "cas", 11);
  c.name = textOr(mc, "name", 48);
  c.text1 = textOr(mc, "text1", 48);
  c.text2 = textOr(mc, "text2", 48);
  c.mw = quantityOr(mc, "mw", 0, kMolarMass, units);
  c.tc = quantityOr(mc, "tc", 0, kKelvin, units);
  c.pc = quantityOr(mc, "pc", 0, kAtmosphere, units);
  c.vc = quantityOr(mc, "vc", 0, kMolarVolumeCm3, units);
  c.omega = realOr(mc, "omega", 0);
  c.mup = realOr(mc, "mup", 0);
  c.gmuqr = realOr(mc, "gmuqr", 0);
  c.gmuqq = realOr(mc, "gmuqq", 0);
  if (mc.has("antoine1")) c.set1 = readAntoine(mc.get("antoine1"), ctx + " antoine1");
  if (mc.has("antoine2")) c.set2 = readAntoine(mc.get("antoine2"), ctx + " antoine2");
  if (mc.has("property")) c.property = readProperty(mc.get("property"), ctx + " property", &c.alias, units);
  c.inchi = textOr(mc, "inchi", kInchiWidth);
  if (mc.has("names")) {
    int k = 0;
    for (const YAML::Node& n : asList(mc.get("names"), ctx + " names")) {
      c.names.push_back(asText(n, ctx + " names " + std::to_string(++k), kNameWidth));
    }
  }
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
  // At most 2^24 words: a data file of 128 MB, far beyond any real databank.
  if (m.has("pointer")) d.pointer = asIntIn(m.get("pointer"), m.context() + " pointer", 0, 1LL << 24);
}

/// One column a data set's points may be given in (`columns: [T/K, x1, y1]`): where its value goes in
/// the point and the quantity a unit on it must be of.
struct ColumnSlot {
  std::string name;
  std::size_t index = 0;
  std::optional<Quantity> quantity;  // none: the column takes no unit
  std::string noUnit;                // why it takes none (for the message)
  bool required = true;
  double scale = 1;                  // applied to a converted value
};

/// A column as declared: its slot and the unit given (empty: the stored unit).
struct DeclaredColumn {
  const ColumnSlot* slot = nullptr;
  std::string unit;
};

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

/// The declared columns of a data set (nothing when it declares none), checked against its slots.
std::optional<std::vector<DeclaredColumn>> readColumns(const MapView& m, const std::vector<ColumnSlot>& slots,
                                                       const Units& units, bool ordered) {
  if (!m.has("columns")) return std::nullopt;
  const std::string& ctx = m.context();
  const YAML::Node list = asList(m.get("columns"), ctx + " columns");
  std::string names;
  for (const ColumnSlot& c : slots) names += (names.empty() ? "" : ", ") + c.name;
  if (slots.empty()) fail(list, ctx + " columns need one of the kinds 1 to 9");
  std::vector<DeclaredColumn> out;
  std::set<std::string> seen;
  for (const YAML::Node& e : list) {
    if (!e.IsScalar()) fail(e, ctx + " columns must be names such as T/K, not " + kindName(e));
    const std::string text = e.Scalar();
    const std::size_t slash = text.find('/');
    const std::string name = trimmed(text.substr(0, slash));
    DeclaredColumn dc;
    if (slash != std::string::npos) {
      dc.unit = trimmed(text.substr(slash + 1));
      if (dc.unit.empty()) fail(e, ctx + " column '" + text + "' has no unit after the '/'");
    }
    for (const ColumnSlot& c : slots) {
      if (c.name == name) dc.slot = &c;
    }
    if (!dc.slot) fail(e, ctx + " has no column '" + name + "'; its columns are " + names);
    if (!seen.insert(name).second) fail(e, ctx + " column '" + name + "' is given twice");
    if (!dc.unit.empty()) {
      if (!dc.slot->quantity) fail(e, ctx + " column '" + name + "' takes no unit" + dc.slot->noUnit);
      try {
        units.toStored(1.0, dc.unit, *dc.slot->quantity);
      } catch (const UnitError& err) {
        fail(e, ctx + " column " + name + ": " + err.what());
      }
    }
    out.push_back(dc);
  }
  if (ordered) {
    for (const ColumnSlot& c : slots) {
      if (c.required && !seen.count(c.name)) fail(list, ctx + " columns lack '" + c.name + "'");
    }
  }
  return out;
}

/// One value of a point in a declared column: the number, converted from the column's unit.
float columnValue(const YAML::Node& x, const std::string& what, const DeclaredColumn& col, const Units& units) {
  if (col.unit.empty()) return asReal<float>(x, what);
  const double given = asReal<double>(x, what);
  if (!std::isfinite(given)) return static_cast<float>(given);
  const ColumnSlot& slot = *col.slot;
  if (slot.scale == 1) return convertedReal<float>(x, what, NumberWithUnit{given, col.unit}, *slot.quantity, units);
  const double d = convertedReal<double>(x, what, NumberWithUnit{given, col.unit}, *slot.quantity, units) * slot.scale;
  if (std::fabs(d) > std::numeric_limits<float>::max()) fail(x, what + " '" + x.Scalar() + "' is out of range");
  return static_cast<float>(d);
}

void readRealPoints(const MapView& m, BankId id, DataSet& d, const std::vector<ColumnSlot>& slots, const Units& units) {
  const std::optional<std::vector<DeclaredColumn>> columns = readColumns(m, slots, units, true);
  const YAML::Node& pts = asList(m.need("points"), m.context() + " points");
  std::size_t want = valuesPerPoint(id, d);
  int p = 0;
  for (const YAML::Node& pt : pts) {
    ++p;
    std::string what = m.context() + " point " + std::to_string(p);
    asList(pt, what);
    std::vector<float> v;
    if (columns) {
      if (pt.size() != columns->size()) {
        fail(pt, what + " has " + std::to_string(pt.size()) + " values, " + std::to_string(columns->size()) +
                     " columns are declared");
      }
      v.assign(want, 0.0f);
      for (std::size_t i = 0; i < columns->size(); ++i) {
        const DeclaredColumn& col = (*columns)[i];
        v[col.slot->index] = columnValue(pt[i], what + " " + col.slot->name, col, units);
      }
    } else {
      if (pt.size() != want) {
        fail(pt, what + " has " + std::to_string(pt.size()) + " values, " + std::to_string(want) + " are needed");
      }
      for (const YAML::Node& x : pt) v.push_back(asReal<float>(x, what + " value"));
    }
    d.points.push_back(std::move(v));
    d.pointLines.push_back(lineOf(pt));
  }
}

bool isothermalVleKind(std::int64_t kind) { return kind == 1 || kind == 3 || kind == 5 || kind == 7; }

/// The point columns of a VLE data set: x and y of components 1 .. c-1, and the measured pressure or
/// temperature its kind stores as value 1 (kind 9: P, then T as value 2). Kinds without x (7, 8) or y
/// (3, 4) may leave those columns out (they are stored as 0).
std::vector<ColumnSlot> vleColumns(const DataSet& d) {
  std::vector<ColumnSlot> c;
  const std::int64_t kind = d.kind;
  if (kind < 1 || kind > 9) return c;
  const std::size_t n = d.components.size() - 1;
  for (std::size_t j = 0; j < n; ++j) {
    const std::string k = std::to_string(j + 1);
    c.push_back({"x" + k, 2 * j, kFraction, "", kind != 7 && kind != 8});
    c.push_back({"y" + k, 2 * j + 1, kFraction, "", kind != 3 && kind != 4});
  }
  if (kind == 1 || kind == 3 || kind == 7 || kind == 9) c.push_back({"P", 2 * n, kMmHg, ""});
  if (kind == 2 || kind == 4 || kind == 8) c.push_back({"T", 2 * n, kCelsius, ""});
  if (kind == 9) c.push_back({"T", 2 * n + 1, kCelsius, ""});
  return c;
}

DataSet readVle(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known, const Units& units) {
  MapView m(n, ctx, {"components", "kind", "fixed", "reference", "columns", "points", "pointer", "header", "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 7);
  d.kind = asIntIn(m.need("kind"), ctx + " kind", kSmall, kBig);
  if (m.has("fixed")) {
    // Isothermal kinds hold a temperature (K), the others a pressure (mmHg; kind 9: the pressure the
    // bound estimate takes).
    const bool isothermal = isothermalVleKind(d.kind);
    const std::string what = ctx + " fixed";
    if (d.kind >= 1 && d.kind <= 9) {
      const std::string note = " (kind " + std::to_string(d.kind) + " holds the " +
                               (isothermal ? "temperature" : "pressure") + " fixed)";
      d.fixed = asQuantity<double>(m.get("fixed"), what, isothermal ? kKelvin : kMmHg, units, note);
    } else {
      const YAML::Node f = m.get("fixed");
      if (f.IsScalar() && !isPlainNumber(f.Scalar()) && splitNumberAndUnit(f.Scalar())) {
        fail(f, what + " may carry a unit only for the VLE kinds 1 to 9");
      }
      d.fixed = asReal<double>(f, what);
    }
  }
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  readRealPoints(m, BankId::vle, d, vleColumns(d), units);
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "kind", "points"}, d.header);
  readOverrides(m, "system", {"nc", "kind", "points"}, d.system);
  return d;
}

DataSet readLle(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known, const Units& units) {
  MapView m(n, ctx, {"components", "reference", "pressure", "nphase", "columns", "points", "pointer", "header",
                     "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 5);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  d.pressure = quantityOr(m, "pressure", 0, kKiloPascal, units);
  d.nphase = intOr(m, "nphase", -1, 0, 16);
  // LLE points are maps; columns give the units of their temperatures and amounts.
  const std::vector<ColumnSlot> slots = {{"t", 0, kCelsius, "", false}, {"phases", 1, kPercent, "", false}};
  const std::optional<std::vector<DeclaredColumn>> columns = readColumns(m, slots, units, false);
  DeclaredColumn tColumn{&slots[0], ""}, amountColumn{&slots[1], ""};
  for (const DeclaredColumn& c : columns.value_or(std::vector<DeclaredColumn>{})) {
    (c.slot == &slots[0] ? tColumn : amountColumn) = c;
  }
  const YAML::Node& pts = asList(m.need("points"), ctx + " points");
  int p = 0;
  for (const YAML::Node& pt : pts) {
    ++p;
    std::string what = ctx + " point " + std::to_string(p);
    MapView mp(pt, what, {"mask", "t", "phases"});
    LlePoint lp;
    lp.mask = asIntIn(mp.need("mask"), what + " mask", -32768, 32767);
    const YAML::Node t = mp.need("t");
    lp.t = tColumn.unit.empty() || !t.IsScalar() || !isPlainNumber(t.Scalar())
               ? asQuantity<float>(t, what + " t", kCelsius, units)
               : columnValue(t, what + " t", tColumn, units);
    d.llePoints.push_back(lp);
    d.pointLines.push_back(lineOf(pt));
  }
  // The phases present follow from the masks and the number of phase slots.
  std::int64_t slotCount = lleSlots(d);
  std::size_t per = d.components.size() - 1;
  p = 0;
  for (const YAML::Node& pt : pts) {
    LlePoint& lp = d.llePoints[static_cast<std::size_t>(p)];
    ++p;
    std::string what = ctx + " point " + std::to_string(p);
    int present = per > 0 ? llePhasesPresent(lp.mask, slotCount) : 0;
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
      for (const YAML::Node& x : one) lp.amounts.push_back(columnValue(x, pw + " amount", amountColumn, units));
    }
  }
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "points", "nphase"}, d.header);
  readOverrides(m, "system", {"nc", "points", "phases"}, d.system);
  return d;
}

DataSet readHeCpe(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known, BankId id,
                  const Units& units) {
  MapView m(n, ctx, {"components", "temperature", "pressure", "kind", "reference", "columns", "points", "pointer",
                     "header", "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 9);
  d.temperature = quantityOr(m, "temperature", 0, kCelsius, units);
  d.pressure = quantityOr(m, "pressure", 0, kMmHg, units);
  d.kind = intOr(m, "kind", 0, kSmall, kBig);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  // Points: x of components 1 .. NC-1, then the excess enthalpy (J/mol) or heat capacity (J/(mol K)).
  std::vector<ColumnSlot> slots;
  const std::size_t nx = d.components.size() - 1;
  for (std::size_t j = 0; j < nx; ++j) {
    const std::string k = std::to_string(j + 1);
    slots.push_back({"x" + k, j, kFraction, ""});
  }
  if (id == BankId::he) slots.push_back({"HE", nx, kMolarEnergy, ""});
  else slots.push_back({"CPE", nx, kMolarHeatCapacity, ""});
  readRealPoints(m, id, d, slots, units);
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "points", "reference"}, d.header);
  readOverrides(m, "system", {"nc", "points", "reference"}, d.system);
  return d;
}

/// The unit a GLE pressure (1 to 8) or temperature unit code (1 to 5) names, in udunits2 notation;
/// nothing for 0 ("none") and codes the program does not know.
const char* gleUnit(std::int64_t code, bool pressure) {
  static const char* const kPressure[] = {"atm", "mmHg", "kgf/cm2", "Pa", "kPa", "psi", "bar", "MPa"};
  static const char* const kTemperature[] = {"degC", "K", "degF", "degR", "K"};
  if (pressure) return code >= 1 && code <= 8 ? kPressure[code - 1] : nullptr;
  return code >= 1 && code <= 5 ? kTemperature[code - 1] : nullptr;
}

/// A GLE column or field in the unit a unit code names (or none, with the reason).
ColumnSlot gleSlot(const std::string& name, std::size_t index, std::int64_t code, bool pressure) {
  ColumnSlot c{name, index, std::nullopt, ""};
  if (const char* u = gleUnit(code, pressure)) {
    c.quantity = Quantity{pressure ? "pressure" : "temperature", u};
  } else {
    c.noUnit = std::string(" (") + (pressure ? "pressure" : "temperature") + " unit code " + std::to_string(code) +
               " names no unit)";
  }
  return c;
}

/// The point columns of a GLE data set: the varying temperature T (kinds below 30) or pressure P, then
/// per component j = 1 .. NC-1 its solubility value Yj and, for variant digits 2 and 3, the vapour mole
/// fraction Zj. T and P are in the units of the data set's unit codes, a Henry constant Yj (quantity
/// codes 20, 21; 22: in thousands) in that of its pressure unit code.
std::vector<ColumnSlot> gleColumns(const DataSet& d) {
  std::vector<ColumnSlot> c;
  const std::int64_t variant = ((d.kind % 10) + 10) % 10;
  const bool twoValues = variant == 2 || variant == 3;
  const bool pressureVaries = d.kind >= 30;
  c.push_back(gleSlot(pressureVaries ? "P" : "T", 0, pressureVaries ? d.punit : d.tunit, pressureVaries));
  const std::size_t n = d.components.size() - 1;
  for (std::size_t j = 0; j < n; ++j) {
    const std::string k = std::to_string(j + 1);
    const std::size_t at = 1 + j * (twoValues ? 2 : 1);
    ColumnSlot y{"Y" + k, at, std::nullopt, ""};
    if (d.quantity == 20 || d.quantity == 21 || d.quantity == 22) {
      y = gleSlot(y.name, at, d.punit, true);
      if (d.quantity == 22) y.scale = 0.001;
    } else if (d.quantity == 12) {
      y.quantity = kFraction;
    } else {
      y.noUnit = " (quantity code " + std::to_string(d.quantity) + " is neither a mole fraction nor a Henry constant)";
    }
    c.push_back(y);
    if (twoValues) c.push_back({"Z" + k, at + 1, kFraction, ""});
  }
  return c;
}

DataSet readGle(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known, const Units& units) {
  MapView m(n, ctx, {"components", "kind", "quantity", "punit", "tunit", "fixed", "ngas", "reference", "columns",
                     "points", "pointer", "header", "system"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 1, 7);
  d.kind = asIntIn(m.need("kind"), ctx + " kind", kSmall, kBig);
  d.quantity = intOr(m, "quantity", 0, kSmall, kBig);
  d.punit = intOr(m, "punit", 0, kSmall, kBig);
  d.tunit = intOr(m, "tunit", 0, kSmall, kBig);
  if (m.has("fixed")) {
    // Kinds below 30 hold a pressure fixed, the others a temperature, in the unit their code names.
    const bool pressure = d.kind < 30;
    const ColumnSlot f = gleSlot("fixed", 0, pressure ? d.punit : d.tunit, pressure);
    const YAML::Node v = m.get("fixed");
    const std::string what = ctx + " fixed";
    const std::optional<NumberWithUnit> given =
        v.IsScalar() && !isPlainNumber(v.Scalar()) ? splitNumberAndUnit(v.Scalar()) : std::nullopt;
    if (given && !given->unit.empty() && !f.quantity) fail(v, what + " cannot carry a unit" + f.noUnit);
    d.fixed = f.quantity ? asQuantity<double>(v, what, *f.quantity, units) : asReal<double>(v, what);
  }
  d.ngas = intOr(m, "ngas", 1, kSmall, kBig);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  readRealPoints(m, BankId::gle, d, gleColumns(d), units);
  readPointer(m, d);
  readOverrides(m, "header", {"nc", "ngas", "points", "kind", "quantity"}, d.header);
  readOverrides(m, "system", {"nc", "ngas", "points", "kind", "quantity"}, d.system);
  return d;
}

DataSet readAct(const YAML::Node& n, const std::string& ctx, const std::set<std::int64_t>& known, const Units& units) {
  MapView m(n, ctx, {"components", "reference", "t", "gamma", "code", "extra"});
  DataSet d;
  d.line = lineOf(n);
  d.components = readComponents(m, known, 2, 2);
  d.reference = intOr(m, "reference", 0, kSmall, kBig);
  d.temperature = asQuantity<double>(m.need("t"), ctx + " t", kCelsius, units);
  d.gamma = asReal<double>(m.need("gamma"), ctx + " gamma");
  d.kind = intOr(m, "code", 0, kSmall, kBig);
  d.extra = intOr(m, "extra", 0, kSmall, kBig);
  return d;
}

void readBank(const YAML::Node& n, BankId id, const std::set<std::int64_t>& known, Databank& b, const Units& units) {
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
      ref.line = lineOf(r);
      b.references.push_back(ref);
    }
  }
  if (m.has("reference_count")) b.referenceCount = asIntIn(m.get("reference_count"), upper + " reference_count", -9999, 99999);
  if (m.has("count")) b.count = asInt(m.get("count"), upper + " count");
  for (const char* key : {"reference_count", "count", "pointers"}) {
    if (m.has(key)) b.keyLines[key] = lineOf(m.get(key));
  }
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
        case BankId::vle: b.datasets.push_back(readVle(d, ctx, known, units)); break;
        case BankId::lle: b.datasets.push_back(readLle(d, ctx, known, units)); break;
        case BankId::he:
        case BankId::cpe: b.datasets.push_back(readHeCpe(d, ctx, known, id, units)); break;
        case BankId::gle: b.datasets.push_back(readGle(d, ctx, known, units)); break;
        case BankId::act: b.datasets.push_back(readAct(d, ctx, known, units)); break;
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

std::string oneLine(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

Source readSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw sourceError(0, "cannot open the source file");
  std::stringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw sourceError(0, "cannot read the source file");
  std::optional<Units> units;
  try {
    units.emplace();
  } catch (const UnitError& e) {
    throw sourceError(0, e.what());
  }
  return readSourceText(text.str(), *units);
}

Source readSourceText(const std::string& text, const Units& units) {
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception& e) {
    throw sourceError(e.mark.line >= 0 ? e.mark.line + 1 : 0, "not valid YAML: " + e.msg);
  }
  Source src;
  if (root.IsNull()) throw sourceError(1, "the source is empty; it needs at least 'components'");
  MapView top(root, "the source",
              {"components", "pure_count", "journals", "journal_count", "properties", "vle", "lle", "he", "act",
               "gle", "cpe", "truncate", "deliberate_faults"});
  if (top.has("deliberate_faults")) {
    const YAML::Node f = top.get("deliberate_faults");
    if (!f.IsScalar() || (f.Scalar() != "true" && f.Scalar() != "false")) {
      fail(f, "deliberate_faults must be true or false, not " + kindName(f));
    }
    src.deliberateFaults = f.Scalar() == "true";
  }
  for (const char* key : {"pure_count", "journal_count", "truncate"}) {
    if (top.has(key)) src.keyLines[key] = lineOf(top.get(key));
  }
  std::set<std::int64_t> known;
  if (top.has("components")) {
    for (const YAML::Node& c : asList(top.get("components"), "components")) {
      Component comp = readComponent(c, units);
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
      src.properties.push_back(readProperty(p, "property entry " + std::to_string(e), nullptr, units));
    }
  }
  for (BankId id : kAllBanks) {
    if (top.has(bankKey(id))) readBank(top.get(bankKey(id)), id, known, src.bank(id), units);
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
