// Pure-component vapour pressures from a file's PLXANT constants.
#pragma once

#include <optional>

#include "drs_model.h"

namespace tavril::report {

/// The PLXANT equation of one component, evaluated in SI units.
class VapourPressureCurve {
 public:
  explicit VapourPressureCurve(const VapourPressure& constants) : c_(constants) {}

  /// Vapour pressure (Pa) at `kelvin`, or nothing where the equation has no finite positive value
  /// (a zero denominator, the logarithm of a temperature at or below zero in its unit, an overflow).
  std::optional<double> pressure(double kelvin) const;
  /// d ln P / dT (1/K) at `kelvin`, or nothing where the equation has no finite value.
  std::optional<double> slope(double kelvin) const;
  /// The temperature (K) at which the vapour pressure is `pascal`, found by Newton steps from `guess`
  /// (K); nothing when they do not settle.
  std::optional<double> temperature(double pascal, double guess) const;
  /// True when `kelvin` lies within C8 to C9 (kelvin).
  bool inRange(double kelvin) const { return c_.c[7] <= kelvin && kelvin <= c_.c[8]; }
  double lowerLimit() const { return c_.c[7]; }
  double upperLimit() const { return c_.c[8]; }

 private:
  std::optional<double> lnPressure(double kelvin) const;
  const VapourPressure& c_;
};

}  // namespace tavril::report
