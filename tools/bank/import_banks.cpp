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
    for (std::size_t ci : cols) {
      if (t.columns[ci].solventFree && t.rows[r][ci]) return solventBasis(t, r, cols, order);
    }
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

  /// The mole fractions of a phase given on a solvent basis: the fractions x'i (or mass fractions w'i)
  /// of the solvent's compounds among themselves, and the mole fractions xj or mass fractions wj of
  /// the other compounds (a salt, an entrainer) in the whole mixture. With mole fractions xi = x'i (1 -
  /// sum xj); with mass fractions, per mole of solvent of mass ms = sum x'i Mi the mixture's mass is
  /// ms / (1 - sum wj) and holds nj = wj ms / ((1 - sum wj) Mj) moles of compound j, so that
  /// xi = x'i / (1 + sum nj) and xj = nj / (1 + sum nj). Nothing when a fraction is missing.
  std::optional<std::vector<double>> solventBasis(const Table& t, std::size_t r, const std::vector<std::size_t>& cols,
                                                  const std::vector<int>& order) const {
    const std::size_t n = order.size();
    std::vector<int> solvent;
    std::vector<std::optional<double>> basis(n), other(n);
    bool basisMass = false, otherMass = false, otherMole = false;
    for (std::size_t ci : cols) {
      const Column& c = t.columns[ci];
      const auto& value = t.rows[r][ci];
      if (!value) continue;
      const auto at = std::find(order.begin(), order.end(), c.compound);
      if (at == order.end()) throw Refusal{label(c) + " names no component of the block", c.line};
      const auto i = static_cast<std::size_t>(at - order.begin());
      if (basis[i] || other[i]) throw Refusal{"the fraction of " + compoundName(c.compound) + " in one phase is given twice", t.lines[r]};
      if (!(*value >= 0 && *value <= 1)) throw Refusal{label(c) + " " + number(*value) + " lies outside 0 to 1", t.lines[r]};
      if (c.solventFree) {
        basis[i] = *value;
        basisMass = basisMass || c.mass;
        for (int k : c.solvent) {
          if (std::find(solvent.begin(), solvent.end(), k) == solvent.end()) solvent.push_back(k);
        }
      } else {
        other[i] = *value;
        (c.mass ? otherMass : otherMole) = true;
      }
    }
    if (otherMass && otherMole) throw Refusal{"mole and mass fractions are mixed in one phase", t.lines[r]};
    // Without a Solvent element the solvent is every component given no fraction of the whole mixture.
    std::vector<bool> inSolvent(n, false);
    for (std::size_t i = 0; i < n; ++i) {
      inSolvent[i] = solvent.empty() ? !other[i] : std::find(solvent.begin(), solvent.end(), order[i]) != solvent.end();
      if (inSolvent[i] && other[i]) throw Refusal{compoundName(order[i]) + " is part of the solvent and given in the whole mixture too", t.lines[r]};
      if (!inSolvent[i] && basis[i]) throw Refusal{compoundName(order[i]) + " is given on a solvent basis but is no part of the solvent", t.lines[r]};
    }
    const auto mw = [&](std::size_t i) {
      const double m = mwOf(order[i]);
      if (!(m > 0)) {
        throw Refusal{"mass fractions need the molecular weight of " + compoundName(order[i]) +
                          ", which neither a component of the source nor a formula in the file gives",
                      t.lines[r]};
      }
      return m;
    };
    // The solvent's own fractions: all but one given, the last what they leave; mass to mole.
    double sum = 0;
    std::size_t missing = 0, members = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!inSolvent[i]) continue;
      ++members;
      if (basis[i]) sum += *basis[i];
      else ++missing;
    }
    if (missing > 1 || members == 0) return std::nullopt;
    if (sum > 1 + 1e-6) throw Refusal{"the solvent-basis fractions of one phase sum to " + number(sum) + ", above 1", t.lines[r]};
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      if (inSolvent[i]) x[i] = basis[i] ? *basis[i] : std::max(0.0, 1 - sum);
    }
    if (basisMass) {
      double total = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (!inSolvent[i]) continue;
        x[i] /= mw(i);
        total += x[i];
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (inSolvent[i]) x[i] = total > 0 ? x[i] / total : 0;
      }
    }
    // The other compounds, every one given.
    double others = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (inSolvent[i]) continue;
      if (!other[i]) return std::nullopt;
      others += *other[i];
    }
    if (!(others < 1)) throw Refusal{"the fractions of the compounds beside the solvent sum to " + number(others) + ", not below 1", t.lines[r]};
    if (!otherMass) {
      for (std::size_t i = 0; i < n; ++i) x[i] = tidy(inSolvent[i] ? x[i] * (1 - others) : *other[i]);
      return x;
    }
    double solventMass = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (inSolvent[i]) solventMass += x[i] * mw(i);
    }
    const double mixtureMass = solventMass / (1 - others);
    double moles = 1;
    std::vector<double> nj(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      if (inSolvent[i]) continue;
      nj[i] = *other[i] * mixtureMass / mw(i);
      moles += nj[i];
    }
    for (std::size_t i = 0; i < n; ++i) x[i] = tidy(inSolvent[i] ? x[i] / moles : nj[i] / moles);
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

  /// How far apart the fixed values of one data set may lie: measured isotherms scatter by a few
  /// hundredths of a kelvin, isobars by a few tenths of a per cent of the pressure.
  enum class Spread { temperature, pressure };
  static bool near(double a, double b, Spread s) {
    if (s == Spread::temperature) return std::fabs(a - b) < 0.2;
    return std::fabs(a - b) < 0.002 * std::max(std::fabs(a), std::fabs(b));
  }

  /// Groups of rows whose values in a column lie within the spread of the first row of their group
  /// (rows without a value form their own group), in the order the groups first appear.
  static std::vector<std::vector<std::size_t>> splitNear(const std::vector<std::size_t>& rows,
                                                         const std::function<std::optional<double>(std::size_t)>& value,
                                                         Spread spread) {
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::optional<double>> keys;
    for (std::size_t r : rows) {
      const auto v = value(r);
      std::size_t g = 0;
      while (g < keys.size() && !(keys[g] == v || (keys[g] && v && near(*keys[g], *v, spread)))) ++g;
      if (g == keys.size()) {
        keys.push_back(v);
        groups.emplace_back();
      }
      groups[g].push_back(r);
    }
    return groups;
  }

  /// The mean of a value over rows, rounded as conversions are; `spread` tells whether they differ.
  template <class ValueOf>
  static double meanOver(const std::vector<std::size_t>& rows, ValueOf value, bool& spread) {
    // A running mean: a sum of values near the largest double would overflow.
    spread = false;
    const double first = value(rows.front());
    double mean = first;
    std::size_t n = 1;
    for (std::size_t r : rows) {
      if (r == rows.front()) continue;
      const double v = value(r);
      spread = spread || v != first;
      mean += (v - mean) / static_cast<double>(++n);
    }
    return tidy(mean);
  }

  /// A data set holds at most this many points; a longer group of rows becomes consecutive data sets.
  static constexpr std::size_t kMostPoints = 150;

  /// The rows of a group in parts of at most kMostPoints, in their order.
  static std::vector<std::vector<std::size_t>> parts(const std::vector<std::size_t>& rows) {
    std::vector<std::vector<std::size_t>> out;
    for (std::size_t i = 0; i < rows.size(); i += kMostPoints) {
      out.emplace_back(rows.begin() + static_cast<std::ptrdiff_t>(i),
                       rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), i + kMostPoints)));
    }
    return out;
  }

  /// The note of part k of n: which of the group's points it holds, by the lines of their rows.
  std::string partNote(const Table& t, std::size_t k, std::size_t n, std::size_t whole,
                       const std::vector<std::size_t>& part) const {
    if (n < 2) return {};
    const std::size_t first = k * kMostPoints + 1;
    return "part " + std::to_string(k + 1) + " of " + std::to_string(n) + ": points " + std::to_string(first) + " to " +
           std::to_string(first + part.size() - 1) + " of " + std::to_string(whole) + ", the rows of " + blocksOf(t) +
           " from line " + std::to_string(t.lines[part.front()]) + " to line " + std::to_string(t.lines[part.back()]) +
           " (a data set holds at most " + std::to_string(kMostPoints) + ")";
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
    const auto same = [&](auto value, Spread spread) {
      const auto v0 = value(rows.front());
      for (std::size_t r : rows) {
        const auto v = value(r);
        if (!(v == v0 || (v && v0 && near(*v, *v0, spread)))) return false;
      }
      return true;
    };
    enum class Mode { isothermal, isobaric, both };
    Mode mode;
    if (tMeasured && !pMeasured) mode = Mode::isobaric;
    else if (pMeasured && !tMeasured) mode = Mode::isothermal;
    else if (hasT && same(tValue, Spread::temperature)) mode = Mode::isothermal;
    else if (hasP && same(pValue, Spread::pressure)) mode = Mode::isobaric;
    else if (hasT && hasP && hasX && hasY) mode = Mode::both;
    else if (hasT) mode = Mode::isothermal;
    else mode = Mode::isobaric;
    if (mode == Mode::isothermal && !hasT) throw Refusal{"the points have no temperature", line};
    if (mode == Mode::isobaric && !hasP) throw Refusal{"the points have no pressure", line};

    std::vector<std::vector<std::size_t>> groups;
    if (mode == Mode::isothermal) groups = splitNear(rows, tValue, Spread::temperature);
    else if (mode == Mode::isobaric) groups = splitNear(rows, pValue, Spread::pressure);
    else groups = {rows};
    const std::size_t c = order.size();
    std::vector<std::pair<std::vector<std::size_t>, std::string>> pieces;  // rows of a data set, its part note
    std::vector<std::size_t> owner;                                         // the group of each piece
    for (std::size_t k = 0; k < groups.size(); ++k) {
      const auto split = parts(groups[k]);
      for (std::size_t i = 0; i < split.size(); ++i) {
        pieces.emplace_back(split[i], partNote(t, i, split.size(), groups[k].size(), split[i]));
        owner.push_back(k);
      }
    }
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      const std::vector<std::size_t>& g = pieces[piece].first;
      const std::vector<std::size_t>& whole = groups[owner[piece]];
      Planned p;
      p.bank = BankId::vle;
      p.compounds = order;
      p.part = pieces[piece].second;
      DataSet& d = p.set;
      std::int64_t kind = 9;
      bool spread = false;
      if (mode == Mode::isothermal) {
        kind = vleKind(true, hasX, hasY, hasP);
        d.fixed = meanOver(whole, [&](std::size_t r) { return temperature(t, r, *pointOf(r).tc, kKelvin); }, spread);
        p.stored = "fixed T [K]" + std::string(spread ? " (the mean of the points' temperatures, within 0.2 K)" : "") +
                   "; per point " + std::string(hasP ? "P [mmHg]" : "no pressure");
      } else if (mode == Mode::isobaric) {
        kind = vleKind(false, hasX, hasY, hasT);
        d.fixed = meanOver(whole, [&](std::size_t r) { return pressure(t, r, *pointOf(r).pc, kMmHg); }, spread);
        p.stored = "fixed P [mmHg]" + std::string(spread ? " (the mean of the points' pressures, within 0.2 %)" : "") +
                   "; per point t [degC]";
      } else {
        p.stored = "per point P [mmHg] and t [degC]";
      }
      if (kind == 6) {
        throw Refusal{"vapour and liquid compositions at a fixed pressure without temperatures (VLE kind 6) are never "
                      "listed by the program",
                      line};
      }
      if (kind == 0) {
        throw Refusal{std::string("the points give the ") + (hasX ? "liquid" : "vapour") + " composition alone" +
                          (mode == Mode::isothermal ? " at a fixed temperature" : " at a fixed pressure") +
                          ": too little for any VLE kind (a composition with the " +
                          (mode == Mode::isothermal ? "pressure" : "temperature") + ", or both compositions)",
                      line};
      }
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
    /// One tie line: the compositions of the phases a row (or two rows) give, at a temperature [degC].
    struct Tie {
      std::vector<std::size_t> rows;
      double t = 0;
      std::array<std::optional<std::vector<double>>, 4> x;
      int mask = 0;
    };
    for (const auto& g : splitNear(allRows(t), pressureOf, Spread::pressure)) {
      try {
        std::vector<Tie> rows;
        std::vector<std::size_t> tColsUsed;
        for (std::size_t r : g) {
          const auto tc = firstGiven(t, r, tCols);
          if (!tc) throw Refusal{"a tie line has no temperature", t.lines[r]};
          addUsed(tColsUsed, *tc);
          Tie tie;
          tie.rows = {r};
          tie.t = temperature(t, r, *tc, kCelsius);
          for (int slot = 1; slot <= 3; ++slot) {
            auto x = composition(t, r, phaseCols[static_cast<std::size_t>(slot)], order);
            if (!x) continue;
            tie.x[static_cast<std::size_t>(slot)] = std::move(x);
            tie.mask |= 1 << (slot - 1);
          }
          if (tie.mask == 0) throw Refusal{"a point gives the composition of no liquid phase", t.lines[r]};
          rows.push_back(std::move(tie));
        }
        // The branches of one tie line published apart (a row per phase, or a block per phase whose
        // temperatures differ in the last digits) are one tie line when their temperatures lie within
        // 0.2 K and their phases differ: at the mean temperature.
        std::vector<Tie> ties;
        std::vector<bool> taken(rows.size(), false);
        for (std::size_t a = 0; a < rows.size(); ++a) {
          if (taken[a]) continue;
          Tie tie = rows[a];
          double sum = tie.t;
          for (std::size_t b = a + 1; b < rows.size() && tie.mask != 3 && tie.mask != 7; ++b) {
            if (taken[b] || (tie.mask & rows[b].mask) != 0 || !near(rows[a].t, rows[b].t, Spread::temperature)) continue;
            taken[b] = true;
            for (std::size_t slot = 1; slot <= 3; ++slot) {
              if (rows[b].x[slot]) tie.x[slot] = rows[b].x[slot];
            }
            tie.mask |= rows[b].mask;
            tie.rows.push_back(rows[b].rows.front());
            sum += rows[b].t;
          }
          if (tie.rows.size() > 1) tie.t = tidy(sum / static_cast<double>(tie.rows.size()));
          ties.push_back(std::move(tie));
        }
        std::vector<std::size_t> allTies(ties.size());
        for (std::size_t k = 0; k < ties.size(); ++k) allTies[k] = k;
        const auto pieces = parts(allTies);
        for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
          Planned p;
          p.bank = BankId::lle;
          p.compounds = order;
          DataSet& d = p.set;
          std::vector<std::size_t> used;
          for (std::size_t k : pieces[piece]) used.insert(used.end(), ties[k].rows.begin(), ties[k].rows.end());
          p.part = partNote(t, piece, pieces.size(), ties.size(), {ties[pieces[piece].front()].rows.front(), ties[pieces[piece].back()].rows.back()});
          bool spread = false;
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            d.pressure = meanOver(g, [&](std::size_t r) { return pressure(t, r, *firstGiven(t, r, pCols), kKiloPascal); }, spread);
            addUsed(p.columns, *pc);
          }
          std::int64_t slots = 2;
          for (std::size_t k : pieces[piece]) {
            const Tie& tie = ties[k];
            const int line = t.lines[tie.rows.front()];
            LlePoint pt;
            pt.t = stored(tie.t, "the temperature", line);
            pt.mask = tie.mask;
            for (std::size_t slot = 1; slot <= 3; ++slot) {
              if (!tie.x[slot]) continue;
              slots = std::max<std::int64_t>(slots, static_cast<std::int64_t>(slot));
              for (std::size_t j = 0; j + 1 < order.size(); ++j) pt.amounts.push_back(stored(tidy((*tie.x[slot])[j] * 100), "an amount", line));
            }
            d.llePoints.push_back(std::move(pt));
          }
          d.nphase = slots;
          for (std::size_t i : tColsUsed) addUsed(p.columns, i);
          for (std::size_t i : all) addUsed(p.columns, i);
          p.rows = used;
          const std::size_t n = d.llePoints.size();
          p.what = std::to_string(n) + (n == 1 ? " point" : " points");
          p.stored = std::string("per point t [degC] and the mole percent of the components but the last in each phase; ") +
                     (d.pressure != 0 ? std::string("pressure [kPa]") + (spread ? " (the mean of the rows', within 0.2 %)" : "")
                                      : std::string("no pressure"));
          add(t, std::move(p));
        }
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
    std::vector<std::vector<std::size_t>> groups;
    for (const auto& byT : splitNear(rows, tOf, Spread::temperature)) {
      for (auto& g : splitNear(byT, pOf, Spread::pressure)) groups.push_back(std::move(g));
    }
    for (const auto& whole : groups) {
      const auto pieces = parts(whole);
      for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
        const std::vector<std::size_t>& g = pieces[piece];
        try {
          Planned p;
          p.bank = id;
          p.compounds = order;
          p.part = partNote(t, piece, pieces.size(), whole.size(), g);
          DataSet& d = p.set;
          const int line = t.lines[g.front()];
          const auto tc = firstGiven(t, g.front(), tCols);
          if (!tc) throw Refusal{"the points have no temperature", line};
          bool tSpread = false, pSpread = false;
          d.temperature = meanOver(whole, [&](std::size_t r) { return temperature(t, r, *firstGiven(t, r, tCols), kCelsius); }, tSpread);
          p.columns = {valueCol, *tc};
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            d.pressure = meanOver(whole, [&](std::size_t r) { return pressure(t, r, *firstGiven(t, r, pCols), kMmHg); }, pSpread);
            p.columns.push_back(*pc);
          }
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
                     (tSpread ? " (the mean of the points', within 0.2 K)" : "") +
                     (d.pressure != 0 ? std::string(", pressure [mmHg]") + (pSpread ? " (the mean of the points', within 0.2 %)" : "")
                                      : std::string(", no pressure"));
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
    // Fixed pressure (data kinds 1 and 2, temperature per point) unless the pressures vary (beyond
    // 0.2 %) and the temperatures do not (data kinds 3 and 4, pressure per point); when both vary, one
    // data set per temperature (within 0.2 K).
    if (rows.empty()) return;
    const bool byTemperature = splitNear(rows, pOf, Spread::pressure).size() > 1;
    std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> pieces;  // rows, and those of its whole group
    std::vector<std::string> partNotes;
    for (const auto& whole : byTemperature ? splitNear(rows, tOf, Spread::temperature) : std::vector<std::vector<std::size_t>>{rows}) {
      const auto split = parts(whole);
      for (std::size_t i = 0; i < split.size(); ++i) {
        pieces.emplace_back(split[i], whole);
        partNotes.push_back(partNote(t, i, split.size(), whole.size(), split[i]));
      }
    }
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      const std::vector<std::size_t>& g = pieces[piece].first;
      const std::vector<std::size_t>& whole = pieces[piece].second;
      try {
        Planned p;
        p.bank = BankId::gle;
        p.compounds = {gas, solvent};
        p.part = partNotes[piece];
        DataSet& d = p.set;
        const int line = t.lines[g.front()];
        bool spread = false;
        d.quantity = quantity;
        d.punit = 5;  // kPa
        d.tunit = 2;  // K
        std::int64_t dataKind = 0;
        p.columns = {valueCol};
        if (!byTemperature) {
          dataKind = isPartial ? 1 : 2;
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            d.fixed = meanOver(whole, [&](std::size_t r) { return pressure(t, r, *firstGiven(t, r, pCols), kKiloPascal); }, spread);
            p.columns.push_back(*pc);
          } else {
            dataKind = 1;  // no pressure at all: a fixed partial pressure of 0
          }
        } else {
          dataKind = isPartial ? 3 : 4;
          const auto tc = firstGiven(t, g.front(), tCols);
          if (!tc) throw Refusal{"the points have no temperature", line};
          d.fixed = meanOver(whole, [&](std::size_t r) { return temperature(t, r, *firstGiven(t, r, tCols), kKelvin); }, spread);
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
                   (spread ? (byTemperature ? " (the mean of the points', within 0.2 K)" : " (the mean of the points', within 0.2 %)") : "") +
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
