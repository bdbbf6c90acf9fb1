// Consistency tests of binary VLE data groups: the two published ethanol-water sets and their damaged
// forms against figures worked out independently (consistency_reference.py, Python standard library),
// and small files whose figures can be redone by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "consistency.h"
#include "drs_reader.h"
#include "report.h"
#include "tools/report/report_support.h"

namespace tavril::reporttest {
namespace {

using report::GroupTests;

GroupTests testsOf(const std::string& text, const std::string& group) {
  const report::DrsFile file = report::readDrs(text);
  for (const report::DataGroup& g : file.groups) {
    if (g.name == group) return report::runTests(file, g);
  }
  ADD_FAILURE() << "no data group " << group;
  return {};
}

// Figures of consistency_reference.py for data/ethanol_water.inp: VLE1 is Rieder and Thompson (1949),
// ethanol + water at 760 mmHg, 34 points; VLE2 is Pemberton and Mash (1978), ethanol + water at
// 303.15 K, 23 points. Vapour pressures from the file's PLXANT constants (Antoine constants of Poling,
// Prausnitz and O'Connell). The point test's figures are left out where the temperatures are on the
// wrong scale: no expansion brings the calculated values near the measured ones, and its parameters
// have no minimum to compare; it must fail all the same.
struct PublishedCase {
  const char* group;
  Damage damage;
  double areaAbove, areaBelow, d;
  double j;          // < 0: isothermal, no J
  bool areaPasses;
  double meanAbsDy;  // < 0: not compared
  double a0;
  bool pointPasses;
  std::size_t areaPoints;
};

const PublishedCase kPublished[] = {
    // As published: both pass. VLE1: D - J = 6.21 - 8.96 < 10; mean |dy| 0.0088 < 0.01.
    {"VLE1", Damage::none, 0.282740740856, 0.249667673902, 6.211972996248, 8.962868117798, true, 0.00875615319, 1.1847428152, true, 34},
    {"VLE2", Damage::none, 0.298923974216, 0.288318836364, 1.805920423504, -1, true, 0.001950660718, 1.2011352955, true, 23},
    // Every y raised by 0.03: the fit to P or T does not see y, so the same expansion now misses every
    // vapour composition by about 0.03 (point test fails), and ln(gamma1/gamma2) rises everywhere
    // (area test fails). In VLE2 two points reach y1 >= 1 and leave the area test.
    {"VLE1", Damage::vapourRaised, 0.342641244285, 0.156872777878, 37.189840157439, 8.962868117798, false, 0.022566446569, 1.1847428152, false, 34},
    {"VLE2", Damage::vapourRaised, 0.365093689236, 0.143331986327, 43.617329644854, -1, false, 0.02967905311, 1.2011352955, false, 21},
    // Temperatures in K under TEMP=C: vapour pressures some 273 K too high; the area test fails and the
    // point test cannot fit.
    {"VLE1", Damage::kelvinAsCelsius, 0.351826195466, 0.17567668288, 33.393090316044, 5.043227665706, false, -1, 0, false, 34},
    {"VLE2", Damage::kelvinAsCelsius, 0.399089640226, 0.183207409423, 37.074244311118, -1, false, -1, 0, false, 23},
};

TEST(Consistency, PublishedEthanolWaterSets) {
  for (const PublishedCase& c : kPublished) {
    SCOPED_TRACE(std::string(c.group) + " damage " + std::to_string(static_cast<int>(c.damage)));
    const GroupTests t = testsOf(ethanolWater(c.damage), c.group);
    ASSERT_TRUE(t.applicable) << t.reason;
    EXPECT_EQ(t.kind, c.j < 0 ? "isothermal" : "isobaric");
    ASSERT_TRUE(t.area.computed) << t.area.reason;
    EXPECT_EQ(t.area.method, c.j < 0 ? "Redlich-Kister" : "Herington");
    EXPECT_EQ(t.area.points, c.areaPoints);
    EXPECT_NEAR(t.area.areaAbove, c.areaAbove, 1e-9);
    EXPECT_NEAR(t.area.areaBelow, c.areaBelow, 1e-9);
    EXPECT_NEAR(t.area.d, c.d, 1e-7);
    if (c.j < 0) {
      EXPECT_FALSE(t.area.j.has_value());
    } else {
      ASSERT_TRUE(t.area.j.has_value());
      EXPECT_NEAR(*t.area.j, c.j, 1e-7);
    }
    EXPECT_EQ(t.area.pass, c.areaPasses);
    if (c.meanAbsDy >= 0) {
      ASSERT_TRUE(t.point.computed) << t.point.reason;
      EXPECT_EQ(t.point.parameters.size(), 4u);
      EXPECT_NEAR(t.point.meanAbsDy, c.meanAbsDy, 1e-8);
      EXPECT_NEAR(t.point.parameters[0], c.a0, 1e-6);
    } else if (t.point.computed) {
      EXPECT_GT(t.point.meanAbsDy, 0.1);
    }
    EXPECT_FALSE(t.point.computed && t.point.pass != c.pointPasses);
    EXPECT_EQ(t.verdict(), c.areaPasses && c.pointPasses ? "pass" : "fail");
    // Neither set reaches x1 = 0 or 1.
    EXPECT_FALSE(t.endpoints.computed);
    EXPECT_EQ(t.endpoints.reason, "the data do not reach x1 = 0 or 1");
  }
}

TEST(Consistency, KelvinForCelsiusLeavesEveryPointOutsideThePlxantRanges) {
  const GroupTests t = testsOf(ethanolWater(Damage::kelvinAsCelsius), "VLE2");
  EXPECT_EQ(t.notes, (std::vector<std::string>{
                         "23 of 23 points lie outside the PLXANT range of ETHANOL (276.15 to 369.15 K)",
                         "23 of 23 points lie outside the PLXANT range of WATER (273.15 to 473.15 K)"}));
}

TEST(Consistency, InfiniteDilutionOfThePublishedIsothermalSet) {
  // consistency_reference.py: ln gamma1 at x1 = 0.00435 is 1.3847553995, ln gamma2 at x1 = 0.98153 is
  // 0.8794175399; the fitted expansion gives 1.4109184732 and 0.9531706464 at infinite dilution.
  const GroupTests t = testsOf(ethanolWater(Damage::none), "VLE2");
  ASSERT_TRUE(t.infiniteDilution.computed);
  ASSERT_EQ(t.infiniteDilution.ends.size(), 2u);
  const auto& ethanol = t.infiniteDilution.ends[0];
  const auto& water = t.infiniteDilution.ends[1];
  EXPECT_EQ(ethanol.component, "ETHANOL");
  EXPECT_EQ(ethanol.solvent, "WATER");
  EXPECT_NEAR(*ethanol.lnGammaData, 1.3847553995, 1e-9);
  EXPECT_NEAR(ethanol.xData, 0.00435, 1e-12);
  EXPECT_NEAR(*ethanol.lnGammaFit, 1.4109184732, 1e-6);
  EXPECT_NEAR(*water.lnGammaData, 0.8794175399, 1e-9);
  EXPECT_NEAR(water.xData, 1 - 0.98153, 1e-12);
  EXPECT_NEAR(*water.lnGammaFit, 0.9531706464, 1e-6);
  EXPECT_TRUE(ethanol.act.empty());
}

// Small files with equal, constant vapour pressures or a known expansion, in SI units (K, Pa).
// PLXANT with C2 = 0 gives ln P = C1 whatever the temperature: C1 = ln 1e5 = 11.512925464970229 (100 kPa),
// ln 2e5 = 12.206072645530174 (200 kPa).
std::string smallFile(const std::string& rows, const std::string& plxant2 = "12.206072645530174",
                      const std::string& extra = "") {
  return "COMPONENTS  C1  AAA / C2  BBB\n"
         "PROP-DATA\n"
         "    IN-UNITS SI\n"
         "    PROP-LIST      PLXANT\n"
         "       PVAL  C1  11.512925464970229 0 1 0 0 0 0 200 500\n" +
         (plxant2.empty() ? std::string() : "    PROP-LIST      PLXANT\n       PVAL  C2  " + plxant2 + " 0 1 0 0 0 0 200 500\n") +
         "DATA-GROUP VLE1\n"
         "  IN-UNITS SI\n"
         "  SYSTEM-DEF  TPXY  C1  C2\n" +
         rows + extra;
}

TEST(Consistency, TrapezoidsSplitAtTheirZero) {
  // Equal vapour pressures: ln(gamma1/gamma2) = ln(y1 x2 / (x1 y2)).
  //   x1 = 0.2, y1 = 0.5: ln 4;  x1 = 0.8, y1 = 0.5: -ln 4;  x1 = 0.9, y1 = 0.5: -ln 9.
  // 0.2 to 0.8 crosses zero at 0.5: triangles ln4 * 0.3 / 2 = 0.2079442 above and below;
  // 0.8 to 0.9: (ln 4 + ln 9) / 2 * 0.1 = 0.1791759 below.
  // A+ = 0.2079442, A- = 0.3871201, D = 100 * 0.1791759 / 0.5950643 = 30.1104.
  // The rows are given out of order: the areas are taken in order of x1.
  const std::string rows =
      "  DATA 1  300  1.0E5  0.8  0.5 /\n"
      "       2  300  1.0E5  0.2  0.5 /\n"
      "       3  300  1.0E5  0.9  0.5\n";
  const GroupTests t = testsOf(smallFile(rows, "11.512925464970229"), "VLE1");
  ASSERT_TRUE(t.area.computed) << t.area.reason;
  const double ln4 = std::log(4.0), ln9 = std::log(9.0);
  EXPECT_NEAR(t.area.areaAbove, 0.15 * ln4, 1e-12);
  EXPECT_NEAR(t.area.areaBelow, 0.15 * ln4 + 0.05 * (ln4 + ln9), 1e-12);
  EXPECT_NEAR(t.area.d, 30.1104, 1e-4);
  EXPECT_FALSE(t.area.pass);
  // The outline holds the zero at x1 = 0.5 between the points.
  ASSERT_EQ(t.area.outline.size(), 4u);
  EXPECT_NEAR(t.area.outline[1].first, 0.5, 1e-12);
  EXPECT_EQ(t.area.outline[1].second, 0.0);
}

TEST(Consistency, HeringtonTemperatureRange) {
  // Isobaric, equal vapour pressures; ln ratios ln 4, 0, -ln 4 at x1 = 0.2, 0.5, 0.8: A+ = A-, D = 0.
  // J = 150 * (370 - 350) / 350 = 8.5714; D - J < 10 passes.
  const std::string rows =
      "  DATA 1  350  1.0E5  0.2  0.5 /\n"
      "       2  360  1.0E5  0.5  0.5 /\n"
      "       3  370  1.0E5  0.8  0.5\n";
  const GroupTests t = testsOf(smallFile(rows, "11.512925464970229"), "VLE1");
  EXPECT_EQ(t.kind, "isobaric");
  ASSERT_TRUE(t.area.computed);
  EXPECT_NEAR(t.area.d, 0.0, 1e-9);
  ASSERT_TRUE(t.area.j.has_value());
  EXPECT_NEAR(*t.area.j, 150.0 * 20.0 / 350.0, 1e-12);
  EXPECT_TRUE(t.area.pass);
}

TEST(Consistency, PointTestRecoversAKnownExpansion) {
  // Data made from GE/RT = A x1 x2 with A = 0.5 (ln gamma1 = A x2^2, ln gamma2 = A x1^2) and vapour
  // pressures of 100 kPa (component 1) and 200 kPa (component 2) at 300 K: P = x1 gamma1 P1 + x2 gamma2 P2,
  // y1 = x1 gamma1 P1 / P. At x1 = 0.5: gamma = exp(0.125) = 1.1331485, P = 169972.28 Pa, y1 = 1/3.
  std::string rows;
  const double xs[] = {0.1, 0.3, 0.5, 0.7, 0.9};
  for (int i = 0; i < 5; ++i) {
    const double x1 = xs[i], x2 = 1 - x1;
    const double g1 = std::exp(0.5 * x2 * x2), g2 = std::exp(0.5 * x1 * x1);
    const double p = x1 * g1 * 1e5 + x2 * g2 * 2e5;
    char row[128];
    std::snprintf(row, sizeof row, "%s %d 300 %.10E %.10f %.12f%s\n", i == 0 ? "  DATA" : "      ", i + 1, p, x1,
                  x1 * g1 * 1e5 / p, i < 4 ? " /" : "");
    rows += row;
  }
  const GroupTests t = testsOf(smallFile(rows), "VLE1");
  ASSERT_TRUE(t.point.computed) << t.point.reason;
  ASSERT_EQ(t.point.parameters.size(), 4u);
  EXPECT_NEAR(t.point.parameters[0], 0.5, 1e-7);
  for (std::size_t k = 1; k < 4; ++k) EXPECT_NEAR(t.point.parameters[k], 0.0, 1e-7);
  EXPECT_LT(t.point.meanAbsDy, 1e-9);
  EXPECT_TRUE(t.point.pass);
  EXPECT_EQ(t.point.fittedQuantity, "P");
  // ln gamma at infinite dilution of the fit: A for both.
  EXPECT_NEAR(*t.infiniteDilution.ends[0].lnGammaFit, 0.5, 1e-6);
  EXPECT_NEAR(*t.infiniteDilution.ends[1].lnGammaFit, 0.5, 1e-6);
}

TEST(Consistency, PureComponentEndPoints) {
  // x1 = 1 at 100.5 kPa against 100 kPa: +0.4975 % (passes, within 1 %); x1 = 0 at 196 kPa against
  // 200 kPa: 100 * (196 - 200) / 196 = -2.0408 % (fails).
  const std::string rows =
      "  DATA 1  300  1.005E5  1.0  1.0 /\n"
      "       2  300  1.5E5    0.5  0.4 /\n"
      "       3  300  1.96E5   0.0  0.0\n";
  const GroupTests t = testsOf(smallFile(rows), "VLE1");
  ASSERT_TRUE(t.endpoints.computed) << t.endpoints.reason;
  ASSERT_EQ(t.endpoints.points.size(), 2u);
  const auto& pure1 = t.endpoints.points[0];
  const auto& pure2 = t.endpoints.points[1];
  EXPECT_EQ(pure1.component, "AAA");
  EXPECT_NEAR(pure1.deviation, 100 * 0.005 / 1.005, 1e-9);
  EXPECT_TRUE(pure1.pass);
  EXPECT_EQ(pure2.component, "BBB");
  EXPECT_NEAR(pure2.deviation, -100 * 0.04 / 1.96, 1e-9);
  EXPECT_FALSE(pure2.pass);
  EXPECT_FALSE(t.endpoints.pass);
  EXPECT_EQ(t.verdict(), "fail");
  // The pure points give no activity coefficients: one point is left for the area test.
  EXPECT_FALSE(t.area.computed);
  EXPECT_EQ(t.area.reason, "needs at least 3 points with 0 < x1 < 1 and 0 < y1 < 1; the group has 1");
}

struct NotComputedCase {
  const char* what;
  std::string text;
  std::string reason;
};

TEST(Consistency, TestsThatCannotBeComputedSaySoAndTheReportGoesOn) {
  const std::string three =
      "  DATA 1  300  1.0E5  0.2  0.3 /\n"
      "       2  300  1.2E5  0.5  0.6 /\n"
      "       3  300  1.4E5  0.8  0.9\n";
  const NotComputedCase cases[] = {
      {"no PLXANT for component 2", smallFile(three, ""), "the file holds no PLXANT constants for BBB (C2)"},
      {"zero pressure", smallFile("  DATA 1  300  0  0.2  0.3 /\n       2  300  1.2E5  0.5  0.6\n"),
       "the pressure is zero or negative in the row of line 11"},
      {"negative pressure", smallFile("  DATA 1  300  -5  0.2  0.3\n"), "the pressure is zero or negative in the row of line 11"},
      {"no rows", smallFile(""), "the data group has no rows"},
      {"only missing values", smallFile("  DATA 1  300  *  0.2  0.3\n"), "no row has T, P, x1 and y1"},
  };
  for (const NotComputedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const report::Report r = report::buildReport("case.inp", c.text + "DATA-GROUP VLE2\n  SYSTEM-DEF TPXY C1 C2\n" + three);
    ASSERT_EQ(r.tests.size(), 2u);
    const GroupTests& t = r.tests[0];
    EXPECT_TRUE(t.applicable);
    EXPECT_EQ(t.verdict(), "not computed");
    EXPECT_FALSE(t.area.computed);
    EXPECT_EQ(t.area.reason, c.reason);
    EXPECT_FALSE(t.point.computed);
    EXPECT_EQ(t.point.reason, c.reason);
    // The next group is tested as usual.
    EXPECT_TRUE(r.tests[1].area.computed || r.tests[1].area.reason.find("PLXANT") != std::string::npos);
    // JSON: null and a reason, never NaN.
    const std::string json = report::jsonText(report::resultsJson(r), 2);
    EXPECT_EQ(json.find("NaN"), std::string::npos);
    EXPECT_EQ(json.find("nan"), std::string::npos);
    const auto parsed = nlohmann::json::parse(json);
    EXPECT_TRUE(parsed["groups"][0]["tests"]["area"]["D"].is_null());
    EXPECT_TRUE(parsed["groups"][0]["tests"]["area"]["pass"].is_null());
    EXPECT_EQ(parsed["groups"][0]["tests"]["area"]["reason"], c.reason);
    EXPECT_EQ(parsed["groups"][0]["verdict"], "not computed");
  }
}

TEST(Consistency, GroupsOtherThanBinaryVleSayTheTestsDoNotApply) {
  const std::string text =
      "COMPONENTS  C1  AAA / C2  BBB / C3  CCC\n"
      "DATA-GROUP VLE1\n  SYSTEM-DEF  TPXY  C1  C2  C3\n  DATA 1 300 1E5 0.2 0.3 0.4 0.5\n"
      "DATA-GROUP  HE1\n  SYSTEM-DEF  TX  C1  C2  PROP-LIST = HLXS\n  DATA 1 25 0.5 100D3\n";
  const report::Report r = report::buildReport("other.inp", text);
  ASSERT_EQ(r.tests.size(), 2u);
  EXPECT_FALSE(r.tests[0].applicable);
  EXPECT_EQ(r.tests[0].reason, "the consistency tests apply to binary VLE data groups; this one has 3 components");
  EXPECT_EQ(r.tests[1].reason, "the consistency tests apply to binary VLE data groups");
  EXPECT_EQ(r.tests[1].verdict(), "not applicable");
  const auto parsed = nlohmann::json::parse(report::jsonText(report::resultsJson(r), -1));
  EXPECT_EQ(parsed["groups"][1]["tests"]["point"]["reason"], "the consistency tests apply to binary VLE data groups");
  EXPECT_TRUE(parsed["groups"][1]["tests"]["point"]["pass"].is_null());
}

}  // namespace
}  // namespace tavril::reporttest
