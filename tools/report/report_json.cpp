// The report model and its JSON form.
#include <algorithm>
#include <cmath>

#include "drs_reader.h"
#include "report.h"

namespace tavril::report {

using nlohmann::json;

namespace {

/// A number, or null where it has no finite value: JSON has no NaN, and the report never shows one.
json num(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
json num(const std::optional<double>& v) { return v ? num(*v) : json(nullptr); }

json reasonOf(const Outcome& o) { return o.computed ? json(nullptr) : json(o.reason); }
json passOf(const Outcome& o) { return o.computed ? json(o.pass) : json(nullptr); }

json areaJson(const AreaTest& a) {
  json j = {{"method", a.method}, {"computed", a.computed}, {"reason", reasonOf(a)}, {"points", a.points}};
  j["D"] = a.computed ? num(a.d) : json(nullptr);
  j["J"] = a.computed ? num(a.j) : json(nullptr);
  j["A_plus"] = a.computed ? num(a.areaAbove) : json(nullptr);
  j["A_minus"] = a.computed ? num(a.areaBelow) : json(nullptr);
  j["T_min"] = a.computed && a.j ? num(a.tMin) : json(nullptr);
  j["T_max"] = a.computed && a.j ? num(a.tMax) : json(nullptr);
  j["theta"] = a.computed && a.j ? num(a.theta) : json(nullptr);
  j["boiling_range"] = a.computed && a.j ? json(a.boilingRange) : json(nullptr);
  j["applicable"] = a.applicable;
  j["x1_range"] = a.points >= 3 ? json::array({num(a.xFirst), num(a.xLast)}) : json(nullptr);
  j["ends_from_expansion"] = a.computed && a.extrapolated;
  j["pass"] = passOf(a);
  return j;
}

json pointJson(const PointTest& p) {
  json j = {{"method", "Van Ness-Byer-Gibbs"}, {"computed", p.computed}, {"reason", reasonOf(p)}};
  j["mean_abs_dy"] = p.computed ? num(p.meanAbsDy) : json(nullptr);
  j["max_abs_dy"] = p.computed ? num(p.maxAbsDy) : json(nullptr);
  json parameters = json::array();
  if (p.computed) {
    for (double a : p.parameters) parameters.push_back(num(a));
  }
  j["parameters"] = parameters;
  j["fitted"] = p.computed ? json(p.fittedQuantity) : json(nullptr);
  j["rms_residual"] = p.computed ? num(p.rmsResidual) : json(nullptr);
  j["residual_unit"] = p.computed ? json(p.fittedQuantity == "T" ? "K" : "Pa") : json(nullptr);
  j["mean_abs_dp_percent"] = p.computed ? num(p.meanAbsDpPercent) : json(nullptr);
  j["points"] = p.points;
  j["iterations"] = p.iterations;
  j["pass"] = passOf(p);
  return j;
}

json endPointsJson(const EndPointTest& e) {
  json points = json::array();
  for (const EndPoint& p : e.points) {
    const bool byTemperature = p.quantity == "T";
    points.push_back({{"line", p.line},
                      {"component", p.component},
                      {"x1", num(p.x1)},
                      {"quantity", p.quantity},
                      {"unit", byTemperature ? "K" : "Pa"},
                      {"measured", num(p.measured)},
                      {"calculated", num(p.calculated)},
                      {"deviation", p.calculated ? num(p.deviation) : json(nullptr)},
                      {"deviation_unit", byTemperature ? "K" : "%"},
                      {"pass", p.calculated ? json(p.pass) : json(nullptr)},
                      {"reason", p.calculated ? json(nullptr) : json(p.reason)}});
  }
  return {{"computed", e.computed}, {"reason", reasonOf(e)}, {"points", points}, {"pass", passOf(e)}};
}

json infiniteDilutionJson(const InfiniteDilutionTest& t) {
  json ends = json::array();
  for (const DiluteEnd& d : t.ends) {
    json act = json::array();
    for (const ActValue& a : d.act) {
      act.push_back({{"group", a.group}, {"line", a.line}, {"T", num(a.t)}, {"ln_gamma", num(a.lnGamma)}});
    }
    ends.push_back({{"component", d.component},
                    {"solvent", d.solvent},
                    {"ln_gamma_data", num(d.lnGammaData)},
                    {"x_data", d.lnGammaData ? num(d.xData) : json(nullptr)},
                    {"T_data", d.lnGammaData ? num(d.tData) : json(nullptr)},
                    {"ln_gamma_fit", num(d.lnGammaFit)},
                    {"act", act}});
  }
  json kojima = {{"I1", num(t.i1)}, {"I2", num(t.i2)},
                 {"pass", t.i1 && t.i2 ? json(*t.i1 < 30 && *t.i2 < 30) : json(nullptr)},
                 {"reason", t.i1 && t.i2 ? json(nullptr) : json(t.kojimaReason.empty() ? t.reason : t.kojimaReason)}};
  return {{"computed", t.computed}, {"reason", reasonOf(t)}, {"ends", ends}, {"kojima", kojima}};
}

json partJson(const QualityFactor::Part& p) {
  return {{"F", num(p.value)}, {"reason", p.value ? json(nullptr) : json(p.reason)}};
}

json qualityJson(const QualityFactor& q) {
  return {{"Q", q.computed ? num(q.q) : json(nullptr)},
          {"reason", q.computed ? json(nullptr) : json(q.reason)},
          {"parts", {{"pure", partJson(q.pure)}, {"herington", partJson(q.herington)}, {"van_ness", partJson(q.vanNess)},
                     {"infinite_dilution", partJson(q.infiniteDilution)}, {"point", partJson(q.point)}}}};
}

/// The smallest and largest value of a quantity over the rows, in the file's units, or null.
json rangeOf(const DataGroup& g, std::size_t column, const char* unit) {
  if (column == Columns::npos) return nullptr;
  std::optional<double> lo, hi;
  for (const DataRow& r : g.rows) {
    if (column >= r.cells.size() || !r.cells[column]) continue;
    const double v = *r.cells[column];
    lo = lo ? std::min(*lo, v) : v;
    hi = hi ? std::max(*hi, v) : v;
  }
  if (!lo) return nullptr;
  return {{"min", num(lo)}, {"max", num(hi)}, {"unit", unit}};
}

/// The fixed quantity of an isothermal or isobaric group: the mean over its points, in SI units.
json fixedJson(const DataGroup& g, const GroupTests& t) {
  (void)g;
  if (!t.fixedValue) return nullptr;
  const bool isobaric = t.kind == "isobaric";
  return {{"quantity", isobaric ? "P" : "T"}, {"mean", num(*t.fixedValue)}, {"unit", isobaric ? "Pa" : "K"}};
}

}  // namespace

Report buildReport(const std::string& fileName, std::string_view text) {
  Report r;
  r.fileName = decodedUtf8(fileName);
  r.file = readDrs(text);
  for (const DataGroup& g : r.file.groups) r.tests.push_back(runTests(r.file, g));
  return r;
}

json resultsJson(const Report& report) {
  json groups = json::array();
  for (std::size_t i = 0; i < report.file.groups.size(); ++i) {
    const DataGroup& g = report.file.groups[i];
    const GroupTests& t = report.tests[i];
    json components = json::array();
    for (const std::string& label : g.components) components.push_back(report.file.aliasOf(label));
    json tests = {{"applicable", t.applicable},
                  {"reason", t.applicable ? json(nullptr) : json(t.reason)},
                  {"area", areaJson(t.area)},
                  {"point", pointJson(t.point)},
                  {"endpoints", endPointsJson(t.endpoints)},
                  {"infinite_dilution", infiniteDilutionJson(t.infiniteDilution)},
                  {"quality", qualityJson(t.quality)}};
    if (!t.applicable) {
      for (const char* name : {"area", "point", "endpoints", "infinite_dilution"}) tests[name]["reason"] = t.reason;
    }
    groups.push_back({{"name", g.name},
                      {"databank", databankName(g.bank)},
                      {"line", g.line},
                      {"components", components},
                      {"labels", g.components},
                      {"kind", g.rows.empty() ? std::string("empty") : t.kind},
                      {"points", g.rows.size()},
                      {"temperature", rangeOf(g, g.columns.temperature, unitText(g.units.temperature))},
                      {"pressure", rangeOf(g, g.columns.pressure, unitText(g.units.pressure))},
                      {"description", g.description},
                      {"reference", g.reference},
                      {"verdict", t.verdict()},
                      {"fixed", fixedJson(g, t)},
                      {"notes", t.notes},
                      {"warnings", t.warnings},
                      {"tests", tests}});
  }
  json warnings = json::array();
  for (const Warning& w : report.file.warnings) warnings.push_back({{"line", w.line}, {"message", w.message}});
  for (std::size_t i = 0; i < report.file.groups.size(); ++i) {
    for (const std::string& w : report.tests[i].warnings) {
      warnings.push_back({{"line", report.file.groups[i].line}, {"group", report.file.groups[i].name}, {"message", w}});
    }
  }
  return {{"file", report.fileName}, {"groups", groups}, {"warnings", warnings}};
}

void checkFit(const Report& report, const json& fit) {
  auto fail = [](const std::string& what) { throw std::runtime_error(what); };
  if (!fit.is_object() || !fit.contains("models") || !fit["models"].is_array()) fail("not a fit's results: no \"models\" list");
  std::size_t m = 0;
  for (const json& model : fit["models"]) {
    ++m;
    const std::string where = "model " + std::to_string(m);
    if (!model.is_object() || !model.contains("model") || !model["model"].is_string()) fail(where + " has no \"model\" name");
    const std::string name = model["model"].get<std::string>();
    for (const char* list : {"parameters", "groups"}) {
      if (!model.contains(list) || !model[list].is_array()) fail("model " + chartText(name) + " has no \"" + list + "\" list");
    }
    for (const json& p : model["parameters"]) {
      if (!p.is_object()) fail("model " + chartText(name) + ": a parameter is not an object");
      for (const char* key : {"value", "stderr"}) {
        if (p.contains(key) && !p[key].is_null() && !p[key].is_number()) fail("model " + chartText(name) + ": a parameter's \"" + key + "\" is not a number");
      }
    }
    // The correlation is square over the fitted parameters, in their order; empty where it was not
    // computed.
    if (model.contains("correlation") && !model["correlation"].is_null()) {
      const json& r = model["correlation"];
      const auto fitted = static_cast<std::size_t>(std::count_if(model["parameters"].begin(), model["parameters"].end(),
                                                                 [](const json& p) { return fitFlag(p, "fitted", false); }));
      bool square = r.is_array() && (r.empty() || r.size() == fitted);
      for (std::size_t i = 0; square && i < r.size(); ++i) {
        square = r[i].is_array() && r[i].size() == r.size() &&
                 std::all_of(r[i].begin(), r[i].end(), [](const json& v) { return v.is_number() || v.is_null(); });
      }
      if (!square) {
        fail("model " + chartText(name) + ": \"correlation\" is not a square list of numbers over its " + std::to_string(fitted) +
             " fitted parameters");
      }
    }
    for (const json& g : model["groups"]) {
      if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) fail("model " + chartText(name) + ": a group has no \"name\"");
      const std::string group = g["name"].get<std::string>();
      const auto& groups = report.file.groups;
      const auto at = std::find_if(groups.begin(), groups.end(), [&](const DataGroup& d) { return d.name == group; });
      if (at == groups.end()) fail("model " + chartText(name) + ": data group " + chartText(group) + " is not in " + report.fileName);
      if (g.contains("components") && g["components"].is_array() && g["components"] != json(at->components)) {
        fail("model " + chartText(name) + ": data group " + chartText(group) + " has other components in " + report.fileName);
      }
      for (const char* list : {"points", "curves"}) {
        if (g.contains(list) && !g[list].is_array()) fail("model " + chartText(name) + ": \"" + list + "\" of " + chartText(group) + " is not a list");
      }
    }
  }
}

bool fitFlag(const json& object, const char* key, bool otherwise) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_boolean()) return otherwise;
  return object[key].get<bool>();
}

std::vector<std::pair<std::string, const json*>> fittedGroups(const Report& report, const std::string& group) {
  std::vector<std::pair<std::string, const json*>> out;
  if (!report.fit.is_object()) return out;
  for (const json& model : report.fit["models"]) {
    for (const json& g : model["groups"]) {
      if (g["name"] == group && fitFlag(g, "used", true)) out.emplace_back(model["model"].get<std::string>(), &g);
    }
  }
  return out;
}

std::string jsonText(const json& value, int indent) {
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

std::string scriptSafeJson(const json& value) {
  const std::string text = jsonText(value, -1);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // These characters stand only inside JSON strings, where a \u escape means the same.
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace tavril::report
