// The models, the vapour and the bubble points against values worked out by hand from the binary forms
// of the published equations (each written out in the comment beside its figure).
#include <gtest/gtest.h>

#include <ceres/jet.h>

#include "thermo.h"

namespace tavril::fit {
namespace {

// Ethanol (C1) and water (C5) as the demo's DRS file gives them: PLXANT in degrees Celsius and torr,
// TC in K, PC in Pa; UNIQUAC r and q as tabulated by Prausnitz et al., Molecular Thermodynamics of
// Fluid-Phase Equilibria (3rd ed., 1999).
struct EthanolWater {
  report::VapourPressure ethanol, water;
  GroupConstants g;
  explicit EthanolWater(Model m, bool rk = true) {
    ethanol.c = {18.90848, -3795.167, 230.918, 0, 0, 0, 0, 276.15, 369.15};
    water.c = {18.39936, -3885.698, 230.17, 0, 0, 0, 0, 273.15, 473.15};
    for (auto* v : {&ethanol, &water}) {
      v->units.temperature = report::TemperatureUnit::celsius;
      v->units.pressure = report::PressureUnit::torr;
    }
    g.n = 2;
    g.model = m;
    g.redlichKwong = rk;
    g.setCritical(0, 514.0, 6137000.0);
    g.setCritical(1, 647.14, 22048000.0);
    g.r = {2.1055, 0.92};
    g.q = {1.972, 1.4};
    g.plxant = {&ethanol, &water};
  }
};

Vec<double> binary(double x1) {
  Vec<double> x{};
  x[0] = x1;
  x[1] = 1.0 - x1;
  return x;
}

Interaction<double> params(double a12, double a21, double b12 = 0.0, double b21 = 0.0) {
  Interaction<double> p{};
  p.a[0][1] = a12;
  p.a[1][0] = a21;
  p.b[0][1] = b12;
  p.b[1][0] = b21;
  return p;
}

TEST(FitModels, ActivityCoefficientsAgainstTheBinaryForms) {
  struct Case {
    Model model;
    Interaction<double> p;
    double lng1, lng2;
  };
  const Case cases[] = {
      // Lambda12 = 0.5, Lambda21 = 0.8, x1 = 0.4: ln g1 = -ln(x1 + L12 x2) + x2 (L12/(x1 + L12 x2) -
      // L21/(x2 + L21 x1)) = 0.263507242075, ln g2 = -ln(x2 + L21 x1) - x1 (...) = 0.145493410181.
      {Model::wilson, params(std::log(0.5), std::log(0.8)), 0.26350724207537846, 0.14549341018128703},
      // tau12 = 1, tau21 = 0.5, alpha 0.3: ln g1 = x2^2 (tau21 (G21/(x1 + x2 G21))^2 + tau12 G12/(x2 + x1 G12)^2).
      {Model::nrtl, params(1.0, 0.5), 0.4907343687451488, 0.19128580956625943},
      // tau12 = 0.8, tau21 = 1.2: ln g1 = ln(phi1/x1) + 5 q1 ln(theta1/phi1) + phi2 (l1 - r1/r2 l2)
      //   - q1 ln(theta1 + theta2 tau21) + theta2 q1 (tau21/(theta1 + theta2 tau21) - tau12/(theta2 + theta1 tau12)).
      {Model::uniquac, params(std::log(0.8), std::log(1.2)), 0.17352262172663882, 0.15443835758675484},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.model));
    EthanolWater s(c.model);
    Vec<double> lng{};
    lnGamma(s.g, c.p, 330.0, binary(0.4), lng);
    EXPECT_NEAR(lng[0], c.lng1, 1e-12);
    EXPECT_NEAR(lng[1], c.lng2, 1e-12);
  }
}

