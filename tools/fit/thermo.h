// Activity-coefficient models, the Redlich-Kwong vapour and bubble points, written once as templates on
// the scalar type so that the solver's dual numbers carry exact derivatives through every step.
//
// Units at every interface: temperature in K, pressure in Pa, mole fractions as fractions, enthalpy in
// J/mol. Element 1 of a binary parameter is a_ij (dimensionless), element 2 is b_ij in K.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <type_traits>

#include <Eigen/Core>

#include "drs_model.h"

namespace tavril::fit {

/// The most components a data group may hold for the fit (the program's files hold at most nine).
constexpr int kMaxComponents = 10;

template <typename T>
using Vec = std::array<T, kMaxComponents>;
template <typename T>
using Mat = std::array<std::array<T, kMaxComponents>, kMaxComponents>;

/// Gas constant, J/(mol K).
constexpr double kGas = 8.31446261815324;

enum class Model { wilson, nrtl, uniquac };

/// The plain value of a scalar (the value part of a dual number).
inline double valueOf(double v) { return v; }
template <typename J>
inline auto valueOf(const J& j) -> decltype(j.a) {
  return j.a;
}

/// The constants of one data group's components that the models and the vapour need.
struct GroupConstants {
  int n = 0;
  Model model = Model::nrtl;
  double alpha = 0.3;                       // NRTL non-randomness
  std::array<double, kMaxComponents> r{};   // UNIQUAC volume parameters (GMUQR)
  std::array<double, kMaxComponents> q{};   // UNIQUAC area parameters (GMUQQ)
  bool redlichKwong = true;
  std::array<double, kMaxComponents> tc{};  // K
  std::array<double, kMaxComponents> pc{};  // Pa
  std::array<const report::VapourPressure*, kMaxComponents> plxant{};
  /// sqrt(0.42748 R^2 Tc^2.5 / Pc), the Redlich-Kwong a_i without its temperature; set by setCritical.
  std::array<double, kMaxComponents> sqrtA{};

