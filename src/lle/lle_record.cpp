#include <algorithm>

#include "databank/file_set.h"
#include "databank/storage.h"
#include "lle/lle.h"
#include "search/frame.h"
#include "state/session.h"

namespace tavril {

LleSystemRecord decodeLleSystemRecord(Bytes record) {
  LleSystemRecord r;
  r.componentCount = getI64(record, 0);
  r.points = getI64(record, 8);
  // Offset 16 holds the number of phases, offset 40 a reserved integer; neither is used.
  r.reference = getI64(record, 24);
  r.pressure = getF64(record, 32);
  const auto n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(r.componentCount, 0, static_cast<std::int64_t>(kLleRecordComponents)));
  for (std::size_t i = 0; i < n; ++i) r.components[i] = getI64(record, 48 + 8 * i);
  return r;
}

bool isWritablePhaseMask(std::int64_t mask, std::int64_t phaseSlots) {
  return mask >= 1 && mask <= 7 && phaseSlots >= 0 && phaseSlots < 63 && (mask >> phaseSlots) == 0;
}

std::int16_t GETLLE(Session& s, std::int64_t k, std::int64_t expectedComponents, LleBlock& block) {
  if (!slotReady(s.files, 7, kTypeLLE) || !slotReady(s.files, 8, kTypeLLE)) return -1;
  const DataBlock data = readDataBlock(s.files, k, kBlockBufferRecords, PastEnd::stop);
  if (data.status != 0) return -1;
  auto refuse = [&]() -> std::int16_t {
    block.points = 0;
    reportSkippedDataSet(s, "LLE", k);
    return -1;
  };
  // Header: NC, NPTS and NPHASE, 8 bytes each. On a block that starts on an odd word every point record,
  // and so every real in it, starts on an odd word too.
  constexpr std::int64_t kHeaderWords = 12;
  if (!data.startsOnOddWord() || !data.has(0, kHeaderWords)) return refuse();
  const std::int64_t c = data.i64(0);
  const std::int64_t m = data.i64(4);
  const std::int64_t phases = data.i64(8);
  if (c != expectedComponents || c < 2 || c > kLleMaxComponents || m < 0 || m > kLleMaxPoints ||
      phases < 0 || phases > kLleMaxPhases) {
    return refuse();
  }
  block.componentCount = c;
  block.points = m;
  block.phaseSlots = phases;
  // Per point: the mask word, a pad word, the temperature, then the amounts of components 1 to NC - 1 of
  // every phase whose bit is set, in ascending phase order.
  const std::int64_t amountWords = 2 * (c - 1);
  std::int64_t w = kHeaderWords;
  for (std::int64_t p = 0; p < m; ++p) {
    LlePoint& point = block.point[static_cast<std::size_t>(p)];
    point = LlePoint{};
    if (!data.has(w, 4)) return refuse();
    point.mask = data.i16(w);
    point.temperature = data.real(w + 2);
    w += 4;
    const auto bits = static_cast<std::uint16_t>(point.mask);
    for (std::int64_t b = 0; b < phases; ++b) {
      if (((bits >> b) & 1U) == 0) continue;
      if (!data.has(w, amountWords)) return refuse();
      auto& amounts = point.amounts[static_cast<std::size_t>(b)];
      for (std::int64_t j = 0; j < c - 1; ++j) amounts[static_cast<std::size_t>(j)] = data.real(w + 2 * j);
      w += amountWords;
    }
  }
  return 0;
}

}  // namespace tavril