TEST(FitModels, ExcessEnthalpyIsTheTemperatureDerivativeOfTheExcessGibbsEnergy) {
  // NRTL with tau12 = 300 K/T, tau21 = 150 K/T at 300 K, x1 = 0.4: -R T^2 d(gE/RT)/dT of
  // gE/RT = x1 x2 (tau21 G21/(x1 + x2 G21) + tau12 G12/(x2 + x1 G12)) is 658.13509 J/mol; WILSON with
  // Lambda12 = exp(-200 K/T), Lambda21 = exp(100 K/T) gives 48.947047 J/mol.
  {
    EthanolWater s(Model::nrtl);
    EXPECT_NEAR(excessEnthalpy(s.g, params(0, 0, 300, 150), 300.0, binary(0.4)), 658.1350927, 1e-5);
  }
  {
    EthanolWater s(Model::wilson);
    EXPECT_NEAR(excessEnthalpy(s.g, params(0, 0, -200, 100), 300.0, binary(0.4)), 48.94704733, 1e-5);
  }
  // Every model: HE against a central difference of G^E/RT = sum x_i ln gamma_i in T.
  for (Model m : {Model::wilson, Model::nrtl, Model::uniquac}) {
    SCOPED_TRACE(static_cast<int>(m));
    EthanolWater s(m);
    const auto p = params(0.2, -0.4, -150.0, 80.0);
    for (double x1 : {0.1, 0.5, 0.9}) {
      auto g = [&](double t) {
        Vec<double> lng{};
        lnGamma(s.g, p, t, binary(x1), lng);
        return x1 * lng[0] + (1 - x1) * lng[1];
      };
      const double h = 1e-3, t = 320.0;
      const double numeric = -kGas * t * t * (g(t + h) - g(t - h)) / (2 * h);
      EXPECT_NEAR(excessEnthalpy(s.g, p, t, binary(x1)), numeric, 1e-5 * std::max(1.0, std::fabs(numeric)));
    }
  }
}

TEST(FitModels, RedlichKwongFugacityCoefficient) {
  // Pure ethanol at 351.44 K and 101325 Pa: A = 0.42748 R^2 Tc^2.5/Pc P/(R^2 T^2.5) = 0.0182581223,
  // B = 0.08664 R Tc/Pc P/(R T) = 0.00209214057, Z = 0.98360855 (largest root), ln phi = Z - 1 - ln(Z - B)
  // - A/B ln(1 + B/Z) = -0.0162775768.
  EthanolWater s(Model::nrtl);
  double lnphi = 0.0;
  ASSERT_TRUE(rkLnPhiPure(s.g, 0, 351.44, 101325.0, lnphi));
  EXPECT_NEAR(lnphi, -0.016277576849438247, 1e-12);
  // A mixture: ln phi_i of each component approaches the pure value as its mole fraction goes to 1,
  // and 0 as the pressure goes to 0.
  Vec<double> y = binary(1.0), out{};
  ASSERT_TRUE(rkLnPhi(s.g, y, 351.44, 101325.0, out));
  EXPECT_NEAR(out[0], lnphi, 1e-12);
  ASSERT_TRUE(rkLnPhi(s.g, binary(0.5), 351.44, 1e-3, out));
  EXPECT_NEAR(out[0], 0.0, 1e-9);
  EXPECT_NEAR(out[1], 0.0, 1e-9);
}

TEST(FitModels, BubblePointsOfAnIdealSolution) {
  // WILSON with a = b = 0 is the ideal solution; with an ideal vapour the bubble point is Raoult's law.
  // At 303.15 K: P_ethanol = exp(18.90848 - 3795.167/(30 + 230.918)) torr = 10465.19695 Pa, P_water =
  // 4259.482918 Pa; x1 = 0.4: P = 6741.768532 Pa, y1 = 0.6209170133.
  EthanolWater s(Model::wilson, false);
  double p = 0.0;
  Vec<double> y{};
  ASSERT_TRUE(bubblePressure(s.g, params(0, 0), 303.15, binary(0.4), p, y));
  EXPECT_NEAR(p, 6741.7685320698265, 1e-6);
  EXPECT_NEAR(y[0], 0.6209170132632436, 1e-12);
  double t = 0.0;
  ASSERT_TRUE(bubbleTemperature(s.g, params(0, 0), 6741.7685320698265, binary(0.4), 350.0, t, y));
  EXPECT_NEAR(t, 303.15, 1e-8);
}

