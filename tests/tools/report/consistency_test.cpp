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
// Prausnitz and O'Connell). The area test runs over x1 = 0 to 1, beyond the measured points along the
// fitted expansion; Herington's J takes the boiling range from the pure boiling points at 760 mmHg
// (351.41 K and 373.23 K). Where the temperatures are on the wrong scale no expansion brings the
// calculated values near the measured ones: its parameters have no minimum to compare, the point test
// must fail or not converge, and the area test, which needs the expansion, must not pass.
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
  double meanAbsDpPercent, i1, i2, q;
};

const PublishedCase kPublished[] = {
    // As published: both pass. VLE1: D - J = 5.54 - 9.31 < 10; mean |dy| 0.0088 < 0.01.
    {"VLE1", Damage::none, 0.287436505509, 0.321180783789, 5.544416643082, 9.314140892022, true, 0.00875615318, 1.1847428174, true, 34,
     0.553370828377, 16.97787474, 16.36339562, 0.75},
    {"VLE2", Damage::none, 0.305009595437, 0.305457389194, 0.073352657553, -1, true, 0.001950660718, 1.2011352955, true, 23,
     0.253257742036, 17.20643089, 9.0399546, 0.75},
    // Every y raised by 0.03: the fit to P or T does not see y, so the same expansion now misses every
    // vapour composition by about 0.03 (point test fails), and ln(gamma1/gamma2) rises everywhere
    // (area test fails). In VLE2 two points reach y1 >= 1 and leave the area test.
    {"VLE1", Damage::vapourRaised, 0.348307041806, 0.227760405962, 20.925785046731, 9.314140892022, false, 0.022566446451, 1.1847428174, false, 34,
     0.553370828377, 150.85765542, 438.98282141, 0.4021033011},
    {"VLE2", Damage::vapourRaised, 0.372678855567, 0.182300453523, 34.303693655878, -1, false, 0.02967905311, 1.2011352955, false, 21,
     0.253257742036, 208.82352315, 1885.96110787, 0.22836929},
    // Temperatures in K under TEMP=C: vapour pressures some 273 K too high.
    {"VLE1", Damage::kelvinAsCelsius, 0, 0, 0, 0, false, -1, 0, false, 34, 0, 0, 0, 0},
    {"VLE2", Damage::kelvinAsCelsius, 0, 0, 0, -1, false, -1, 0, false, 23, 0, 0, 0, 0},
};

