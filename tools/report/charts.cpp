// The report's charts as Vega-Lite chart specs: the program writes the data and a declarative
// chart spec; the library draws. Every layer that shows measured points has a name, and its marks are what
// the page counts when it checks what it drew.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "drs_reader.h"
#include "report.h"

namespace tavril::report {

using nlohmann::json;

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 270;

json num(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

/// A value with two decimals and its unit, as a series name ("25.00 °C").
std::string labelled(double v, const char* unit) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f ", v);
  return buf + std::string(unit);
}

/// A quantitative channel with a title; the scale leaves out zero unless asked.
/// Tick labels in decimal notation with the digits they need ("760", "0.25", "640000", not "760.000000"
/// or "6.4e+5"), thinned where they would overlap.
json ticks() { return {{"format", "~r"}, {"labelOverlap", "greedy"}, {"labelFlush", true}}; }

json axis(const std::string& field, const std::string& title, bool zero = false) {
  return {{"field", field}, {"type", "quantitative"}, {"title", title}, {"scale", {{"zero", zero}}}, {"axis", ticks()}};
}

json fractionAxis(const std::string& field, const std::string& title) {
  return {{"field", field}, {"type", "quantitative"}, {"title", title}, {"scale", {{"domain", {0, 1}}}}, {"axis", ticks()}};
}

json tooltipField(const std::string& field, const std::string& title, const char* format = nullptr) {
  json t = {{"field", field}, {"type", "quantitative"}, {"title", title}};
  if (format != nullptr) t["format"] = format;
  return t;
}

/// A layer of measured points, one mark per value; `name` is the series the page counts.
json pointLayer(const std::string& name, const json& values, json x, json y, const std::string& legend, json tooltip) {
  return {{"name", name},
          {"data", {{"values", values}}},
          {"mark", {{"type", "point"}, {"filled", true}, {"size", 40}}},
          {"encoding", {{"x", std::move(x)}, {"y", std::move(y)}, {"color", {{"datum", legend}}},
                        {"tooltip", std::move(tooltip)}}}};
}

/// A line through the same values (drawn under the points).
json lineLayer(const json& values, const std::string& x, const std::string& y, const std::string& legend,
               bool dashed = false, const std::string& orderField = "") {
  json mark = {{"type", "line"}, {"strokeWidth", dashed ? 1.5 : 1.0}};
  if (dashed) mark["strokeDash"] = {5, 4};
  json encoding = {{"x", {{"field", x}, {"type", "quantitative"}}},
                   {"y", {{"field", y}, {"type", "quantitative"}}},
                   {"color", {{"datum", legend}}}};
  if (!orderField.empty()) encoding["order"] = {{"field", orderField}, {"type", "quantitative"}};
  return {{"data", {{"values", values}}}, {"mark", mark}, {"encoding", encoding}};
}

json layered(const std::string& title, json layers) {
  return {{"$schema", "https://vega.github.io/schema/vega-lite/v6.json"},
          {"title", title},
          {"width", kWidth},
          {"height", kHeight},
          {"layer", std::move(layers)},
          {"config", {{"legend", {{"orient", "bottom"}, {"title", nullptr}}}}}};
}

struct Chart {
  std::string title;
  std::vector<std::string> series;
  json spec;
};

std::string tLabel(const DataGroup& g) { return std::string("T / ") + unitText(g.units.temperature); }
std::string pLabel(const DataGroup& g) { return std::string("P / ") + unitText(g.units.pressure); }

/// A cell in the file's units, or nothing.
std::optional<double> cellOf(const DataRow& r, std::size_t column) {
  return column < r.cells.size() ? r.cells[column] : std::nullopt;
}

double fractionOf(const DataGroup& g, double v) { return g.molePercent ? v / 100.0 : v; }

/// A value of a fit's JSON as a number in the group's units (T: K to the group's; P: Pa to the group's),
/// or null.
json fitValue(const json& v, const DataGroup& g, char quantity) {
  if (!v.is_number()) return nullptr;
  const double x = v.get<double>();
  if (quantity == 'T') return num(fromKelvin(x, g.units.temperature));
  if (quantity == 'P') return num(fromPascal(x, g.units.pressure));
  return num(x);
}

/// The model curves of a group as tables {x1, y1, level}: one per curve of each fitted model.
struct ModelCurve {
  std::string model;
  json values;
};
std::vector<ModelCurve> modelCurves(const Report& report, const DataGroup& g, const std::string& levelName,
                                    const std::string& valueKey) {
  std::vector<ModelCurve> out;
  for (const auto& [model, fg] : fittedGroups(report, g.name)) {
    if (!fg->contains("curves") || !(*fg)["curves"].is_array()) continue;
    for (const json& curve : (*fg)["curves"]) {
      if (!curve.is_object() || !curve.contains("x1") || !curve["x1"].is_array()) continue;
      const json& x1 = curve["x1"];
      const json empty = json::array();
      const json& y1 = curve.contains("y1") && curve["y1"].is_array() ? curve["y1"] : empty;
      const json& v = curve.contains(valueKey) && curve[valueKey].is_array() ? curve[valueKey] : empty;
      json values = json::array();
      for (std::size_t i = 0; i < x1.size(); ++i) {
        values.push_back({{"x1", fitValue(x1[i], g, 'x')},
                          {"y1", i < y1.size() ? fitValue(y1[i], g, 'x') : json(nullptr)},
                          {levelName, i < v.size() ? fitValue(v[i], g, valueKey == "HE" ? 'H' : valueKey[0]) : json(nullptr)}});
      }
      out.push_back({model, std::move(values)});
    }
  }
  return out;
}

/// A tie line of a fitted model: the compositions of its two phases (the group's components in its
/// order) at T in the group's unit (null where the fit gives none).
struct ModelTie {
  std::string model;
  std::vector<double> a, b;
  json t;
};

/// The mole fractions of a phase from a fit's LLE point: `components` numbers from 0 to 1 that add up
/// to 1, or nothing (a composition that is not one is not drawn).
std::optional<std::vector<double>> phaseComposition(const json& calculated, const char* key, std::size_t components) {
  if (!calculated.contains(key) || !calculated[key].is_array() || calculated[key].size() != components) return std::nullopt;
  std::vector<double> x;
  double sum = 0;
  for (const json& v : calculated[key]) {
    if (!v.is_number()) return std::nullopt;
    const double f = v.get<double>();
    if (!(f >= -1e-9 && f <= 1 + 1e-9)) return std::nullopt;
    x.push_back(f);
    sum += f;
  }
  if (std::fabs(sum - 1.0) > 1e-6) return std::nullopt;
  return x;
}

/// The calculated tie lines of every fitted model of an LLE group of `components` components.
std::vector<ModelTie> modelTieLines(const Report& report, const DataGroup& g, std::size_t components) {
  std::vector<ModelTie> out;
  for (const auto& [model, fg] : fittedGroups(report, g.name)) {
    if (!fg->contains("points") || !(*fg)["points"].is_array()) continue;
    for (const json& p : (*fg)["points"]) {
      if (!p.is_object() || !p.contains("calculated") || !p["calculated"].is_object()) continue;
      const json& c = p["calculated"];
      auto a = phaseComposition(c, "x_I", components);
      auto b = phaseComposition(c, "x_II", components);
      if (!a || !b) continue;
      out.push_back({model, std::move(*a), std::move(*b), fitValue(c.value("T", json(nullptr)), g, 'T')});
    }
  }
  return out;
}

/// The layer of the models' tie lines: dashed rules, a colour per model; `name` "model" is the series
/// the page counts.
json modelTieLayer(const json& values, json x, json x2, json y, json y2) {
  json encoding = {{"x", std::move(x)}, {"x2", std::move(x2)}, {"y", std::move(y)}, {"color", {{"field", "model"}, {"type", "nominal"}}},
                   {"tooltip", {{"field", "model"}, {"type", "nominal"}}}};
  if (!y2.is_null()) encoding["y2"] = std::move(y2);
  return {{"name", "model"},
          {"data", {{"values", values}}},
          {"mark", {{"type", "rule"}, {"strokeDash", {4, 3}}, {"strokeWidth", 2}}},
          {"encoding", std::move(encoding)}};
}

/// " at 760.00 mmHg (mean)" or " at 30.00 °C (mean)" for an isobaric or isothermal group.
std::string fixedText(const DataGroup& g, const GroupTests& t) {
  if (!t.fixedValue) return "";
  if (t.kind == "isobaric") return " at " + labelled(fromPascal(*t.fixedValue, g.units.pressure), unitText(g.units.pressure));
  return " at " + labelled(fromKelvin(*t.fixedValue, g.units.temperature), unitText(g.units.temperature));
}

std::vector<Chart> vleCharts(const Report& report, const DataGroup& g, const GroupTests& t) {
  std::vector<Chart> charts;
  const Columns& c = g.columns;
  const std::string first = report.file.aliasOf(g.components[0]);
  if (g.components.size() == 2 && c.x.size() == 1 && c.y.size() == 1) {
    const bool isobaric = t.kind == "isobaric";
    const bool isothermal = t.kind == "isothermal";
    const std::size_t level = isobaric ? c.temperature : c.pressure;
    const std::string levelName = isobaric ? "T" : "P";
    const std::string levelTitle = isobaric ? tLabel(g) : pLabel(g);
    // One table of the group's rows feeds all its charts; a layer draws the rows where both of its
    // fields have values (Vega-Lite leaves out nulls).
    json rowsTable = json::array();
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      const DataRow& r = g.rows[i];
      const auto x = cellOf(r, c.x[0]);
      const auto y = cellOf(r, c.y[0]);
      const auto v = cellOf(r, level);
      if (!x && !y) continue;
      rowsTable.push_back({{"row", static_cast<std::int64_t>(i + 1)}, {"line", r.line}, {"x1", x ? num(*x) : json(nullptr)},
                           {"y1", y ? num(*y) : json(nullptr)}, {levelName, v ? num(*v) : json(nullptr)}});
    }
    const json& bubble = rowsTable;
    const json& dew = rowsTable;
    const json& yx = rowsTable;
    const std::vector<IdealPoint> ideal = raoultCurve(report.file, g, t);
    json idealValues = json::array();
    for (const IdealPoint& p : ideal) {
      idealValues.push_back({{"z", num(p.z)}, {"bubble", num(p.bubble)}, {"dew", num(p.dew)}, {"y1", num(p.y1)}});
    }
    if (isobaric || isothermal) {
      json layers = json::array();
      if (!ideal.empty()) {
        layers.push_back(lineLayer(idealValues, "z", "bubble", "Raoult's law", true));
        layers.push_back(lineLayer(idealValues, "z", "dew", "Raoult's law", true));
      }
      layers.push_back(lineLayer(bubble, "x1", levelName, "liquid x1 (bubble points)"));
      layers.push_back(lineLayer(dew, "y1", levelName, "vapour y1 (dew points)"));
      for (const ModelCurve& m : modelCurves(report, g, levelName, isobaric ? "T" : "P")) {
        json bubbleCurve = lineLayer(m.values, "x1", levelName, m.model);
        bubbleCurve["mark"]["strokeWidth"] = 2;
        layers.push_back(bubbleCurve);
        json dewCurve = lineLayer(m.values, "y1", levelName, m.model);
        dewCurve["mark"]["strokeWidth"] = 2;
        layers.push_back(dewCurve);
      }
      const std::string unitTitle = levelTitle;
      layers.push_back(pointLayer("bubble", bubble, fractionAxis("x1", "x1, y1 (" + first + ")"), axis(levelName, levelTitle),
                                  "liquid x1 (bubble points)",
                                  json::array({tooltipField("row", "row"), tooltipField("x1", "x1", ".5f"),
                                               tooltipField(levelName, unitTitle)})));
      layers.push_back(pointLayer("dew", dew, fractionAxis("y1", "x1, y1 (" + first + ")"), axis(levelName, levelTitle),
                                  "vapour y1 (dew points)",
                                  json::array({tooltipField("row", "row"), tooltipField("y1", "y1", ".5f"),
                                               tooltipField(levelName, unitTitle)})));
      charts.push_back({isobaric ? "T\u2013x\u2013y" : "P\u2013x\u2013y", {"bubble", "dew"},
                        layered(g.name + (isobaric ? ": T\u2013x\u2013y" : ": P\u2013x\u2013y") + fixedText(g, t), layers)});
    }
    json layers = json::array();
    layers.push_back(lineLayer(json::array({{{"a", 0}}, {{"a", 1}}}), "a", "a", "diagonal"));
    if (!ideal.empty()) layers.push_back(lineLayer(idealValues, "z", "y1", "Raoult's law", true));
    for (const ModelCurve& m : modelCurves(report, g, levelName, isobaric ? "T" : "P")) {
      json curve = lineLayer(m.values, "x1", "y1", m.model);
      curve["mark"]["strokeWidth"] = 2;
      layers.push_back(curve);
    }
    layers.push_back(pointLayer("yx", yx, fractionAxis("x1", "x1 (" + first + ")"), fractionAxis("y1", "y1 (" + first + ")"),
                                "measured",
                                json::array({tooltipField("row", "row"), tooltipField("x1", "x1", ".5f"),
                                             tooltipField("y1", "y1", ".5f")})));
    json spec = layered(g.name + ": y\u2013x" + fixedText(g, t), layers);
    spec["width"] = kHeight;
    charts.push_back({"y\u2013x", {"yx"}, spec});

    if (t.point.computed) {
      // Residuals of the point test against x1: the vapour composition, and the fitted P or T.
      json residuals = json::array();
      for (const PointTest::Residual& r : t.point.residuals) {
        const double fitted = t.point.fittedQuantity == "T" ? r.dFitted : fromPascal(r.dFitted, g.units.pressure) -
                                                                               fromPascal(0.0, g.units.pressure);
        residuals.push_back({{"line", r.line}, {"x1", num(r.x1)}, {"dy", num(r.dy)}, {"dfit", num(fitted)}});
      }
      const std::string fittedTitle = t.point.fittedQuantity == "T" ? "\u0394T / K" : "\u0394P / " + std::string(unitText(g.units.pressure));
      json l = json::array();
      l.push_back(lineLayer(json::array({{{"a", 0}, {"z", 0}}, {{"a", 1}, {"z", 0}}}), "a", "z", "zero"));
      l.push_back(pointLayer("dy", residuals, fractionAxis("x1", "x1 (" + first + ")"), axis("dy", "\u0394y1 (measured \u2212 fitted)", true),
                             "\u0394y1", json::array({tooltipField("line", "line"), tooltipField("x1", "x1", ".4f"), tooltipField("dy", "\u0394y1", ".5f")})));
      charts.push_back({"residuals y", {"dy"}, layered(g.name + ": point test, \u0394y1 against x1", l)});
      json l2 = json::array();
      l2.push_back(lineLayer(json::array({{{"a", 0}, {"z", 0}}, {{"a", 1}, {"z", 0}}}), "a", "z", "zero"));
      l2.push_back(pointLayer("dfit", residuals, fractionAxis("x1", "x1 (" + first + ")"), axis("dfit", fittedTitle, true),
                              t.point.fittedQuantity == "T" ? "\u0394T" : "\u0394P",
                              json::array({tooltipField("line", "line"), tooltipField("x1", "x1", ".4f"), tooltipField("dfit", fittedTitle, ".4g")})));
      charts.push_back({"residuals " + t.point.fittedQuantity, {"dfit"},
                        layered(g.name + ": point test, " + (t.point.fittedQuantity == "T" ? "\u0394T" : "\u0394P") + " against x1", l2)});
    }

    if (t.area.computed) {
      json outline = json::array();
      for (const auto& [x, v] : t.area.outline) {
        outline.push_back({{"x1", num(x)}, {"above", num(std::max(v, 0.0))}, {"below", num(std::min(v, 0.0))}, {"zero", 0}});
      }
      json points = json::array();
      for (std::size_t i = 0; i < t.points.size(); ++i) {
        const VlePoint& p = t.points[i];
        if (p.gamma1 && p.gamma2) {
          points.push_back({{"line", p.line}, {"x1", num(p.x1)}, {"ln_ratio", num(std::log(*p.gamma1 / *p.gamma2))},
                            {"gamma1", num(*p.gamma1)}, {"gamma2", num(*p.gamma2)}});
        }
      }
      auto area = [&](const std::string& field, const std::string& legend) {
        return json{{"data", {{"values", outline}}},
                    {"mark", {{"type", "area"}, {"opacity", 0.35}}},
                    {"encoding", {{"x", {{"field", "x1"}, {"type", "quantitative"}}},
                                  {"y", {{"field", field}, {"type", "quantitative"}}},
                                  {"y2", {{"field", "zero"}}},
                                  {"color", {{"datum", legend}}}}}};
      };
      json l = json::array();
      l.push_back(area("above", "A+"));
      l.push_back(area("below", "A\u2212"));
      l.push_back(pointLayer("lnratio", points, fractionAxis("x1", "x1 (" + first + ")"), axis("ln_ratio", "ln(\u03b31/\u03b32)"),
                             "ln(\u03b31/\u03b32)",
                             json::array({tooltipField("line", "line"), tooltipField("x1", "x1", ".5f"),
                                          tooltipField("gamma1", "\u03b31", ".4f"), tooltipField("gamma2", "\u03b32", ".4f"),
                                          tooltipField("ln_ratio", "ln(\u03b31/\u03b32)", ".4f")})));
      charts.push_back({"area test", {"lnratio"}, layered(g.name + ": " + t.area.method + " area test", l)});
    }
    return charts;
  }
  // More than two components, or a binary group without both phases: y against x for every component
  // but the last.
  json yx = json::array();
  const std::size_t n = std::min(c.x.size(), c.y.size());
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto x = cellOf(g.rows[i], c.x[k]);
      const auto y = cellOf(g.rows[i], c.y[k]);
      if (x && y) {
        yx.push_back({{"row", static_cast<std::int64_t>(i + 1)}, {"component", report.file.aliasOf(g.components[k])},
                      {"x", num(*x)}, {"y", num(*y)}});
      }
    }
  }
  if (n == 0) return charts;
  json layers = json::array();
  layers.push_back(lineLayer(json::array({{{"a", 0}}, {{"a", 1}}}), "a", "a", "diagonal"));
  json point = pointLayer("yx", yx, fractionAxis("x", "x"), fractionAxis("y", "y"), "measured",
                          json::array({tooltipField("row", "row"), {{"field", "component"}, {"type", "nominal"}},
                                       tooltipField("x", "x", ".5f"), tooltipField("y", "y", ".5f")}));
  point["encoding"]["color"] = {{"field", "component"}, {"type", "nominal"}};
  layers.push_back(point);
  json spec = layered(g.name + ": y\u2013x", layers);
  spec["width"] = kHeight;
  charts.push_back({"y\u2013x", {"yx"}, spec});
  return charts;
}

