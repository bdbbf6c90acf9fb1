// The report page: one self-contained HTML file with the chart scripts inlined. Text from the file
// (names, references, comments) is escaped for where it stands: HTML text and attributes through
// htmlEscaped, the embedded chart data through scriptSafeJson.
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "report.h"
#include "web_assets.h"

namespace tavril::report {

using nlohmann::json;

namespace {

std::string format(const char* pattern, double v) {
  if (!std::isfinite(v)) return "\u2013";
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, v);
  return buf;
}

std::string verdictCell(const Outcome& o) {
  if (!o.computed) return "<td class=\"none\">not computed</td>";
  return o.pass ? "<td class=\"pass\">pass</td>" : "<td class=\"fail\">fail</td>";
}

std::string verdictText(const std::string& verdict) {
  const char* cls = verdict == "pass" ? "pass" : verdict == "fail" ? "fail" : "none";
  return std::string("<span class=\"") + cls + "\">" + htmlEscaped(verdict) + "</span>";
}

std::string systemOf(const DrsFile& file, const DataGroup& g) {
  std::string s;
  for (const std::string& label : g.components) s += (s.empty() ? "" : " + ") + file.aliasOf(label);
  return s;
}

/// "78.3 – 99.3 °C" over the rows' values of a column, or a dash.
std::string rangeText(const DataGroup& g, std::size_t column, const char* unit) {
  if (column == Columns::npos) return "\u2013";
  std::optional<double> lo, hi;
  for (const DataRow& r : g.rows) {
    if (column >= r.cells.size() || !r.cells[column]) continue;
    lo = lo ? std::min(*lo, *r.cells[column]) : *r.cells[column];
    hi = hi ? std::max(*hi, *r.cells[column]) : *r.cells[column];
  }
  if (!lo) return "\u2013";
  if (*lo == *hi) return format("%.6g", *lo) + " " + unit;
  return format("%.6g", *lo) + " \u2013 " + format("%.6g", *hi) + " " + unit;
}

std::string anchorOf(std::size_t index) { return "group-" + std::to_string(index + 1); }

std::string notComputedLine(const Outcome& o) {
  return "<p class=\"reason\">Not computed: " + htmlEscaped(o.reason) + ".</p>\n";
}

std::string areaSection(const AreaTest& a) {
  std::string h = "<h3>Area test (" + htmlEscaped(a.method) + ")</h3>\n";
  if (!a.applicable) return h + "<p class=\"reason\">Not applicable" + htmlEscaped(a.reason.substr(a.reason.find(':'))) + ".</p>\n";
  if (!a.computed) return h + notComputedLine(a);
  h += "<table><tr><th>points</th><th>A+</th><th>A\u2212</th><th>D</th>";
  if (a.j) h += "<th>\u03b8 / K</th><th>T<sub>min</sub> / K</th><th>J</th><th>D \u2212 J</th>";
  h += "<th>passes when</th><th>verdict</th></tr>\n<tr><td class=\"num\">" + std::to_string(a.points) + "</td>";
  h += "<td class=\"num\">" + format("%.5f", a.areaAbove) + "</td><td class=\"num\">" + format("%.5f", a.areaBelow) +
       "</td><td class=\"num\">" + format("%.2f", a.d) + "</td>";
  if (a.j) {
    h += "<td class=\"num\">" + format("%.2f", a.theta) + "</td><td class=\"num\">" + format("%.2f", a.tMin) +
         "</td><td class=\"num\">" + format("%.2f", *a.j) + "</td><td class=\"num\">" + format("%.2f", a.d - *a.j) + "</td>";
    h += "<td>D \u2212 J &lt; 10</td>";
  } else {
    h += "<td>D &lt; 10</td>";
  }
  h += verdictCell(a) + "</tr></table>\n";
  h += "<p class=\"note\">Trapezoids of ln(\u03b31/\u03b32) over x1 = 0 to 1; the points cover x1 = " + format("%.4g", a.xFirst) +
       " to " + format("%.4g", a.xLast) + (a.extrapolated ? ", the ends beyond them are the fitted G<sup>E</sup> expansion's (point test)" : "") +
       "; D = 100\u00b7|A+ \u2212 A\u2212| / (A+ + A\u2212)";
  if (a.j) {
    h += ", J = 150\u00b7\u03b8 / T<sub>min</sub>, \u03b8 the boiling range of the system (" +
         std::string(a.boilingRange == "PLXANT" ? "the pure components' boiling points at the set's pressure, from PLXANT"
                                                : "from the measured temperatures") +
         "), T<sub>min</sub> its lowest boiling temperature";
  }
  h += ".</p>\n";
  return h;
}

std::string pointSection(const PointTest& p) {
  std::string h = "<h3>Point test (Van Ness, Byer and Gibbs)</h3>\n";
  if (!p.computed) return h + notComputedLine(p);
  h += "<table><tr><th>points</th><th>fitted to</th>";
  for (std::size_t k = 0; k < p.parameters.size(); ++k) h += "<th>A" + std::to_string(k) + "</th>";
  h += "<th>rms residual</th><th>mean |\u0394P|/P</th><th>mean |\u0394y1|</th><th>max |\u0394y1|</th><th>passes when</th><th>verdict</th></tr>\n";
  h += "<tr><td class=\"num\">" + std::to_string(p.points) + "</td><td>" + (p.fittedQuantity == "T" ? "temperatures" : "pressures") + "</td>";
  for (double a : p.parameters) h += "<td class=\"num\">" + format("%.5f", a) + "</td>";
  h += "<td class=\"num\">" + (p.fittedQuantity == "T" ? format("%.4f", p.rmsResidual) + " K" : format("%.4g", p.rmsResidual / 1000.0) + " kPa") + "</td>";
  h += "<td class=\"num\">" + format("%.3f", p.meanAbsDpPercent) + " %</td>";
  h += "<td class=\"num\">" + format("%.5f", p.meanAbsDy) + "</td><td class=\"num\">" + format("%.5f", p.maxAbsDy) +
       "</td><td>mean |\u0394y1| &lt; 0.01</td>" + verdictCell(p) + "</tr></table>\n";
  h += "<p class=\"note\">G<sup>E</sup>/RT = x1\u00b7x2\u00b7\u03a3 A<sub>k</sub>(x1 \u2212 x2)<sup>k</sup> fitted by least squares; "
       "\u0394y1 = y1 measured \u2212 y1 of the fitted expansion.</p>\n";
  return h;
}

std::string endPointSection(const EndPointTest& e) {
  std::string h = "<h3>Pure-component end points</h3>\n";
  if (!e.computed && e.points.empty()) return h + notComputedLine(e);
  h += "<table><tr><th>line</th><th>component</th><th>x1</th><th>measured</th><th>from PLXANT</th><th>deviation</th>"
       "<th>passes when</th><th>verdict</th></tr>\n";
  for (const EndPoint& p : e.points) {
    const bool t = p.quantity == "T";
    h += "<tr><td class=\"num\">" + std::to_string(p.line) + "</td><td>" + htmlEscaped(p.component) + "</td><td class=\"num\">" +
         format("%.0f", p.x1) + "</td>";
    h += "<td class=\"num\">" + (t ? format("%.2f", p.measured) + " K" : format("%.4g", p.measured / 1000.0) + " kPa") + "</td>";
    if (p.calculated) {
      h += "<td class=\"num\">" + (t ? format("%.2f", *p.calculated) + " K" : format("%.4g", *p.calculated / 1000.0) + " kPa") + "</td>";
      h += "<td class=\"num\">" + (t ? format("%+.2f", p.deviation) + " K" : format("%+.2f", p.deviation) + " %") + "</td>";
      h += std::string("<td>") + (t ? "|\u0394T| \u2264 0.5 K" : "|\u0394P| \u2264 1 %") + "</td>";
      h += p.pass ? "<td class=\"pass\">pass</td>" : "<td class=\"fail\">fail</td>";
    } else {
      h += "<td colspan=\"4\" class=\"none\">" + htmlEscaped(p.reason) + "</td>";
    }
    h += "</tr>\n";
  }
  return h + "</table>\n";
}

std::string dilutionSection(const InfiniteDilutionTest& t) {
  std::string h = "<h3>Infinite dilution</h3>\n";
  if (!t.computed) return h + notComputedLine(t);
  h += "<table><tr><th>dilute component</th><th>ln \u03b3 at the most dilute point</th><th>ln \u03b3\u221e of the fit</th>"
       "<th>ACT data of the pair</th></tr>\n";
  for (const DiluteEnd& d : t.ends) {
    h += "<tr><td>" + htmlEscaped(d.component) + " in " + htmlEscaped(d.solvent) + "</td>";
    h += d.lnGammaData ? "<td class=\"num\">" + format("%.4f", *d.lnGammaData) + " (x = " + format("%.5f", d.xData) + ", " +
                             format("%.2f", d.tData) + " K)</td>"
                       : std::string("<td class=\"none\">\u2013</td>");
    h += d.lnGammaFit ? "<td class=\"num\">" + format("%.4f", *d.lnGammaFit) + "</td>" : std::string("<td class=\"none\">\u2013</td>");
    std::string act;
    for (const ActValue& a : d.act) {
      act += (act.empty() ? "" : "<br>") + htmlEscaped(a.group) + ": " + format("%.4f", a.lnGamma) + " at " + format("%.2f", a.t) + " K";
    }
    h += act.empty() ? "<td class=\"none\">none in the file</td>" : "<td>" + act + "</td>";
    h += "</tr>\n";
  }
  h += "</table>\n";
  if (t.i1 && t.i2) {
    h += "<p>Kojima's infinite-dilution test: I1 = " + format("%.1f", *t.i1) + " %, I2 = " + format("%.1f", *t.i2) + " % (passes when both &lt; 30): " +
         (*t.i1 < 30 && *t.i2 < 30 ? "<span class=\"pass\">pass</span>" : "<span class=\"fail\">fail</span>") + ".</p>\n";
  } else {
    h += "<p class=\"reason\">Kojima's infinite-dilution test not computed: " + htmlEscaped(t.kojimaReason.empty() ? t.reason : t.kojimaReason) + ".</p>\n";
  }
  return h;
}

std::string qualityText(const QualityFactor& q) {
  return q.computed ? format("%.3f", q.q) : std::string("\u2013");
}

std::string qualitySection(const QualityFactor& q) {
  std::string h = "<h3>Quality factor (Kang et al. 2010)</h3>\n";
  if (!q.computed) return h + notComputedLine(Outcome{false, q.reason, false});
  auto part = [](const char* name, const QualityFactor::Part& p) {
    return std::string("<tr><td>") + name + "</td>" +
           (p.value ? "<td class=\"num\">" + format("%.4f", *p.value) + "</td>" : "<td class=\"none\">" + htmlEscaped(p.reason) + "</td>") + "</tr>\n";
  };
  h += "<table><tr><th>factor</th><th>value</th></tr>\n" + part("F<sub>pure</sub>", q.pure) + part("F Herington", q.herington) +
       part("F Van Ness", q.vanNess) + part("F infinite dilution", q.infiniteDilution) + part("F point", q.point) +
       "<tr><th>Q<sub>VLE</sub> = F<sub>pure</sub>\u00b7\u03a3F</th><td class=\"num\"><strong>" + format("%.4f", q.q) + "</strong></td></tr></table>\n";
  h += "<p class=\"note\">Each factor lies between 0.025 and 0.25; without the point (slope) test Q reaches at most 0.75.</p>\n";
  return h;
}

std::string warningList(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "";
  std::string h = "<div class=\"warnings\"><strong>Warnings:</strong><ul>\n";
  for (const std::string& w : warnings) h += "<li>" + htmlEscaped(w) + "</li>\n";
  return h + "</ul></div>\n";
}

/// A number of the fit's results, or a dash for null.
std::string fitNumber(const json& v, const char* pattern = "%.6g") {
  return v.is_number() ? format(pattern, v.get<double>()) : std::string("\u2013");
}

/// A whole number of the fit's results (a parameter's number, a count), or the number as it stands.
std::string fitWhole(const json& v) {
  if (v.is_number()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return format("%.0f", d);
  }
  return fitNumber(v);
}

std::string textOf(const json& v) { return v.is_string() ? htmlEscaped(v.get<std::string>()) : std::string(); }

/// The correlation of a model's fitted parameters (checkFit has checked it square over them): a table
/// headed by their numbers, r to two decimals, the pairs with |r| > 0.95 marked; beyond 30 parameters
/// only those pairs are named.
std::string correlationSection(const json& model) {
  if (!model.contains("correlation") || !model["correlation"].is_array() || model["correlation"].empty()) return "";
  const json& r = model["correlation"];
  std::vector<std::string> numbers;
  for (const json& p : model["parameters"]) {
    if (fitFlag(p, "fitted", false)) numbers.push_back(fitWhole(p.value("number", json(nullptr))));
  }
  auto strong = [&](std::size_t i, std::size_t j) {
    return i != j && r[i][j].is_number() && std::fabs(r[i][j].get<double>()) > 0.95;
  };
  auto value = [&](std::size_t i, std::size_t j) {
    if (!r[i][j].is_number()) return std::string("\u2013");
    const double v = r[i][j].get<double>();
    return format("%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  };
  constexpr std::size_t kLargestTable = 30;
  if (numbers.size() > kLargestTable) {
    std::string pairs;
    std::size_t count = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      for (std::size_t j = i + 1; j < numbers.size(); ++j) {
        if (strong(i, j) && ++count <= 20) pairs += std::string(pairs.empty() ? "" : ", ") + numbers[i] + " and " + numbers[j] + " (" + value(i, j) + ")";
      }
    }
    return "<p class=\"correlation\">Correlation of the " + std::to_string(numbers.size()) +
           " fitted parameters (the whole matrix is in the fit's results): " +
           (count == 0 ? std::string("no two have |r| &gt; 0.95") : "|r| &gt; 0.95 for " + pairs + (count > 20 ? " and " + std::to_string(count - 20) + " more pairs" : "")) +
           ".</p>\n";
  }
  std::string h = "<p class=\"note\">Correlation of the fitted parameters, by number; |r| &gt; 0.95 in bold: the data hardly tell those two apart.</p>\n"
                  "<table class=\"correlation\"><tr><th>r</th>";
  for (const std::string& n : numbers) h += "<th class=\"num\">" + n + "</th>";
  h += "</tr>\n";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    h += "<tr><th class=\"num\">" + numbers[i] + "</th>";
    for (std::size_t j = 0; j < numbers.size(); ++j) {
      h += std::string("<td class=\"num") + (strong(i, j) ? " strong" : "") + "\">" + value(i, j) + "</td>";
    }
    h += "</tr>\n";
  }
  return h + "</table>\n";
}

/// The fitted models: objective, parameter table and the deviations per data group.
std::string fitSection(const Report& report) {
  if (!report.fit.is_object()) return "";
  std::string h = "<h2 id=\"fit\">Fitted models</h2>\n";
  if (report.fit.contains("file")) h += "<p class=\"meta\">Fit of " + textOf(report.fit["file"]) + ".</p>\n";
  if (report.fit.contains("notes") && report.fit["notes"].is_array()) {
    h += "<ul class=\"notes\">\n";
    for (const json& n : report.fit["notes"]) h += "<li>" + textOf(n) + "</li>\n";
    h += "</ul>\n";
  }
  for (const json& model : report.fit["models"]) {
    h += "<section class=\"model\"><h3>" + textOf(model["model"]) + (model.contains("property") ? " (" + textOf(model["property"]) + ")" : "") + "</h3>\n";
    if (model.contains("objective") && model["objective"].is_object()) {
      const json& o = model["objective"];
      h += "<p>Objective " + textOf(o.value("kind", json(""))) + ": " + fitNumber(o.value("value", json(nullptr))) + "; " +
           fitWhole(o.value("points", json(nullptr))) + " points, " + fitWhole(o.value("residuals", json(nullptr))) +
           " residuals, " + fitWhole(o.value("dof", json(nullptr))) + " degrees of freedom.</p>\n";
    }
    std::string fitted, unfitted;
    std::size_t unfittedCount = 0;
    for (const json& p : model["parameters"]) {
      std::string names;
      if (p.contains("names") && p["names"].is_array()) {
        for (const json& n : p["names"]) names += (names.empty() ? "" : " \u2013 ") + textOf(n);
      }
      const std::string row = "<tr><td class=\"num\">" + fitWhole(p.value("number", json(nullptr))) + "</td><td>" +
                              textOf(p.value("i", json(""))) + "\u2013" + textOf(p.value("j", json(""))) + "</td><td>" + names +
                              "</td><td class=\"num\">" + fitWhole(p.value("element", json(nullptr))) + "</td><td class=\"num\">" +
                              fitNumber(p.value("value", json(nullptr))) + "</td><td class=\"num\">" + fitNumber(p.value("stderr", json(nullptr))) +
                              "</td><td>" + (fitFlag(p, "fitted", false) ? std::string("fitted") : textOf(p.value("reason", json("")))) + "</td></tr>\n";
      if (fitFlag(p, "fitted", false)) {
        fitted += row;
      } else if (++unfittedCount <= 20) {
        unfitted += row;
      }
    }
    h += "<table class=\"parameters\"><tr><th>number</th><th>pair</th><th>components</th><th>element</th><th>value</th><th>standard error</th>"
         "<th>status</th></tr>\n" + fitted + unfitted + "</table>\n";
    if (unfittedCount > 20) h += "<p class=\"note\">" + std::to_string(unfittedCount - 20) + " more parameters not fitted.</p>\n";
    h += correlationSection(model);
    h += "<table class=\"deviations\"><tr><th>data group</th><th>quantity</th><th>mean |deviation|</th><th>largest |deviation|</th></tr>\n";
    for (const json& g : model["groups"]) {
      if (!fitFlag(g, "used", true)) {
        h += "<tr><td>" + textOf(g["name"]) + "</td><td colspan=\"3\" class=\"none\">not used: " + textOf(g.value("reason", json(""))) + "</td></tr>\n";
        continue;
      }
      if (!g.contains("deviations") || !g["deviations"].is_object()) continue;
      for (const auto& [quantity, d] : g["deviations"].items()) {
        if (!d.is_object()) continue;
        const std::string unit = d.contains("unit") && d["unit"].is_string() && !d["unit"].get<std::string>().empty() ? " " + textOf(d["unit"]) : "";
        h += "<tr><td>" + textOf(g["name"]) + "</td><td>" + htmlEscaped(quantity) + "</td><td class=\"num\">" +
             fitNumber(d.value("mean_abs", json(nullptr))) + unit + "</td><td class=\"num\">" + fitNumber(d.value("max_abs", json(nullptr))) + unit +
             "</td></tr>\n";
      }
    }
    h += "</table>\n</section>\n";
  }
  return h;
}

}  // namespace

