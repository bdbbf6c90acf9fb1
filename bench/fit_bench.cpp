// Fit benchmark: 50 binary VLE groups of 20 points each (25 isothermal from 288.15 K to 348.15 K, 25
// isobaric from 20 kPa to 101.325 kPa) of ethanol and water, synthetic: the bubble points of each model
// at known parameters, with the demo's PLXANT, TC, PC, GMUQR and GMUQQ. Times the ml fit of each model
// (Redlich-Kwong vapour, 5 starts, the tool's defaults) through the tool's library, then checks that the
// fit recovers the parameters it was made from.
//
//   bench/fit.sh   (builds the release preset and runs this program)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "fit.h"

namespace {

using namespace tavril::fit;

struct Known {
  Model model;
  double a12, a21, b12, b21;
};

// Near the values the tool finds for the demo's two published ethanol-water sets.
const Known kKnown[] = {
    {Model::wilson, -3.08, 0.488, 529.4, -237.6},
    {Model::nrtl, -1.30, 3.88, 401.6, -721.8},
    {Model::uniquac, 2.47, -2.93, -871.4, 888.3},
};

std::string line(const char* fmt, double a, double b, double c, double d) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

/// The DRS file of the benchmark for one model, T in K, P in Pa, with 10 significant digits.
std::string syntheticFile(const Known& k) {
  tavril::report::VapourPressure e, w;
  e.c = {18.90848, -3795.167, 230.918, 0, 0, 0, 0, 276.15, 369.15};
  w.c = {18.39936, -3885.698, 230.17, 0, 0, 0, 0, 273.15, 473.15};
  for (auto* v : {&e, &w}) {
    v->units.temperature = tavril::report::TemperatureUnit::celsius;
    v->units.pressure = tavril::report::PressureUnit::torr;
  }
  GroupConstants g;
  g.n = 2;
  g.model = k.model;
  g.setCritical(0, 514.0, 6137000.0);
  g.setCritical(1, 647.14, 22048000.0);
  g.r = {2.1055, 0.92};
  g.q = {1.972, 1.4};
  g.plxant = {&e, &w};
  Interaction<double> p{};
  p.a[0][1] = k.a12, p.a[1][0] = k.a21, p.b[0][1] = k.b12, p.b[1][0] = k.b21;
  std::string s =
      "DRS\nCOMPONENTS  C1  ETHANOL         / C2  WATER\n;\nPROP-DATA\n    IN-UNITS SI\n"
      "    PROP-LIST      TC        /   PC        /   GMUQR     /   GMUQQ\n"
      "       PVAL  C1  514.0/ 6137000.0/ 2.1055/ 1.972\n"
      "       PVAL  C2  647.14/ 22048000.0/ 0.92/ 1.4\n"
      "    IN-UNITS TEMP=C PRES=TORR\n    PROP-LIST      PLXANT\n"
      "       PVAL  C1  18.90848 -3795.167 230.918 0 0 0 0 276.15 369.15\n"
      "       PVAL  C2  18.39936 -3885.698 230.17 0 0 0 0 273.15 473.15\n;\n";
  for (int gi = 0; gi < 50; ++gi) {
    const bool isothermal = gi < 25;
    s += "DATA-GROUP VLE" + std::to_string(gi + 1) + "\n  IN-UNITS SI\n  SYSTEM-DEF  TPXY  C1  C2\n";
    for (int r = 0; r < 20; ++r) {
      Vec<double> x{}, y{};
      x[0] = 0.025 + 0.05 * r;
      x[1] = 1.0 - x[0];
      double t = 0.0, pressure = 0.0;
      bool ok;
      if (isothermal) {
        t = 288.15 + 2.5 * gi;
        ok = bubblePressure(g, p, t, x, pressure, y);
      } else {
        pressure = 20000.0 + (101325.0 - 20000.0) * (gi - 25) / 24.0;
        ok = bubbleTemperature(g, p, pressure, x, 350.0, t, y);
      }
      if (!ok) throw std::runtime_error("synthetic bubble point failed");
      s += (r == 0 ? "  DATA " : "       ") + std::to_string(r + 1) +
           line(" %.10g %.10g %.10g %.10g", t, pressure, x[0], y[0]) + (r < 19 ? " /\n" : "\n");
    }
    s += ";\n";
  }
  s += "PARAMETERS\n";
  const char* name = parameterName(k.model);
  s += std::string("   BIPARAMETER   1 ") + name + " C1  C2  1\n";
  s += std::string("   BIPARAMETER   2 ") + name + " C2  C1  1\n";
  s += std::string("   BIPARAMETER   3 ") + name + " C1  C2  2\n";
  s += std::string("   BIPARAMETER   4 ") + name + " C2  C1  2\n";
  s += std::string("\nPROPERTIES ") + propertyName(k.model) + "\n";
  return s;
}

void fitFifty(benchmark::State& state) {
  const Known& k = kKnown[state.range(0)];
  const std::string text = syntheticFile(k);
  Settings settings;
  settings.threads = static_cast<int>(state.range(1));
  FitRun run;
  for (auto _ : state) {
    run = runFit("synthetic.inp", text, settings);
    benchmark::DoNotOptimize(run);
  }
  state.SetLabel(std::string(modelName(k.model)) + ", " + std::to_string(settings.threads) + " thread(s)");
  // The parameters it was made from, recovered (the data carry 10 significant digits).
  const ModelResult& m = run.models.at(0);
  const double want[] = {k.a12, k.a21, k.b12, k.b21};
  double worst = 0.0;
  for (int i = 0; i < 4; ++i) worst = std::max(worst, std::fabs(m.parameters.at(i).value - want[i]) / std::fabs(want[i]));
  state.counters["points"] = m.points;
  state.counters["objective"] = m.objective;
  state.counters["worst_rel_error"] = worst;
  if (!m.fitted || worst > 1e-5) state.SkipWithError("the fit did not recover the parameters it was made from");
}

BENCHMARK(fitFifty)->ArgsProduct({{0, 1, 2}, {1, 4}})->ArgNames({"model", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
