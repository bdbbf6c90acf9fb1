// GLE databank (gas solubility): system record and data block, unit conversions, pure-component liquid
// volumes from the component property file, point conversion and data group writer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "databank/bytes.h"
#include "search/found_list.h"

namespace tavril {

struct Session;

/// Most points and components the current GLE data set holds (the gas and three liquid components).
inline constexpr std::int64_t kGleMaxPoints = 150;
inline constexpr std::int64_t kGleMaxComponents = 4;
/// Records of the data file read for one block, from the record that holds its first word.
inline constexpr int kGleBlockRecords = 10;

// Single-precision constants used in double-precision arithmetic, as exact doubles.
inline constexpr double kMmHgToPa = 133.32237243652344;          // 133.32237
inline constexpr double kGleCelsiusZero = 273.1499938964844;     // 273.15
inline constexpr double kMissingConstant = 1.0000000409184788e35;  // 1.0E35: "no value"

/// The fields of a GLE system record.
struct GleSystemRecord {
  std::int64_t componentCount = 0;  // NC; component 1 is the dissolved gas, component 2 the solvent
  std::int64_t ngas = 0;
  std::int64_t points = 0;          // NWER
  std::int64_t kind = 0;            // ten times the data kind plus the variant digit
  std::int64_t quantity = 0;        // how the solubility is given
  std::int64_t pressureUnit = 0;
  std::int64_t temperatureUnit = 0;
  double fixed = 0;                 // constant pressure or temperature in the data set's own unit
  std::int64_t reference = 0;       // NLIT
  std::array<std::int64_t, kMaxEntryComponents> components{};
};
GleSystemRecord decodeGleSystemRecord(Bytes record);

/// The current GLE data set: its system record fields and, after GETGLE, its points.
struct GleDataSet {
  GleSystemRecord record;
  std::array<double, kGleMaxPoints> x{};                                        // varying value
  std::array<std::array<double, kGleMaxComponents - 1>, kGleMaxPoints> y{};     // solubility per component
  std::array<std::array<double, kGleMaxComponents - 1>, kGleMaxPoints> z{};     // vapour mole fraction
};

/// True for a temperature unit code that CNVTMP knows (0 to 5).
bool knownTemperatureUnit(std::int64_t unit);
/// True for a pressure unit code that CNVPRS knows (0 to 8).
bool knownPressureUnit(std::int64_t unit);
/// Converts a temperature in the given unit to kelvin (an unknown unit gives 0).
double CNVTMP(double value, std::int64_t unit);
/// Converts a pressure in the given unit to pascal (an unknown unit gives 0).
double CNVPRS(double value, std::int64_t unit);

/// Reads the data block of GLE data set k into the current data set (header fields and points); status
/// -1 when nothing was read. A block that disagrees with the system record, holds more points than the
/// data set can keep or reaches past the records read is refused with the SKIPPED line.
std::int16_t GETGLE(Session& s, std::int64_t k, GleDataSet& current);

/// The six constants of a session component taken from the component property file.
struct BankConstants {
  double mw = kMissingConstant;   // kg/kmol
  double tc = kMissingConstant;   // K
  double pc = kMissingConstant;   // Pa
  double vc = kMissingConstant;   // m3/kmol
  double zc = kMissingConstant;
  double zra = kMissingConstant;  // Rackett parameter
};
/// Bank constants per table slot (slots 1 to 99; index 0 stays missing).
using BankConstantTable = std::array<BankConstants, 101>;

/// Looks every session component up by alias in the component property file and fills its constants.
void GETPRP(Session& s, BankConstantTable& constants);

/// Molecular weight and saturated liquid molar volume of a component.
struct VolumeResult {
  double volume = kMissingConstant;  // m3/kmol
  double weight = kMissingConstant;  // kg/kmol
};
/// Gives the molecular weight (mode 2) or also the Rackett liquid volume at t degC (mode 1) of the
/// component in table slot k, falling back on its DDB constants.
VolumeResult CALVOL(const Session& s, const BankConstantTable& constants, std::int64_t k, std::int64_t mode, double t);
/// Tells whether the liquid volumes a data set needs can be computed: -1 when not, else 0.
std::int64_t CHKVOL(const Session& s, const BankConstantTable& constants, std::int64_t count, std::int64_t variant,
                    std::int64_t quantity);

/// How many of the leading mole fractions x(1), x(2), ... the conversion gives: x(2) only for the variant
/// digits 4, 5, 6, 8 and 9 (8 and 9 need a third component), x(3) never.
inline std::int64_t fractionsGiven(std::int64_t variant, std::int64_t componentCount) {
  const bool second = variant == 4 || variant == 5 || variant == 6 || ((variant == 8 || variant == 9) && componentCount >= 3);
  return second ? 2 : 1;
}

/// Mole fractions and Henry constant of one point.
struct GlePoint {
  std::array<double, kGleMaxComponents - 1> x{};  // x(1) .. x(n)
  double henry = 0;                               // mmHg
};
/// Turns the solubility of point i (0-based) at pressure p (mmHg) and temperature t (degC) into mole
/// fractions and a Henry constant. May scale Y(i, 2) of the current data set in place (kind code 15).
GlePoint CNVGLE(const Session& s, const BankConstantTable& constants, GleDataSet& current, std::int64_t i, double p,
                double t);

/// Heading and row layouts of a GLE data group.
struct GleLayouts {
  std::string heading;
  std::string row;
};
/// Builds the heading and row layouts for n mole-fraction columns, with or without a pressure column and
/// the Henry form; the x columns behind the first `setCount` print the missing marker.
GleLayouts BLDFMT(std::int64_t n, bool pressurePresent, bool henryForm, std::int64_t setCount);

/// Writes the current data set (data set k) as data group number dataGroup into the scratch file;
/// excluded[i] marks the points not written. False, with nothing
/// written, when the data set has no kept point or no sound data group.
bool WRTGLE(Session& s, const BankConstantTable& constants, GleDataSet& current, std::int64_t k,
            std::int64_t dataGroup, std::span<const bool> excluded);

}  // namespace tavril
