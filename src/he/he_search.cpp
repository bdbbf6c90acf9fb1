// The HE (excess enthalpy) search: temperature bounds only, tested on the system record's
// temperature; each accepted data set's block is read during the scan.
#include <algorithm>

#include "excess/excess.h"
#include "he/he_data.h"
#include "search/frame.h"
#include "search/searches.h"
#include "state/session.h"

namespace tavril {

namespace {

struct HeBank : ExcessBank<WRTHE> {
  static constexpr SearchTexts texts{"HE", "HE ", "; NUMBER OF HE DATA SETS SELECTED = "};
  static constexpr std::int64_t capacity = 1000;

  void askBounds(Session& s) { askTemperatureBounds(s, kNoMaxTemperature); }
  bool passesBounds(Session& s, std::int64_t k) {
    if (!withinExcessLimits(s, texts.name, k, current.record)) return false;
    const double t = current.record.temperature;
    return noTemperatureBound(tmax, tmin) || (tmin <= t && t <= tmax);
  }

  bool store(Session& s, std::int64_t k, Entry& entry) {
    entry = entryOf(k, current.record.temperature);
    // The block is read once here: a damaged one is refused now, not when it is written.
    return GETHE(s, k, current) == 0;
  }
};

}  // namespace

SearchCounts SRCHE(Session& s, std::int64_t dataSetCount) {
  HeBank bank;
  return runFrameSearch(s, dataSetCount, bank);
}

}  // namespace tavril
