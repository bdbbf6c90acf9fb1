#include "fit.h"

#include <algorithm>
#include <future>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <ceres/ceres.h>

#include "drs_reader.h"
#include "fit_input.h"
#include "vapour_pressure.h"

namespace tavril::fit {

const char* modelName(Model m) {
  return m == Model::wilson ? "WILSON" : m == Model::nrtl ? "NRTL" : "UNIQUAC";
}
const char* parameterName(Model m) {
  return m == Model::wilson ? "WILSON" : m == Model::nrtl ? "NRTL" : "UNIQ";
}
const char* propertyName(Model m) {
  return m == Model::wilson ? "WILS-RK" : m == Model::nrtl ? "NRTL-RK" : "UNIQ-RK";
}

namespace {

using report::Databank;
using json = nlohmann::ordered_json;

/// A binary parameter that one data group's model depends on: components i and j in the group's order,
/// the element, and the parameter's index in the model's list.
struct Slot {
  int i = 0, j = 0, element = 1;
  int param = 0;
};

template <typename T>
Interaction<T> interactionOf(const std::vector<Slot>& slots, T const* const* p) {
  Interaction<T> in;
  for (int i = 0; i < kMaxComponents; ++i)
    for (int j = 0; j < kMaxComponents; ++j) in.a[i][j] = T(0.0), in.b[i][j] = T(0.0);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    (slots[k].element == 1 ? in.a : in.b)[slots[k].i][slots[k].j] = p[k][0];
  }
  return in;
}

Interaction<double> interactionOf(const std::vector<Slot>& slots, const std::vector<double>& values) {
  std::vector<const double*> p;
  for (const Slot& s : slots) p.push_back(&values[s.param]);
  return interactionOf<double>(slots, p.data());
}

/// A VLE data row in SI units; absent values have no residual.
struct VleRow {
  int row = 0;
  std::optional<double> t, p;
  std::array<std::optional<double>, kMaxComponents> x{}, y{};
};

struct Setup;

/// The data and settings a residual needs.
struct Context {
  const GroupConstants* g = nullptr;
  const std::vector<Slot>* slots = nullptr;
  const Sigma* sigma = nullptr;
};

/// Residuals of a VLE point. With `unknowns` (the ml objective) the last parameter block holds the
/// point's true T (K) and x_1..x_{n-1}; the residuals are ((measured - true)/sigma) of T, P, x and y, P and
/// y from the bubble point at the true T and x (A. Anderson, D. Abrams and E. Grens, AIChE J. 24 (1978)
/// 20-29; H. I. Britt and R. H. Luecke, Technometrics 15 (1973) 233-247). Without, the bubble point at
/// the measured x and the fixed variable: P at T for an isothermal group, T at P for the others.
struct VleCost {
  Context c;
  VleRow m;
  bool unknowns = true;
  bool isothermal = true;
  double guess = 300.0;

  int count() const {
    const int n = c.g->n;
    int k = 0;
    if (unknowns) {
      k += m.t.has_value() + m.p.has_value();
      for (int i = 0; i < n - 1; ++i) k += m.x[i].has_value();
    } else {
      k += isothermal ? m.p.has_value() : m.t.has_value();
    }
    for (int i = 0; i < n - 1; ++i) k += m.y[i].has_value();
    return k;
  }

  template <typename T>
  bool operator()(T const* const* p, T* r) const {
    const int n = c.g->n;
    const Interaction<T> in = interactionOf(*c.slots, p);
    const Sigma& s = *c.sigma;
    Vec<T> x, y;
    T t, pressure;
    int k = 0;
    if (unknowns) {
      const T* z = p[c.slots->size()];
      t = z[0];
      T last = T(1.0);
      for (int i = 0; i < n - 1; ++i) x[i] = z[1 + i], last -= z[1 + i];
      if (valueOf(last) < -1e-12) return false;
      x[n - 1] = last;
      if (!bubblePressure(*c.g, in, t, x, pressure, y)) return false;
      if (m.t) r[k++] = (*m.t - t) / s.t;
      if (m.p) r[k++] = (*m.p - pressure) / (s.pPercent / 100.0 * *m.p);
      for (int i = 0; i < n - 1; ++i)
        if (m.x[i]) r[k++] = (*m.x[i] - x[i]) / s.x;
    } else {
      double last = 1.0;
      for (int i = 0; i < n - 1; ++i) x[i] = T(*m.x[i]), last -= *m.x[i];
      x[n - 1] = T(last);
      if (isothermal) {
        t = T(*m.t);
        if (!bubblePressure(*c.g, in, t, x, pressure, y)) return false;
        if (m.p) r[k++] = (*m.p - pressure) / (s.pPercent / 100.0 * *m.p);
      } else {
        pressure = T(*m.p);
        if (!bubbleTemperature(*c.g, in, pressure, x, guess, t, y)) return false;
        if (m.t) r[k++] = (*m.t - t) / s.t;
      }
    }
    for (int i = 0; i < n - 1; ++i)
      if (m.y[i]) r[k++] = (*m.y[i] - y[i]) / s.y;
    for (int i = 0; i < k; ++i)
      if (!std::isfinite(valueOf(r[i]))) return false;
    return true;
  }
};

/// The excess enthalpy of a point (J/mol) against the measured one.
struct HeCost {
  Context c;
  int row = 0;
  double t = 0.0, he = 0.0;
  std::array<double, kMaxComponents> x{};
  double sigma() const { return c.sigma->heRelative * std::fabs(he) + c.sigma->heAbsolute; }
  template <typename T>
  bool operator()(T const* const* p, T* r) const {
    const Interaction<T> in = interactionOf(*c.slots, p);
    Vec<T> xs;
    for (int i = 0; i < c.g->n; ++i) xs[i] = T(x[i]);
    r[0] = (excessEnthalpy(*c.g, in, T(t), xs) - he) / sigma();
    return std::isfinite(valueOf(r[0]));
  }
};

/// ln gamma of a solute at infinite dilution in a solvent against the measured one.
struct ActCost {
  Context c;
  int row = 0;
  int solute = 0, solvent = 1;
  double t = 0.0, lnGammaInf = 0.0;
  template <typename T>
  bool operator()(T const* const* p, T* r) const {
    const Interaction<T> in = interactionOf(*c.slots, p);
    Vec<T> xs, lng;
    for (int i = 0; i < c.g->n; ++i) xs[i] = T(i == solvent ? 1.0 : 0.0);
    lnGamma(*c.g, in, T(t), xs, lng);
    r[0] = (lng[solute] - lnGammaInf) / c.sigma->lnGammaInf;
    return std::isfinite(valueOf(r[0]));
  }
};

/// Isoactivity of every component of a binary tie line at the measured compositions: the difference of
/// ln(x_i gamma_i) in the two phases, scaled by the error that the LLE sigma of both mole fractions
/// gives it (sigma sqrt(1/x_I^2 + 1/x_II^2)).
struct LleCost {
  Context c;
  int row = 0;
  double t = 0.0;
  std::array<double, 2> x1{}, x2{};  // both components of each phase
  double scale(int i) const { return c.sigma->lle * std::sqrt(1.0 / (x1[i] * x1[i]) + 1.0 / (x2[i] * x2[i])); }
  template <typename T>
  bool operator()(T const* const* p, T* r) const {
    using std::log;
    const Interaction<T> in = interactionOf(*c.slots, p);
    Vec<T> a, b, la, lb;
    a[0] = T(x1[0]), a[1] = T(x1[1]), b[0] = T(x2[0]), b[1] = T(x2[1]);
    lnGamma(*c.g, in, T(t), a, la);
    lnGamma(*c.g, in, T(t), b, lb);
    for (int i = 0; i < 2; ++i) {
      r[i] = (std::log(x1[i]) + la[i] - std::log(x2[i]) - lb[i]) / scale(i);
      if (!std::isfinite(valueOf(r[i]))) return false;
    }
    return true;
  }
};

/// One data group the model can use.
struct Setup {
  std::size_t group = 0;  // in the file
  std::size_t result = 0; // in the model's group results
  Databank bank = Databank::VLE;
  GroupConstants gc;
  std::vector<Slot> slots;
  bool isothermal = false;
  std::vector<VleRow> vle;
  std::vector<HeCost> he;
  std::vector<ActCost> act;
  std::vector<LleCost> lle;
};

constexpr int kStride = 6;

/// One residual block of a fit, with the point's unknowns for a VLE point of the ml objective.
struct Block {
  std::size_t setup = 0;
  std::size_t point = 0;
  int residuals = 0;
  bool unknowns = false;
};

/// A fit problem over the model's parameter values and the VLE points' unknowns.
class Problem {
 public:
  Problem(const std::vector<Setup>& setups, std::vector<double>& values, const std::vector<bool>& free,
          std::vector<std::vector<double>>& unknowns, Objective objective, const Sigma& sigma, bool keepPoints)
      : sigma_(sigma) {
    ceres::Problem::Options options;
    options.enable_fast_removal = false;
    problem_ = std::make_unique<ceres::Problem>(options);
    std::size_t u = 0;
    for (std::size_t si = 0; si < setups.size(); ++si) {
      const Setup& s = setups[si];
      std::vector<double*> blocks;
      for (const Slot& sl : s.slots) blocks.push_back(&values[sl.param]);
      const Context ctx{&s.gc, &s.slots, &sigma_};
      for (std::size_t k = 0; k < s.vle.size(); ++k) {
        auto* f = new VleCost{ctx, s.vle[k], objective == Objective::ml, s.isothermal, 300.0};
        std::vector<double*> b = blocks;
        if (f->unknowns) {
          f->guess = unknowns[u][0];
          b.push_back(unknowns[u].data());
        } else {
          f->guess = unknowns[u][0];
        }
        ++u;
        auto* cost = new ceres::DynamicAutoDiffCostFunction<VleCost, kStride>(f);
        for (std::size_t q = 0; q < blocks.size(); ++q) cost->AddParameterBlock(1);
        if (f->unknowns) cost->AddParameterBlock(s.gc.n);
        cost->SetNumResiduals(f->count());
        add(cost, b, si, k, f->count(), f->unknowns);
        if (f->unknowns) {
          double* z = b.back();
          if (keepPoints) {
            problem_->SetParameterBlockConstant(z);
          } else {
            problem_->SetParameterLowerBound(z, 0, 1.0);
            for (int i = 1; i < s.gc.n; ++i) {
              problem_->SetParameterLowerBound(z, i, 0.0);
              problem_->SetParameterUpperBound(z, i, 1.0);
            }
          }
          pointBlocks_.push_back(z);
          pointSizes_.push_back(s.gc.n);
        }
      }
      addSimple(s.he, blocks, si, ctx);
      addSimple(s.act, blocks, si, ctx);
      addSimple(s.lle, blocks, si, ctx);
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (problem_->HasParameterBlock(&values[k]) && !free[k]) problem_->SetParameterBlockConstant(&values[k]);
    }
  }

