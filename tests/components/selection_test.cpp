// Component selection driven through a session over string streams: the menu, every way of naming a
// component, the match list, DDB numbers, the end of input and the pure-component file's failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "components/selection.h"
#include "components/selection_fixture.h"
#include "session/run_end.h"
#include "support/selection_text.h"
#include "support/text_columns.h"

namespace tavril::testing {
namespace {

// DDB 6 is retired in favour of 3; DDB 8 names a replacement beyond the databank; DDB 7 is in lower
// case; DDB 9 to 28 are XA01 to XA20 and DDB 29 is XB21 (21 aliases beginning with X).
std::vector<ListEntry> fixtureList() {
  std::vector<ListEntry> list{
      {1, 0, "WATER", "H2O", "7732-18-5", "WATER"},
      {2, 0, "ETHANOL", "C2H6O", "64-17-5", "ETHANOL"},
      {3, 0, "METHANOL", "CH4O", "67-56-1", "METHANOL"},
      {4, 0, "METHANE", "CH4", "74-82-8", "METHANE"},
      {5, -1, "1-BUTANOL", "C4H10O", "71-36-3", "1-BUTANOL"},
      {6, -3, "RETIRED6", "", "", "RETIRED ENTRY"},
      {7, 0, "toluene", "C7H8", "108-88-3", "toluene"},
      {8, -99, "RETIRED8", "", "", "RETIRED ENTRY"},
      {30, 0, "PHENOL", "C6H6O", "108-95-2", "PHENOL"},
      {31, 0, "NA-METHANOLATE", "CH3NAO", "124-41-4", "SODIUM METHANOLATE"},
  };
  for (int i = 1; i <= 20; ++i) {
    const std::string d = (i < 10 ? "0" : "") + std::to_string(i);
    list.push_back({8 + i, 0, "XA" + d, "", "", "TEST COMPONENT " + d});
  }
  list.push_back({29, 0, "XB21", "", "", "TEST COMPONENT 21"});
  return list;
}

const ListEntry& entry(std::int64_t ddb) {
  static const std::vector<ListEntry> list = fixtureList();
  for (const ListEntry& e : list) {
    if (e.ddb == ddb) return e;
  }
  throw std::logic_error("no such fixture entry");
}

const SelectionText dialogue([](std::int64_t ddb) {
  const ListEntry& e = entry(ddb);
  return ShownComponent{e.alias, e.name, e.cas};
});

constexpr std::int64_t kStoredCount = 32;  // 31 components
constexpr std::int64_t kRecords = 31;

TEST(SelectComponents, AliasesAreUpperCasedAndClosedUpAndTheirDataLoaded) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "1\nwater\n eth anol \n\nn\n");
  Session& s = t.session();
  SELCMP(s);
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("ALIAS") + dialogue.selected(1) + prompt("ALIAS") +
                            dialogue.selected(2) + prompt("ALIAS") + dialogue.summary({1, 2}) + "\n" + kMoreComponents);
  ASSERT_EQ(s.table.count, 2);
  EXPECT_EQ(s.ddbComponentCount, 31);
  for (std::int64_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const ComponentSlot& slot = s.table.slot(k);
    EXPECT_EQ(slot.number, k);  // loaded: the number is positive again
    EXPECT_EQ(slot.listingOrder, k);
    EXPECT_DOUBLE_EQ(slot.pure.mw, 10.0 * static_cast<double>(k));
    EXPECT_EQ(slot.alias, pad(entry(k).alias, 16));
    EXPECT_EQ(slot.formula, pad(entry(k).formula, 12));
    EXPECT_EQ(slot.cas, pad(entry(k).cas, 11));
    EXPECT_EQ(slot.name, pad(entry(k).name, 48));
  }
}

TEST(SelectComponents, MenuTakesNumbersAndWordsAndSkipsComments) {
  struct Case {
    std::string answers;  // menu answers before the pass, which is ended at once by a blank line
    int menus;            // times the menu is shown
    std::string label;
  };
  const std::vector<Case> cases{
      {"alias", 1, "ALIAS"},     {"Name", 1, "NAME"},         {"ddb", 1, "DDB NO"},  {"cas", 1, "CAS NO"},
      {"Formula", 1, "FORMULA"}, {"3", 1, "DDB NO"},          {"  4", 1, "CAS NO"},  {";1\n* 2\n2", 1, "NAME"},
      {"\n5", 2, "FORMULA"},     {"6\n1", 2, "ALIAS"},        {"-1\n1", 2, "ALIAS"}, {"Q\n1", 2, "ALIAS"},
      {"     1\n1", 2, "ALIAS"}, {"6\nXYZ\n12\nd", 4, "DDB NO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    SelectionSession t(fixtureList(), kStoredCount, kRecords, c.answers + "\n\n");
    SELCMP(t.session());
    std::string expected;
    for (int i = 0; i < c.menus; ++i) expected += kComponentMenu;
    EXPECT_EQ(t.output(), expected + kComponentIntro + prompt(c.label));
    EXPECT_EQ(t.session().table.count, 0);
  }
}

TEST(SelectComponents, ZeroAtTheMenuEndsAtOnce) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "0\n");
  SELCMP(t.session());
  EXPECT_EQ(t.output(), kComponentMenu);
  EXPECT_EQ(t.session().table.count, 0);
}

