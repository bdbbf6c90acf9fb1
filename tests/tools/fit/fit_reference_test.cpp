// The fits against an independent calculation: fit_reference.py (numpy and scipy, written apart from
// this code) found the minimum of each objective for the demo's two published ethanol-water VLE sets
// (Rieder and Thompson 1949, isobaric; Pemberton and Mash 1978, isothermal), alone and together, for the
// three models, both objectives and both vapours; its figures are kept in data/fit_reference.json.
// The fit must reach the same minimum to 1e-6 relative, fit the same parameters, and find the same
// values and standard errors where the data determine them well.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fit.h"

namespace tavril::fit {
namespace {

std::string readSource(const std::string& relative) {
  std::ifstream in(std::string(TAVRIL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Model modelOf(const std::string& name) {
  return name == "WILSON" ? Model::wilson : name == "NRTL" ? Model::nrtl : Model::uniquac;
}

TEST(FitReference, SameMinimaAsTheIndependentCalculation) {
  const std::string text = readSource("tests/tools/fit/data/ethanol_water.inp");
  const auto ref = nlohmann::json::parse(readSource("tests/tools/fit/data/fit_reference.json"));
  ASSERT_EQ(ref["cases"].size(), 36u);
  for (const auto& c : ref["cases"]) {
    const std::string what = c["model"].get<std::string>() + " " + c["objective"].get<std::string>() + " " +
                             c["vapour"].get<std::string>() + " " + c["groups"].dump();
    SCOPED_TRACE(what);
    Settings s;
    s.models = {modelOf(c["model"])};
    s.objective = c["objective"] == "ml" ? Objective::ml : Objective::bubble;
    s.idealVapour = c["vapour"] == "ideal";
    for (const auto& g : c["groups"]) s.groups.push_back(g);
    const FitRun run = runFit("ethanol_water.inp", text, s);
    ASSERT_EQ(run.models.size(), 1u);
    const ModelResult& m = run.models[0];
    ASSERT_TRUE(m.fitted) << m.reason;
    const double want = c["value"];
    EXPECT_NEAR(m.objective, want, 1e-6 * want);
    std::map<int, const ParameterResult*> byNumber;
    for (const ParameterResult& p : m.parameters)
      if (p.fitted) byNumber[p.number] = &p;
    EXPECT_EQ(byNumber.size(), c["parameters"].size());
    for (const auto& rp : c["parameters"]) {
      const int number = rp["number"];
      SCOPED_TRACE(number);
      ASSERT_TRUE(byNumber.count(number));
      const ParameterResult& p = *byNumber[number];
      const double v = rp["value"], se = rp["stderr"];
      ASSERT_TRUE(p.stderr_.has_value());
      // Well determined: the standard error below a tenth of the value. The minimum is flat along the
      // others (a correlation of 0.99 and more between a_ij and b_ij of one isobaric group).
      if (se < 0.1 * std::fabs(v)) {
        EXPECT_NEAR(p.value, v, 1e-3 * se);
        EXPECT_NEAR(*p.stderr_, se, 1e-3 * se);
      }
    }
  }
}

}  // namespace
}  // namespace tavril::fit
