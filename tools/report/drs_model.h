// What the report knows of a DRS input file: the components, their vapour-pressure constants, and every
// data group with its rows, as the file gives them (values in the file's own units).
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavril::report {

/// The six databanks whose data groups a DRS input file can hold.
enum class Databank { VLE, LLE, HE, ACT, GLE, CPE };

/// "VLE", "LLE", "HE", "ACT", "GLE" or "CPE".
const char* databankName(Databank bank);

/// Temperature units of the IN-UNITS statement.
enum class TemperatureUnit { kelvin, celsius, fahrenheit, rankine };
/// Pressure units of the IN-UNITS statement.
enum class PressureUnit { pascal, kilopascal, megapascal, bar, atmosphere, mmHg, torr, psi };

/// The units a statement's values are in: SI (K, Pa) unless IN-UNITS says otherwise.
struct Units {
  TemperatureUnit temperature = TemperatureUnit::kelvin;
  PressureUnit pressure = PressureUnit::pascal;
};

/// Unit text for a reader of the report ("°C", "mmHg").
const char* unitText(TemperatureUnit unit);
const char* unitText(PressureUnit unit);
/// Kelvin from a temperature in `unit`, and back.
double toKelvin(double value, TemperatureUnit unit);
double fromKelvin(double kelvin, TemperatureUnit unit);
/// Pascal from a pressure in `unit`, and back.
double toPascal(double value, PressureUnit unit);
double fromPascal(double pascal, PressureUnit unit);

/// A component of the COMPONENTS paragraph: its label (C1) and alias (ETHANOL).
struct Component {
  std::string label;
  std::string alias;
};

/// PLXANT constants of one component: ln P = C1 + C2/(T + C3) + C4 T + C5 ln T + C6 T^C7 with T and P in
/// `units`; C8 and C9 bound the temperature range, in kelvin whatever the units say.
struct VapourPressure {
  std::string label;
  std::array<double, 9> c{};
  Units units;
  int line = 0;
};

/// One value of a data row: absent for the "*" of a column without a value, and for a field that was
/// too narrow for its number (a run of asterisks).
using Cell = std::optional<double>;

/// One row of a data group, as many cells as the group's columns.
struct DataRow {
  int line = 0;
  std::vector<Cell> cells;
};

/// Where a data group's quantities stand in its rows (npos for a quantity it does not have). Mole
/// fractions come per phase (one phase, or two for LLE), each with one column per component but the last.
struct Columns {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t temperature = npos;
  std::size_t pressure = npos;
  std::vector<std::size_t> x;        // liquid (LLE: first liquid phase)
  std::vector<std::size_t> x2;       // LLE: second liquid phase
  std::vector<std::size_t> y;        // vapour
  std::vector<std::size_t> property; // GAMMA, HNRYMX: one per component; HLXS, USERMX: one
  std::size_t count = 0;
};

/// The property of a data group's PROP-LIST, when it has one.
enum class GroupProperty { none, excessEnthalpy, excessHeatCapacity, activityCoefficient, henryConstant };

/// One DATA-GROUP paragraph.
struct DataGroup {
  std::string name;  // VLE1
  Databank bank = Databank::VLE;
  int line = 0;
  Units units;
  std::string systemType;                 // TPXY, TXX, TPXX, TX, TPX
  std::vector<std::string> components;    // labels in the group's order
  GroupProperty property = GroupProperty::none;
  bool molePercent = false;               // COMPOSITION=MOLE-PERCENT
  Columns columns;
  std::vector<DataRow> rows;
  std::string description;                // the "VLE DATA: DDB SYSTEM NO.= ..." comment, without ";"
  std::string reference;                  // the "REF:" comment lines, joined
};

/// A line of the file the reader passed over or read with a doubt.
struct Warning {
  int line = 0;
  std::string message;
};

/// A whole DRS input file. Lookups go through indexes, so that a file of many components and data
/// groups takes time in proportion to its size.
class DrsFile {
 public:
  std::vector<Component> components;
  std::vector<VapourPressure> vapourPressures;
  std::vector<DataGroup> groups;
  std::vector<Warning> warnings;

  /// Adds a component; a label listed before gets the later alias.
  void addComponent(Component c);
  /// Adds a PLXANT block; it replaces an earlier one of the same component, as a later PVAL would.
  void addVapourPressure(VapourPressure v);
  /// Adds a data group.
  void addGroup(DataGroup g);

  const Component* component(const std::string& label) const;
  const VapourPressure* vapourPressure(const std::string& label) const;
  /// Sets the critical temperature (K) of a component, from a TC value of PROP-DATA.
  void setCriticalTemperature(const std::string& label, double kelvin) { criticalTemperatures_[label] = kelvin; }
  /// The critical temperature (K) of a component, when the file gives one.
  std::optional<double> criticalTemperature(const std::string& label) const {
    const auto at = criticalTemperatures_.find(label);
    return at == criticalTemperatures_.end() ? std::nullopt : std::optional<double>(at->second);
  }
  /// The alias of a label, or the label itself when the COMPONENTS paragraph lacks it.
  std::string aliasOf(const std::string& label) const;
  /// The ACT data groups of two components, in either order.
  const std::vector<std::size_t>& actGroupsOf(const std::string& a, const std::string& b) const;

 private:
  std::unordered_map<std::string, std::size_t> componentAt_;
  std::unordered_map<std::string, std::size_t> vapourPressureAt_;
  std::unordered_map<std::string, double> criticalTemperatures_;
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> actGroups_;
};

/// A cell's value in SI units (K, Pa, mole fraction, J/mol, J/(mol K)) for the column's quantity, or
/// absent. Mole percent turns into a fraction; the HE and CPE values (J/kmol, J/(kmol K)) into J/mol.
struct Quantities {
  Cell temperature;      // K
  Cell pressure;         // Pa
  std::vector<Cell> x;   // mole fractions, one per component but the last
  std::vector<Cell> x2;
  std::vector<Cell> y;
  std::vector<Cell> property;  // J/mol, J/(mol K), activity coefficient, Henry constant in Pa
};
Quantities quantitiesOf(const DataGroup& group, const DataRow& row);

}  // namespace tavril::report