std::vector<Chart> lleCharts(const Report& report, const DataGroup& g) {
  std::vector<Chart> charts;
  const Columns& c = g.columns;
  if (c.x.size() != c.x2.size() || c.x.empty() || c.temperature == Columns::npos) return charts;
  json phase1 = json::array(), phase2 = json::array(), ties = json::array();
  if (c.x.size() == 1) {
    // Binary: T against the composition of each phase, a tie line between them.
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      const DataRow& r = g.rows[i];
      const auto t = cellOf(r, c.temperature);
      const auto a = cellOf(r, c.x[0]);
      const auto b = cellOf(r, c.x2[0]);
      if (!t) continue;
      const json row = static_cast<std::int64_t>(i + 1);
      if (a) phase1.push_back({{"row", row}, {"line", r.line}, {"x", num(fractionOf(g, *a))}, {"T", num(*t)}});
      if (b) phase2.push_back({{"row", row}, {"line", r.line}, {"x", num(fractionOf(g, *b))}, {"T", num(*t)}});
      if (a && b) ties.push_back({{"xa", num(fractionOf(g, *a))}, {"xb", num(fractionOf(g, *b))}, {"T", num(*t)}});
    }
    const std::string first = report.file.aliasOf(g.components[0]);
    json layers = json::array();
    layers.push_back({{"data", {{"values", ties}}},
                      {"mark", {{"type", "rule"}, {"color", "#888"}}},
                      {"encoding", {{"x", {{"field", "xa"}, {"type", "quantitative"}}},
                                    {"x2", {{"field", "xb"}}},
                                    {"y", {{"field", "T"}, {"type", "quantitative"}}}}}});
    json modelTies = json::array();
    for (const ModelTie& m : modelTieLines(report, g, 2)) {
      if (!m.t.is_number()) continue;
      modelTies.push_back({{"model", m.model}, {"xa", num(m.a[0])}, {"xb", num(m.b[0])}, {"T", m.t}});
    }
    std::vector<std::string> series{"phase1", "phase2"};
    if (!modelTies.empty()) {
      layers.push_back(modelTieLayer(modelTies, {{"field", "xa"}, {"type", "quantitative"}}, {{"field", "xb"}},
                                     {{"field", "T"}, {"type", "quantitative"}}, nullptr));
      series.push_back("model");
    }
    const json tip = json::array({tooltipField("row", "row"), tooltipField("x", "x1", ".4f"), tooltipField("T", tLabel(g))});
    layers.push_back(pointLayer("phase1", phase1, fractionAxis("x", "x1 (" + first + ")"), axis("T", tLabel(g)), "phase 1", tip));
    layers.push_back(pointLayer("phase2", phase2, fractionAxis("x", "x1 (" + first + ")"), axis("T", tLabel(g)), "phase 2", tip));
    charts.push_back({"tie lines", series, layered(g.name + ": liquid\u2013liquid tie lines", layers)});
    return charts;
  }
  if (c.x.size() != 2) return charts;
  // Ternary: compositions in a triangle with component 1 at the lower left, 2 at the lower right and 3
  // at the top (X = x2 + x3/2, Y = x3 sqrt(3)/2), one triangle per temperature: tie lines of different
  // temperatures belong to different binodals.
  const double h = std::sqrt(3.0) / 2.0;
  auto place = [&](double x1, double x2) {
    const double x3 = 1.0 - x1 - x2;
    return std::make_pair(x2 + x3 / 2.0, x3 * h);
  };
  // The temperatures in the order they first occur, and the rows of each: found through a map, so that
  // a group of many temperatures takes no time that grows with their square.
  std::vector<std::optional<double>> temperatures;
  std::vector<std::vector<std::size_t>> rowsAt;
  std::map<double, std::size_t> levelOf;
  std::optional<std::size_t> noTemperature;
  auto levelNear = [&](double t, double within) -> std::optional<std::size_t> {
    const auto at = levelOf.lower_bound(t - within);
    if (at != levelOf.end() && at->first <= t + within) return at->second;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    const auto t = cellOf(g.rows[i], c.temperature);
    std::optional<std::size_t> level = t ? levelNear(*t, 1e-9) : noTemperature;
    if (!level) {
      level = temperatures.size();
      temperatures.push_back(t);
      rowsAt.emplace_back();
      if (t) levelOf.emplace(*t, *level);
      else noTemperature = level;
    }
    rowsAt[*level].push_back(i);
  }
  // The models' tie lines by the temperature they were calculated at.
  std::vector<json> modelTiesAt(temperatures.size(), json::array());
  for (const ModelTie& m : modelTieLines(report, g, 3)) {
    if (!m.t.is_number()) continue;
    const double t = m.t.get<double>();
    const auto level = levelNear(t, 1e-6 * std::max(1.0, std::fabs(t)));
    if (!level) continue;
    const auto [ax, ay] = place(m.a[0], m.a[1]);
    const auto [bx, by] = place(m.b[0], m.b[1]);
    modelTiesAt[*level].push_back({{"model", m.model}, {"Xa", num(ax)}, {"Ya", num(ay)}, {"Xb", num(bx)}, {"Yb", num(by)}});
  }
  const json hidden = {{"domain", false}, {"ticks", false}, {"labels", false}, {"grid", false}, {"title", nullptr}};
  auto coordinate = [&](const std::string& field, double top) {
    return json{{"field", field}, {"type", "quantitative"}, {"scale", {{"domain", {-0.08, top}}}}, {"axis", hidden}};
  };
  json corners = json::array({{{"X", 0.0}, {"Y", 0.0}, {"k", 0}, {"name", report.file.aliasOf(g.components[0])}},
                              {{"X", 1.0}, {"Y", 0.0}, {"k", 1}, {"name", report.file.aliasOf(g.components[1])}},
                              {{"X", 0.5}, {"Y", h}, {"k", 2}, {"name", report.file.aliasOf(g.components[2])}},
                              {{"X", 0.0}, {"Y", 0.0}, {"k", 3}, {"name", ""}}});
  // Grid lines of constant x1, x2 and x3 at 0.2, 0.4, 0.6 and 0.8, labelled where they meet an edge.
  json grid = json::array(), labels = json::array();
  for (int k = 1; k <= 4; ++k) {
    const double v = k / 5.0;
    const auto [a1x, a1y] = place(v, 1 - v);
    const auto [b1x, b1y] = place(v, 0);
    const auto [a2x, a2y] = place(1 - v, v);
    const auto [b2x, b2y] = place(0, v);
    const auto [a3x, a3y] = place(1 - v, 0);
    const auto [b3x, b3y] = place(0, 1 - v);
    grid.push_back({{"Xa", a1x}, {"Ya", a1y}, {"Xb", b1x}, {"Yb", b1y}});
    grid.push_back({{"Xa", a2x}, {"Ya", a2y}, {"Xb", b2x}, {"Yb", b2y}});
    grid.push_back({{"Xa", a3x}, {"Ya", a3y}, {"Xb", b3x}, {"Yb", b3y}});
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", v);
    labels.push_back({{"X", a1x}, {"Y", a1y - 0.035}, {"text", text}});  // x1 along the bottom edge
    labels.push_back({{"X", b2x + 0.035}, {"Y", b2y}, {"text", text}});  // x2 along the right edge
    labels.push_back({{"X", a3x - 0.035}, {"Y", a3y}, {"text", text}});  // x3 along the left edge
  }
  for (std::size_t k = 0; k < temperatures.size(); ++k) {
    const std::optional<double>& level = temperatures[k];
    json phase1 = json::array(), phase2 = json::array(), ties = json::array();
    std::vector<std::pair<double, json>> ends1, ends2;
    for (const std::size_t i : rowsAt[k]) {
      const DataRow& r = g.rows[i];
      const auto a1 = cellOf(r, c.x[0]), a2 = cellOf(r, c.x[1]);
      const auto b1 = cellOf(r, c.x2[0]), b2 = cellOf(r, c.x2[1]);
      const json row = static_cast<std::int64_t>(i + 1);
      if (a1 && a2) {
        const auto [px, py] = place(fractionOf(g, *a1), fractionOf(g, *a2));
        phase1.push_back({{"row", row}, {"X", num(px)}, {"Y", num(py)}, {"x1", num(fractionOf(g, *a1))}, {"x2", num(fractionOf(g, *a2))}});
        ends1.emplace_back(py, json{{"X", num(px)}, {"Y", num(py)}});
      }
      if (b1 && b2) {
        const auto [px, py] = place(fractionOf(g, *b1), fractionOf(g, *b2));
        phase2.push_back({{"row", row}, {"X", num(px)}, {"Y", num(py)}, {"x1", num(fractionOf(g, *b1))}, {"x2", num(fractionOf(g, *b2))}});
        ends2.emplace_back(py, json{{"X", num(px)}, {"Y", num(py)}});
      }
      if (a1 && a2 && b1 && b2) {
        const auto [ax, ay] = place(fractionOf(g, *a1), fractionOf(g, *a2));
        const auto [bx, by] = place(fractionOf(g, *b1), fractionOf(g, *b2));
        ties.push_back({{"Xa", num(ax)}, {"Ya", num(ay)}, {"Xb", num(bx)}, {"Yb", num(by)}});
      }
    }
    // The binodal through the tie lines' ends: up the first phase's side, down the second's.
    std::stable_sort(ends1.begin(), ends1.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    std::stable_sort(ends2.begin(), ends2.end(), [](const auto& l, const auto& r) { return l.first > r.first; });
    json binodal = json::array();
    for (auto* ends : {&ends1, &ends2}) {
      for (auto& [y, point] : *ends) {
        point["k"] = static_cast<std::int64_t>(binodal.size());
        binodal.push_back(point);
      }
    }
    json layers = json::array();
    layers.push_back({{"data", {{"values", grid}}},
                      {"mark", {{"type", "rule"}, {"color", "#ddd"}, {"strokeWidth", 0.8}}},
                      {"encoding", {{"x", coordinate("Xa", 1.08)}, {"y", coordinate("Ya", 0.95)}, {"x2", {{"field", "Xb"}}}, {"y2", {{"field", "Yb"}}}}}});
    layers.push_back({{"data", {{"values", labels}}},
                      {"mark", {{"type", "text"}, {"fontSize", 9}, {"color", "#666"}}},
                      {"encoding", {{"x", {{"field", "X"}, {"type", "quantitative"}}}, {"y", {{"field", "Y"}, {"type", "quantitative"}}},
                                    {"text", {{"field", "text"}, {"type", "nominal"}}}}}});
    layers.push_back({{"data", {{"values", corners}}},
                      {"mark", {{"type", "line"}, {"color", "#444"}, {"strokeWidth", 1}}},
                      {"encoding", {{"x", {{"field", "X"}, {"type", "quantitative"}}}, {"y", {{"field", "Y"}, {"type", "quantitative"}}},
                                    {"order", {{"field", "k"}, {"type", "quantitative"}}}}}});
    layers.push_back({{"data", {{"values", corners}}},
                      {"mark", {{"type", "text"}, {"dy", 14}}},
                      {"encoding", {{"x", {{"field", "X"}, {"type", "quantitative"}}}, {"y", {{"field", "Y"}, {"type", "quantitative"}}},
                                    {"text", {{"field", "name"}, {"type", "nominal"}}}}}});
    if (binodal.size() >= 2) {
      layers.push_back({{"data", {{"values", binodal}}},
                        {"mark", {{"type", "line"}, {"color", "#555"}, {"strokeDash", {3, 2}}}},
                        {"encoding", {{"x", {{"field", "X"}, {"type", "quantitative"}}}, {"y", {{"field", "Y"}, {"type", "quantitative"}}},
                                      {"order", {{"field", "k"}, {"type", "quantitative"}}}, {"color", {{"datum", "binodal"}}}}}});
    }
    layers.push_back({{"data", {{"values", ties}}},
                      {"mark", {{"type", "rule"}, {"color", "#888"}}},
                      {"encoding", {{"x", {{"field", "Xa"}, {"type", "quantitative"}}}, {"y", {{"field", "Ya"}, {"type", "quantitative"}}},
                                    {"x2", {{"field", "Xb"}}}, {"y2", {{"field", "Yb"}}}}}});
    // The models' tie lines at this temperature, dashed and coloured by model over the measured ones.
    const json& modelTies = modelTiesAt[k];
    std::vector<std::string> series{"phase1", "phase2"};
    if (!modelTies.empty()) {
      layers.push_back(modelTieLayer(modelTies, {{"field", "Xa"}, {"type", "quantitative"}}, {{"field", "Xb"}},
                                     {{"field", "Ya"}, {"type", "quantitative"}}, {{"field", "Yb"}}));
      series.push_back("model");
    }
    const json tip = json::array({tooltipField("row", "row"), tooltipField("x1", "x1", ".4f"), tooltipField("x2", "x2", ".4f")});
    layers.push_back(pointLayer("phase1", phase1, coordinate("X", 1.08), coordinate("Y", 0.95), "phase 1", tip));
    layers.push_back(pointLayer("phase2", phase2, coordinate("X", 1.08), coordinate("Y", 0.95), "phase 2", tip));
    const std::string at = level ? " at " + labelled(*level, unitText(g.units.temperature)) : std::string(" (no temperature)");
    json spec = layered(g.name + ": ternary tie lines" + at, layers);
    spec["height"] = static_cast<int>(kWidth * 0.9);
    charts.push_back({"tie lines" + at, series, spec});
  }
  return charts;
}

