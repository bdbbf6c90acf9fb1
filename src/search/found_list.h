// The found list of a search and its listing and selection.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavril {

struct Session;

/// Most components a found-list entry keeps (the HE and CPE system records have room for nine).
inline constexpr std::size_t kMaxEntryComponents = 9;

/// The columns of a found-list entry that the listing reads.
struct FoundEntry {
  std::int64_t dataSet = 0;         // data set number, "DDB SYSTEM NO."
  std::int64_t componentCount = 0;  // at most kMaxEntryComponents
  std::array<std::int64_t, kMaxEntryComponents> components{};  // DDB numbers in the data set's order
  std::int64_t kind = 0;            // kind code (LLE: phase pattern)
  std::int64_t points = 0;          // number of points shown
  double fixed = 0;                 // VLE "AT CONSTANT" value
  double second = 0;                // GLE "AT CONSTANT" value
  double rangeLow = 0;              // "DATA RANGE" low; HE, ACT and CPE show it as their constant
  double rangeHigh = 0;
};

/// Component-set groups: the listing order of the entries and the size of each group.
struct Grouping {
  std::vector<std::int64_t> permutation;  // position i (0-based) holds a found-list index from 1
  std::vector<std::int64_t> sizes;        // group sizes, in group order
};

/// Sorts the found list into groups of data sets with the same set of components.
Grouping GRPDS(std::span<const FoundEntry> entries);

/// Lists the groups page by page and reads the user's choice. Returns the selection list: positions in
/// the permutation (from 1) in the order chosen, and 0 for a number typed twice.
/// The databank code is "VLE", "HE ", "GLE", "ACT", "LLE" or "CPE". `referenceText` gives the reference
/// text of a found-list entry (index from 0) when an answerer asks for it.
std::vector<std::int64_t> SELDS(Session& s, std::string_view code, std::span<const FoundEntry> entries,
                                const Grouping& groups,
                                const std::function<std::string(std::size_t)>& referenceText = {});

}  // namespace tavril
