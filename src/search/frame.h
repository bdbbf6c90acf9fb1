// The search frame that all six databank searches follow: bound prompts, the once-per-session DRS
// header, the scan of the system file with the component test and the found-list capacity, the listing
// and selection, the data groups collected in the scratch file and copied into the DRS input file, and
// the console summary.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "databank/bytes.h"
#include "databank/storage.h"
#include "databank/record_file.h"
#include "search/found_list.h"
#include "search/searches.h"
#include "session/session.h"

namespace tavril {

struct Session;

// Bounds as the program keeps them: single-precision constants used in double-precision arithmetic.
inline constexpr double kNoMaxPressure = 9.999999680285692e37;     // the 4-byte real 1.0E38
inline constexpr double kNoMinPressure = 9.99999991097579e-38;     // the 4-byte real 1.0E-37
inline constexpr double kNoMaxTemperature = 100000.0;
inline constexpr double kNoMinTemperature = -273.1499938964844;   // the 4-byte real -273.15
inline constexpr double kCelsiusZero = 273.1499938964844;         // the 4-byte real 273.15

inline const std::string kMaxPressurePrompt = "MAXIMUM PRESSURE (MM HG) ? (RETURN FOR NONE) ";
inline const std::string kMinPressurePrompt = "MINIMUM PRESSURE (MM HG) ? (RETURN FOR NONE) ";
inline const std::string kMaxTemperaturePrompt = "MAXIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";
inline const std::string kMinTemperaturePrompt = "MINIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";

/// Asks one bound: a line holding a single blank, the prompt, and an answer read with F10.0. An answer
/// that reads as 0 (blank or 0 itself) gives the default value. An answer that is not a number is
/// answered with " BAD INPUT", and the bound is asked again, its blank line included.
double askBound(Session& s, const std::string& prompt, double defaultValue);

/// Empties the filter lists (they are never used) and, at the first search of the session, writes the
/// DRS file header and the pure-component paragraph with the search's maximum pressure.
void startSearchOutput(Session& s, double maxPressure);

/// The component test: every component of the data set is a chosen component, and the data set is
/// binary with binary data sets wanted, or has three or more components with those wanted.
bool passesComponentTest(const Session& s, std::int64_t componentCount, std::span<const std::int64_t> ddbNumbers);

/// " THE MAXIMUM NUMBER OF DATA SETS ALLOWED IS " capacity / " THE REMAINING DATA SETS ARE IGNORED."
/// (ACT spells it "MAXIMUN").
void writeCapacityMessage(Session& s, std::int64_t capacity, bool actSpelling = false);
/// " * VLE SYSTEM FILE ENDS AT RECORD k; LATER DATA SETS ARE NOT SEARCHED"
void writeSystemFileEnds(Session& s, const std::string& name, std::int64_t record);
/// " * VLE POINTER FILE ENDS AT RECORD k; LATER DATA SETS ARE NOT SEARCHED"
void writePointerFileEnds(Session& s, const std::string& name, std::int64_t record);
/// The line that refuses a damaged data set, written by the block readers and the bound tests:
/// " * VLE DATA SET    12 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED".
void reportSkippedDataSet(Session& s, const std::string& bankName, std::int64_t dataSet);
/// The DRS separator: ";" and ";--------------------- VLE DATA ----------------------".
void writeSeparator(Session& s, const std::string& name);
/// ";" and the number-selected line, e.g. "; NUMBER OF VLE DATA SET(S) SELECTED = " with I4.
void writeNumberSelected(Session& s, const std::string& text, std::int64_t written);
/// Copies the lines the scratch file holds into the DRS input file as 80-character lines (longer lines
/// are continued so that no value is lost), and writes them out to the file.
void copyScratch(Session& s);
/// The console summary of a search ("NO ... DATA FOUND", "TOTAL OF ...").
void writeSearchSummary(Session& s, const std::string& name, std::int64_t found, std::int64_t written);

/// Number of data groups of the bank written in earlier searches of the session.
std::int64_t earlierDataGroups(const Session& s);

/// The part of a search that differs from databank to databank. A Bank type provides:
///   using Entry = ...;                 // a struct with a member `FoundEntry listing`
///   std::string name;                  // "VLE", "HE", ... (console and separator texts)
///   std::string code;                  // listing code "VLE", "HE ", ...
///   std::string numberSelectedText;    // "; NUMBER OF VLE DATA SET(S) SELECTED = "
///   std::int64_t capacity;
///   void askBounds(Session&);          // the bound prompts
///   double pcdPressure() const;        // the maximum pressure handed to WRTPCD
///   void prepare(Session&);            // before the scan
///   // Decodes system record k into the bank's current data set; gives the component count and numbers.
///   // The record's bytes stay valid until passesBounds and store of this data set have run.
///   void decode(Bytes record, std::int64_t& componentCount, std::span<std::int64_t, kMaxEntryComponents> ddb);
///   // Optional: true for a record that certainly fails the component test, told from as few fields
///   // as possible (the scan then goes on to the next data set, as after a failed test).
///   bool failsComponentTest(Bytes record, const detail::ComponentTest&) const;
///   bool passesBounds(Session&, std::int64_t k);       // after the component test; may write messages
///   bool store(Session&, std::int64_t k, Entry&);      // fills the entry (may read the block); false: not kept
///   bool write(Session&, const Entry&, std::int64_t group);  // into the scratch file; false: not counted
template <typename Bank>
SearchCounts runFrameSearch(Session& s, std::int64_t dataSetCount, Bank& bank);

namespace detail {
/// The component test with the session's choices taken once, for the scan.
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
ComponentTest componentTest(const Session& s);
}  // namespace detail

template <typename Bank>
SearchCounts runFrameSearch(Session& s, std::int64_t dataSetCount, Bank& bank) {
  SearchCounts counts;
  bank.askBounds(s);
  startSearchOutput(s, bank.pcdPressure());
  bank.prepare(s);

  std::vector<typename Bank::Entry> entries;
  std::int64_t accepted = 0;
  std::array<std::int64_t, kMaxEntryComponents> ddb{};
  std::int64_t systemOffset = 0;
  RecordFile& system = systemFile(s.files, systemOffset);
  const detail::ComponentTest componentTest = detail::componentTest(s);
  for (std::int64_t k = 1; k <= dataSetCount; ++k) {
    // The record is decoded where it lies in the read-ahead window: the scan copies no record.
    Bytes record;
    if (!system.view(systemOffset + k, record)) {
      writeSystemFileEnds(s, bank.name, k);
      break;
    }
    if constexpr (requires { bank.failsComponentTest(record, componentTest); }) {
      if (bank.failsComponentTest(record, componentTest)) continue;
    }
    std::int64_t componentCount = 0;
    ddb.fill(0);
    bank.decode(record, componentCount, std::span<std::int64_t, kMaxEntryComponents>(ddb));
    if (!componentTest.passes(componentCount, ddb)) continue;
    std::int64_t wordPointer = 0;
    if (!readWordPointer(s.files, k, wordPointer)) {
      writePointerFileEnds(s, bank.name, k);
      break;
    }
    if (wordPointer == 0) continue;
    if (!bank.passesBounds(s, k)) continue;
    ++accepted;
    if (accepted > bank.capacity) {
      writeCapacityMessage(s, bank.capacity);
      accepted = bank.capacity;
      break;
    }
    typename Bank::Entry entry{};
    if (bank.store(s, k, entry)) {
      entries.push_back(entry);
    } else {
      --accepted;
    }
  }
  counts.found = accepted;
  if (counts.found > 0) {
    std::vector<FoundEntry> listing;
    listing.reserve(entries.size());
    for (const auto& e : entries) listing.push_back(e.listing);
    Grouping groups = GRPDS(listing);
    std::vector<std::int64_t> selection = SELDS(s, bank.code, listing, groups);
    if (!selection.empty()) {
      writeSeparator(s, bank.name);
      const std::int64_t g = earlierDataGroups(s);
      for (std::int64_t position : selection) {
        if (position == 0) continue;
        const auto& entry = entries[static_cast<std::size_t>(groups.permutation[static_cast<std::size_t>(position - 1)] - 1)];
        ++counts.written;
        if (!bank.write(s, entry, g + counts.written)) --counts.written;
      }
      writeNumberSelected(s, bank.numberSelectedText, counts.written);
      copyScratch(s);
    }
  }
  writeSearchSummary(s, bank.name, counts.found, counts.written);
  return counts;
}

}  // namespace tavril