/// HE or CPE against x1, one series per temperature.
std::vector<Chart> excessCharts(const Report& report, const DataGroup& g, const std::string& name, const std::string& title,
                                const std::string& unit) {
  std::vector<Chart> charts;
  const Columns& c = g.columns;
  if (c.x.empty() || c.property.empty()) return charts;
  json values = json::array();
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    const Quantities q = quantitiesOf(g, g.rows[i]);
    const auto x = cellOf(g.rows[i], c.x[0]);
    const auto t = cellOf(g.rows[i], c.temperature);
    if (!x || !q.property[0]) continue;
    values.push_back({{"row", static_cast<std::int64_t>(i + 1)}, {"x1", num(*x)}, {"value", num(*q.property[0])},
                      {"T", t ? labelled(*t, unitText(g.units.temperature)) : std::string()}});
  }
  const std::string first = report.file.aliasOf(g.components[0]);
  json layers = json::array();
  json line = lineLayer(values, "x1", "value", "");
  line["encoding"]["color"] = {{"field", "T"}, {"type", "nominal"}};
  layers.push_back(line);
  json point = pointLayer(name, values, fractionAxis("x1", "x1 (" + first + ")"), axis("value", title + " / " + unit, true), "",
                          json::array({tooltipField("row", "row"), tooltipField("x1", "x1", ".4f"),
                                       tooltipField("value", title + " / " + unit), {{"field", "T"}, {"type", "nominal"}}}));
  point["encoding"]["color"] = {{"field", "T"}, {"type", "nominal"}, {"title", "T"}};
  layers.push_back(point);
  if (g.property == GroupProperty::excessEnthalpy) {
    for (const ModelCurve& m : modelCurves(report, g, "value", "HE")) {
      json curve = lineLayer(m.values, "x1", "value", m.model);
      curve["encoding"]["color"] = {{"datum", m.model}};
      curve["mark"]["strokeWidth"] = 2;
      layers.push_back(curve);
    }
  }
  charts.push_back({title, {name}, layered(g.name + ": " + title + " against x1", layers)});
  return charts;
}

