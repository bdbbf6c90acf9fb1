// Line layouts: hand-worked output and input cases, notation errors, and the tavril-layout probe.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace tavril {
namespace {

using Values = std::vector<LayoutValue>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();

// The expected text includes the newline that ends the last line; it is missing only where "$"
// keeps that line open.
struct OutputCase {
  const char* layout;
  Values values;
  std::string expected;
};

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Runs each case through format and through formatTo. The second must append to the string it is
// given, neither clearing it nor letting the earlier text affect the new lines.
void checkOutput(const std::vector<OutputCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("layout ") + c.layout);
    EXPECT_EQ(Layout(c.layout).format(c.values), c.expected);
    // Formatting behind text already collected gives the same lines after that text.
    std::string collected = "; EARLIER LINE\n";
    Layout(c.layout).formatTo(collected, c.values);
    EXPECT_EQ(collected, "; EARLIER LINE\n" + c.expected);
  }
}

// On output a text too long for its field keeps its left part, and a short one is set to the
// right. A number that does not fit fills the whole field with asterisks: -100 needs four columns
// and gives *** in I3.
TEST(LayoutFormat, TextAndIntegerFields) {
  checkOutput({
      {"A5", {std::string("ABCDEFG")}, "ABCDE\n"},
      {"A5", {std::string("AB")}, "   AB\n"},
      {"A5", {std::string()}, "     \n"},
      {"A", {std::string("AB  ")}, "AB  \n"},
      {"A", {std::string()}, "\n"},
      {"I3", {std::int64_t{-99}}, "-99\n"},
      {"I3", {std::int64_t{-100}}, "***\n"},
      {"I3", {std::int64_t{999}}, "999\n"},
      {"I3", {std::int64_t{1000}}, "***\n"},
      {"I1", {std::int64_t{0}}, "0\n"},
      {"I5", {std::int64_t{42}}, "   42\n"},
      {"I20", {kMinInt}, "-9223372036854775808\n"},
      {"I19", {kMinInt}, std::string(19, '*') + "\n"},
      {"I19", {kMaxInt}, "9223372036854775807\n"},
      // A line from the listings: every field kind with its blanks.
      {"1X,I3,4X,A5,2X,I4,6X,A3,1X,F9.2",
       {std::int64_t{7}, std::string("ABC"), std::int64_t{1990}, std::string("VLE"), 12.345},
       "   7      ABC  1990      VLE     12.35\n"},
  });
}

// Rounding works on the exact binary value, and only true ties go to the even digit. The zero
// before the point is given up when room is short: -0.5 in F5.3 would need six columns as -0.500,
// so it prints -.500, and in F4.3 even that is too long.
TEST(LayoutFormat, FixedField) {
  checkOutput({
      {"F4.2", {0.125}, "0.12\n"},    // exact tie, to the even digit
      {"F4.2", {0.375}, "0.38\n"},    // exact tie, to the even digit
      {"F3.0", {2.5}, " 2.\n"},
      {"F3.0", {3.5}, " 4.\n"},
      {"F5.2", {2.675}, " 2.67\n"},   // 2.67499999... in binary
      {"F5.2", {1.005}, " 1.00\n"},   // 1.00499999... in binary
      {"F4.1", {-0.04}, "-0.0\n"},    // rounds to zero, keeps its sign
      {"F5.1", {-0.04}, " -0.0\n"},
      {"F5.2", {-0.0}, "-0.00\n"},
      {"F5.3", {-0.5}, "-.500\n"},    // no room for the leading zero
      {"F4.3", {-0.5}, "****\n"},
      {"F3.2", {0.0}, ".00\n"},
      {"F2.2", {0.0}, "**\n"},
      {"F2.0", {0.4}, "0.\n"},
      {"F1.0", {0.4}, "*\n"},         // "0." is the shortest form with d = 0
      {"F2.0", {-0.4}, "**\n"},
      {"F4.3", {0.9995}, "****\n"},   // rounds up to 1.000
      {"F4.3", {0.99949}, ".999\n"},
      {"F6.2", {999.994}, "999.99\n"},
      {"F6.2", {999.995}, "******\n"},  // rounds to 1000.00
      {"F7.2", {-999.99}, "-999.99\n"},
      {"F6.2", {-999.99}, "******\n"},
      {"F9.2", {std::int64_t{42}}, "    42.00\n"},  // integers are accepted
      {"F10.3", {1e300}, "**********\n"},
      {"F10.3", {std::numeric_limits<double>::max()}, "**********\n"},
      {"F10.3", {5e-324}, "     0.000\n"},
      {"F10.3", {123.456}, "   123.456\n"},
  });
}

