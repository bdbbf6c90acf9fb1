// Pure-component constants from what a ThermoML file gives: the molecular weight of a compound from
// its formula, and the Antoine constants of set 1 fitted to its measured vapour pressures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model.h"

namespace bank::importing {

/// The molecular weight [g/mol] of a molecular formula in Hill's notation as ThermoML gives it
/// ("C2H6O", "ClNa", "C6H12O6"): the sum of the standard atomic weights of its atoms. Nothing for a
/// formula that holds anything but element symbols and counts (charges, dots, brackets, isotopes).
std::optional<double> formulaWeight(const std::string& formula);

/// Antoine set 1 fitted to vapour pressures: log10 P[mmHg] = a - b / (c + t[degC]), with tmin and tmax
/// the data's range in whole degC (rounded outwards), and how far the fit lies from the points.
struct AntoineFit {
  AntoineSet set;
  std::size_t points = 0;
  double meanDeviation = 0;     // mean of |P(fit) - P| / P over the points, in percent
  double largestDeviation = 0;  // the largest of them, in percent
};

/// The fewest points a fit is made from: three constants and at least one point more.
inline constexpr std::size_t kFewestAntoinePoints = 4;

/// Fits Antoine set 1 to points (t [degC], P [mmHg]). Nothing when there are fewer than
/// kFewestAntoinePoints points, fewer than three different temperatures, a pressure that is not above
/// 0, or when no fit with c + t above 0 over the data's range is found.
std::optional<AntoineFit> fitAntoine(const std::vector<double>& tCelsius, const std::vector<double>& pMmHg);

}  // namespace bank::importing