TEST(FitModels, BubblePointsWithTheRedlichKwongVapourAreInverse) {
  for (Model m : {Model::wilson, Model::nrtl, Model::uniquac}) {
    SCOPED_TRACE(static_cast<int>(m));
    EthanolWater s(m);
    const auto p = m == Model::nrtl ? params(-0.5, 1.8, 100.0, -50.0) : params(-1.5, -0.2, 50.0, -30.0);
    for (double x1 : {0.0, 0.05, 0.5, 0.95, 1.0}) {
      double pressure = 0.0, t = 0.0;
      Vec<double> y{}, y2{};
      ASSERT_TRUE(bubblePressure(s.g, p, 350.0, binary(x1), pressure, y));
      EXPECT_NEAR(y[0] + y[1], 1.0, 1e-13);
      ASSERT_TRUE(bubbleTemperature(s.g, p, pressure, binary(x1), 330.0, t, y2));
      EXPECT_NEAR(t, 350.0, 1e-8);
      EXPECT_NEAR(y2[0], y[0], 1e-10);
    }
    // Pure ethanol boils at its vapour pressure, whatever the vapour model.
    double pressure = 0.0;
    Vec<double> y{};
    ASSERT_TRUE(bubblePressure(s.g, p, 350.0, binary(1.0), pressure, y));
    EXPECT_NEAR(pressure, std::exp(18.90848 - 3795.167 / (350.0 - 273.15 + 230.918)) * 101325.0 / 760.0, 1e-6);
  }
}

TEST(FitModels, DualNumbersCarryTheDerivativesOfTheBubblePoint) {
  // The bubble points are solved by iteration; the derivative parts must settle on the derivatives of
  // the converged point (checked against central differences in the parameters, T and P).
  using J = ceres::Jet<double, 3>;
  EthanolWater s(Model::nrtl);
  const double a12 = -0.5, a21 = 1.8, t0 = 350.0;
  Interaction<J> p{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) p.a[i][j] = J(0.0), p.b[i][j] = J(0.0);
  p.a[0][1] = J(a12, 0);
  p.a[1][0] = J(a21, 1);
  Vec<J> x, y;
  x[0] = J(0.3);
  x[1] = J(0.7);
  J pressure;
  ASSERT_TRUE(bubblePressure(s.g, p, J(t0, 2), x, pressure, y));
  auto plain = [&](double u, double v, double t) {
    double pr = 0.0;
    Vec<double> yy{};
    bubblePressure(s.g, params(u, v), t, binary(0.3), pr, yy);
    return std::make_pair(pr, yy[0]);
  };
  const double h = 1e-6;
  const double dpa = (plain(a12 + h, a21, t0).first - plain(a12 - h, a21, t0).first) / (2 * h);
  const double dya = (plain(a12, a21 + h, t0).second - plain(a12, a21 - h, t0).second) / (2 * h);
  const double dpt = (plain(a12, a21, t0 + 1e-4).first - plain(a12, a21, t0 - 1e-4).first) / 2e-4;
  EXPECT_NEAR(pressure.v[0], dpa, 1e-6 * std::fabs(dpa));
  EXPECT_NEAR(y[0].v[1], dya, 1e-6 * std::fabs(dya) + 1e-9);
  EXPECT_NEAR(pressure.v[2], dpt, 1e-6 * std::fabs(dpt));
  // Bubble temperature: dT/da12 from the pressure's derivatives, dT/da = -(dP/da)/(dP/dT).
  Vec<J> y2;
  J t;
  ASSERT_TRUE(bubbleTemperature(s.g, p, J(pressure.a), x, 340.0, t, y2));
  EXPECT_NEAR(t.a, t0, 1e-8);
  EXPECT_NEAR(t.v[0], -dpa / dpt, 1e-6 * std::fabs(dpa / dpt));
}

TEST(FitModels, NoValueWhereTheVapourPressureEquationHasNone) {
  // At t = -C3 the PLXANT equation has a pole; far above it the pressure leaves the range of a double.
  EthanolWater s(Model::nrtl);
  double p = 0.0;
  Vec<double> y{};
  EXPECT_FALSE(bubblePressure(s.g, params(0, 0), 273.15 - 230.918, binary(0.5), p, y));
  EXPECT_FALSE(bubblePressure(s.g, params(0, 0), 42.2321, binary(0.5), p, y));
}

}  // namespace
}  // namespace tavril::fit