/// The dilute-end rows of an ACT group: the component at infinite dilution (label) and its ln gamma.
struct ActPoint {
  std::size_t row = 0;
  std::string solute, solvent;  // labels
  double t = 0;                 // K
  double gamma = 0;
};
std::vector<ActPoint> actPoints(const DataGroup& g) {
  std::vector<ActPoint> out;
  const Columns& c = g.columns;
  if (g.bank != Databank::ACT || c.x.empty() || c.property.size() != 2 || c.temperature == Columns::npos) return out;
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    const Quantities q = quantitiesOf(g, g.rows[i]);
    if (!q.temperature || !q.x[0] || !(*q.temperature > 0)) continue;
    // x of component 1 is 1 where component 2 is at infinite dilution, 0 where component 1 is.
    const std::size_t dilute = *q.x[0] == 1.0 ? 1 : *q.x[0] == 0.0 ? 0 : 2;
    if (dilute == 2 || !q.property[dilute] || !(*q.property[dilute] > 0)) continue;
    out.push_back({i + 1, g.components[dilute], g.components[1 - dilute], *q.temperature, *q.property[dilute]});
  }
  return out;
}

/// gamma infinity in one solvent, of every ACT group of the file, in one chart (ln gamma infinity
/// against 1000 K / T, a colour per solute), drawn with the first ACT group that has the solvent.
std::vector<Chart> actCharts(const Report& report, std::size_t index) {
  std::vector<Chart> charts;
  const auto& groups = report.file.groups;
  std::vector<std::string> solvents;
  for (const ActPoint& p : actPoints(groups[index])) {
    if (std::find(solvents.begin(), solvents.end(), p.solvent) == solvents.end()) solvents.push_back(p.solvent);
  }
  for (const std::string& solvent : solvents) {
    bool earlier = false;
    for (std::size_t k = 0; k < index && !earlier; ++k) {
      for (const ActPoint& p : actPoints(groups[k])) earlier = earlier || p.solvent == solvent;
    }
    if (earlier) continue;
    json values = json::array();
    std::vector<std::string> names;
    for (std::size_t k = index; k < groups.size(); ++k) {
      for (const ActPoint& p : actPoints(groups[k])) {
        if (p.solvent != solvent) continue;
        if (std::find(names.begin(), names.end(), groups[k].name) == names.end()) names.push_back(groups[k].name);
        values.push_back({{"group", groups[k].name}, {"row", static_cast<std::int64_t>(p.row)}, {"inverse", num(1000.0 / p.t)},
                          {"T", num(p.t)}, {"gamma", num(p.gamma)}, {"ln_gamma", num(std::log(p.gamma))},
                          {"solute", report.file.aliasOf(p.solute)}});
      }
    }
    json point = pointLayer("act", values, axis("inverse", "1000 K / T"), axis("ln_gamma", "ln \u03b3\u221e"), "",
                            json::array({{{"field", "group"}, {"type", "nominal"}}, tooltipField("row", "row"), tooltipField("T", "T / K", ".2f"),
                                         tooltipField("gamma", "\u03b3\u221e", ".4g"), {{"field", "solute"}, {"type", "nominal"}}}));
    point["encoding"]["color"] = {{"field", "solute"}, {"type", "nominal"}, {"title", nullptr}};
    std::string from;
    for (const std::string& n : names) from += (from.empty() ? "" : ", ") + n;
    charts.push_back({"\u03b3\u221e in " + report.file.aliasOf(solvent), {"act"},
                      layered("ln \u03b3\u221e in " + report.file.aliasOf(solvent) + " against 1/T (" + from + ")", json::array({point}))});
  }
  return charts;
}