TEST(SelectComponents, ChoiceAmongMatchesRejectsBadAnswersAndShowsTheListAgain) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "1\nMETH?\nx\n3\n-1\n2\nWATER\n\nN\n");
  SELCMP(t.session());
  const std::string list = dialogue.choiceList({3, 4});
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("ALIAS") + list + " BAD INPUT\n" + list +
                            " BAD INPUT\n" + list + " BAD INPUT\n" + list + dialogue.selected(4) + prompt("ALIAS") +
                            dialogue.selected(1) + prompt("ALIAS") + dialogue.summary({4, 1}) + "\n" + kMoreComponents);
  EXPECT_EQ(t.session().table.count, 2);
  EXPECT_EQ(t.session().table.slot(1).number, 4);
}

TEST(SelectComponents, ZeroOrAnEmptyAnswerChoosesNoneOfTheMatches) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "1\nMETH?\n0\nMETH?\n\n\n");
  SELCMP(t.session());
  const std::string list = dialogue.choiceList({3, 4});
  EXPECT_EQ(t.output(),
            kComponentMenu + kComponentIntro + prompt("ALIAS") + list + prompt("ALIAS") + list + prompt("ALIAS"));
  EXPECT_EQ(t.session().table.count, 0);
}

TEST(SelectComponents, WrongEntriesAreReportedAndNothingIsAdded) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords,
                     "1\nME?H\nNOSUCH\n?\nXA?\n0\nX?\ntoluene\n?OL\n0\n?ANOL?\n0\nMETHANOLXXXXXXXXX\n\n");
  SELCMP(t.session());
  std::vector<std::int64_t> xa;
  for (std::int64_t n = 9; n <= 28; ++n) xa.push_back(n);
  const std::string p = prompt("ALIAS");
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + p +
                            " ERROR: WILDCARDS (\"?\") CAN APPEAR ONLY AT BEGINNING AND END\n" + p +
                            " ERROR: INVALID COMPONENT\n" + p + narrow(31) + p + dialogue.choiceList(xa) + p +
                            narrow(21) + p + " ERROR: INVALID COMPONENT\n" + p + dialogue.choiceList({2, 3, 5, 30}) +
                            p + dialogue.choiceList({2, 3, 5, 31}) + p + " ERROR: INVALID COMPONENT\n" + p);
  EXPECT_EQ(t.session().table.count, 0);
}

TEST(SelectComponents, DdbNumbersAreCheckedAndRetiredNumbersReplaced) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "3\nabc\n0\n32\n+\n1-\n6\n3\n1\n8\n 0 0 2 \n\nN\n");
  SELCMP(t.session());
  const std::string p = prompt("DDB NO");
  const std::string range = " ERROR: DDB NO. OUT OF RANGE. RANGE IS 1 TO    31\n";
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + p + " ERROR: \"ABC\" IS NOT A VALID INTEGER\n" + p + range +
                            p + range + p + range + p + " ERROR: \"1-\" IS NOT A VALID INTEGER\n" + p +
                            "\n * DDB NO.    6 IS NO LONGER USED. IT IS REPLACED BY:    3\n" + dialogue.selected(3) +
                            p + " ERROR: DUPLICATE COMPONENT\n" + p + dialogue.selected(1) + p +
                            "\n * DDB NO.    8 IS NO LONGER USED. IT IS REPLACED BY:   99\n" + range + p +
                            dialogue.selected(2) + p + dialogue.summary({3, 1, 2}) + "\n" + kMoreComponents);
  EXPECT_EQ(t.session().table.count, 3);
}

TEST(SelectComponents, NameCasAndFormulaWaysAndTheQuestionForMore) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "2\nwater\n\n4\n64-17-5\n\nY\n5\nch4\n\nx\nN\n");
  SELCMP(t.session());
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("NAME") + dialogue.selected(1) + prompt("NAME") +
                            dialogue.summary({1}) + kAtLeastTwo + kComponentMenu + kComponentIntro + prompt("CAS NO") +
                            dialogue.selected(2) + prompt("CAS NO") + dialogue.summary({1, 2}) + "\n" +
                            kMoreComponents + kComponentMenu + kComponentIntro + prompt("FORMULA") +
                            dialogue.selected(4) + prompt("FORMULA") + dialogue.summary({1, 2, 4}) + "\n" +
                            kMoreComponents + kMoreComponents);
  EXPECT_EQ(t.session().table.count, 3);
}

