// The search frame that all six databank searches follow: bound prompts, the once-per-session DRS
// header, the scan of the system file with the component test and the found-list capacity, and the
// tail of every search: the listing and selection, the data groups collected in the scratch file and
// copied into the DRS input file, and the console summary.
//
// A databank plugs into the frame as a type that satisfies SearchBank (the scan and the writer of one
// data group). A search with a scan of its own (ACT reads its data sets through the pointer entries
// of the chosen components) builds its found list itself and goes on with the same tail:
// listAndSelect, writeDataGroups and writeSearchSummary.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "databank/bytes.h"
#include "databank/record_file.h"
#include "databank/record_scan.h"
#include "databank/references.h"
#include "databank/storage.h"
#include "search/found_list.h"
#include "search/searches.h"
#include "state/session.h"
#include "threads/in_order.h"

namespace tavril {

// The bounds that stand for "none given", and 0 degC in kelvin: single-precision constants used in
// double-precision arithmetic.
inline constexpr double kNoMaxPressure = 9.999999680285692e37;     // the 4-byte real 1.0E38
inline constexpr double kNoMinPressure = 9.99999991097579e-38;     // the 4-byte real 1.0E-37
inline constexpr double kNoMaxTemperature = 100000.0;
inline constexpr double kNoMinTemperature = -273.1499938964844;   // the 4-byte real -273.15
inline constexpr double kCelsiusZero = 273.1499938964844;         // the 4-byte real 273.15

inline const std::string kMaxPressurePrompt = "MAXIMUM PRESSURE (MM HG) ? (RETURN FOR NONE) ";
inline const std::string kMinPressurePrompt = "MINIMUM PRESSURE (MM HG) ? (RETURN FOR NONE) ";
inline const std::string kMaxTemperaturePrompt = "MAXIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";
inline const std::string kMinTemperaturePrompt = "MINIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";

/// The texts by which a search names its databank.
struct SearchTexts {
  std::string_view name;                // "VLE", "HE", ...: the console lines and the DRS separator
  std::string_view code;                // the listing's databank code "VLE", "HE ", ... (SELDS)
  std::string_view numberSelectedText;  // "; NUMBER OF VLE DATA SET(S) SELECTED = "
};

/// Asks one bound: a line holding a single blank, the prompt, and an answer read with F10.0. An answer
/// that reads as 0 (blank or 0 itself) gives the default value. An answer that is not a number is
/// answered with " BAD INPUT", and the bound is asked again, its blank line included.
double askBound(Session& s, const std::string& prompt, double defaultValue);

/// The four bounds of a search that asks for pressures and temperatures, as entered (mmHg, degC).
struct PressureAndTemperatureBounds {
  double maxPressure = kNoMaxPressure;
  double minPressure = kNoMinPressure;
  double maxTemperature = kNoMaxTemperature;
  double minTemperature = kNoMinTemperature;

  /// Asks maximum pressure, minimum pressure, maximum temperature and minimum temperature, in this
  /// order; `noMinPressure` is the minimum pressure when none is given, the others have the defaults
  /// above. The maximum pressure is the one the pure-component paragraph is written for.
  void askPressureAndTemperatureBounds(Session& s, double noMinPressure = kNoMinPressure);
  double pcdPressure() const { return maxPressure; }
};

/// Empties the filter lists (they are never used) and, at the first search of the session, writes the
/// DRS file header and the pure-component paragraph with the search's maximum pressure.
void startSearchOutput(Session& s, double maxPressure);

/// The component test with the session's choices taken once, for a scan: every component of the data
/// set is a chosen component, and the data set is binary with binary data sets wanted, or has three or
/// more components with those wanted.
struct ComponentTest {
  std::span<const std::int64_t> chosen;  // DDB numbers of the chosen components
  bool binary = false;
  bool multiComponent = false;