/// Gas solubility data: the Henry constants against temperature on an axis of their own, and the
/// solubility (x1) against temperature, or against pressure where the temperature is fixed. Mole
/// fractions of 1e-6 and below in a group with Henry constants are placeholders, not measurements.
std::vector<Chart> gleCharts(const Report& report, const DataGroup& g) {
  std::vector<Chart> charts;
  const Columns& c = g.columns;
  if (c.temperature == Columns::npos) return charts;
  const std::string first = report.file.aliasOf(g.components[0]);
  std::optional<double> tLo, tHi, pLo, pHi;
  bool anyHenry = false, anyX = false;
  for (const DataRow& r : g.rows) {
    if (const auto t = cellOf(r, c.temperature)) {
      tLo = tLo ? std::min(*tLo, *t) : *t;
      tHi = tHi ? std::max(*tHi, *t) : *t;
    }
    if (const auto p = cellOf(r, c.pressure)) {
      pLo = pLo ? std::min(*pLo, *p) : *p;
      pHi = pHi ? std::max(*pHi, *p) : *p;
    }
    anyHenry = anyHenry || (!c.property.empty() && cellOf(r, c.property[0]));
    anyX = anyX || (!c.x.empty() && cellOf(r, c.x[0]) && fractionOf(g, *cellOf(r, c.x[0])) > 1e-6);
  }
  const std::string pUnit = unitText(g.units.pressure);
  if (anyHenry) {
    json values = json::array();
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      const auto t = cellOf(g.rows[i], c.temperature);
      const auto h = cellOf(g.rows[i], c.property[0]);
      if (t && h) values.push_back({{"row", static_cast<std::int64_t>(i + 1)}, {"T", num(*t)}, {"henry", num(*h)}});
    }
    const std::string title = "Henry constant of " + first + " / " + pUnit;
    json layers = json::array();
    layers.push_back(lineLayer(values, "T", "henry", "Henry constant"));
    layers.push_back(pointLayer("henry", values, axis("T", tLabel(g)), axis("henry", title), "Henry constant",
                                json::array({tooltipField("row", "row"), tooltipField("T", tLabel(g)), tooltipField("henry", title, ".6g")})));
    charts.push_back({"Henry constant", {"henry"}, layered(g.name + ": Henry constant of " + first + " against temperature", layers)});
  }
  if (anyX) {
    const bool byPressure = tLo && *tLo == *tHi && pLo && *pLo != *pHi;
    const std::size_t along = byPressure ? c.pressure : c.temperature;
    const std::string alongTitle = byPressure ? pLabel(g) : tLabel(g);
    json values = json::array();
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      const auto a = cellOf(g.rows[i], along);
      const auto x = cellOf(g.rows[i], c.x[0]);
      if (a && x) values.push_back({{"row", static_cast<std::int64_t>(i + 1)}, {"along", num(*a)}, {"value", num(fractionOf(g, *x))}});
    }
    const std::string valueTitle = "x1 (" + first + ")";
    std::string fixed;
    if (byPressure) fixed = " at " + labelled(*tLo, unitText(g.units.temperature));
    else if (pLo && *pLo == *pHi) fixed = " at " + labelled(*pLo, unitText(g.units.pressure));
    json layers = json::array();
    layers.push_back(lineLayer(values, "along", "value", "solubility"));
    json y = axis("value", valueTitle);
    y["axis"]["format"] = ".2e";
    layers.push_back(pointLayer("gle", values, axis("along", alongTitle), y, "solubility",
                                json::array({tooltipField("row", "row"), tooltipField("along", alongTitle), tooltipField("value", valueTitle, ".6g")})));
    charts.push_back({"solubility", {"gle"},
                      layered(g.name + ": gas solubility against " + (byPressure ? "pressure" : "temperature") + fixed, layers)});
  }
  return charts;
}

}  // namespace