  /// Sets TC (K) and PC (Pa) of component i.
  void setCritical(int i, double tcKelvin, double pcPascal) {
    tc[i] = tcKelvin;
    pc[i] = pcPascal;
    sqrtA[i] = std::sqrt(0.42748 * kGas * kGas * std::pow(tcKelvin, 2.5) / pcPascal);
  }
};

/// The binary parameters of a group's components: a[i][j] and b[i][j] (K), zero on the diagonal.
template <typename T>
struct Interaction {
  Mat<T> a{};
  Mat<T> b{};
};

/// The temperature functions of the three models at T: the matrix m[i][j] and its derivative dm/dT.
/// WILSON: Lambda_ij = exp(a_ij + b_ij/T); NRTL: tau_ij = a_ij + b_ij/T; UNIQUAC: tau_ij = exp(a_ij + b_ij/T).
template <typename T>
void interactionMatrix(const GroupConstants& g, const Interaction<T>& p, const T& t, Mat<T>& m, Mat<T>& dm) {
  using std::exp;
  for (int i = 0; i < g.n; ++i) {
    for (int j = 0; j < g.n; ++j) {
      const T arg = p.a[i][j] + p.b[i][j] / t;
      const T darg = -p.b[i][j] / (t * t);
      if (g.model == Model::nrtl) {
        m[i][j] = arg;
        dm[i][j] = darg;
      } else {
        m[i][j] = exp(arg);
        dm[i][j] = m[i][j] * darg;
      }
      if (i == j) {
        m[i][j] = T(g.model == Model::nrtl ? 0.0 : 1.0);
        dm[i][j] = T(0.0);
      }
    }
  }
}

/// ln gamma_i of every component at T (K) and x.
///  WILSON, G. M. Wilson, J. Am. Chem. Soc. 86 (1964) 127-130:
///    ln g_i = 1 - ln sum_j x_j L_ij - sum_k x_k L_ki / sum_j x_j L_kj.
///  NRTL, H. Renon and J. M. Prausnitz, AIChE J. 14 (1968) 135-144, G_ij = exp(-alpha tau_ij):
///    ln g_i = sum_j tau_ji G_ji x_j / sum_k G_ki x_k
///             + sum_j x_j G_ij / sum_k G_kj x_k (tau_ij - sum_m x_m tau_mj G_mj / sum_k G_kj x_k).
///  UNIQUAC, D. S. Abrams and J. M. Prausnitz, AIChE J. 21 (1975) 116-128, z = 10: the combinatorial part
///    ln(phi_i/x_i) + z/2 q_i ln(theta_i/phi_i) + l_i - phi_i/x_i sum_j x_j l_j, l_i = z/2 (r_i - q_i) - (r_i - 1),
///    and the residual part q_i (1 - ln sum_j theta_j tau_ji - sum_j theta_j tau_ij / sum_k theta_k tau_kj).
///    phi_i/x_i and theta_i/phi_i are formed as ratios of the sums, so that they hold at infinite dilution.
template <typename T>
void lnGamma(const GroupConstants& g, const Interaction<T>& p, const T& t, const Vec<T>& x, Vec<T>& lng) {
  using std::exp;
  using std::log;
  Mat<T> m, dm;
  interactionMatrix(g, p, t, m, dm);
  const int n = g.n;
  if (g.model == Model::wilson) {
    Vec<T> s;
    for (int k = 0; k < n; ++k) {
      s[k] = T(0.0);
      for (int j = 0; j < n; ++j) s[k] += x[j] * m[k][j];
    }
    for (int i = 0; i < n; ++i) {
      T sum = T(0.0);
      for (int k = 0; k < n; ++k) sum += x[k] * m[k][i] / s[k];
      lng[i] = T(1.0) - log(s[i]) - sum;
    }
  } else if (g.model == Model::nrtl) {
    Mat<T> gm;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) gm[i][j] = exp(-g.alpha * m[i][j]);
    Vec<T> den, num;  // den_j = sum_k G_kj x_k, num_j = sum_m x_m tau_mj G_mj
    for (int j = 0; j < n; ++j) {
      den[j] = T(0.0);
      num[j] = T(0.0);
      for (int k = 0; k < n; ++k) {
        den[j] += gm[k][j] * x[k];
        num[j] += x[k] * m[k][j] * gm[k][j];
      }
    }
    for (int i = 0; i < n; ++i) {
      T v = num[i] / den[i];
      for (int j = 0; j < n; ++j) v += x[j] * gm[i][j] / den[j] * (m[i][j] - num[j] / den[j]);
      lng[i] = v;
    }
  } else {
    const double z = 10.0;
    T sr = T(0.0), sq = T(0.0), sl = T(0.0);
    Vec<T> theta;
    for (int i = 0; i < n; ++i) {
      sr += g.r[i] * x[i];
      sq += g.q[i] * x[i];
      sl += x[i] * (z / 2.0 * (g.r[i] - g.q[i]) - (g.r[i] - 1.0));
    }
    for (int i = 0; i < n; ++i) theta[i] = g.q[i] * x[i] / sq;
    Vec<T> st;  // st_j = sum_k theta_k tau_kj
    for (int j = 0; j < n; ++j) {
      st[j] = T(0.0);
      for (int k = 0; k < n; ++k) st[j] += theta[k] * m[k][j];
    }
    for (int i = 0; i < n; ++i) {
      const T phiOverX = g.r[i] / sr;
      const T thetaOverPhi = (g.q[i] / sq) / phiOverX;
      const double l = z / 2.0 * (g.r[i] - g.q[i]) - (g.r[i] - 1.0);
      const T comb = log(phiOverX) + z / 2.0 * g.q[i] * log(thetaOverPhi) + l - phiOverX * sl;
      T sum = T(0.0);
      for (int j = 0; j < n; ++j) sum += theta[j] * m[i][j] / st[j];
      lng[i] = comb + g.q[i] * (T(1.0) - log(st[i]) - sum);
    }
  }
}