TEST(SelectComponents, OneComponentThenZeroReturnsWithOneSlot) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "1\nWATER\n\n0\n");
  SELCMP(t.session());
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("ALIAS") + dialogue.selected(1) + prompt("ALIAS") +
                            dialogue.summary({1}) + kAtLeastTwo + kComponentMenu);
  EXPECT_EQ(t.session().table.count, 1);
  EXPECT_EQ(t.session().table.slot(1).number, 1);
}

TEST(SelectComponents, EndOfInputEndsThePassAndTheNextQuestionEndsTheRun) {
  struct Case {
    std::string answers;
    std::string afterWater;  // what the pass writes after WATER was selected
  };
  const std::vector<Case> cases{
      {"1\nWATER\n", prompt("ALIAS")},
      {"1\nWATER\nMETH?", prompt("ALIAS") + dialogue.choiceList({3, 4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    SelectionSession t(fixtureList(), kStoredCount, kRecords, c.answers);
    Session& s = t.session();
    try {
      SELCMP(s);
      FAIL() << "the run did not end";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status(), 1);
      EXPECT_STREQ(end.what(), " END OF INPUT WHILE AN ANSWER IS PENDING");
    }
    EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("ALIAS") + dialogue.selected(1) + c.afterWater +
                              dialogue.summary({1}) + kAtLeastTwo + kComponentMenu);
    ASSERT_EQ(s.table.count, 1);
    EXPECT_EQ(s.table.slot(1).number, 1);
    EXPECT_DOUBLE_EQ(s.table.slot(1).pure.mw, 10.0);
  }
}

TEST(SelectComponents, NinetyNinthComponentIsRefused) {
  SelectionSession t(fixtureList(), kStoredCount, kRecords, "WATER\nETHANOL\nMETHANOL\n\n");
  Session& s = t.session();
  s.ddbComponentCount = 31;
  s.table.count = 98;
  for (std::int64_t k = 1; k <= 98; ++k) s.table.slot(k).number = 1000 + k;
  s.table.slot(5).number = 2;  // ETHANOL is in the full table already
  ENTCMP(s, 1);
  const std::string p = prompt("ALIAS");
  const std::string full = " ERROR: NO MORE THAN 98 COMPONENTS CAN BE SELECTED\n";
  EXPECT_EQ(t.output(), kComponentIntro + p + full + p + " ERROR: DUPLICATE COMPONENT\n" + p + full + p);
  EXPECT_EQ(s.table.count, 98);
  EXPECT_EQ(s.table.slot(98).number, 1098);
  EXPECT_EQ(s.table.slot(99).number, 0);
}

TEST(SelectComponents, PureComponentRecordMissingAtTheEndOfThePassEndsTheRun) {
  // The count record promises 31 components, but the file holds records for 30 only.
  SelectionSession t(fixtureList(), kStoredCount, 30, "3\n1\n31\n\n");
  try {
    SELCMP(t.session());
    FAIL() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status(), 1);
    EXPECT_STREQ(end.what(), " ERROR: PURE-COMPONENT FILE pure.dat: RECORD 32 (DDB NO. 31) CANNOT BE READ");
  }
  const std::string p = prompt("DDB NO");
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + p + dialogue.selected(1) + p + dialogue.selected(31) + p);
}

