// The console dialogue routines: yes/no answers, number lists and single numbers.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "session/console.h"
#include "session/dialogue.h"
#include "session/run_end.h"
#include "state/session.h"

namespace tavril {
namespace {

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

const std::string kDeadLoopLine = " **** TEMINAL ERROR  ****  DEAD-LOOP FOR INPUT\n";
// The question ASKYN is asked for: the dialogue's answerer reads the next line whatever it is.
const Question kQuestion{QuestionKind::moreComponents};

// ---------------------------------------------------------------------------------------------------
// ASKYN

struct AskCase {
  const char* what;
  std::vector<std::string> input;
  std::int64_t defaultAnswer;
  std::int64_t status;  // 0 recognised, -1 ask again
  bool answer;
  std::string left;     // input not read
};

TEST(Askyn, AnswersDefaultsAndComments) {
  const std::vector<AskCase> cases = {
      {"empty, default yes", {""}, 1, 0, true, ""},
      {"empty, default no", {""}, 0, 0, false, ""},
      {"empty, no default", {""}, 2, -1, false, ""},
      {"blanks, default yes", {"    "}, 1, 0, true, ""},
      {"blanks beyond the fourth character do not count", {"    Y"}, 0, 0, false, ""},
      {"YES", {"YES"}, 0, 0, true, ""},
      {"Y", {"Y"}, 0, 0, true, ""},
      {"y", {"y"}, 0, 0, true, ""},
      {"1", {"1"}, 0, 0, true, ""},
      {"OK1", {"OK1"}, 0, 0, true, ""},
      {"NY counts as yes: Y is looked for first", {"NY"}, 0, 0, true, ""},
      {"10 counts as yes: 1 before 0", {"10"}, 0, 0, true, ""},
      {"NO", {"NO"}, 1, 0, false, ""},
      {"n", {"n"}, 1, 0, false, ""},
      {"0", {"0"}, 1, 0, false, ""},
      {"no, typed with text after", {"nope, yes"}, 1, 0, false, ""},
      {"x", {"x"}, 1, -1, false, ""},
      {"only the first four characters are read", {"ABCDY"}, 1, -1, false, ""},
      {"a carriage return is not part of the answer", {"\r"}, 0, 0, false, ""},
      {"comment lines are skipped whatever follows", {";Y", "*N", ";", "*", "n", "Y"}, 1, 0, false, "Y\n"},
      {"a comment does not count as an empty answer", {"; a comment", ""}, 0, 0, false, ""},
      {"a comment with default yes, then empty", {"*", ""}, 1, 0, true, ""},
      {"a blank first character is no comment", {" ;Y"}, 0, 0, true, ""},
      {"one line per call", {"x", "Y"}, 1, -1, false, "Y\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(joinLines(c.input));
    std::ostringstream out;
    Console console(in, out);
    std::int64_t retry = 3;
    YesNo r = ASKYN(console, c.defaultAnswer, retry, kQuestion);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(retry, c.status == 0 ? 0 : 4);
    EXPECT_EQ(out.str(), "");
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.left);
  }
}

/// Asks like a caller does: while the answer is unrecognised, write the prompt again and ask again.
/// Returns the number of ASKYN calls.
int askLikeACaller(Console& console, std::int64_t& retry, bool& answer) {
  int calls = 0;
  console.write("PROMPT ");
  for (;;) {
    ++calls;
    YesNo r = ASKYN(console, 1, retry, kQuestion);
    if (r.status == 0) {
      answer = r.answer;
      return calls;
    }
    console.write("PROMPT ");
  }
}

TEST(Askyn, SixthUnrecognisedAnswerInARowEndsTheRun) {
  std::istringstream in(joinLines({"x", "x", "x", "x", "x", "x", "Y"}));
  std::ostringstream out;
  Console console(in, out);
  std::int64_t retry = 0;
  bool answer = false;
  try {
    askLikeACaller(console, retry, answer);
    FAIL() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_STREQ(end.what(), "");
    EXPECT_EQ(end.status(), 0);
  }
  // The prompt still waiting is ended first, so that the message stands on a line of its own.
  EXPECT_EQ(out.str(), "PROMPT PROMPT PROMPT PROMPT PROMPT PROMPT \n" + kDeadLoopLine);
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rest, "Y\n");
}

TEST(Askyn, RecognisedAnswerStartsTheCountAgain) {
  // Five wrong answers, then Y: no end; the count starts again, so five more and N still do not end it.
  std::istringstream in(joinLines({"x", "x", "x", "x", "x", "Y", "q", "q", "q", "q", "q", "N", "x", "x", "x", "x",
                                   "x", "x"}));
  std::ostringstream out;
  Console console(in, out);
  std::int64_t retry = 0;
  bool answer = false;
  EXPECT_EQ(askLikeACaller(console, retry, answer), 6);
  EXPECT_TRUE(answer);
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(askLikeACaller(console, retry, answer), 6);
  EXPECT_FALSE(answer);
  EXPECT_THROW(askLikeACaller(console, retry, answer), RunEnd);
  EXPECT_EQ(out.str().substr(out.str().size() - kDeadLoopLine.size()), kDeadLoopLine);
}

TEST(Askyn, TheCounterIsTheCallersAcrossQuestions) {
  // The driver shares one counter among its questions: wrong answers to two questions add up.
  std::istringstream in(joinLines({"x"}));
  std::ostringstream out;
  Console console(in, out);
  std::int64_t retry = 5;
  EXPECT_THROW(ASKYN(console, 1, retry, kQuestion), RunEnd);
  EXPECT_EQ(out.str(), kDeadLoopLine);
}

TEST(Askyn, EndOfInputWhileAnAnswerIsPending) {
  for (const char* input : {"", ";only a comment\n*and another\n"}) {
    SCOPED_TRACE(input);
    std::istringstream in(input);
    std::ostringstream out;
    Console console(in, out);
    std::int64_t retry = 0;
    try {
      ASKYN(console, 1, retry, kQuestion);
      FAIL() << "no end of the run";
    } catch (const RunEnd& end) {
      EXPECT_STREQ(end.what(), " END OF INPUT WHILE AN ANSWER IS PENDING");
      EXPECT_EQ(end.status(), 1);
    }
  }
}

TEST(Askyn, LastLineWithoutLineEndIsAnAnswer) {
  std::istringstream in("x\nN");
  std::ostringstream out;
  Console console(in, out);
  std::int64_t retry = 0;
  EXPECT_EQ(ASKYN(console, 1, retry, kQuestion).status, -1);
  YesNo r = ASKYN(console, 1, retry, kQuestion);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.answer);
}

