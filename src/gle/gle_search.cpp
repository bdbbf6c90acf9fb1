// The GLE search: bounds in pascal and kelvin, the fixed-value and point tests with their messages, and
// the preparation of every selected data set for its data group.
#include <algorithm>

#include "databank/pure_component.h"
#include "databank/storage.h"
#include "gle/gle.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "search/searches.h"
#include "state/session.h"

namespace tavril {

namespace {

/// A found-list entry of the GLE search, with the system record to make current again for writing.
struct GleEntry {
  FoundEntry listing;
  GleSystemRecord record;
};

/// The GLE part of the search frame.
struct GleBank : PressureAndTemperatureBounds {
  using Entry = GleEntry;
  static constexpr SearchTexts texts{"GLE", "GLE", "; NUMBER OF GLE DATA SETS SELECTED = "};
  static constexpr std::int64_t capacity = 500;

  // The bounds as tested (Pa, K); those as entered are the base's.
  double maxPa = kNoMaxPressure;
  double minPa = kNoMinPressure;
  double maxK = kNoMaxTemperature;
  double minK = kNoMinTemperature;

  GleDataSet current;
  BankConstantTable constants{};
  std::array<bool, kGleMaxPoints> excluded{};

  void askBounds(Session& s) {
    askPressureAndTemperatureBounds(s);
    maxPa = maxPressure < kNoMaxPressure ? CNVPRS(maxPressure, 2) : kNoMaxPressure;
    minPa = minPressure > kNoMinPressure ? CNVPRS(minPressure, 2) : kNoMinPressure;
    maxK = maxTemperature < kNoMaxTemperature ? CNVTMP(maxTemperature, 1) : kNoMaxTemperature;
    minK = minTemperature > kNoMinTemperature ? CNVTMP(minTemperature, 1) : kNoMinTemperature;
  }
  void prepare(Session& s) { GETPRP(s, constants); }

  void decode(Bytes record, std::int64_t& componentCount, std::span<std::int64_t, kMaxEntryComponents> ddb) {
    current.record = decodeGleSystemRecord(record);
    componentCount = current.record.componentCount;
    std::copy(current.record.components.begin(), current.record.components.end(), ddb.begin());
  }

  bool pressureKind() const { return current.record.kind >= 30; }

  /// The varying value of point i in Pa (fixed-temperature data) or K (fixed-pressure data).
  double convertedPoint(std::int64_t i) const {
    const double x = current.x[static_cast<std::size_t>(i)];
    return pressureKind() ? CNVPRS(x, current.record.pressureUnit) : CNVTMP(x, current.record.temperatureUnit);
  }
  bool pointInside(double v) const {
    return pressureKind() ? (minPa <= v && v <= maxPa) : (minK <= v && v <= maxK);
  }

  bool passesBounds(Session& s, std::int64_t k) {
    static const Layout kPressureUpper("5X,'* DATA SET ',I5,' PRESSURE OUTSIDE UPPER BOUND'");
    static const Layout kPressureLower("5X,'* DATA SET ',I5,' PRESSURE OUTSIDE LOWER BOUND'");
    static const Layout kTemperatureUpper("5X,'* DATA SET ',I5,' TEMPERATURE OUTSIDE UPPER BOUND'");
    static const Layout kTemperatureLower("5X,'* DATA SET ',I5,' TEMPERATURE OUTSIDE LOWER BOUND'");
    const GleSystemRecord& r = current.record;
    // The current data set holds four components; kind codes name data kinds 1 to 5; the units must be
    // ones the conversions know.
    if (r.componentCount > kGleMaxComponents || r.kind < 10 || r.kind > 59 ||
        !knownPressureUnit(r.pressureUnit) || !knownTemperatureUnit(r.temperatureUnit)) {
      reportSkippedDataSet(s, texts.name, k);
      return false;
    }
    if (r.kind < 30) {
      if (r.fixed == 0.0) return true;
      const double p = CNVPRS(r.fixed, r.pressureUnit);
      if (p > maxPa) s.console.write(kPressureUpper, {k});
      if (p < minPa) s.console.write(kPressureLower, {k});
      return minPa <= p && p <= maxPa;
    }
    const double t = CNVTMP(r.fixed, r.temperatureUnit);
    if (t > maxK) s.console.write(kTemperatureUpper, {k});
    if (t < minK) s.console.write(kTemperatureLower, {k});
    return minK <= t && t <= maxK;
  }

  bool store(Session& s, std::int64_t k, Entry& entry) {
    static const Layout kOutside("5X,'* DATA SET ',I5,' TEMP. OR PRES. OUTSIDE BOUND'");
    const GleSystemRecord& r = current.record;
    entry.record = r;
    FoundEntry& e = entry.listing;
    e.dataSet = k;
    e.componentCount = r.componentCount;
    e.components = r.components;
    e.kind = r.kind;
    e.fixed = r.fixed;
    if (r.kind < 30) e.second = r.fixed == 0.0 ? 0.0 : CNVPRS(r.fixed, r.pressureUnit) / kMmHgToPa;
    else e.second = CNVTMP(r.fixed, r.temperatureUnit) - kGleCelsiusZero;

    if (GETGLE(s, k, current) != 0) return false;
    std::int64_t inside = 0;
    double low = kNoMaxPressure;
    double high = 0.0;
    for (std::int64_t i = 0; i < current.record.points; ++i) {
      const double v = convertedPoint(i);
      if (!pointInside(v)) continue;
      ++inside;
      const double shown = pressureKind() ? v / kMmHgToPa : v - kGleCelsiusZero;
      low = std::min(low, shown);
      high = std::max(high, shown);
    }
    if (inside == 0) {
      s.console.write(kOutside, {k});
      return false;
    }
    e.points = inside;
    e.rangeLow = low;
    e.rangeHigh = high;
    return true;
  }

  /// True when the user gave no bound at all (as entered; 10000 degC counts as no maximum).
  bool noBoundGiven() const {
    return maxPressure >= kNoMaxPressure && minPressure <= kNoMinPressure && maxTemperature >= 10000.0 &&
           minTemperature <= kNoMinTemperature;
  }

  bool write(Session& s, const Entry& entry, std::int64_t group) {
    const std::int64_t k = entry.listing.dataSet;
    current.record = entry.record;
    if (GETGLE(s, k, current) != 0) return false;
    const GleSystemRecord& r = current.record;
    MAPCMP(s, r.componentCount, r.components);
    // Data sets whose liquid volumes cannot be had are passed over without a word.
    if (CHKVOL(s, constants, r.componentCount, r.kind % 10, r.quantity) != 0) return false;
    excluded.fill(false);
    std::int64_t kept = 0;
    const bool all = noBoundGiven();
    for (std::int64_t i = 0; i < r.points; ++i) {
      const auto pi = static_cast<std::size_t>(i);
      excluded[pi] = !all && !pointInside(convertedPoint(i));
      if (!excluded[pi]) ++kept;
    }
    if (kept == 0) return false;
    return WRTGLE(s, constants, current, k, group,
                  std::span<const bool>(excluded.data(), static_cast<std::size_t>(r.points)));
  }
};

}  // namespace

SearchCounts SRCGLE(Session& s, std::int64_t dataSetCount) {
  GleBank bank;
  return runFrameSearch(s, dataSetCount, bank);
}

}  // namespace tavril