TEST(Consistency, PublishedEthanolWaterSets) {
  for (const PublishedCase& c : kPublished) {
    SCOPED_TRACE(std::string(c.group) + " damage " + std::to_string(static_cast<int>(c.damage)));
    const GroupTests t = testsOf(ethanolWater(c.damage), c.group);
    ASSERT_TRUE(t.applicable) << t.reason;
    EXPECT_EQ(t.kind, c.j < 0 ? "isothermal" : "isobaric");
    EXPECT_EQ(t.area.method, c.j < 0 ? "Redlich-Kister" : "Herington");
    EXPECT_EQ(t.area.points, c.areaPoints);
    EXPECT_FALSE(t.point.computed && t.point.pass != c.pointPasses);
    // Neither set reaches x1 = 0 or 1.
    EXPECT_FALSE(t.endpoints.computed);
    EXPECT_EQ(t.endpoints.reason, "the data do not reach x1 = 0 or 1");
    if (c.damage == Damage::kelvinAsCelsius) {
      EXPECT_FALSE(t.area.computed && t.area.pass);
      if (t.point.computed) {
        EXPECT_GT(t.point.meanAbsDy, 0.1);
      }
      EXPECT_EQ(t.verdict(), "fail");
      continue;
    }
    ASSERT_TRUE(t.area.computed) << t.area.reason;
    EXPECT_TRUE(t.area.extrapolated);
    // The ends come from the fitted expansion, whose parameters the two fits find to about 1e-9.
    EXPECT_NEAR(t.area.areaAbove, c.areaAbove, 1e-8);
    EXPECT_NEAR(t.area.areaBelow, c.areaBelow, 1e-8);
    EXPECT_NEAR(t.area.d, c.d, 1e-5);
    if (c.j < 0) {
      EXPECT_FALSE(t.area.j.has_value());
    } else {
      ASSERT_TRUE(t.area.j.has_value());
      EXPECT_NEAR(*t.area.j, c.j, 1e-8);
      EXPECT_EQ(t.area.boilingRange, "PLXANT");
    }
    EXPECT_EQ(t.area.pass, c.areaPasses);
    ASSERT_TRUE(t.point.computed) << t.point.reason;
    EXPECT_EQ(t.point.parameters.size(), 4u);
    EXPECT_NEAR(t.point.meanAbsDy, c.meanAbsDy, 1e-8);
    EXPECT_NEAR(t.point.parameters[0], c.a0, 1e-6);
    EXPECT_NEAR(t.point.meanAbsDpPercent, c.meanAbsDpPercent, 1e-7);
    ASSERT_TRUE(t.infiniteDilution.i1 && t.infiniteDilution.i2) << t.infiniteDilution.kojimaReason;
    EXPECT_NEAR(*t.infiniteDilution.i1, c.i1, 1e-5);
    EXPECT_NEAR(*t.infiniteDilution.i2, c.i2, 1e-5);
    ASSERT_TRUE(t.quality.computed) << t.quality.reason;
    EXPECT_NEAR(t.quality.q, c.q, 1e-7);
    EXPECT_EQ(t.verdict(), c.areaPasses && c.pointPasses ? "pass" : "fail");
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

/// Rows of a set made from GE/RT = A x1 x2 with A = 0.5 (ln gamma1 = A x2^2, ln gamma2 = A x1^2):
/// isothermal at 300 K with vapour pressures of 100 kPa and 200 kPa (smallFile), or isobaric at 100 kPa
/// with ln P/Pa = C - 4000 K / T (component 1 boils at 350 K, component 2 at 370 K), the bubble
/// temperature found by bisection. ln(gamma1/gamma2) = A (1 - 2 x1) is a straight line.
std::string expansionRows(const std::vector<double>& xs, bool isobaric) {
  std::string rows;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x1 = xs[i], x2 = 1 - x1;
    const double g1 = std::exp(0.5 * x2 * x2), g2 = std::exp(0.5 * x1 * x1);
    double t = 300, p = 0, p1 = 1e5;
    if (isobaric) {
      auto sat = [](double boil, double kelvin) { return 1e5 * std::exp(-4000.0 / kelvin + 4000.0 / boil); };
      double lo = 300, hi = 400;
      for (int k = 0; k < 200; ++k) {
        t = (lo + hi) / 2;
        (x1 * g1 * sat(350, t) + x2 * g2 * sat(370, t) > 1e5 ? hi : lo) = t;
      }
      p = 1e5;
      p1 = sat(350, t);
    } else {
      p = x1 * g1 * 1e5 + x2 * g2 * 2e5;
    }
    char row[160];
    std::snprintf(row, sizeof row, "%s %zu %.10f %.10E %.10f %.12f%s\n", i == 0 ? "  DATA" : "      ", i + 1, t, p, x1,
                  x1 * g1 * p1 / p, i + 1 < xs.size() ? " /" : "");
    rows += row;
  }
  return rows;
}

TEST(Consistency, AreaTestOverTheWholeRange) {
  // Points from x1 = 0.1 to 0.9, given out of order: the fitted expansion recovers A = 0.5 and carries
  // the line to x1 = 0 and 1. A+ = integral of 0.5 (1 - 2 x1) from 0 to 0.5 = 0.125 = A-, D = 0; the
  // outline runs from x1 = 0 to 1 through the zero at 0.5.
  const GroupTests t = testsOf(smallFile(expansionRows({0.5, 0.1, 0.3, 0.7, 0.9}, false)), "VLE1");
  ASSERT_TRUE(t.area.computed) << t.area.reason;
  EXPECT_TRUE(t.area.extrapolated);
  EXPECT_NEAR(t.area.areaAbove, 0.125, 1e-7);
  EXPECT_NEAR(t.area.areaBelow, 0.125, 1e-7);
  EXPECT_NEAR(t.area.d, 0.0, 1e-4);
  EXPECT_TRUE(t.area.pass);
  ASSERT_FALSE(t.area.outline.empty());
  EXPECT_EQ(t.area.outline.front().first, 0.0);
  EXPECT_NEAR(t.area.outline.front().second, 0.5, 1e-7);
  EXPECT_EQ(t.area.outline.back().first, 1.0);
  EXPECT_NEAR(t.area.outline.back().second, -0.5, 1e-7);
}

TEST(Consistency, AreaTestNeedsDataNearBothEnds) {
  // The ends may stand in for data only when a point lies at x1 <= 0.2 and one at x1 >= 0.8.
  struct Case {
    std::vector<double> xs;
    bool applicable;
  };
  const Case cases[] = {
      {{0.18, 0.25, 0.3, 0.38, 0.43}, false},  // 0.18 to 0.43: a quarter of the range
      {{0.3, 0.5, 0.7, 0.85, 0.95}, false},
      {{0.05, 0.2, 0.5, 0.7, 0.79}, false},
      {{0.055, 0.3, 0.5, 0.7, 0.919}, true},
      {{0.2, 0.4, 0.6, 0.8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.xs));
    const GroupTests t = testsOf(smallFile(expansionRows(c.xs, false)), "VLE1");
    EXPECT_EQ(t.area.applicable, c.applicable);
    EXPECT_EQ(t.area.computed, c.applicable) << t.area.reason;
    if (!c.applicable) {
      EXPECT_EQ(t.area.reason.rfind("not applicable: the points cover x1 = ", 0), 0u) << t.area.reason;
      // The other tests go on.
      EXPECT_TRUE(t.point.computed);
    }
  }
}

TEST(Consistency, HeringtonRangeFromThePureBoilingPoints) {
  // Isobaric at 100 kPa, components boiling at 350 K and 370 K: theta = 20 K, Tmin = 350 K (no azeotrope:
  // gamma2 infinity P2/P1 at 350 K = exp(0.5 - 4000 (1/350 - 1/370)) = 0.889 < 1), J = 150 * 20 / 350 =
  // 8.5714, whatever range of temperatures the points span. D = 0 as above.
  char plxant[256];
  std::snprintf(plxant, sizeof plxant,
                "       PVAL  C1  %.15g -4000 0 0 0 0 0 200 500\n       PVAL  C2  %.15g -4000 0 0 0 0 0 200 500\n",
                std::log(1e5) + 4000.0 / 350.0, std::log(1e5) + 4000.0 / 370.0);
  const std::string text = "COMPONENTS  C1  AAA / C2  BBB\nPROP-DATA\n    IN-UNITS SI\n    PROP-LIST      PLXANT\n" + std::string(plxant) +
                           "DATA-GROUP VLE1\n  IN-UNITS SI\n  SYSTEM-DEF  TPXY  C1  C2\n" +
                           expansionRows({0.15, 0.3, 0.45, 0.6, 0.85}, true);
  const GroupTests t = testsOf(text, "VLE1");
  EXPECT_EQ(t.kind, "isobaric");
  ASSERT_TRUE(t.area.computed) << t.area.reason;
  EXPECT_EQ(t.area.boilingRange, "PLXANT");
  EXPECT_NEAR(t.area.theta, 20.0, 1e-6);
  EXPECT_NEAR(t.area.tMin, 350.0, 1e-6);
  ASSERT_TRUE(t.area.j.has_value());
  EXPECT_NEAR(*t.area.j, 150.0 * 20.0 / 350.0, 1e-6);
  EXPECT_NEAR(t.area.d, 0.0, 1e-3);
  EXPECT_TRUE(t.area.pass);
  ASSERT_TRUE(t.fixedValue.has_value());
  EXPECT_NEAR(*t.fixedValue, 1e5, 1e-6);
}

TEST(Consistency, IsothermalAndIsobaricWithinATolerance) {
  // Spreads of 0.2 K and 0.2 % of the mean pressure still count as fixed; the fixed value is the mean.
  struct Case {
    const char* rows;
    const char* kind;
    double fixed;
  };
  const Case cases[] = {
      {"  DATA 1 300.00 1.0E5 0.2 0.3 /\n 2 300.01 1.2E5 0.5 0.6 /\n 3 300.2 1.4E5 0.8 0.9\n", "isothermal", 300.07},
      {"  DATA 1 300.0 1.0E5 0.2 0.3 /\n 2 300.21 1.2E5 0.5 0.6 /\n 3 300.1 1.4E5 0.8 0.9\n", "varying", 0},
      {"  DATA 1 300 1.000E5 0.2 0.3 /\n 2 310 1.002E5 0.5 0.6 /\n 3 320 1.001E5 0.8 0.9\n", "isobaric", 1.001e5},
      {"  DATA 1 300 1.000E5 0.2 0.3 /\n 2 310 1.003E5 0.5 0.6 /\n 3 320 1.001E5 0.8 0.9\n", "varying", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const GroupTests t = testsOf(smallFile(c.rows), "VLE1");
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.fixedValue.has_value(), c.fixed != 0);
    if (t.fixedValue) {
      EXPECT_NEAR(*t.fixedValue, c.fixed, 1e-9 * c.fixed);
    }
  }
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

TEST(Consistency, WarningsWhereAVerdictStandsOnShakyGround) {
  // Five points for four parameters, dilute ends extrapolated from x = 0.15, 10 bar judged with an ideal
  // vapour, 300 K above the critical temperature of AAA (250 K), and a pure end of AAA at 1.0102 MPa
  // against 1 MPa: 100 (1.0102 - 1) / 1.0102 = 1.0097 %, within 5 % of its threshold of 1 %.
  // ln P = ln 1e6 = 13.815510557964274 for both components.
  const std::string text =
      "COMPONENTS  C1  AAA / C2  BBB\n"
      "PROP-DATA\n    IN-UNITS SI\n    PROP-LIST      TC\n       PVAL  C1  250\n"
      "    PROP-LIST      PLXANT\n       PVAL  C1  13.815510557964274 0 1 0 0 0 0 200 500\n"
      "       PVAL  C2  13.815510557964274 0 1 0 0 0 0 200 500\n"
      "DATA-GROUP VLE1\n  SYSTEM-DEF  TPXY  C1  C2\n"
      "  DATA 1  300  1.0102E6  1.0  1.0 /\n"
      "       2  300  1.05E6  0.15  0.2 /\n       3  300  1.08E6  0.35  0.42 /\n       4  300  1.09E6  0.5  0.55 /\n"
      "       5  300  1.08E6  0.65  0.66 /\n       6  300  1.05E6  0.85  0.82\n";
  const report::Report r = report::buildReport("shaky.inp", text);
  const GroupTests& t = r.tests.at(0);
  ASSERT_TRUE(t.point.computed) << t.point.reason;
  const std::vector<std::string> starts = {
      "the point test fits 4 parameters to 5 points: more parameters than such data support (fewer than two points per parameter)",
      "ln \u03b3\u221e of AAA in BBB (",
      "ln \u03b3\u221e of BBB in AAA (",
      "pressures up to 10.9 bar are judged with an ideal vapour phase (fair below about 5 bar)",
      "temperatures up to 300 K lie above the critical temperature of AAA (250 K): its vapour pressure and an ideal vapour do not hold there",
      "the end point of AAA deviates by 1.0097 %, within 5 % of its threshold",
  };
  ASSERT_EQ(t.warnings.size(), starts.size()) << ::testing::PrintToString(t.warnings);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(t.warnings[i].rfind(starts[i], 0), 0u) << t.warnings[i];
  }
  EXPECT_NE(t.warnings[1].find(") is extrapolated from its most dilute point at x = 0.15"), std::string::npos);
  // In the JSON: with the group's own results, and in the file's list with the group's name.
  const auto parsed = nlohmann::json::parse(report::jsonText(report::resultsJson(r), -1));
  EXPECT_EQ(parsed["groups"][0]["warnings"].size(), starts.size());
  ASSERT_EQ(parsed["warnings"].size(), starts.size() + 1);  // and the file's missing closing statement
  EXPECT_EQ(parsed["warnings"][1]["group"], "VLE1");
  EXPECT_EQ(parsed["warnings"][1]["line"], 9);
  EXPECT_EQ(parsed["warnings"][1]["message"], starts[0]);
  // The figures of the quality factor stand in the JSON with their parts.
  EXPECT_TRUE(parsed["groups"][0]["tests"]["quality"]["parts"].contains("van_ness"));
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
