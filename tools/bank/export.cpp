#include "export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "units.h"
#include "utf8.h"

namespace bank {

namespace {

/// A number and how it is written. A value stored as a 4-byte or 8-byte real is written as the shortest
/// text that reads back to it. A value worked out from stored ones is written to the precision they
/// carry: a unit conversion to 7 significant digits from a 4-byte real, 12 from an 8-byte one (99.3 degC
/// stored comes out as 372.45 K, not 372.4500030517578); a mole fraction made by a sum or a division by
/// 100 to the decimals of its terms as written (1 - 0.0028 is 0.9972, 98.1 mole percent is 0.981).
struct Num {
  enum class Form { shortestDouble, shortestFloat, significant, decimals };
  double v = 0;
  Form form = Form::shortestDouble;
  int n = 0;
};
using OptNum = std::optional<Num>;

Num stored4(float v) { return {v, Num::Form::shortestFloat, 0}; }
Num stored8(double v) { return {v, Num::Form::shortestDouble, 0}; }
Num from4(double v) { return {v, Num::Form::significant, 7}; }
Num from8(double v) { return {v, Num::Form::significant, 12}; }

/// A 4-byte real as the decimal number its shortest text says, and how many decimals that text has.
std::pair<double, int> decimalOf(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  const std::string text(buf, r.ptr);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  const std::size_t point = text.find('.');
  return {d, point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1)};
}

std::string numberText(const Num& n) {
  if (!std::isfinite(n.v)) return "";
  char buf[400];
  std::to_chars_result r{};
  switch (n.form) {
    case Num::Form::shortestFloat: r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(n.v)); break;
    case Num::Form::shortestDouble: r = std::to_chars(buf, buf + sizeof buf, n.v); break;
    case Num::Form::significant: r = std::to_chars(buf, buf + sizeof buf, n.v, std::chars_format::general, n.n); break;
    case Num::Form::decimals: {
      if (std::fabs(n.v) >= 1e15) {
        r = std::to_chars(buf, buf + sizeof buf, n.v, std::chars_format::general, 15);
        break;
      }
      r = std::to_chars(buf, buf + sizeof buf, n.v, std::chars_format::fixed, std::min(n.n, 17));
      std::string s(buf, r.ptr);
      if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
      }
      if (s == "-0") s = "0";
      return s;
    }
  }
  std::string s(buf, r.ptr);
  if (s == "-0") s = "0";
  return s;
}

