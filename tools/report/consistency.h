// Thermodynamic consistency tests of binary VLE data groups, with activity coefficients from the
// modified Raoult law, gamma_i = y_i P / (x_i Psat_i(T)), an ideal vapour phase and the file's own PLXANT
// vapour pressures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drs_model.h"

namespace tavril::report {

/// How a test came out: not computed (with the reason), or computed with its verdict.
struct Outcome {
  bool computed = false;
  std::string reason;  // why it was not computed
  bool pass = false;
};

/// One point of a binary VLE group as the tests use it, in SI units.
struct VlePoint {
  int line = 0;
  double t = 0;   // K
  double p = 0;   // Pa
  double x1 = 0;
  double y1 = 0;
  std::optional<double> gamma1;  // from the data, where 0 < x1 < 1 and 0 < y1 < 1
  std::optional<double> gamma2;
};

/// Area test over x1 = 0 to 1: Redlich and Kister (1948) for isothermal data, Herington (1951) for
/// isobaric data. Beyond the first and the last measured point the curve is the fitted GE/RT expansion's.
struct AreaTest : Outcome {
  std::string method;        // "Redlich-Kister" or "Herington"
  bool applicable = true;    // false: the data cover too little of x1 = 0 to 1 (the reason says so)
  double areaAbove = 0;      // A+, area where ln(gamma1/gamma2) > 0
  double areaBelow = 0;      // A-, as a positive number
  double d = 0;              // 100 |A+ - A-| / (A+ + A-)
  std::optional<double> j;   // Herington: 150 theta / Tmin, T in K
  double theta = 0;          // K, Herington: the boiling range of the system at its pressure
  double tMin = 0, tMax = 0; // K, Herington: the lowest boiling temperature, the higher pure boiling point
  std::string boilingRange;  // "PLXANT": from the pure components' boiling points; "measured": the points' own
  double xFirst = 0, xLast = 0;  // the measured range of x1 (points with both activity coefficients)
  bool extrapolated = false;     // the ends beyond the measured range come from the fitted expansion
  std::size_t points = 0;
  /// The curve ln(gamma1/gamma2) over x1 in order of x1, with the zeros of the trapezoids that cross
  /// zero put in: the outline of the two shaded areas.
  std::vector<std::pair<double, double>> outline;
};

/// Point test of Van Ness, Byer and Gibbs (1973): a Redlich-Kister expansion of GE/RT fitted to the
/// pressures (isothermal) or temperatures (isobaric), and the vapour compositions it gives against
/// the measured ones.
struct PointTest : Outcome {
  std::vector<double> parameters;  // A0 .. A(m-1) of GE/RT = x1 x2 sum A_k (x1 - x2)^k
  std::string fittedQuantity;      // "P" or "T"
  double rmsResidual = 0;          // Pa or K
  double meanAbsDy = 0;
  double maxAbsDy = 0;
  /// Van Ness's pressure deviation: mean 100 |P - P(T, x1)| / P over the points, P(T, x1) the bubble
  /// pressure of the fitted expansion at the measured temperature (isobaric data too).
  double meanAbsDpPercent = 0;
  std::size_t points = 0;
  int iterations = 0;
  /// Per point, in the order of the points: x1, y1 measured - calculated, and the fitted quantity
  /// measured - calculated (Pa or K).
  struct Residual {
    int line = 0;
    double x1 = 0, dy = 0, dFitted = 0;
  };
  std::vector<Residual> residuals;
};

/// A pure-component end point: the measured P (or T) where x1 is 0 or 1 against the PLXANT value.
struct EndPoint {
  int line = 0;
  std::string component;  // alias of the pure component
  double x1 = 0;
  std::string quantity;   // "P" (Pa) or "T" (K)
  double measured = 0;
  std::optional<double> calculated;
  double deviation = 0;   // per cent of P, or K
  double slopePercentPerKelvin = 0;  // isobaric: 100 d ln Psat / dT at the measured T (per cent per K)
  bool pass = false;
  std::string reason;     // when not calculated
};

struct EndPointTest : Outcome {
  std::vector<EndPoint> points;
};

/// An ACT data group's infinite-dilution value of the same pair.
struct ActValue {
  std::string group;
  int line = 0;
  double t = 0;  // K
  double lnGamma = 0;
};

/// ln gamma of one component at its dilute end.
struct DiluteEnd {
  std::string component;  // alias of the dilute component
  std::string solvent;
  std::optional<double> lnGammaData;  // at the most dilute measured point
  double xData = 0;                   // its mole fraction there
  double tData = 0;                   // K
  std::optional<double> lnGammaFit;   // the fitted expansion at infinite dilution
  std::vector<ActValue> act;
};

struct InfiniteDilutionTest : Outcome {
  std::vector<DiluteEnd> ends;  // component 1 in 2, then 2 in 1
  /// The infinite-dilution test of Kojima, Moon and Ochi (1990): GE/(x1 x2 RT) and ln gamma_i of the data,
  /// each fitted on its own, at x1 = 0 (I1) and x1 = 1 (I2), in per cent; passes when both are below 30.
  std::optional<double> i1, i2;
  std::string kojimaReason;  // why I1 and I2 were not computed
};

/// The combined quality factor of a binary VLE set (Kang et al., J. Chem. Eng. Data 55 (2010) 3631-3640).
struct QualityFactor {
  bool computed = false;
  std::string reason;
  double q = 0;
  /// Each test's factor, or nothing with the reason it has none.
  struct Part {
    std::optional<double> value;
    std::string reason;
  };
  Part pure, herington, vanNess, infiniteDilution, point;
};

/// Everything the tests found for one data group.
struct GroupTests {
  bool applicable = false;
  std::string reason;  // why the tests do not apply
  std::string kind;    // "isothermal", "isobaric", "varying" (VLE); the data's kind for others
  std::vector<VlePoint> points;
  AreaTest area;
  PointTest point;
  EndPointTest endpoints;
  InfiniteDilutionTest infiniteDilution;
  QualityFactor quality;
  /// Isothermal or isobaric: the mean of the fixed quantity (K or Pa); its spread is within 0.2 K or
  /// 0.2 % of the mean.
  std::optional<double> fixedValue;
  std::vector<std::string> notes;
  /// Where a verdict stands on shaky ground: too many parameters for the points, an extrapolated ln
  /// gamma infinity, a real vapour judged as ideal, a figure near its threshold.
  std::vector<std::string> warnings;
  /// "pass", "fail", "not computed" or "not applicable".
  std::string verdict() const;
};

/// Runs every test that applies to the group.
GroupTests runTests(const DrsFile& file, const DataGroup& group);

/// The ideal-solution (Raoult) curves of a binary VLE group at 51 mole fractions from 0 to 1, in the
/// group's units: for isothermal data the bubble and dew pressures at the group's temperature, for
/// isobaric data the bubble and dew temperatures at its pressure, and the vapour composition in
/// equilibrium with each liquid. Empty when the group has no PLXANT constants for both components or is
/// neither isothermal nor isobaric.
struct IdealPoint {
  double z = 0;        // x1 of the bubble curve and y1 of the dew curve
  double bubble = 0;   // P or T
  double dew = 0;
  double y1 = 0;       // vapour in equilibrium with liquid z
};
std::vector<IdealPoint> raoultCurve(const DrsFile& file, const DataGroup& group, const GroupTests& tests);

/// The kind of a data group for the summary ("isothermal", "isobaric", "tie-lines", ...). A VLE group is
/// isothermal when its temperatures lie within 0.2 K of each other, isobaric when its pressures lie within
/// 0.2 % of their mean.
std::string kindOf(const DataGroup& group);

/// The tolerances of kindOf.
inline constexpr double kIsothermalSpread = 0.2;      // K
inline constexpr double kIsobaricSpread = 0.002;      // of the mean pressure

/// ln gamma1 and ln gamma2 of the Redlich-Kister expansion GE/RT = x1 x2 sum_k A_k (x1 - x2)^k at x1.
std::pair<double, double> expansionLnGammas(const std::vector<double>& a, double x1);

}  // namespace tavril::report