std::string chartText(std::string_view text) {
  const std::string valid = decodedUtf8(text);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < valid.size();) {
    const auto b = static_cast<unsigned char>(valid[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string_view c(valid.data() + i, std::min(n, valid.size() - i));
    i += c.size();
    if (++characters > kLongestChartText) {
      out += "\u2026";
      break;
    }
    if (c.size() == 1 && (b < 0x20 || b == 0x7F)) out += ' ';
    else if (c == "\xC2\x85" || c == "\xE2\x80\xA8" || c == "\xE2\x80\xA9") out += ' ';
    else if (c == "\\") out += "\u29F5";
    else out += c;
  }
  return out;
}

namespace {

/// Every text of a chart spec, through chartText.
void chartTexts(json& value) {
  if (value.is_string()) {
    std::string& s = value.get_ref<std::string&>();
    s = chartText(s);
  } else if (value.is_structured()) {
    for (json& item : value) chartTexts(item);
  }
}

/// Layers that show the same values (the points and the line through them, the ideal curves) share one
/// named data set of the Vega-Lite chart instead of a copy each.
void shareLayerData(json& spec) {
  json datasets = json::object();
  int next = 0;
  for (json& layer : spec["layer"]) {
    if (!layer.contains("data") || !layer["data"].contains("values")) continue;
    json& values = layer["data"]["values"];
    std::string name;
    for (const auto& [existing, data] : datasets.items()) {
      if (data == values) name = existing;
    }
    if (name.empty()) {
      name = "data" + std::to_string(next++);
      datasets[name] = std::move(values);
    }
    layer["data"] = {{"name", name}};
  }
  spec["datasets"] = std::move(datasets);
}

}  // namespace

json chartsOf(const Report& report, std::size_t index, std::size_t& nextId) {
  const DataGroup& g = report.file.groups[index];
  const GroupTests& t = report.tests[index];
  std::vector<Chart> charts;
  if (!g.rows.empty()) {
    switch (g.bank) {
      case Databank::VLE: charts = vleCharts(report, g, t); break;
      case Databank::LLE: charts = lleCharts(report, g); break;
      case Databank::HE: charts = excessCharts(report, g, "he", "HE", "J/mol"); break;
      case Databank::CPE: charts = excessCharts(report, g, "cpe", "CPE", "J/(mol K)"); break;
      case Databank::ACT: charts = actCharts(report, index); break;
      case Databank::GLE: charts = gleCharts(report, g); break;
    }
  }
  json out = json::array();
  for (Chart& c : charts) {
    chartTexts(c.spec);
    shareLayerData(c.spec);
    out.push_back({{"id", "chart-" + std::to_string(nextId++)}, {"group", g.name}, {"title", c.title},
                   {"series", c.series}, {"spec", std::move(c.spec)}});
  }
  return out;
}

}  // namespace tavril::report
