// The routines of the session state: MAPCMP.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "databank/databank_fixture.h"
#include "state/session.h"

namespace tavril::testing {
namespace {

TEST(Mapcmp, SlotsFollowTheDataSetOrder) {
  ConsoleSession c;
  ComponentTable& t = c.s.table;
  t.count = 3;
  t.slot(1).number = 3;
  t.slot(2).number = 12;
  t.slot(3).number = 7;
  const std::vector<std::int64_t> ddb{7, 3};
  MAPCMP(c.s, 2, ddb);
  EXPECT_EQ(c.s.slotMap[1], 3);
  EXPECT_EQ(c.s.slotMap[2], 1);

  // A later data set rewrites its entries; a component in no slot maps to 0.
  const std::vector<std::int64_t> other{12, 99, 3};
  MAPCMP(c.s, 3, other);
  EXPECT_EQ(c.s.slotMap[1], 2);
  EXPECT_EQ(c.s.slotMap[2], 0);
  EXPECT_EQ(c.s.slotMap[3], 1);
}

}  // namespace
}  // namespace tavril::testing
