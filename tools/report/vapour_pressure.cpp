#include "vapour_pressure.h"

#include <algorithm>
#include <cmath>

namespace tavril::report {

namespace {

/// Unit temperature steps per kelvin.
double perKelvin(TemperatureUnit unit) {
  return unit == TemperatureUnit::fahrenheit || unit == TemperatureUnit::rankine ? 1.8 : 1.0;
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace

// ln P = C1 + C2/(T + C3) + C4 T + C5 ln T + C6 T^C7, T and P in the units of the PLXANT block. Terms
// whose constant is 0 are left out, so that a temperature at or below zero in degrees Celsius does not
// meet the logarithm of an Antoine equation that has none.
std::optional<double> VapourPressureCurve::lnPressure(double kelvin) const {
  const auto& c = c_.c;
  const double t = fromKelvin(kelvin, c_.units.temperature);
  if (t + c[2] == 0.0) return std::nullopt;
  double ln = c[0] + c[1] / (t + c[2]) + c[3] * t;
  if (c[4] != 0.0) {
    if (!(t > 0.0)) return std::nullopt;
    ln += c[4] * std::log(t);
  }
  if (c[5] != 0.0) {
    if (!(t > 0.0)) return std::nullopt;
    ln += c[5] * std::pow(t, c[6]);
  }
  // The logarithm of the pressure in pascal; exp stays finite below about 709.
  const double lnPascal = ln + std::log(toPascal(1.0, c_.units.pressure));
  if (!finite(lnPascal) || lnPascal > 700.0 || lnPascal < -700.0) return std::nullopt;
  return lnPascal;
}

std::optional<double> VapourPressureCurve::pressure(double kelvin) const {
  const auto ln = lnPressure(kelvin);
  if (!ln) return std::nullopt;
  return std::exp(*ln);
}

std::optional<double> VapourPressureCurve::slope(double kelvin) const {
  const auto& c = c_.c;
  const double t = fromKelvin(kelvin, c_.units.temperature);
  if (t + c[2] == 0.0) return std::nullopt;
  double d = -c[1] / ((t + c[2]) * (t + c[2])) + c[3];
  if (c[4] != 0.0) {
    if (!(t > 0.0)) return std::nullopt;
    d += c[4] / t;
  }
  if (c[5] != 0.0) {
    if (!(t > 0.0)) return std::nullopt;
    d += c[5] * c[6] * std::pow(t, c[6] - 1.0);
  }
  d *= perKelvin(c_.units.temperature);
  if (!finite(d)) return std::nullopt;
  return d;
}

std::optional<double> VapourPressureCurve::temperature(double pascal, double guess) const {
  if (!(pascal > 0.0) || !finite(guess)) return std::nullopt;
  const double target = std::log(pascal);
  double t = guess;
  for (int step = 0; step < 100; ++step) {
    const auto ln = lnPressure(t);
    const auto d = slope(t);
    if (!ln || !d || *d == 0.0) return std::nullopt;
    double dt = (target - *ln) / *d;
    // Steps are kept to 50 K, so that a far guess does not jump across the equation's pole.
    if (dt > 50.0) dt = 50.0;
    if (dt < -50.0) dt = -50.0;
    t += dt;
    if (!(t > 0.0) || !finite(t)) return std::nullopt;
    if (std::fabs(dt) < 1e-10 * std::max(1.0, t)) return t;
  }
  return std::nullopt;
}

}  // namespace tavril::report
