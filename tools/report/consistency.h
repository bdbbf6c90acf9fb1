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

/// Area test: Redlich and Kister (1948) for isothermal data, Herington (1951) for isobaric data.
struct AreaTest : Outcome {
  std::string method;        // "Redlich-Kister" or "Herington"
  double areaAbove = 0;      // A+, area where ln(gamma1/gamma2) > 0
  double areaBelow = 0;      // A-, as a positive number
  double d = 0;              // 100 |A+ - A-| / (A+ + A-)
  std::optional<double> j;   // Herington: 150 |Tmax - Tmin| / Tmin, T in K
  double tMin = 0, tMax = 0; // K, Herington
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
  std::size_t points = 0;
  int iterations = 0;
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
  std::vector<std::string> notes;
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

/// The kind of a data group for the summary ("isothermal", "isobaric", "tie-lines", ...).
std::string kindOf(const DataGroup& group);

}  // namespace tavril::report
