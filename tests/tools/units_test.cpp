// Unit conversion of the databank tool: the units a published table is printed in, converted to the
// units the databank fields store.
#include <gtest/gtest.h>

#include <string>

#include "units.h"

namespace bank {
namespace {

struct Case {
  double value;
  const char* unit;
  Quantity quantity;
  double stored;
};

TEST(Units, ConvertsToTheStoredUnit) {
  const Units units;
  // Exact definitions: 1 atm = 101325 Pa = 760 mmHg; 1 Torr = 1 mmHg; 1 kgf/cm2 = 98066.5 Pa;
  // 1 psi = 6894.757293168 Pa; 1 bar = 100 kPa; 1 cal (International Table) = 4.1868 J;
  // t/degC = T/K - 273.15; t/degF = 9/5 t/degC + 32; T/degR = 9/5 T/K.
  const Case cases[] = {
      {101.325, "kPa", kMmHg, 760.0},
      {1.0, "atm", kMmHg, 760.0},
      {760.0, "Torr", kMmHg, 760.0},
      {760.0, "mmHg", kKiloPascal, 101.325},
      {1.0, "bar", kKiloPascal, 100.0},
      {0.101325, "MPa", kMmHg, 760.0},
      {101325.0, "Pa", kKiloPascal, 101.325},
      {1.0, "kgf/cm²", kKiloPascal, 98.0665},
      {1.0, "kgf/cm2", kKiloPascal, 98.0665},
      {1.0, "psi", kKiloPascal, 6.894757293168},
      {298.15, "K", kCelsius, 25.0},
      {25.0, "°C", kKelvin, 298.15},
      {25.0, "degC", kCelsius, 25.0},
      {77.0, "°F", kCelsius, 25.0},
      {536.67, "°R", kKelvin, 298.15},
      {1.0, "kJ/mol", kMolarEnergy, 1000.0},
      {1.0, "cal/mol", kMolarEnergy, 4.1868},
      {1.0, "J/(mol K)", kMolarHeatCapacity, 1.0},
      {1.0, "J mol-1 K-1", kMolarHeatCapacity, 1.0},
      {1.0, "cal/(mol K)", kMolarHeatCapacity, 4.1868},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + c.unit + " as " + c.quantity.storedUnit);
    EXPECT_NEAR(units.toStored(c.value, c.unit, c.quantity), c.stored, 1e-12 * std::max(1.0, c.stored));
  }
}

TEST(Units, ConvertedValuesAreTheDecimalsTheyStandFor) {
  const Units units;
  // Exactly the doubles that typing the stored value gives: the conversion's last-bit noise
  // (298.15 - 273.15 = 24.999999999999977 in binary arithmetic) is rounded away at 15 digits.
  const Case cases[] = {
      {298.15, "K", kCelsius, 25.0},          {298.01, "K", kCelsius, 24.86},
      {372.45, "K", kCelsius, 99.3},          {101.325, "kPa", kMmHg, 760.0},
      {0.1264, "kJ/mol", kMolarEnergy, 126.4}, {98.153, "%", kFraction, 0.98153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + c.unit);
    EXPECT_EQ(units.toStored(c.value, c.unit, c.quantity), c.stored);
  }
}

TEST(Units, RefusesUnknownAndMismatchedUnits) {
  const Units units;
  const struct {
    const char* unit;
    Quantity quantity;
    const char* message;
  } cases[] = {
      {"kpa", kMmHg, "unknown unit 'kpa'"},
      {"", kCelsius, "unknown unit ''"},
      {"kPa", kCelsius, "'kPa' is not a unit of temperature"},
      {"K", kMmHg, "'K' is not a unit of pressure"},
      {"1/K", kCelsius, "'1/K' is not a unit of temperature"},  // a reciprocal, not a temperature
      {"J/mol", kMolarHeatCapacity, "'J/mol' is not a unit of molar heat capacity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    try {
      units.toStored(1.0, c.unit, c.quantity);
      ADD_FAILURE() << "no error";
    } catch (const UnitError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(units.isUnitOf(c.unit, c.quantity));
  }
  EXPECT_TRUE(units.isUnitOf("Torr", kMmHg));
}

TEST(Units, SplitsANumberFromItsUnit) {
  const struct {
    const char* text;
    bool number;
    double value;
    const char* unit;
  } cases[] = {
      {"101.325 kPa", true, 101.325, "kPa"}, {"298.15K", true, 298.15, "K"},
      {"-12.5 °C", true, -12.5, "°C"},       {"760", true, 760.0, ""},
      {".46", true, 0.46, ""},               {"+3 bar", true, 3.0, "bar"},
      {"1e-4 mmHg", true, 1e-4, "mmHg"},     {"  5  ", true, 5.0, ""},
      {"nan", false, 0, ""},                 {"1.2.3", false, 0, ""},
      {"kPa", false, 0, ""},                 {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = splitNumberAndUnit(c.text);
    ASSERT_EQ(r.has_value(), c.number);
    if (!r) continue;
    EXPECT_EQ(r->value, c.value);
    EXPECT_EQ(r->unit, c.unit);
  }
}

}  // namespace
}  // namespace bank
