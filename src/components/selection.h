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

/// Reads a signed whole number from the first `length` characters of a text; status 0 or -1.
struct ParsedNumber {
  std::int64_t value = 0;
  std::int64_t status = 0;
};
ParsedNumber PRSNUM(const std::string& text, std::int64_t length);

}  // namespace tavril
