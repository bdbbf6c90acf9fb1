#include <algorithm>

#include "databank/storage.h"
#include "lle/lle.h"
#include "search/frame.h"
#include "search/searches.h"
#include "state/session.h"

namespace tavril {

namespace {

/// The LLE part of the search frame.
struct LleBank : PressureAndTemperatureBounds {
  using Entry = LleEntry;
  static constexpr SearchTexts texts{"LLE", "LLE", "; NUMBER OF LLE DATA SETS SELECTED = "};
  static constexpr std::int64_t capacity = 1000;

  LleSystemRecord current;
  LleBlock block;

  // Pressures are compared as the databank stores them, without conversion; the temperature bounds
  // also decide which points the writer writes.
  void askBounds(Session& s) { askPressureAndTemperatureBounds(s, kLleNoMinPressure); }
  void prepare(Session&) {}

  void decode(Bytes record, std::int64_t& componentCount, std::span<std::int64_t, kMaxEntryComponents> ddb) {
    current = decodeLleSystemRecord(record);
    componentCount = current.componentCount;
    std::copy(current.components.begin(), current.components.end(), ddb.begin());
  }

  bool passesBounds(Session& s, std::int64_t k) {
    // The data group layouts exist for two to four components.
    if (current.componentCount > kLleMaxComponents) {
      reportSkippedDataSet(s, texts.name, k);
      return false;
    }
    const double p = current.pressure;
    if (p == 0.0) return true;
    if (maxPressure >= kNoMaxPressure && minPressure <= kLleNoMinPressure) return true;
    return minPressure <= p && p <= maxPressure;
  }

  bool store(Session& s, std::int64_t k, Entry& entry) {
    FoundEntry& e = entry.listing;
    e.dataSet = k;
    e.componentCount = current.componentCount;
    e.components = current.components;
    e.points = current.points;
    e.fixed = current.pressure;
    entry.reference = current.reference;
    entry.pressure = current.pressure;
    if (GETLLE(s, k, current.componentCount, block) != 0) return false;
    double low = kNoMaxPressure;  // the 4-byte real 1.0E38
    double high = 0.0;
    std::int64_t pattern = 0;
    for (std::int64_t p = 0; p < block.points; ++p) {
      const LlePoint& point = block.point[static_cast<std::size_t>(p)];
      low = std::min(low, point.temperature);
      high = std::max(high, point.temperature);
      // The pattern is point 1's mask, replaced by each later mask of at least two phases.
      if (p == 0 || point.mask == 3 || point.mask >= 5) pattern = point.mask;
    }
    e.kind = pattern;
    e.rangeLow = low;
    e.rangeHigh = high;
    // Both extremes within the bounds: a data set without points (low 1.0E38, high 0) is then not found
    // unless no upper bound below 1.0E38 is in force.
    return minTemperature <= low && low <= maxTemperature && minTemperature <= high && high <= maxTemperature;
  }

  bool write(Session& s, const Entry& entry, std::int64_t group) {
    return WRTLLE(s, entry, group, minTemperature, maxTemperature, block);
  }
};

}  // namespace

SearchCounts SRCLLE(Session& s, std::int64_t dataSetCount) {
  LleBank bank;
  return runFrameSearch(s, dataSetCount, bank);
}

}  // namespace tavril
