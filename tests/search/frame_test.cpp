// The search frame's pieces that whole sessions exercise only loosely: the copy of scratch lines into
// the DRS input file with its continuation rule for long lines, the component test, the scan's
// console lines and the bound prompts. Expected texts are worked out by hand.
#include "search/frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/selection_fixture.h"
#include "session/run_end.h"
#include "state/session.h"
#include "support/session_harness.h"
#include "support/session_text.h"
#include "support/text_columns.h"

namespace tavril::testing {
namespace {

/// A session whose DRS input file and scratch file live in a temporary directory.
class CopySession {
 public:
  CopySession() : s_(std::make_unique<Session>(in_, out_)) {
    s_->drs.open(dir_.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::replace);
    s_->scratch.open(dir_.file("scratch.tmp"));
  }
  /// Writes the lines into the scratch file, copies them and returns the DRS input file.
  std::string copy(const std::vector<std::string>& scratchLines) {
    for (const auto& l : scratchLines) s_->scratch.write(l);
    copyScratch(*s_);
    s_->drs.flush();
    return dir_.read("drs.inp");
  }

 private:
  TempDir dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Session> s_;
};

TEST(CopyScratch, LinesThatFitAreCopiedAs80CharacterLines) {
  CopySession c;
  const std::string full(80, 'A');
  EXPECT_EQ(c.copy({";", "  DATA   1     25.000", full + "   ", "     "}), padded({";", "  DATA   1     25.000", full, ""}));
}

TEST(CopyScratch, LongLinesAreContinuedWithoutLosingAValue) {
  const std::string num = " 123456789";  // a blank and nine digits: blanks stand at columns 7, 17, 27, ...
  const std::string word = " ABCDEFGHI";
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // 86 characters: the last blank at or before column 78 is at column 77.
      {"data line, one continuation", "  DATA" + times(num, 8),
       {"  DATA" + times(num, 7) + " &", sp(6) + "123456789"}},
      // 166 characters: the first continuation line is still 95 characters long and is cut again at the
      // last blank at or before column 78 (its column 76).
      {"data line, two continuations", "  DATA" + times(num, 16),
       {"  DATA" + times(num, 7) + " &", sp(6) + "123456789" + times(num, 6) + " &",
        sp(6) + "123456789" + num}},
      // 91 characters: the last blank at or before column 80 is at column 72.
      {"comment line, one continuation", ";" + times(word, 9),
       {";" + times(word, 7), ";" + sp(5) + "ABCDEFGHI" + word}},
      // 181 characters: the continued comment is 115 characters long and is cut at its column 76.
      {"comment line, two continuations", ";" + times(word, 18),
       {";" + times(word, 7), ";" + sp(5) + "ABCDEFGHI" + times(word, 6),
        ";" + sp(5) + "ABCDEFGHI" + times(word, 3)}},
      // A blank exactly at column 78 of a data line and at column 80 of a comment line is the cut.
      {"data line, blank at column 78", std::string(77, 'D') + " " + std::string(10, 'E'),
       {std::string(77, 'D') + " &", sp(6) + std::string(10, 'E')}},
      {"comment line, blank at column 80", ";" + std::string(78, 'C') + " " + std::string(5, 'F'),
       {";" + std::string(78, 'C'), ";" + sp(5) + std::string(5, 'F')}},
      // The cut is the last of several blanks: the part before it keeps the others; the rest loses none.
      {"data line, several blanks at the cut", std::string(70, 'D') + sp(5) + std::string(20, 'E'),
       {std::string(70, 'D') + sp(4) + " &", sp(6) + std::string(20, 'E')}},
      // Blanks behind the cut are dropped from the start of the rest.
      {"data line, blanks behind the cut", std::string(77, 'D') + sp(3) + std::string(10, 'E'),
       {std::string(77, 'D') + " &", sp(6) + std::string(10, 'E')}},
      // No blank to cut at: the line is cut at the column, every character kept.
      {"data line without blanks", std::string(100, 'Z'),
       {std::string(77, 'Z') + " &", sp(6) + std::string(23, 'Z')}},
      {"comment line without blanks", ";" + std::string(99, 'Z'),
       {";" + std::string(79, 'Z'), ";" + sp(5) + std::string(20, 'Z')}},
      // The rest has no blank of its own: the blanks that indent the continuation line are no place to cut
      // (a cut there would leave the rest as long as before, and the copy would never end).
      {"data line whose rest has no blank", "  DATA " + std::string(90, 'Z'),
       {"  DATA &", sp(6) + std::string(71, 'Z') + " &", sp(6) + std::string(19, 'Z')}},
      {"comment line whose rest has no blank", "; REF: " + std::string(90, 'Z'),
       {"; REF:", ";" + sp(5) + std::string(74, 'Z'), ";" + sp(5) + std::string(16, 'Z')}},
      // The leading blanks of a data row are no place to cut either.
      {"indented data line", sp(4) + std::string(90, 'Y'),
       {sp(4) + std::string(73, 'Y') + " &", sp(6) + std::string(17, 'Y')}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    CopySession c;
    EXPECT_EQ(c.copy({";", t.line, "  DATA   2"}), padded([&] {
                std::vector<std::string> all{";"};
                all.insert(all.end(), t.expected.begin(), t.expected.end());
                all.push_back("  DATA   2");
                return all;
              }()));
  }
}

TEST(CopyScratch, CopiesTheLinesTheFileHoldsAndStartsOverForTheNextSearch) {
  TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  auto s = std::make_unique<Session>(in, out);
  s->drs.open(dir.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::replace);
  s->scratch.open(dir.file("scratch.tmp"));
  s->scratch.write("FIRST 1\nFIRST 2");
  const ScratchFile::Mark mark = s->scratch.mark();
  s->scratch.write("FIRST 3");
  s->scratch.stepBackTo(mark);  // a withdrawn line is not copied
  EXPECT_EQ(s->scratch.lineCount(), 2);
  copyScratch(*s);
  // The copy writes the lines out to the DRS input file.
  EXPECT_EQ(dir.read("drs.inp"), padded({"FIRST 1", "FIRST 2"}));
  // The next search writes over the scratch file from its start: the longer lines of before are gone.
  s->scratch.write("NEXT");
  copyScratch(*s);
  EXPECT_EQ(dir.read("drs.inp"), padded({"FIRST 1", "FIRST 2", "NEXT"}));
}

TEST(ComponentTest, PassesOnlyChosenComponentsOfTheWantedSize) {
  std::istringstream in;
  std::ostringstream out;
  auto s = std::make_unique<Session>(in, out);
  s->chosen = {7, 3, 5};
  struct Case {
    bool binary, multi;
    std::int64_t count;
    std::vector<std::int64_t> ddb;
    bool passes;
  };
  const std::vector<Case> cases = {
      {true, false, 2, {7, 3}, true},
      {true, false, 2, {3, 7}, true},          // any order
      {true, false, 2, {7, 9}, false},         // 9 was not chosen
      {true, false, 1, {7}, false},            // one component never passes
      {true, true, 1, {7}, false},
      {true, false, 3, {7, 3, 5}, false},      // multi-component data sets not wanted
      {false, true, 2, {7, 3}, false},         // binary data sets not wanted
      {false, true, 3, {7, 3, 5}, true},
      {false, true, 3, {5, 7, 3}, true},
      {true, true, 3, {7, 3, 9}, false},       // two of three chosen
      {true, true, 2, {7, 3}, true},
      {true, true, 0, {}, false},
      {true, true, -2, {7, 3}, false},         // a damaged count
      {true, true, 10, {7, 3, 5, 7, 3, 5, 7, 3, 5}, false},  // more components than a record can hold
      {true, false, 2, {7, 7}, true},          // each number is looked up in the chosen list
      {false, false, 2, {7, 3}, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(::testing::Message() << "binary " << t.binary << " multi " << t.multi << " count " << t.count);
    s->binary = t.binary;
    s->multiComponent = t.multi;
    std::array<std::int64_t, kMaxEntryComponents> ddb{};
    for (std::size_t i = 0; i < t.ddb.size() && i < ddb.size(); ++i) ddb[i] = t.ddb[i];
    EXPECT_EQ(passesComponentTest(*s, t.count, ddb), t.passes);
  }
}

// The frame's contract is checked where a bank is compiled. A bank whose texts or capacity could change
// from search to search, or that lacks a step of the frame, is refused.
struct ListedEntry {
  FoundEntry listing;
};
struct WithoutWriter {
  using Entry = ListedEntry;
  static constexpr SearchTexts texts{"XYZ", "XYZ", "; NUMBER OF XYZ DATA SETS SELECTED = "};
  static constexpr std::int64_t capacity = 10;
  void askBounds(Session&) {}
  double pcdPressure() const { return kNoMaxPressure; }
  void prepare(Session&) {}
  void decode(Bytes, std::int64_t&, std::span<std::int64_t, kMaxEntryComponents>) {}
  bool passesBounds(Session&, std::int64_t) { return true; }
  bool store(Session&, std::int64_t, Entry&) { return true; }
};
struct SoundBank : WithoutWriter {
  bool write(Session&, const Entry&, std::int64_t) { return true; }
};
struct TextsOfASearch : SoundBank {
  static inline SearchTexts texts{"XYZ", "XYZ", "; NUMBER OF XYZ DATA SETS SELECTED = "};
};
struct CapacityOfASearch : SoundBank {
  std::int64_t capacity = 10;
};
struct NoCapacity : SoundBank {
  static constexpr std::int64_t capacity = 0;
};
struct EntryWithoutListing : SoundBank {
  struct Entry {
    std::int64_t dataSet = 0;
  };
};
static_assert(SearchBank<SoundBank>);
static_assert(!SearchBank<TextsOfASearch>);
static_assert(!SearchBank<CapacityOfASearch>);
static_assert(!SearchBank<NoCapacity>);
static_assert(!SearchBank<WithoutWriter>);
static_assert(!SearchBank<EntryWithoutListing>);
static_assert(!TellsComponentFailureEarly<SoundBank>);

TEST(ScanLines, SkippedDataSetNamesItsDatabankAndNumber) {
  std::istringstream in;
  std::ostringstream out;
  auto s = std::make_unique<Session>(in, out);
  reportSkippedDataSet(*s, "VLE", 12);
  reportSkippedDataSet(*s, "HE", 12345);
  EXPECT_EQ(out.str(),
            " * VLE DATA SET    12 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n"
            " * HE DATA SET 12345 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n");
}

TEST(AskBound, BlankOrZeroGivesTheDefaultAndOnlyTenColumnsCount) {
  struct Case {
    std::string answer;
    double expected;
  };
  const double kDefault = -273.1499938964844;
  const std::vector<Case> cases = {
      {"", kDefault},
      {"          ", kDefault},
      {"0", kDefault},
      {"  0.000", kDefault},
      {"50", 50.0},
      {"  12.5", 12.5},
      {"1.5E2", 150.0},
      {"-10", -10.0},
      {"1 2", 12.0},                    // blanks inside the field are ignored
      {"12345678901", 1234567890.0},    // the eleventh column does not count
      {"760       999", 760.0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE("answer \"" + t.answer + "\"");
    std::istringstream in(t.answer + "\n");
    std::ostringstream out;
    auto s = std::make_unique<Session>(in, out);
    EXPECT_EQ(askBound(*s, kMinTemperaturePrompt, kDefault), t.expected);
    EXPECT_EQ(out.str(), " \n" + kMinTemperatureBound);
  }
}

TEST(AskBound, AnAnswerThatIsNotANumberIsAnsweredWithBadInputAndTheBoundIsAskedAgain) {
  const std::string step = " \n" + kMaxPressureBound;
  const std::string again = " BAD INPUT\n" + step;
  struct Case {
    std::string input;
    double expected;
    std::string console;
  };
  const std::vector<Case> cases = {
      {"ABC\n800\n", 800.0, step + again},
      {"760 MMHG\n760\n", 760.0, step + again},  // a unit behind the number
      {"12X\n\n", kNoMaxPressure, step + again},  // the answer then read may be blank
      {"1.5.2\n-\n+\n1.5E2\n", 150.0, step + again + again + again},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE("input \"" + t.input + "\"");
    std::istringstream in(t.input);
    std::ostringstream out;
    auto s = std::make_unique<Session>(in, out);
    EXPECT_EQ(askBound(*s, kMaxPressurePrompt, kNoMaxPressure), t.expected);
    EXPECT_EQ(out.str(), t.console);
    EXPECT_TRUE(in.peek() == EOF) << "answers left unread";
  }
}

TEST(AskBound, TheEndOfInputEndsTheRunAsAtAnyPrompt) {
  const std::string step = " \n" + kMaxPressureBound;
  for (const std::string input : {"", "ABC\n"}) {
    SCOPED_TRACE("input \"" + input + "\"");
    std::istringstream in(input);
    std::ostringstream out;
    auto s = std::make_unique<Session>(in, out);
    try {
      askBound(*s, kMaxPressurePrompt, kNoMaxPressure);
      ADD_FAILURE() << "the run did not end";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status(), 1);
      EXPECT_EQ(std::string(end.what()), " END OF INPUT WHILE AN ANSWER IS PENDING");
    }
    EXPECT_EQ(out.str(), input.empty() ? step : step + " BAD INPUT\n" + step);
  }
}

}  // namespace
}  // namespace tavril::testing
