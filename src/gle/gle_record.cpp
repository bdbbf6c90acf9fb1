// GLE system record, data block reader and unit conversions.
#include <algorithm>

#include "databank/file_set.h"
#include "databank/storage.h"
#include "gle/gle.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "state/session.h"

namespace tavril {

GleSystemRecord decodeGleSystemRecord(Bytes record) {
  GleSystemRecord r;
  r.componentCount = getI64(record, 0);
  r.ngas = getI64(record, 8);
  r.points = getI64(record, 16);
  r.kind = getI64(record, 24);
  r.quantity = getI64(record, 32);
  r.pressureUnit = getI64(record, 40);
  r.temperatureUnit = getI64(record, 48);
  r.fixed = getF64(record, 64);
  r.reference = getI64(record, 96);
  const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(r.componentCount, 0, kMaxEntryComponents));
  for (std::size_t i = 0; i < n; ++i) r.components[i] = getI64(record, 104 + 8 * i);
  return r;
}

namespace {

struct LinearUnit {
  double factor;
  double offset;
};

// T[K] = a*T + b per temperature unit code: none, degC, K, degF, degR, K.
constexpr std::array<LinearUnit, 6> kTemperatureUnits{{
    {0.0, 0.0},
    {1.0, 273.1499938964844},
    {1.0, 0.0},
    {0.5555555820465088, 255.37222290039062},
    {0.5555555820465088, 0.0},
    {1.0, 0.0},
}};

// P[Pa] = f*P per pressure unit code: none, atm, mmHg, kgf/cm2, Pa, kPa, psi, bar, MPa.
constexpr std::array<double, 9> kPressureUnits{
    0.0, 101325.0, 133.32237243652344, 98066.5, 1.0, 1000.0, 6894.75732421875, 100000.0, 1000000.0,
};

}  // namespace

bool knownTemperatureUnit(std::int64_t unit) {
  return unit >= 0 && unit < static_cast<std::int64_t>(kTemperatureUnits.size());
}

bool knownPressureUnit(std::int64_t unit) {
  return unit >= 0 && unit < static_cast<std::int64_t>(kPressureUnits.size());
}

double CNVTMP(double value, std::int64_t unit) {
  if (!knownTemperatureUnit(unit)) return 0.0;
  const LinearUnit& u = kTemperatureUnits[static_cast<std::size_t>(unit)];
  return u.factor * value + u.offset;
}

double CNVPRS(double value, std::int64_t unit) {
  if (!knownPressureUnit(unit)) return 0.0;
  return kPressureUnits[static_cast<std::size_t>(unit)] * value;
}

std::int16_t GETGLE(Session& s, std::int64_t k, GleDataSet& current) {
  if (!slotReady(s.files, 7, kTypeGLE) || !slotReady(s.files, 8, kTypeGLE)) {
    static const Layout kNotOpen("1X,'GETGLE: FILE(S) NOT OPEN ERROR'");
    s.console.write(kNotOpen);
    return -1;
  }
  const DataBlock data = readDataBlock(s.files, k, kGleBlockRecords, PastEnd::zeros);
  if (data.status != 0) return -1;
  // Header: NC, NGAS, NWER, kind code and quantity code, 8 bytes each; then the 4-byte reals.
  constexpr std::int64_t kHeaderWords = 20;
  const std::int64_t nc = data.i64(0);
  const std::int64_t ngas = data.i64(4);
  const std::int64_t points = data.i64(8);
  const std::int64_t kind = data.i64(12);
  const std::int64_t quantity = data.i64(16);
  const std::int64_t variant = kind % 10;
  const bool withVapour = variant == 2 || variant == 3;
  // The search has tested the system record's component count and kind code: the block must agree.
  bool sound = data.has(0, kHeaderWords) && nc == current.record.componentCount && nc >= 2 &&
               nc <= kGleMaxComponents && kind == current.record.kind && points >= 0 && points <= kGleMaxPoints;
  const std::int64_t first = data.firstRealOffset(kHeaderWords);
  // The point size is worked out only from counts that passed the limits above.
  const std::int64_t realsPerPoint = sound ? 1 + (nc - 1) * (withVapour ? 2 : 1) : 0;
  if (sound) sound = data.has(first, 2 * realsPerPoint * points);
  if (!sound) {
    reportSkippedDataSet(s, "GLE", k);
    return -1;
  }
  current.record.ngas = ngas;
  current.record.points = points;
  current.record.quantity = quantity;
  std::int64_t w = first;
  for (std::int64_t i = 0; i < points; ++i) {
    const auto pi = static_cast<std::size_t>(i);
    current.x[pi] = data.real(w);
    w += 2;
    current.y[pi].fill(0.0);
    current.z[pi].fill(0.0);
    for (std::int64_t j = 0; j < nc - 1; ++j) {
      current.y[pi][static_cast<std::size_t>(j)] = data.real(w);
      w += 2;
      if (withVapour) {
        current.z[pi][static_cast<std::size_t>(j)] = data.real(w);
        w += 2;
      }
    }
  }
  return 0;
}

}  // namespace tavril
