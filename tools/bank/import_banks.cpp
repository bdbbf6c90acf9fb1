#include "import_banks.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "import.h"
#include "import_text.h"

namespace bank::importing {

namespace tml = thermoml;
using tml::Place;

namespace {

/// Isothermal and isobaric VLE kind codes by what the points carry.
std::int64_t vleKind(bool isothermal, bool x, bool y, bool value) {
  if (isothermal) {
    if (x && y) return value ? 1 : 5;
    if (x && value) return 3;
    if (y && value) return 7;
    return 0;
  }
  if (x && y) return value ? 2 : 6;
  if (x && value) return 4;
  if (y && value) return 8;
  return 0;
}

class BankMapper {
 public:
  BankMapper(const tml::File& f, const Units& units, MappingSink& sink, NotHeld& notHeld)
      : file_(&f), units_(units), sink_(sink), notHeld_(notHeld) {}

  void table(const Table& t) {
    std::vector<std::size_t> props;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (t.columns[i].place == Place::property) props.push_back(i);
    }
    if (t.components.size() < 2) {
      for (std::size_t i : props) {
        if (t.components.size() == 1 && pureConstant(t, i)) continue;
        notHeld("pure-component " + asciiText(t.columns[i].name), t);
      }
      return;
    }
    if (t.rows.empty()) {
      refuse(t, Refusal{"it has no rows of values (NumValues)", lineOf(t)}, 0);
      return;
    }
    if (t.limits > 0) {
      say(file_->name + ":" + std::to_string(lineOf(t)) + ": " + blocksOf(t) + ": " + std::to_string(t.limits) +
          (t.limits == 1 ? " value is" : " values are") + " given only as a limit and not imported");
    }
    std::vector<std::size_t> handled;
    const auto guarded = [&](auto map) {
      try {
        map();
      } catch (const Refusal& e) {
        refuse(t, e, t.rows.size());
      }
    };
    // Properties that are the value of a data set of their own.
    for (std::size_t i : props) {
      switch (t.columns[i].role) {
        case Role::excessEnthalpy: guarded([&] { excess(t, i, BankId::he); }); break;
        case Role::excessHeatCapacity: guarded([&] { excess(t, i, BankId::cpe); }); break;
        case Role::gamma: guarded([&] { act(t, i); }); break;
        case Role::henry: guarded([&] { gle(t, i); }); break;
        default: continue;
      }
      handled.push_back(i);
    }
    // Equilibrium compositions: LLE, VLE or gas solubility, by the phases.
    bool equilibrium = false;
    for (std::size_t i : props) {
      const Role r = t.columns[i].role;
      equilibrium = equilibrium || r == Role::temperature || r == Role::pressure || r == Role::composition || r == Role::amountRatio;
    }
    if (equilibrium) {
      std::set<Phase> phases;
      for (const std::string& ph : t.phases) phases.insert(phaseOf(ph));
      for (const Column& c : t.columns) {
        if (c.role == Role::composition) phases.insert(c.phase);
      }
      int liquids = 0;
      for (Phase ph : phases) liquids += liquidSlot(ph) > 0 ? 1 : 0;
      bool gasComposition = false, measuredTP = false;
      std::vector<std::size_t> solubility;
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const Column& c = t.columns[i];
        gasComposition = gasComposition || (c.role == Role::composition && c.phase == Phase::gas);
        if (c.place != Place::property) continue;
        measuredTP = measuredTP || c.role == Role::temperature || c.role == Role::pressure;
        if ((c.role == Role::composition && c.phase == Phase::liquid) || c.role == Role::amountRatio) solubility.push_back(i);
      }
      if (liquids >= 2) {
        guarded([&] { lle(t); });
      } else if (phases.count(Phase::gas) && (phases.count(Phase::liquid) || phases.count(Phase::none))) {
        if (!solubility.empty() && !gasComposition && !measuredTP) {
          for (std::size_t i : solubility) guarded([&] { gle(t, i); });
        } else {
          guarded([&] { vle(t); });
        }
      } else {
        std::string list;
        for (const std::string& ph : t.phases) list += (list.empty() ? "" : ", ") + asciiText(ph);
        refuse(t, Refusal{"compositions of the phases " + (list.empty() ? std::string("(none given)") : list) +
                              " fit no databank (VLE needs Liquid and Gas, LLE two liquid mixtures)",
                          lineOf(t)},
               t.rows.size());
        for (std::size_t i : props) handled.push_back(i);
      }
      for (std::size_t i : props) {
        const Role r = t.columns[i].role;
        if (r == Role::temperature || r == Role::pressure || r == Role::composition || r == Role::amountRatio) handled.push_back(i);
      }
    }
    for (std::size_t i : props) {
      if (std::find(handled.begin(), handled.end(), i) != handled.end()) continue;
      const Column& c = t.columns[i];
      if (c.role == Role::unresolved) {
        refuse(t, Refusal{label(c) + ": a composition in this form does not give mole fractions", c.line}, t.rows.size());
      } else {
        notHeld(asciiText(c.name), t);
      }
    }
  }