/// The excess enthalpy (J/mol) at T (K) and x: HE = -R T^2 d(G^E/RT)/dT, the derivative taken
/// analytically through the temperature functions of the model.
///  WILSON: G^E/RT = -sum_i x_i ln sum_j x_j L_ij.
///  NRTL: G^E/RT = sum_i x_i S_i / D_i, S_i = sum_j x_j tau_ji G_ji, D_i = sum_j x_j G_ji.
///  UNIQUAC: only the residual part -sum_i q_i x_i ln sum_j theta_j tau_ji depends on T.
template <typename T>
T excessEnthalpy(const GroupConstants& g, const Interaction<T>& p, const T& t, const Vec<T>& x) {
  using std::exp;
  Mat<T> m, dm;
  interactionMatrix(g, p, t, m, dm);
  const int n = g.n;
  T d = T(0.0);  // d(G^E/RT)/dT, 1/K
  if (g.model == Model::wilson) {
    for (int i = 0; i < n; ++i) {
      T s = T(0.0), ds = T(0.0);
      for (int j = 0; j < n; ++j) {
        s += x[j] * m[i][j];
        ds += x[j] * dm[i][j];
      }
      d -= x[i] * ds / s;
    }
  } else if (g.model == Model::nrtl) {
    for (int i = 0; i < n; ++i) {
      T s = T(0.0), ds = T(0.0), dd = T(0.0), dn = T(0.0);
      for (int j = 0; j < n; ++j) {
        const T gji = exp(-g.alpha * m[j][i]);
        const T dgji = -g.alpha * dm[j][i] * gji;
        s += x[j] * m[j][i] * gji;
        ds += x[j] * (dm[j][i] * gji + m[j][i] * dgji);
        dn += x[j] * gji;
        dd += x[j] * dgji;
      }
      d += x[i] * (ds * dn - s * dd) / (dn * dn);
    }
  } else {
    T sq = T(0.0);
    for (int i = 0; i < n; ++i) sq += g.q[i] * x[i];
    for (int i = 0; i < n; ++i) {
      T s = T(0.0), ds = T(0.0);
      for (int j = 0; j < n; ++j) {
        const T theta = g.q[j] * x[j] / sq;
        s += theta * m[j][i];
        ds += theta * dm[j][i];
      }
      d -= g.q[i] * x[i] * ds / s;
    }
  }
  return -kGas * t * t * d;
}

/// ln of the vapour pressure in Pa at T (K) from PLXANT constants in their declared units:
/// ln P = C1 + C2/(t + C3) + C4 t + C5 ln t + C6 t^C7. False where the equation has no finite value.
template <typename T>
bool lnVapourPressure(const report::VapourPressure& v, const T& kelvin, T& lnP) {
  using std::log;
  using std::pow;
  const double offset = report::fromKelvin(0.0, v.units.temperature);
  const double scale = report::fromKelvin(1.0, v.units.temperature) - offset;
  const T t = kelvin * scale + offset;
  const auto& c = v.c;
  const T den = t + c[2];
  if (valueOf(den) == 0.0) return false;
  T ln = c[0] + c[1] / den + c[3] * t;
  if (c[4] != 0.0 || c[5] != 0.0) {
    if (!(valueOf(t) > 0.0)) return false;
    if (c[4] != 0.0) ln += c[4] * log(t);
    if (c[5] != 0.0) ln += c[5] * pow(t, c[6]);
  }
  lnP = ln + std::log(report::toPascal(1.0, v.units.pressure));
  const double lv = valueOf(lnP);
  return std::isfinite(lv) && lv < 700.0 && lv > -700.0;
}