  ceres::Problem& ceres() { return *problem_; }
  const std::vector<Block>& blocks() const { return blocks_; }
  const std::vector<double*>& pointBlocks() const { return pointBlocks_; }
  const std::vector<int>& pointSizes() const { return pointSizes_; }
  const std::vector<ceres::ResidualBlockId>& ids() const { return ids_; }

  /// The residuals of one block at the current values; false where they cannot be computed.
  bool residualsOf(std::size_t b, std::vector<double>& r) {
    r.assign(blocks_[b].residuals, 0.0);
    double cost = 0.0;
    return problem_->EvaluateResidualBlock(ids_[b], false, &cost, r.data(), nullptr);
  }

 private:
  template <typename Cost>
  void addSimple(const std::vector<Cost>& costs, const std::vector<double*>& blocks, std::size_t si, const Context& ctx) {
    for (std::size_t k = 0; k < costs.size(); ++k) {
      auto* f = new Cost(costs[k]);
      f->c = ctx;
      auto* cost = new ceres::DynamicAutoDiffCostFunction<Cost, kStride>(f);
      for (std::size_t q = 0; q < blocks.size(); ++q) cost->AddParameterBlock(1);
      const int n = std::is_same_v<Cost, LleCost> ? 2 : 1;
      cost->SetNumResiduals(n);
      add(cost, blocks, si, k, n, false);
    }
  }
  void add(ceres::CostFunction* cost, const std::vector<double*>& b, std::size_t si, std::size_t k, int n,
           bool unknowns) {
    ids_.push_back(problem_->AddResidualBlock(cost, nullptr, b));
    blocks_.push_back({si, k, n, unknowns});
  }

