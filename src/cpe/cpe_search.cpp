// The CPE (excess heat capacity) search: temperature bounds only, tested on the system record's
// temperature with a console line for each bound a data set lies outside. The scan reads no block; the
// listing shows the system record's point count.
#include <algorithm>

#include "cpe/cpe_data.h"
#include "excess/excess.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "search/searches.h"
#include "state/session.h"

namespace tavril {

namespace {

struct CpeBank : ExcessBank<WRTCPE> {
  static constexpr SearchTexts texts{"CPE", "CPE", "; NUMBER OF CPE DATA SETS SELECTED = "};
  static constexpr std::int64_t capacity = 500;

  void askBounds(Session& s) { askTemperatureBounds(s, kFloatOneE38); }
  bool passesBounds(Session& s, std::int64_t k) {
    static const Layout kUpper("5X,'* DATA SET ',I5,' TEMPERATURE OUTSIDE UPPER BOUND'");
    static const Layout kLower("5X,'* DATA SET ',I5,' TEMPERATURE OUTSIDE LOWER BOUND'");
    if (!withinExcessLimits(s, texts.name, k, current.record)) return false;
    if (noTemperatureBound(tmax, tmin)) return true;
    const double t = current.record.temperature;
    if (tmin <= t && t <= tmax) return true;
    if (t > tmax) s.console.write(kUpper, {k});
    if (tmin > t) s.console.write(kLower, {k});
    return false;
  }

  // The scan reads no block: the listing shows the system record's point count.
  bool store(Session&, std::int64_t k, Entry& entry) {
    entry = entryOf(k, current.record.pressure);
    return true;
  }
};

}  // namespace

SearchCounts SRCCPE(Session& s, std::int64_t dataSetCount) {
  CpeBank bank;
  return runFrameSearch(s, dataSetCount, bank);
}

}  // namespace tavril