/// d ln P / dT (1/K) from PLXANT constants, in plain numbers (the bubble temperature's step size).
inline double lnVapourPressureSlope(const report::VapourPressure& v, double kelvin) {
  const double offset = report::fromKelvin(0.0, v.units.temperature);
  const double scale = report::fromKelvin(1.0, v.units.temperature) - offset;
  const double t = kelvin * scale + offset;
  const auto& c = v.c;
  double d = -c[1] / ((t + c[2]) * (t + c[2])) + c[3];
  if (c[4] != 0.0) d += c[4] / t;
  if (c[5] != 0.0) d += c[5] * c[6] * std::pow(t, c[6] - 1.0);
  return d * scale;
}

/// ln phi_i of a vapour of mole fractions y at T (K) and P (Pa) by the Redlich-Kwong equation
/// (O. Redlich and J. N. S. Kwong, Chem. Rev. 44 (1949) 233-244): a_i = 0.42748 R^2 Tc_i^2.5 / Pc_i,
/// b_i = 0.08664 R Tc_i / Pc_i, a = (sum y_i sqrt a_i)^2, b = sum y_i b_i, Z the largest real root of
/// Z^3 - Z^2 + (A - B - B^2) Z - A B = 0 with A = a P / (R^2 T^2.5), B = b P / (R T), and
/// ln phi_i = b_i/b (Z - 1) - ln(Z - B) - A/B (2 sqrt(a_i/a) - b_i/b) ln(1 + B/Z).
/// False when no root above B is found.
template <typename T>
bool rkLnPhi(const GroupConstants& g, const Vec<T>& y, const T& t, const T& p, Vec<T>& lnphi) {
  using std::log;
  using std::pow;
  using std::sqrt;
  const int n = g.n;
  Vec<T> sa;
  std::array<double, kMaxComponents> bi{};
  T sqrtA = T(0.0), b = T(0.0);
  const T t125 = pow(t, 1.25);  // sqrt(T^2.5)
  for (int i = 0; i < n; ++i) {
    // sqrt(a_i / T^2.5) keeps the temperature in the dual number.
    sa[i] = g.sqrtA[i] / t125;
    bi[i] = 0.08664 * kGas * g.tc[i] / g.pc[i];
    sqrtA += y[i] * sa[i];
    b += y[i] * bi[i];
  }
  const T bigA = sqrtA * sqrtA * p / (kGas * kGas);
  const T bigB = b * p / (kGas * t);
  const T c1 = bigA - bigB - bigB * bigB;
  const T c0 = -bigA * bigB;
  // Newton in plain numbers from above the largest root (Z^3 - Z^2 + c1 Z + c0 > 0 beyond 1 + |c1| + |c0|),
  // then one step in the scalar type from the root, which carries the dual parts to the root's own.
  const double c1v = valueOf(c1), c0v = valueOf(c0);
  double zv = 1.0 + std::fabs(c1v) + std::fabs(c0v);
  bool settled = false;
  for (int it = 0; it < 200; ++it) {
    const double f = ((zv - 1.0) * zv + c1v) * zv + c0v;
    const double df = (3.0 * zv - 2.0) * zv + c1v;
    if (!(df > 0.0)) break;
    const double step = f / df;
    zv -= step;
    if (std::fabs(step) < 1e-15 * std::fabs(zv)) {
      settled = true;
      break;
    }
  }
  if (!settled || !(zv > valueOf(bigB)) || !std::isfinite(zv)) return false;
  T z = T(zv);
  z -= (((z - 1.0) * z + c1) * z + c0) / ((3.0 * z - 2.0) * z + c1);
  const T lnZB = log(z - bigB);
  const T lnBZ = log(1.0 + bigB / z);
  for (int i = 0; i < n; ++i) {
    const T bb = bi[i] / b;
    lnphi[i] = bb * (z - 1.0) - lnZB - bigA / bigB * (2.0 * sa[i] / sqrtA - bb) * lnBZ;
  }
  return true;
}