// ---------------------------------------------------------------------------------------------------
// PRSLST

struct ListCase {
  const char* what;
  std::string line;
  std::vector<std::int64_t> values;
  std::int64_t keyword;
  std::string lineAfter;  // without its blank padding to 80 characters
};

TEST(Prslst, Examples) {
  const std::vector<ListCase> cases = {
      {"commas, 4, commas and blanks, 6, slashes", ",,4,,  , 6///", {4, 6}, 0, ""},
      {"numbers between commas and blanks", "1, 3 ,5", {1, 3, 5}, 0, ""},
      {"two slashes between numbers", "2//4", {2, 4}, 0, ""},
      {"digits then x", "12x", {12}, 2, ""},
      {"x alone", "x", {0}, 2, ""},
      {"a letter other than A or X", "Q", {0}, 0, ""},
      {"parsing stops at another letter", "1 2 Q 5", {1, 2, 0}, 0, ""},
      {"a letter inside a number", "12Q4 5", {12}, 0, ""},
      {"commas only", ",,,,", {}, 0, ""},
      {"empty", "", {}, 0, ""},
      {"blanks, commas and slashes only", " , / ,", {}, 0, ""},
      {"all", "all", {0}, 1, ""},
      {"ALL", "ALL", {0}, 1, ""},
      {"All behind blanks", "   All", {0}, 1, ""},
      {"ALL after a number", "3 ALL", {3, 0}, 1, ""},
      {"ALLOY still counts as ALL", "ALLOY", {0}, 1, ""},
      {"ALPHA leaves the line", "ALPHA", {0}, -1, "ALPHA"},
      {"A alone", "A", {0}, -1, "A"},
      {"AL is not ALL", "2 AL", {2, 0}, -1, "2/AL"},
      {"leading zeros", "007,010", {7, 10}, 0, ""},
      {"a minus sign is a letter", "-3", {0}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line = c.line;
    line.resize(80, ' ');
    NumberList r = PRSLST(line);
    EXPECT_EQ(r.values, c.values);
    EXPECT_EQ(r.keyword, c.keyword);
    std::string expectedLine = c.lineAfter;
    expectedLine.resize(80, ' ');
    EXPECT_EQ(line, expectedLine);
  }
}

TEST(Prslst, KeepsEveryNumberOfALongAnswer) {
  std::string line;
  std::vector<std::int64_t> expected;
  for (int k = 1; k <= 26; ++k) {
    line += std::to_string(k) + " ";
    expected.push_back(k);
  }
  ASSERT_LE(line.size(), 80u);
  line.resize(80, ' ');
  NumberList r = PRSLST(line);
  EXPECT_EQ(r.values, expected);
  EXPECT_EQ(r.keyword, 0);
}

TEST(Prslst, HugeNumbersStayHugeAndPositive) {
  // Far more digits than any integer holds: the value must not wrap round to a small or negative one
  // that a menu or a selection would then accept.
  std::string line = "2 " + std::string(40, '9') + " 18446744073709551617 3";
  line.resize(80, ' ');
  NumberList r = PRSLST(line);
  ASSERT_EQ(r.values.size(), 4u);
  EXPECT_EQ(r.values[0], 2);
  EXPECT_GE(r.values[1], 999999999);
  EXPECT_GE(r.values[2], 999999999);
  EXPECT_EQ(r.values[3], 3);
}

TEST(Prslst, ShortLineIsReadAsBlankFilled) {
  std::string line = "5";
  NumberList r = PRSLST(line);
  EXPECT_EQ(r.values, std::vector<std::int64_t>{5});
  EXPECT_EQ(line, std::string(80, ' '));
}

// ---------------------------------------------------------------------------------------------------
// GETINT

TEST(Getint, ReadsOneNumber) {
  struct Case {
    std::string text;
    std::int16_t value;
    std::int16_t error;
  };
  const std::vector<Case> cases = {
      {" 12  ", 12, 0}, {"12", 12, 0},   {"1 2", 12, 0},   {"     ", 0, 0}, {"", 0, 0},
      {"   -7", -7, 0}, {"A", 0, -1},    {"1A", 0, -1},    {"ALIAS", 0, -1}, {"32767", 32767, 0},
      {"99999", 0, -1},  // does not fit a 2-byte integer
      {"123456", 12345, 0},  // the field is five characters wide
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    std::int16_t error = 99;
    EXPECT_EQ(GETINT(error, c.text, "(I5)"), c.value);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace tavril
