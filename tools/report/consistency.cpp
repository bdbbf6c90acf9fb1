#include "consistency.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "vapour_pressure.h"

namespace tavril::report {

namespace {

/// More points than any measured data group holds; a group beyond it is not fitted, so that a damaged
/// file cannot keep the fit busy for minutes.
constexpr std::size_t kMaxFitPoints = 2000;
/// Terms of the Redlich-Kister expansion: up to (x1 - x2)^3.
constexpr std::size_t kMaxParameters = 4;
// Counts accepted steps, not trials: one iteration may try many values of lambda before the
// squares fall.
constexpr int kMaxIterations = 200;

bool finite(double v) { return std::isfinite(v); }

// Six significant digits, so 373.15 prints as "373.15"; the longest such output, with sign and
// exponent, fits well within the buffer.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

/// Coefficients of ln gamma1 and ln gamma2 in the parameters A_k of the Redlich-Kister expansion
/// GE/RT = x1 x2 sum_k A_k (x1 - x2)^k (Redlich and Kister 1948):
///   ln gamma1 = x2^2 sum_k A_k [(x1 - x2)^k + 2k x1 (x1 - x2)^(k-1)]
///   ln gamma2 = x1^2 sum_k A_k [(x1 - x2)^k - 2k x2 (x1 - x2)^(k-1)]
/// For one term (A0 = A): ln gamma1 = A x2^2, ln gamma2 = A x1^2.
void expansionTerms(double x1, std::size_t m, std::vector<double>& c1, std::vector<double>& c2) {
  const double x2 = 1.0 - x1;
  const double d = x1 - x2;
  c1.assign(m, 0.0);
  c2.assign(m, 0.0);
  double dk = 1.0;       // d^k
  double dkm1 = 0.0;     // d^(k-1), unused for k = 0
  for (std::size_t k = 0; k < m; ++k) {
    const double kk = static_cast<double>(k);
    // For x1 = 0.75 and k = 1, d is 0.5 and d^0 is 1: c1 = 0.0625 * (0.5 + 1.5) = 0.125 and c2 =
    // 0.5625 * (0.5 - 0.5) = 0. The coefficients depend on x1 alone, which makes ln gamma linear
    // in the parameters.
    c1[k] = x2 * x2 * (dk + (k > 0 ? 2.0 * kk * x1 * dkm1 : 0.0));
    c2[k] = x1 * x1 * (dk - (k > 0 ? 2.0 * kk * x2 * dkm1 : 0.0));
    // Has to come before the multiplication, while dk still holds the power that the next term
    // needs as d^(k-1).
    dkm1 = dk;
    dk *= d;
  }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

/// The two components' vapour-pressure curves.
struct Curves {
  // Belongs to the component that x1 counts, group.components[0]; second goes with 1 - x1.
  // Swapping them would exchange the two partial pressures everywhere.
  VapourPressureCurve first;
  VapourPressureCurve second;
};

/// The calculated pressure (isothermal fit) or temperature (isobaric fit) of a point for parameters a,
/// with its derivatives by the parameters and the calculated vapour composition.
struct Calculated {
  double value = 0;
  std::vector<double> derivative;
  double y1 = 0;
};

// Model behind the parameter fit. It keeps no parameters of its own: they come in with every call,
// so a trial set can be evaluated without disturbing the accepted one. The curves are held by
// reference and must outlive the object.
class Fit {
 public:
  Fit(const Curves& curves, bool isobaric) : curves_(curves), isobaric_(isobaric) {}

  /// Nothing where the equations have no value (a vapour pressure out of range, no bubble point).
  std::optional<Calculated> calculate(const VlePoint& p, const std::vector<double>& a) const {
    std::vector<double> c1, c2;
    expansionTerms(p.x1, a.size(), c1, c2);
    const double g1 = std::exp(dot(a, c1));
    const double g2 = std::exp(dot(a, c2));
    // Large trial parameters overflow the exponential. Returning nothing makes squares() fail, and
    // fitExpansion then rejects the step and raises its damping.
    if (!finite(g1) || !finite(g2)) return std::nullopt;
    const double x2 = 1.0 - p.x1;
    Calculated out;
    out.derivative.assign(a.size(), 0.0);
    if (!isobaric_) {
      // P = x1 gamma1 P1 + x2 gamma2 P2 at the measured temperature.
      const auto p1 = curves_.first.pressure(p.t);
      const auto p2 = curves_.second.pressure(p.t);
      if (!p1 || !p2) return std::nullopt;
      const double part1 = p.x1 * g1 * *p1;
      const double part2 = x2 * g2 * *p2;
      out.value = part1 + part2;
      if (!(out.value > 0) || !finite(out.value)) return std::nullopt;
      // gamma1 = exp(sum A_k c1[k]), so the derivative of a partial pressure by A_k is that
      // partial pressure times its coefficient.
      for (std::size_t k = 0; k < a.size(); ++k) out.derivative[k] = part1 * c1[k] + part2 * c2[k];
      out.y1 = part1 / out.value;
      return out;
    }
    // The bubble temperature at the measured pressure: ln(x1 gamma1 P1(T) + x2 gamma2 P2(T)) = ln P,
    // by Newton steps from the measured temperature (gamma does not depend on T here).
    double t = p.t;
    bool settled = false;
    for (int step = 0; step < 100 && !settled; ++step) {
      const auto p1 = curves_.first.pressure(t);
      const auto p2 = curves_.second.pressure(t);
      const auto s1 = curves_.first.slope(t);
      const auto s2 = curves_.second.slope(t);
      if (!p1 || !p2 || !s1 || !s2) return std::nullopt;
      const double sum = p.x1 * g1 * *p1 + x2 * g2 * *p2;
      // slope() enters as d ln P/dT, so pressure times slope is dP/dT.
      const double dsum = p.x1 * g1 * *p1 * *s1 + x2 * g2 * *p2 * *s2;
      if (!(sum > 0) || dsum == 0.0 || !finite(sum) || !finite(dsum)) return std::nullopt;
      // Newton step on ln(sum) - ln P, whose derivative is dsum / sum. With the sum 10 % above P
      // and a common slope of 0.04 per K, dt = -0.0953 / 0.04, about -2.4 K. The logarithm of a
      // vapour pressure is much closer to a straight line in T than the pressure itself, which
      // keeps the steps few.
      double dt = -(std::log(sum) - std::log(p.p)) * sum / dsum;
      // Limits a step to 50 K, so that a poor start or a flat slope does not throw T far outside
      // the equations' range.
      dt = std::clamp(dt, -50.0, 50.0);
      t += dt;
      if (!(t > 0) || !finite(t)) return std::nullopt;
      // Judged on the step just applied; near 373 K the limit is about 4e-9 K.
      settled = std::fabs(dt) < 1e-11 * std::max(1.0, t);
    }
    if (!settled) return std::nullopt;
    // The pressures and slopes in the loop belong to the temperature before the last step, so they
    // are evaluated again at the final one.
    const auto p1 = curves_.first.pressure(t);
    const auto p2 = curves_.second.pressure(t);
    const auto s1 = curves_.first.slope(t);
    const auto s2 = curves_.second.slope(t);
    if (!p1 || !p2 || !s1 || !s2) return std::nullopt;
    const double part1 = p.x1 * g1 * *p1;
    const double part2 = x2 * g2 * *p2;
    // dT/dA_k = -(dF/dA_k) / (dF/dT), F = x1 gamma1 P1(T) + x2 gamma2 P2(T) - P.
    const double dFdT = part1 * *s1 + part2 * *s2;
    if (dFdT == 0.0 || !finite(dFdT)) return std::nullopt;
    // The minus sign follows from holding P fixed: a larger gamma raises the pressure, so the
    // mixture boils at a lower temperature when the curves rise with T.
    for (std::size_t k = 0; k < a.size(); ++k) out.derivative[k] = -(part1 * c1[k] + part2 * c2[k]) / dFdT;
    out.value = t;
    // At the bubble temperature the partial pressures add up to the measured P, which therefore
    // serves as the divisor.
    out.y1 = part1 / p.p;
    return out;
  }

  // Counterpart of Calculated::value; both must pick the same quantity for the residual to mean
  // anything.
  double measured(const VlePoint& p) const { return isobaric_ ? p.t : p.p; }

  /// The sum of squared residuals; nothing when a point has no calculated value.
  std::optional<double> squares(const std::vector<VlePoint>& points, const std::vector<double>& a) const {
    double s = 0;
    for (const VlePoint& p : points) {
      const auto c = calculate(p, a);
      // One point without a value discards the whole parameter set. Leaving the point out instead
      // would make the sum smaller and the bad set look better.
      if (!c) return std::nullopt;
      const double r = measured(p) - c->value;
      s += r * r;
    }
    return finite(s) ? std::optional<double>(s) : std::nullopt;
  }

 private:
  const Curves& curves_;
  bool isobaric_;
};

/// Levenberg-Marquardt steps from A = 0 (the ideal solution): the normal equations
/// (J'J + lambda diag(J'J)) delta = J'r solved with Eigen's LDLT.
void fitExpansion(const std::vector<VlePoint>& points, const Curves& curves, bool isobaric, PointTest& test) {
  const std::size_t n = points.size();
  const std::size_t m = std::min(kMaxParameters, n - 1);
  const Fit fit(curves, isobaric);
  std::vector<double> a(m, 0.0);
  auto s = fit.squares(points, a);
  if (!s) {
    test.reason = isobaric ? "no bubble temperature for the ideal solution: the vapour-pressure equations have no value there"
                           : "the vapour-pressure equations have no value at the measured temperatures";
    return;
  }
  double lambda = 1e-3;
  bool converged = false;
  int iteration = 0;
  for (; iteration < kMaxIterations && !converged; ++iteration) {
    if (*s == 0.0) {
      converged = true;
      break;
    }
    Eigen::MatrixXd jtj = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(m));
    Eigen::VectorXd jtr = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(m));
    for (const VlePoint& p : points) {
      const auto c = fit.calculate(p, a);
      if (!c) {  // squares() had a value for these parameters: not to be expected
        test.reason = "the expansion has no value at the point of line " + std::to_string(p.line);
        return;
      }
      const double r = fit.measured(p) - c->value;
      for (std::size_t i = 0; i < m; ++i) {
        const auto ii = static_cast<Eigen::Index>(i);
        jtr(ii) += c->derivative[i] * r;
        for (std::size_t k = 0; k < m; ++k) jtj(ii, static_cast<Eigen::Index>(k)) += c->derivative[i] * c->derivative[k];
      }
    }
    bool stepTaken = false;
    while (!stepTaken) {
      Eigen::MatrixXd damped = jtj;
      for (Eigen::Index i = 0; i < damped.rows(); ++i) damped(i, i) += lambda * std::max(jtj(i, i), 1e-300);
      const Eigen::VectorXd delta = damped.ldlt().solve(jtr);
      std::vector<double> next(m);
      double largest = 0;
      bool usable = delta.allFinite();
      for (std::size_t i = 0; i < m && usable; ++i) {
        next[i] = a[i] + delta(static_cast<Eigen::Index>(i));
        largest = std::max(largest, std::fabs(delta(static_cast<Eigen::Index>(i))));
      }
      const auto sNext = usable ? fit.squares(points, next) : std::nullopt;
      if (sNext && *sNext <= *s) {
        a = next;
        s = sNext;
        lambda = std::max(lambda / 10.0, 1e-12);
        stepTaken = true;
        converged = largest < 1e-10;
      } else {
        lambda *= 10.0;
        // No step lowers the squares any more: the parameters are at the minimum, to rounding.
        if (lambda > 1e16) {
          converged = true;
          break;
        }
      }
    }
  }
  if (!converged) {
    test.reason = "the fit did not converge in " + std::to_string(kMaxIterations) + " steps";
    return;
  }
  test.iterations = iteration;
  test.parameters = a;
  test.fittedQuantity = isobaric ? "T" : "P";
  test.rmsResidual = std::sqrt(*s / static_cast<double>(n));
  double sum = 0;
  double sumDp = 0;
  const Fit pressures(curves, false);
  for (const VlePoint& p : points) {
    const auto c = fit.calculate(p, a);
    const auto bubble = pressures.calculate(p, a);
    if (!c || !bubble) {
      test.reason = "the fitted expansion has no value at the point of line " + std::to_string(p.line);
      return;
    }
    const double dy = std::fabs(p.y1 - c->y1);
    sum += dy;
    sumDp += 100.0 * std::fabs(p.p - bubble->value) / p.p;
    test.maxAbsDy = std::max(test.maxAbsDy, dy);
    test.residuals.push_back({p.line, p.x1, p.y1 - c->y1, fit.measured(p) - c->value});
  }
  test.meanAbsDy = sum / static_cast<double>(n);
  test.meanAbsDpPercent = sumDp / static_cast<double>(n);
  test.points = n;
  if (!finite(test.meanAbsDy) || !finite(test.rmsResidual) || !finite(test.meanAbsDpPercent)) {
    test.reason = "the fitted expansion gives no finite vapour compositions";
    return;
  }
  test.computed = true;
  test.pass = test.meanAbsDy < 0.01;
}

/// Trapezoid areas of ln(gamma1/gamma2) over x1 (Redlich and Kister 1948; Herington 1951), in order of
/// x1. A trapezoid whose ends lie on either side of zero is split at its zero into two triangles.
void areas(const std::vector<std::pair<double, double>>& curve, AreaTest& test) {
  test.outline.clear();
  test.areaAbove = 0;
  test.areaBelow = 0;
  auto add = [&](double area) {
    if (area > 0) test.areaAbove += area;
    else test.areaBelow -= area;
  };
  if (curve.empty()) return;
  test.outline.push_back(curve.front());
  for (std::size_t i = 1; i < curve.size(); ++i) {
    const auto [xa, va] = curve[i - 1];
    const auto [xb, vb] = curve[i];
    if ((va > 0 && vb < 0) || (va < 0 && vb > 0)) {
      const double x0 = xa + (xb - xa) * va / (va - vb);
      add(va * (x0 - xa) / 2.0);
      add(vb * (xb - x0) / 2.0);
      test.outline.emplace_back(x0, 0.0);
    } else {
      add((va + vb) / 2.0 * (xb - xa));
    }
    test.outline.emplace_back(xb, vb);
  }
}

/// The area tests are integrals over x1 = 0 to 1. Beyond the measured points the curve is the fitted
/// expansion's; it stands in for the data only where the data reach near both ends. The test asks, as
/// the NIST ThermoData Engine does before it extrapolates a VLE set to its pure ends (Kang et al., J.
/// Chem. Eng. Data 55 (2010) 3631-3640, pure-component test: a value below x1 = 0.2 and one above 0.8),
/// for a point with x1 <= 0.2 and one with x1 >= 0.8; a set that covers less is "not applicable".
constexpr double kLowestFirstX = 0.2;
constexpr double kHighestLastX = 0.8;
/// Steps of the expansion's curve across x1 = 0 to 1 where it stands in for the data.
constexpr int kExtensionSteps = 100;

/// Herington's (1951) theta and Tmin of an isobaric set, as Wisniak (1994) restates them: theta is the
/// boiling range of the system, here the difference of the pure components' boiling points at the set's
/// pressure from their PLXANT equations; Tmin the lowest boiling temperature of the system, the lower
/// boiling point or a measured temperature below it (an azeotrope). Without a boiling point both come
/// from the measured temperatures, with a note.
void boilingRange(const std::vector<VlePoint>& points, const Curves* curves, double pressure, AreaTest& test,
                  std::vector<std::string>& notes) {
  test.tMin = points.front().t;
  test.tMax = points.front().t;
  for (const VlePoint& p : points) {
    test.tMin = std::min(test.tMin, p.t);
    test.tMax = std::max(test.tMax, p.t);
  }
  test.boilingRange = "measured";
  std::optional<double> b1, b2;
  if (curves != nullptr) {
    b1 = curves->first.temperature(pressure, test.tMin);
    b2 = curves->second.temperature(pressure, test.tMax);
  }
  test.theta = test.tMax - test.tMin;
  if (b1 && b2) {
    test.theta = std::fabs(*b1 - *b2);
    test.tMin = std::min({test.tMin, *b1, *b2});
    test.tMax = std::max(*b1, *b2);
    test.boilingRange = "PLXANT";
  } else {
    notes.push_back("Herington's J is taken from the measured temperatures: the PLXANT equations give no boiling point at the set's pressure");
  }
}

void areaTest(const std::vector<VlePoint>& points, bool isobaric, const PointTest& fit, AreaTest& test) {
  test.method = isobaric ? "Herington" : "Redlich-Kister";
  std::vector<std::pair<double, double>> curve;
  for (const VlePoint& p : points) {
    if (p.gamma1 && p.gamma2) curve.emplace_back(p.x1, std::log(*p.gamma1 / *p.gamma2));
  }
  std::stable_sort(curve.begin(), curve.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  test.points = curve.size();
  if (curve.size() < 3) {
    test.reason = "needs at least 3 points with 0 < x1 < 1 and 0 < y1 < 1; the group has " + std::to_string(curve.size());
    return;
  }
  test.xFirst = curve.front().first;
  test.xLast = curve.back().first;
  if (test.xFirst > kLowestFirstX || test.xLast < kHighestLastX) {
    test.applicable = false;
    test.reason = "not applicable: the points cover x1 = " + number(test.xFirst) + " to " + number(test.xLast) +
                  "; the ends up to x1 = 0 and 1 can stand in for data only when a point lies at x1 <= 0.2 and one at x1 >= 0.8";
    return;
  }
  if (!fit.computed) {
    test.reason = "the ends up to x1 = 0 and 1 need the fitted expansion of the point test, which was not computed";
    return;
  }
  std::vector<std::pair<double, double>> whole;
  auto expansion = [&](double x) {
    const auto [l1, l2] = expansionLnGammas(fit.parameters, x);
    return std::make_pair(x, l1 - l2);
  };
  for (int k = 0; k < kExtensionSteps && k / double(kExtensionSteps) < test.xFirst; ++k) whole.push_back(expansion(k / double(kExtensionSteps)));
  whole.insert(whole.end(), curve.begin(), curve.end());
  for (int k = 1; k <= kExtensionSteps; ++k) {
    if (k / double(kExtensionSteps) > test.xLast) whole.push_back(expansion(k / double(kExtensionSteps)));
  }
  test.extrapolated = test.xFirst > 0.0 || test.xLast < 1.0;
  areas(whole, test);
  const double total = test.areaAbove + test.areaBelow;
  if (!(total > 0) || !finite(total)) {
    test.reason = "ln(gamma1/gamma2) encloses no area with the axis";
    return;
  }
  test.d = 100.0 * std::fabs(test.areaAbove - test.areaBelow) / total;
  if (isobaric) {
    test.j = 150.0 * test.theta / test.tMin;
    test.pass = test.d - *test.j < 10.0;
  } else {
    test.pass = test.d < 10.0;
  }
  test.computed = true;
}

void endPointTest(const DrsFile& file, const DataGroup& group, const std::vector<VlePoint>& points,
                  const Curves& curves, bool isobaric, EndPointTest& test) {
  for (const VlePoint& p : points) {
    if (p.x1 != 0.0 && p.x1 != 1.0) continue;
    EndPoint e;
    e.line = p.line;
    e.x1 = p.x1;
    const bool first = p.x1 == 1.0;
    e.component = file.aliasOf(group.components[first ? 0 : 1]);
    const VapourPressureCurve& curve = first ? curves.first : curves.second;
    if (isobaric) {
      e.quantity = "T";
      e.measured = p.t;
      e.calculated = curve.temperature(p.p, p.t);
      if (const auto slope = curve.slope(p.t)) e.slopePercentPerKelvin = 100.0 * *slope;
      if (e.calculated) {
        e.deviation = p.t - *e.calculated;
        e.pass = std::fabs(e.deviation) <= 0.5;
      } else {
        e.reason = "the vapour-pressure equation has no temperature for this pressure";
      }
    } else {
      e.quantity = "P";
      e.measured = p.p;
      e.calculated = curve.pressure(p.t);
      if (e.calculated) {
        e.deviation = 100.0 * (p.p - *e.calculated) / p.p;
        e.pass = std::fabs(e.deviation) <= 1.0;
      } else {
        e.reason = "the vapour-pressure equation has no value at this temperature";
      }
    }
    test.points.push_back(e);
  }
  if (test.points.empty()) {
    test.reason = "the data do not reach x1 = 0 or 1";
    return;
  }
  bool all = true;
  bool any = false;
  for (const EndPoint& e : test.points) {
    if (!e.calculated) continue;
    any = true;
    all = all && e.pass;
  }
  if (!any) {
    test.reason = test.points.front().reason;
    return;
  }
  test.computed = true;
  test.pass = all;
}

/// ACT rows of the same pair: the dilute component is the one whose mole fraction is 0.
std::vector<ActValue> actValues(const DrsFile& file, const std::string& dilute, const std::string& solvent) {
  std::vector<ActValue> out;
  for (std::size_t index : file.actGroupsOf(dilute, solvent)) {
    const DataGroup& g = file.groups[index];
    if (g.property != GroupProperty::activityCoefficient) continue;
    // An ACT group may list the pair in either order, which decides what its x refers to.
    const bool forward = g.components[0] == dilute && g.components[1] == solvent;
    const bool backward = g.components[0] == solvent && g.components[1] == dilute;
    if (!forward && !backward) continue;
    for (const DataRow& row : g.rows) {
      const Quantities q = quantitiesOf(g, row);
      if (!q.temperature || q.x.empty() || !q.x[0] || q.property.size() != 2) continue;
      // x of the group's first component: 0 puts it at infinite dilution, 1 the second one.
      const double x = *q.x[0];
      const std::size_t position = x == 0.0 ? 0 : x == 1.0 ? 1 : 2;
      if (position == 2) continue;
      // Position 0 means the group's first component is dilute. If the group lists solvent then
      // dilute, forward is false, and a row with x = 1 (position 1) is the one wanted: (1 == 0) ==
      // false is true.
      const bool isDilute = (position == 0) == forward;
      const Cell gamma = q.property[position];
      if (!isDilute || !gamma || !(*gamma > 0)) continue;
      out.push_back({g.name, row.line, *q.temperature, std::log(*gamma)});
    }
  }
  return out;
}

void infiniteDilutionTest(const DrsFile& file, const DataGroup& group, const std::vector<VlePoint>& points,
                          const PointTest& fit, InfiniteDilutionTest& test) {
  // End 0 looks at the first component diluted in the second, end 1 at the reverse.
  for (int end = 0; end < 2; ++end) {
    DiluteEnd d;
    d.component = file.aliasOf(group.components[static_cast<std::size_t>(end)]);
    d.solvent = file.aliasOf(group.components[static_cast<std::size_t>(1 - end)]);
    // The most dilute measured point of the component: the smallest x1 for component 1, the largest for 2.
    const VlePoint* best = nullptr;
    for (const VlePoint& p : points) {
      const auto& gamma = end == 0 ? p.gamma1 : p.gamma2;
      // runTests sets a gamma only at points strictly inside both composition ranges, so pure
      // points drop out here.
      if (!gamma) continue;
      if (best == nullptr || (end == 0 ? p.x1 < best->x1 : p.x1 > best->x1)) best = &p;
    }
    if (best != nullptr) {
      d.lnGammaData = std::log(end == 0 ? *best->gamma1 : *best->gamma2);
      // Stored as the mole fraction of the dilute component itself, hence 1 - x1 at the second
      // end.
      d.xData = end == 0 ? best->x1 : 1.0 - best->x1;
      d.tData = best->t;
    }
    // At x1 = 0: ln gamma1 = sum_k A_k (-1)^k; at x1 = 1: ln gamma2 = sum_k A_k.
    if (fit.computed) {
      double sum = 0;
      for (std::size_t k = 0; k < fit.parameters.size(); ++k) {
        // With parameters 1.2, 0.3 and 0.1, end 0 gives 1.2 - 0.3 + 0.1 = 1.0 and end 1 gives 1.6.
        sum += (end == 0 && k % 2 == 1 ? -1.0 : 1.0) * fit.parameters[k];
      }
      d.lnGammaFit = sum;
    }
    d.act = actValues(file, group.components[static_cast<std::size_t>(end)],
                      group.components[static_cast<std::size_t>(1 - end)]);
    test.ends.push_back(d);
  }
  // Measured values decide whether the comparison counts as computed; a fit or ACT rows alone do
  // not, though the ends stay filled for display.
  const bool anyData = std::any_of(test.ends.begin(), test.ends.end(), [](const DiluteEnd& e) { return e.lnGammaData.has_value(); });
  if (!anyData) {
    test.reason = "no point with 0 < x1 < 1 and 0 < y1 < 1";
    return;
  }
  // A comparison, not a verdict: the values are shown side by side.
  test.computed = true;
  test.pass = true;
}

/// Least-squares polynomial of degree `degree` through (x, v), evaluated at `at`; nothing when the
/// normal equations are singular.
std::optional<double> polynomialAt(const std::vector<std::pair<double, double>>& xv, std::size_t degree, double at) {
  const auto m = static_cast<Eigen::Index>(degree + 1);
  Eigen::MatrixXd a(static_cast<Eigen::Index>(xv.size()), m);
  Eigen::VectorXd b(static_cast<Eigen::Index>(xv.size()));
  for (std::size_t i = 0; i < xv.size(); ++i) {
    double power = 1;
    for (Eigen::Index k = 0; k < m; ++k) {
      a(static_cast<Eigen::Index>(i), k) = power;
      power *= xv[i].first;
    }
    b(static_cast<Eigen::Index>(i)) = xv[i].second;
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a);
  if (qr.rank() < m) return std::nullopt;
  const Eigen::VectorXd c = qr.solve(b);
  double v = 0, power = 1;
  for (Eigen::Index k = 0; k < m; ++k) {
    v += c(k) * power;
    power *= at;
  }
  return finite(v) ? std::optional<double>(v) : std::nullopt;
}

/// The infinite-dilution test of Kojima, Moon and Ochi (Fluid Phase Equilib. 56 (1990) 269-284), as the
/// NIST ThermoData Engine applies it (Kang et al. 2010): GE/(x1 x2 RT), ln gamma1 and ln gamma2 of the
/// data are each fitted on their own (here by cubic polynomials in x1, least squares; the engine uses a
/// Pade form) and taken to the pure ends, where GE/(x1 x2 RT) must meet ln gamma1 infinity (x1 = 0) and
/// ln gamma2 infinity (x1 = 1): I1 = 100 |(GE/(x1 x2 RT) - ln gamma1) / ln gamma1| at x1 = 0, I2 likewise
/// at x1 = 1. The data must reach near both ends (x1 <= 0.2 and x1 >= 0.8, as for the area test).
void kojimaTest(const std::vector<VlePoint>& points, InfiniteDilutionTest& test) {
  std::vector<std::pair<double, double>> g, l1, l2;
  double lo = 1, hi = 0;
  for (const VlePoint& p : points) {
    if (!p.gamma1 || !p.gamma2) continue;
    const double a = std::log(*p.gamma1), b = std::log(*p.gamma2);
    g.emplace_back(p.x1, (p.x1 * a + (1 - p.x1) * b) / (p.x1 * (1 - p.x1)));
    l1.emplace_back(p.x1, a);
    l2.emplace_back(p.x1, b);
    lo = std::min(lo, p.x1);
    hi = std::max(hi, p.x1);
  }
  if (g.size() < 5) {
    test.kojimaReason = "needs at least 5 points with both activity coefficients; the group has " + std::to_string(g.size());
    return;
  }
  if (lo > kLowestFirstX || hi < kHighestLastX) {
    test.kojimaReason = "the points do not reach x1 <= 0.2 and x1 >= 0.8";
    return;
  }
  const auto g0 = polynomialAt(g, 3, 0.0), g1 = polynomialAt(g, 3, 1.0);
  const auto a0 = polynomialAt(l1, 3, 0.0), b1 = polynomialAt(l2, 3, 1.0);
  if (!g0 || !g1 || !a0 || !b1 || *a0 == 0.0 || *b1 == 0.0) {
    test.kojimaReason = "the fitted curves have no value at the ends";
    return;
  }
  test.i1 = 100.0 * std::fabs((*g0 - *a0) / *a0);
  test.i2 = 100.0 * std::fabs((*g1 - *b1) / *b1);
}

/// The quality factor Q_VLE of Kang et al. (J. Chem. Eng. Data 55 (2010) 3631-3640), as the NIST
/// ThermoData Engine's help pages state it: each Gibbs-Duhem test gives a factor from 0.025 (far beyond its
/// criterion) to 0.25 (within it), and Q_VLE = F_pure (F_Herington + F_VanNess + F_point + F_inf.dil.).
///   Herington:         F = 0.25 when D - J <= 10, 2.5/(D - J) up to 100, 0.025 beyond.
///   Van Ness:          F = 0.5/(dP + dy), dP = mean 100|dP/P|, dy = mean 100|dy|, each held within 1 to 10.
///   infinite dilution: F = 15/(I1 + I2), I1 and I2 each held within 30 to 300.
///   pure components:   F_pure = 2/(dP1 + dP2), the end points' pressure deviations in per cent, each
///                      held within 1 to 10; where the data do not reach an end, the mean bubble-pressure
///                      deviation of the fitted expansion (dP of Van Ness) stands in for it, as the engine
///                      puts the fitted model's mean deviation in its place. (The help page's formula for
///                      F_pure is an image; this form is chosen after its Van Ness factor.)
/// The point (slope) test of Kojima et al. is not among this report's tests; its factor is left out, so
/// that Q here reaches at most 0.75.
void qualityFactor(GroupTests& t) {
  QualityFactor& q = t.quality;
  const auto clampTo = [](double v, double lo, double hi) { return std::clamp(v, lo, hi); };
  if (t.area.computed && t.area.method == "Herington") {
    q.herington.value = 2.5 / clampTo(t.area.d - *t.area.j, 10.0, 100.0);
  } else if (t.area.computed) {
    // Isothermal data: the Redlich-Kister area test's D, with no temperature range (J = 0).
    q.herington.value = 2.5 / clampTo(t.area.d, 10.0, 100.0);
  } else {
    q.herington.reason = t.area.reason;
  }
  if (t.point.computed) {
    q.vanNess.value = 0.5 / (clampTo(t.point.meanAbsDpPercent, 1, 10) + clampTo(100.0 * t.point.meanAbsDy, 1, 10));
  } else {
    q.vanNess.reason = t.point.reason;
  }
  if (t.infiniteDilution.i1 && t.infiniteDilution.i2) {
    q.infiniteDilution.value = 15.0 / (clampTo(*t.infiniteDilution.i1, 30, 300) + clampTo(*t.infiniteDilution.i2, 30, 300));
  } else {
    q.infiniteDilution.reason = t.infiniteDilution.kojimaReason.empty() ? t.infiniteDilution.reason : t.infiniteDilution.kojimaReason;
  }
  q.point.reason = "Kojima's point (slope) test is not among this report's tests";
  // The end points: each component's pressure deviation (per cent; isobaric sets: the temperature
  // deviation turned into one of pressure by the slope of ln P).
  std::optional<double> d1, d2;
  for (const EndPoint& e : t.endpoints.points) {
    if (!e.calculated) continue;
    double percent = std::fabs(e.deviation);
    if (e.quantity == "T") percent = std::fabs(e.slopePercentPerKelvin * e.deviation);
    (e.x1 == 1.0 ? d1 : d2) = percent;
  }
  if (t.point.computed) {
    if (!d1) d1 = t.point.meanAbsDpPercent;
    if (!d2) d2 = t.point.meanAbsDpPercent;
  }
  if (d1 && d2) {
    q.pure.value = 2.0 / (clampTo(*d1, 1, 10) + clampTo(*d2, 1, 10));
  } else {
    q.pure.reason = "no end point and no fitted expansion to stand in for one";
  }
  if (!q.pure.value) {
    q.reason = q.pure.reason;
    return;
  }
  double sum = 0;
  bool any = false;
  for (const QualityFactor::Part* part : {&q.herington, &q.vanNess, &q.infiniteDilution}) {
    if (part->value) {
      sum += *part->value;
      any = true;
    }
  }
  if (!any) {
    q.reason = "none of the Herington, Van Ness and infinite-dilution tests was computed";
    return;
  }
  q.q = *q.pure.value * sum;
  q.computed = true;
}

/// True when `value` lies within 5 % of `threshold`.
bool nearThreshold(double value, double threshold) {
  return std::fabs(value - threshold) <= 0.05 * std::fabs(threshold);
}

/// Ideal vapour above 5 bar, or above a component's critical temperature, is no longer a fair guess.
constexpr double kIdealVapourLimit = 5e5;  // Pa
/// A dilute end whose most dilute measured point is farther from it than this is an extrapolation.
constexpr double kDiluteEnough = 0.1;

void warnAbout(const DrsFile& file, const DataGroup& group, GroupTests& t) {
  auto& w = t.warnings;
  if (t.point.computed && t.point.points < 2 * t.point.parameters.size()) {
    w.push_back("the point test fits " + std::to_string(t.point.parameters.size()) + " parameters to " +
                std::to_string(t.point.points) + " points: more parameters than such data support (fewer than two points per parameter)");
  }
  for (const DiluteEnd& d : t.infiniteDilution.ends) {
    if (d.lnGammaFit && d.lnGammaData && d.xData > kDiluteEnough) {
      w.push_back("ln \u03b3\u221e of " + d.component + " in " + d.solvent + " (" + number(*d.lnGammaFit) +
                  ") is extrapolated from its most dilute point at x = " + number(d.xData));
    }
  }
  double pMax = 0, tMax = 0;
  for (const VlePoint& p : t.points) {
    pMax = std::max(pMax, p.p);
    tMax = std::max(tMax, p.t);
  }
  if (pMax > kIdealVapourLimit) {
    w.push_back("pressures up to " + number(pMax / 1e5) + " bar are judged with an ideal vapour phase (fair below about 5 bar)");
  }
  for (const std::string& label : group.components) {
    const auto tc = file.criticalTemperature(label);
    if (tc && tMax > *tc) {
      w.push_back("temperatures up to " + number(tMax) + " K lie above the critical temperature of " + file.aliasOf(label) + " (" +
                  number(*tc) + " K): its vapour pressure and an ideal vapour do not hold there");
    }
  }
  if (t.area.computed) {
    const double figure = t.area.j ? t.area.d - *t.area.j : t.area.d;
    if (nearThreshold(figure, 10.0)) {
      w.push_back("the area test's " + std::string(t.area.j ? "D \u2212 J" : "D") + " = " + number(figure) +
                  " lies within 5 % of its threshold 10");
    }
  }
  if (t.point.computed && nearThreshold(t.point.meanAbsDy, 0.01)) {
    w.push_back("the point test's mean |\u0394y1| = " + number(t.point.meanAbsDy) + " lies within 5 % of its threshold 0.01");
  }
  for (const EndPoint& e : t.endpoints.points) {
    if (e.calculated && nearThreshold(std::fabs(e.deviation), e.quantity == "T" ? 0.5 : 1.0)) {
      w.push_back("the end point of " + e.component + " deviates by " + number(e.deviation) + (e.quantity == "T" ? " K" : " %") +
                  ", within 5 % of its threshold");
    }
  }
}

// Gives all four tests the same reason. applicable stays true, so verdict() answers "not computed"
// instead of "not applicable".
void notComputed(GroupTests& t, const std::string& reason) {
  for (Outcome* o : std::initializer_list<Outcome*>{&t.area, &t.point, &t.endpoints, &t.infiniteDilution}) {
    o->computed = false;
    o->reason = reason;
  }
}

}  // namespace

std::string kindOf(const DataGroup& group) {
  switch (group.bank) {
    case Databank::LLE: return "tie-lines";
    case Databank::HE: return "excess-enthalpy";
    case Databank::CPE: return "excess-heat-capacity";
    case Databank::ACT: return "infinite-dilution";
    case Databank::GLE: return "solubility";
    case Databank::VLE: break;
  }
  std::vector<double> t, p;
  for (const DataRow& row : group.rows) {
    const Quantities q = quantitiesOf(group, row);
    if (q.temperature) t.push_back(*q.temperature);
    if (q.pressure) p.push_back(*q.pressure);
  }
  if (!t.empty() && *std::max_element(t.begin(), t.end()) - *std::min_element(t.begin(), t.end()) <= kIsothermalSpread + 1e-9) {
    return "isothermal";
  }
  if (!p.empty()) {
    const double mean = std::accumulate(p.begin(), p.end(), 0.0) / static_cast<double>(p.size());
    const double spread = *std::max_element(p.begin(), p.end()) - *std::min_element(p.begin(), p.end());
    if (spread <= kIsobaricSpread * std::fabs(mean) * (1 + 1e-9)) return "isobaric";
  }
  return "varying";
}

// One failed test is enough for "fail", and tests that were not computed have no say. The dilution
// comparison is left out because its pass is set without judging anything.
std::string GroupTests::verdict() const {
  if (!applicable) return "not applicable";
  bool anyComputed = false;
  bool anyFailed = false;
  for (const Outcome* o : {static_cast<const Outcome*>(&area), static_cast<const Outcome*>(&point),
                           static_cast<const Outcome*>(&endpoints)}) {
    if (!o->computed) continue;
    anyComputed = true;
    anyFailed = anyFailed || !o->pass;
  }
  if (!anyComputed) return "not computed";
  return anyFailed ? "fail" : "pass";
}

std::pair<double, double> expansionLnGammas(const std::vector<double>& a, double x1) {
  std::vector<double> c1, c2;
  expansionTerms(x1, a.size(), c1, c2);
  return {dot(a, c1), dot(a, c2)};
}

GroupTests runTests(const DrsFile& file, const DataGroup& group) {
  GroupTests t;
  t.kind = kindOf(group);
  if (group.bank != Databank::VLE) {
    t.reason = "the consistency tests apply to binary VLE data groups";
    return t;
  }
  if (group.components.size() != 2) {
    t.reason = "the consistency tests apply to binary VLE data groups; this one has " +
               std::to_string(group.components.size()) + " components";
    return t;
  }
  const Columns& c = group.columns;
  if (c.temperature == Columns::npos || c.pressure == Columns::npos || c.x.size() != 1 || c.y.size() != 1) {
    t.reason = "the consistency tests need T, P, x and y in every row";
    return t;
  }
  t.applicable = true;
  if (group.rows.empty()) {
    notComputed(t, "the data group has no rows");
    return t;
  }

  std::size_t incomplete = 0;
  for (const DataRow& row : group.rows) {
    const Quantities q = quantitiesOf(group, row);
    if (!q.temperature || !q.pressure || !q.x[0] || !q.y[0]) {
      ++incomplete;
      continue;
    }
    VlePoint p{row.line, *q.temperature, *q.pressure, *q.x[0], *q.y[0], std::nullopt, std::nullopt};
    if (!(p.p > 0)) {
      notComputed(t, "the pressure is zero or negative in the row of line " + std::to_string(row.line));
      return t;
    }
    if (!(p.t > 0)) {
      notComputed(t, "the temperature is at or below absolute zero in the row of line " + std::to_string(row.line));
      return t;
    }
    t.points.push_back(p);
  }
  if (incomplete > 0) {
    t.notes.push_back(std::to_string(incomplete) + " row(s) without T, P, x1 or y1 are left out of the tests");
  }
  if (t.points.empty()) {
    notComputed(t, "no row has T, P, x1 and y1");
    return t;
  }

  const VapourPressure* v1 = file.vapourPressure(group.components[0]);
  const VapourPressure* v2 = file.vapourPressure(group.components[1]);
  if (v1 == nullptr || v2 == nullptr) {
    const std::string& missing = v1 == nullptr ? group.components[0] : group.components[1];
    notComputed(t, "the file holds no PLXANT constants for " + file.aliasOf(missing) + " (" + missing + ")");
    return t;
  }
  const Curves curves{VapourPressureCurve(*v1), VapourPressureCurve(*v2)};
  const VapourPressureCurve* both[] = {&curves.first, &curves.second};
  for (int k = 0; k < 2; ++k) {
    std::size_t outside = 0;
    for (const VlePoint& p : t.points) {
      if (!both[k]->inRange(p.t)) ++outside;
    }
    if (outside > 0) {
      t.notes.push_back(std::to_string(outside) + " of " + std::to_string(t.points.size()) + " points lie outside the PLXANT range of " +
                        file.aliasOf(group.components[static_cast<std::size_t>(k)]) + " (" + number(both[k]->lowerLimit()) +
                        " to " + number(both[k]->upperLimit()) + " K)");
    }
  }

  // Activity coefficients of the modified Raoult law, each only where its component is neither absent
  // nor pure in either phase.
  for (VlePoint& p : t.points) {
    const double x2 = 1.0 - p.x1;
    const double y2 = 1.0 - p.y1;
    const auto p1 = curves.first.pressure(p.t);
    const auto p2 = curves.second.pressure(p.t);
    if (p.x1 > 0 && p.x1 < 1 && p.y1 > 0 && p.y1 < 1) {
      if (p1) {
        const double g = p.y1 * p.p / (p.x1 * *p1);
        if (finite(g) && g > 0) p.gamma1 = g;
      }
      if (p2) {
        const double g = y2 * p.p / (x2 * *p2);
        if (finite(g) && g > 0) p.gamma2 = g;
      }
    }
  }

  const bool isobaric = t.kind == "isobaric";
  if (t.kind == "isothermal" || isobaric) {
    double sum = 0;
    for (const VlePoint& p : t.points) sum += isobaric ? p.p : p.t;
    t.fixedValue = sum / static_cast<double>(t.points.size());
  }

  std::vector<VlePoint> inner;
  for (const VlePoint& p : t.points) {
    if (p.x1 > 0 && p.x1 < 1) inner.push_back(p);
  }
  if (inner.size() < 3) {
    t.point.reason = "needs at least 3 points with 0 < x1 < 1; the group has " + std::to_string(inner.size());
  } else if (inner.size() > kMaxFitPoints) {
    t.point.reason = "more than " + std::to_string(kMaxFitPoints) + " points";
  } else {
    fitExpansion(inner, curves, isobaric, t.point);
  }
  if (t.kind == "varying") {
    t.area.method = "Redlich-Kister";
    t.area.reason = "neither the temperature nor the pressure is the same in every row (within 0.2 K or 0.2 %): the area tests need isothermal or isobaric data";
  } else {
    if (isobaric) boilingRange(t.points, &curves, *t.fixedValue, t.area, t.notes);
    areaTest(t.points, isobaric, t.point, t.area);
  }
  endPointTest(file, group, t.points, curves, isobaric, t.endpoints);
  infiniteDilutionTest(file, group, t.points, t.point, t.infiniteDilution);
  kojimaTest(t.points, t.infiniteDilution);
  qualityFactor(t);
  warnAbout(file, group, t);
  return t;
}

namespace {

/// The temperature (K) at which f(T) = sum_i w_i P_i(T) reaches `target` (bubble: w = x, target P;
/// dew: w = y/P, sum y_i/P_i(T) = 1/P is solved as ln sum y_i P/P_i(T) = 0), by Newton steps from
/// `guess`.
std::optional<double> idealTemperature(const Curves& curves, double z, double pressure, bool dew, double guess) {
  double t = guess;
  for (int step = 0; step < 100; ++step) {
    const auto p1 = curves.first.pressure(t);
    const auto p2 = curves.second.pressure(t);
    const auto s1 = curves.first.slope(t);
    const auto s2 = curves.second.slope(t);
    if (!p1 || !p2 || !s1 || !s2) return std::nullopt;
    double f = 0, df = 0;
    if (!dew) {
      const double sum = z * *p1 + (1 - z) * *p2;
      f = std::log(sum / pressure);
      // Derivative of ln(sum) by T, with slope() again taken as d ln P/dT.
      df = (z * *p1 * *s1 + (1 - z) * *p2 * *s2) / sum;
    } else {
      const double sum = z / *p1 + (1 - z) / *p2;
      f = std::log(sum * pressure);
      // Negative because each 1/P falls as its vapour pressure rises, at the same relative rate.
      df = -(z / *p1 * *s1 + (1 - z) / *p2 * *s2) / sum;
    }
    if (!finite(f) || !finite(df) || df == 0.0) return std::nullopt;
    const double dt = std::clamp(-f / df, -50.0, 50.0);
    t += dt;
    if (!(t > 0) || !finite(t)) return std::nullopt;
    if (std::fabs(dt) < 1e-9) return t;
  }
  return std::nullopt;
}

}  // namespace

// Ideal bubble and dew curves at 51 compositions from 0 to 1, in the group's own units so that
// they can be drawn with its data. The result is all or nothing: a single composition without a
// value empties it, so no broken curve is returned.
std::vector<IdealPoint> raoultCurve(const DrsFile& file, const DataGroup& group, const GroupTests& tests) {
  std::vector<IdealPoint> out;
  if (!tests.applicable || tests.points.empty() || (tests.kind != "isothermal" && tests.kind != "isobaric")) return out;
  const VapourPressure* v1 = file.vapourPressure(group.components[0]);
  const VapourPressure* v2 = file.vapourPressure(group.components[1]);
  if (v1 == nullptr || v2 == nullptr) return out;
  const Curves curves{VapourPressureCurve(*v1), VapourPressureCurve(*v2)};
  const bool isobaric = tests.kind == "isobaric";
  // The first point can stand for the group because its kind says that T, or P, is the same in
  // every row; the other of the two is not used.
  const double t = tests.points.front().t;
  const double p = tests.points.front().p;
  double meanT = 0;
  // The mean measured temperature is the starting guess for every composition of an isobaric
  // curve.
  for (const VlePoint& q : tests.points) meanT += q.t / static_cast<double>(tests.points.size());
  for (int i = 0; i <= 50; ++i) {
    const double z = i / 50.0;
    IdealPoint ip;
    // One grid serves both curves: z is the liquid fraction for the bubble value and the vapour
    // fraction for the dew value.
    ip.z = z;
    if (!isobaric) {
      const auto p1 = curves.first.pressure(t);
      const auto p2 = curves.second.pressure(t);
      if (!p1 || !p2) return {};
      const double bubble = z * *p1 + (1 - z) * *p2;
      // For P1 = 100, P2 = 50 and z = 0.5 the bubble pressure is 75, the dew pressure 1 / 0.015 =
      // 66.7, and y1 below is 50 / 75 = 0.667.
      const double dew = 1.0 / (z / *p1 + (1 - z) / *p2);
      ip.bubble = fromPascal(bubble, group.units.pressure);
      ip.dew = fromPascal(dew, group.units.pressure);
      ip.y1 = z * *p1 / bubble;
    } else {
      const auto bubble = idealTemperature(curves, z, p, false, meanT);
      const auto dew = idealTemperature(curves, z, p, true, meanT);
      if (!bubble || !dew) return {};
      // y1 belongs to the vapour over a liquid of composition z, so P1 is taken at the bubble
      // temperature and not at the dew temperature.
      const auto p1 = curves.first.pressure(*bubble);
      if (!p1) return {};
      ip.bubble = fromKelvin(*bubble, group.units.temperature);
      ip.dew = fromKelvin(*dew, group.units.temperature);
      ip.y1 = z * *p1 / p;
    }
    if (!finite(ip.bubble) || !finite(ip.dew) || !finite(ip.y1)) return {};
    out.push_back(ip);
  }
  return out;
}

}  // namespace tavril::report
