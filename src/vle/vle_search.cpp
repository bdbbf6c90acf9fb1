#include <algorithm>
#include <cmath>

#include "databank/file_set.h"
#include "databank/pure_component.h"
#include "databank/storage.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "search/searches.h"
#include "state/session.h"
#include "vle/vle.h"

namespace tavril {

std::optional<Antoine> PAS(Session& s, std::int64_t ddbNumber) {
  FileSlot& pure = s.files.slot(1);
  if (pure.slotType != 1 || pure.openStatus != 0) {
    static const Layout kNotOpen("1X,'PAS: FILE NOT OPEN ERROR'");
    s.console.write(kNotOpen);
    return std::nullopt;
  }
  std::array<std::uint8_t, kPureRecordReadLength> bytes{};
  if (!pure.file.read(pure.recordOffset, bytes)) return std::nullopt;
  const std::int64_t count = getI64(Bytes(bytes), 0);
  if (ddbNumber <= 0 || ddbNumber >= count) return std::nullopt;
  if (!pure.file.read(pure.recordOffset + ddbNumber, bytes)) return std::nullopt;
  const PureComponentRecord record = decodePureComponentRecord(bytes);
  return Antoine{record.vaporPressure1[0], record.vaporPressure1[1], record.vaporPressure1[2]};
}

namespace {

/// The VLE part of the search frame.
struct VleBank : PressureAndTemperatureBounds {
  using Entry = VleEntry;
  static constexpr SearchTexts texts{"VLE", "VLE", "; NUMBER OF VLE DATA SET(S) SELECTED = "};
  static constexpr std::int64_t capacity = 2000;
  static constexpr int readAheadRecords = kVleFirstRecords;

  VleSystemRecord current;
  VleBlock block;
  VleLayoutCache layouts;
  // The scan asks again and again for the Antoine constants of the same few components.
  std::unordered_map<std::int64_t, std::optional<Antoine>> antoine;

  void askBounds(Session& s) { askPressureAndTemperatureBounds(s); }
  void prepare(Session&) {}

  // The system record of the data set being looked at; the scan keeps it valid until the data set's
  // bound test and store have run. Only its component count and numbers are decoded for the component
  // test that nearly every data set fails; the whole record is decoded for the bound test.
  Bytes pending;

  /// The component count and DDB numbers of a system record.
  static void decodeComponents(Bytes record, std::int64_t& componentCount,
                               std::span<std::int64_t, kMaxEntryComponents> ddb) {
    componentCount = getI64(record, 0);
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(componentCount, 0, kMaxEntryComponents));
    for (std::size_t i = 0; i < n; ++i) ddb[i] = getI64(record, 40 + 8 * i);
  }

  /// The component test on the system record alone: the scan's workers pass on only the data sets that
  /// pass it. Nearly every data set of a large databank fails it at its count or first component, which
  /// are looked at first.
  static bool failsComponentTest(Bytes record, const ComponentTest& test) {
    const std::int64_t c = getI64(record, 0);
    if (c < 2 || c > static_cast<std::int64_t>(kMaxEntryComponents) || !test.isChosen(getI64(record, 40))) return true;
    std::int64_t componentCount = 0;
    std::array<std::int64_t, kMaxEntryComponents> ddb{};
    decodeComponents(record, componentCount, ddb);
    return !test.passes(componentCount, ddb);
  }

  void decode(Bytes record, std::int64_t& componentCount, std::span<std::int64_t, kMaxEntryComponents> ddb) {
    pending = record;
    decodeComponents(record, componentCount, ddb);
  }

  const std::optional<Antoine>& constantsOf(Session& s, std::int64_t ddbNumber) {
    auto it = antoine.find(ddbNumber);
    if (it == antoine.end()) it = antoine.emplace(ddbNumber, PAS(s, ddbNumber)).first;
    return it->second;
  }

  /// Estimates the data set's pressure or temperature range from the components' Antoine constants;
  /// when a component has none, takes the range of the data block's own pressures or temperatures.
  bool withinBounds(Session& s, std::int64_t k) {
    if (maxPressure >= kNoMaxPressure && minPressure <= kNoMinPressure && maxTemperature >= 10000.0 &&
        minTemperature <= kNoMinTemperature) {
      return true;
    }
    double pmin, pmax, tmin, tmax;
    const auto c = static_cast<std::size_t>(current.componentCount);
    const bool isothermal = current.kind == 1 || current.kind == 3 || current.kind == 5 || current.kind == 7;
    for (std::size_t i = 0; i < c; ++i) {
      const auto& constants = constantsOf(s, current.components[i]);
      if (!constants || constants->a == 0) return blockWithinBounds(s, k, isothermal);
    }
    if (isothermal) {
      const double t = current.fixed - kCelsiusZero;
      tmin = tmax = t;
      pmax = 0.0;
      pmin = kNoMaxPressure;
      for (std::size_t i = 0; i < c; ++i) {
        const auto& k = constantsOf(s, current.components[i]);
        // A component without constants (or one that cannot be read) is left out of the estimate.
        if (!k || k->a == 0) continue;
        const double ps = std::pow(10.0, k->a - k->b / (k->c + t));
        pmax = std::max(pmax, ps);
        pmin = std::min(pmin, ps);
      }
    } else {
      const double p = current.fixed;
      pmin = pmax = p;
      tmax = 0.0;
      tmin = 100000.0;
      for (std::size_t i = 0; i < c; ++i) {
        const auto& k = constantsOf(s, current.components[i]);
        // Below 1.0E-10 mmHg no saturation temperature is computed.
        if (!k || k->a == 0 || !(p >= 1.0e-10)) continue;
        const double ts = k->b / (k->a - std::log10(p)) - k->c;
        tmax = std::max(tmax, ts);
        tmin = std::min(tmin, ts);
      }
    }
    return !(pmax > maxPressure || minPressure > pmin || tmax > maxTemperature || minTemperature > tmin);
  }

