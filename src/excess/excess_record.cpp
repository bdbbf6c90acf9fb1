// The HE and CPE system record, the block reader both databanks share, and the base of their searches.
#include "excess/excess.h"

#include <algorithm>
#include <string_view>

#include "databank/file_set.h"
#include "databank/storage.h"
#include "search/frame.h"
#include "session/run_end.h"
#include "state/session.h"

namespace tavril {

namespace {

// System record offsets (bytes).
constexpr std::size_t kNcAt = 0;
constexpr std::size_t kReservedAt = 8;
constexpr std::size_t kPointsAt = 16;
constexpr std::size_t kReferenceAt = 24;
constexpr std::size_t kTemperatureAt = 32;
constexpr std::size_t kPressureAt = 40;
constexpr std::size_t kKindAt = 48;
constexpr std::size_t kComponentsAt = 56;

// Block header offsets (words): NC (4 words), reserved (4), NPTS (4), reference (2).
constexpr std::int64_t kBlockNcWord = 0;
constexpr std::int64_t kBlockReservedWord = 4;
constexpr std::int64_t kBlockPointsWord = 8;
constexpr std::int64_t kBlockReferenceWord = 12;
constexpr std::int64_t kBlockHeaderWords = 14;
constexpr std::int64_t kWordsPerReal = 2;

}  // namespace

ExcessSystemRecord decodeExcessSystemRecord(Bytes record) {
  ExcessSystemRecord r;
  r.componentCount = getI64(record, kNcAt);
  r.reserved = getI64(record, kReservedAt);
  r.points = getI64(record, kPointsAt);
  r.reference = getI64(record, kReferenceAt);
  r.temperature = getF64(record, kTemperatureAt);
  r.pressure = getF64(record, kPressureAt);
  r.kind = getI64(record, kKindAt);
  const auto n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(r.componentCount, 0, static_cast<std::int64_t>(kMaxEntryComponents)));
  for (std::size_t i = 0; i < n; ++i) r.components[i] = getI64(record, kComponentsAt + 8 * i);
  return r;
}

bool withinExcessLimits(Session& s, std::string_view bankName, std::int64_t k, const ExcessSystemRecord& record) {
  const bool fits = record.componentCount >= 2 && record.componentCount <= kExcessMaxComponents &&
                    record.points >= 0 && record.points <= kExcessMaxPoints;
  if (!fits) reportSkippedDataSet(s, bankName, k);
  return fits;
}

bool noTemperatureBound(double tmax, double tmin) {
  return tmax >= kFloatOneE38 && tmin <= kNoMinTemperature;
}

std::int16_t readExcessDataSet(Session& s, const ExcessFiles& files, std::int64_t k, ExcessDataSet& current) {
  if (!slotReady(s.files, 7, files.typeCode) || !slotReady(s.files, 8, files.typeCode)) {
    throw RunEnd::stop(std::string(files.stopText));
  }
  const DataBlock block = readDataBlock(s.files, k, kExcessBlockRecords, PastEnd::stop);
  if (block.status != 0) return -1;

  const auto refuse = [&]() -> std::int16_t {
    reportSkippedDataSet(s, files.bankName, k);
    return -1;
  };
  if (!block.has(0, kBlockHeaderWords)) return refuse();
  const std::int64_t nc = block.i64(kBlockNcWord);
  const std::int64_t npts = block.i64(kBlockPointsWord);
  // A header that disagrees with the system record's component count would leave the rows without
  // their values; one whose points reach past the records read cannot be decoded.
  if (nc != current.record.componentCount || nc < 2 || nc > kExcessMaxComponents) return refuse();
  if (npts < 1 || npts > kExcessMaxPoints) return refuse();
  const std::int64_t first = block.firstRealOffset(kBlockHeaderWords);
  if (!block.has(first, npts * nc * kWordsPerReal)) return refuse();

  current.record.componentCount = nc;
  current.record.reserved = block.i64(kBlockReservedWord);
  current.record.points = npts;
  const auto headerReference = static_cast<std::uint32_t>(block.i32(kBlockReferenceWord));
  current.record.reference = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(current.record.reference) & 0xFFFFFFFF00000000ULL) | headerReference);
  std::int64_t word = first;
  for (std::size_t i = 0; i < static_cast<std::size_t>(npts); ++i) {
    current.x[i].fill(0.0);
    for (std::size_t j = 0; j + 1 < static_cast<std::size_t>(nc); ++j) {
      current.x[i][j] = block.real(word);
      word += kWordsPerReal;
    }
    current.value[i] = block.real(word);
    word += kWordsPerReal;
  }
  return 0;
}

FoundEntry listingEntryOf(std::int64_t k, const ExcessSystemRecord& record, double fixedValue) {
  FoundEntry e;
  e.dataSet = k;
  e.componentCount = record.componentCount;
  e.components = record.components;
  e.kind = record.kind;
  e.points = record.points;
  e.fixed = fixedValue;
  e.rangeLow = record.temperature;
  return e;
}

void ExcessBankBase::askTemperatureBounds(Session& s, double noMaximum) {
  tmax = askBound(s, kMaxTemperaturePrompt, noMaximum);
  tmin = askBound(s, kMinTemperaturePrompt, kNoMinTemperature);
}

double ExcessBankBase::pcdPressure() const { return kFloatOneE38; }

void ExcessBankBase::decode(Bytes record, std::int64_t& componentCount,
                            std::span<std::int64_t, kMaxEntryComponents> ddb) {
  current.record = decodeExcessSystemRecord(record);
  componentCount = current.record.componentCount;
  std::copy(current.record.components.begin(), current.record.components.end(), ddb.begin());
}

}  // namespace tavril
