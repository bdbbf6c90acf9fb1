// The six databank searches, one per menu choice.
#pragma once

#include <cstdint>

namespace tavril {

struct Session;

/// Counts a search returns to the session driver.
struct SearchCounts {
  std::int64_t found = 0;    // data sets of the chosen components found in the databank
  std::int64_t written = 0;  // data sets (data groups) written to the DRS input file
};

/// Searches the VLE databank; dataSetCount is the pointer file's count record minus one.
SearchCounts SRCVLE(Session& s, std::int64_t dataSetCount);
/// Searches the LLE databank.
SearchCounts SRCLLE(Session& s, std::int64_t dataSetCount);
/// Searches the HE databank.
SearchCounts SRCHE(Session& s, std::int64_t dataSetCount);
/// Searches the ACT databank.
SearchCounts SRCACT(Session& s, std::int64_t dataSetCount);
/// Searches the GLE databank.
SearchCounts SRCGLE(Session& s, std::int64_t dataSetCount);
/// Searches the CPE databank.
SearchCounts SRCCPE(Session& s, std::int64_t dataSetCount);

}  // namespace tavril