// The mantissa lies between 0.1 and 1. With d = 6 the bare form .100000E+01 takes 11 columns, a
// leading zero or a sign makes 12, and both make 13. If there is room for just one of them, the
// sign wins.
TEST(LayoutFormat, ExponentField) {
  checkOutput({
      {"E12.6", {1.0}, "0.100000E+01\n"},
      {"E12.6", {-1.0}, "-.100000E+01\n"},   // no room for both "-" and "0"
      {"E13.6", {-1.0}, "-0.100000E+01\n"},
      {"E11.6", {1.0}, ".100000E+01\n"},
      {"E10.6", {1.0}, "**********\n"},
      {"E12.6", {0.0}, "0.000000E+00\n"},
      {"E12.6", {-0.0}, "-.000000E+00\n"},
      {"E12.6", {1e101}, "0.100000+102\n"},  // three exponent digits drop the "E"
      {"E13.6", {-1e101}, "-0.100000+102\n"},
      {"E12.6", {1e-100}, "0.100000E-99\n"},
      {"E12.6", {0.9999995}, "0.100000E+01\n"},   // 0.99999950000000004 rounds up
      {"E12.6", {0.99999949}, "0.999999E+00\n"},
      {"E12.6", {1e-310}, "0.100000-309\n"},
      {"E10.3", {std::numeric_limits<double>::max()}, " 0.180+309\n"},
      {"E9.2", {125.0}, " 0.12E+03\n"},   // exact tie
      {"E9.2", {135.0}, " 0.14E+03\n"},
      {"E13.7", {std::int64_t{-3}}, "-.3000000E+01\n"},
      {"E12.6", {123456789.0}, "0.123457E+09\n"},
  });
}

// The asterisks cover the full width whatever the sign: negative infinity in E12.6 gives twelve of
// them and no minus.
TEST(LayoutFormat, InfinityAndNanPrintAsAsterisks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  checkOutput({
      {"F8.3", {kInf}, "********\n"},
      {"F5.1", {nan}, "*****\n"},
      {"E12.6", {-kInf}, "************\n"},
      {"E13.7", {nan}, "*************\n"},
  });
}

// Output stops at the first field that has no value left, and what was written up to there stays.
// In 1X,A,2(1X,I3),'Z' with one text, the blank before the first I3 is still printed but the Z is
// not. A "$" behind the stopping point has no effect, so the line is closed.
TEST(LayoutFormat, LinesAndValueRunOut) {
  checkOutput({
      // nX is always written, also at the end and before a field with nothing to print.
      {"1X,I3,2X", {std::int64_t{5}}, "   5  \n"},
      {"1X,A,2X,'NEVER'", {}, " \n"},
      {"1X,A,2(1X,I3),'Z'", {std::string("T")}, " T \n"},
      // Literals before the first field without a value are written, those behind it are not.
      {"'A=',I3,' B=',I3,' END'", {std::int64_t{1}}, "A=  1 B=\n"},
      {"I3,' MORE'", {std::int64_t{1}}, "  1 MORE\n"},
      {"I3,:,' MORE'", {std::int64_t{1}}, "  1\n"},
      // Layouts without value fields are written completely.
      {"'ABC',2X", {}, "ABC  \n"},
      {"2X,'DATABANK',9X,'NO. OF DATA SET(S)'", {}, "  DATABANK         NO. OF DATA SET(S)\n"},
      {"/", {}, "\n\n"},
      {"1X,/,8X,'X'", {}, " \n        X\n"},
      {"'x'/1X", {}, "x\n \n"},
      {"'it''s',1X,\"say \"\"hi\"\"\"", {}, "it's say \"hi\"\n"},
      {"'; REF: ',A5,/,';',6X,A5", {std::string("AB"), std::string("CD")}, "; REF:    AB\n;         CD\n"},
      {"I2,/2I2/", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}, " 1\n 2 3\n\n"},
      // '$' keeps the last line open, when it is reached.
      {"1X,A,': ',$", {std::string("NAME")}, " NAME: "},
      {"1X,A,': ',$", {}, " \n"},
      {"/,1X,'DO YOU WANT TO CONTINUE? ([Y]/N) ',$", {}, "\n DO YOU WANT TO CONTINUE? ([Y]/N) "},
      {"(1X,A,$)", {std::string("Q")}, " Q"},
  });
}

