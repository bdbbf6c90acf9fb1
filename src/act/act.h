// ACT databank: activity coefficients at infinite dilution. A data set is one system record; the
// pointer file gives, per component DDB number, the stretch of system records filed under it.
#pragma once

#include <cstdint>
#include <span>

#include "databank/bytes.h"
#include "search/found_list.h"

namespace tavril {

struct Session;

/// Most data sets an ACT search keeps.
inline constexpr std::int64_t kActCapacity = 500;
/// Bytes of an ACT system record that are read (the last 24 of its 80 bytes are not used).
inline constexpr std::size_t kActRecordReadLength = 56;

/// The fields of an ACT system record.
struct ActSystemRecord {
  std::int64_t component1 = 0;  // the solvent
  std::int64_t component2 = 0;  // the solute, at infinite dilution
  std::int64_t reference = 0;
  double temperature = 0;       // degrees Celsius
  double gamma = 0;             // activity coefficient at infinite dilution of component 2 in component 1
  std::int64_t code = 0;        // kept as the entry's kind code, not used otherwise
};
ActSystemRecord decodeActSystemRecord(Bytes record);

/// A found-list entry of the ACT search: the listing columns and the reference number.
struct ActEntry {
  FoundEntry listing;  // components 1 and 2, gamma as the fixed value, the temperature as range low
  std::int64_t reference = 0;
};

/// True when two entries are data sets of the same component pair, in either order.
bool sameComponentPair(const ActEntry& a, const ActEntry& b);

/// Writes a group of ACT data sets (one, or several of one pair when merged) as one GAMMA data group into
/// the scratch file.
void WRTACT(Session& s, std::span<const ActEntry* const> group, std::int64_t dataGroup);

}  // namespace tavril