std::string htmlPage(const Report& report) {
  const DrsFile& file = report.file;
  std::string h;
  h.reserve(kVegaScript.size() + kVegaLiteScript.size() + kVegaEmbedScript.size() + 200000);
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing may come from the network, and no script runs but the page's own, named by their hashes:
  // no inline handler, no eval (the charts' expressions go through Vega's interpreter), so that text
  // from the file could run nothing even if its escaping failed.
  h += std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src ") + kVegaScriptHash + " " +
       kVegaLiteScriptHash + " " + kVegaEmbedScriptHash + " " + kVegaInterpreterScriptHash + " " + kPageScriptHash +
       "; style-src " + kPageStyleHash + "; img-src data: blob:; base-uri 'none'; form-action 'none'\">\n";
  h += "<title>TAVRIL report: " + htmlEscaped(report.fileName) + "</title>\n<style>";
  h += kPageStyle;
  h += "</style>\n<script>";
  h += kVegaScript;
  h += "</script>\n<script>";
  h += kVegaLiteScript;
  h += "</script>\n<script>";
  h += kVegaEmbedScript;
  h += "</script>\n<script>";
  h += kVegaInterpreterScript;
  h += "</script>\n</head>\n<body>\n";
  h += "<h1>TAVRIL report: " + htmlEscaped(report.fileName) + "</h1>\n";
  h += "<p class=\"meta\">" + std::to_string(file.groups.size()) + " data group(s), " + std::to_string(file.components.size()) +
       " component(s).</p>\n";

  std::size_t groupWarnings = 0;
  for (const GroupTests& t : report.tests) groupWarnings += t.warnings.size();
  if (!file.warnings.empty() || groupWarnings > 0) {
    h += "<div class=\"warnings\" id=\"warnings\"><strong>Warnings:</strong><ul>\n";
    for (const Warning& w : file.warnings) {
      h += "<li>line " + std::to_string(w.line) + ": " + htmlEscaped(w.message) + "</li>\n";
    }
    for (std::size_t i = 0; i < file.groups.size(); ++i) {
      for (const std::string& w : report.tests[i].warnings) {
        h += "<li><a href=\"#" + anchorOf(i) + "\">" + htmlEscaped(file.groups[i].name) + "</a>: " + htmlEscaped(w) + "</li>\n";
      }
    }
    h += "</ul></div>\n";
  }

  h += "<h2>Summary</h2>\n<table class=\"summary\"><tr><th>data group</th><th>databank</th><th>system</th><th>kind</th>"
       "<th>points</th><th>temperature</th><th>pressure</th><th>reference</th><th>consistency</th><th>Q<sub>VLE</sub></th></tr>\n";
  for (std::size_t i = 0; i < file.groups.size(); ++i) {
    const DataGroup& g = file.groups[i];
    const GroupTests& t = report.tests[i];
    h += "<tr><td><a href=\"#" + anchorOf(i) + "\">" + htmlEscaped(g.name) + "</a></td><td>" + databankName(g.bank) + "</td><td class=\"text\">" +
         htmlEscaped(systemOf(file, g)) + "</td><td>" + htmlEscaped(g.rows.empty() ? "empty" : t.kind) + "</td><td class=\"num\">" +
         std::to_string(g.rows.size()) + "</td><td class=\"num\">" + rangeText(g, g.columns.temperature, unitText(g.units.temperature)) +
         "</td><td class=\"num\">" + rangeText(g, g.columns.pressure, unitText(g.units.pressure)) + "</td><td class=\"text\">" +
         htmlEscaped(g.reference) + "</td><td>" + verdictText(t.verdict()) + "</td><td class=\"num\">" + qualityText(t.quality) + "</td></tr>\n";
  }
  h += "</table>\n";

  h += fitSection(report);

  // The charts of each group are made, placed and written out as data one group at a time, so that a
  // large file never holds all its chart specs at once.
  std::string chartData = "{\"charts\":[";
  std::size_t nextId = 1;
  // Every data set is written once however many charts show it (the points of a group feed its
  // charts' point and line layers alike): the charts name them, the page hands them over when it draws.
  std::vector<std::string> datasets;
  std::unordered_map<std::string, std::size_t> datasetAt;
  for (std::size_t i = 0; i < file.groups.size(); ++i) {
    const DataGroup& g = file.groups[i];
    const GroupTests& t = report.tests[i];
    const json charts = chartsOf(report, i, nextId);
    h += "<section class=\"group\" id=\"" + anchorOf(i) + "\">\n<h2>" + htmlEscaped(g.name) + " \u2014 " +
         htmlEscaped(systemOf(file, g)) + "</h2>\n";
    h += "<p class=\"meta\">" + std::string(databankName(g.bank)) + " data group at line " + std::to_string(g.line) + ", " +
         std::to_string(g.rows.size()) + " row(s)";
    if (!g.description.empty()) h += "; " + htmlEscaped(g.description);
    h += "</p>\n";
    if (!g.reference.empty()) h += "<p class=\"ref\">Reference: " + htmlEscaped(g.reference) + "</p>\n";
    if (charts.empty()) {
      h += "<p class=\"note\">" + std::string(g.rows.empty() ? "No chart: the data group has no rows." : "No chart for data of this form.") + "</p>\n";
    } else {
      h += "<div class=\"charts\">\n";
      for (json c : charts) {
        h += "<div class=\"chart\" id=\"" + htmlEscaped(c["id"].get<std::string>()) + "\" data-group=\"" + htmlEscaped(g.name) +
             "\" title=\"" + htmlEscaped(g.name + ": " + systemOf(file, g)) + "\"></div>\n";
        json names = json::object();
        for (auto& [local, values] : c["spec"]["datasets"].items()) {
          std::string text = scriptSafeJson(values);
          const auto [at, added] = datasetAt.emplace(text, datasets.size());
          if (added) datasets.push_back(std::move(text));
          names[local] = "d" + std::to_string(at->second);
        }
        c["spec"].erase("datasets");
        c["datasets"] = std::move(names);
        if (chartData.back() != '[') chartData += ',';
        chartData += scriptSafeJson(c);
      }
      h += "</div>\n";
    }
    if (!t.applicable) {
      h += "<p class=\"note\">Consistency tests: " + htmlEscaped(t.reason) + ".</p>\n";
    } else {
      h += "<p>Consistency: " + verdictText(t.verdict()) + "</p>\n";
      h += warningList(t.warnings);
      h += areaSection(t.area) + pointSection(t.point) + endPointSection(t.endpoints) + dilutionSection(t.infiniteDilution) +
           qualitySection(t.quality);
    }
    if (!t.notes.empty()) {
      h += "<ul class=\"notes\">\n";
      for (const std::string& n : t.notes) h += "<li>" + htmlEscaped(n) + "</li>\n";
      h += "</ul>\n";
    }
    h += "</section>\n";
  }
  chartData += "]";

  chartData += ",\"datasets\":{";
  for (std::size_t k = 0; k < datasets.size(); ++k) {
    if (k > 0) chartData += ',';
    chartData += "\"d" + std::to_string(k) + "\":" + datasets[k];
  }
  chartData += "}}";
  h += "<footer>Written by tavril-report. Activity coefficients from the modified Raoult law with an ideal vapour and the "
       "file's PLXANT vapour pressures. Charts drawn by Vega " + std::string(kVegaVersion) + ", Vega-Lite " + kVegaLiteVersion +
       ", vega-embed " + kVegaEmbedVersion + " and vega-interpreter " + kVegaInterpreterVersion +
       " as they scroll into view.</footer>\n";
  h += "<pre id=\"render-status\" hidden></pre>\n";
  h += "<script type=\"application/json\" id=\"report-data\">";
  h += chartData;
  h += "</script>\n<script>";
  h += kPageScript;
  h += "</script>\n</body>\n</html>\n";
  return h;
}

}  // namespace tavril::report