// When values are left at the end of the layout, a new line starts at the last top-level group.
// For I2,2(I2,'/'),'e' with six values, the first line takes 1, 2 and 3, the second restarts at
// the group with 4 and 5, and the third prints 6 and its slash before the values run out.
TEST(LayoutFormat, RepeatsGroupsAndReversion) {
  checkOutput({
      {"3F6.2", {1.0, 2.0, 3.0}, "  1.00  2.00  3.00\n"},
      {"2A4", {std::string("AB"), std::string("CDEFG")}, "  ABCDEF\n"},
      {"5X,15(I3,1X),'&'", {std::int64_t{1}, std::int64_t{2}}, "       1   2 \n"},
      {"(A,1X),1X,A", {std::string("P"), std::string("Q")}, "P  Q\n"},
      {"A12,3(A3,1X,A16,A2)",
       {std::string("ABC"), std::string("C1"), std::string("WATER"), std::string(", ")},
       "         ABC C1            WATER, \n"},
      // Reversion: a new line, from the last top-level group with its repeat count.
      {"I3", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}, "  1\n  2\n  3\n"},
      {"2(I2,1X),'+'",
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}},
       " 1  2 +\n 3  4 +\n 5 \n"},
      {"I2,2(I2,'/'),'e'",
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}, std::int64_t{6}},
       " 1 2/ 3/e\n 4/ 5/e\n 6/\n"},
      {"'X',2(I1),3(A1)", {std::int64_t{1}, std::int64_t{2}, std::string("a"), std::string("b"),
                          std::string("c"), std::string("d")},
       "X12abc\nd\n"},
      // Nested groups: the PVAL line of the pure-component paragraph.
      {"7X,'PVAL  ',A3,1X,4(E13.7,1X),2(A1,/,17X,4(E12.6,2X))",
       {std::string("ABC"), 1.0, 2.0, 3.0, 4.0, std::string("&"), 5.0, 6.0},
       "       PVAL  ABC 0.1000000E+01 0.2000000E+01 0.3000000E+01 0.4000000E+01 &\n" + blanks(17) +
           "0.500000E+01  0.600000E+01  \n"},
  });
}

TEST(LayoutFormat, WrongValueKindsAndLeftoverValuesAreErrors) {
  EXPECT_THROW(Layout("I3").format({1.5}), LayoutError);
  EXPECT_THROW(Layout("I3").format({std::string("1")}), LayoutError);
  EXPECT_THROW(Layout("F5.1").format({std::string("1")}), LayoutError);
  EXPECT_THROW(Layout("E12.6").format({std::string("1")}), LayoutError);
  EXPECT_THROW(Layout("A5").format({std::int64_t{1}}), LayoutError);
  EXPECT_THROW(Layout("A5").format({1.0}), LayoutError);
  EXPECT_THROW(Layout("'ABC'").format({std::int64_t{1}}), LayoutError);   // no field at all
  EXPECT_THROW(Layout("I3,(1X)").format({std::int64_t{1}, std::int64_t{2}}), LayoutError);  // endless
}

// Outer parentheses, blanks between the parts and lower case are allowed, and "/" and "$" need no
// comma beside them. 2/ ends two lines, which leaves one empty line between a and b.
TEST(LayoutNotation, AcceptedForms) {
  checkOutput({
      {"(I5)", {std::int64_t{5}}, "    5\n"},
      {" 1X , I3 ", {std::int64_t{5}}, "   5\n"},
      {"1x,a2,i2,f4.1,e8.1", {std::string("a"), std::int64_t{1}, 1.0, 1.0}, "  a 1 1.0 0.1E+01\n"},
      {"X,A1", {std::string("a")}, " a\n"},
      {"A1,2/A1", {std::string("a"), std::string("b")}, "a\n\nb\n"},
      {"A1/A1", {std::string("a"), std::string("b")}, "a\nb\n"},
      {"A1$", {std::string("a")}, "a"},
  });
  EXPECT_EQ(Layout("1X,I3").notation(), "1X,I3");
  const Layout original("I2");
  Layout copy(original);
  // Starts as a text layout on purpose. If the assignment left it unchanged, formatting an integer
  // with it would throw.
  Layout assigned("A1");
  assigned = original;
  Layout moved(std::move(copy));
  EXPECT_EQ(assigned.format({std::int64_t{7}}), " 7\n");
  EXPECT_EQ(moved.format({std::int64_t{7}}), " 7\n");
}