  /// The bound test on the data block's own values, for a data set one of whose components has no
  /// vapour-pressure constants to estimate its range with (without them the estimate would pass every
  /// set): the fixed temperature (isothermal kinds) or pressure (isobaric kinds) and the range of the
  /// points' pressures (kinds 1, 3, 7, 9) or temperatures (kinds 2, 4, 8; kind 9's second value). What
  /// the block does not hold (kind 5's pressures, kind 6's temperatures) is not tested. A block that
  /// cannot be read passes, for GETVLE to report when the data set is stored.
  bool blockWithinBounds(Session& s, std::int64_t k, bool isothermal) {
    double pmin = kNoMaxPressure, pmax = 0.0, tmin = 100000.0, tmax = 0.0;
    if (isothermal) {
      tmin = tmax = current.fixed - kCelsiusZero;
    } else if (current.kind != 9) {
      pmin = pmax = current.fixed;
    }
    if (current.kind != 5 && current.kind != 6 && peekVleBlock(s, k, current.componentCount, block)) {
      const bool pressures = isothermal || current.kind == 9;
      for (std::int64_t p = 0; p < block.points; ++p) {
        const auto pi = static_cast<std::size_t>(p);
        const double v1 = block.value1[pi];
        (pressures ? pmin : tmin) = std::min(pressures ? pmin : tmin, v1);
        (pressures ? pmax : tmax) = std::max(pressures ? pmax : tmax, v1);
        if (current.kind == 9) {
          tmin = std::min(tmin, block.value2[pi]);
          tmax = std::max(tmax, block.value2[pi]);
        }
      }
    }
    return !(pmax > maxPressure || minPressure > pmin || tmax > maxTemperature || minTemperature > tmin);
  }

  bool passesBounds(Session& s, std::int64_t k) {
    current = decodeVleSystemRecord(pending);
    // The data block storage holds three x and three y columns: more than four components cannot be held.
    if (current.componentCount > kVleMaxComponents) {
      reportSkippedDataSet(s, texts.name, k);
      return false;
    }
    if (!withinBounds(s, k)) return false;
    // Kind 6 (isobaric x, y without temperatures) is never found.
    return current.kind != 6;
  }

  bool store(Session& s, std::int64_t k, Entry& entry) { return storeFound(s, k, entry, nullptr); }
  bool store(Session& s, std::int64_t k, Entry& entry, const DataSetStart& start) {
    return storeFound(s, k, entry, &start.block);
  }

  /// Fills the entry from the data set's system record and block (its first records read ahead when
  /// given); the block's words stay with the entry for writing.
  bool storeFound(Session& s, std::int64_t k, Entry& entry, const DataBlock* firstRecords) {
    FoundEntry& e = entry.listing;
    e.dataSet = k;
    e.componentCount = current.componentCount;
    e.components = current.components;
    e.kind = current.kind;
    e.points = current.points;
    const bool isothermal = current.kind == 1 || current.kind == 3 || current.kind == 5 || current.kind == 7;
    e.fixed = isothermal ? current.fixed - kCelsiusZero : current.fixed;
    entry.reference = current.reference;
    if (GETVLE(s, k, current.componentCount, block, &entry.block, firstRecords) != 0) return false;
    e.rangeLow = kNoMaxPressure;
    e.rangeHigh = 0.0;
    double low2 = kNoMaxPressure;
    double high2 = 0.0;
    for (std::int64_t p = 0; p < block.points; ++p) {
      const auto pi = static_cast<std::size_t>(p);
      e.rangeLow = std::min(e.rangeLow, block.value1[pi]);
      e.rangeHigh = std::max(e.rangeHigh, block.value1[pi]);
      low2 = std::min(low2, block.value2[pi]);
      high2 = std::max(high2, block.value2[pi]);
    }
    if (current.kind == 9) {
      e.fixed = low2;
      e.second = high2;
    }
    return true;
  }

  // The data groups are formatted on worker threads.
  using GroupJob = VleGroupJob;
  ReferenceMemo references;
  bool prepareGroup(Session& s, const Entry& entry, std::int64_t group, GroupJob& job) {
    return prepareVleGroup(s, entry, group, layouts, references, job);
  }
  static void formatGroup(GroupJob& job, const ComponentTable& table, const LabelTables& labels) {
    formatVleGroup(job, table, labels);
  }
  void writeGroup(Session& s, GroupJob& job) { WRTVLE(s, job); }
};

}  // namespace

SearchCounts SRCVLE(Session& s, std::int64_t dataSetCount) {
  VleBank bank;
  return runFrameSearch(s, dataSetCount, bank);
}

}  // namespace tavril