/// ln phi of pure component i as saturated vapour at T (K) and its vapour pressure P (Pa).
template <typename T>
bool rkLnPhiPure(const GroupConstants& g, int i, const T& t, const T& p, T& lnphi) {
  GroupConstants one;
  one.n = 1;
  one.tc[0] = g.tc[i];
  one.pc[0] = g.pc[i];
  one.sqrtA[0] = g.sqrtA[i];
  Vec<T> y, out;
  y[0] = T(1.0);
  if (!rkLnPhi(one, y, t, p, out)) return false;
  lnphi = out[0];
  return true;
}

/// The part of y_i P that does not depend on P and y: f_i = x_i gamma_i P_i^sat phi_i^sat (Pa), with
/// phi^sat = 1 for an ideal vapour.
template <typename T>
bool liquidFugacities(const GroupConstants& g, const Interaction<T>& p, const T& t, const Vec<T>& x, Vec<T>& f) {
  using std::exp;
  Vec<T> lng;
  lnGamma(g, p, t, x, lng);
  for (int i = 0; i < g.n; ++i) {
    T lnps;
    if (!lnVapourPressure(*g.plxant[i], t, lnps)) return false;
    T lnf = lng[i] + lnps;
    if (g.redlichKwong) {
      T lnphis;
      if (!rkLnPhiPure(g, i, t, exp(lnps), lnphis)) return false;
      lnf += lnphis;
    }
    if (!std::isfinite(valueOf(lnf)) || valueOf(lnf) > 700.0) return false;
    f[i] = x[i] * exp(lnf);
  }
  return true;
}

/// Bubble pressure (Pa) and vapour composition at T (K) and x: y_i phi_i P = x_i gamma_i P_i^sat phi_i^sat,
/// no Poynting term; solved by substitution in phi, which changes little with y and P at these pressures.
/// How far the dual parts of two values lie apart (0 for plain numbers).
inline double dualChange(double, double) { return 0.0; }
template <typename J>
double dualChange(const J& a, const J& b) {
  return (a.v - b.v).template lpNorm<Eigen::Infinity>();
}
inline double dualSize(double) { return 0.0; }
template <typename J>
double dualSize(const J& a) {
  return a.v.template lpNorm<Eigen::Infinity>();
}

/// Bubble pressure (Pa) and vapour composition at T (K) and x: y_i phi_i P = x_i gamma_i P_i^sat phi_i^sat,
/// no Poynting term; solved by substitution in phi, which changes little with y and P at these pressures.
/// With dual numbers the substitution runs in plain numbers first and is then repeated from there until
/// the dual parts settle as well.
template <typename T>
bool bubblePressure(const GroupConstants& g, const Interaction<T>& p, const T& t, const Vec<T>& x, T& pressure,
                    Vec<T>& y) {
  using std::exp;
  Vec<T> f;
  if (!liquidFugacities(g, p, t, x, f)) return false;
  Vec<T> phi;
  for (int i = 0; i < g.n; ++i) phi[i] = T(1.0), y[i] = T(0.0);
  pressure = T(0.0);
  if (g.redlichKwong && !std::is_same_v<T, double>) {
    Vec<double> fv, yv, phiv;
    for (int i = 0; i < g.n; ++i) fv[i] = valueOf(f[i]), phiv[i] = 1.0, yv[i] = 0.0;
    double pv = 0.0;
    bool done = false;
    for (int it = 0; it < 200 && !done; ++it) {
      double sum = 0.0;
      for (int i = 0; i < g.n; ++i) sum += fv[i] / phiv[i];
      if (!(sum > 0.0) || !std::isfinite(sum)) return false;
      double change = std::fabs(sum - pv) / sum;
      pv = sum;
      for (int i = 0; i < g.n; ++i) {
        const double yi = fv[i] / (phiv[i] * pv);
        change = std::max(change, std::fabs(yi - yv[i]));
        yv[i] = yi;
      }
      if (change < 1e-14 && it > 0) {
        done = true;
        break;
      }
      Vec<double> lnphi;
      if (!rkLnPhi(g, yv, valueOf(t), pv, lnphi)) return false;
      for (int i = 0; i < g.n; ++i) phiv[i] = std::exp(lnphi[i]);
    }
    if (!done) return false;
    for (int i = 0; i < g.n; ++i) phi[i] = T(phiv[i]);
  }
  for (int it = 0; it < 200; ++it) {
    T sum = T(0.0);
    for (int i = 0; i < g.n; ++i) sum += f[i] / phi[i];
    if (!(valueOf(sum) > 0.0) || !std::isfinite(valueOf(sum))) return false;
    double change = std::fabs(valueOf(sum) - valueOf(pressure)) / valueOf(sum);
    double dual = dualChange(sum, pressure) / std::max(1e-300, dualSize(sum));
    pressure = sum;
    for (int i = 0; i < g.n; ++i) {
      const T yi = f[i] / (phi[i] * pressure);
      change = std::max(change, std::fabs(valueOf(yi) - valueOf(y[i])));
      dual = std::max(dual, dualChange(yi, y[i]));
      y[i] = yi;
    }
    if (!g.redlichKwong) return true;
    if (change < 1e-14 && dual < 1e-12 && it > 0) return true;
    Vec<T> lnphi;
    if (!rkLnPhi(g, y, t, pressure, lnphi)) return false;
    for (int i = 0; i < g.n; ++i) phi[i] = exp(lnphi[i]);
  }
  return false;
}

