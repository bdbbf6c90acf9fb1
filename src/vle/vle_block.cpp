#include <algorithm>

#include "databank/file_set.h"
#include "databank/storage.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "state/session.h"
#include "vle/vle.h"

namespace tavril {

VleSystemRecord decodeVleSystemRecord(Bytes record) {
  VleSystemRecord r;
  r.componentCount = getI64(record, 0);
  r.kind = getI64(record, 8);
  r.points = getI64(record, 16);
  r.reference = getI64(record, 24);
  r.fixed = getF64(record, 32);
  const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(r.componentCount, 0, kMaxEntryComponents));
  for (std::size_t i = 0; i < n; ++i) r.components[i] = getI64(record, 40 + 8 * i);
  return r;
}

namespace {
// Header: component count (8 bytes), kind code (8 bytes), point count (4 bytes); then 4-byte reals.
constexpr std::int64_t kHeaderWords = 10;

// Words a block uses from its first word on: the header, a pad word where the reals need one, and per
// point x and y of all components but the last, and one value (two for kind 9). For component and
// point counts within the block storage's limits only.
std::int64_t wordsUsed(const DataBlock& data, std::int64_t components, std::int64_t kind, std::int64_t points) {
  return data.firstRealOffset(kHeaderWords) + 2 * (2 * (components - 1) + 1 + (kind == 9 ? 1 : 0)) * points;
}
}  // namespace

bool holdsVleBlock(const DataBlock& data) {
  const std::int64_t c = data.i64(0);
  const std::int64_t m = data.i32(8);
  // Counts beyond the block storage, or points beyond the words held, are never decoded.
  if (!data.has(0, kHeaderWords) || c < 2 || c > kVleMaxComponents || m < 0 || m > kVleMaxPoints) return false;
  return data.has(0, wordsUsed(data, c, data.i64(4), m));
}

bool decodeVleBlock(const DataBlock& data, VleBlock& block) {
  if (!holdsVleBlock(data)) return false;
  const std::int64_t c = data.i64(0);
  const std::int64_t kind = data.i64(4);
  const std::int64_t m = data.i32(8);
  block.componentCount = c;
  block.kind = kind;
  block.points = m;
  std::int64_t w = data.firstRealOffset(kHeaderWords);
  for (std::int64_t p = 0; p < m; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    for (std::int64_t j = 0; j < c - 1; ++j) {
      block.x[pi][static_cast<std::size_t>(j)] = data.real(w);
      block.y[pi][static_cast<std::size_t>(j)] = data.real(w + 2);
      w += 4;
    }
    block.value1[pi] = data.real(w);
    w += 2;
    if (kind == 9) {
      block.value2[pi] = data.real(w);
      w += 2;
    }
  }
  return true;
}

namespace {

/// GETVLE's reading; `quiet` leaves out its console lines (for a look at a block before GETVLE reads it).
std::int16_t readVleBlock(Session& s, std::int64_t k, std::int64_t expectedComponents, VleBlock& block, DataBlock* kept,
                          const DataBlock* firstRecords, bool quiet) {
  if (!slotReady(s.files, 7, kTypeVLE) || !slotReady(s.files, 8, kTypeVLE)) {
    static const Layout kNotOpen("1X,'GETVLE: FILE(S) NOT OPEN ERROR'");
    if (!quiet) s.console.write(kNotOpen);
    return -1;
  }
  // The block is read in two steps: first two records, which always hold the header, then, when the
  // points reach further, the records they need (at most the block buffer's eleven). Only the records a
  // sound block uses are read; what the reader sees of them is what a read of all eleven gives.
  DataBlock data = firstRecords != nullptr ? *firstRecords : readDataBlock(s.files, k, kVleFirstRecords, PastEnd::stop);
  if (data.status != 0) return -1;
  if (data.has(0, kHeaderWords)) {
    const std::int64_t hc = data.i64(0);
    const std::int64_t hm = data.i32(8);
    if (hc >= 2 && hc <= kVleMaxComponents && hm >= 0 && hm <= kVleMaxPoints) {
      const std::int64_t words = wordsUsed(data, hc, data.i64(4), hm);
      const std::int64_t wordsBefore = (data.wordPointer - 1) % kWordsPerRecord;
      const std::int64_t records = (wordsBefore + words + kWordsPerRecord - 1) / kWordsPerRecord;
      if (records > kVleFirstRecords) {
        data = readDataBlock(s.files, k, static_cast<int>(std::min<std::int64_t>(records, kBlockBufferRecords)), PastEnd::stop);
        if (data.status != 0) return -1;
      }
    }
  }
  // A block of another component count than its system record, or one the storage cannot take, is
  // refused.
  if (data.i64(0) != expectedComponents || !decodeVleBlock(data, block)) {
    if (!quiet) reportSkippedDataSet(s, "VLE", k);
    return -1;
  }
  if (kept != nullptr) {
    data.bytes.resize(static_cast<std::size_t>(2 * wordsUsed(data, block.componentCount, block.kind, block.points)));
    data.bytes.shrink_to_fit();
    *kept = std::move(data);
  }
  return 0;
}

}  // namespace

std::int16_t GETVLE(Session& s, std::int64_t k, std::int64_t expectedComponents, VleBlock& block, DataBlock* kept,
                    const DataBlock* firstRecords) {
  return readVleBlock(s, k, expectedComponents, block, kept, firstRecords, false);
}

bool peekVleBlock(Session& s, std::int64_t k, std::int64_t expectedComponents, VleBlock& block) {
  return readVleBlock(s, k, expectedComponents, block, nullptr, nullptr, true) == 0;
}

}  // namespace tavril