  /// A property of a block of one compound that gives one of its constants: its vapour pressures
  /// over the liquid (with temperatures), or its critical temperature or pressure. False for any other.
  bool pureConstant(const Table& t, std::size_t col) {
    const Column& c = t.columns[col];
    PureData data;
    data.compound = t.components.front();
    const bool liquid = std::any_of(t.phases.begin(), t.phases.end(), [](const std::string& p) { return p == "Liquid"; });
    const bool solid = std::any_of(t.phases.begin(), t.phases.end(), [](const std::string& p) { return p.rfind("Crystal", 0) == 0; });
    if (c.name == "Critical temperature, K" || c.name == "Critical pressure, kPa") {
      const bool temperature = c.name == "Critical temperature, K";
      data.kind = temperature ? PureData::Kind::criticalTemperature : PureData::Kind::criticalPressure;
      for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (!t.rows[r][col]) continue;
        try {
          data.value = temperature ? this->temperature(t, r, col, kKelvin) : pressure(t, r, col, kKiloPascal);
          sink_.pure(t, std::move(data));
        } catch (const Refusal& e) {
          refuse(t, e, t.rows.size());
        }
        return true;
      }
      return false;
    }
    const bool vapourPressure = c.name == "Vapor or sublimation pressure, kPa", boiling = c.name == "Boiling temperature at pressure P, K";
    if (!(vapourPressure || boiling) || !liquid || solid) return false;
    const auto others = columnsOf(t, vapourPressure ? Role::temperature : Role::pressure);
    try {
      for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (!t.rows[r][col]) continue;
        const auto other = firstGiven(t, r, others);
        if (!other) continue;
        const std::size_t tc = vapourPressure ? *other : col, pc = vapourPressure ? col : *other;
        data.tCelsius.push_back(temperature(t, r, tc, kCelsius));
        data.pMmHg.push_back(pressure(t, r, pc, kMmHg));
      }
    } catch (const Refusal& e) {
      refuse(t, e, t.rows.size());
      return true;
    }
    if (data.tCelsius.empty()) return false;
    sink_.pure(t, std::move(data));
    return true;
  }

  void notHeld(const std::string& kind, const Table& t) {
    NotHeldBlocks& list = notHeld_[kind];
    for (int i : t.blocks) {
      const int position = file_->blocks[static_cast<std::size_t>(i)].position;
      if (list.seen.insert(position).second) list.blocks.push_back(position);
    }
  }


 private:
  void say(std::string line) { sink_.say(std::move(line)); }
  void add(const Table& t, Planned p) { sink_.add(t, std::move(p)); }
  double mwOf(int compound) const { return sink_.molecularWeight(compound); }
  std::string blocksOf(const Table& t) const { return importing::blocksOf(*file_, t); }
  int lineOf(const Table& t) const { return importing::lineOf(*file_, t); }
  std::string compoundName(int i) const { return importing::compoundName(*file_, i); }
  std::string label(const Column& c) const { return importing::label(*file_, c); }
  /// Notes that `rows` rows of the table (all of them: 0 or its row count) are not imported, and why. Rows
  /// refused for the same reason are one line, at the first one's line, when the table is done.
  void refuse(const Table& t, const Refusal& r, std::size_t rows) {
    for (Refused& e : refused_) {
      if (e.why == r.why) {
        e.rows = e.rows == 0 || rows == 0 ? 0 : e.rows + rows;
        return;
      }
    }
    refused_.push_back({r.why, r.line > 0 ? r.line : lineOf(t), rows});
  }

 public:
  /// Says the refusals of the table, one line per reason.
  void sayRefused(const Table& t) {
    const bool several = t.blocks.size() > 1;
    for (const Refused& e : refused_) {
      const std::string part = e.rows < t.rows.size() && e.rows > 0
                                   ? ": " + std::to_string(e.rows) + " of " + (several ? "their" : "its") + " rows " +
                                         (e.rows == 1 ? "is" : "are")
                                   : several ? " are" : " is";
      say(file_->name + ":" + std::to_string(e.line) + ": " + blocksOf(t) + part + " not imported: " + e.why);
    }
    refused_.clear();
  }

 private:
  struct Refused {
    std::string why;
    int line = 0;
    std::size_t rows = 0;
  };
  std::vector<Refused> refused_;

  // ---- values

  double converted(const Column& c, double v, const Quantity& to) const {
    try {
      return tidy(units_.toStored(v, c.unit, to));
    } catch (const UnitError& e) {
      throw Refusal{asciiText(c.name) + ": " + e.what(), c.line};
    }
  }

  static float stored(double v, const std::string& what, int line) {
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) throw Refusal{what + " " + number(v) + " is out of range", line};
    return static_cast<float>(v);
  }

  /// A temperature column's value in a stored unit, checked to lie above 0 K.
  double temperature(const Table& t, std::size_t r, std::size_t col, const Quantity& to) const {
    const Column& c = t.columns[col];
    const double v = *t.rows[r][col];
    if (!(v > 0)) throw Refusal{asciiText(c.name) + " " + number(v) + " is not above 0 K", t.lines[r]};
    return converted(c, v, to);
  }
  double pressure(const Table& t, std::size_t r, std::size_t col, const Quantity& to) const {
    const Column& c = t.columns[col];
    const double v = *t.rows[r][col];
    if (!(v > 0)) throw Refusal{asciiText(c.name) + " " + number(v) + " is not above 0", t.lines[r]};
    return converted(c, v, to);
  }

  /// The first of `cols` that has a value in row r.
  static std::optional<std::size_t> firstGiven(const Table& t, std::size_t r, const std::vector<std::size_t>& cols) {
    for (std::size_t c : cols) {
      if (t.rows[r][c]) return c;
    }
    return std::nullopt;
  }

  /// The value of the first of `cols` that row r gives.
  static std::optional<double> givenValue(const Table& t, std::size_t r, const std::vector<std::size_t>& cols) {
    const auto c = firstGiven(t, r, cols);
    return c ? t.rows[r][*c] : std::nullopt;
  }

  static std::vector<std::size_t> columnsOf(const Table& t, Role role) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (t.columns[i].role == role) out.push_back(i);
    }
    return out;
  }

  /// The mole fractions of the components in `order` in one phase of row r, from composition columns of
  /// that phase; nothing when fewer than all but one are given. The one missing is what the others leave;
  /// mass fractions are converted with the components' molecular weights.
  std::optional<std::vector<double>> composition(const Table& t, std::size_t r, const std::vector<std::size_t>& cols,
                                                 const std::vector<int>& order) const {
    const std::size_t n = order.size();
    std::vector<std::optional<double>> v(n);
    bool mass = false, mole = false;
    for (std::size_t ci : cols) {
      const Column& c = t.columns[ci];
      const auto& value = t.rows[r][ci];
      if (!value) continue;
      const auto at = std::find(order.begin(), order.end(), c.compound);
      if (at == order.end()) throw Refusal{label(c) + " names no component of the block", c.line};
      auto& slot = v[static_cast<std::size_t>(at - order.begin())];
      if (slot) throw Refusal{"the fraction of " + compoundName(c.compound) + " in one phase is given twice", t.lines[r]};
      if (!(*value >= 0 && *value <= 1)) throw Refusal{label(c) + " " + number(*value) + " lies outside 0 to 1", t.lines[r]};
      slot = *value;
      (c.mass ? mass : mole) = true;
    }
    if (mass && mole) throw Refusal{"mole and mass fractions are mixed in one phase", t.lines[r]};
    double sum = 0;
    std::size_t known = 0;
    for (const auto& x : v) {
      if (x) {
        sum += *x;
        ++known;
      }
    }
    if (known + 1 < n) return std::nullopt;
    if (sum > 1 + 1e-6) throw Refusal{"the fractions of one phase sum to " + number(sum) + ", above 1", t.lines[r]};
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = v[i] ? *v[i] : std::max(0.0, tidy(1 - sum));
    if (mass) {
      double total = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double mw = mwOf(order[i]);
        if (!(mw > 0)) {
          throw Refusal{"mass fractions need the molecular weight of " + compoundName(order[i]) +
                            ", which neither a component of the source nor a formula in the file gives",
                        t.lines[r]};
        }
        x[i] /= mw;
        total += x[i];
      }
      for (double& xi : x) xi = total > 0 ? tidy(xi / total) : 0;
    }
    return x;
  }

  /// The components in the order a data set stores them: those whose fractions the file gives first
  /// (in the order the file names them), the one given least often last, so that the stored fractions
  /// are the published ones wherever the file gives them.
  static std::vector<int> componentOrder(const Table& t, const std::vector<std::size_t>& compositionCols) {
    std::map<int, int> count;
    std::vector<int> seen;
    for (std::size_t ci : compositionCols) {
      const int k = t.columns[ci].compound;
      ++count[k];
      if (std::find(seen.begin(), seen.end(), k) == seen.end()) seen.push_back(k);
    }
    int last = t.components.back();
    int least = count.count(last) ? count[last] : 0;
    for (auto it = t.components.rbegin(); it != t.components.rend(); ++it) {
      const int c = count.count(*it) ? count[*it] : 0;
      if (c < least) {
        least = c;
        last = *it;
      }
    }
    std::vector<int> order;
    for (int k : seen) {
      if (k != last && std::find(t.components.begin(), t.components.end(), k) != t.components.end()) order.push_back(k);
    }
    for (int k : t.components) {
      if (k != last && std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    }
    order.push_back(last);
    return order;
  }

  /// Groups of rows with equal values in a column (rows without a value form their own group), in the
  /// order the groups first appear.
  static std::vector<std::vector<std::size_t>> splitBy(const std::vector<std::size_t>& rows,
                                                       const std::function<std::optional<double>(std::size_t)>& value) {
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::optional<double>> keys;
    for (std::size_t r : rows) {
      const auto v = value(r);
      std::size_t g = 0;
      while (g < keys.size() && keys[g] != v) ++g;
      if (g == keys.size()) {
        keys.push_back(v);
        groups.emplace_back();
      }
      groups[g].push_back(r);
    }
    return groups;
  }

  std::vector<std::size_t> allRows(const Table& t) const {
    std::vector<std::size_t> rows(t.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    return rows;
  }

  /// The rows that give a value of the column; the others are named as not imported.
  std::vector<std::size_t> rowsWith(const Table& t, std::size_t col) {
    std::vector<std::size_t> rows;
    std::optional<std::size_t> first;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      if (t.rows[r][col]) rows.push_back(r);
      else if (!first) first = r;
    }
    if (first) refuse(t, Refusal{"they give no value of " + label(t.columns[col]), t.lines[*first]}, t.rows.size() - rows.size());
    return rows;
  }

  static void limitPoints(std::size_t points, std::int64_t most, const char* bank, int line) {
    if (static_cast<std::int64_t>(points) > most) {
      throw Refusal{std::to_string(points) + " points; a " + std::string(bank) + " data set holds at most " +
                        std::to_string(most),
                    line};
    }
  }

  // ---- the databanks

  /// VLE: liquid and vapour mole fractions with temperatures and pressures.
  void vle(const Table& t) {
    std::vector<std::size_t> xCols, yCols;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      if (c.role != Role::composition) continue;
      // A composition without a phase is the liquid's (the variable of a VLE table).
      if (c.phase == Phase::gas) yCols.push_back(i);
      else if (c.phase == Phase::liquid || (c.phase == Phase::none && c.place != Place::property)) xCols.push_back(i);
      else throw Refusal{label(c) + ": a composition of a VLE data set must be of the Liquid or the Gas", c.line};
    }
    const auto tCols = columnsOf(t, Role::temperature), pCols = columnsOf(t, Role::pressure);
    std::vector<std::size_t> all = xCols;
    all.insert(all.end(), yCols.begin(), yCols.end());
    const std::vector<int> order = componentOrder(t, all);
    const std::size_t c = order.size();
    if (c > 4) throw Refusal{std::to_string(c) + " components; the VLE databank stores at most 4", lineOf(t)};
    bool tMeasured = false, pMeasured = false;
    for (std::size_t i : tCols) tMeasured = tMeasured || t.columns[i].place == Place::property;
    for (std::size_t i : pCols) pMeasured = pMeasured || t.columns[i].place == Place::property;

    struct Point {
      std::optional<std::size_t> tc, pc;
      std::optional<std::vector<double>> x, y;
    };
    std::vector<Point> pts(t.rows.size());
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      pts[r] = {firstGiven(t, r, tCols), firstGiven(t, r, pCols), composition(t, r, xCols, order), composition(t, r, yCols, order)};
    }
    const auto signature = [&](std::size_t r) {
      const Point& p = pts[r];
      return std::optional<double>((p.tc ? 1 : 0) + (p.pc ? 2 : 0) + (p.x ? 4 : 0) + (p.y ? 8 : 0));
    };
    for (const auto& group : splitBy(allRows(t), signature)) {
      try {
        vleGroup(t, group, pts[group.front()].tc.has_value(), pts[group.front()].pc.has_value(), pts[group.front()].x.has_value(),
                 pts[group.front()].y.has_value(), tMeasured, pMeasured, order,
                 [&](std::size_t r) { return pts[r]; });
      } catch (const Refusal& e) {
        refuse(t, e, group.size());
      }
    }
  }

  template <class PointOf>
  void vleGroup(const Table& t, const std::vector<std::size_t>& rows, bool hasT, bool hasP, bool hasX, bool hasY,
                bool tMeasured, bool pMeasured, const std::vector<int>& order, PointOf pointOf) {
    const int line = t.lines[rows.front()];
    if (!hasX && !hasY) throw Refusal{"neither the liquid nor the vapour composition resolves to mole fractions", line};
    const auto tValue = [&](std::size_t r) { return t.rows[r][*pointOf(r).tc]; };
    const auto pValue = [&](std::size_t r) { return t.rows[r][*pointOf(r).pc]; };
    const auto same = [&](auto value) {
      for (std::size_t r : rows) {
        if (value(r) != value(rows.front())) return false;
      }
      return true;
    };
    enum class Mode { isothermal, isobaric, both };
    Mode mode;
    if (tMeasured && !pMeasured) mode = Mode::isobaric;
    else if (pMeasured && !tMeasured) mode = Mode::isothermal;
    else if (hasT && same(tValue)) mode = Mode::isothermal;
    else if (hasP && same(pValue)) mode = Mode::isobaric;
    else if (hasT && hasP && hasX && hasY) mode = Mode::both;
    else if (hasT) mode = Mode::isothermal;
    else mode = Mode::isobaric;
    if (mode == Mode::isothermal && !hasT) throw Refusal{"the points have no temperature", line};
    if (mode == Mode::isobaric && !hasP) throw Refusal{"the points have no pressure", line};

    std::vector<std::vector<std::size_t>> groups;
    if (mode == Mode::isothermal) groups = splitBy(rows, tValue);
    else if (mode == Mode::isobaric) groups = splitBy(rows, pValue);
    else groups = {rows};
    const std::size_t c = order.size();
    for (const auto& g : groups) {
      Planned p;
      p.bank = BankId::vle;
      p.compounds = order;
      DataSet& d = p.set;
      std::int64_t kind = 9;
      const std::size_t first = g.front();
      if (mode == Mode::isothermal) {
        kind = vleKind(true, hasX, hasY, hasP);
        d.fixed = temperature(t, first, *pointOf(first).tc, kKelvin);
        p.stored = "fixed T [K]; per point " + std::string(hasP ? "P [mmHg]" : "no pressure");
      } else if (mode == Mode::isobaric) {
        kind = vleKind(false, hasX, hasY, hasT);
        d.fixed = pressure(t, first, *pointOf(first).pc, kMmHg);
        p.stored = "fixed P [mmHg]; per point t [degC]";
      } else {
        p.stored = "per point P [mmHg] and t [degC]";
      }
      if (kind == 6) {
        throw Refusal{"vapour and liquid compositions at a fixed pressure without temperatures (VLE kind 6) are never "
                      "listed by the program",
                      line};
      }
      if (kind == 0) {
        throw Refusal{std::string(mode == Mode::isothermal ? "at a fixed temperature" : "at a fixed pressure") +
                          ", the points give too little for any VLE kind (a composition and the " +
                          (mode == Mode::isothermal ? "pressure" : "temperature") + ", or both compositions)",
                      line};
      }
      limitPoints(g.size(), 150, "VLE", line);
      d.kind = kind;
      const bool keepX = kind != 7 && kind != 8, keepY = kind != 3 && kind != 4;
      for (std::size_t r : g) {
        const auto pt = pointOf(r);
        std::vector<float> v;
        for (std::size_t j = 0; j + 1 < c; ++j) {
          v.push_back(keepX ? static_cast<float>((*pt.x)[j]) : 0.0f);
          v.push_back(keepY ? static_cast<float>((*pt.y)[j]) : 0.0f);
        }
        if (kind == 2 || kind == 4 || kind == 8) {
          v.push_back(stored(temperature(t, r, *pt.tc, kCelsius), "the temperature", t.lines[r]));
        } else if (kind == 5) {
          v.push_back(0.0f);  // no pressure: value 1 is kept empty
        } else {
          v.push_back(stored(pressure(t, r, *pt.pc, kMmHg), "the pressure", t.lines[r]));
        }
        if (kind == 9) v.push_back(stored(temperature(t, r, *pt.tc, kCelsius), "the temperature", t.lines[r]));
        d.points.push_back(std::move(v));
      }
      for (std::size_t r : g) {
        const auto pt = pointOf(r);
        if (pt.tc) addUsed(p.columns, *pt.tc);
        if (pt.pc) addUsed(p.columns, *pt.pc);
      }
      p.what = "kind " + std::to_string(kind) + ", " + std::to_string(g.size()) + (g.size() == 1 ? " point" : " points");
      p.stored = "x, y per point; " + p.stored;
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const Column& col = t.columns[i];
        if (col.role != Role::composition) continue;
        if ((col.phase == Phase::gas && keepY) || (col.phase != Phase::gas && keepX)) addUsed(p.columns, i);
      }
      p.rows = g;
      add(t, std::move(p));
    }
  }

  static void addUsed(std::vector<std::size_t>& used, std::size_t col) {
    if (std::find(used.begin(), used.end(), col) == used.end()) used.push_back(col);
  }

  /// LLE: compositions of two or three liquid phases ("Liquid mixture 1" to "3") at temperatures.
  void lle(const Table& t) {
    std::array<std::vector<std::size_t>, 4> phaseCols;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      const int slot = liquidSlot(c.phase);
      if (c.role == Role::composition && slot > 0) {
        phaseCols[static_cast<std::size_t>(slot)].push_back(i);
        all.push_back(i);
      } else if (c.role == Role::composition && c.place == Place::property) {
        throw Refusal{label(c) + ": a composition of an LLE data set must be of a liquid mixture (1, 2 or 3)", c.line};
      }
    }
    const std::vector<int> order = componentOrder(t, all);
    if (order.size() > 4) throw Refusal{std::to_string(order.size()) + " components; the LLE databank stores at most 4", lineOf(t)};
    const auto tCols = columnsOf(t, Role::temperature), pCols = columnsOf(t, Role::pressure);
    const auto pressureOf = [&](std::size_t r) { return givenValue(t, r, pCols); };
    for (const auto& g : splitBy(allRows(t), pressureOf)) {
      try {
        Planned p;
        p.bank = BankId::lle;
        p.compounds = order;
        DataSet& d = p.set;
        const int line = t.lines[g.front()];
        if (const auto pc = firstGiven(t, g.front(), pCols)) {
          d.pressure = pressure(t, g.front(), *pc, kKiloPascal);
          addUsed(p.columns, *pc);
        }
        limitPoints(g.size(), 150, "LLE", line);
        std::int64_t slots = 2;
        for (std::size_t r : g) {
          const auto tc = firstGiven(t, r, tCols);
          if (!tc) throw Refusal{"a tie line has no temperature", t.lines[r]};
          addUsed(p.columns, *tc);
          LlePoint pt;
          pt.t = stored(temperature(t, r, *tc, kCelsius), "the temperature", t.lines[r]);
          for (int slot = 1; slot <= 3; ++slot) {
            const auto x = composition(t, r, phaseCols[static_cast<std::size_t>(slot)], order);
            if (!x) continue;
            pt.mask |= 1 << (slot - 1);
            slots = std::max<std::int64_t>(slots, slot);
            for (std::size_t j = 0; j + 1 < order.size(); ++j) pt.amounts.push_back(stored(tidy((*x)[j] * 100), "an amount", t.lines[r]));
          }
          if (pt.mask == 0) throw Refusal{"a point gives the composition of no liquid phase", t.lines[r]};
          d.llePoints.push_back(std::move(pt));
        }
        d.nphase = slots;
        for (std::size_t i : all) addUsed(p.columns, i);
        p.rows = g;
        p.what = std::to_string(g.size()) + (g.size() == 1 ? " point" : " points");
        p.stored = std::string("per point t [degC] and the mole percent of the components but the last in each phase; ") +
                   (d.pressure != 0 ? "pressure [kPa]" : "no pressure");
        add(t, std::move(p));
      } catch (const Refusal& e) {
        refuse(t, e, g.size());
      }
    }
  }

  /// HE and CPE: a property of the liquid mixture at fixed temperature (and pressure) over compositions.
  void excess(const Table& t, std::size_t valueCol, BankId id) {
    std::vector<std::size_t> xCols;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      if (c.role == Role::composition && c.place != Place::property && (c.phase == Phase::none || c.phase == Phase::liquid)) {
        xCols.push_back(i);
      }
    }
    const std::vector<int> order = componentOrder(t, xCols);
    const char* name = id == BankId::he ? "HE" : "CPE";
    if (order.size() > 5) throw Refusal{std::to_string(order.size()) + " components; the " + std::string(name) + " databank stores at most 5", lineOf(t)};
    const auto tCols = columnsOf(t, Role::temperature), pCols = columnsOf(t, Role::pressure);
    const std::vector<std::size_t> rows = rowsWith(t, valueCol);
    const auto tOf = [&](std::size_t r) { return givenValue(t, r, tCols); };
    const auto pOf = [&](std::size_t r) { return givenValue(t, r, pCols); };
    for (const auto& byT : splitBy(rows, tOf)) {
      for (const auto& g : splitBy(byT, pOf)) {
        try {
          Planned p;
          p.bank = id;
          p.compounds = order;
          DataSet& d = p.set;
          const int line = t.lines[g.front()];
          const auto tc = firstGiven(t, g.front(), tCols);
          if (!tc) throw Refusal{"the points have no temperature", line};
          d.temperature = temperature(t, g.front(), *tc, kCelsius);
          p.columns = {valueCol, *tc};
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            d.pressure = pressure(t, g.front(), *pc, kMmHg);
            p.columns.push_back(*pc);
          }
          limitPoints(g.size(), 150, name, line);
          for (std::size_t r : g) {
            const auto x = composition(t, r, xCols, order);
            if (!x) throw Refusal{"the mole fractions of the liquid do not resolve (fewer than all but one are given)", t.lines[r]};
            std::vector<float> v;
            for (std::size_t j = 0; j + 1 < order.size(); ++j) v.push_back(static_cast<float>((*x)[j]));
            const double value = *t.rows[r][valueCol];
            const double inStoredUnit = converted(t.columns[valueCol], value, id == BankId::he ? kMolarEnergy : kMolarHeatCapacity);
            // The file's value in the message: what it becomes is no help.
            if (!std::isfinite(inStoredUnit) || std::fabs(inStoredUnit) > FLT_MAX) {
              throw Refusal{asciiText(t.columns[valueCol].name) + " " + number(value) + " is out of range", t.lines[r]};
            }
            v.push_back(stored(inStoredUnit, asciiText(t.columns[valueCol].name), t.lines[r]));
            d.points.push_back(std::move(v));
          }
          p.columns.insert(p.columns.end(), xCols.begin(), xCols.end());
          p.rows = g;
          p.what = std::to_string(g.size()) + (g.size() == 1 ? " point" : " points");
          p.stored = std::string("per point x of the components but the last and ") +
                     (id == BankId::he ? "HE [J/mol]" : "CPE [J/(mol K)]") + "; temperature [degC]" +
                     (d.pressure != 0 ? ", pressure [mmHg]" : ", no pressure");
          add(t, std::move(p));
        } catch (const Refusal& e) {
          refuse(t, e, g.size());
        }
      }
    }
  }

  /// The other compound of a binary block.
  int partner(const Table& t, int compound, const char* bank) const {
    if (t.components.size() != 2) {
      throw Refusal{std::to_string(t.components.size()) + " components; the importer maps " + std::string(bank) +
                        " data of binary systems only",
                    lineOf(t)};
    }
    if (compound < 0 || std::find(t.components.begin(), t.components.end(), compound) == t.components.end()) {
      throw Refusal{"the property names no component of the block", lineOf(t)};
    }
    return t.components[0] == compound ? t.components[1] : t.components[0];
  }

  /// ACT: activity coefficients of a solute at infinite dilution (its mole fraction 0, or the solvent's 1).
  void act(const Table& t, std::size_t valueCol) {
    const Column& g = t.columns[valueCol];
    const int solute = g.compound;
    const int solvent = partner(t, solute, "ACT");
    const auto tCols = columnsOf(t, Role::temperature);
    std::vector<std::size_t> dilution;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      if (c.role == Role::composition && c.place != Place::property && !c.mass && (c.compound == solute || c.compound == solvent)) {
        dilution.push_back(i);
      }
    }
    for (std::size_t r : rowsWith(t, valueCol)) {
      try {
        bool infinite = false;
        for (std::size_t i : dilution) {
          const auto& v = t.rows[r][i];
          if (v && ((t.columns[i].compound == solute && *v == 0) || (t.columns[i].compound == solvent && *v == 1))) infinite = true;
        }
        if (!infinite) {
          throw Refusal{"an activity coefficient at a finite mole fraction (no mole fraction 0 of the solute is given); "
                        "no databank holds it",
                        t.lines[r]};
        }
        const auto tc = firstGiven(t, r, tCols);
        if (!tc) throw Refusal{"the activity coefficient has no temperature", t.lines[r]};
        const double gamma = *t.rows[r][valueCol];
        if (!(gamma > 0)) throw Refusal{"activity coefficient " + number(gamma) + " is not above 0", t.lines[r]};
        Planned p;
        p.bank = BankId::act;
        p.compounds = {solvent, solute};
        p.set.temperature = temperature(t, r, *tc, kCelsius);
        p.set.gamma = gamma;
        p.columns = {valueCol, *tc};
        p.columns.insert(p.columns.end(), dilution.begin(), dilution.end());
        p.rows = {r};
        p.what = "gamma-infinity " + number(gamma);
        p.stored = "t [degC] and gamma-infinity of the second component in the first";
        add(t, std::move(p));
      } catch (const Refusal& e) {
        refuse(t, e, 1);
      }
    }
  }

  /// GLE: the solubility of a gas in a solvent (its mole fraction or amount ratio in the liquid, or its
  /// Henry constant) at temperatures and pressures.
  void gle(const Table& t, std::size_t valueCol) {
    const Column& s = t.columns[valueCol];
    const int gas = s.compound;
    const int solvent = partner(t, gas, "gas solubility");
    std::int64_t quantity = 12;
    std::string quantityText = "mole fraction of the gas (quantity 12)";
    if (s.role == Role::henry) {
      quantity = 20;
      quantityText = "Henry constant [kPa] (quantity 20)";
    } else if (s.role == Role::amountRatio) {
      quantity = 11;
      quantityText = "amount ratio of gas to solvent (quantity 11)";
    }
    const auto tCols = columnsOf(t, Role::temperature);
    std::vector<std::size_t> partial, total;
    for (std::size_t i : columnsOf(t, Role::partialPressure)) {
      if (t.columns[i].compound == gas || t.columns[i].compound < 0) partial.push_back(i);
    }
    total = columnsOf(t, Role::pressure);
    const bool isPartial = !partial.empty();
    const std::vector<std::size_t>& pCols = isPartial ? partial : total;
    const std::vector<std::size_t> rows = rowsWith(t, valueCol);
    const auto tOf = [&](std::size_t r) { return givenValue(t, r, tCols); };
    const auto pOf = [&](std::size_t r) { return givenValue(t, r, pCols); };
    const auto distinct = [&](auto value) {
      std::set<std::optional<double>> v;
      for (std::size_t r : rows) v.insert(value(r));
      return v.size();
    };
    // Fixed pressure (data kinds 1 and 2, temperature per point) unless the pressures vary and the
    // temperatures do not (data kinds 3 and 4, pressure per point); when both vary, one data set per
    // temperature.
    if (rows.empty()) return;
    const bool byTemperature = distinct(pOf) > 1;
    for (const auto& g : byTemperature ? splitBy(rows, tOf) : std::vector<std::vector<std::size_t>>{rows}) {
      try {
        Planned p;
        p.bank = BankId::gle;
        p.compounds = {gas, solvent};
        DataSet& d = p.set;
        const int line = t.lines[g.front()];
        limitPoints(g.size(), 150, "GLE", line);
        d.quantity = quantity;
        d.punit = 5;  // kPa
        d.tunit = 2;  // K
        std::int64_t dataKind = 0;
        p.columns = {valueCol};
        if (!byTemperature) {
          dataKind = isPartial ? 1 : 2;
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            d.fixed = pressure(t, g.front(), *pc, kKiloPascal);
            p.columns.push_back(*pc);
          } else {
            dataKind = 1;  // no pressure at all: a fixed partial pressure of 0
          }
        } else {
          dataKind = isPartial ? 3 : 4;
          const auto tc = firstGiven(t, g.front(), tCols);
          if (!tc) throw Refusal{"the points have no temperature", line};
          d.fixed = temperature(t, g.front(), *tc, kKelvin);
          p.columns.push_back(*tc);
        }
        d.kind = dataKind * 10 + 1;
        for (std::size_t r : g) {
          std::vector<float> v;
          if (!byTemperature) {
            const auto tc = firstGiven(t, r, tCols);
            if (!tc) throw Refusal{"a point has no temperature", t.lines[r]};
            addUsed(p.columns, *tc);
            v.push_back(stored(temperature(t, r, *tc, kKelvin), "the temperature", t.lines[r]));
          } else {
            const auto pc = firstGiven(t, r, pCols);
            if (!pc) throw Refusal{"a point has no pressure", t.lines[r]};
            addUsed(p.columns, *pc);
            v.push_back(stored(pressure(t, r, *pc, kKiloPascal), "the pressure", t.lines[r]));
          }
          double y = *t.rows[r][valueCol];
          if (s.role == Role::composition) {
            const auto x = composition(t, r, {valueCol}, {gas, solvent});
            y = (*x)[0];
          } else if (s.role == Role::henry) {
            y = pressure(t, r, valueCol, kKiloPascal);
          } else if (!(y >= 0)) {
            throw Refusal{asciiText(s.name) + " " + number(y) + " is below 0", t.lines[r]};
          }
          v.push_back(stored(y, asciiText(s.name), t.lines[r]));
          d.points.push_back(std::move(v));
        }
        p.rows = g;
        p.what = "kind " + std::to_string(d.kind) + ", quantity " + std::to_string(quantity) + ", " + std::to_string(g.size()) +
                 (g.size() == 1 ? " point" : " points");
        p.stored = "per point " + std::string(byTemperature ? "P [kPa]" : "T [K]") + " and the " + quantityText + "; fixed " +
                   (byTemperature ? "T [K]" : d.fixed == 0 ? "pressure 0 (none)" : (isPartial ? "partial pressure [kPa]" : "pressure [kPa]")) +
                   " (pressure unit code 5, temperature unit code 2)";
        add(t, std::move(p));
      } catch (const Refusal& e) {
        refuse(t, e, g.size());
      }
    }
  }

  const tml::File* file_;
  const Units& units_;
  MappingSink& sink_;
  NotHeld& notHeld_;
};

}  // namespace

void mapTable(const tml::File& file, const Table& t, const Units& units, MappingSink& sink,
              NotHeld& notHeld) {
  BankMapper mapper(file, units, sink, notHeld);
  mapper.table(t);
  mapper.sayRefused(t);
}

}  // namespace bank::importing
