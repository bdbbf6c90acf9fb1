// Units of measurement for the databank tool: a value written with a unit ("101.325 kPa", "298.15 K")
// is converted to the unit its databank field is stored in. Unit texts are parsed by the udunits2
// library (its unit database, UTF-8 texts such as "°C" and "kgf/cm²" included).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bank {

/// A quantity as a databank field stores it: the word used in messages and the stored unit.
struct Quantity {
  const char* name;
  const char* storedUnit;  // in udunits2 notation
};

inline constexpr Quantity kCelsius{"temperature", "degC"};
inline constexpr Quantity kKelvin{"temperature", "K"};
inline constexpr Quantity kMmHg{"pressure", "mmHg"};
inline constexpr Quantity kKiloPascal{"pressure", "kPa"};
inline constexpr Quantity kMolarEnergy{"molar enthalpy", "J/mol"};
inline constexpr Quantity kMolarHeatCapacity{"molar heat capacity", "J/(mol K)"};
inline constexpr Quantity kAtmosphere{"pressure", "atm"};
inline constexpr Quantity kPascal{"pressure", "Pa"};
inline constexpr Quantity kMolarMass{"molar mass", "g/mol"};
inline constexpr Quantity kMolarVolumeCm3{"molar volume", "cm3/mol"};
inline constexpr Quantity kMolarVolumeM3{"molar volume", "m3/kmol"};
/// Compositions: a mole fraction stored as a fraction ("1") or in mole percent ("%").
inline constexpr Quantity kFraction{"mole fraction", "1"};
inline constexpr Quantity kPercent{"mole fraction", "%"};

/// A unit text that names no unit, or one that is not a unit of the quantity asked for. The message
/// says which ("unknown unit 'kpa'", "'kPa' is not a unit of temperature").
struct UnitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The unit database, read once by whoever converts (the reader of a source, the importer).
///
/// Two choices differ from the udunits2 database as it comes: mmHg (mm_Hg, mmhg) and Torr are both
/// 101325/760 Pa, so that 760 mmHg is exactly one standard atmosphere, as everywhere in the program
/// (the database's mmHg is the mercury column, 133.322387 Pa, 1.4e-7 larger); and a unit whose
/// reciprocal is a unit of the quantity (1/K for a temperature) is refused, not inverted.
class Units {
 public:
  /// Reads the unit database; throws UnitError when it cannot be read.
  Units();
  ~Units();
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  /// The value, given in `unit`, in the quantity's stored unit. Throws UnitError.
  double toStored(double value, std::string_view unit, const Quantity& quantity) const;
  /// The value converted from one unit to another of the same quantity (named in messages). Throws UnitError.
  /// A converted value is rounded to 15 significant digits: what is left of the binary arithmetic of
  /// the conversion goes, so that 298.15 K is exactly the 25 °C that typing 25 gives.
  double convert(double value, std::string_view from, std::string_view to, std::string_view quantityName) const;
  /// True when `unit` is a unit of the quantity (a known unit of the same dimension).
  bool isUnitOf(std::string_view unit, const Quantity& quantity) const;

 private:
  struct Database;
  std::unique_ptr<Database> db_;
};

/// A number with an optional unit behind it, as written in a source: "101.325 kPa", "298.15 K",
/// "-12.5 °C", "760". Nothing when the text does not start with a number; `unit` is empty when none is
/// given. The number is read in the C locale (from_chars); "1e-4" and ".46" are numbers.
struct NumberWithUnit {
  double value = 0;
  std::string unit;
};
std::optional<NumberWithUnit> splitNumberAndUnit(std::string_view text);

}  // namespace bank
