// Component labels: the short identifiers by which the DRS input file names a table slot.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavril {

struct LabelTables {
  // Entries for slots 1..99 (index 0 unused).
  std::array<std::string, 100> component;  // "C1 ", width 3
  std::array<std::string, 100> x;          // "XC1 ", width 4
  std::array<std::string, 100> y;          // "YC1 ", width 4
  std::array<std::string, 100> phase1;     // "X1C1 ", width 5
  std::array<std::string, 100> phase2;     // "X2C1 ", width 5
  std::array<std::string, 100> henry;      // "HNRYC1 ", width 7
};

/// Builds the six label tables for slots 1 to count.
void BLDLBL(LabelTables& labels, std::int64_t count);

}  // namespace tavril
