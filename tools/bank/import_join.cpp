#include "import_join.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "import.h"
#include "import_text.h"

namespace bank::importing {

namespace tml = thermoml;
using tml::Place;

Phase phaseOf(const std::string& t) {
  if (t.empty()) return Phase::none;
  if (t == "Liquid") return Phase::liquid;
  if (t == "Gas") return Phase::gas;
  if (t == "Liquid mixture 1") return Phase::liquid1;
  if (t == "Liquid mixture 2") return Phase::liquid2;
  if (t == "Liquid mixture 3") return Phase::liquid3;
  return Phase::other;
}

int liquidSlot(Phase p) {
  switch (p) {
    case Phase::liquid1: return 1;
    case Phase::liquid2: return 2;
    case Phase::liquid3: return 3;
    default: return 0;
  }
}

namespace {

std::string unitOf(const std::string& name) {
  const std::size_t p = name.rfind(", ");
  return p == std::string::npos ? std::string() : name.substr(p + 2);
}

Column describe(const tml::Quantity& q, int block) {
  Column c;
  c.place = q.place;
  c.block = block;
  c.number = q.number;
  c.compound = q.compound;
  c.name = q.name;
  c.unit = unitOf(q.name);
  c.constant = q.value;
  c.line = q.line;
  if (!q.phases.empty()) {
    c.phaseText = q.phases.front();
    c.phase = phaseOf(c.phaseText);
  }
  const std::string& g = q.group;
  const std::string& n = q.name;
  const auto fraction = [&] {
    if (n == "Mole fraction") return Role::composition;
    if (n == "Mass fraction") {
      c.mass = true;
      return Role::composition;
    }
    return Role::unresolved;
  };
  if (g == "eTemperature") {
    c.role = n == "Temperature, K" ? Role::temperature : Role::other;
  } else if (g == "ePressure") {
    c.role = n == "Pressure, kPa" ? Role::pressure : n == "Partial pressure, kPa" ? Role::partialPressure : Role::other;
  } else if (g == "eComponentComposition") {
    c.role = fraction();
  } else if (g == "eSolventComposition") {
    // A fraction among the solvent's compounds alone (salt-free, entrainer-free), beside the fractions
    // of the other compounds in the whole mixture.
    c.solventFree = true;
    c.solvent = q.solvent;
    c.role = n == "Solvent: Mole fraction" ? Role::composition : Role::unresolved;
    if (n == "Solvent: Mass fraction") {
      c.role = Role::composition;
      c.mass = true;
    }
  } else if (g == "VaporPBoilingTAzeotropTandP") {
    c.role = n == "Vapor or sublimation pressure, kPa"     ? Role::pressure
             : n == "Boiling temperature at pressure P, K" ? Role::temperature
                                                           : Role::other;
  } else if (g == "CompositionAtPhaseEquilibrium") {
    if (n == "Henry's Law constant (mole fraction scale), kPa") c.role = Role::henry;
    else if (n == "Amount ratio of solute to solvent") c.role = Role::amountRatio;
    else if (n == "Partial pressure, kPa") c.role = Role::partialPressure;
    else c.role = fraction();
  } else if (g == "PhaseTransition") {
    c.role = n == "Liquid-liquid equilibrium temperature, K" ? Role::temperature : Role::other;
  } else if (g == "ActivityFugacityOsmoticProp") {
    c.role = n == "Activity coefficient" ? Role::gamma : Role::other;
  } else if (g == "ExcessPartialApparentEnergyProp") {
    c.role = n == "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol" ? Role::excessEnthalpy
             : n == "Excess molar heat capacity, J/K/mol"                    ? Role::excessHeatCapacity
                                                                             : Role::other;
  }
  return c;
}

}  // namespace

std::string identity(const Column& c) {
  // A temperature or pressure is the state of the whole equilibrium: the phase a file names with it
  // (T "Liquid" in one block, "Gas" in the next) belongs to the property measured, not to the state.
  // A composition is one phase's.
  const bool ofPhase = c.role == Role::composition || c.role == Role::unresolved;
  std::string id = std::string(tml::placeWord(c.place)) + "|" + c.name + "|" + std::to_string(c.compound) + "|" +
                   (ofPhase ? c.phaseText : std::string());
  if (c.place == Place::constraint) id += "|" + number(c.constant);
  return id;
}

namespace {

Table tableOf(const tml::Block& b, int index) {
  Table t;
  t.blocks = {index};
  t.components = b.components;
  t.phases = b.phases;
  for (const auto* list : {&b.constraints, &b.variables, &b.properties}) {
    for (const tml::Quantity& q : *list) t.columns.push_back(describe(q, b.position));
  }
  for (const tml::Row& r : b.rows) {
    std::vector<std::optional<double>> v;
    for (const tml::Quantity& q : b.constraints) v.emplace_back(q.value);
    v.insert(v.end(), r.variables.begin(), r.variables.end());
    v.insert(v.end(), r.properties.begin(), r.properties.end());
    t.rows.push_back(std::move(v));
    t.lines.push_back(r.line);
    t.limits += static_cast<int>(std::count(r.limit.begin(), r.limit.end(), true));
  }
  return t;
}

/// Blocks whose properties are all parts of an equilibrium data set (temperatures, pressures,
/// compositions) may be one data set spread over several blocks.
bool joinable(const Table& t) {
  bool any = false;
  for (const Column& c : t.columns) {
    if (c.place != Place::property) continue;
    any = true;
    if (c.role != Role::temperature && c.role != Role::pressure && c.role != Role::partialPressure &&
        c.role != Role::composition) {
      return false;
    }
  }
  return any && t.components.size() >= 2;
}

std::multiset<std::string> identities(const Table& t, Place place) {
  std::multiset<std::string> ids;
  for (const Column& c : t.columns) {
    if (c.place == place) ids.insert(identity(c));
  }
  return ids;
}

/// What two tables must share to be parts of one equilibrium: their components, phases, constraints
/// (with their values) and variables. Empty for a table that joins no other.
std::string joinKey(const Table& t) {
  if (!joinable(t)) return {};
  std::string key;
  for (int c : std::set<int>(t.components.begin(), t.components.end())) key += std::to_string(c) + ",";
  key += '\x1f';
  for (const std::string& p : std::set<std::string>(t.phases.begin(), t.phases.end())) key += p + '\x1e';
  for (Place place : {Place::constraint, Place::variable}) {
    key += '\x1f';
    for (const std::string& id : identities(t, place)) key += id + '\x1e';
  }
  return key;
}

/// The quantities a table's properties give: the composition of one component in one phase, or a
/// temperature or pressure. Joined tables give each of them once (in whatever form).
std::set<std::string> slots(const Table& t) {
  std::set<std::string> s;
  for (const Column& c : t.columns) {
    if (c.place == Place::property) s.insert(std::to_string(static_cast<int>(c.role)) + "|" + std::to_string(c.compound) + "|" + c.phaseText);
  }
  return s;
}

bool disjoint(const std::set<std::string>& a, const std::set<std::string>& b) {
  return std::none_of(b.begin(), b.end(), [&](const std::string& id) { return a.count(id) > 0; });
}

/// Adds the properties of `b` to `a`, row by row: rows with the same variable values belong together
/// (the k-th row of a set of values in one block with the k-th row of the same values in the other).
void join(Table& a, const Table& b) {
  std::vector<std::size_t> aVars;
  std::map<std::string, std::size_t> aVarById;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    if (a.columns[i].place == Place::variable) {
      aVars.push_back(i);
      aVarById[identity(a.columns[i])] = i;
    }
  }
  const auto keyOf = [](const std::vector<std::optional<double>>& row, const std::vector<std::size_t>& cols) {
    std::string key;
    for (std::size_t c : cols) key += (row[c] ? number(*row[c]) : std::string("-")) + ";";
    return key;
  };
  std::map<std::string, std::vector<std::size_t>> aRows;
  for (std::size_t r = 0; r < a.rows.size(); ++r) aRows[keyOf(a.rows[r], aVars)].push_back(r);
  // The columns of b in the order of a's variables, for b's keys.
  std::vector<std::size_t> bVars(aVars.size());
  std::vector<std::size_t> bProps;
  for (std::size_t i = 0; i < b.columns.size(); ++i) {
    const Column& c = b.columns[i];
    if (c.place == Place::variable) {
      const std::size_t at = aVarById.at(identity(c));
      bVars[static_cast<std::size_t>(std::find(aVars.begin(), aVars.end(), at) - aVars.begin())] = i;
    } else if (c.place == Place::property) {
      bProps.push_back(i);
    }
  }
  const std::size_t first = a.columns.size();
  for (std::size_t i : bProps) a.columns.push_back(b.columns[i]);
  for (auto& row : a.rows) row.resize(a.columns.size());
  std::map<std::string, std::size_t> seen;
  for (std::size_t r = 0; r < b.rows.size(); ++r) {
    const std::string key = keyOf(b.rows[r], bVars);
    const std::size_t occurrence = seen[key]++;
    const auto it = aRows.find(key);
    std::size_t target;
    if (it != aRows.end() && occurrence < it->second.size()) {
      target = it->second[occurrence];
    } else {
      // A row of b without a partner: its constraints and variables, and b's values.
      std::vector<std::optional<double>> row(a.columns.size());
      for (std::size_t i = 0; i < first; ++i) {
        const Column& c = a.columns[i];
        if (c.place == Place::constraint) row[i] = c.constant;
      }
      for (std::size_t k = 0; k < aVars.size(); ++k) row[aVars[k]] = b.rows[r][bVars[k]];
      a.rows.push_back(std::move(row));
      a.lines.push_back(b.lines[r]);
      target = a.rows.size() - 1;
    }
    for (std::size_t k = 0; k < bProps.size(); ++k) a.rows[target][first + k] = b.rows[r][bProps[k]];
  }
  a.blocks.insert(a.blocks.end(), b.blocks.begin(), b.blocks.end());
  a.limits += b.limits;
}

}  // namespace

