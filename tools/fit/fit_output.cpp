// The fit's results for people (console), for scripts (JSON) and for spreadsheets (CSV).
#include <cmath>
#include <cstdio>
#include <sstream>

#include "fit.h"

namespace tavril::fit {

namespace {

using json = nlohmann::ordered_json;

json num(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

std::string fmt(const char* f, double v) {
  if (!std::isfinite(v)) return "-";
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

std::string vapourOf(const Settings& s, const FitRun& run) {
  if (s.idealVapour) return *s.idealVapour ? "ideal" : "rk";
  if (!run.models.empty()) return run.models.front().redlichKwong ? "rk" : "ideal";
  return "rk";
}

}  // namespace

json toJson(const FitRun& run) {
  const Settings& s = run.settings;
  json j;
  j["file"] = run.file;
  j["settings"] = {{"objective", s.objective == Objective::ml ? "ml" : "bubble"},
                   {"vapour", vapourOf(s, run)},
                   {"alpha", num(s.alpha)},
                   {"starts", s.starts},
                   {"sigma",
                    {{"T", num(s.sigma.t)},
                     {"P_percent", num(s.sigma.pPercent)},
                     {"x", num(s.sigma.x)},
                     {"y", num(s.sigma.y)},
                     {"HE_percent", num(100.0 * s.sigma.heRelative)},
                     {"HE_absolute", num(s.sigma.heAbsolute)},
                     {"ln_gamma_inf", num(s.sigma.lnGammaInf)},
                     {"LLE_x", num(s.sigma.lle)}}}};
  j["notes"] = run.notes;
  json models = json::array();
  for (const ModelResult& m : run.models) {
    json jm;
    jm["model"] = modelName(m.model);
    jm["property"] = m.property;
    jm["vapour"] = m.redlichKwong ? "rk" : "ideal";
    jm["fitted"] = m.fitted;
    jm["reason"] = m.fitted ? json(nullptr) : json(m.reason);
    jm["objective"] = {{"kind", s.objective == Objective::ml ? "ml" : "bubble"},
                       {"value", m.fitted ? num(m.objective) : json(nullptr)},
                       {"points", m.points},
                       {"residuals", m.residuals},
                       {"dof", m.dof}};
    jm["starts"] = {{"tried", m.startsTried}, {"converged", m.startsConverged}};
    json ps = json::array();
    for (const ParameterResult& p : m.parameters) {
      ps.push_back({{"number", p.number},
                    {"i", p.i},
                    {"j", p.j},
                    {"names", {p.nameI, p.nameJ}},
                    {"element", p.element},
                    {"value", num(p.value)},
                    {"stderr", p.stderr_ ? num(*p.stderr_) : json(nullptr)},
                    {"fitted", p.fitted},
                    {"reason", p.fitted ? json(nullptr) : json(p.reason)}});
    }
    jm["parameters"] = ps;
    json corr = json::array();
    for (const auto& row : m.correlation) {
      json r = json::array();
      for (double v : row) r.push_back(num(v));
      corr.push_back(r);
    }
    jm["correlation"] = corr;
    json gs = json::array();
    for (const GroupResult& g : m.groups) {
      json jg;
      jg["name"] = g.name;
      jg["kind"] = g.kind;
      jg["components"] = g.components;
      jg["used"] = g.used;
      jg["reason"] = g.used ? json(nullptr) : json(g.reason);
      json dev = json::object();
      for (const Deviation& d : g.deviations)
        dev[d.key] = {{"mean_abs", num(d.meanAbs)}, {"max_abs", num(d.maxAbs)}, {"unit", d.unit}};
      jg["deviations"] = dev;
      json pts = json::array();
      for (const PointResult& p : g.points) {
        json jp;
        jp["row"] = p.row;
        for (auto it = p.extra.begin(); it != p.extra.end(); ++it) jp[it.key()] = it.value();
        jp["measured"] = p.measured;
        jp["calculated"] = p.calculated;
        jp["max_scaled_residual"] = num(p.maxScaledResidual);
        pts.push_back(jp);
      }
      jg["points"] = pts;
      jg["curves"] = g.curves;
      gs.push_back(jg);
    }
    jm["groups"] = gs;
    models.push_back(jm);
  }
  j["models"] = models;
  return j;
}

std::string consoleText(const FitRun& run) {
  std::ostringstream o;
  const Settings& s = run.settings;
  const char* objective = s.objective == Objective::ml ? "ml" : "bubble";
  o << "tavril-fit: " << run.file << "\n";
  for (const std::string& n : run.notes) o << "note: " << n << "\n";
  for (const ModelResult& m : run.models) {
    o << "\n" << modelName(m.model) << " (" << m.property << ", "
      << (m.redlichKwong ? "Redlich-Kwong vapour" : "ideal vapour") << "), objective " << objective << "\n";
    if (!m.fitted) {
      o << "  not fitted: " << m.reason << "\n";
    } else {
      o << "  objective at the minimum " << fmt("%.10g", m.objective) << "; " << m.points << " points, " << m.residuals
        << " residuals, " << m.dof << " degrees of freedom; best of " << m.startsTried << " starts ("
        << m.startsConverged << " converged)\n";
    }
    if (!m.parameters.empty()) {
      o << "  parameters (element 1: a_ij, element 2: b_ij in K)\n";
      char line[256];
      std::snprintf(line, sizeof line, "  %5s %-7s %-4s %-4s %-34s %2s %14s %12s\n", "No", "model", "i", "j", "names", "el",
                    "value", "std. error");
      o << line;
      for (const ParameterResult& p : m.parameters) {
        const std::string names = p.nameI + " / " + p.nameJ;
        std::snprintf(line, sizeof line, "  %5d %-7s %-4s %-4s %-34s %2d ", p.number, parameterName(m.model), p.i.c_str(),
                      p.j.c_str(), names.substr(0, 34).c_str(), p.element);
        o << line;
        if (p.fitted) {
          std::snprintf(line, sizeof line, "%14s %12s\n", fmt("%.6g", p.value).c_str(),
                        p.stderr_ ? fmt("%.3g", *p.stderr_).c_str() : "-");
          o << line;
        } else {
          o << "not fitted: " << p.reason << "\n";
        }
      }
    }
    if (!m.groups.empty()) o << "  data groups\n";
    for (const GroupResult& g : m.groups) {
      o << "    " << g.name << " (" << g.kind;
      for (const std::string& c : g.components) o << " " << c;
      o << ")";
      if (!g.used) {
        o << ": not used: " << g.reason << "\n";
        continue;
      }
      o << ": " << g.points.size() << (g.points.size() == 1 ? " point" : " points") << "\n";
      for (const Deviation& d : g.deviations) {
        const std::string unit = d.unit == "mole fraction" || d.unit.empty() ? "" : " " + d.unit;
        const std::string label = d.key == "ln_gamma_inf" ? "ln gamma at infinite dilution"
                                  : d.key == "x"          ? "LLE mole fraction"
                                                          : d.key;
        o << "      " << label << " deviation: mean " << fmt("%.4g", d.meanAbs) << unit << ", largest "
          << fmt("%.4g", d.maxAbs) << unit << "\n";
      }
      std::vector<const PointResult*> order;
      for (const PointResult& p : g.points) order.push_back(&p);
      std::stable_sort(order.begin(), order.end(), [](const PointResult* a, const PointResult* b) {
        return a->maxScaledResidual > b->maxScaledResidual;
      });
      if (order.size() > 3) order.resize(3);
      if (!order.empty()) {
        o << "      largest scaled residuals:";
        for (std::size_t k = 0; k < order.size(); ++k)
          o << (k ? "," : "") << " row " << order[k]->row << " (" << fmt("%.3g", order[k]->maxScaledResidual) << ")";
        o << "\n";
      }
    }
    if (m.fitted && m.correlation.size() > 1) {
      o << "  correlation of the fitted parameters (by number)\n";
      std::vector<int> numbers;
      for (const ParameterResult& p : m.parameters)
        if (p.fitted) numbers.push_back(p.number);
      o << "  " << std::string(6, ' ');
      char cell[32];
      for (int n : numbers) std::snprintf(cell, sizeof cell, " %7d", n), o << cell;
      o << "\n";
      for (std::size_t a = 0; a < m.correlation.size(); ++a) {
        std::snprintf(cell, sizeof cell, "  %6d", numbers[a]);
        o << cell;
        for (double v : m.correlation[a]) std::snprintf(cell, sizeof cell, " %7.4f", std::fabs(v) < 5e-5 ? 0.0 : v), o << cell;
        o << "\n";
      }
    }
  }
  return o.str();
}

std::string csvText(const FitRun& run) {
  auto field = [](const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  std::ostringstream o;
  o << "model,property,number,i,j,name_i,name_j,element,value,stderr,fitted,reason\n";
  for (const ModelResult& m : run.models) {
    for (const ParameterResult& p : m.parameters) {
      o << modelName(m.model) << "," << field(m.property) << "," << p.number << "," << field(p.i) << "," << field(p.j)
        << "," << field(p.nameI) << "," << field(p.nameJ) << "," << p.element << "," << fmt("%.17g", p.value) << ","
        << (p.stderr_ ? fmt("%.17g", *p.stderr_) : "") << "," << (p.fitted ? "yes" : "no") << ","
        << field(p.fitted ? "" : p.reason) << "\n";
    }
  }
  return o.str();
}

}  // namespace tavril::fit
