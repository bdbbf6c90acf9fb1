#include "import_constants.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

namespace bank::importing {

namespace {

// Standard atomic weights of the elements: IUPAC Commission on Isotopic Abundances and Atomic
// Weights, "Standard atomic weights of the elements 2021", Pure Appl. Chem. 94 (2022) 573-600; for
// the elements whose standard atomic weight is an interval (H, Li, B, C, N, O, Mg, Si, S, Cl, Br, Tl)
// the conventional value of its abridged table. Elements without a standard atomic weight (no stable
// isotope: Tc, Pm, Po onwards, but Bi, Th, Pa, U) are left out: a formula with them has no weight here.
constexpr std::pair<std::string_view, double> kAtomicWeights[] = {
    {"H", 1.008},        {"He", 4.002602},   {"Li", 6.94},        {"Be", 9.0121831},   {"B", 10.81},
    {"C", 12.011},       {"N", 14.007},      {"O", 15.999},       {"F", 18.998403162}, {"Ne", 20.1797},
    {"Na", 22.98976928}, {"Mg", 24.305},     {"Al", 26.9815384},  {"Si", 28.085},      {"P", 30.973761998},
    {"S", 32.06},        {"Cl", 35.45},      {"Ar", 39.95},       {"K", 39.0983},      {"Ca", 40.078},
    {"Sc", 44.955907},   {"Ti", 47.867},     {"V", 50.9415},      {"Cr", 51.9961},     {"Mn", 54.938043},
    {"Fe", 55.845},      {"Co", 58.933194},  {"Ni", 58.6934},     {"Cu", 63.546},      {"Zn", 65.38},
    {"Ga", 69.723},      {"Ge", 72.630},     {"As", 74.921595},   {"Se", 78.971},      {"Br", 79.904},
    {"Kr", 83.798},      {"Rb", 85.4678},    {"Sr", 87.62},       {"Y", 88.905838},    {"Zr", 91.222},
    {"Nb", 92.90637},    {"Mo", 95.95},      {"Ru", 101.07},      {"Rh", 102.90549},   {"Pd", 106.42},
    {"Ag", 107.8682},    {"Cd", 112.414},    {"In", 114.818},     {"Sn", 118.710},     {"Sb", 121.760},
    {"Te", 127.60},      {"I", 126.90447},   {"Xe", 131.293},     {"Cs", 132.90545196}, {"Ba", 137.327},
    {"La", 138.90547},   {"Ce", 140.116},    {"Pr", 140.90766},   {"Nd", 144.242},     {"Sm", 150.36},
    {"Eu", 151.964},     {"Gd", 157.249},    {"Tb", 158.925354},  {"Dy", 162.500},     {"Ho", 164.930329},
    {"Er", 167.259},     {"Tm", 168.934219}, {"Yb", 173.045},     {"Lu", 174.96669},   {"Hf", 178.486},
    {"Ta", 180.94788},   {"W", 183.84},      {"Re", 186.207},     {"Os", 190.23},      {"Ir", 192.217},
    {"Pt", 195.084},     {"Au", 196.966570}, {"Hg", 200.592},     {"Tl", 204.38},      {"Pb", 207.2},
    {"Bi", 208.98040},   {"Th", 232.0377},   {"Pa", 231.03588},   {"U", 238.02891},
};

std::optional<double> atomicWeight(std::string_view symbol) {
  for (const auto& [s, w] : kAtomicWeights) {
    if (s == symbol) return w;
  }
  return std::nullopt;
}

/// The residuals of log10 P of an Antoine set (a, b, c) at the points, and their derivatives.
struct AntoineResiduals {
  const std::vector<double>& t;
  const std::vector<double>& logP;
  int inputs() const { return 3; }
  int values() const { return static_cast<int>(t.size()); }
  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
    for (std::size_t i = 0; i < t.size(); ++i) f[static_cast<Eigen::Index>(i)] = x[0] - x[1] / (x[2] + t[i]) - logP[i];
    return 0;
  }
  int df(const Eigen::VectorXd& x, Eigen::MatrixXd& j) const {
    for (std::size_t i = 0; i < t.size(); ++i) {
      const auto r = static_cast<Eigen::Index>(i);
      const double d = x[2] + t[i];
      j(r, 0) = 1;
      j(r, 1) = -1 / d;
      j(r, 2) = x[1] / (d * d);
    }
    return 0;
  }
};

}  // namespace

