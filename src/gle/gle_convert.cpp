// GLE point conversion: a point's solubility, in the form its quantity code names, as mole fractions and
// a Henry constant.
#include "gle/gle.h"
#include "state/session.h"

namespace tavril {

namespace {

// Single-precision factors of the quantity codes, as exact doubles.
constexpr double kE4 = 9.999999747378752e-05;   // 1.0E-4
constexpr double kE3 = 0.0010000000474974513;   // 1.0E-3
constexpr double kE2 = 0.009999999776482582;    // 1.0E-2
constexpr double kE7 = 1.0000000116860974e-07;  // 1.0E-7
constexpr double kE6 = 9.999999974752427e-07;   // 1.0E-6
constexpr double kMolarGasVolume = 22.399999618530273;  // 22.4 m3/kmol at 0 degC and 1 atm

bool isHenryQuantity(std::int64_t q) { return q == 20 || q == 21 || q == 22; }

}  // namespace

GlePoint CNVGLE(const Session& s, const BankConstantTable& constants, GleDataSet& current, std::int64_t i, double p,
                double t) {
  const GleSystemRecord& r = current.record;
  const auto pi = static_cast<std::size_t>(i);
  const std::int64_t kindOfData = r.kind / 10;
  const std::int64_t v = r.kind % 10;
  const std::int64_t q = r.quantity;
  const bool partialPressure = kindOfData != 2 && kindOfData != 4;
  const bool henryData = isHenryQuantity(q);
  const double y1 = current.y[pi][0];
  const double z = current.z[pi][0];

  auto slot = [&](std::int64_t j) { return s.slotMap[static_cast<std::size_t>(j)]; };
  auto volume = [&](std::int64_t j) { return CALVOL(s, constants, slot(j), 1, t).volume; };
  auto weight = [&](std::int64_t j) { return CALVOL(s, constants, slot(j), 2, t).weight; };

  double x = 0;
  double h = 0;
  bool converted = v % 2 == 1;
  if (converted) {
    double r2 = 0;
    switch (q) {
      case 10: x = kE4 * y1; break;
      case 11: x = y1 / (1.0 + y1); break;
      case 12: x = y1; break;
      case 20: case 21: case 22: {
        const double f = q == 22 ? 1000.0 : 1.0;
        h = f * CNVPRS(y1, r.pressureUnit) / kMmHgToPa;
        x = p / h;
        break;
      }
      case 30: case 31: {
        const double f = q == 30 ? kE3 : 1.0;
        r2 = volume(2) * y1 * f / ((t + kGleCelsiusZero) * kMolarGasVolume / kGleCelsiusZero * 760.0 / p);
        x = r2 / (1.0 + r2);
        break;
      }
      case 40: case 41: case 42: {
        const double f = q == 41 ? kE3 : 1.0;
        r2 = weight(2) * y1 * f;
        x = r2 / (22400.0 + r2);
        break;
      }
      case 50: case 51: case 52: {
        const double f = q == 50 ? 1.0 : (q == 51 ? kE2 : kE3);
        r2 = volume(2) * y1 * f / kMolarGasVolume;
        x = r2 / (1.0 + r2);
        break;
      }
      case 60: case 61: case 64: {
        const double f = q == 60 ? 1.0 : (q == 61 ? kE7 : kE3);
        r2 = weight(2) * y1 * f;
        x = r2 / (1.0 + r2);
        break;
      }
      case 62: case 63: {
        const double f = q == 62 ? 1.0 : kE3;
        r2 = volume(2) * y1 * f;
        x = r2 / (1.0 + r2);
        break;
      }
      case 70:
        r2 = weight(2) * y1 * kE6 / weight(1);
        x = r2 / (1.0 + r2);
        break;
      case 80:
        r2 = weight(2) * y1 * p / 760.0;
        x = r2 / (22400.0 + r2);
        break;
      default: converted = false; break;
    }
  }
  if (!converted) {
    // Even variant digit or a quantity code without a conversion: the value is taken in units of 1.0E-4.
    x = kE4 * y1;
    if (r.kind == 15) current.y[pi][1] = kE4 * current.y[pi][1];
  }

  GlePoint point;
  if (v % 2 == 1 && henryData) {
    point.henry = h;
    point.x[0] = p / h;
  } else {
    point.x[0] = x;
    point.henry = p / x;
  }

  const double y2 = current.y[pi][1];
  if (v == 4 || v == 5) {
    point.x[1] = (1.0 - point.x[0]) * y2;
  } else if (v == 6) {
    point.x[1] = 1.0 - y2 - point.x[0];
  } else if ((v == 8 || v == 9) && r.componentCount >= 3) {
    const double v2 = volume(2);
    const double v3 = volume(3);
    point.x[1] = (1.0 - point.x[0]) * v3 * y2 / (1.0 + (v3 - v2) * y2);
  }

  if (partialPressure && v == 3 && z > 0) point.x[0] = p * z / point.henry;
  return point;
}

}  // namespace tavril
