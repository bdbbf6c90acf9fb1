// The session component table: the components the user chose, in the order chosen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databank/pure_component.h"

namespace tavril {

struct ComponentSlot {
  std::int64_t number = 0;        // DDB number; negative (-n) until its pure-component data are read
  std::int64_t listingOrder = 0;  // the slot number itself
  std::int64_t numberColumn = 0;  // number column of the component list entry, sign-extended
  std::string alias = std::string(16, ' ');
  std::string formula = std::string(12, ' ');
  std::string cas = std::string(11, ' ');
  std::string name = std::string(48, ' ');
  PureComponentRecord pure;
};

struct ComponentTable {
  static constexpr std::int64_t kMaxSlots = 98;
  std::int64_t count = 0;
  // Slots 1..98, plus slot 99 which stays empty (listings name "the slot after the last filled one").
  std::array<ComponentSlot, kMaxSlots + 2> slots{};
  ComponentSlot& slot(std::int64_t k) { return slots[static_cast<std::size_t>(k)]; }
  const ComponentSlot& slot(std::int64_t k) const { return slots[static_cast<std::size_t>(k)]; }
};

}  // namespace tavril
