// The text routines beside the layouts: a number's low digits into a text field, and a text's length
// without its trailing blanks.
#include "layout/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavril {
namespace {

TEST(Fmtint, LowDigitsWithoutLeadingZeros) {
  struct Case {
    std::int64_t number;
    int digits;
    std::size_t length;
    std::string text;
  };
  const std::vector<Case> cases = {
      {7, 2, 2, "7 "},   {10, 2, 2, "10"}, {123, 2, 2, "23"},  {0, 2, 2, "  "},   {99, 2, 2, "99"},
      {100, 2, 2, "  "}, {105, 2, 2, "5 "}, {1, 2, 2, "1 "},   {42, 3, 5, "42   "}, {1205, 3, 4, "205 "},
      {5, 1, 3, "5  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " with " + std::to_string(c.digits) + " digits");
    std::string text(c.length, '#');
    FMTINT(c.number, text, c.digits);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Lentrm, LengthWithoutTrailingBlanks) {
  EXPECT_EQ(LENTRM("ABC  "), 3);
  EXPECT_EQ(LENTRM(" A B"), 4);
  EXPECT_EQ(LENTRM("    "), 0);
  EXPECT_EQ(LENTRM(""), 0);
}

}  // namespace
}  // namespace tavril
