// The component list: per DDB number its number column, alias, formula, CAS number and name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavril {

struct Session;

struct ComponentList {
  /// Largest DDB number the list can hold.
  static constexpr std::int64_t MAXL = 7560;
  // Parallel columns indexed by DDB number 1..MAXL (index 0 unused). Empty entries: 0 and blanks.
  std::vector<std::int16_t> number = std::vector<std::int16_t>(MAXL + 1, 0);
  std::vector<std::string> alias = std::vector<std::string>(MAXL + 1, std::string(16, ' '));
  std::vector<std::string> formula = std::vector<std::string>(MAXL + 1, std::string(12, ' '));
  std::vector<std::string> cas = std::vector<std::string>(MAXL + 1, std::string(11, ' '));
  std::vector<std::string> name = std::vector<std::string>(MAXL + 1, std::string(48, ' '));
};

/// Loads the component list file (line k describes DDB number k) into the session's component list.
void RDPCN(Session& s);

}  // namespace tavril