  Sigma sigma_;
  std::unique_ptr<ceres::Problem> problem_;
  std::vector<Block> blocks_;
  std::vector<ceres::ResidualBlockId> ids_;
  std::vector<double*> pointBlocks_;
  std::vector<int> pointSizes_;
};

std::string pairText(const std::string& i, const std::string& j) { return i + "-" + j; }

bool finiteAll(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

json num(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
json num(const std::optional<double>& v) { return v && std::isfinite(*v) ? json(*v) : json(nullptr); }

/// Starting values of (a_ij, a_ji) for every pair: the ideal solution first, then values on both sides;
/// the set is the same with i and j exchanged, so that the order of the components does not matter.
std::pair<double, double> startOf(Model m, int k) {
  static const std::pair<double, double> kNrtl[] = {{0, 0},     {1, 1},   {2, -0.5}, {-0.5, 2}, {-1, -1},
                                                    {3, 3},     {4, -1},  {-1, 4},   {0.5, 0.5}, {-2, -2}};
  static const std::pair<double, double> kLog[] = {{0, 0},    {-1, -1}, {-2, 0.5}, {0.5, -2}, {-3, -3},
                                                   {1, 1},    {-4, 1},  {1, -4},   {-0.5, -0.5}, {-2, -2}};
  return m == Model::nrtl ? kNrtl[k % 10] : kLog[k % 10];
}

/// Components of a data group in the group's order, with the constants the model needs; an empty
/// reason when the group can be used.
std::string groupConstants(const report::DrsFile& drs, const FitInput& in, const report::DataGroup& g, Model model,
                           const Settings& settings, bool redlichKwong, GroupConstants& gc) {
  const int n = static_cast<int>(g.components.size());
  if (n < 2) return "the group has fewer than two components";
  if (n > kMaxComponents) return "the group has more than " + std::to_string(kMaxComponents) + " components";
  gc.n = n;
  gc.model = model;
  gc.alpha = settings.alpha;
  gc.redlichKwong = redlichKwong;
  std::vector<std::string> noPlxant, noCritical, noRq;
  for (int i = 0; i < n; ++i) {
    const std::string& label = g.components[i];
    const auto it = in.pure.find(label);
    const PureConstants pc = it == in.pure.end() ? PureConstants{} : it->second;
    if (model == Model::uniquac) {
      if (!pc.r || !pc.q || !(*pc.r > 0.0) || !(*pc.q > 0.0)) noRq.push_back(label);
      else gc.r[i] = *pc.r, gc.q[i] = *pc.q;
    }
    if (g.bank == Databank::VLE) {
      gc.plxant[i] = drs.vapourPressure(label);
      if (!gc.plxant[i]) noPlxant.push_back(label);
      if (redlichKwong) {
        if (!pc.tc || !pc.pc || !(*pc.tc > 0.0) || !(*pc.pc > 0.0)) noCritical.push_back(label);
        else gc.setCritical(i, *pc.tc, *pc.pc);
      }
    }
  }
  auto list = [](const std::vector<std::string>& v) {
    std::string s;
    for (std::size_t k = 0; k < v.size(); ++k) s += (k ? ", " : "") + v[k];
    return s;
  };
  if (!noRq.empty()) return "UNIQUAC needs GMUQR and GMUQQ (PROP-DATA) of " + list(noRq);
  if (!noPlxant.empty()) return "no PLXANT vapour pressure (PROP-DATA) for " + list(noPlxant);
  if (!noCritical.empty()) return "the Redlich-Kwong vapour needs TC and PC (PROP-DATA) of " + list(noCritical);
  return "";
}

/// Reads a group's rows into the setup; the rows left out are named in `notes`.
void readRows(const report::DataGroup& g, Model model, Setup& s, std::vector<std::string>& notes) {
  const int n = s.gc.n;
  auto note = [&](const report::DataRow& row, int k, const std::string& why) {
    notes.push_back(std::string(modelName(model)) + ": " + g.name + " row " + std::to_string(k) + " (line " +
                    std::to_string(row.line) + ") is left out: " + why);
  };
  int k = 0;
  for (const report::DataRow& row : g.rows) {
    ++k;
    const report::Quantities q = report::quantitiesOf(g, row);
    if (s.bank == Databank::VLE) {
      VleRow v;
      v.row = k;
      v.t = q.temperature;
      v.p = q.pressure;
      bool xs = q.x.size() >= static_cast<std::size_t>(n - 1);
      double sum = 0.0;
      for (int i = 0; i < n - 1 && xs; ++i) {
        if (!q.x[i] || *q.x[i] < 0.0 || *q.x[i] > 1.0) xs = false;
        else v.x[i] = q.x[i], sum += *q.x[i];
        if (i < static_cast<int>(q.y.size()) && q.y[i] && *q.y[i] >= 0.0 && *q.y[i] <= 1.0) v.y[i] = q.y[i];
      }
      if (!xs || sum > 1.0 + 1e-9) { note(row, k, "its liquid composition is missing or not a composition"); continue; }
      if (v.t && !(*v.t > 0.0)) v.t.reset();
      if (v.p && !(*v.p > 0.0)) v.p.reset();
      if (!v.t && !v.p) { note(row, k, "it has neither a temperature nor a pressure"); continue; }
      s.vle.push_back(v);
    } else if (s.bank == Databank::HE) {
      if (!q.temperature || !(*q.temperature > 0.0) || q.property.empty() || !q.property[0] || q.x.empty() || !q.x[0] ||
          *q.x[0] < 0.0 || *q.x[0] > 1.0 || n != 2) {
        note(row, k, "it lacks a temperature, a composition or the excess enthalpy");
        continue;
      }
      HeCost h;
      h.row = k;
      h.t = *q.temperature;
      h.he = *q.property[0];
      h.x[0] = *q.x[0];
      h.x[1] = 1.0 - *q.x[0];
      s.he.push_back(h);
    } else if (s.bank == Databank::ACT) {
      if (!q.temperature || !(*q.temperature > 0.0) || q.x.empty() || !q.x[0]) {
        note(row, k, "it lacks a temperature or a composition");
        continue;
      }
      ActCost a;
      a.row = k;
      a.t = *q.temperature;
      if (std::fabs(*q.x[0] - 1.0) < 1e-9) a.solvent = 0, a.solute = 1;
      else if (std::fabs(*q.x[0]) < 1e-9) a.solvent = 1, a.solute = 0;
      else { note(row, k, "it is not at infinite dilution"); continue; }
      const std::size_t pi = static_cast<std::size_t>(a.solute);
      if (q.property.size() <= pi || !q.property[pi] || !(*q.property[pi] > 0.0)) {
        note(row, k, "it has no activity coefficient of the solute");
        continue;
      }
      a.lnGammaInf = std::log(*q.property[pi]);
      s.act.push_back(a);
    } else if (s.bank == Databank::LLE) {
      if (!q.temperature || !(*q.temperature > 0.0) || q.x.empty() || q.x2.empty() || !q.x[0] || !q.x2[0] ||
          !(*q.x[0] > 0.0 && *q.x[0] < 1.0 && *q.x2[0] > 0.0 && *q.x2[0] < 1.0) || std::fabs(*q.x[0] - *q.x2[0]) < 1e-9) {
        note(row, k, "it lacks a temperature or two distinct phase compositions");
        continue;
      }
      LleCost l;
      l.row = k;
      l.t = *q.temperature;
      l.x1 = {*q.x[0], 1.0 - *q.x[0]};
      l.x2 = {*q.x2[0], 1.0 - *q.x2[0]};
      s.lle.push_back(l);
    }
  }
}

/// The temperature (K) at which the mixture boils at P (Pa), a start for the bubble temperature: the
/// mole-fraction mean of the pure components' boiling temperatures.
double boilingGuess(const GroupConstants& g, double p, const double* x) {
  double t = 0.0;
  for (int i = 0; i < g.n; ++i) {
    report::VapourPressureCurve curve(*g.plxant[i]);
    auto ti = curve.temperature(p, 350.0);
    if (!ti) ti = 350.0;
    t += x[i] * *ti;
  }
  return t;
}

/// The model's tie line at T nearest the measured one: x1 of both phases from Newton steps on the
/// isoactivity of both components, from the measured compositions.
std::optional<std::pair<double, double>> tieLine(const GroupConstants& g, const Interaction<double>& in, double t,
                                                  double a0, double b0) {
  auto eqs = [&](double a, double b, double& f0, double& f1) {
    Vec<double> xa{}, xb{}, la{}, lb{};
    xa[0] = a, xa[1] = 1 - a, xb[0] = b, xb[1] = 1 - b;
    lnGamma(g, in, t, xa, la);
    lnGamma(g, in, t, xb, lb);
    f0 = std::log(a) + la[0] - std::log(b) - lb[0];
    f1 = std::log(1 - a) + la[1] - std::log(1 - b) - lb[1];
    return std::isfinite(f0) && std::isfinite(f1);
  };
  double a = a0, b = b0;
  for (int it = 0; it < 100; ++it) {
    double f0, f1;
    if (!eqs(a, b, f0, f1)) return std::nullopt;
    if (std::fabs(f0) + std::fabs(f1) < 1e-12) {
      if (std::fabs(a - b) < 1e-6) return std::nullopt;  // the trivial solution, no two phases
      return std::make_pair(a, b);
    }
    const double h = 1e-7;
    double g00, g01, g10, g11;
    if (!eqs(a + h, b, g00, g10) || !eqs(a, b + h, g01, g11)) return std::nullopt;
    const double j00 = (g00 - f0) / h, j10 = (g10 - f1) / h, j01 = (g01 - f0) / h, j11 = (g11 - f1) / h;
    const double det = j00 * j11 - j01 * j10;
    if (!(std::fabs(det) > 0.0)) return std::nullopt;
    double da = -(j11 * f0 - j01 * f1) / det, db = -(-j10 * f0 + j00 * f1) / det;
    const double limit = 0.2;
    const double big = std::max(std::fabs(da), std::fabs(db));
    if (big > limit) da *= limit / big, db *= limit / big;
    // Steps stay inside (0, 1).
    while (a + da <= 0.0 || a + da >= 1.0 || b + db <= 0.0 || b + db >= 1.0) da /= 2, db /= 2;
    a += da;
    b += db;
  }
  return std::nullopt;
}

void addDeviation(std::vector<Deviation>& out, const std::string& key, const std::vector<double>& d,
                  const std::string& unit) {
  if (d.empty()) return;
  Deviation dv{key, 0.0, 0.0, unit};
  for (double v : d) dv.meanAbs += std::fabs(v), dv.maxAbs = std::max(dv.maxAbs, std::fabs(v));
  dv.meanAbs /= static_cast<double>(d.size());
  if (std::isfinite(dv.meanAbs) && std::isfinite(dv.maxAbs)) out.push_back(dv);
}

/// The values a fit ends with.
struct Minimum {
  double cost = 0.0;
  std::vector<double> values;
  std::vector<std::vector<double>> unknowns;
  bool found = false;
};

class ModelFit {
 public:
  ModelFit(const report::DrsFile& drs, const FitInput& in, const Settings& settings, Model model, bool redlichKwong,
           const std::string& property, const std::vector<std::size_t>& groups, std::vector<std::string>& notes)
      : drs_(drs), in_(in), settings_(settings), model_(model), notes_(notes) {
    r_.model = model;
    r_.property = property;
    r_.redlichKwong = redlichKwong;
    groups_ = groups;
  }

  ModelResult run() {
    collectParameters();
    setupGroups();
    chooseParameters();
    if (r_.reason.empty()) solve();
    if (r_.reason.empty()) describe();
    else listUnfitted();
    return r_;
  }

 private:
  void collectParameters() {
    for (const BiParameter& p : in_.parameters) {
      if (p.model == parameterName(model_)) params_.push_back(p);
    }
    if (params_.empty()) {
      // Numbered as the program writes them: every pair in both orders, element 1 then element 2.
      int next = 0;
      for (const BiParameter& p : in_.parameters) next = std::max(next, p.number);
      for (int e = 1; e <= 2; ++e) {
        for (std::size_t i = 0; i < drs_.components.size(); ++i) {
          for (std::size_t j = i + 1; j < drs_.components.size(); ++j) {
            const std::string& a = drs_.components[i].label;
            const std::string& b = drs_.components[j].label;
            params_.push_back({++next, parameterName(model_), a, b, e, 0});
            params_.push_back({++next, parameterName(model_), b, a, e, 0});
          }
        }
      }
      notes_.push_back(std::string("the file has no BIPARAMETER lines for ") + modelName(model_) +
                       ": every pair of its components is fitted, numbered from " +
                       (params_.empty() ? std::string("1") : std::to_string(params_.front().number)));
    }
    values_.assign(params_.size(), 0.0);
    free_.assign(params_.size(), false);
    reason_.assign(params_.size(), "");
    // The CASE paragraph names the parameters to fit; the program lists only those of the first model.
    if (in_.hasCase && !in_.caseParameters.empty()) {
      std::set<int> listed(in_.caseParameters.begin(), in_.caseParameters.end());
      bool any = false;
      for (const BiParameter& p : params_) any = any || listed.count(p.number);
      if (any) {
        for (std::size_t k = 0; k < params_.size(); ++k)
          if (!listed.count(params_[k].number)) reason_[k] = "not listed in the CASE paragraph";
      } else {
        notes_.push_back(std::string("the CASE paragraph lists none of the ") + modelName(model_) +
                         " parameters (the program lists only the first model's): they are fitted all the same");
      }
    }
  }

  void setupGroups() {
    for (std::size_t gi : groups_) {
      const report::DataGroup& g = drs_.groups[gi];
      GroupResult gr;
      gr.name = g.name;
      gr.kind = report::databankName(g.bank);
      gr.components = g.components;
      Setup s;
      s.group = gi;
      s.bank = g.bank;
      s.result = r_.groups.size();
      std::string why;
      if (g.bank == Databank::GLE) why = "gas solubility is not used by the fit";
      else if (g.bank == Databank::CPE) why = "excess heat capacity is not used by the fit";
      else if ((g.bank == Databank::HE || g.bank == Databank::ACT || g.bank == Databank::LLE) && g.components.size() != 2)
        why = "only binary " + gr.kind + " groups are used by the fit";
      else if (g.bank == Databank::LLE && model_ == Model::wilson)
        why = "the WILSON equation cannot describe two liquid phases";
      else if (g.bank == Databank::HE && g.property != report::GroupProperty::excessEnthalpy)
        why = "the group holds no excess enthalpy";
      else if (g.bank == Databank::ACT && g.property != report::GroupProperty::activityCoefficient)
        why = "the group holds no activity coefficients";
      else {
        std::set<std::string> distinct(g.components.begin(), g.components.end());
        if (distinct.size() != g.components.size()) why = "the group lists a component twice";
      }
      if (why.empty()) why = groupConstants(drs_, in_, g, model_, settings_, r_.redlichKwong, s.gc);
      if (why.empty()) {
        readRows(g, model_, s, notes_);
        if (s.vle.empty() && s.he.empty() && s.act.empty() && s.lle.empty()) why = "none of its rows can be used";
      }
      if (why.empty() && s.bank == Databank::VLE) {
        // Isothermal: every point at one temperature.
        double lo = 1e300, hi = -1e300;
        bool allT = true;
        for (const VleRow& v : s.vle) {
          if (v.t) lo = std::min(lo, *v.t), hi = std::max(hi, *v.t);
          else allT = false;
        }
        s.isothermal = allT && hi - lo < 1e-6;
        if (settings_.objective == Objective::bubble) {
          std::vector<VleRow> keep;
          for (const VleRow& v : s.vle) {
            if (s.isothermal || v.p) keep.push_back(v);
            else notes_.push_back(std::string(modelName(model_)) + ": " + g.name + " row " + std::to_string(v.row) +
                                  " is left out: the bubble objective needs its pressure");
          }
          s.vle = keep;
          if (s.vle.empty()) why = "none of its rows can be used";
        }
      }
      gr.used = why.empty();
      gr.reason = why;
      r_.groups.push_back(gr);
      if (!gr.used) continue;
      for (int i = 0; i < s.gc.n; ++i) {
        for (int j = 0; j < s.gc.n; ++j) {
          if (i == j) continue;
          for (std::size_t k = 0; k < params_.size(); ++k) {
            if (params_[k].i == g.components[i] && params_[k].j == g.components[j])
              s.slots.push_back({i, j, params_[k].element, static_cast<int>(k)});
          }
        }
      }
      setups_.push_back(std::move(s));
    }
  }

  /// The result line of parameter k as the file names it, before anything was fitted.
  ParameterResult parameterResult(std::size_t k) const {
    const BiParameter& p = params_[k];
    ParameterResult pr;
    pr.number = p.number;
    pr.i = p.i;
    pr.j = p.j;
    pr.nameI = drs_.aliasOf(p.i);
    pr.nameJ = drs_.aliasOf(p.j);
    pr.element = p.element;
    return pr;
  }

  /// The parameters of a model that could not be fitted, each with its own reason or the model's.
  void listUnfitted() {
    for (std::size_t k = 0; k < params_.size(); ++k) {
      ParameterResult pr = parameterResult(k);
      pr.reason = reason_[k].empty() ? r_.reason : reason_[k];
      r_.parameters.push_back(pr);
    }
  }

  /// The unknowns of every VLE point at the start: the measured T (or the bubble T at the measured P)
  /// and the measured x.
  std::vector<std::vector<double>> startUnknowns(const std::vector<double>& values) const {
    std::vector<std::vector<double>> u;
    for (const Setup& s : setups_) {
      const Interaction<double> in = interactionOf(s.slots, values);
      for (const VleRow& v : s.vle) {
        std::vector<double> z(static_cast<std::size_t>(s.gc.n), 0.0);
        std::array<double, kMaxComponents> x{};
        double last = 1.0;
        for (int i = 0; i < s.gc.n - 1; ++i) z[1 + i] = x[i] = *v.x[i], last -= x[i];
        x[s.gc.n - 1] = last;
        double t = v.t ? *v.t : 0.0;
        if (!v.t || (settings_.objective == Objective::bubble && !s.isothermal)) {
          const double guess = v.t ? *v.t : boilingGuess(s.gc, *v.p, x.data());
          Vec<double> xs{}, y{};
          for (int i = 0; i < s.gc.n; ++i) xs[i] = x[i];
          double tb = 0.0;
          if (bubbleTemperature(s.gc, in, *v.p, xs, guess, tb, y)) t = tb;
          else t = guess;
        }
        z[0] = t;
        u.push_back(z);
      }
    }
    return u;
  }

  void chooseParameters() {
    std::vector<bool> reached(params_.size(), false);
    for (const Setup& s : setups_)
      for (const Slot& sl : s.slots) reached[static_cast<std::size_t>(sl.param)] = true;
    for (std::size_t k = 0; k < params_.size(); ++k) {
      if (!reached[k] && reason_[k].empty()) reason_[k] = "no data group holds the pair " + pairText(params_[k].i, params_[k].j);
      if (reached[k] && reason_[k].empty()) free_[k] = true;
    }
    if (setups_.empty()) {
      r_.reason = "no data group can be used";
      return;
    }
    // Points whose bubble point cannot be computed at the ideal solution are left out.
    dropFailingPoints();
    if (setups_.empty()) {
      r_.reason = "no data group can be used";
      return;
    }
    // Parameters the data cannot tell apart, found by the rank of the Jacobian of the residuals at the
    // measured points, taken at two unremarkable parameter values (at a_ij = 0 the NRTL columns of a_ij
    // and a_ji coincide). Element 1 is preferred to element 2, then the order of the file.
    // A pair whose only data are excess enthalpies is determined by its element 2 first (HE measures the
    // temperature derivative).
    std::set<std::pair<std::string, std::string>> heOnly, other;
    for (const Setup& s : setups_) {
      const auto& comps = drs_.groups[s.group].components;
      for (const Slot& sl : s.slots) {
        const auto key = std::minmax(comps[sl.i], comps[sl.j]);
        (s.bank == Databank::HE ? heOnly : other).insert({key.first, key.second});
      }
    }
    auto rankClass = [&](std::size_t k) {
      const auto key = std::minmax(params_[k].i, params_[k].j);
      const bool he = heOnly.count({key.first, key.second}) && !other.count({key.first, key.second});
      return he ? 3 - params_[k].element : params_[k].element;
    };
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < params_.size(); ++k)
      if (free_[k]) order.push_back(k);
    std::set<std::size_t> keep;
    bool probed = false;
    for (int probe = 0; probe < 2; ++probe) {
      std::vector<double> values(params_.size(), 0.0);
      for (std::size_t k = 0; k < params_.size(); ++k) {
        const double base = model_ == Model::nrtl ? 0.3 : -0.3;
        values[k] = params_[k].element == 1 ? base + 0.07 * static_cast<double>((k * 7 + probe * 3) % 11) / 10.0
                                            : (probe ? -40.0 : 25.0);
      }
      std::vector<bool> all(params_.size(), false);
      for (std::size_t k : order) all[k] = true;
      auto unknowns = startUnknowns(values);
      Problem prob(setups_, values, all, unknowns, Objective::ml, settings_.sigma, true);
      ceres::Problem::EvaluateOptions eo;
      for (std::size_t k : order) eo.parameter_blocks.push_back(&values[k]);
      ceres::CRSMatrix crs;
      if (!prob.ceres().Evaluate(eo, nullptr, nullptr, nullptr, &crs)) continue;
      Eigen::MatrixXd jac = Eigen::MatrixXd::Zero(crs.num_rows, crs.num_cols);
      for (int row = 0; row < crs.num_rows; ++row)
        for (int q = crs.rows[row]; q < crs.rows[row + 1]; ++q) jac(row, crs.cols[q]) = crs.values[q];
      if (!jac.allFinite()) continue;
      probed = true;
      // Columns are taken greedily, class by class, each time the one that adds most to the span of
      // those taken (a column-pivoted Gram-Schmidt); a column that adds less than 1e-7 of its own length
      // is one the data cannot tell apart from the others.
      std::vector<Eigen::VectorXd> basis;
      std::set<std::size_t> chosen;
      for (int cls = 1; cls <= 2; ++cls) {
        std::vector<int> cand;
        for (int c = 0; c < static_cast<int>(order.size()); ++c)
          if (rankClass(order[static_cast<std::size_t>(c)]) == cls) cand.push_back(c);
        std::vector<bool> taken(cand.size(), false);
        while (true) {
          int bestAt = -1;
          double bestGain = 0.0;
          Eigen::VectorXd bestRest;
          for (std::size_t q = 0; q < cand.size(); ++q) {
            if (taken[q]) continue;
            Eigen::VectorXd col = jac.col(cand[q]);
            const double norm = col.norm();
            if (!(norm > 0.0)) continue;
            Eigen::VectorXd rest = col;
            for (int pass = 0; pass < 2; ++pass)
              for (const Eigen::VectorXd& b : basis) rest -= b.dot(rest) * b;
            const double gain = rest.norm() / norm;
            if (gain > 1e-7 && rest.norm() > bestGain) {
              bestGain = rest.norm();
              bestAt = static_cast<int>(q);
              bestRest = rest;
            }
          }
          if (bestAt < 0) break;
          taken[static_cast<std::size_t>(bestAt)] = true;
          basis.push_back(bestRest / bestRest.norm());
          chosen.insert(order[static_cast<std::size_t>(cand[static_cast<std::size_t>(bestAt)])]);
        }
      }
      if (chosen.size() > keep.size()) keep = chosen;
    }
    // Where the model has no value at either probe, the rank is not known: every parameter is fitted.
    if (!probed) keep.insert(order.begin(), order.end());
    for (std::size_t k : order) {
      if (!keep.count(k)) {
        free_[k] = false;
        reason_[k] = "the data cannot tell it apart from the other parameters (rank of the Jacobian); held at 0";
      }
    }
    if (keep.empty()) r_.reason = "the data determine none of its parameters";
  }

  void dropFailingPoints() {
    std::vector<double> zero(params_.size(), 0.0);
    auto unknowns = startUnknowns(zero);
    Problem prob(setups_, zero, free_, unknowns, settings_.objective, settings_.sigma, false);
    std::vector<std::set<std::size_t>> badVle(setups_.size()), badOther(setups_.size());
    std::vector<double> r;
    for (std::size_t b = 0; b < prob.blocks().size(); ++b) {
      if (prob.residualsOf(b, r) && finiteAll(r)) continue;
      const Block& blk = prob.blocks()[b];
      const Setup& s = setups_[blk.setup];
      if (s.bank == Databank::VLE) {
        badVle[blk.setup].insert(blk.point);
        notes_.push_back(std::string(modelName(model_)) + ": " + drs_.groups[s.group].name + " row " +
                         std::to_string(s.vle[blk.point].row) +
                         " is left out: its bubble point does not converge");
      } else {
        badOther[blk.setup].insert(blk.point);
        notes_.push_back(std::string(modelName(model_)) + ": " + drs_.groups[s.group].name + " row " +
                         std::to_string(blk.point + 1) + " is left out: the model cannot be evaluated there");
      }
    }
    std::vector<Setup> kept;
    for (std::size_t si = 0; si < setups_.size(); ++si) {
      Setup s = setups_[si];
      std::vector<VleRow> v;
      for (std::size_t k = 0; k < s.vle.size(); ++k)
        if (!badVle[si].count(k)) v.push_back(s.vle[k]);
      s.vle = v;
      auto filter = [&](auto& list) {
        std::decay_t<decltype(list)> out;
        for (std::size_t k = 0; k < list.size(); ++k)
          if (!badOther[si].count(k)) out.push_back(list[k]);
        list = out;
      };
      filter(s.he);
      filter(s.act);
      filter(s.lle);
      if (s.vle.empty() && s.he.empty() && s.act.empty() && s.lle.empty()) {
        r_.groups[s.result].used = false;
        r_.groups[s.result].reason = "the model cannot be evaluated at any of its rows";
        continue;
      }
      kept.push_back(std::move(s));
    }
    setups_ = std::move(kept);
    std::vector<bool> reached(params_.size(), false);
    for (const Setup& s : setups_)
      for (const Slot& sl : s.slots) reached[static_cast<std::size_t>(sl.param)] = true;
    for (std::size_t k = 0; k < params_.size(); ++k) {
      if (free_[k] && !reached[k]) {
        free_[k] = false;
        reason_[k] = "no data group holds the pair " + pairText(params_[k].i, params_[k].j);
      }
    }
  }

  /// Levenberg-Marquardt on the problem; the points' unknowns are eliminated first (Schur complement).
  static bool minimise(Problem& prob, std::vector<double>& values, double tolerance, int iterations, int threads,
                       ceres::Solver::Summary& summary) {
    ceres::Solver::Options o;
    o.num_threads = std::clamp(threads, 1, 64);
    o.max_num_iterations = iterations;
    o.function_tolerance = tolerance;
    o.gradient_tolerance = tolerance * 1e-2;
    o.parameter_tolerance = tolerance;
    o.logging_type = ceres::SILENT;
    o.minimizer_progress_to_stdout = false;
    if (!prob.pointBlocks().empty()) {
      o.linear_solver_type = ceres::DENSE_SCHUR;
      auto ordering = std::make_shared<ceres::ParameterBlockOrdering>();
      for (double* z : prob.pointBlocks()) ordering->AddElementToGroup(z, 0);
      for (std::size_t k = 0; k < values.size(); ++k)
        if (prob.ceres().HasParameterBlock(&values[k])) ordering->AddElementToGroup(&values[k], 1);
      o.linear_solver_ordering = ordering;
    } else {
      o.linear_solver_type = ceres::DENSE_QR;
    }
    ceres::Solve(o, &prob.ceres(), &summary);
    return summary.IsSolutionUsable() && std::isfinite(summary.final_cost);
  }

  /// One start taken to a loose minimum.
  Minimum fromStart(int st) const {
    Minimum m;
    std::vector<double> values(params_.size(), 0.0);
    for (std::size_t k = 0; k < params_.size(); ++k) {
      if (!free_[k] || params_[k].element != 1) continue;
      // The start of the pair's first-listed order; the other order takes the second value.
      const auto [s0, s1] = startOf(model_, st);
      values[k] = params_[k].i < params_[k].j ? s0 : s1;
    }
    auto unknowns = startUnknowns(values);
    Problem prob(setups_, values, free_, unknowns, settings_.objective,
                 settings_.sigma, false);
    std::vector<double> res;
    for (std::size_t b = 0; b < prob.blocks().size(); ++b)
      if (!prob.residualsOf(b, res) || !finiteAll(res)) return m;
    ceres::Solver::Summary summary;
    if (!minimise(prob, values, 1e-6, 100, 1, summary)) return m;
    m.found = true;
    m.cost = summary.final_cost;
    m.values = std::move(values);
    m.unknowns = std::move(unknowns);
    return m;
  }

  void solve() {
    const int starts = std::clamp(settings_.starts, 1, 10);
    // The starts are independent problems: with more than one thread they run side by side (each
    // thread's exception reaches this thread through its future), and the best is taken in the order of
    // the starts, so that the result does not depend on the threads.
    std::vector<Minimum> found(static_cast<std::size_t>(starts));
    const int workers = std::clamp(settings_.threads, 1, starts);
    if (workers == 1) {
      for (int st = 0; st < starts; ++st) found[static_cast<std::size_t>(st)] = fromStart(st);
    } else {
      std::vector<std::future<void>> done;
      for (int w = 0; w < workers; ++w) {
        done.push_back(std::async(std::launch::async, [this, w, workers, starts, &found] {
          for (int st = w; st < starts; st += workers) found[static_cast<std::size_t>(st)] = fromStart(st);
        }));
      }
      for (auto& f : done) f.wait();
      for (auto& f : done) f.get();
    }
    r_.startsTried = starts;
    for (Minimum& m : found) {
      if (!m.found) continue;
      ++r_.startsConverged;
      // Every start is taken to a loose minimum; the best of them is then taken to a tight one.
      if (!best_.found || m.cost < best_.cost) best_ = std::move(m);
    }
    if (best_.found) {
      std::vector<double> values = best_.values;
      auto unknowns = best_.unknowns;
      Problem prob(setups_, values, free_, unknowns, settings_.objective, settings_.sigma, false);
      ceres::Solver::Summary summary;
      if (minimise(prob, values, 1e-12, 500, settings_.threads, summary) && summary.final_cost <= best_.cost) {
        best_.cost = summary.final_cost;
        best_.values = values;
        best_.unknowns = unknowns;
      }
    }
    if (!best_.found) r_.reason = "the fit did not converge from any of its " + std::to_string(starts) + " starts";
  }

  void describe() {
    values_ = best_.values;
    auto unknowns = best_.unknowns;
    Problem prob(setups_, values_, free_, unknowns, settings_.objective, settings_.sigma, false);
    // The Jacobian at the minimum, over the fitted parameters and then the points' unknowns.
    std::vector<std::size_t> fitted;
    ceres::Problem::EvaluateOptions eo;
    for (std::size_t k = 0; k < params_.size(); ++k)
      if (free_[k]) fitted.push_back(k), eo.parameter_blocks.push_back(&values_[k]);
    for (double* z : prob.pointBlocks()) eo.parameter_blocks.push_back(z);
    double cost = 0.0;
    ceres::CRSMatrix crs;
    const bool evaluated = prob.ceres().Evaluate(eo, &cost, nullptr, nullptr, &crs);
    const int np = static_cast<int>(fitted.size());
    std::optional<Eigen::MatrixXd> cov;
    if (evaluated) cov = covariance(crs, np, prob.pointSizes());
    r_.fitted = true;
    r_.objective = 2.0 * cost;
    int unknownCount = 0;
    for (int n : prob.pointSizes()) unknownCount += n;
    r_.residuals = crs.num_rows;
    r_.dof = r_.residuals - np - unknownCount;
    for (std::size_t k = 0; k < params_.size(); ++k) {
      ParameterResult pr = parameterResult(k);
      pr.value = std::isfinite(values_[k]) ? values_[k] : 0.0;
      pr.fitted = free_[k];
      pr.reason = reason_[k];
      r_.parameters.push_back(pr);
    }
    if (cov) {
      for (int a = 0; a < np; ++a) {
        const double v = (*cov)(a, a);
        if (v >= 0.0 && std::isfinite(v)) r_.parameters[fitted[static_cast<std::size_t>(a)]].stderr_ = std::sqrt(v);
      }
      r_.correlation.assign(static_cast<std::size_t>(np), std::vector<double>(static_cast<std::size_t>(np), 0.0));
      for (int a = 0; a < np; ++a)
        for (int b = 0; b < np; ++b) {
          const double d = std::sqrt((*cov)(a, a) * (*cov)(b, b));
          const double c = d > 0.0 ? (*cov)(a, b) / d : (a == b ? 1.0 : 0.0);
          r_.correlation[a][b] = std::isfinite(c) ? std::clamp(c, -1.0, 1.0) : 0.0;
        }
    } else if (np > 0) {
      notes_.push_back(std::string(modelName(model_)) +
                       ": the Jacobian at the minimum is singular; no standard errors are given");
    }
    pointResults(prob);
  }

  /// The inverse of J^T J over the parameters, the points' unknowns eliminated block by block (the
  /// Schur complement); nothing when it is singular.
  static std::optional<Eigen::MatrixXd> covariance(const ceres::CRSMatrix& crs, int np, const std::vector<int>& sizes) {
    if (np == 0) return std::nullopt;
    Eigen::SparseMatrix<double, Eigen::RowMajor> j(crs.num_rows, crs.num_cols);
    std::vector<Eigen::Triplet<double>> t;
    for (int row = 0; row < crs.num_rows; ++row)
      for (int q = crs.rows[row]; q < crs.rows[row + 1]; ++q) t.emplace_back(row, crs.cols[q], crs.values[q]);
    j.setFromTriplets(t.begin(), t.end());
    const Eigen::SparseMatrix<double> jc(j);
    const Eigen::SparseMatrix<double> h = (jc.transpose() * jc).pruned();
    const Eigen::MatrixXd hpp = Eigen::MatrixXd(h.topLeftCorner(np, np));
    Eigen::MatrixXd s = hpp;
    int offset = np;
    for (int n : sizes) {
      const Eigen::MatrixXd hzz = Eigen::MatrixXd(h.block(offset, offset, n, n));
      const Eigen::MatrixXd hpz = Eigen::MatrixXd(h.block(0, offset, np, n));
      Eigen::FullPivLU<Eigen::MatrixXd> lu(hzz);
      if (!lu.isInvertible()) return std::nullopt;
      s -= hpz * lu.solve(hpz.transpose());
      offset += n;
    }
    s = 0.5 * (s + s.transpose());
    // Scaled to unit diagonal first: a_ij is dimensionless, b_ij in K, so that S itself spans many
    // orders of magnitude where its correlation matrix does not.
    const Eigen::VectorXd d = s.diagonal();
    if (!(d.minCoeff() > 0.0)) return std::nullopt;
    const Eigen::VectorXd inv_sqrt = d.cwiseSqrt().cwiseInverse();
    const Eigen::MatrixXd c = inv_sqrt.asDiagonal() * s * inv_sqrt.asDiagonal();
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(c);
    if (es.info() != Eigen::Success) return std::nullopt;
    const auto ev = es.eigenvalues();
    if (!(ev(0) > 1e-13 * ev(ev.size() - 1))) return std::nullopt;
    Eigen::MatrixXd inv = inv_sqrt.asDiagonal() *
                          (es.eigenvectors() * ev.cwiseInverse().asDiagonal() * es.eigenvectors().transpose()) *
                          inv_sqrt.asDiagonal();
    if (!inv.allFinite()) return std::nullopt;
    return inv;
  }

  void pointResults(Problem& prob) {
    std::vector<double> res;
    std::size_t u = 0;
    std::vector<std::vector<double>> scaled(setups_.size());
    // Max scaled residual of every block, in the order the problem holds them.
    std::map<std::pair<std::size_t, std::size_t>, double> maxRes;
    std::map<std::size_t, std::size_t> vleBase;
    for (std::size_t b = 0; b < prob.blocks().size(); ++b) {
      const Block& blk = prob.blocks()[b];
      double m = 0.0;
      if (prob.residualsOf(b, res))
        for (double v : res) m = std::max(m, std::fabs(v));
      maxRes[{blk.setup, b}] = std::isfinite(m) ? m : 0.0;
    }
    std::size_t b = 0;
    for (std::size_t si = 0; si < setups_.size(); ++si) {
      const Setup& s = setups_[si];
      GroupResult& gr = r_.groups[s.result];
      const Interaction<double> in = interactionOf(s.slots, values_);
      const int n = s.gc.n;
      std::vector<double> dT, dP, dHe, dG, dX;
      std::vector<std::vector<double>> dY(static_cast<std::size_t>(n));
      for (const VleRow& v : s.vle) {
        PointResult pt;
        pt.row = v.row;
        pt.maxScaledResidual = maxRes[{si, b++}];
        const double* z = settings_.objective == Objective::ml ? prob.pointBlocks()[u] : nullptr;
        ++u;
        Vec<double> x{}, y{};
        double t = 0.0, p = 0.0;
        bool ok = true;
        double last = 1.0;
        for (int i = 0; i < n - 1; ++i) x[i] = z ? z[1 + i] : *v.x[i], last -= x[i];
        x[n - 1] = last;
        if (z || s.isothermal) {
          t = z ? z[0] : *v.t;
          ok = bubblePressure(s.gc, in, t, x, p, y);
        } else {
          p = *v.p;
          ok = bubbleTemperature(s.gc, in, p, x, v.t ? *v.t : 350.0, t, y);
        }
        pt.measured["T"] = num(v.t);
        pt.measured["P"] = num(v.p);
        for (int i = 0; i < n - 1; ++i) pt.measured["x" + std::to_string(i + 1)] = num(v.x[i]);
        for (int i = 0; i < n - 1; ++i) pt.measured["y" + std::to_string(i + 1)] = num(v.y[i]);
        pt.calculated["T"] = ok ? num(t) : json(nullptr);
        pt.calculated["P"] = ok ? num(p) : json(nullptr);
        for (int i = 0; i < n - 1; ++i) pt.calculated["x" + std::to_string(i + 1)] = num(x[i]);
        for (int i = 0; i < n - 1; ++i) pt.calculated["y" + std::to_string(i + 1)] = ok ? num(y[i]) : json(nullptr);
        if (ok) {
          if (v.t) dT.push_back(*v.t - t);
          if (v.p) dP.push_back(100.0 * (*v.p - p) / *v.p);
          for (int i = 0; i < n - 1; ++i)
            if (v.y[i]) dY[i].push_back(*v.y[i] - y[i]);
        }
        gr.points.push_back(pt);
      }
      for (const HeCost& h : s.he) {
        PointResult pt;
        pt.row = h.row;
        pt.maxScaledResidual = maxRes[{si, b++}];
        Vec<double> x{};
        x[0] = h.x[0], x[1] = h.x[1];
        const double he = excessEnthalpy(s.gc, in, h.t, x);
        pt.measured = {{"T", h.t}, {"x1", h.x[0]}, {"HE", h.he}};
        pt.calculated = {{"T", h.t}, {"x1", h.x[0]}, {"HE", num(he)}};
        if (std::isfinite(he)) dHe.push_back(h.he - he);
        gr.points.push_back(pt);
      }
      for (const ActCost& a : s.act) {
        PointResult pt;
        pt.row = a.row;
        pt.maxScaledResidual = maxRes[{si, b++}];
        Vec<double> x{}, lng{};
        x[a.solvent] = 1.0;
        lnGamma(s.gc, in, a.t, x, lng);
        pt.extra = {{"solute", gr.components[a.solute]}, {"solvent", gr.components[a.solvent]}};
        pt.measured = {{"T", a.t}, {"ln_gamma_inf", a.lnGammaInf}};
        pt.calculated = {{"T", a.t}, {"ln_gamma_inf", num(lng[a.solute])}};
        if (std::isfinite(lng[a.solute])) dG.push_back(a.lnGammaInf - lng[a.solute]);
        gr.points.push_back(pt);
      }
      for (const LleCost& l : s.lle) {
        PointResult pt;
        pt.row = l.row;
        pt.maxScaledResidual = maxRes[{si, b++}];
        pt.measured = {{"T", l.t}, {"x_I", {l.x1[0], l.x1[1]}}, {"x_II", {l.x2[0], l.x2[1]}}};
        const auto tie = tieLine(s.gc, in, l.t, l.x1[0], l.x2[0]);
        pt.calculated["T"] = l.t;
        if (tie) {
          pt.calculated["x_I"] = {tie->first, 1.0 - tie->first};
          pt.calculated["x_II"] = {tie->second, 1.0 - tie->second};
          dX.push_back(l.x1[0] - tie->first);
          dX.push_back(l.x2[0] - tie->second);
        } else {
          pt.calculated["x_I"] = nullptr;
          pt.calculated["x_II"] = nullptr;
          notes_.push_back(std::string(modelName(model_)) + ": " + gr.name + " row " + std::to_string(l.row) +
                           ": the model gives no tie line near the measured one");
        }
        gr.points.push_back(pt);
      }
      addDeviation(gr.deviations, "T", dT, "K");
      addDeviation(gr.deviations, "P", dP, "%");
      for (int i = 0; i < n - 1; ++i) addDeviation(gr.deviations, "y" + std::to_string(i + 1), dY[i], "mole fraction");
      addDeviation(gr.deviations, "HE", dHe, "J/mol");
      addDeviation(gr.deviations, "ln_gamma_inf", dG, "");
      addDeviation(gr.deviations, "x", dX, "mole fraction");
      r_.points += static_cast<int>(gr.points.size());
      curves(s, in, gr);
    }
  }

  /// The model's curves of a binary VLE or HE group, one per fixed value, x1 from 0 to 1 in 51 steps.
  void curves(const Setup& s, const Interaction<double>& in, GroupResult& gr) {
    if (s.gc.n != 2) return;
    auto distinct = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      std::vector<double> out;
      for (double d : v)
        if (out.empty() || std::fabs(d - out.back()) > 1e-6 * std::fabs(d)) out.push_back(d);
      if (out.size() > 10) out.resize(10);
      return out;
    };
    if (s.bank == Databank::VLE) {
      std::vector<double> fixed;
      for (const VleRow& v : s.vle) {
        if (s.isothermal) fixed.push_back(*v.t);
        else if (v.p) fixed.push_back(*v.p);
      }
      for (double f : distinct(fixed)) {
        json c;
        c["fixed"] = {{"quantity", s.isothermal ? "T" : "P"}, {"value", f}};
        json xs = json::array(), ys = json::array(), zs = json::array();
        double guess = 0.0;
        for (int k = 0; k <= 50; ++k) {
          const double x1 = k / 50.0;
          Vec<double> x{}, y{};
          x[0] = x1, x[1] = 1.0 - x1;
          double v = 0.0;
          bool ok;
          if (s.isothermal) {
            ok = bubblePressure(s.gc, in, f, x, v, y);
          } else {
            if (guess == 0.0) guess = boilingGuess(s.gc, f, x.data());
            ok = bubbleTemperature(s.gc, in, f, x, guess, v, y);
            if (ok) guess = v;
          }
          ok = ok && std::isfinite(v) && std::isfinite(y[0]);
          xs.push_back(x1);
          ys.push_back(ok ? json(y[0]) : json(nullptr));
          zs.push_back(ok ? json(v) : json(nullptr));
        }
        c["x1"] = xs;
        c["y1"] = ys;
        c[s.isothermal ? "P" : "T"] = zs;
        gr.curves.push_back(c);
      }
    } else if (s.bank == Databank::HE) {
      std::vector<double> fixed;
      for (const HeCost& h : s.he) fixed.push_back(h.t);
      for (double f : distinct(fixed)) {
        json c;
        c["fixed"] = {{"quantity", "T"}, {"value", f}};
        json xs = json::array(), hs = json::array();
        for (int k = 0; k <= 50; ++k) {
          Vec<double> x{};
          x[0] = k / 50.0, x[1] = 1.0 - k / 50.0;
          xs.push_back(x[0]);
          hs.push_back(num(excessEnthalpy(s.gc, in, f, x)));
        }
        c["x1"] = xs;
        c["HE"] = hs;
        gr.curves.push_back(c);
      }
    }
  }

  const report::DrsFile& drs_;
  const FitInput& in_;
  const Settings& settings_;
  Model model_;
  std::vector<std::string>& notes_;
  ModelResult r_;
  std::vector<std::size_t> groups_;
  std::vector<BiParameter> params_;
  std::vector<double> values_;
  std::vector<bool> free_;
  std::vector<std::string> reason_;
  std::vector<Setup> setups_;
  Minimum best_;
};

}  // namespace