  bool isChosen(std::int64_t ddbNumber) const {
    bool found = false;
    for (std::int64_t c : chosen) found = found || c == ddbNumber;
    return found;
  }
  bool passes(std::int64_t componentCount, std::span<const std::int64_t> ddbNumbers) const {
    if (componentCount < 2 || componentCount > static_cast<std::int64_t>(ddbNumbers.size())) return false;
    // Every component must be a chosen one: the first that is not ends the test.
    for (std::int64_t i = 0; i < componentCount; ++i) {
      if (!isChosen(ddbNumbers[static_cast<std::size_t>(i)])) return false;
    }
    return (binary && componentCount == 2) || (multiComponent && componentCount >= 3);
  }
};
/// The component test of the session's chosen components and its binary and multi-component flags.
ComponentTest componentTestOf(const Session& s);
bool passesComponentTest(const Session& s, std::int64_t componentCount, std::span<const std::int64_t> ddbNumbers);

/// " THE MAXIMUM NUMBER OF DATA SETS ALLOWED IS " capacity / " THE REMAINING DATA SETS ARE IGNORED."
/// (ACT spells it "MAXIMUN").
void writeCapacityMessage(Session& s, std::int64_t capacity, bool actSpelling = false);
/// " * VLE SYSTEM FILE ENDS AT RECORD k; LATER DATA SETS ARE NOT SEARCHED"
void writeSystemFileEnds(Session& s, std::string_view name, std::int64_t record);
/// " * VLE POINTER FILE ENDS AT RECORD k; LATER DATA SETS ARE NOT SEARCHED"
void writePointerFileEnds(Session& s, std::string_view name, std::int64_t record);
/// The line that refuses a damaged data set, written by the block readers and the bound tests:
/// " * VLE DATA SET    12 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED".
void reportSkippedDataSet(Session& s, std::string_view bankName, std::int64_t dataSet);
/// The DRS separator: ";" and ";--------------------- VLE DATA ----------------------".
void writeSeparator(Session& s, std::string_view name);
/// ";" and the number-selected line, e.g. "; NUMBER OF VLE DATA SET(S) SELECTED = " with I4.
void writeNumberSelected(Session& s, std::string_view text, std::int64_t written);
/// Copies the lines the scratch file holds (DRS lines since they were written to it) into the DRS input
/// file, and writes them out to the file.
void copyScratch(Session& s);
/// The console summary of a search ("NO ... DATA FOUND", "TOTAL OF ...").
void writeSearchSummary(Session& s, std::string_view name, std::int64_t found, std::int64_t written);

/// Number of data groups of the bank written in earlier searches of the session.
std::int64_t earlierDataGroups(const Session& s);

/// An entry of a search's found list: kept by value, with the columns the listing reads as its member
/// `listing`.
template <typename E>
concept FoundListEntry = std::copyable<E> && std::default_initializable<E> && requires(const E& e) {
  { e.listing } -> std::convertible_to<const FoundEntry&>;
};

/// A bank that writes its data groups one by one:
///   write(s, entry, group)       writes a chosen entry as data group number `group` into the scratch
///                                file; false: nothing written, and the entry is not counted
template <typename B>
concept WritesDataGroups = requires(B& bank, Session& s, const typename B::Entry& found, std::int64_t group) {
  { bank.write(s, found, group) } -> std::same_as<bool>;
};

/// A bank that formats its data groups apart from the session, so that several threads format them at
/// once (writeDataGroupsAside), in three steps on a job of its own:
///   prepareGroup(s, entry, group, job)   on the calling thread, in the order of the chosen entries:
///                                        prepares entry as data group number `group`; false: not
///                                        written, and the entry is not counted. What the console
///                                        shows of it stays in the job.
///   formatGroup(job, table, labels)      static, on any thread: formats the prepared data group,
///                                        reading nothing but the job, the component table and labels
///   writeGroup(s, job)                   on the calling thread, in order: writes the data group (and
///                                        may hand the job's texts over)
template <typename B>
concept FormatsDataGroupsAside =
    std::default_initializable<typename B::GroupJob> &&
    requires(B& bank, Session& s, const typename B::Entry& found, std::int64_t group, typename B::GroupJob& job,
             const ComponentTable& table, const LabelTables& labels) {
      { bank.prepareGroup(s, found, group, job) } -> std::same_as<bool>;
      { B::formatGroup(job, table, labels) } -> std::same_as<void>;
      { bank.writeGroup(s, job) } -> std::same_as<void>;
    };

/// What a databank gives the frame. The texts and the capacity are constants of the type; the frame
/// calls the member functions in this order:
///   askBounds(s)                 the bound prompts
///   pcdPressure()                the maximum pressure handed to WRTPCD (mmHg)
///   prepare(s)                   once, before the scan
///   per data set k of the scan, while it is still a candidate:
///     decode(record, n, ddb)     decodes system record k into the bank's current data set and gives
///                                its component count and DDB numbers; the record's bytes stay valid
///                                until passesBounds and store of this data set have run
///     passesBounds(s, k)         after the component test and a word pointer other than 0; may write
///                                console lines
///     store(s, k, entry)         fills the found-list entry (may read the block); false: not kept
/// and then writes the chosen entries as data groups, as a bank that WritesDataGroups or one that
/// FormatsDataGroupsAside does (below).
template <typename B>
concept SearchBank =
    FoundListEntry<typename B::Entry> &&
    requires(B& bank, const B& unchanged, Session& s, std::int64_t k, Bytes record, std::int64_t& componentCount,
             std::span<std::int64_t, kMaxEntryComponents> ddb, typename B::Entry& entry) {
      requires std::same_as<decltype(B::texts), const SearchTexts>;
      requires std::same_as<decltype(B::capacity), const std::int64_t>;
      // Constant expressions: the texts and the capacity are the databank's, not a search's.
      requires(!B::texts.name.empty() && !B::texts.code.empty() && !B::texts.numberSelectedText.empty());
      requires(B::capacity > 0);
      { bank.askBounds(s) } -> std::same_as<void>;
      { unchanged.pcdPressure() } -> std::same_as<double>;
      { bank.prepare(s) } -> std::same_as<void>;
      { bank.decode(record, componentCount, ddb) } -> std::same_as<void>;
      { bank.passesBounds(s, k) } -> std::same_as<bool>;
      { bank.store(s, k, entry) } -> std::same_as<bool>;
    } && (WritesDataGroups<B> || FormatsDataGroupsAside<B>);

/// A bank that tells from a system record alone that the data set certainly fails the component test
/// (from as few fields as possible); the scan then goes on to the next data set without decoding it.
template <typename B>
concept TellsComponentFailureEarly = requires(Bytes record, const ComponentTest& test) {
  { B::failsComponentTest(record, test) } -> std::same_as<bool>;
};

/// A bank that takes the first records of a data set's block read ahead by the scan's worker threads
/// (`readAheadRecords` of them, those its block reader reads first) instead of reading them itself.
template <typename B>
concept TakesBlockStart = requires(B& bank, Session& s, std::int64_t k, typename B::Entry& entry,
                                   const DataSetStart& start) {
  requires std::same_as<decltype(B::readAheadRecords), const int>;
  { bank.store(s, k, entry, start) } -> std::same_as<bool>;
};

/// Names the early component test of a bank's scan for the scan memo: the databank, the data set sizes
/// wanted and the chosen DDB numbers.
std::string scanFilterKey(std::string_view bankName, const ComponentTest& test);
/// The fetch of a system file scan: on the worker threads, the pointer entry of each data set kept and
/// the first `blockRecords` records of its block (none for 0), as appendDataSetStart adds them.
RecordScan::Fetch dataSetStartFetch(FileSet& files, std::int64_t systemOffset, int blockRecords);

/// The scan: system records 1 to dataSetCount of the open databank, with the component test, the
/// pointer entry, the bank's bound test and the found-list capacity. Returns the found list in the
/// order of the scan. A system or pointer file that ends before its count stops the scan with one
/// console line; what was found up to there is kept.
template <SearchBank Bank>
std::vector<typename Bank::Entry> scanSystemFile(Session& s, std::int64_t dataSetCount, Bank& bank) {
  std::vector<typename Bank::Entry> entries;
  std::array<std::int64_t, kMaxEntryComponents> ddb{};
  std::int64_t systemOffset = 0;
  RecordFile& system = systemFile(s.files, systemOffset);
  const ComponentTest componentTest = componentTestOf(s);
  // Data set k after the early component test, with what the scan's workers read ahead about it (when
  // they did); false ends the scan.
  const auto look = [&](std::int64_t k, Bytes record, const DataSetStart* start) {
    std::int64_t componentCount = 0;
    ddb.fill(0);
    bank.decode(record, componentCount, std::span<std::int64_t, kMaxEntryComponents>(ddb));
    if (!componentTest.passes(componentCount, ddb)) return true;
    std::int64_t wordPointer = start != nullptr ? start->wordPointer : 0;
    if (start != nullptr ? !start->pointerRead : !readWordPointer(s.files, k, wordPointer)) {
      writePointerFileEnds(s, Bank::texts.name, k);
      return false;
    }
    if (wordPointer == 0) return true;
    if (!bank.passesBounds(s, k)) return true;
    // One more accepted data set than the found list holds ends the scan.
    if (static_cast<std::int64_t>(entries.size()) >= Bank::capacity) {
      writeCapacityMessage(s, Bank::capacity);
      return false;
    }
    typename Bank::Entry entry{};
    bool stored = false;
    if constexpr (TakesBlockStart<Bank>) {
      stored = start != nullptr ? bank.store(s, k, entry, *start) : bank.store(s, k, entry);
    } else {
      stored = bank.store(s, k, entry);
    }
    if (stored) entries.push_back(std::move(entry));
    return true;
  };
  if constexpr (TellsComponentFailureEarly<Bank>) {
    // Worker threads read the system file ahead and pass on only the records that may pass the
    // component test, each with its pointer entry and the start of its block; a second search of the
    // unchanged file for the same components takes the records from the memo of the first.
    const std::int64_t first = systemOffset + 1;
    const std::int64_t last = dataSetCount > std::numeric_limits<std::int64_t>::max() - systemOffset
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : systemOffset + dataSetCount;
    int blockRecords = 0;
    if constexpr (TakesBlockStart<Bank>) blockRecords = Bank::readAheadRecords;
    // The filter holds a copy of the chosen numbers: the workers read nothing of the session.
    const std::vector<std::int64_t> chosen(componentTest.chosen.begin(), componentTest.chosen.end());
    RecordScan scan(
        system, first, last,
        [chosen, binary = componentTest.binary, multi = componentTest.multiComponent](Bytes record) {
          return !Bank::failsComponentTest(record, ComponentTest{chosen, binary, multi});
        },
        &s.systemScanMemo, scanFilterKey(Bank::texts.name, componentTest),
        dataSetStartFetch(s.files, systemOffset, blockRecords), &s.workers);
    std::int64_t n = 0;
    Bytes record;
    Bytes fetched;
    while (scan.next(n, record, fetched)) {
      const DataSetStart start = dataSetStartFrom(fetched);
      if (!look(n - systemOffset, record, &start)) return entries;
    }
    if (scan.end() <= last) writeSystemFileEnds(s, Bank::texts.name, scan.end() - systemOffset);
  } else {
    for (std::int64_t k = 1; k <= dataSetCount; ++k) {
      // The record is decoded where it lies in the read-ahead window: the scan copies no record.
      Bytes record;
      if (!system.view(systemOffset + k, record)) {
        writeSystemFileEnds(s, Bank::texts.name, k);
        break;
      }
      if (!look(k, record, nullptr)) break;
    }
  }
  return entries;
}

/// The reference number of a found-list entry: its own, or that of the system record it keeps.
template <FoundListEntry Entry>
std::int64_t referenceNumberOf(const Entry& entry) {
  if constexpr (requires { entry.reference; }) {
    return entry.reference;
  } else {
    return entry.record.reference;
  }
}

/// Lists the found list in its component-set groups and reads the user's choice. Returns the chosen
/// entries in the order chosen, a null pointer standing for a number typed twice; nothing when the
/// found list is empty or nothing was chosen.
template <FoundListEntry Entry>
std::vector<const Entry*> listAndSelect(Session& s, std::string_view code, std::span<const Entry> entries) {
  std::vector<const Entry*> chosen;
  if (entries.empty()) return chosen;
  std::vector<FoundEntry> listing;
  listing.reserve(entries.size());
  for (const Entry& e : entries) listing.push_back(e.listing);
  const Grouping groups = GRPDS(listing);
  const auto referenceText = [&](std::size_t index) {
    const ReferenceLines lines = lookUpReference(s.files, referenceNumberOf(entries[index])).lines;
    return lines[0] + lines[1];
  };
  for (std::int64_t position : SELDS(s, code, listing, groups, referenceText)) {
    if (position == 0) {
      chosen.push_back(nullptr);
      continue;
    }
    const auto index = groups.permutation[static_cast<std::size_t>(position - 1)];
    chosen.push_back(&entries[static_cast<std::size_t>(index - 1)]);
  }
  return chosen;
}

/// Writes the chosen entries as data groups: the DRS separator, the data groups collected in the
/// scratch file, the number-selected line, and the copy of the scratch file into the DRS input file.
/// A data group is a run of consecutive chosen entries that `joins(entry, next)` keeps together (a
/// number typed twice ends a run); `writeGroup(group, number)` writes one run as data group `number`
/// (numbered on from the data groups of the bank's earlier searches) and returns false when it wrote
/// nothing, which is then not counted. Returns the number of data groups written; nothing is written
/// when nothing was chosen.
template <FoundListEntry Entry, typename Joins, typename WriteGroup>
  requires std::predicate<Joins&, const Entry&, const Entry&> &&
           std::invocable<WriteGroup&, std::span<const Entry* const>, std::int64_t>
std::int64_t writeDataGroups(Session& s, const SearchTexts& texts, std::span<const Entry* const> chosen, Joins joins,
                             WriteGroup writeGroup) {
  if (chosen.empty()) return 0;
  writeSeparator(s, texts.name);
  const std::int64_t earlier = earlierDataGroups(s);
  std::int64_t written = 0;
  std::vector<const Entry*> group;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i] == nullptr) continue;
    group.push_back(chosen[i]);
    const bool nextJoins = i + 1 < chosen.size() && chosen[i + 1] != nullptr && joins(*chosen[i], *chosen[i + 1]);
    if (nextJoins) continue;
    ++written;
    if (!writeGroup(std::span<const Entry* const>(group), earlier + written)) --written;
    group.clear();
  }
  writeNumberSelected(s, texts.numberSelectedText, written);
  copyScratch(s);
  return written;
}