std::optional<double> formulaWeight(const std::string& formula) {
  double total = 0;
  std::size_t i = 0, atoms = 0;
  while (i < formula.size()) {
    if (!(formula[i] >= 'A' && formula[i] <= 'Z')) return std::nullopt;
    std::size_t end = i + 1;
    while (end < formula.size() && formula[end] >= 'a' && formula[end] <= 'z') ++end;
    const auto w = atomicWeight(std::string_view(formula).substr(i, end - i));
    if (!w) return std::nullopt;
    i = end;
    long count = 0;
    std::size_t digits = 0;
    while (i < formula.size() && formula[i] >= '0' && formula[i] <= '9') {
      if (++digits > 6) return std::nullopt;
      count = count * 10 + (formula[i] - '0');
      ++i;
    }
    if (digits == 0) count = 1;
    if (count == 0) return std::nullopt;
    total += *w * static_cast<double>(count);
    ++atoms;
  }
  if (atoms == 0) return std::nullopt;
  return total;
}

std::optional<AntoineFit> fitAntoine(const std::vector<double>& tCelsius, const std::vector<double>& pMmHg) {
  const std::size_t n = tCelsius.size();
  if (n < kFewestAntoinePoints || pMmHg.size() != n) return std::nullopt;
  if (std::set<double>(tCelsius.begin(), tCelsius.end()).size() < 3) return std::nullopt;
  std::vector<double> logP(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(pMmHg[i] > 0) || !std::isfinite(pMmHg[i]) || !std::isfinite(tCelsius[i])) return std::nullopt;
    logP[i] = std::log10(pMmHg[i]);
  }
  // The start: Antoine's form made linear in A, A C - B and C, (C + t) log10 P = A (C + t) - B, that is
  // t log10 P = A t + (A C - B) - C log10 P, solved by least squares (G. W. Thomson, "The Antoine
  // equation for vapor-pressure data", Chem. Rev. 38 (1946) 1-39). It weighs the points unevenly, so
  // the constants are then refined on the residuals of log10 P themselves by Levenberg-Marquardt
  // (K. Levenberg, Q. Appl. Math. 2 (1944) 164; D. W. Marquardt, J. SIAM 11 (1963) 431).
  Eigen::MatrixXd m(static_cast<Eigen::Index>(n), 3);
  Eigen::VectorXd rhs(static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = static_cast<Eigen::Index>(i);
    m(r, 0) = tCelsius[i];
    m(r, 1) = 1;
    m(r, 2) = -logP[i];
    rhs[r] = tCelsius[i] * logP[i];
  }
  const Eigen::Vector3d u = m.colPivHouseholderQr().solve(rhs);
  Eigen::VectorXd x(3);
  x << u[0], u[0] * u[2] - u[1], u[2];
  const double tLow = *std::min_element(tCelsius.begin(), tCelsius.end());
  const double tHigh = *std::max_element(tCelsius.begin(), tCelsius.end());
  // The set's range is kept in whole degrees, 8-byte integers: temperatures beyond them are no
  // measurement of a vapour pressure, and give no set.
  if (!(tLow > -9.0e18 && tHigh < 9.0e18)) return std::nullopt;
  if (!x.allFinite() || !(x[2] + tLow > 0)) {
    // No usable start: the common one for organic liquids and water (C near 230 degC), with A and B
    // from the two ends of the data.
    x[2] = 230;
    const auto lo = static_cast<std::size_t>(std::min_element(tCelsius.begin(), tCelsius.end()) - tCelsius.begin());
    const auto hi = static_cast<std::size_t>(std::max_element(tCelsius.begin(), tCelsius.end()) - tCelsius.begin());
    const double s = (logP[hi] - logP[lo]) / (1 / (230 + tLow) - 1 / (230 + tHigh));
    x[1] = s;
    x[0] = logP[hi] + s / (230 + tHigh);
    if (!x.allFinite() || !(x[2] + tLow > 0)) return std::nullopt;
  }
  AntoineResiduals f{tCelsius, logP};
  Eigen::LevenbergMarquardt<AntoineResiduals> lm(f);
  lm.parameters.maxfev = 2000;
  lm.minimize(x);
  if (!x.allFinite() || !(x[2] + tLow > 0) || !(x[1] > 0)) return std::nullopt;

  AntoineFit fit;
  fit.set.a = x[0];
  fit.set.b = x[1];
  fit.set.c = x[2];
  fit.set.tmin = static_cast<std::int64_t>(std::floor(tLow));
  fit.set.tmax = static_cast<std::int64_t>(std::ceil(tHigh));
  fit.points = n;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double p = std::pow(10.0, x[0] - x[1] / (x[2] + tCelsius[i]));
    const double dev = std::fabs(p - pMmHg[i]) / pMmHg[i] * 100;
    if (!std::isfinite(dev)) return std::nullopt;
    sum += dev;
    fit.largestDeviation = std::max(fit.largestDeviation, dev);
  }
  fit.meanDeviation = sum / static_cast<double>(n);
  return fit;
}

}  // namespace bank::importing