TEST(SelectComponents, CountRecordOfThePureComponentFile) {
  struct Case {
    std::string name;
    std::int64_t storedCount;
    bool emptyFile;
    bool notOpen;
    std::string failure;     // the run ends with this line, or
    std::string components;  // the number of DDB components shown in the range message
  };
  const std::vector<Case> cases{
      {"not open", kStoredCount, false, true,
       " ERROR: PURE-COMPONENT FILE pure.dat CANNOT BE OPENED (NO SUCH FILE OR DIRECTORY)", ""},
      {"empty file", kStoredCount, true, false, " ERROR: PURE-COMPONENT FILE pure.dat HAS NO COUNT RECORD", ""},
      {"count 0", 0, false, false, " ERROR: PURE-COMPONENT FILE pure.dat COUNT RECORD HOLDS 0, NOT A COMPONENT COUNT",
       ""},
      {"count -5", -5, false, false,
       " ERROR: PURE-COMPONENT FILE pure.dat COUNT RECORD HOLDS -5, NOT A COMPONENT COUNT", ""},
      {"no components", 1, false, false, "", "    0"},
      {"more than the component list holds", 100000, false, false, "", " 7560"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionSession t(fixtureList(), c.storedCount, 0, "3\n8000\n\n");
    Session& s = t.session();
    if (c.notOpen) {
      s.files.slot(1).file.close();
      s.files.slot(1).openStatus = ENOENT;
    }
    if (c.emptyFile) {
      std::filesystem::resize_file(t.dir().file("pure.dat"), 0);
      s.files.slot(1).file.open(t.dir().file("pure.dat"), kPureRecordLength);
    }
    if (!c.failure.empty()) {
      try {
        SELCMP(s);
        FAIL() << "the run did not end";
      } catch (const RunEnd& end) {
        EXPECT_EQ(end.status(), 1);
        EXPECT_EQ(end.what(), c.failure);
      }
      EXPECT_EQ(t.output(), "");
    } else {
      SELCMP(s);
      EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("DDB NO") +
                                " ERROR: DDB NO. OUT OF RANGE. RANGE IS 1 TO " + c.components + "\n" +
                                prompt("DDB NO"));
    }
  }
}

TEST(SelectComponents, NoComponentsMeansNoNameIsFound) {
  SelectionSession t(fixtureList(), 1, 0, "1\nWATER\n?\n\n");
  SELCMP(t.session());
  EXPECT_EQ(t.output(), kComponentMenu + kComponentIntro + prompt("ALIAS") + " ERROR: INVALID COMPONENT\n" +
                            prompt("ALIAS") + " ERROR: INVALID COMPONENT\n" + prompt("ALIAS"));
}

TEST(Match, PatternsAgainstOneColumn) {
  const std::vector<std::string> column{"", pad("METHANOL", 16), pad("METHANE", 16), pad("ETHANOL", 16),
                                        pad("ANOLX", 16),        pad("toluene", 16), pad("1-BUTANOL", 16),
                                        std::string(16, ' '),    "ABCDEFGHIJKLMNOP"};
  struct Case {
    std::string typed;
    std::int64_t entries;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases{
      {"METHANOL", 8, {1}},
      {"METHAN", 8, {}},
      {"METH?", 8, {1, 2}},
      {"?OL", 8, {1, 3, 6}},
      {"?HANOL", 8, {1, 3}},
      {"?ANOL?", 8, {1, 3, 4, 6}},
      {"?", 8, {1, 2, 3, 4, 5, 6, 7, 8}},  // every entry, blank ones too
      {"??", 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"TOLUENE", 8, {}},  // a lower-case entry is never matched
      {"?", 3, {1, 2, 3}},  // only entries 1 to the number of DDB components
      {"?", 100, {1, 2, 3, 4, 5, 6, 7, 8}},  // not beyond the column
      {"METHANOLX?", 8, {}},  // the core is longer than the entry
      {"ABCDEFGHIJKLMNOPQ", 8, {8}},  // without wildcards only the first 16 characters count
      {"ABCDEFGHIJKLMNOP?", 8, {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const MatchResult r = MATCH(pad(c.typed, 18), column, c.entries);
    EXPECT_EQ(r.count, static_cast<std::int64_t>(c.expected.size()));
    EXPECT_EQ(r.list, c.expected);
  }
}

TEST(Match, CountsBeyondTheHundredItLists) {
  std::vector<std::string> column(151, pad("XYZ", 16));
  const MatchResult r = MATCH(pad("X?", 18), column, 150);
  EXPECT_EQ(r.count, 150);
  ASSERT_EQ(r.list.size(), 100u);
  EXPECT_EQ(r.list.front(), 1);
  EXPECT_EQ(r.list.back(), 100);
}

TEST(Prsnum, SignedNumbers) {
  struct Case {
    std::string text;
    std::int64_t length;
    std::int64_t value;
    std::int64_t status;
  };
  const std::vector<Case> cases{
      {"12", 2, 12, 0},        {"  +7  ", 6, 7, 0},     {"-5", 2, -5, 0},       {"+", 1, 0, 0},
      {"-", 1, 0, 0},          {"", 0, 0, -1},          {"   ", 3, 0, -1},      {"12A", 3, 0, -1},
      {"1 2", 3, 0, -1},       {"32767", 5, 32767, 0},  {"32768", 5, 0, -1},    {"-32767", 6, -32767, 0},
      {"-32768", 6, 0, -1},    {"0000000012", 10, 12, 0}, {"99999999999999999999", 20, 0, -1},
      {"12X", 2, 12, 0},  // only the first `length` characters are read
      {"+-1", 3, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedNumber r = PRSNUM(c.text, c.length);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.value, c.value);
  }
}

}  // namespace
}  // namespace tavril::testing