FitRun runFit(const std::string& fileName, std::string_view text, const Settings& settings) {
  FitRun run;
  run.file = fileName;
  run.settings = settings;
  report::DrsFile drs;
  FitInput in;
  try {
    drs = report::readDrs(text);
    in = readFitInput(text);
  } catch (const report::ReadError& e) {
    throw FileError(e.line(), e.what());
  }
  run.notes.insert(run.notes.end(), in.notes.begin(), in.notes.end());
  for (const BiParameter& p : in.parameters) {
    if (!drs.component(p.i) || !drs.component(p.j))
      throw FileError(p.line, "BIPARAMETER " + std::to_string(p.number) + " names a component the COMPONENTS paragraph does not list");
  }
  // The models: those asked for, else those of the PROPERTIES line, else all three.
  struct Wanted {
    Model model;
    std::string property;
  };
  std::vector<Wanted> wanted;
  if (!settings.models.empty()) {
    for (Model m : settings.models) {
      std::string prop = propertyName(m);
      for (const std::string& p : in.properties)
        if (p.substr(0, 4) == std::string(propertyName(m)).substr(0, 4)) prop = p;
      wanted.push_back({m, prop});
    }
  } else if (!in.properties.empty()) {
    for (const std::string& p : in.properties) {
      const std::string head = p.substr(0, 4);
      Model m;
      if (head == "WILS") m = Model::wilson;
      else if (head == "NRTL") m = Model::nrtl;
      else if (head == "UNIQ") m = Model::uniquac;
      else throw FileError(in.propertiesLine, "property " + p.substr(0, 24) + " is not WILS-RK, NRTL-RK or UNIQ-RK");
      wanted.push_back({m, p});
    }
  } else {
    run.notes.push_back("the file has no PROPERTIES line: WILSON, NRTL and UNIQUAC are fitted");
    for (Model m : {Model::wilson, Model::nrtl, Model::uniquac}) wanted.push_back({m, propertyName(m)});
  }
  // The data groups: those asked for, else those of the CASE paragraph, else all.
  std::vector<std::size_t> groups;
  auto find = [&](const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < drs.groups.size(); ++k)
      if (drs.groups[k].name == name) return k;
    return std::nullopt;
  };
  if (!settings.groups.empty()) {
    for (const std::string& name : settings.groups) {
      auto k = find(name);
      if (!k) throw FileError(0, "the file has no data group " + name.substr(0, 24));
      if (std::find(groups.begin(), groups.end(), *k) == groups.end()) groups.push_back(*k);
    }
  } else if (in.hasCase && !in.caseGroups.empty()) {
    for (const std::string& name : in.caseGroups) {
      auto k = find(name);
      if (!k) {
        run.notes.push_back("the CASE paragraph names data group " + name.substr(0, 24) + ", which the file does not hold");
        continue;
      }
      if (std::find(groups.begin(), groups.end(), *k) == groups.end()) groups.push_back(*k);
    }
  } else {
    run.notes.push_back("the file has no CASE paragraph: every data group is used that the models can use");
    for (std::size_t k = 0; k < drs.groups.size(); ++k) groups.push_back(k);
  }
  if (!in.hasParameters) run.notes.push_back("the file has no PARAMETERS paragraph: every pair of its components is fitted");
  for (const Wanted& w : wanted) {
    const bool rk = settings.idealVapour ? !*settings.idealVapour
                                         : w.property.size() >= 3 && w.property.substr(w.property.size() - 3) == "-RK";
    ModelFit fit(drs, in, settings, w.model, rk, w.property, groups, run.notes);
    run.models.push_back(fit.run());
  }
  return run;
}

}  // namespace tavril::fit
