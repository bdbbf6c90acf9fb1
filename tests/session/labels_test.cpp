// The six label tables by slot number.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "session/labels.h"
#include "state/session.h"

namespace tavril {
namespace {

TEST(BuildLabels, EveryTableIsPrefixAndTwoCharacterSlotNumber) {
  std::istringstream in;
  std::ostringstream out;
  auto s = std::make_unique<Session>(in, out);
  BLDLBL(s->labels, 99);
  struct Case {
    std::size_t slot;
    const char* component;
    const char* x;
    const char* y;
    const char* phase1;
    const char* phase2;
    const char* henry;
  };
  const Case cases[] = {
      {1, "C1 ", "XC1 ", "YC1 ", "X1C1 ", "X2C1 ", "HNRYC1 "},
      {9, "C9 ", "XC9 ", "YC9 ", "X1C9 ", "X2C9 ", "HNRYC9 "},
      {10, "C10", "XC10", "YC10", "X1C10", "X2C10", "HNRYC10"},
      {12, "C12", "XC12", "YC12", "X1C12", "X2C12", "HNRYC12"},
      {99, "C99", "XC99", "YC99", "X1C99", "X2C99", "HNRYC99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(s->labels.component[c.slot], c.component);
    EXPECT_EQ(s->labels.x[c.slot], c.x);
    EXPECT_EQ(s->labels.y[c.slot], c.y);
    EXPECT_EQ(s->labels.phase1[c.slot], c.phase1);
    EXPECT_EQ(s->labels.phase2[c.slot], c.phase2);
    EXPECT_EQ(s->labels.henry[c.slot], c.henry);
  }
}

TEST(BuildLabels, OnlyTheSlotsAskedForAreFilled) {
  std::istringstream in;
  std::ostringstream out;
  auto s = std::make_unique<Session>(in, out);
  BLDLBL(s->labels, 2);
  EXPECT_EQ(s->labels.component[2], "C2 ");
  EXPECT_EQ(s->labels.component[3], "");
}

}  // namespace
}  // namespace tavril