std::vector<Table> joinBlocks(const tml::File& f) {
  std::vector<Table> tables;
  std::vector<std::set<std::string>> given;  // the slots of each table
  // The tables a block may join, by their join key, in the order they were made: a block joins the
  // first of them that does not give what it gives.
  std::unordered_map<std::string, std::vector<std::size_t>> open;
  for (std::size_t i = 0; i < f.blocks.size(); ++i) {
    Table t = tableOf(f.blocks[i], static_cast<int>(i));
    std::set<std::string> s = slots(t);
    const std::string key = joinKey(t);
    bool joined = false;
    if (!key.empty()) {
      std::vector<std::size_t>& candidates = open[key];
      for (std::size_t k : candidates) {
        if (disjoint(given[k], s)) {
          join(tables[k], t);
          given[k].insert(s.begin(), s.end());
          joined = true;
          break;
        }
      }
      if (!joined) candidates.push_back(tables.size());
    }
    if (!joined) {
      tables.push_back(std::move(t));
      given.push_back(std::move(s));
    }
  }
  return tables;
}

std::string blockList(const std::vector<int>& blocks) {
  std::string s = blocks.size() == 1 ? "block " : "blocks ";
  for (std::size_t i = 0; i < blocks.size(); ++i) s += (i ? ", " : "") + std::to_string(blocks[i]);
  return s;
}

std::string blocksOf(const tml::File& f, const Table& t) {
  std::vector<int> b;
  for (int i : t.blocks) b.push_back(f.blocks[static_cast<std::size_t>(i)].position);
  return blockList(b);
}

int lineOf(const tml::File& f, const Table& t) { return f.blocks[static_cast<std::size_t>(t.blocks.front())].line; }

std::string compoundName(const tml::File& f, int i) {
  return i < 0 ? std::string("no compound") : asciiText(f.compounds[static_cast<std::size_t>(i)].displayName());
}

std::string label(const tml::File& f, const Column& c) {
  std::string s = asciiText(c.name);
  if (c.compound >= 0) s += " of " + compoundName(f, c.compound);
  if (!c.phaseText.empty() && (c.role == Role::composition || c.role == Role::unresolved)) s += " in " + asciiText(c.phaseText);
  return s;
}

}  // namespace bank::importing
