#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "act/act.h"
#include "databank/file_set.h"
#include "layout/layout.h"
#include "search/frame.h"
#include "search/searches.h"
#include "session/dialogue.h"
#include "session/session.h"

namespace tavril {

namespace {

const std::string kActName = "ACT";

/// First and last system record filed under one component in the pointer file.
struct Stretch {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

/// Reads the pointer record of DDB number j (record 10 + j). False when the pointer file holds no
/// record for it.
bool readStretch(Session& s, std::int64_t j, Stretch& stretch) {
  FileSlot& pointer = s.files.slot(7);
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
  for (;;) {
    const YesNo r = ASKYN(s.console, 1, retry);
    if (r.status == 0) return r.answer;
  }
}

}  // namespace

SearchCounts SRCACT(Session& s, std::int64_t dataSetCount) {
  static const Layout kNoPointerRecord(
      "1X,'* ACT POINTER FILE HAS NO ENTRY FOR DDB NUMBER ',I6,'; ITS DATA SETS ARE NOT SEARCHED'");
  static const Layout kDamagedPointer(
      "1X,'* ACT POINTER ENTRY OF DDB NUMBER ',I6,' IS DAMAGED; ITS DATA SETS ARE NOT SEARCHED'");

  SearchCounts counts;
  const double maxTemperature = askBound(s, kMaxTemperaturePrompt, kNoMaxTemperature);
  const double minTemperature = askBound(s, kMinTemperaturePrompt, kNoMinTemperature);
  startSearchOutput(s, kNoMaxPressure);

  // The stretches of the pointer file are cut to the data sets that exist: those the count record
  // announces and, of them, those the system file holds.
  FileSlot& system = s.files.slot(9);
  const std::int64_t systemRecords = std::max<std::int64_t>(0, system.file.recordCount() - system.recordOffset);
  const std::int64_t lastDataSet = std::min(dataSetCount, systemRecords);
  bool systemEndReported = false;

  const std::int64_t componentCount = std::min<std::int64_t>(s.table.count, static_cast<std::int64_t>(s.chosen.size()));
  std::vector<ActEntry> entries;
  std::vector<std::uint8_t> record;
  std::int64_t accepted = 0;
  bool scanEnded = false;
  if (componentCount >= 2) {
    for (std::int64_t k = 1; k <= componentCount && !scanEnded; ++k) {
      const std::int64_t j = s.chosen[static_cast<std::size_t>(k - 1)];
      Stretch stretch;
      if (!readStretch(s, j, stretch)) {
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
        if (!systemEndReported) writeSystemFileEnds(s, kActName, systemRecords + 1);
        systemEndReported = true;
      }
      last = std::min(last, lastDataSet);
      for (std::int64_t l = stretch.first; l <= last; ++l) {
        if (!readSystemRecord(s.files, l, record)) {
          writeSystemFileEnds(s, kActName, l);
          scanEnded = true;
          break;
        }
        const ActSystemRecord r = decodeActSystemRecord(Bytes(record));
        // Component 2 must be another of the session's components; component 1 must be one too, or
        // the data group could not name it.
        if (!chosenElsewhere(s, componentCount, r.component2, k)) continue;
        if (!isChosen(s, componentCount, r.component1)) continue;
        if (!(minTemperature <= r.temperature && r.temperature <= maxTemperature)) continue;
        ++accepted;
        if (accepted > kActCapacity) {
          writeCapacityMessage(s, kActCapacity, true);
          accepted = kActCapacity;
          scanEnded = true;
          break;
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
  }
  counts.found = accepted;

  if (counts.found > 0) {
    std::vector<FoundEntry> listing;
    listing.reserve(entries.size());
    for (const ActEntry& e : entries) listing.push_back(e.listing);
    const Grouping groups = GRPDS(listing);
    const std::vector<std::int64_t> selection = SELDS(s, "ACT", listing, groups);
    if (!selection.empty()) {
      const bool merge = askMerge(s);
      writeSeparator(s, kActName);

      auto entryAt = [&](std::int64_t position) -> const ActEntry& {
        const auto index = groups.permutation[static_cast<std::size_t>(position - 1)];
        return entries[static_cast<std::size_t>(index - 1)];
      };
      const std::int64_t g = earlierDataGroups(s);
      // A group is a run of consecutive selections (of one component pair when merging); it starts at
      // its first selection, never at the zero entry of a number typed twice.
      std::vector<const ActEntry*> group;
      for (std::size_t i = 0; i < selection.size(); ++i) {
        if (selection[i] == 0) continue;
        const ActEntry& current = entryAt(selection[i]);
        group.push_back(&current);
        const bool nextJoins = merge && i + 1 < selection.size() && selection[i + 1] != 0 &&
                               sameComponentPair(current, entryAt(selection[i + 1]));
        if (nextJoins) continue;
        ++counts.written;
        WRTACT(s, group, g + counts.written);
        group.clear();
      }
      writeNumberSelected(s, "; NUMBER OF ACT DATA SET(S) SELECTED = ", counts.written);
      copyScratch(s);
    }
  }
  writeSearchSummary(s, kActName, counts.found, counts.written);
  return counts;
}

}  // namespace tavril