/// Worker threads that format data groups and DRS lines beside the calling thread: one less than the
/// processors the session may use, at most seven.
unsigned formattingWorkers();

/// Writes the chosen entries of a bank that FormatsDataGroupsAside as data groups, each entry a group of
/// its own, as writeDataGroups does: the data groups are formatted on worker threads and written in
/// order, and the console and the DRS input file are the same whatever the number of workers.
template <FormatsDataGroupsAside Bank, FoundListEntry Entry>
std::int64_t writeDataGroupsAside(Session& s, Bank& bank, std::span<const Entry* const> chosen) {
  using Job = typename Bank::GroupJob;
  if (chosen.empty()) return 0;
  writeSeparator(s, Bank::texts.name);
  const std::int64_t earlier = earlierDataGroups(s);
  std::int64_t written = 0;
  std::size_t next = 0;
  const ComponentTable& table = s.table;
  const LabelTables& labels = s.labels;
  runInOrder<Job>(
      s.workers, formattingWorkers(),
      [&](Job& job) {
        while (next < chosen.size()) {
          const Entry* entry = chosen[next++];
          if (entry != nullptr && bank.prepareGroup(s, *entry, earlier + written + 1, job)) {
            ++written;
            return true;
          }
        }
        return false;
      },
      [&](Job& job) { Bank::formatGroup(job, table, labels); },
      [&](Job& job) { bank.writeGroup(s, job); });
  writeNumberSelected(s, Bank::texts.numberSelectedText, written);
  copyScratch(s);
  return written;
}

