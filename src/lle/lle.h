// LLE databank: system record, data set reader and data group writer of liquid-liquid equilibrium data
// (tie lines and solubility points of up to three liquid phases).
#pragma once

#include <array>
#include <cstdint>

#include "databank/bytes.h"
#include "search/found_list.h"

namespace tavril {

struct Session;

/// Most points, components and phase slots an LLE data set can be held and written with (the data group
/// layouts exist for binary, ternary and quaternary systems).
inline constexpr std::int64_t kLleMaxPoints = 150;
inline constexpr std::int64_t kLleMaxComponents = 4;
inline constexpr std::int64_t kLleMaxPhases = 3;
/// Component numbers an LLE system record holds.
inline constexpr std::size_t kLleRecordComponents = 5;

/// Minimum-pressure bound when none is given: the 4-byte real 1.0E-4.
inline constexpr double kLleNoMinPressure = 9.999999747378752e-05;

/// The fields of an LLE system record that the program reads (the first 88 bytes).
struct LleSystemRecord {
  std::int64_t componentCount = 0;
  std::int64_t points = 0;     // as recorded in the header; shown in the listing only
  std::int64_t reference = 0;
  double pressure = 0;         // 0 when the data set has no fixed pressure
  std::array<std::int64_t, kMaxEntryComponents> components{};  // entries 1 to 5 from the record
};
LleSystemRecord decodeLleSystemRecord(Bytes record);

/// One point of an LLE data set: its phase mask (bit b set: phase b + 1 present), its temperature (degC)
/// and the amounts (mole percent) of components 1 to NC - 1 in each phase; an absent phase holds zeros.
struct LlePoint {
  std::int64_t mask = 0;
  double temperature = 0;
  std::array<std::array<double, kLleMaxComponents - 1>, kLleMaxPhases> amounts{};
};

/// The points of the LLE data set read last.
struct LleBlock {
  std::int64_t componentCount = 0;
  std::int64_t points = 0;
  std::int64_t phaseSlots = 0;  // phase slots of the masks
  std::array<LlePoint, kLleMaxPoints> point{};
};

/// A found-list entry of the LLE search.
struct LleEntry {
  FoundEntry listing;  // kind: phase pattern; fixed: pressure; range: lowest and highest temperature
  std::int64_t reference = 0;
  double pressure = 0;
};

/// Reads the points of LLE data set k into `block`: 0 when read, -1 when it has no block or it is refused.
// A block that does not start on an odd word, whose component count differs from the system record's,
// that announces more than the storage holds or that reaches past the records read is refused with the
// SKIPPED line.
std::int16_t GETLLE(Session& s, std::int64_t k, std::int64_t expectedComponents, LleBlock& block);

/// True when a point's phase mask names phases that the data group rows can show and that the block
/// holds amounts for (mask 1 to 7, no phase beyond the block's phase slots).
bool isWritablePhaseMask(std::int64_t mask, std::int64_t phaseSlots);

/// Writes one LLE data set as a data group into the scratch file; false when withdrawn or not readable.
// Only points whose temperatures lie within [minTemperature, maxTemperature] are written. A data group
// left without rows is withdrawn: the scratch file steps back over its lines.
bool WRTLLE(Session& s, const LleEntry& entry, std::int64_t dataGroup,
            double minTemperature, double maxTemperature, LleBlock& block);

}  // namespace tavril
