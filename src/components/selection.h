// Component selection: the user names the session's components by alias, name, DDB number, CAS number
// or formula.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databank/component_list.h"

namespace tavril {

struct Session;

/// Empties the session component table.
void CLRCMP(Session& s);
/// Runs the selection dialogue and fills the session component table.
void SELCMP(Session& s);
/// One pass of component entry for a way of naming (1 alias, 2 name, 3 DDB number, 4 CAS number, 5 formula).
void ENTCMP(Session& s, std::int64_t way);

/// Result of MATCH: the number of matches and the first 100 entry numbers.
struct MatchResult {
  std::int64_t count = 0;
  std::vector<std::int64_t> list;
};
/// Scans one column of the component list (entries 1..entryCount) for a pattern with optional "?"
/// wildcards at either end.
MatchResult MATCH(const std::string& pattern, const TextColumn& column, std::int64_t entryCount);

/// What one typed component line names, as the component entry reads it (blanks removed, upper case),
/// before the duplicate and table checks.
struct ComponentLookup {
  enum class Outcome {
    blank,              // nothing typed: the end of the pass
    chosen,             // one component: `entry`
    misplacedWildcard,  // a "?" inside the text
    notInteger,         // a DDB number that is no whole number
    outOfRange,         // a DDB number (or its replacement) beyond the range
    noMatch,            // no component matches
    tooMany,            // more than 20 match
    several,            // 2 to 20 match: `matches`
  };
  Outcome outcome = Outcome::blank;
  std::string text;            // the text compared, without blanks, in upper case
  std::int64_t entry = 0;      // chosen: the component list entry, which is the DDB number
  std::int64_t replaced = 0;   // a DDB number typed that is no longer used and is replaced (0: none)
  MatchResult matches;
};
/// Looks up one typed line of component entry for a way of naming (1 alias, 2 name, 3 DDB number,
/// 4 CAS number, 5 formula) in the session's component list.
ComponentLookup lookUpComponent(const Session& s, std::int64_t way, const std::string& line);

/// Reads the number of DDB components from the pure-component file (open through the start-up use
/// record); a file that cannot give it ends the run with a message naming it.
std::int64_t readComponentCount(Session& s);

/// Reads a signed whole number from the first `length` characters of a text; status 0 or -1.
struct ParsedNumber {
  std::int64_t value = 0;
  std::int64_t status = 0;
};
ParsedNumber PRSNUM(const std::string& text, std::int64_t length);

}  // namespace tavril