/// A found-list entry that holds memory beside itself (the block it read when it was found).
template <typename E>
concept KeepsBytes = requires(const E& entry) {
  { entry.keptBytes() } -> std::same_as<std::size_t>;
};

/// The found list and the data group lines that the scratch file keeps in memory share one budget, so
/// that a full list of large blocks does not add the lines' memory to its own.
template <typename Entry>
void shareScratchBudget(Session& s, const std::vector<Entry>& entries) {
  std::size_t kept = entries.capacity() * sizeof(Entry);
  if constexpr (KeepsBytes<Entry>) {
    for (const Entry& entry : entries) kept += entry.keptBytes();
  }
  const std::size_t budget = s.scratch.budget();
  s.scratch.holdAtMost(kept < budget ? budget - kept : 0);
}

/// One whole search of a databank that follows the frame.
template <SearchBank Bank>
SearchCounts runFrameSearch(Session& s, std::int64_t dataSetCount, Bank& bank) {
  using Entry = typename Bank::Entry;
  bank.askBounds(s);
  startSearchOutput(s, bank.pcdPressure());
  bank.prepare(s);
  const std::vector<Entry> entries = scanSystemFile(s, dataSetCount, bank);
  shareScratchBudget(s, entries);
  const std::vector<const Entry*> chosen = listAndSelect(s, Bank::texts.code, std::span<const Entry>(entries));
  SearchCounts counts;
  counts.found = static_cast<std::int64_t>(entries.size());
  // Every chosen data set is a data group of its own.
  if constexpr (FormatsDataGroupsAside<Bank>) {
    counts.written = writeDataGroupsAside(s, bank, std::span<const Entry* const>(chosen));
  } else {
    counts.written = writeDataGroups(
        s, Bank::texts, std::span<const Entry* const>(chosen), [](const Entry&, const Entry&) { return false; },
        [&](std::span<const Entry* const> group, std::int64_t number) { return bank.write(s, *group.front(), number); });
  }
  writeSearchSummary(s, Bank::texts.name, counts.found, counts.written);
  return counts;
}

}  // namespace tavril
