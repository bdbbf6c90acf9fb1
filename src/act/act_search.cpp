#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "act/act.h"
#include "databank/file_set.h"
#include "databank/storage.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "search/searches.h"
#include "session/dialogue.h"
#include "state/session.h"

namespace tavril {

namespace {

constexpr SearchTexts kActTexts{"ACT", "ACT", "; NUMBER OF ACT DATA SET(S) SELECTED = "};

/// First and last system record filed under one component in the pointer file.
struct Stretch {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

/// Reads the pointer record of DDB number j (record 10 + j). False when the pointer file holds no
/// record for it.
bool readStretch(FileSet& files, std::int64_t j, Stretch& stretch) {
  FileSlot& pointer = files.slot(7);
  if (j < 1 || j > pointer.file.recordCount() - pointer.recordOffset) return false;
  std::array<std::uint8_t, 16> bytes{};
  if (!pointer.file.read(pointer.recordOffset + j, bytes)) return false;
  stretch.first = getI64(Bytes(bytes), 0);
  stretch.last = getI64(Bytes(bytes), 8);
  return true;
}

/// True when the DDB number is in the chosen-number list at a position (from 1) other than `except`.
bool chosenElsewhere(const Session& s, std::int64_t count, std::int64_t ddb, std::int64_t except) {
  for (std::int64_t f = 1; f <= count; ++f) {
    if (f != except && s.chosen[static_cast<std::size_t>(f - 1)] == ddb) return true;
  }
  return false;
}

/// True when the DDB number is in the chosen-number list.
bool isChosen(const Session& s, std::int64_t count, std::int64_t ddb) { return chosenElsewhere(s, count, ddb, 0); }

/// Asks whether data sets of one component pair are merged into one data group. An unrecognised
/// answer is read again without the question being written again.
bool askMerge(Session& s) {
  static const Layout kQuestion("/,1X,'MERGE DATA FOR THE SAME COMPONENT LIST INTO ONE ','DATA SET ? ([Y]/N) ',$");
  s.console.write(kQuestion);
  std::int64_t retry = 0;
  Question question{QuestionKind::mergeDataSets};
  for (;;) {
    const YesNo r = ASKYN(s.console, 1, retry, question);
    if (r.status == 0) return r.answer;
    question.again = true;
  }
}

/// The ACT scan: for each chosen component in turn, the stretch of system records filed under it in
/// the pointer file, kept when the data set's other component is another chosen one and its
/// temperature lies within the bounds. The found list holds at most kActCapacity data sets.
std::vector<ActEntry> scanActDataSets(Session& s, std::int64_t dataSetCount, double maxTemperature,
                                      double minTemperature) {
  static const Layout kNoPointerRecord(
      "1X,'* ACT POINTER FILE HAS NO ENTRY FOR DDB NUMBER ',I6,'; ITS DATA SETS ARE NOT SEARCHED'");
  static const Layout kDamagedPointer(
      "1X,'* ACT POINTER ENTRY OF DDB NUMBER ',I6,' IS DAMAGED; ITS DATA SETS ARE NOT SEARCHED'");

  std::vector<ActEntry> entries;
  // The stretches of the pointer file are cut to the data sets that exist: those the count record
  // announces and, of them, those the system file holds.
  std::int64_t systemOffset = 0;
  const RecordFile& system = systemFile(s.files, systemOffset);
  const std::int64_t systemRecords = std::max<std::int64_t>(0, system.recordCount() - systemOffset);
  const std::int64_t lastDataSet = std::min(dataSetCount, systemRecords);
  bool systemEndReported = false;

  const std::int64_t componentCount = std::min<std::int64_t>(s.table.count, static_cast<std::int64_t>(s.chosen.size()));
  if (componentCount < 2) return entries;
  std::vector<std::uint8_t> record;
  for (std::int64_t k = 1; k <= componentCount; ++k) {
    const std::int64_t j = s.chosen[static_cast<std::size_t>(k - 1)];
    Stretch stretch;
    if (!readStretch(s.files, j, stretch)) {
      s.console.write(kNoPointerRecord, {j});
      continue;
    }
    if (stretch.first == 0) continue;
    if (stretch.first < 0) {
      s.console.write(kDamagedPointer, {j});
      continue;
    }
    std::int64_t last = std::min(stretch.last, dataSetCount);
    if (last > systemRecords) {
      if (!systemEndReported) writeSystemFileEnds(s, kActTexts.name, systemRecords + 1);
      systemEndReported = true;
    }
    last = std::min(last, lastDataSet);
    for (std::int64_t l = stretch.first; l <= last; ++l) {
      if (!readSystemRecord(s.files, l, record)) {
        writeSystemFileEnds(s, kActTexts.name, l);
        return entries;
      }
      const ActSystemRecord r = decodeActSystemRecord(Bytes(record));
      // Component 2 must be another of the session's components; component 1 must be one too, or
      // the data group could not name it.
      if (!chosenElsewhere(s, componentCount, r.component2, k)) continue;
      if (!isChosen(s, componentCount, r.component1)) continue;
      if (!(minTemperature <= r.temperature && r.temperature <= maxTemperature)) continue;
      // One more accepted data set than the found list holds ends the scan.
      if (static_cast<std::int64_t>(entries.size()) >= kActCapacity) {
        writeCapacityMessage(s, kActCapacity, true);
        return entries;
      }
      ActEntry entry;
      FoundEntry& e = entry.listing;
      e.dataSet = l;
      e.componentCount = 2;
      e.components[0] = r.component1;
      e.components[1] = r.component2;
      e.kind = r.code;
      e.points = 1;
      e.fixed = r.gamma;
      e.rangeLow = r.temperature;
      entry.reference = r.reference;
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace

SearchCounts SRCACT(Session& s, std::int64_t dataSetCount) {
  const double maxTemperature = askBound(s, kMaxTemperaturePrompt, kNoMaxTemperature);
  const double minTemperature = askBound(s, kMinTemperaturePrompt, kNoMinTemperature);
  startSearchOutput(s, kNoMaxPressure);
  const std::vector<ActEntry> entries = scanActDataSets(s, dataSetCount, maxTemperature, minTemperature);
  const std::vector<const ActEntry*> chosen = listAndSelect(s, kActTexts.code, std::span<const ActEntry>(entries));
  // Data sets of one component pair chosen one after the other may be merged into one data group.
  const bool merge = !chosen.empty() && askMerge(s);
  SearchCounts counts;
  counts.found = static_cast<std::int64_t>(entries.size());
  counts.written = writeDataGroups(
      s, kActTexts, std::span<const ActEntry* const>(chosen),
      [&](const ActEntry& a, const ActEntry& b) { return merge && sameComponentPair(a, b); },
      [&](std::span<const ActEntry* const> group, std::int64_t number) {
        WRTACT(s, group, number);
        return true;
      });
  writeSearchSummary(s, kActTexts.name, counts.found, counts.written);
  return counts;
}

}  // namespace tavril
