// Differential test of the line-layout interpreter against gfortran's formatted I/O.
//
// One Fortran program is generated in a temporary directory: it first runs a table of WRITE statements
// with mixed values (groups, reversion, run-out), then a loop over a case file holding a seeded random
// sweep of single values for I, F, E and A fields, and of input fields read with F and I. Every case
// writes a line "@@" before its output, so the outputs can be cut apart and compared byte for byte with
// Layout::format (or Layout::read) of the same layout and the same doubles (handed over as bit patterns).
//
// Points where the program deliberately differs from gfortran are kept out of this comparison and are
// covered by the hand-worked cases in layout_test.cpp:
// - nX always writes its blanks; gfortran drops a trailing position edit. gfortran therefore gets each nX
//   as a literal of n blanks.
// - Infinity and NaN print as asterisks (gfortran writes "Infinity", "NaN").
// - On input, a field without any mantissa digit ("-", ".", "E5"), "Inf"/"NaN" and values too large
//   for a double are errors (gfortran reads some of them as 0 or as infinity).
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace tavril {
namespace {

namespace fs = std::filesystem;

// Tries each PATH directory in turn and stops at the first that holds an executable of that name.
// The test uses the answer to skip itself on machines without gfortran instead of failing.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // A leading colon or two colons in a row give an empty entry, which shells take as the current
    // directory. It is passed over here.
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The same layout for gfortran, with every nX written as a literal of n blanks.
std::string forGfortran(const std::string& layout) {
  std::string out;
  std::size_t i = 0;
  while (i < layout.size()) {
    const char c = layout[i];
    if (c == '\'' || c == '"') {
      // From here i stands inside the literal and start stays on the opening quote. Quoted text is
      // copied unchanged, so an "X" or a digit within it is not taken for a position edit.
      const std::size_t start = i++;
      while (i < layout.size()) {
        if (layout[i] == c) {
          // Two quotes of the opening kind in a row stand for one quote character and do not end
          // the literal. In 'it''s' the scan steps over the pair and stops at the last quote.
          if (i + 1 < layout.size() && layout[i + 1] == c) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      out.append(layout, start, i - start + 1);
      ++i;
      continue;
    }
    // Whether a token starts is judged by what was already copied. In "F9.2" the 9 follows "F", so
    // it is no start and is copied as it is.
    const bool tokenStart = out.empty() || out.back() == ',' || out.back() == '(' || out.back() == '/';
    if (tokenStart && (std::isdigit(static_cast<unsigned char>(c)) || c == 'X' || c == 'x')) {
      std::size_t j = i;
      while (j < layout.size() && std::isdigit(static_cast<unsigned char>(layout[j]))) ++j;
      // Digits alone do not settle the matter, since they may be a repeat count. For "15(I3" the
      // scan stops at "(", nothing is replaced, and the 1 and the 5 are then copied one by one
      // below.
      if (j < layout.size() && (layout[j] == 'X' || layout[j] == 'x')) {
        // With no digits in front, j still equals i and a bare X counts as one blank. For "4X" j
        // is one past i, the count is 4 and the literal gets four blanks.
        const int n = j == i ? 1 : std::stoi(layout.substr(i, j - i));
        out += "'" + std::string(static_cast<std::size_t>(n), ' ') + "'";
        i = j + 1;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

// A Fortran character literal holding `text`.
std::string fortranString(const std::string& text) {
  // Apostrophes are doubled because the literal is delimited by them. Layouts are full of literals
  // of their own, so ('ABC') must reach the Fortran source as '(''ABC'')'.
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  return out + "'";
}

// Writes a value as a Fortran expression of the same kind: a 64-bit integer, a real(8) or a
// character literal. A double goes through its bit pattern, so no decimal conversion by the
// compiler can change it.
std::string fortranValue(const LayoutValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    // Fortran treats the minus as an operator on the constant 9223372036854775808, which does not
    // fit in 64 bits, so the smallest integer is built in two steps. Doubles can get here as well:
    // the bits of -0.0 are this very integer.
    if (*i == std::numeric_limits<std::int64_t>::min()) return "(-9223372036854775807_8-1_8)";
    return "(" + std::to_string(*i) + "_8)";
  }
  if (const auto* d = std::get_if<double>(&v)) {
    const auto bits = std::bit_cast<std::int64_t>(*d);
    return "transfer(" + fortranValue(LayoutValue{bits}) + ", 1.0d0)";
  }
  return fortranString(std::get<std::string>(v));
}

// One WRITE statement: a layout and the values it consumes in order. Table cases may hold fewer or
// more values than the layout has fields; cases of the random sweep hold exactly one.
struct WriteCase {
  std::string layout;
  std::vector<LayoutValue> values;
};

// Selects the type of the Fortran variable that receives the field, through the letter P or Q in
// the case file, and with it whether the result is compared as the bits of a double or as an
// integer.
enum class ReadKind { Real, Integer };
struct ReadCase {
  std::string layout;
  std::string line;
  ReadKind kind;
};

// Describes a failing case so that it can be repeated by hand. Doubles appear in hexadecimal,
// which is exact, and with 17 significant digits, which are enough to read the same double back.
std::string describe(const WriteCase& c) {
  std::ostringstream s;
  s << "layout " << c.layout << " values";
  for (const auto& v : c.values) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
      s << " i:" << *i;
    else if (const auto* d = std::get_if<double>(&v))
      s << " r:" << std::hexfloat << *d << std::defaultfloat << " (" << std::setprecision(17) << *d << ")";
    else
      s << " a:\"" << std::get<std::string>(v) << "\"";
  }
  return s.str();
}

// Values that test the edges of Fw.d and Ew.d, from a seeded generator.
class Sweep {
 public:
  // The 64-bit Mersenne Twister gives the same numbers for a seed everywhere, but the standard
  // leaves the algorithms of the distributions open. A seed therefore repeats the same cases only
  // with the same standard library.
  explicit Sweep(std::uint64_t seed) : rng_(seed) {}

  // Both ends are included, and lo must not exceed hi. Callers clamp their limits for this reason.
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool coin() { return uniform(0, 1) == 1; }

  // Takes 64 random bits as a double, so the binary exponents are spread evenly over their whole
  // range. About one pattern in 2048 is an infinity or a NaN and is drawn again.
  double anyFinite() {
    for (;;) {
      const double d = std::bit_cast<double>(static_cast<std::uint64_t>(rng_()));
      if (std::isfinite(d)) return d;
    }
  }

  // Draws the power of ten apart from the mantissa, so small decades come up as often as large
  // ones. A uniform draw over the whole range would give almost nothing but values of the largest
  // size.
  double decimalMagnitude(int lo, int hi) {
    const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(rng_);
    return mantissa * std::pow(10.0, uniform(lo, hi));
  }

  double signedly(double v) { return coin() ? -v : v; }

  // Neighbours of v: a few units in the last place either way.
  double nudge(double v) {
    // Only one of the two loops runs, depending on the sign of steps; zero leaves v as it is. This
    // gives values on both sides of a rounding edge as well as the edge itself.
    const int steps = uniform(-2, 2);
    for (int i = 0; i < steps; ++i) v = std::nextafter(v, std::numeric_limits<double>::infinity());
    for (int i = 0; i > steps; --i) v = std::nextafter(v, -std::numeric_limits<double>::infinity());
    return v;
  }

  // Picks one of eight kinds of value for a field Fw.d with equal chance. The random cases below
  // pass 0 <= d <= w, so w - d is not negative, but w - d - 1 can be and is clamped where it is
  // used.
  double fixedValue(int w, int d) {
    switch (uniform(0, 7)) {
      // The decades run from values that round to zero up to values too large for the field. For
      // F8.2 the powers go from -4 to 6, while the field holds at most 99999.99.
      case 0: return signedly(decimalMagnitude(-d - 2, w - d));
      case 1: {  // an exact tie at d decimals: an odd multiple of 2^-(d+1)
        // An odd number divided by 2^(d+1) has exactly d+1 decimals, the last of them a 5. With d
        // = 2 the scale is 8, and j = 3 gives 0.375, halfway between 0.37 and 0.38.
        const double scale = std::ldexp(1.0, d + 1);
        // Limits the value to about the integer digits the field has room for. The cap of 1e15
        // stays below 2^53, so j converts to a double without rounding and the tie remains exact.
        const double top = std::min(std::pow(10.0, std::max(w - d - 1, 0)) * scale, 1e15);
        // Setting the lowest bit makes j odd. An even j would cancel a factor of two and leave at
        // most d decimals, which is no tie.
        const auto j = static_cast<std::int64_t>(std::uniform_real_distribution<double>(0.0, top)(rng_)) | 1;
        return signedly(static_cast<double>(j) / scale);
      }
      case 2: {  // just below and above the size where the field overflows
        // Digits left for the integer part after the decimals and the point, less one for a sign
        // in half of the draws. For F6.2 this is 3 or 2, so the edge is 999.995 or 99.995.
        const int intDigits = std::max(w - d - 1 - (coin() ? 1 : 0), 0);
        const double edge = std::pow(10.0, intDigits) - 0.5 * std::pow(10.0, -d);
        return signedly(nudge(edge));
      }
      // The leading zero may be dropped but a leading one may not. In F4.3 a value just under
      // 0.9995 prints as .999, while one that rounds up needs five characters for 1.000 and fills
      // the field with asterisks.
      case 3: return signedly(nudge(1.0 - 0.5 * std::pow(10.0, -d)));  // rounds to 1 or not
      case 4: return signedly(nudge(0.5 * std::pow(10.0, -d)));        // rounds to 0 or not
      case 5: return signedly(decimalMagnitude(-320, 308));
      case 6: return anyFinite();
      // Small binary fractions such as 5/8 = 0.625 are exact and often have few decimals. The
      // range includes zero, and signedly can turn that into -0.0.
      default: return signedly(std::ldexp(static_cast<double>(uniform(0, 4096)), -uniform(0, 12)));
    }
  }

  // Values for Ew.d, where d counts significant digits; d must be at least 1. The edges here lie
  // in the mantissa and in the exponent, not in the integer part as in fixedValue.
  double exponentValue(int d) {
    switch (uniform(0, 6)) {
      case 0: return signedly(decimalMagnitude(-12, 12));
      case 1: {  // an exact tie at d significant digits: an integer with d+1 digits ending in 5
        // k has d digits, so appending a 5 gives d+1. With d = 2, k = 12 gives 125, halfway
        // between 0.12E+03 and 0.13E+03. The power of two multiplies without rounding but changes
        // the decimal digits, so a factor other than 1 may give another kind of value: 125 times 2
        // is 250.
        const double lo = std::pow(10.0, d);
        const auto k = static_cast<std::int64_t>(std::uniform_real_distribution<double>(lo / 10, lo - 1)(rng_));
        const double v = static_cast<double>(k * 10 + 5) * std::pow(2.0, uniform(-8, 8));
        return signedly(v);
      }
      case 2: {  // rounding up into the next power of ten, around exponents 99 and 100
        // The exponent belongs to the rounded mantissa. With d = 6 and p = 99 the value is
        // 0.9999995E+99 or a neighbour; rounded up it becomes 0.100000+100, where the third
        // exponent digit takes the place of the "E".
        const int p = coin() ? uniform(97, 102) : uniform(-102, -97);
        return signedly(nudge((1.0 - 0.5 * std::pow(10.0, -d)) * std::pow(10.0, p)));
      }
      case 3: return signedly(nudge((1.0 - 0.5 * std::pow(10.0, -d)) * std::pow(10.0, uniform(-5, 5))));
      case 4: return signedly(decimalMagnitude(-323, 308));
      case 5: return anyFinite();
      default: {
        // With a mantissa below one, 1e99 is 0.1E+100 and already needs three exponent digits,
        // whereas 1e-100 is 0.1E-99 and still needs two. The draw below runs to 11, the last
        // index, and has to follow when entries are added.
        const double specials[] = {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1e-99, 1e-100, 1e99, 1e100,
                                   std::numeric_limits<double>::max(), 1.0, 0.1, 9.999999680285692e37};
        return signedly(specials[uniform(0, 11)]);
      }
    }
  }

  std::int64_t integerValue(int w) {
    switch (uniform(0, 3)) {
      case 0: {
        // The number of digits is drawn first, as otherwise nearly all numbers would have 17 or
        // 18. Eighteen is the limit because 10^19 does not fit in 64 bits.
        const int digits = uniform(1, 18);
        const auto top = static_cast<std::int64_t>(std::pow(10.0, digits));
        const auto v = std::uniform_int_distribution<std::int64_t>(0, top - 1)(rng_);
        return coin() ? -v : v;
      }
      case 1: {  // the edges of the field: 10^w - 1, 10^w, -(10^(w-1) - 1), -10^(w-1)
        // For w = 3 the edges are 999, which fits, 1000, which does not, -99, which fits, and
        // -100, which does not. Wider fields than 18 reuse the 18-digit edges to stay inside 64
        // bits.
        const int p = std::min(w, 18);
        const auto ten = static_cast<std::int64_t>(std::pow(10.0, p));
        const auto tenLess = static_cast<std::int64_t>(std::pow(10.0, std::max(p - 1, 0)));
        const std::int64_t edges[] = {ten - 1, ten, -(tenLess - 1), -tenLess, 0};
        return edges[uniform(0, 4)];
      }
      case 2: return static_cast<std::int64_t>(rng_());
      default: {
        const std::int64_t edges[] = {std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(), -1, 1};
        return edges[uniform(0, 3)];
      }
    }
  }

  std::string text(int maxLength) {
    // Quotes, commas and parentheses are included to show that text values are not taken for
    // notation. There is no "@", so a text cannot imitate the marker line that separates the
    // cases.
    static const std::string alphabet = "ABCXYZ abc019-+.,;'\"&()";
    std::string s;
    const int n = uniform(0, maxLength);
    for (int i = 0; i < n; ++i) s.push_back(alphabet[static_cast<std::size_t>(uniform(0, static_cast<int>(alphabet.size()) - 1))]);
    return s;
  }

  // A well-formed numeric input text: sign, digits, point, exponent, with blanks sprinkled in.
  std::string numberText(bool integer) {
    std::string s;
    if (uniform(0, 3) == 0) s.push_back(coin() ? '-' : '+');
    // An integer gets at least one digit here. A real may start with its point, and then the draw
    // of the digits behind it starts at one, so a mantissa digit is present in either case.
    const int before = uniform(integer ? 1 : 0, 9);
    for (int i = 0; i < before; ++i) s.push_back(static_cast<char>('0' + uniform(0, 9)));
    if (!integer) {
      // One real in four has no point. The later digits then join the earlier ones, and the
      // layout's d places the implied point: 12345 read with F8.2 is 123.45.
      const bool point = uniform(0, 3) != 0;
      if (point) s.push_back('.');
      const int after = uniform(before == 0 ? 1 : 0, 9);
      for (int i = 0; i < after; ++i) s.push_back(static_cast<char>('0' + uniform(0, 9)));
      if (uniform(0, 2) == 0) {
        // The exponent may come with a letter in either case, with a letter and a sign, or with a
        // sign alone, as in 1.5+3.
        static const char* forms[] = {"E", "e", "D", "d", "E+", "E-", "+", "-", "d-"};
        s += forms[uniform(0, 8)];
        const int expDigits = uniform(1, 2);
        // The first digit is at most 2 and the second at most 1, so the exponent stays within 21
        // and the value far from the limits of a double.
        for (int i = 0; i < expDigits; ++i) s.push_back(static_cast<char>('0' + uniform(0, 2 - i)));
      }
    }
    const int blanks = uniform(0, 3);
    // A blank can land anywhere, also in front, at the end or between a sign and its digits.
    // Readers have to ignore blanks, not take them as zeros.
    for (int i = 0; i < blanks; ++i) s.insert(static_cast<std::size_t>(uniform(0, static_cast<int>(s.size()))), 1, ' ');
    return s;
  }

 private:
  // One state serves all draws, so adding, removing or reordering a draw changes the cases that
  // come after it.
  std::mt19937_64 rng_;
};

std::vector<WriteCase> tableCases() {
  using V = std::vector<LayoutValue>;
  // These helpers fix the kind of each value: r(-3) is a double although it is written as an
  // integer, and i(7) is a 64-bit integer.
  auto i = [](std::int64_t v) { return LayoutValue{v}; };
  auto r = [](double v) { return LayoutValue{v}; };
  auto a = [](const char* v) { return LayoutValue{std::string(v)}; };
  return {
      {"1X,I3,4X,A5,2X,I4,6X,A3,1X,F9.2", V{i(7), a("ABC"), i(1990), a("VLE"), r(12.345)}},
      {"1X,I3,4X,A7,3X,I4,7X,A3,F9.2,A2,F9.2,5X,I5", V{i(12), a("BINARY"), i(25), a("T"), r(25.0), a(" -"), r(-0.005), i(4711)}},
      {"7X,'PVAL  ',A3,1X,4(E13.7,1X),2(A1,/,17X,4(E12.6,2X))",
       V{a("C1"), r(1.5), r(-2.25e-5), r(3e100), r(-4e-101), a("&"), r(5.0), r(6.0), r(7.0), r(8.0), a("&"), r(9.0)}},
      {"7X,'PVAL  ',A3,1X,4(E12.6,A2)", V{a("C2"), r(0.1), a(" &"), r(-0.2), a(" &")}},
      {"4X,'PROP-LIST',4X,4A14", V{a("MW"), a("TC"), a("PC"), a("VERY-LONG-PROPERTY-NAME")}},
      {"5X,15(I3,1X),'&'", V{i(1), i(2), i(3), i(4), i(5), i(6), i(7), i(8), i(9), i(10), i(11), i(12), i(13),
                             i(14), i(15), i(16), i(17)}},
      {"2(I2,1X),'+'", V{i(1), i(2), i(3), i(4), i(5)}},
      {"I2,2(I2,'/'),'e'", V{i(1), i(2), i(3), i(4), i(5), i(6)}},
      {"I2,/2I2/", V{i(1), i(2), i(3)}},
      {"'A=',I3,' B=',I3,' END'", V{i(1)}},
      {"'A=',I3,' B=',I3,' END'", V{}},
      {"3F10.3", V{r(1.0), r(-2.0005), r(1e7), r(0.0004), r(-0.0005)}},
      {"(A,1X),1X,A", V{a("P"), a("Q"), a("R")}},
      {"'; REF: ',A10,/,';',6X,A10", V{a("AUTHOR, A."), a("J. CHEM. ENG. DATA")}},
      {"1X,'THERE ARE ',I5,' MATCHING COMPONENTS.',/,/,1X,'  NO.    ALIAS               NAME'", V{i(21)}},
      {"2X,'SYSTEM-DEF  ',A4,2X,4(A3,1X)", V{a("VLE1"), a("C1"), a("C2")}},
      {"1X,F7.4", V{r(0.99995), r(-0.99995), r(9.99995)}},
      {"E12.6,1X,E13.7,1X,F10.3", V{r(-3), r(12345678901.0), r(0)}},
      {"1x,a2,i2,f4.1,e8.1", V{a("a"), i(1), r(1.0), r(1.0)}},
      {"A1,2/A1", V{a("a"), a("b")}},
  };
}

// The table is compiled into the program, because lists of mixed values must stand in the source.
// Single values need just a format string at run time, so thousands of them can go through one
// loop without growing the program.
std::string fortranProgram(const std::vector<WriteCase>& table) {
  std::ostringstream f;
  // fmt is two characters longer than line to make room for the parentheses put around a layout.
  f << "program layout_cases\n"
       "  implicit none\n"
       "  character(len=1000) :: line, txt\n"
       "  character(len=1002) :: fmt\n"
       "  integer(8) :: bits, k\n"
       "  real(8) :: x\n"
       "  integer :: n, ios, u\n";
  for (const auto& c : table) {
    f << "  write(*,'(A)') '@@'\n";
    f << "  write(*," << fortranString("(" + forGfortran(c.layout) + ")") << ")";
    // The first value follows a blank and later ones a comma. A case without values yields a WRITE
    // with no list at all, which is legal and tests run-out at the first field.
    for (std::size_t j = 0; j < c.values.size(); ++j) f << (j ? ", " : " ") << fortranValue(c.values[j]);
    f << "\n";
  }
  // Each case takes two lines in cases.txt: a letter, a blank and the layout, then the datum. The
  // letters and the I4 length prefix must match what addWrite and addRead produce. The prefix
  // preserves trailing blanks and empty texts. For P and Q the program prints 0 and the value, or
  // 1 and 0 when the read fails.
  f << "  open(newunit=u, file='cases.txt', status='old', action='read')\n"
       "  do\n"
       "    read(u,'(A)',iostat=ios) line\n"
       "    if (ios /= 0) exit\n"
       "    fmt = '(' // trim(line(3:)) // ')'\n"
       "    write(*,'(A)') '@@'\n"
       "    select case (line(1:1))\n"
       "    case ('R')\n"
       "      read(u,*) bits\n"
       "      write(*,fmt) transfer(bits, 1.0d0)\n"
       "    case ('I')\n"
       "      read(u,*) k\n"
       "      write(*,fmt) k\n"
       "    case ('A')\n"
       "      read(u,'(I4,A)') n, txt\n"
       "      write(*,fmt) txt(1:n)\n"
       "    case ('P')\n"
       "      read(u,'(I4,A)') n, txt\n"
       "      x = 0\n"
       "      read(txt(1:n), fmt, iostat=ios) x\n"
       "      if (ios /= 0) x = 0\n"
       "      write(*,'(I0,1X,I0)') merge(0, 1, ios == 0), transfer(x, 0_8)\n"
       "    case ('Q')\n"
       "      read(u,'(I4,A)') n, txt\n"
       "      k = 0\n"
       "      read(txt(1:n), fmt, iostat=ios) k\n"
       "      if (ios /= 0) k = 0\n"
       "      write(*,'(I0,1X,I0)') merge(0, 1, ios == 0), k\n"
       "    end select\n"
       "  end do\n"
       "  close(u)\n"
       "end program layout_cases\n";
  return f.str();
}

// A file that cannot be opened gives an empty string, so the function can be used in failure
// messages without a check.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text written after each "@@" line.
std::vector<std::string> splitCases(const std::string& out) {
  std::vector<std::string> chunks;
  const std::string marker = "@@\n";
  std::size_t pos = out.find(marker);
  while (pos != std::string::npos) {
    const std::size_t start = pos + marker.size();
    // The search begins at the newline that ends the current marker. Two markers in a row are thus
    // recognised and give an empty chunk, which keeps the chunks in step with the cases.
    std::size_t next = out.find("\n" + marker, start - 1);
    if (next == std::string::npos) {
      chunks.push_back(out.substr(start));
      break;
    }
    next += 1;  // the marker begins after the newline
    chunks.push_back(out.substr(start, next - start));
    pos = next;
  }
  return chunks;
}

// Owns a fresh directory for the generated source, the program and its output, and removes it with
// its contents at the end of the scope. The path is empty if the directory could not be made, so
// users must check it first.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tavril-layout-gfortran-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it gets the string's own writable
    // buffer.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(LayoutGfortran, SameOutputAndInputAsGfortran) {
  if (!onPath("gfortran")) GTEST_SKIP() << "gfortran is not on the PATH";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());

  const std::vector<WriteCase> table = tableCases();
  std::vector<WriteCase> sweep;
  std::vector<ReadCase> reads;
  Sweep gen(0x7a7121);
  std::ostringstream caseFile;

  // Keeps the original layout for our side and hands gfortran the rewritten one. The calls must
  // come in the order in which the chunks are compared later, so all writes are added before the
  // first read.
  auto addWrite = [&](const std::string& layout, const LayoutValue& v) {
    sweep.push_back({layout, {v}});
    const std::string fmt = forGfortran(layout);
    if (const auto* d = std::get_if<double>(&v)) {
      caseFile << "R " << fmt << "\n" << std::bit_cast<std::int64_t>(*d) << "\n";
    } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
      caseFile << "I " << fmt << "\n" << *i << "\n";
    } else {
      const auto& t = std::get<std::string>(v);
      char len[8];
      // The width of 4 is the I4 that the Fortran program reads before the text.
      std::snprintf(len, sizeof len, "%4d", static_cast<int>(t.size()));
      caseFile << "A " << fmt << "\n" << len << t << "\n";
    }
  };

  for (int n = 0; n < 6000; ++n) {
    const int w = gen.uniform(1, 15);
    // d may equal w, which leaves no room even for the point and must give asterisks.
    const int d = gen.uniform(0, std::min(8, w));
    addWrite("F" + std::to_string(w) + "." + std::to_string(d), gen.fixedValue(w, d));
  }
  for (int n = 0; n < 5000; ++n) {
    const int d = gen.uniform(1, 8);
    // The shortest form is a point, d digits and four characters of exponent, d + 5 in all. Widths
    // from d + 3 therefore include fields that are too narrow, and up to 16 there is room for a
    // zero, a sign and blanks.
    const int w = gen.uniform(std::max(d + 3, 1), 16);
    addWrite("E" + std::to_string(w) + "." + std::to_string(d), gen.exponentValue(d));
  }
  for (int n = 0; n < 1000; ++n) {
    const int w = gen.uniform(1, 21);
    addWrite("I" + std::to_string(w), gen.integerValue(w));
  }
  for (int n = 0; n < 400; ++n) {
    const int w = gen.uniform(0, 10);
    // Width 0 stands for the plain A, whose field is as long as the text; "A0" is not valid
    // notation.
    addWrite(w == 0 ? "A" : "A" + std::to_string(w), gen.text(12));
  }
  // A few composite layouts with one value, nX before and after the field.
  for (int n = 0; n < 300; ++n) {
    const int w = gen.uniform(5, 14);
    const int d = gen.uniform(1, std::min(6, w - 4));
    const std::string field = (gen.coin() ? "F" : "E") + std::to_string(w) + "." + std::to_string(d);
    addWrite(std::to_string(gen.uniform(1, 4)) + "X,'<'," + field + ",'>'," + std::to_string(gen.uniform(1, 3)) + "X",
             gen.exponentValue(d));
  }

  // The layout goes to gfortran unchanged, since each read case is a single field without position
  // edits.
  auto addRead = [&](const std::string& layout, const std::string& line, ReadKind kind) {
    reads.push_back({layout, line, kind});
    char len[8];
    std::snprintf(len, sizeof len, "%4d", static_cast<int>(line.size()));
    caseFile << (kind == ReadKind::Real ? "P " : "Q ") << layout << "\n" << len << line << "\n";
  };
  // Malformed lines belong here too: when both sides refuse a line they agree, and both results
  // read "1 0".
  for (const char* line : {"", "  1.5", "12345", "1 2", "1.5e3", "1.5d3", "1.5+3", "1.5-3", "-.5", " -1 . 5 ",
                           "-0", "1e-400", "1.2.3", "1E", "1+", "1,5", "0x10", "1E5.0", "  0.1", "2.675"}) {
    addRead("F8.2", line, ReadKind::Real);
  }
  addRead("F5.1", "123E2", ReadKind::Real);
  addRead("E12.4", " 0.1234E+02", ReadKind::Real);
  for (const char* line : {"", "   42", " 4 2 ", "-12", "  +7", "12345", "1.5", "-", "1-", "abc", "1e3"}) {
    addRead("I5", line, ReadKind::Integer);
  }
  addRead("I20", "9223372036854775807", ReadKind::Integer);
  addRead("I20", "-9223372036854775808", ReadKind::Integer);
  addRead("I20", "9223372036854775808", ReadKind::Integer);
  for (int n = 0; n < 1500; ++n) {
    const std::string text = gen.numberText(false);
    // The field covers the whole text and may reach up to three columns past the end of the line,
    // where the missing columns must count as blanks.
    const int w = gen.uniform(static_cast<int>(text.size()), static_cast<int>(text.size()) + 3);
    addRead("F" + std::to_string(std::max(w, 1)) + "." + std::to_string(gen.uniform(0, 6)), text, ReadKind::Real);
  }
  for (int n = 0; n < 300; ++n) {
    const std::string text = gen.numberText(true);
    const int w = gen.uniform(static_cast<int>(text.size()), static_cast<int>(text.size()) + 3);
    addRead("I" + std::to_string(std::max(w, 1)), text, ReadKind::Integer);
  }

  {
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before the compiler starts.
    std::ofstream(dir.path() / "cases.f90") << fortranProgram(table);
    std::ofstream(dir.path() / "cases.txt", std::ios::binary) << caseFile.str();
  }
  const std::string cd = "cd '" + dir.path().string() + "' && ";
  // Each table case is one source line and can exceed the 132 columns that gfortran allows in free
  // form by default.
  ASSERT_EQ(std::system((cd + "gfortran -ffree-line-length-none -o cases cases.f90 > build.txt 2>&1").c_str()), 0)
      << readAll(dir.path() / "build.txt");
  ASSERT_EQ(std::system((cd + "./cases > out.txt 2> err.txt").c_str()), 0) << readAll(dir.path() / "err.txt");

  const std::vector<std::string> chunks = splitCases(readAll(dir.path() / "out.txt"));
  // The chunks are indexed below without a bounds check, so their number has to be right before
  // the comparison starts. A Fortran run that stopped early shows up here.
  ASSERT_EQ(chunks.size(), table.size() + sweep.size() + reads.size());

  int failures = 0;
  std::size_t k = 0;
  // k is shared with the loop over the reads and moves on by one per case. The order table, sweep,
  // reads must be that of the program's output.
  auto compareWrite = [&](const WriteCase& c) {
    const std::string expected = chunks[k++];
    const std::string got = Layout(c.layout).format(c.values);
    // Failures are counted only on a difference and the first 25 are printed. The count goes on,
    // so the final check reports the full number.
    if (got != expected && ++failures <= 25)
      ADD_FAILURE() << describe(c) << "\n gfortran: [" << expected << "]\n ours:     [" << got << "]";
  };
  for (const auto& c : table) compareWrite(c);
  for (const auto& c : sweep) compareWrite(c);
  for (const auto& c : reads) {
    const std::string expected = chunks[k++];
    std::vector<LayoutValue> values;
    const bool ok = Layout(c.layout).read(c.line, values);
    // Rebuilds the line the Fortran program prints for P and Q. Reals are compared by their bits,
    // so 0.0 and -0.0 count as different.
    std::string got;
    if (!ok)
      got = "1 0\n";
    else if (c.kind == ReadKind::Real)
      got = "0 " + std::to_string(std::bit_cast<std::int64_t>(asReal(values.at(0)))) + "\n";
    else
      got = "0 " + std::to_string(asInt(values.at(0))) + "\n";
    if (got != expected && ++failures <= 25)
      ADD_FAILURE() << "read layout " << c.layout << " line \"" << c.line << "\"\n gfortran: " << expected
                    << " ours:     " << got;
  }
  EXPECT_EQ(failures, 0);
}

// Checks the rewriting on its own and needs no gfortran. The cases cover a repeat count before a
// group, an "X" inside a literal, a bare X and lower case.
TEST(LayoutGfortran, BlankLiteralsStandForPositionEdits) {
  EXPECT_EQ(forGfortran("1X,I3,4X,A5,2X"), "' ',I3,'    ',A5,'  '");
  EXPECT_EQ(forGfortran("5X,15(I3,1X),'2X'"), "'     ',15(I3,' '),'2X'");
  EXPECT_EQ(forGfortran("'a'/3X,X,2(1x)"), "'a'/'   ',' ',2(' ')");
}

}  // namespace
}  // namespace tavril