/// Bubble temperature (K) and vapour composition at P (Pa) and x, from `guess` (K): steps
/// T <- T - ln(sum y_i) / (sum y_i d ln P_i^sat/dT), the slope in plain numbers, which is the largest part
/// of the true one; the dual parts settle with the value.
template <typename T>
bool bubbleTemperature(const GroupConstants& g, const Interaction<T>& p, const T& pressure, const Vec<T>& x,
                       double guess, T& t, Vec<T>& y) {
  using std::exp;
  using std::log;
  t = T(guess);
  Vec<T> phi;
  for (int i = 0; i < g.n; ++i) phi[i] = T(1.0), y[i] = T(0.0);
  for (int it = 0; it < 300; ++it) {
    Vec<T> f;
    if (!liquidFugacities(g, p, t, x, f)) return false;
    T s = T(0.0);
    for (int i = 0; i < g.n; ++i) s += f[i] / (phi[i] * pressure);
    if (!(valueOf(s) > 0.0) || !std::isfinite(valueOf(s))) return false;
    double slope = 0.0, change = 0.0;
    for (int i = 0; i < g.n; ++i) {
      const T yi = f[i] / (phi[i] * pressure * s);
      change = std::max(change, std::fabs(valueOf(yi) - valueOf(y[i])));
      y[i] = yi;
      slope += valueOf(yi) * lnVapourPressureSlope(*g.plxant[i], valueOf(t));
    }
    if (!(slope > 0.0) || !std::isfinite(slope)) return false;
    double step = valueOf(log(s)) / slope;
    T dt = log(s) / slope;
    if (step > 30.0) dt = T(30.0), step = 30.0;
    if (step < -30.0) dt = T(-30.0), step = -30.0;
    t -= dt;
    if (!(valueOf(t) > 1.0) || !std::isfinite(valueOf(t))) return false;
    if (g.redlichKwong) {
      Vec<T> lnphi;
      if (!rkLnPhi(g, y, t, pressure, lnphi)) return false;
      for (int i = 0; i < g.n; ++i) {
        const T ph = exp(lnphi[i]);
        change = std::max(change, std::fabs(valueOf(ph) - valueOf(phi[i])));
        phi[i] = ph;
      }
    }
    if (std::fabs(step) < 1e-11 && change < 1e-14 && it > 1) return true;
  }
  return false;
}

}  // namespace tavril::fit