TEST(LayoutNotation, BadNotationIsRefused) {
  for (const char* bad : {"", " ", "I", "I0", "A0", "F5", "F5.", "F.2", "E8.0", "3", "'abc", "(I3", "I3)",
                          "1X,,I3", "1X,", ",1X", "1X I3", "Q5", "2'x'", "0X", "0(I3)", "()", "$,I3",
                          "2(A,$)", "I3.2", "F5.2.1", "I1000", "3$"}) {
    SCOPED_TRACE(std::string("layout \"") + bad + "\"");
    // The braces matter: Layout(bad) as a statement would declare a variable named bad instead of
    // constructing a layout from the text.
    EXPECT_THROW(Layout{bad}, LayoutError);
  }
}

// When ok is false, values holds what was read before the field that failed.
struct ReadCase {
  const char* layout;
  const char* line;
  bool ok;
  Values values;
};

void checkRead(const std::vector<ReadCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("layout ") + c.layout + " line \"" + c.line + "\"");
    // Starts with a leftover value to show that read replaces the contents of the vector and does
    // not append to it.
    Values got{std::string("stale")};
    EXPECT_EQ(Layout(c.layout).read(c.line, got), c.ok);
    // A failed ASSERT leaves this function, so the remaining cases of the list are not run. The
    // size check protects the indexing below.
    ASSERT_EQ(got.size(), c.values.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The kinds are compared first, so an integer 0 does not pass for a real 0.0 and asReal is
      // not applied to a value of another expected kind.
      ASSERT_EQ(got[i].index(), c.values[i].index()) << "value " << i;
      if (std::holds_alternative<double>(got[i])) {
        // Compare bit for bit: the reader must give the double nearest to the decimal text.
        EXPECT_EQ(std::signbit(asReal(got[i])), std::signbit(asReal(c.values[i]))) << "value " << i;
        // This comparison takes 0.0 and -0.0 as equal, which is why the signs are compared
        // separately.
        EXPECT_EQ(asReal(got[i]), asReal(c.values[i])) << "value " << i;
      } else {
        EXPECT_EQ(got[i], c.values[i]) << "value " << i;
      }
    }
  }
}

// Blanks within a field are dropped, so " 4 2 " is 42, and a blank or missing field is 0. A field
// takes only its own columns: I3,I2 splits 12345 into 123 and 45. Numbers beyond 64 bits are
// refused, not wrapped.
TEST(LayoutRead, IntegerFields) {
  checkRead({
      {"I5", "   42", true, {std::int64_t{42}}},
      {"I5", "", true, {std::int64_t{0}}},
      {"I5", "     ", true, {std::int64_t{0}}},
      {"I5", " 4 2 ", true, {std::int64_t{42}}},
      {"I5", "-12", true, {std::int64_t{-12}}},
      {"I5", "  +7", true, {std::int64_t{7}}},
      {"I3", "12345", true, {std::int64_t{123}}},
      {"I3,I2", "12345", true, {std::int64_t{123}, std::int64_t{45}}},
      {"I20", "9223372036854775807", true, {kMaxInt}},
      {"I20", "-9223372036854775808", true, {kMinInt}},
      {"I20", "9223372036854775808", false, {}},
      {"I25", "99999999999999999999999", false, {}},
      {"I5", "1.5", false, {}},
      {"I5", "-", false, {}},
      {"I5", "1-", false, {}},
      {"I5", "--1", false, {}},
      {"I5", "1e3", false, {}},
      {"I5", "abc", false, {}},
      // What was read before the bad field stays.
      {"I3,I3,I3", "  1  x  3", false, {std::int64_t{1}}},
  });
}

