#include "units.h"

#include <udunits2.h>

#include <charconv>
#include <cmath>
#include <string>

namespace bank {

namespace {

/// Owns a parsed unit.
struct UnitPtr {
  ut_unit* p = nullptr;
  explicit UnitPtr(ut_unit* u) : p(u) {}
  ~UnitPtr() { ut_free(p); }
  UnitPtr(const UnitPtr&) = delete;
  UnitPtr& operator=(const UnitPtr&) = delete;
  explicit operator bool() const { return p != nullptr; }
};

std::string quoted(std::string_view unit) { return "'" + std::string(unit) + "'"; }

/// The value rounded to 15 significant digits (the most a double holds for every decimal text).
double roundedTo15Digits(double v) {
  if (!std::isfinite(v) || v == 0) return v;
  char buf[40];
  const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  double r = v;
  std::from_chars(buf, written.ptr, r);
  return r;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

struct Units::Database {
  ut_system* system = nullptr;
  ~Database() { ut_free_system(system); }

  ut_unit* parse(std::string_view text) const {
    const std::string t = trim(text);
    if (t.empty()) return nullptr;
    return ut_parse(system, t.c_str(), UT_UTF8);
  }

  /// The unit of `text`, checked to be of the dimension of `target`.
  ut_unit* parseAs(std::string_view text, const ut_unit* target, std::string_view quantityName) const {
    ut_unit* u = parse(text);
    if (u == nullptr) throw UnitError("unknown unit " + quoted(text));
    // udunits2 converts between a unit and its reciprocal; a temperature of 1/K is a mistake, not 1/T.
    UnitPtr ratio(ut_divide(u, target));
    const bool same = ut_are_convertible(u, target) != 0 && ratio && ut_is_dimensionless(ratio.p) != 0;
    if (!same) {
      ut_free(u);
      throw UnitError(quoted(text) + " is not a unit of " + std::string(quantityName));
    }
    return u;
  }
};

Units::Units() : db_(std::make_unique<Database>()) {
  // The library reports its own faults on standard error unless told not to; ours are exceptions.
  ut_set_error_message_handler(ut_ignore);
  db_->system = ut_read_xml(nullptr);
  if (db_->system == nullptr) throw UnitError("the udunits2 unit database cannot be read");
  // mmHg and Torr as 101325/760 Pa (see the class comment).
  UnitPtr pascal(ut_parse(db_->system, "Pa", UT_ASCII));
  if (!pascal) throw UnitError("the udunits2 unit database has no pascal");
  UnitPtr torr(ut_scale(101325.0 / 760.0, pascal.p));
  for (const char* symbol : {"mmHg", "mm_Hg", "mm_hg", "mmhg", "Torr"}) {
    ut_unmap_symbol_to_unit(db_->system, symbol, UT_ASCII);
    ut_map_symbol_to_unit(symbol, UT_ASCII, torr.p);
  }
  for (const char* name : {"torr", "millimeter_Hg", "millimeters_Hg"}) {
    ut_unmap_name_to_unit(db_->system, name, UT_ASCII);
    ut_map_name_to_unit(name, UT_ASCII, torr.p);
  }
}

Units::~Units() = default;

double Units::convert(double value, std::string_view from, std::string_view to, std::string_view quantityName) const {
  UnitPtr target(db_->parse(to));
  if (!target) throw UnitError("unknown unit " + quoted(to));
  UnitPtr source(db_->parseAs(from, target.p, quantityName));
  // Two names of one unit (Torr and mmHg) convert exactly.
  if (ut_compare(source.p, target.p) == 0) return value;
  cv_converter* converter = ut_get_converter(source.p, target.p);
  if (converter == nullptr) throw UnitError(quoted(from) + " is not a unit of " + std::string(quantityName));
  const double result = cv_convert_double(converter, value);
  cv_free(converter);
  return roundedTo15Digits(result);
}

double Units::toStored(double value, std::string_view unit, const Quantity& quantity) const {
  return convert(value, unit, quantity.storedUnit, quantity.name);
}

bool Units::isUnitOf(std::string_view unit, const Quantity& quantity) const {
  try {
    UnitPtr target(db_->parse(quantity.storedUnit));
    UnitPtr u(db_->parseAs(unit, target.p, quantity.name));
    return true;
  } catch (const UnitError&) {
    return false;
  }
}

std::optional<NumberWithUnit> splitNumberAndUnit(std::string_view text) {
  const std::string t = trim(text);
  if (t.empty()) return std::nullopt;
  // A number starts with a digit, a point or a sign; "nan" and "inf" are no numbers here.
  const char c0 = t[0];
  if (!(c0 == '+' || c0 == '-' || c0 == '.' || (c0 >= '0' && c0 <= '9'))) return std::nullopt;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (*b == '+') ++b;
  if (b == e || !(*b == '-' || *b == '.' || (*b >= '0' && *b <= '9'))) return std::nullopt;
  NumberWithUnit result;
  auto [p, ec] = std::from_chars(b, e, result.value);
  if (ec != std::errc()) return std::nullopt;
  // The unit is separated from the number by blanks ("298.15 K"); a unit written straight behind the
  // number ("298.15K") is taken as well, but not a number that merely goes on ("1e" or "1.2.3").
  result.unit = trim(std::string_view(p, static_cast<std::size_t>(e - p)));
  if (!result.unit.empty() && p == b) return std::nullopt;
  if (!result.unit.empty() && p < e && *p != ' ' && *p != '\t') {
    const char next = *p;
    if ((next >= '0' && next <= '9') || next == '.' || next == '+' || next == '-') return std::nullopt;
  }
  return result;
}

}  // namespace bank
