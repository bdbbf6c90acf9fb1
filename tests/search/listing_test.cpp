// Grouping and listing of the data sets a search found, and the user's selection: GRPDS on small found
// lists, SELDS driven through a session over string streams. Expected texts are worked out by hand from
// the heading and row layouts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/selection_fixture.h"
#include "search/found_list.h"
#include "session/run_end.h"
#include "state/session.h"
#include "support/session_harness.h"
#include "support/session_text.h"
#include "support/text_columns.h"

namespace tavril::testing {
namespace {

/// The pieces joined: one line of expected text, written field by field.
std::string cat(std::initializer_list<std::string> pieces) {
  std::string s;
  for (const auto& p : pieces) s += p;
  return s;
}

FoundEntry entry(std::int64_t dataSet, std::vector<std::int64_t> components, std::int64_t kind = 1,
                 std::int64_t points = 5, double fixed = 25.0, double low = 24.0, double high = 60.0,
                 double second = 0.0) {
  FoundEntry e;
  e.dataSet = dataSet;
  e.componentCount = static_cast<std::int64_t>(components.size());
  for (std::size_t i = 0; i < components.size(); ++i) e.components[i] = components[i];
  e.kind = kind;
  e.points = points;
  e.fixed = fixed;
  e.second = second;
  e.rangeLow = low;
  e.rangeHigh = high;
  return e;
}

// ---------------------------------------------------------------------------------------------------
// GRPDS

TEST(Grpds, FollowsItsSwapsAndOrdersEachGroupByFoundListPosition) {
  const std::vector<std::int64_t> a{7, 3}, b{7, 5}, c{3, 5};
  struct Case {
    const char* name;
    std::vector<std::vector<std::int64_t>> components;
    std::vector<std::int64_t> permutation;
    std::vector<std::int64_t> sizes;
  };
  const std::vector<Case> cases = {
      {"one entry", {a}, {1}, {1}},
      // The fourth entry changes places with the second: groups A, C, B.
      {"A B C A", {a, b, c, a}, {1, 4, 3, 2}, {2, 1, 1}},
      {"A B C A B", {a, b, c, a, b}, {1, 4, 3, 2, 5}, {2, 1, 2}},
      // The swaps leave group B as 4, 2; it is put back into found-list order.
      {"A B A B A", {a, b, a, b, a}, {1, 3, 5, 2, 4}, {3, 2}},
      {"components in another order", {{7, 3}, {3, 7}}, {1, 2}, {2}},
      {"an extra component forms another group", {{7, 3}, {7, 3, 5}, {3, 7}}, {1, 3, 2}, {2, 1}},
      {"ternary sets in any order", {{7, 3, 5}, {5, 3, 7}, {7, 3}}, {1, 2, 3}, {2, 1}},
      {"no two alike", {a, b, c}, {1, 2, 3}, {1, 1, 1}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<FoundEntry> entries;
    for (std::size_t i = 0; i < t.components.size(); ++i) {
      entries.push_back(entry(static_cast<std::int64_t>(100 + i), t.components[i]));
    }
    const Grouping g = GRPDS(entries);
    EXPECT_EQ(g.permutation, t.permutation);
    EXPECT_EQ(g.sizes, t.sizes);
  }
}

// ---------------------------------------------------------------------------------------------------
// SELDS

/// A session over string streams with three components in the table; the answers are given up front.
class Listing {
 public:
  explicit Listing(const std::string& answers) : in_(answers), s_(std::make_unique<Session>(in_, out_)) {
    add(7, "WATER", "WATER (HEAVY ISOTOPE FREE), DISTILLED");
    add(3, "ETHANOL", "ETHYL ALCOHOL");
    add(5, "METHANOL", "METHYL ALCOHOL");
  }
  std::vector<std::int64_t> run(const std::string& code, const std::vector<FoundEntry>& entries) {
    groups_ = GRPDS(entries);
    return SELDS(*s_, code, entries, groups_);
  }
  std::string output() const { return out_.str(); }
  const Grouping& groups() const { return groups_; }

 private:
  void add(std::int64_t ddb, const std::string& alias, const std::string& name) {
    ComponentSlot& slot = s_->table.slot(++s_->table.count);
    slot.number = ddb;
    slot.listingOrder = s_->table.count;
    slot.alias = pad(alias, 16);
    slot.name = pad(name, 48);
  }

  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Session> s_;
  Grouping groups_;
};

const std::string kWaterLine = cat({sp(5), pad("WATER", 16), " ", "WATER (HEAVY ISOTOPE FREE), DIST", " ", "     7"}) + "\n";
const std::string kEthanolLine = cat({sp(5), pad("ETHANOL", 16), " ", pad("ETHYL ALCOHOL", 32), " ", "     3"}) + "\n";
const std::string kMethanolLine = cat({sp(5), pad("METHANOL", 16), " ", pad("METHYL ALCOHOL", 32), " ", "     5"}) + "\n";
const std::string kEmptySlotLine = cat({sp(5), sp(16), " ", sp(32), " ", "     0"}) + "\n";

const std::string kVleHeading = lines({
    " ",
    cat({sp(8), "DATA     NO.", sp(6), "AT CONSTANT", sp(12), "DATA RANGE", sp(10), "DDB SYSTEM"}),
    cat({sp(2), "NO.", sp(3), "TYPE   POINTS   T[C] OR P[MMHG]", sp(8), "P[MMHG] OR T[C]", sp(11), "NO. "}),
    " ----   -----  ------   ---------------   -------------------------  ----------",
});
const std::string kHeHeading = lines({
    " ",
    cat({sp(9), "DATA", sp(6), "NO.", sp(9), "AT CONSTANT", sp(4), "DDB SYSTEM"}),
    cat({sp(2), "NO.", sp(4), "TYPE", sp(5), "POINTS", sp(10), "T[C]", sp(12), "NO. "}),
    " ----   -------   ------    ----------------  ----------",
});
const std::string kLleHeading = lines({
    " ",
    cat({sp(9), "DATA", sp(6), "NO.", sp(13), "DATA RANGE", sp(10), "DDB SYSTEM"}),
    cat({sp(2), "NO.", sp(4), "TYPE", sp(5), "POINTS", sp(14), "T[C]", sp(17), "NO. "}),
    " ----   -------   ------    -------------------------  ----------",
});

std::string totalLine(std::int64_t found, const std::string& code) {
  return "\n TOTAL OF " + right(found, 5) + " " + code + " DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n";
}

std::string groupHead(std::int64_t size, const std::string& componentLines) {
  return "\n THERE ARE" + right(size, 4) + " DATA SET(S) FOR:\n\n" +
         cat({sp(5), "ALIAS", sp(12), "NAME", sp(29), "DDB NUMBER"}) + "\n" + componentLines +
         "\n SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE\n";
}

/// The VLE row of an entry made by entry(ds, ..., kind 1, 5 points, 25.0, 24.0, 60.0).
std::string vleRow(std::int64_t row, std::int64_t dataSet) {
  return cat({" ", right(row, 3), sp(4), "X Y P", sp(2), "   5", sp(6), "T =", " ", "    25.00", sp(5), "P =",
              "    24.00", " -", "    60.00", sp(5), right(dataSet, 5)}) +
         "\n";
}

/// A VLE page of rows first..last of a group whose entry at row r is data set dataSetOfRow(r).
template <typename DataSetOfRow>
std::string vlePage(std::int64_t first, std::int64_t last, DataSetOfRow dataSetOfRow) {
  std::string s = kVleHeading;
  for (std::int64_t r = first; r <= last; ++r) s += vleRow(r, dataSetOfRow(r));
  return s + kSelectPrompt;
}

/// n binary entries of water and ethanol, data sets 101, 102, ...
std::vector<FoundEntry> binaryEntries(std::int64_t n) {
  std::vector<FoundEntry> entries;
  for (std::int64_t i = 1; i <= n; ++i) entries.push_back(entry(100 + i, {7, 3}));
  return entries;
}
std::int64_t dataSetOfRow(std::int64_t r) { return 100 + r; }

TEST(Selds, ListsAGroupOfElevenOnTwoPagesAndAnEmptyAnswerSelectsNothing) {
  Listing l("\n\n");
  EXPECT_TRUE(l.run("VLE", binaryEntries(11)).empty());
  EXPECT_EQ(l.output(), totalLine(11, "VLE") + groupHead(11, kWaterLine + kEthanolLine) +
                            vlePage(1, 10, dataSetOfRow) + vlePage(11, 11, dataSetOfRow));
}

TEST(Selds, PagesHoldTenRowsFirstThenNineteen) {
  struct Case {
    std::int64_t size;
    std::vector<std::pair<std::int64_t, std::int64_t>> pages;
  };
  const std::vector<Case> cases = {
      {10, {{1, 10}}},
      {11, {{1, 10}, {11, 11}}},
      {29, {{1, 10}, {11, 29}}},
      {30, {{1, 10}, {11, 29}, {30, 30}}},
      {49, {{1, 10}, {11, 29}, {30, 48}, {49, 49}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(::testing::Message() << t.size << " data sets");
    std::string answers;
    for (std::size_t i = 0; i < t.pages.size(); ++i) answers += "ALL\n";
    Listing l(answers);
    const std::vector<std::int64_t> selection = l.run("VLE", binaryEntries(t.size));
    std::string expected = totalLine(t.size, "VLE") + groupHead(t.size, kWaterLine + kEthanolLine);
    for (const auto& [first, last] : t.pages) expected += vlePage(first, last, dataSetOfRow);
    EXPECT_EQ(l.output(), expected);
    std::vector<std::int64_t> all;
    for (std::int64_t r = 1; r <= t.size; ++r) all.push_back(r);
    EXPECT_EQ(selection, all);
  }
}

TEST(Selds, ChecksTheNumbersOfAnAnswerInTheOrderTyped) {
  const std::string twice3 = " NO.   3 WAS SELECTED TWICE; SECOND ONE IGNORED.\n";
  const std::string twice1 = " NO.   1 WAS SELECTED TWICE; SECOND ONE IGNORED.\n";
  auto notInList = [](const std::string& number) {
    return " NO. " + number + " IS NOT IN THE DATA SET LIST, SELECT AGAIN\n";
  };
  const std::string page1 = vlePage(1, 10, dataSetOfRow);
  const std::string page2 = vlePage(11, 12, dataSetOfRow);
  struct Case {
    const char* name;
    std::string answers;
    std::string afterHead;  // the console text after the group head
    std::vector<std::int64_t> selection;
  };
  const std::vector<Case> cases = {
      // The repeats of a number are reported when its first occurrence is checked.
      {"3 1 1 3", "3 1 1 3\n\n", page1 + twice3 + twice1 + page2, {3, 1, 0, 0}},
      {"3 1 3", "3 1 3\n\n", page1 + twice3 + page2, {3, 1, 0}},
      // The repeated 3 is reported before 99 rejects the whole answer.
      {"3 99 3", "3 99 3\n2\n\n", page1 + twice3 + notInList(" 99") + kSelectPrompt + page2, {2}},
      {"12 and 0 are not on the first page", "12\n0\n10\n12 11\n",
       page1 + notInList(" 12") + kSelectPrompt + notInList("  0") + kSelectPrompt + page2, {10, 12, 11}},
      {"a number of another page", "\n1\nALL\n", page1 + page2 + notInList("  1") + kSelectPrompt, {11, 12}},
      {"a letter reads as 0", "Q\n\n\n", page1 + notInList("  0") + kSelectPrompt + page2, {}},
      {"a number too wide for its field", "1000\n\n\n", page1 + notInList("***") + kSelectPrompt + page2, {}},
      {"separators", ",1,2//3 \n\n", page1 + page2, {1, 2, 3}},
      // A word beginning with A that is not ALL repeats the prompt alone.
      {"ALPHA", "ALPHA\n1\n\n", page1 + kSelectPrompt + page2, {1}},
      {"all in lower case", "all\n\n", page1 + page2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // X ends the group: its second page is not shown.
      {"X", "X\n", page1, {}},
      {"a number before X", "5 X\n", page1, {}},
      {"empty, then a number on the second page", "\n11\n", page1 + page2, {11}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Listing l(t.answers);
    EXPECT_EQ(l.run("VLE", binaryEntries(12)), t.selection);
    EXPECT_EQ(l.output(), totalLine(12, "VLE") + groupHead(12, kWaterLine + kEthanolLine) + t.afterHead);
  }
}

TEST(Selds, AllSelectsOnlyThePageShown) {
  Listing l("ALL\n3\n25 11\n");
  std::vector<std::int64_t> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 25, 11};
  EXPECT_EQ(l.run("VLE", binaryEntries(25)), expected);
  EXPECT_EQ(l.output(), totalLine(25, "VLE") + groupHead(25, kWaterLine + kEthanolLine) + vlePage(1, 10, dataSetOfRow) +
                            vlePage(11, 25, dataSetOfRow) +
                            " NO.   3 IS NOT IN THE DATA SET LIST, SELECT AGAIN\n" + kSelectPrompt);
}

TEST(Selds, XSkipsTheRestOfTheGroupAndSelectionsArePermutationPositions) {
  // 25 binary data sets and two ternary ones found among them (found-list entries 3 and 20).
  std::vector<FoundEntry> entries;
  std::int64_t ds = 0;
  for (std::int64_t i = 1; i <= 27; ++i) {
    if (i == 3 || i == 20) {
      entries.push_back(entry(900 + i, {7, 3, 5}));
    } else {
      entries.push_back(entry(++ds, {7, 3}));
    }
  }
  Listing l("X\n2\n");
  const std::vector<std::int64_t> selection = l.run("VLE", entries);
  ASSERT_EQ(selection, std::vector<std::int64_t>{27});
  // Position 27 of the listing is the second ternary data set.
  EXPECT_EQ(entries[static_cast<std::size_t>(l.groups().permutation[26] - 1)].dataSet, 920);
  EXPECT_EQ(l.output(), totalLine(27, "VLE") + groupHead(25, kWaterLine + kEthanolLine) +
                            vlePage(1, 10, [](std::int64_t r) { return r; }) +
                            groupHead(2, kWaterLine + kEthanolLine + kMethanolLine) +
                            vlePage(1, 2, [](std::int64_t r) { return r == 1 ? 903 : 920; }));
}

TEST(Selds, AComponentInNoSlotIsShownAsTheEmptySlot) {
  Listing l("\n");
  l.run("VLE", {entry(101, {7, 999})});
  EXPECT_EQ(l.output(), totalLine(1, "VLE") + groupHead(1, kWaterLine + kEmptySlotLine) + vlePage(1, 1, dataSetOfRow));
}

TEST(Selds, EndOfInputWhileAPageWaitsForItsAnswerEndsTheRun) {
  Listing l("");
  try {
    l.run("VLE", binaryEntries(2));
    ADD_FAILURE() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status(), 1);
    EXPECT_EQ(std::string(end.what()), " END OF INPUT WHILE AN ANSWER IS PENDING");
  }
}

TEST(Selds, EveryHeadingFamilyAndRowLayout) {
  const double kNoLow = 9.999999680285692e37;  // range low of a data set without points
  struct Case {
    std::string code;
    std::vector<FoundEntry> entries;
    std::string heading;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"VLE",
       {entry(123, {7, 3}, 1, 12, 25.0, 24.0, 60.0), entry(7, {7, 3}, 2, 5, 760.0, 78.15, 100.0),
        entry(1999, {7, 3}, 9, 3, 70.5, 700.0, 760.0), entry(5, {7, 3}, 10, 0, 0.0, kNoLow, 0.0),
        entry(40, {7, 3}, 3, 1, -5.25, 0.5, 0.5), entry(41, {7, 3}, 8, 150, 1520.0, -12.5, 0.0),
        entry(42, {7, 3}, 4, 2, 100.0, 10.0, 20.0), entry(43, {7, 3}, 7, 2, 50.0, 1.0, 2.0)},
       kVleHeading,
       {cat({" ", "  1", sp(4), "X Y P", sp(2), "  12", sp(6), "T =", " ", "    25.00", sp(5), "P =", "    24.00", " -", "    60.00", sp(5), "  123"}),
        cat({" ", "  2", sp(4), "X Y T", sp(2), "   5", sp(6), "P =", " ", "   760.00", sp(5), "T =", "    78.15", " -", "   100.00", sp(5), "    7"}),
        cat({" ", "  3", sp(4), "X YTP", sp(2), "   3", sp(6), "T =", " ", "    70.50", sp(5), "P =", "   700.00", " -", "   760.00", sp(5), " 1999"}),
        cat({" ", "  4", sp(4), sp(5), sp(2), "   0", sp(6), "P =", " ", "     0.00", sp(5), "T =", "*********", " -", "     0.00", sp(5), "    5"}),
        cat({" ", "  5", sp(4), "X   P", sp(2), "   1", sp(6), "T =", " ", "    -5.25", sp(5), "P =", "     0.50", " -", "     0.50", sp(5), "   40"}),
        cat({" ", "  6", sp(4), "  Y T", sp(2), " 150", sp(6), "P =", " ", "  1520.00", sp(5), "T =", "   -12.50", " -", "     0.00", sp(5), "   41"}),
        cat({" ", "  7", sp(4), "X   T", sp(2), "   2", sp(6), "P =", " ", "   100.00", sp(5), "T =", "    10.00", " -", "    20.00", sp(5), "   42"}),
        cat({" ", "  8", sp(4), "  Y P", sp(2), "   2", sp(6), "T =", " ", "    50.00", sp(5), "P =", "     1.00", " -", "     2.00", sp(5), "   43"})}},
      // A code that is none of the six is listed like VLE.
      {"ZZZ",
       {entry(123, {7, 3}, 1, 12, 25.0, 24.0, 60.0)},
       kVleHeading,
       {cat({" ", "  1", sp(4), "X Y P", sp(2), "  12", sp(6), "T =", " ", "    25.00", sp(5), "P =", "    24.00", " -", "    60.00", sp(5), "  123"})}},
      {"GLE",
       {entry(11, {7, 3}, 10, 4, 0.0, 1.5, 30.26, 25.0), entry(12, {7, 3}, 35, 2, 0.0, 10.0, 20.0, 101.3),
        entry(13, {7, 3}, 50, 1, 0.0, -1.0, 2.0, 0.0), entry(14, {7, 3}, 5, 1, 0.0, 0.0, 0.0, 0.0),
        entry(15, {7, 3}, 40, 7, 0.0, 1.24, 3.0, 50.0), entry(16, {7, 3}, 29, 3, 0.0, 0.0, 100.0, 760.0)},
       kVleHeading,
       {cat({" ", "  1", sp(4), " X T ", sp(2), "   4", sp(6), "PI=", " ", "    25.00", sp(5), "T =", "      1.5", " -", "     30.3", sp(5), "   11"}),
        cat({" ", "  2", sp(4), " X PI", sp(2), "   2", sp(6), "T =", " ", "   101.30", sp(5), "PI=", "     10.0", " -", "     20.0", sp(5), "   12"}),
        cat({" ", "  3", sp(4), " X FI", sp(2), "   1", sp(6), "T =", " ", "     0.00", sp(5), "FI=", "     -1.0", " -", "      2.0", sp(5), "   13"}),
        cat({" ", "  4", sp(4), sp(5), sp(2), "   1", sp(6), sp(3), " ", "     0.00", sp(5), sp(3), "      0.0", " -", "      0.0", sp(5), "   14"}),
        cat({" ", "  5", sp(4), " X P ", sp(2), "   7", sp(6), "T =", " ", "    50.00", sp(5), "P =", "      1.2", " -", "      3.0", sp(5), "   15"}),
        cat({" ", "  6", sp(4), " X T ", sp(2), "   3", sp(6), "P =", " ", "   760.00", sp(5), "T =", "      0.0", " -", "    100.0", sp(5), "   16"})}},
      {"HE ",
       {entry(42, {7, 3}, 1, 5, 0.0, 25.0, 0.0), entry(43, {7, 3}, 1, 12, 0.0, -10.13, 0.0)},
       kHeHeading,
       {cat({" ", "  1", sp(4), "  T X  ", sp(3), "   5", sp(8), "T =", "    25.00", sp(6), "   42"}),
        cat({" ", "  2", sp(4), "  T X  ", sp(3), "  12", sp(8), "T =", "   -10.13", sp(6), "   43"})}},
      {"CPE",
       {entry(44, {7, 3}, 1, 150, 0.0, 1.0e6, 0.0)},
       kHeHeading,
       {cat({" ", "  1", sp(4), "  T X  ", sp(3), " 150", sp(8), "T =", "*********", sp(6), "   44"})}},
      // The type word compares the second component with that of the group's first entry.
      {"ACT",
       {entry(50, {7, 3}, 1, 1, 0.0, 25.0, 0.0), entry(51, {3, 7}, 1, 1, 0.0, 40.0, 0.0)},
       kHeHeading,
       {cat({" ", "  1", sp(4), "T GAM2 ", sp(3), "   1", sp(8), "T =", "    25.00", sp(6), "   50"}),
        cat({" ", "  2", sp(4), "T GAM1 ", sp(3), "   1", sp(8), "T =", "    40.00", sp(6), "   51"})}},
      {"LLE",
       {entry(60, {7, 3}, 1, 3, 0.0, 20.0, 40.0), entry(61, {7, 3}, 2, 3, 0.0, 20.0, 40.0),
        entry(62, {7, 3}, 3, 3, 0.0, 20.0, 40.0), entry(63, {7, 3}, 4, 3, 0.0, 20.0, 40.0),
        entry(64, {7, 3}, 5, 3, 0.0, 20.0, 40.0), entry(65, {7, 3}, 7, 3, 0.0, -5.5, 0.0),
        entry(66, {7, 3}, 0, 0, 0.0, 0.0, 0.0)},
       kLleHeading,
       {cat({" ", "  1", sp(4), "X1    T", sp(3), "   3", sp(7), "T =", "    20.00", " -", "    40.00", sp(5), "   60"}),
        cat({" ", "  2", sp(4), "   X2 T", sp(3), "   3", sp(7), "T =", "    20.00", " -", "    40.00", sp(5), "   61"}),
        cat({" ", "  3", sp(4), "X1 X2 T", sp(3), "   3", sp(7), "T =", "    20.00", " -", "    40.00", sp(5), "   62"}),
        cat({" ", "  4", sp(4), "   X2 T", sp(3), "   3", sp(7), "T =", "    20.00", " -", "    40.00", sp(5), "   63"}),
        cat({" ", "  5", sp(4), "X1 X2 T", sp(3), "   3", sp(7), "T =", "    20.00", " -", "    40.00", sp(5), "   64"}),
        cat({" ", "  6", sp(4), "X1 X2 T", sp(3), "   3", sp(7), "T =", "    -5.50", " -", "     0.00", sp(5), "   65"}),
        cat({" ", "  7", sp(4), sp(7), sp(3), "   0", sp(7), "T =", "     0.00", " -", "     0.00", sp(5), "   66"})}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE("code \"" + t.code + "\"");
    Listing l("\n");
    EXPECT_TRUE(l.run(t.code, t.entries).empty());
    std::string expected = totalLine(static_cast<std::int64_t>(t.entries.size()), t.code) +
                           groupHead(static_cast<std::int64_t>(t.entries.size()), kWaterLine + kEthanolLine) +
                           t.heading;
    for (const auto& r : t.rows) expected += r + "\n";
    EXPECT_EQ(l.output(), expected + kSelectPrompt);
  }
}

}  // namespace
}  // namespace tavril::testing