// Without a point in the text, the last d digits are decimals, and an exponent applies after that:
// 123E2 in F5.1 is 12.3 times 100, or 1230. A point in the text overrides d. Values too small for
// a double become 0, but values too large are an error.
TEST(LayoutRead, RealFields) {
  checkRead({
      {"F8.2", "", true, {0.0}},
      {"F8.2", "  1.5", true, {1.5}},
      {"F8.2", "12345", true, {123.45}},     // implied decimal point: the last 2 digits
      {"F8.2", "1 2", true, {0.12}},         // blanks ignored, then the implied point
      {"F5.1", "123E2", true, {1230.0}},     // implied point with an exponent
      {"F8.2", "1.5e3", true, {1500.0}},
      {"F8.2", "1.5D3", true, {1500.0}},
      {"F8.2", "1.5+3", true, {1500.0}},
      {"F8.2", "1.5-3", true, {0.0015}},
      {"F8.2", "1.5E-3", true, {0.0015}},
      {"F8.2", "-.5", true, {-0.5}},
      {"F8.2", " -1 . 5 ", true, {-1.5}},
      {"F8.2", "-0", true, {-0.0}},
      {"F8.0", "1e-400", true, {0.0}},       // too small reads as 0
      {"F40.0", "0.1000000000000000055511151231257827", true, {0.1}},
      {"F25.0", "2.2250738585072011e-308", true, {2.2250738585072011e-308}},
      {"E12.4", " 0.1234E+02", true, {12.34}},
      {"E12.6", "0.100000+102", true, {1e101}},
      {"F8.2", "1.2.3", false, {}},
      {"F8.2", "1E", false, {}},
      {"F8.2", "1+", false, {}},
      {"F8.2", "E5", false, {}},
      {"F8.2", "-", false, {}},
      {"F8.2", ".", false, {}},
      {"F8.2", "+-1", false, {}},
      {"F8.2", "1,5", false, {}},
      {"F8.2", "0x10", false, {}},
      {"F8.2", "inf", false, {}},
      {"F8.2", "nan", false, {}},
      {"F8.2", "1e400", false, {}},           // no infinity from text
      {"F8.2", "1E5.0", false, {}},
  });
}

// On input a short text is padded on the right, unlike on output, and a plain A takes the rest of
// the line. Literals skip as many columns as they have characters: in 2X,I3,'xyz',F4.1 the last
// field begins at column 9. Fields past the end of the line read as blanks.
TEST(LayoutRead, TextSkipsAndGroups) {
  checkRead({
      {"A5", "AB", true, {std::string("AB   ")}},
      {"A3,A", "ABCDEFG", true, {std::string("ABC"), std::string("DEFG")}},
      {"A10,A", "abc", true, {std::string("abc       "), std::string()}},
      {"A,I3", "abc", true, {std::string("abc"), std::int64_t{0}}},
      {"2X,I3,'xyz',F4.1", "ab123xyz 2.5", true, {std::int64_t{123}, 2.5}},
      {"3(I2)", "1 2 3", true, {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}},
      {"2(A1,1X),I2", "a b 7", true, {std::string("a"), std::string("b"), std::int64_t{7}}},
      {"1X,A,$", " YES", true, {std::string("YES")}},
  });
  Values values;
  // read handles a single line, so a layout that moves on to a second one is an error even if the
  // line itself is fine.
  EXPECT_THROW(Layout("I3,/,I3").read("1", values), LayoutError);
}

// ---- the probe executable ----

std::string shellQuote(const std::string& s) {
  // Within single quotes the shell leaves "$", parentheses and double quotes alone, and layouts
  // use them all. An apostrophe has to close the quotes, stand escaped, and open them again: it's
  // becomes 'it'\''s'.
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// The status stays -1 if the command could not be started or did not exit normally, which matches
// none of the expected exit codes.
struct RunResult {
  int status = -1;
  std::string out;
};

// Runs the probe through the shell and collects its standard output and exit code. Error text is
// discarded, so the tests rely on the code alone to recognise a refusal.
RunResult run(const std::vector<std::string>& args, const std::string* input = nullptr) {
  std::string command = shellQuote(TAVRIL_LAYOUT_BIN);
  for (const auto& a : args) command += " " + shellQuote(a);
  std::filesystem::path inputFile;
  if (input) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // input.
    inputFile = std::filesystem::temp_directory_path() /
                ("tavril-layout-input-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(inputFile, std::ios::binary) << *input;
    command += " < " + shellQuote(inputFile.string());
  } else {
    // Without input the probe reads an empty stream, so it cannot wait for the terminal.
    command += " < /dev/null";
  }
  command += " 2>/dev/null";
  RunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
  // The output is read to its end first; the exit code is available only once the pipe is closed.
  // The input file has to exist until then.
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (input) std::filesystem::remove(inputFile);
  return result;
}

// The prefix of an argument sets the kind of the value: i for integer, r for real, a for text,
// which may be empty. A real may be given in hexadecimal to pass an exact double. With "$" the
// probe adds no newline of its own.
TEST(LayoutProbe, WritesLines) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"1X,I3,4X,A5,2X,F9.2", "i:7", "a:ABC", "r:12.345"}, "   7      ABC      12.35\n"},
      {{"F12.9", "r:0x1.99999ap-4"}, " 0.100000001\n"},
      {{"F20.17", "r:0.10000000000000001"}, " 0.10000000000000001\n"},
      {{"A3,'|'", "a:"}, "   |\n"},
      {{"1X,A,': ',$", "a:NAME"}, " NAME: "},
      {{"I3", "i:1", "i:-2"}, "  1\n -2\n"},
      {{"'HEAD',2X"}, "HEAD  \n"},
      {{"F5.1", "i:3"}, "  3.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("layout " + c.args[0]);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.expected);
  }
}

