/*
 * Converts values between a file's units and SI, and keeps the components, vapour-pressure blocks
 * and data groups of a DrsFile searchable by label. The add functions append to the public vectors
 * and record positions in private indexes, which the lookups follow, so elements must not be
 * removed or reordered from outside. Cells stay in the file's units until quantitiesOf converts a
 * row with the units and columns of its group.
 */
#include "drs_model.h"

#include <algorithm>

namespace tavril::report {

namespace {

/// Pascal per unit. The millimetre of mercury is the conventional one (13.5951 g/cm3 under standard
/// gravity); the torr is 1/760 of the standard atmosphere. The two differ by 1.4e-7 of their value, and
/// a file that gives its data in MMHG and its vapour-pressure constants in TORR is read with each.
double pascalPer(PressureUnit unit) {
  switch (unit) {
    case PressureUnit::pascal: return 1.0;
    case PressureUnit::kilopascal: return 1e3;
    case PressureUnit::megapascal: return 1e6;
    case PressureUnit::bar: return 1e5;
    case PressureUnit::atmosphere: return 101325.0;
    case PressureUnit::mmHg: return 133.322387415;
    case PressureUnit::torr: return 101325.0 / 760.0;
    case PressureUnit::psi: return 6894.757293168;
  }
  // Reached only by a value outside the enumeration, which then passes through unscaled.
  return 1.0;
}

}  // namespace

const char* databankName(Databank bank) {
  switch (bank) {
    case Databank::VLE: return "VLE";
    case Databank::LLE: return "LLE";
    case Databank::HE: return "HE";
    case Databank::ACT: return "ACT";
    case Databank::GLE: return "GLE";
    case Databank::CPE: return "CPE";
  }
  return "";
}

const char* unitText(TemperatureUnit unit) {
  switch (unit) {
    case TemperatureUnit::kelvin: return "K";
    case TemperatureUnit::celsius: return "\u00b0C";
    case TemperatureUnit::fahrenheit: return "\u00b0F";
    case TemperatureUnit::rankine: return "\u00b0R";
  }
  return "";
}

const char* unitText(PressureUnit unit) {
  switch (unit) {
    case PressureUnit::pascal: return "Pa";
    case PressureUnit::kilopascal: return "kPa";
    case PressureUnit::megapascal: return "MPa";
    case PressureUnit::bar: return "bar";
    case PressureUnit::atmosphere: return "atm";
    case PressureUnit::mmHg: return "mmHg";
    case PressureUnit::torr: return "Torr";
    case PressureUnit::psi: return "psi";
  }
  return "";
}

// Converts a reading, not a difference: 212 °F gives (212 + 459.67) * 5 / 9 = 373.15 K.
double toKelvin(double value, TemperatureUnit unit) {
  switch (unit) {
    case TemperatureUnit::kelvin: return value;
    case TemperatureUnit::celsius: return value + 273.15;
    case TemperatureUnit::fahrenheit: return (value + 459.67) * 5.0 / 9.0;
    case TemperatureUnit::rankine: return value * 5.0 / 9.0;
  }
  return value;
}

double fromKelvin(double kelvin, TemperatureUnit unit) {
  switch (unit) {
    case TemperatureUnit::kelvin: return kelvin;
    case TemperatureUnit::celsius: return kelvin - 273.15;
    case TemperatureUnit::fahrenheit: return kelvin * 9.0 / 5.0 - 459.67;
    case TemperatureUnit::rankine: return kelvin * 9.0 / 5.0;
  }
  return kelvin;
}

// One factor serves both directions, so 2 bar becomes 2e5 Pa here and 2 bar again in fromPascal.
double toPascal(double value, PressureUnit unit) { return value * pascalPer(unit); }
double fromPascal(double pascal, PressureUnit unit) { return pascal / pascalPer(unit); }

void DrsFile::addComponent(Component c) {
  // emplace leaves an existing entry alone and returns its position, so a repeated label
  // overwrites its component in place and the listing order holds. The label must be read before c
  // is moved.
  const auto [at, added] = componentAt_.emplace(c.label, components.size());
  if (added) components.push_back(std::move(c));
  else components[at->second] = std::move(c);
}

void DrsFile::addVapourPressure(VapourPressure v) {
  // The index moves on to the newest block while the earlier one stays in the vector, so a loop
  // over vapourPressures still meets both.
  vapourPressureAt_[v.label] = vapourPressures.size();
  vapourPressures.push_back(std::move(v));
}

void DrsFile::addGroup(DataGroup g) {
  if (g.bank == Databank::ACT && g.components.size() == 2) {
    // Sorting the two labels gives C2, C1 and C1, C2 the same key. The size before the push is the
    // position the group is about to take.
    actGroups_[std::minmax(g.components[0], g.components[1])].push_back(groups.size());
  }
  groups.push_back(std::move(g));
}

// The pointer is null for an unknown label and can dangle once another component is added, because
// the vector may reallocate.
const Component* DrsFile::component(const std::string& label) const {
  const auto at = componentAt_.find(label);
  return at == componentAt_.end() ? nullptr : &components[at->second];
}

const VapourPressure* DrsFile::vapourPressure(const std::string& label) const {
  const auto at = vapourPressureAt_.find(label);
  return at == vapourPressureAt_.end() ? nullptr : &vapourPressures[at->second];
}

const std::vector<std::size_t>& DrsFile::actGroupsOf(const std::string& a, const std::string& b) const {
  // A shared empty list lets the function return a reference even for a pair without ACT groups.
  static const std::vector<std::size_t> kNone;
  const auto at = actGroups_.find(std::minmax(a, b));
  return at == actGroups_.end() ? kNone : at->second;
}

std::string DrsFile::aliasOf(const std::string& label) const {
  const Component* c = component(label);
  return c != nullptr && !c->alias.empty() ? c->alias : label;
}

Quantities quantitiesOf(const DataGroup& group, const DataRow& row) {
  Quantities q;
  const auto cell = [&](std::size_t column) -> Cell {
    // npos exceeds the size of a row, so a quantity the group lacks comes out absent without a
    // test of its own.
    return column < row.cells.size() ? row.cells[column] : Cell{};
  };
  const auto scaled = [](Cell value, double factor) -> Cell {
    return value ? Cell{*value * factor} : Cell{};
  };
  const Columns& c = group.columns;
  // The condition asks whether the cell has a value, not whether it is nonzero: 0 °C is kept as
  // 273.15 K.
  if (Cell t = cell(c.temperature)) q.temperature = toKelvin(*t, group.units.temperature);
  if (Cell p = cell(c.pressure)) q.pressure = toPascal(*p, group.units.pressure);
  const double fraction = group.molePercent ? 0.01 : 1.0;
  // Absent cells are pushed too, so that position k still belongs to component k.
  for (std::size_t column : c.x) q.x.push_back(scaled(cell(column), fraction));
  for (std::size_t column : c.x2) q.x2.push_back(scaled(cell(column), fraction));
  for (std::size_t column : c.y) q.y.push_back(scaled(cell(column), fraction));
  for (std::size_t column : c.property) {
    switch (group.property) {
      case GroupProperty::excessEnthalpy:
      case GroupProperty::excessHeatCapacity:
        // The SI units of the data group are per kmol.
        q.property.push_back(scaled(cell(column), 1e-3));
        break;
      case GroupProperty::henryConstant:
        q.property.push_back(cell(column) ? Cell{toPascal(*cell(column), group.units.pressure)} : Cell{});
        break;
      default:
        q.property.push_back(cell(column));
        break;
    }
  }
  return q;
}

}  // namespace tavril::report