/// The text as valid UTF-8: bytes that are no UTF-8 read as U+FFFD, as the report reads them.
std::string validUtf8(const std::string& s) { return tavril::tools::decodedUtf8(s); }

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
std::string trimBoth(std::string s) {
  s = trimRight(std::move(s));
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

struct Point {
  OptNum t, p;
  std::optional<std::vector<Num>> x, y;
  std::vector<std::pair<int, std::vector<Num>>> phases;  // LLE: phase number and its mole fractions
  OptNum value;
  std::string unit;
};

struct Set {
  const char* databank = "";
  std::size_t number = 0;
  std::optional<std::int64_t> kind;
  std::optional<std::int64_t> quantity;
  std::vector<const Component*> components;
  std::vector<std::int64_t> ddb;
  std::optional<std::string> reference, doi;
  std::vector<Point> points;
};

/// The mole fractions of all components from those of all but the last (stored as 4-byte reals, each
/// `scale` times the fraction: 1, or 100 for mole percent).
std::vector<Num> complete(const std::vector<float>& given, double scale = 1) {
  std::vector<Num> x;
  double sum = 0;
  int decimals = 0;
  const int shift = scale == 100 ? 2 : 0;
  for (float v : given) {
    const auto [d, places] = decimalOf(v);
    x.push_back(shift == 0 ? stored4(v) : Num{d / scale, Num::Form::decimals, places + shift});
    sum += d / scale;
    decimals = std::max(decimals, places + shift);
  }
  x.push_back(Num{1 - sum, Num::Form::decimals, decimals});
  return x;
}

/// The reference as a data group shows it: the text before the "@", a comma, the journal name and the
/// text after the "@" (as GETREF joins them), on one line.
void reference(const Source& src, const Databank& bank, std::int64_t number, Set& set) {
  const Reference* ref = nullptr;
  for (const Reference& r : bank.references) {
    if (r.number == number) ref = &r;
  }
  if (ref == nullptr) return;
  const std::string r = trimRight(ref->text);
  std::string text = r;
  const Journal* journal = nullptr;
  for (const Journal& j : src.journals) {
    if (j.number == ref->journal) journal = &j;
  }
  const std::size_t at = r.find('@');
  if (journal != nullptr && at != std::string::npos) {
    std::string first = r.substr(0, at);
    if (at > 0 && r[at - 1] != ',') first += ",";
    const std::size_t m = static_cast<std::size_t>(std::clamp<std::int64_t>(journal->length, 0, 70));
    const std::string name = journal->name.substr(0, std::min(m, journal->name.size()));
    text = trimBoth(first) + " " + trimRight(name + r.substr(at + 1));
    text = trimBoth(text);
  }
  set.reference = text;
  // A DOI is written in the text as "DOI 10.xxxx/...".
  const std::size_t d = text.find("DOI 10.");
  if (d != std::string::npos) {
    const std::size_t start = d + 4;
    const std::size_t end = text.find(' ', start);
    set.doi = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
}

/// Unit texts of the GLE unit codes; nothing for a code without a unit.
const char* gleTemperatureUnit(std::int64_t code) {
  switch (code) {
    case 1: return "degC";
    case 2: case 5: return "K";
    case 3: return "degF";
    case 4: return "degR";
    default: return nullptr;
  }
}
const char* glePressureUnit(std::int64_t code) {
  switch (code) {
    case 1: return "atm";
    case 2: return "mmHg";
    case 3: return "kgf/cm2";
    case 4: return "Pa";
    case 5: return "kPa";
    case 6: return "psi";
    case 7: return "bar";
    case 8: return "MPa";
    default: return nullptr;
  }
}

/// The unit of a GLE solubility value by its quantity code (the codes whose meaning is a fixed unit).
std::string gleValueUnit(std::int64_t quantity, std::int64_t punit) {
  const char* p = glePressureUnit(punit);
  switch (quantity) {
    case 10: return "1e-4 mole fraction";
    case 11: return "mol/mol solvent";
    case 12: return "mole fraction";
    case 20: case 21: return p != nullptr ? p : "pressure unit code " + std::to_string(punit);
    case 22: return p != nullptr ? std::string("1000 ") + p : "1000 pressure unit code " + std::to_string(punit);
    default: return "quantity code " + std::to_string(quantity);
  }
}

class Collector {
 public:
  explicit Collector(const Source& src) : src_(src) {}

  std::vector<Set> run() {
    std::vector<Set> sets;
    for (BankId id : kAllBanks) {
      const Databank& bank = src_.bank(id);
      std::size_t k = 0;
      for (const DataSet& d : bank.datasets) {
        Set s;
        s.number = ++k;
        s.ddb = d.components;
        for (std::int64_t ddb : d.components) s.components.push_back(component(ddb));
        reference(src_, bank, d.reference, s);
        switch (id) {
          case BankId::vle: vle(d, s); break;
          case BankId::lle: lle(d, s); break;
          case BankId::he: excess(d, s, "HE", "J/mol"); break;
          case BankId::cpe: excess(d, s, "CPE", "J/(mol K)"); break;
          case BankId::act: act(d, s); break;
          case BankId::gle: gle(d, s); break;
        }
        sets.push_back(std::move(s));
      }
    }
    return sets;
  }

 private:
  const Component* component(std::int64_t ddb) const {
    for (const Component& c : src_.components) {
      if (c.ddb == ddb) return &c;
    }
    return nullptr;
  }

  static float at(const std::vector<float>& v, std::size_t i) { return i < v.size() ? v[i] : NAN; }
  static std::vector<float> slice(const std::vector<float>& v, std::size_t from, std::size_t step, std::size_t n) {
    std::vector<float> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(at(v, from + i * step));
    return out;
  }
  double kPaOfMmHg(double mmHg) const { return units_.convert(mmHg, "mmHg", "kPa", "pressure"); }
  double kelvinOfCelsius(double t) const { return units_.convert(t, "degC", "K", "temperature"); }

  void vle(const DataSet& d, Set& s) const {
    s.databank = "VLE";
    s.kind = d.kind;
    const std::size_t c = d.components.size();
    const std::size_t n = c > 0 ? c - 1 : 0;
    for (const auto& pt : d.points) {
      Point p;
      const float v1 = at(pt, 2 * n), v2 = at(pt, 2 * n + 1);
      const bool odd = d.kind == 1 || d.kind == 3 || d.kind == 5 || d.kind == 7;
      const bool even = d.kind == 2 || d.kind == 4 || d.kind == 6 || d.kind == 8;
      if (odd) {
        p.t = stored8(d.fixed);
        if (d.kind != 5) p.p = from4(kPaOfMmHg(v1));
      } else if (even) {
        p.p = from8(kPaOfMmHg(d.fixed));
        if (d.kind != 6) p.t = from4(kelvinOfCelsius(v1));
      } else if (d.kind == 9) {
        p.p = from4(kPaOfMmHg(v1));
        p.t = from4(kelvinOfCelsius(v2));
      }
      if (d.kind >= 1 && d.kind <= 9) {
        if (d.kind != 7 && d.kind != 8) p.x = complete(slice(pt, 0, 2, n));
        if (d.kind != 3 && d.kind != 4) p.y = complete(slice(pt, 1, 2, n));
      }
      s.points.push_back(std::move(p));
    }
  }

  void lle(const DataSet& d, Set& s) const {
    s.databank = "LLE";
    const std::size_t n = d.components.empty() ? 0 : d.components.size() - 1;
    const std::int64_t slots = lleSlots(d);
    for (const LlePoint& lp : d.llePoints) {
      Point p;
      p.t = from4(kelvinOfCelsius(lp.t));
      if (d.pressure != 0) p.p = stored8(d.pressure);
      const auto mask = static_cast<std::uint16_t>(static_cast<std::int16_t>(lp.mask));
      std::size_t q = 0;
      for (std::int64_t b = 0; b < slots && b < 16 && n > 0; ++b) {
        if (((mask >> b) & 1) == 0) continue;
        std::vector<float> amounts;
        for (std::size_t j = 0; j < n; ++j) amounts.push_back(at(lp.amounts, q * n + j));
        p.phases.emplace_back(static_cast<int>(b + 1), complete(amounts, 100));
        ++q;
      }
      s.points.push_back(std::move(p));
    }
  }

  void excess(const DataSet& d, Set& s, const char* name, const char* unit) const {
    s.databank = name;
    s.kind = d.kind;
    const std::size_t n = d.components.empty() ? 0 : d.components.size() - 1;
    for (const auto& pt : d.points) {
      Point p;
      p.t = from8(kelvinOfCelsius(d.temperature));
      if (d.pressure != 0) p.p = from8(kPaOfMmHg(d.pressure));
      p.x = complete(slice(pt, 0, 1, n));
      p.value = stored4(at(pt, n));
      p.unit = unit;
      s.points.push_back(std::move(p));
    }
  }

  void act(const DataSet& d, Set& s) const {
    s.databank = "ACT";
    s.kind = d.kind;
    Point p;
    p.t = from8(kelvinOfCelsius(d.temperature));
    // Component 2 infinitely dilute in component 1.
    p.x = std::vector<Num>{stored8(1), stored8(0)};
    p.value = stored8(d.gamma);
    p.unit = "1";
    s.points.push_back(std::move(p));
  }

  void gle(const DataSet& d, Set& s) const {
    s.databank = "GLE";
    s.kind = d.kind;
    s.quantity = d.quantity;
    const char* tu = gleTemperatureUnit(d.tunit);
    const char* pu = glePressureUnit(d.punit);
    const auto kelvin = [&](double v) { return units_.convert(v, tu, "K", "temperature"); };
    const auto kPa = [&](double v) { return units_.convert(v, pu, "kPa", "pressure"); };
    const std::int64_t variant = ((d.kind % 10) + 10) % 10;
    const std::size_t step = (variant == 2 || variant == 3) ? 2 : 1;
    for (const auto& pt : d.points) {
      Point p;
      const float x = at(pt, 0), y = at(pt, 1);
      if (d.kind < 30) {
        if (tu != nullptr) p.t = from4(kelvin(x));
        if (pu != nullptr && d.fixed != 0) p.p = from8(kPa(d.fixed));
      } else {
        if (tu != nullptr) p.t = from8(kelvin(d.fixed));
        if (pu != nullptr) p.p = from4(kPa(x));
      }
      if (d.components.size() == 2 && step == 1 && (d.quantity == 12 || d.quantity == 11) && (variant % 2) == 1) {
        const double x1 = d.quantity == 12 ? static_cast<double>(y) : y / (1.0 + y);
        p.x = d.quantity == 12 ? complete({y}) : std::vector<Num>{from4(x1), from4(1 - x1)};
      }
      p.value = stored4(y);
      p.unit = gleValueUnit(d.quantity, d.punit);
      s.points.push_back(std::move(p));
    }
  }

  const Source& src_;
  Units units_;
};

// ---- JSON

using Json = nlohmann::ordered_json;

/// A text for the JSON document: nlohmann takes UTF-8 only, so bytes that are no UTF-8 are read as
/// U+FFFD first, as the CSV does.
Json jsonText(const std::optional<std::string>& s) { return s ? Json(validUtf8(*s)) : Json(nullptr); }

/// A number as its text says (a whole number stays one); null when it has none.
Json jsonNumber(const OptNum& n) {
  if (!n) return nullptr;
  const std::string t = numberText(*n);
  if (t.empty()) return nullptr;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (t.find_first_of(".eE") == std::string::npos) {
    std::int64_t whole = 0;
    if (const auto r = std::from_chars(first, last, whole); r.ec == std::errc() && r.ptr == last) return whole;
  }
  double v = 0;
  std::from_chars(first, last, v);
  return v;
}

Json jsonList(const std::optional<std::vector<Num>>& v) {
  if (!v) return nullptr;
  Json list = Json::array();
  for (const Num& n : *v) list.push_back(jsonNumber(n));
  return list;
}

Json optText(const Component* c, std::string Component::*field) {
  return c == nullptr ? Json(nullptr) : jsonText(trimRight(c->*field));
}

// ---- CSV

std::string csvField(const std::string& raw) {
  const std::string s = validUtf8(raw);
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvNumber(const OptNum& n) { return n ? numberText(*n) : std::string(); }

}  // namespace

std::string exportJson(const Source& src) {
  Json datasets = Json::array();
  for (const Set& s : Collector(src).run()) {
    Json set;
    set["databank"] = s.databank;
    set["number"] = s.number;
    set["kind"] = s.kind ? Json(*s.kind) : Json(nullptr);
    if (s.quantity) set["quantity"] = *s.quantity;
    Json components = Json::array();
    for (std::size_t i = 0; i < s.components.size(); ++i) {
      const Component* c = s.components[i];
      components.push_back({{"ddb", s.ddb[i]},
                            {"alias", optText(c, &Component::alias)},
                            {"name", optText(c, &Component::name)},
                            {"cas", optText(c, &Component::cas)},
                            {"formula", optText(c, &Component::formula)}});
    }
    set["components"] = std::move(components);
    set["reference"] = {{"text", jsonText(s.reference)}, {"doi", jsonText(s.doi)}};
    Json points = Json::array();
    for (const Point& p : s.points) {
      Json point;
      point["T_K"] = jsonNumber(p.t);
      point["P_kPa"] = jsonNumber(p.p);
      point["x"] = jsonList(p.x);
      point["y"] = jsonList(p.y);
      if (!p.phases.empty()) {
        Json phases = Json::array();
        for (const auto& [phase, x] : p.phases) phases.push_back({{"phase", phase}, {"x", jsonList(x)}});
        point["phases"] = std::move(phases);
      }
      point["value"] = jsonNumber(p.value);
      point["unit"] = p.unit.empty() ? Json(nullptr) : jsonText(p.unit);
      points.push_back(std::move(point));
    }
    set["points"] = std::move(points);
    datasets.push_back(std::move(set));
  }
  // ASCII only: every other character as a \u escape. The texts are valid UTF-8 by now; should one not
  // be, it gets the replacement character rather than ending the export.
  return Json{{"datasets", std::move(datasets)}}.dump(2, ' ', true, Json::error_handler_t::replace) + "\n";
}

std::string exportCsv(const Source& src) {
  const std::vector<Set> sets = Collector(src).run();
  std::size_t n = 2;
  for (const Set& s : sets) n = std::max(n, s.components.size());
  const std::string eol = "\r\n";
  std::string o = "databank,number,kind,point,phase";
  for (const char* what : {"component", "cas"}) {
    for (std::size_t i = 1; i <= n; ++i) o += "," + std::string(what) + std::to_string(i);
  }
  o += ",T_K,P_kPa";
  for (const char* what : {"x", "y"}) {
    for (std::size_t i = 1; i <= n; ++i) o += "," + std::string(what) + std::to_string(i);
  }
  o += ",value,unit,reference,doi" + eol;
  for (const Set& s : sets) {
    std::string head = std::string(s.databank) + "," + std::to_string(s.number) + "," + (s.kind ? std::to_string(*s.kind) : "");
    std::string names, cas;
    for (std::size_t i = 0; i < n; ++i) {
      const Component* c = i < s.components.size() ? s.components[i] : nullptr;
      names += "," + (c != nullptr ? csvField(trimRight(c->alias)) : std::string());
      cas += "," + (c != nullptr ? csvField(trimRight(c->cas)) : std::string());
    }
    const std::string tail = "," + csvField(s.reference.value_or("")) + "," + csvField(s.doi.value_or(""));
    const auto list = [&](const std::optional<std::vector<Num>>& v) {
      std::string t;
      for (std::size_t i = 0; i < n; ++i) t += "," + (v && i < v->size() ? csvNumber((*v)[i]) : std::string());
      return t;
    };
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      const Point& p = s.points[i];
      const std::string common = csvNumber(p.t) + "," + csvNumber(p.p);
      const std::string value = "," + csvNumber(p.value) + "," + csvField(p.unit);
      if (p.phases.empty()) {
        o += head + "," + std::to_string(i + 1) + "," + names + cas + "," + common + list(p.x) + list(p.y) + value + tail + eol;
      }
      for (const auto& [phase, x] : p.phases) {
        o += head + "," + std::to_string(i + 1) + "," + std::to_string(phase) + names + cas + "," + common + list(x) +
             list(std::nullopt) + value + tail + eol;
      }
    }
  }
  return o;
}

}  // namespace bank