// Prints one value per line with the same prefixes as the arguments. The columns are "  42", "
// 1.5e3" and "  ab", and the newline of the input is not part of the text. Reals are printed with
// enough digits to give the same double again, as 0.1 shows.
TEST(LayoutProbe, ReadsALine) {
  const std::string line = "  42 1.5e3  ab\n";
  RunResult r = run({"--read", "I4,F6.0,A4"}, &line);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "i:42\nr:1500\na:  ab\n");

  const std::string tenth = "0.1\n";
  r = run({"--read", "F5.0"}, &tenth);
  EXPECT_EQ(r.out, "r:0.10000000000000001\n");

  const std::string bad = "  4x\n";
  r = run({"--read", "I4"}, &bad);
  // A line that does not fit the layout gives 1, which keeps bad data apart from bad usage, where
  // the code is 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// Besides malformed layouts and missing or extra arguments, this covers values: an unknown prefix,
// characters behind the number, a kind the field does not take and an integer beyond 64 bits.
TEST(LayoutProbe, BadUsageExitsWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"I3,"}, {"I3", "x:1"}, {"I3", "i:12z"}, {"I3", "r:1.5"}, {"A3", "i:1"}, {"--read"},
           {"--read", "I3", "extra"}, {"I3", "i:99999999999999999999"}}) {
    SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
    EXPECT_EQ(run(args).status, 2);
  }
}

}  // namespace
}  // namespace tavril

namespace tavril {
namespace {

// F fields round most values in integer arithmetic; a sweep of values near halves and of every size
// checks that against the exact decimal conversion.
TEST(LayoutFixedRounding, AgreesWithTheExactConversion) {
  // A small generator of its own makes the sequence the same with any standard library. The shift
  // drops the low bits, which are the least random in this kind of generator, and leaves 53, as
  // many as a double holds exactly.
  std::uint64_t state = 12345;
  auto next = [&state]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    const int decimals = static_cast<int>(next() % 10);
    const double magnitude = std::pow(10.0, static_cast<double>(next() % 16) - 6.0);
    // Dividing a 53-bit number by 2^53 gives a fraction from 0 up to but not including 1, so the
    // values stay below 10^9.
    double value = static_cast<double>(next()) / static_cast<double>(1ULL << 53) * magnitude;
    // Every fourth value sits on or right next to a decimal half.
    if (i % 4 == 0) {
      // Moves the value to the middle between two neighbouring results. With 2 decimals, 3.14159
      // becomes 314.5 / 100 = 3.145, or the double nearest to it.
      const double half = (std::floor(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
      // Takes in turn the double just below the half, the one just above it and the half itself;
      // nextafter returns its argument when both are equal.
      value = std::nextafter(half, (i / 4) % 3 == 0 ? 0.0 : (i / 4) % 3 == 1 ? 1e300 : half);
    }
    char exact[400];
    auto res = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, decimals);
    std::string digits(exact, res.ptr);
    // Keeps the padding below from going negative: the count is unsigned, and with no decimals the
    // added point makes the text one longer, at most 31.
    if (digits.size() > 30) continue;
    const std::string layout = "F31." + std::to_string(decimals);
    std::string expected = decimals == 0 ? digits + "." : digits;  // F with no decimals ends in its point
    expected.insert(0, 31 - expected.size(), ' ');
    SCOPED_TRACE(layout + " " + std::to_string(value));
    // Width 31 leaves room for the leading zero, so the field has the same digits as the
    // conversion. ASSERT stops at the first difference instead of reporting thousands.
    ASSERT_EQ(Layout(layout).format({value}), expected + "\n");
  }
}

}  // namespace
}  // namespace tavril
