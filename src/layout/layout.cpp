// Line layouts: parsing of the notation into a flat item list, and the formatter and reader that walk it.
//
// A layout is compiled once into a vector of items. Groups become a GroupBegin/GroupEnd pair that know
// each other's index; repeat counts of single fields stay on the field. Literal texts live in one shared
// text pool. Formatting walks the items with a small fixed-size stack of group counters, so a call
// allocates nothing beyond the line it returns.
//
// Numbers are converted with std::to_chars / std::from_chars, which are exact and independent of the
// locale. Ties in rounding go to the even digit of the exact binary value (0.125 in F4.2 gives 0.12).
#include "layout/layout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace tavril {

namespace {

enum class Kind : std::uint8_t {
  Literal,     // 'text': written as it stands; skipped by its length on input
  Skip,        // nX
  Slash,       // '/' (repeat = number of line ends)
  Colon,       // ':' stops when no values are left
  Dollar,      // '$' the last line is not ended
  Text,        // Aw, or A when width < 0
  Integer,     // Iw
  Fixed,       // Fw.d
  Exponent,    // Ew.d
  GroupBegin,  // n( ... ; partner = index of the GroupEnd
  GroupEnd,    // ... ) ; partner = index of the GroupBegin
};

struct Item {
  Kind kind;
  int repeat = 1;     // repeat count of a field or group; blanks for Skip; line ends for Slash
  int width = 0;      // field width (-1: A at the text's own length)
  int decimals = 0;   // d of Fw.d and Ew.d
  std::uint32_t partner = 0;      // matching group end/begin
  std::uint32_t textOffset = 0;   // Literal: position in the text pool; a value field: its lead text
  std::uint32_t textLength = 0;   // Literal: length; a value field: length of its lead text
  double tooLarge = 0.0;          // Fixed: values of this size or more can never fit (10^width)
};

// A group being walked: where it begins and how many more times it is gone through.
struct GroupFrame {
  std::uint32_t begin;
  int remaining;
};

constexpr int kMaxWidth = 999;
constexpr int kMaxRepeat = 100000;
constexpr int kMaxDepth = 32;

bool isValueField(Kind k) {
  return k == Kind::Text || k == Kind::Integer || k == Kind::Fixed || k == Kind::Exponent;
}

void appendStars(std::string& out, int width) { out.append(static_cast<std::size_t>(width), '*'); }

// Writes an integer right-aligned in `width` columns, or asterisks when it does not fit.
void putInteger(std::string& out, std::int64_t value, int width) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  const int len = static_cast<int>(res.ptr - buf);
  if (len > width) return appendStars(out, width);
  out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(buf, res.ptr);
}

// Most values the program writes are small with few decimals: they are rounded in integer arithmetic
// when the scaled value lies clearly away from a half, where the exact decimal rounding cannot differ.
// Gives false for every other value, which goes through the exact conversion.
bool roundScaled(double size, int decimals, std::uint64_t& scaledValue) {
  static constexpr std::array<double, 10> kScale{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals > 9) return false;
  const double scaled = size * kScale[static_cast<std::size_t>(decimals)];
  // Below 2^43 the product is within 1e-3 of the exact one.
  if (!(scaled < 8.0e12)) return false;
  // The conversion drops the fraction of a value of at least 0: it is the floor.
  const auto whole = static_cast<std::uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= 0.002) return false;
  scaledValue = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Fw.d: the value rounded to d decimals; "-" for a negative value (also when it rounds to zero); the
// "0" before the point is dropped when the field has no room for it (not for d = 0, where it is the
// only digit).
void putFixed(std::string& out, double value, int width, int decimals, double tooLarge) {
  if (!std::isfinite(value)) return appendStars(out, width);
  const bool negative = std::signbit(value);
  const double size = std::fabs(value);
  // The point and d digits need d + 1 columns at least; integer parts of width digits never fit.
  if (decimals + 1 > width || size >= tooLarge) return appendStars(out, width);
  std::uint64_t scaled = 0;
  if (roundScaled(size, decimals, scaled)) {
    // The digits of the scaled value from the last one on, two at a time; zeros in front up to the
    // decimals and a lone integer digit.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    int n = 0;
    std::uint64_t v = scaled;
    while (v >= 100) {
      const auto pair = static_cast<std::size_t>(v % 100) * 2;
      digits[n++] = kPairs[pair + 1];
      digits[n++] = kPairs[pair];
      v /= 100;
    }
    if (v >= 10) {
      digits[n++] = kPairs[v * 2 + 1];
      digits[n++] = kPairs[v * 2];
    } else {
      digits[n++] = static_cast<char>('0' + v);
    }
    while (n < decimals + 1) digits[n++] = '0';
    const int intLength = n - decimals;
    // A lone "0" before the point is dropped when the field has no room for it.
    const bool zeroWhole = intLength == 1 && digits[n - 1] == '0';
    const bool dropZero = zeroWhole && decimals > 0 && (negative ? 1 : 0) + 1 + 1 + decimals > width;
    const int length = (negative ? 1 : 0) + (dropZero ? 0 : intLength) + 1 + decimals;
    if (length > width) return appendStars(out, width);
    // The field is written from its right end: the decimals, the point, the integer part.
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(width), ' ');
    char* p = out.data() + start + width;
    for (int i = 0; i < decimals; ++i) *--p = digits[i];
    *--p = '.';
    if (!dropZero) {
      for (int i = decimals; i < n; ++i) *--p = digits[i];
    }
    if (negative) *--p = '-';
    return;
  }
  // Integer part below 10^width (at most 309 digits for a double), the point, d decimals.
  char buf[kMaxWidth + 320];
  auto res = std::to_chars(buf, buf + sizeof buf, size, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return appendStars(out, width);
  const char* end = res.ptr;
  const char* point = std::find(static_cast<const char*>(buf), end, '.');
  const int intLength = static_cast<int>(point - buf);
  bool leadingZero = intLength == 1 && buf[0] == '0';
  int length = (negative ? 1 : 0) + intLength + 1 + decimals;
  if (length > width && leadingZero && decimals > 0) {
    leadingZero = false;
    --length;
  }
  if (length > width) return appendStars(out, width);
  out.append(static_cast<std::size_t>(width - length), ' ');
  if (negative) out.push_back('-');
  if (intLength != 1 || buf[0] != '0' || leadingZero) out.append(buf, static_cast<std::size_t>(intLength));
  out.push_back('.');
  if (decimals > 0) out.append(point + 1, end);
}

// Ew.d: "0.", d significant digits, then "E" and the exponent's sign and two digits; three-digit
// exponents drop the "E". The leading "0" is dropped when the field has no room for it.
void putExponent(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) return appendStars(out, width);
  const bool negative = std::signbit(value);
  const double size = std::fabs(value);
  if (decimals + 5 > width) return appendStars(out, width);  // ".", digits and a 4-column exponent
  char digits[kMaxWidth + 40];
  int exponent = 0;
  if (size == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(decimals));
  } else {
    // d.ddde+XX with d - 1 decimals: the d significant digits, correctly rounded.
    char buf[kMaxWidth + 40];
    auto res = std::to_chars(buf, buf + sizeof buf, size, std::chars_format::scientific, decimals - 1);
    if (res.ec != std::errc()) return appendStars(out, width);
    const char* e = std::find(static_cast<const char*>(buf), static_cast<const char*>(res.ptr), 'e');
    int n = 0;
    for (const char* p = buf; p != e; ++p)
      if (*p != '.') digits[n++] = *p;
    int x = 0;
    std::from_chars(*(e + 1) == '+' ? e + 2 : e + 1, res.ptr, x);
    exponent = x + 1;  // 0.ddd form
  }
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return appendStars(out, width);
  bool leadingZero = true;
  int length = (negative ? 1 : 0) + 2 + decimals + 4;
  if (length > width) {
    leadingZero = false;
    --length;
  }
  if (length > width) return appendStars(out, width);
  out.append(static_cast<std::size_t>(width - length), ' ');
  if (negative) out.push_back('-');
  if (leadingZero) out.push_back('0');
  out.push_back('.');
  out.append(digits, static_cast<std::size_t>(decimals));
  char exp[5];
  if (magnitude <= 99) {
    exp[0] = 'E';
    exp[1] = exponent < 0 ? '-' : '+';
    exp[2] = static_cast<char>('0' + magnitude / 10);
    exp[3] = static_cast<char>('0' + magnitude % 10);
  } else {
    exp[0] = exponent < 0 ? '-' : '+';
    exp[1] = static_cast<char>('0' + magnitude / 100);
    exp[2] = static_cast<char>('0' + magnitude / 10 % 10);
    exp[3] = static_cast<char>('0' + magnitude % 10);
  }
  out.append(exp, 4);
}

// The columns [column, column + width) of a line that the line holds (fewer, or none, at its end).
std::string_view fieldColumns(std::string_view line, std::size_t column, int width) {
  if (column >= line.size()) return {};
  return line.substr(column, static_cast<std::size_t>(width));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Iw input: blanks ignored, all-blank is 0, an optional sign, then decimal digits.
bool readInteger(std::string_view field, std::int64_t& result) {
  bool negative = false;
  bool signSeen = false;
  bool digitSeen = false;
  std::uint64_t magnitude = 0;
  constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
  for (char c : field) {
    if (isBlank(c)) continue;
    if ((c == '+' || c == '-') && !signSeen && !digitSeen) {
      signSeen = true;
      negative = c == '-';
      continue;
    }
    if (c < '0' || c > '9') return false;
    digitSeen = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (signSeen && !digitSeen) return false;
  if (!negative && magnitude == limit) return false;
  result = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// Fw.d / Ew.d input: blanks ignored, all-blank is 0; an optional sign, digits with an optional point,
// and an optional exponent (E, D or Q with an optional sign, or a sign alone, then digits). Without a
// point the last d digits are decimals. Too large in size is an error; too small reads as 0.
bool readReal(std::string_view field, int decimals, double& result) {
  std::string compact;
  compact.reserve(field.size());
  for (char c : field)
    if (!isBlank(c)) compact.push_back(c);
  if (compact.empty()) {
    result = 0.0;
    return true;
  }
  std::size_t i = 0;
  const std::size_t n = compact.size();
  bool negative = false;
  if (compact[i] == '+' || compact[i] == '-') negative = compact[i++] == '-';
  std::string mantissa;  // the digits without the point
  mantissa.reserve(n + 16);
  int fractionDigits = 0;
  bool pointSeen = false;
  for (; i < n; ++i) {
    const char c = compact[i];
    if (c >= '0' && c <= '9') {
      mantissa.push_back(c);
      if (pointSeen) ++fractionDigits;
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
    } else {
      break;
    }
  }
  if (mantissa.empty()) return false;
  long long exponent = 0;
  if (i < n) {
    char c = compact[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      if (++i == n) return false;
      c = compact[i];
    }
    bool expNegative = false;
    if (c == '+' || c == '-') {
      expNegative = c == '-';
      ++i;
    }
    if (i == n) return false;
    for (; i < n; ++i) {
      const char d = compact[i];
      if (d < '0' || d > '9') return false;
      if (exponent < 1000000) exponent = exponent * 10 + (d - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  if (!pointSeen) fractionDigits = decimals;  // implied decimal point
  exponent -= fractionDigits;
  const std::size_t firstNonZero = mantissa.find_first_not_of('0');
  if (firstNonZero == std::string::npos) {
    result = negative ? -0.0 : 0.0;
    return true;
  }
  std::string text;
  text.reserve(mantissa.size() + 24);
  if (negative) text.push_back('-');
  text.append(mantissa, firstNonZero);
  const long long significant = static_cast<long long>(mantissa.size() - firstNonZero);
  text.push_back('e');
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, exponent);
  text.append(buf, res.ptr);
  double value = 0.0;
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // The value's decimal order tells an overflow from an underflow.
    if (significant - 1 + exponent > 0) return false;
    result = negative ? -0.0 : 0.0;
    return true;
  }
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(value))
    return false;
  result = value;
  return true;
}

}  // namespace

struct Layout::Impl {
  std::string notation;
  std::vector<Item> items;
  std::string pool;                 // literal texts
  std::size_t reversionIndex = 0;   // where format reversion starts again
  bool hasValueFields = false;
  bool reversionHasValueFields = false;
  std::size_t lineLengthHint = 0;   // columns of one pass, to reserve the output once

  explicit Impl(std::string_view text) : notation(text) { Parser(*this).run(); }

  [[noreturn]] void fail(const std::string& why, std::size_t position) const {
    throw LayoutError("bad layout \"" + notation + "\" at column " + std::to_string(position + 1) + ": " +
                      why);
  }

  // Recursive-descent parser of the notation.
  struct Parser {
    Impl& impl;
    std::string_view s;
    std::size_t pos = 0;
    int depth = 0;

    explicit Parser(Impl& owner) : impl(owner), s(owner.notation) {}

    void skipBlanks() {
      while (pos < s.size() && isBlank(s[pos])) ++pos;
    }
    bool atEnd() {
      skipBlanks();
      return pos >= s.size();
    }
    char peek() {
      skipBlanks();
      return pos < s.size() ? s[pos] : '\0';
    }
    static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // An unsigned number, or -1 when none is here.
    int number(int limit, const char* what) {
      skipBlanks();
      if (pos >= s.size() || !isDigit(s[pos])) return -1;
      const std::size_t start = pos;
      long long v = 0;
      while (pos < s.size() && isDigit(s[pos])) {
        v = v * 10 + (s[pos] - '0');
        if (v > limit) impl.fail(std::string(what) + " too large", start);
        ++pos;
      }
      return static_cast<int>(v);
    }

    int requiredNumber(int limit, const char* what) {
      const std::size_t at = pos;
      const int v = number(limit, what);
      if (v < 0) impl.fail(std::string(what) + " expected", at);
      if (v == 0) impl.fail(std::string(what) + " must be positive", at);
      return v;
    }

    void run() {
      skipBlanks();
      // "(I5)": a layout wholly in parentheses is the same as its contents.
      if (pos < s.size() && s[pos] == '(') {
        const std::size_t close = matchingParen(pos);
        std::size_t after = close + 1;
        while (after < s.size() && isBlank(s[after])) ++after;
        if (after == s.size()) {
          s = s.substr(0, close);
          ++pos;
        }
      }
      list(false);
      if (!atEnd()) impl.fail("unexpected character", pos);
      finish();
    }

    // Index of the ')' that closes the '(' at `open`, honouring quoted texts.
    std::size_t matchingParen(std::size_t open) const {
      int level = 0;
      for (std::size_t i = open; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
          for (++i; i < s.size(); ++i) {
            if (s[i] == c) {
              if (i + 1 < s.size() && s[i + 1] == c)
                ++i;
              else
                break;
            }
          }
        } else if (c == '(') {
          ++level;
        } else if (c == ')') {
          if (--level == 0) return i;
        }
      }
      impl.fail("unbalanced parentheses", open);
    }

    static bool separatesItself(Kind k) { return k == Kind::Slash || k == Kind::Colon || k == Kind::Dollar; }

    // A comma-separated item list up to the end of the text or (inside a group) up to ')'.
    void list(bool inGroup) {
      bool first = true;
      bool lastSelfSeparated = false;
      for (;;) {
        const char c = peek();
        if (c == '\0' || c == ')') {
          if (first && !inGroup) impl.fail("empty layout", pos);
          if (first) impl.fail("empty group", pos);
          if (c == '\0' && inGroup) impl.fail("missing ')'", pos);
          return;
        }
        if (!first) {
          // A comma may be left out before and after '/', ':' and '$'.
          if (c == ',') {
            ++pos;
            const char next = peek();
            if (next == '\0' || next == ')' || next == ',') impl.fail("missing item after ','", pos);
          } else if (!lastSelfSeparated && c != '/' && c != ':' && c != '$') {
            impl.fail("',' expected", pos);
          }
        }
        lastSelfSeparated = separatesItself(item());
        first = false;
      }
    }

    Kind item() {
      const std::size_t start = pos;
      const int repeat = number(kMaxRepeat, "repeat count");
      if (repeat == 0) impl.fail("repeat count must be positive", start);
      const std::size_t at = pos;
      if (pos >= s.size()) impl.fail("item expected", at);
      const char c = upper(s[pos]);
      Item it{};
      it.repeat = repeat > 0 ? repeat : 1;
      switch (c) {
        case 'X':
          ++pos;
          it.kind = Kind::Skip;
          push(it);
          return it.kind;
        case '/':
          ++pos;
          it.kind = Kind::Slash;
          push(it);
          return it.kind;
        case ':':
        case '$':
          if (repeat > 0) impl.fail("no repeat count allowed here", start);
          ++pos;
          it.kind = c == ':' ? Kind::Colon : Kind::Dollar;
          push(it);
          return it.kind;
        case '\'':
        case '"':
          if (repeat > 0) impl.fail("no repeat count allowed before a text", start);
          literal();
          return Kind::Literal;
        case '(':
          group(it.repeat);
          return Kind::GroupEnd;
        case 'A':
          ++pos;
          it.kind = Kind::Text;
          it.width = number(kMaxWidth, "width");
          if (it.width == 0) impl.fail("width must be positive", at + 1);
          push(it);
          return it.kind;
        case 'I':
          ++pos;
          it.kind = Kind::Integer;
          it.width = requiredNumber(kMaxWidth, "width");
          push(it);
          return it.kind;
        case 'F':
        case 'E': {
          ++pos;
          it.kind = c == 'F' ? Kind::Fixed : Kind::Exponent;
          it.width = requiredNumber(kMaxWidth, "width");
          if (peek() != '.') impl.fail("'.' and decimals expected", pos);
          ++pos;
          const std::size_t dAt = pos;
          it.decimals = number(kMaxWidth, "decimals");
          if (it.decimals < 0) impl.fail("decimals expected", dAt);
          if (it.kind == Kind::Exponent && it.decimals == 0) impl.fail("E needs at least one digit", dAt);
          it.tooLarge = it.width > 308 ? std::numeric_limits<double>::infinity() : std::pow(10.0, it.width);
          push(it);
          return it.kind;
        }
        default:
          impl.fail(repeat > 0 ? "field expected after repeat count" : "unknown item", at);
      }
    }

    void literal() {
      const char quote = s[pos];
      const std::size_t start = pos++;
      Item it{};
      it.kind = Kind::Literal;
      it.textOffset = static_cast<std::uint32_t>(impl.pool.size());
      for (;;) {
        if (pos >= s.size()) impl.fail("text not closed", start);
        const char c = s[pos++];
        if (c == quote) {
          if (pos < s.size() && s[pos] == quote) {
            impl.pool.push_back(quote);
            ++pos;
          } else {
            break;
          }
        } else {
          impl.pool.push_back(c);
        }
      }
      it.textLength = static_cast<std::uint32_t>(impl.pool.size() - it.textOffset);
      push(it);
    }

    void group(int repeat) {
      if (++depth > kMaxDepth) impl.fail("groups nested too deeply", pos);
      ++pos;  // '('
      const auto begin = static_cast<std::uint32_t>(impl.items.size());
      Item open{};
      open.kind = Kind::GroupBegin;
      open.repeat = repeat;
      push(open);
      if (depth == 1) impl.reversionIndex = begin;
      list(true);
      ++pos;  // ')'
      Item close{};
      close.kind = Kind::GroupEnd;
      close.repeat = repeat;
      close.partner = begin;
      impl.items[begin].partner = static_cast<std::uint32_t>(impl.items.size());
      push(close);
      --depth;
    }

    void push(const Item& it) { impl.items.push_back(it); }

    void finish() {
      auto& items = impl.items;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == Kind::Dollar && i + 1 != items.size())
          throw LayoutError("bad layout \"" + impl.notation + "\": '$' must be its last item");
        if (isValueField(items[i].kind)) {
          impl.hasValueFields = true;
          if (i >= impl.reversionIndex) impl.reversionHasValueFields = true;
        }
      }
      impl.lineLengthHint = passLength(0, items.size()) + 1;
      compact();
    }

    // Makes the item list shorter to walk without changing what it writes or reads: groups written
    // once lose their markers, texts and blanks that follow each other become one text, and a text right
    // before a value field becomes the field's lead text (written, like the text itself, before the
    // field looks for its value). Nothing is joined across the place where format reversion starts.
    void compact() {
      const auto& items = impl.items;
      std::vector<Item> out;
      out.reserve(items.size());
      std::string pending;  // texts and blanks not yet placed
      std::size_t reversion = 0;
      auto placePending = [&] {
        if (pending.empty()) return;
        Item text{};
        text.kind = Kind::Literal;
        text.textOffset = static_cast<std::uint32_t>(impl.pool.size());
        text.textLength = static_cast<std::uint32_t>(pending.size());
        impl.pool += pending;
        pending.clear();
        out.push_back(text);
      };
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == impl.reversionIndex) {
          placePending();
          reversion = out.size();
        }
        Item it = items[i];
        switch (it.kind) {
          case Kind::Literal: pending.append(impl.pool, it.textOffset, it.textLength); continue;
          case Kind::Skip: pending.append(static_cast<std::size_t>(it.repeat), ' '); continue;
          case Kind::GroupBegin:
          case Kind::GroupEnd:
            if (it.repeat == 1) continue;
            placePending();
            out.push_back(it);
            continue;
          case Kind::Text:
          case Kind::Integer:
          case Kind::Fixed:
          case Kind::Exponent:
            it.textOffset = static_cast<std::uint32_t>(impl.pool.size());
            it.textLength = static_cast<std::uint32_t>(pending.size());
            impl.pool += pending;
            pending.clear();
            out.push_back(it);
            continue;
          default:
            placePending();
            out.push_back(it);
            continue;
        }
      }
      placePending();
      // The groups that stay know each other again.
      std::vector<std::uint32_t> open;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind == Kind::GroupBegin) {
          open.push_back(static_cast<std::uint32_t>(i));
        } else if (out[i].kind == Kind::GroupEnd) {
          out[i].partner = open.back();
          out[open.back()].partner = static_cast<std::uint32_t>(i);
          open.pop_back();
        }
      }
      impl.items = std::move(out);
      impl.reversionIndex = reversion;
    }

    // Columns written by items [from, to) in one pass (A without width counted as 0).
    std::size_t passLength(std::size_t from, std::size_t to) const {
      std::size_t total = 0;
      const auto& items = impl.items;
      for (std::size_t i = from; i < to; ++i) {
        const Item& it = items[i];
        switch (it.kind) {
          case Kind::Literal: total += it.textLength; break;
          case Kind::Skip: total += static_cast<std::size_t>(it.repeat); break;
          case Kind::Slash: total += static_cast<std::size_t>(it.repeat); break;
          case Kind::Text:
          case Kind::Integer:
          case Kind::Fixed:
          case Kind::Exponent:
            total += static_cast<std::size_t>(std::max(it.width, 0)) * static_cast<std::size_t>(it.repeat);
            break;
          case Kind::GroupBegin: {
            const std::size_t inner = passLength(i + 1, it.partner);
            total += inner * static_cast<std::size_t>(it.repeat);
            i = it.partner;
            break;
          }
          default: break;
        }
        if (total > 4096) return 4096;  // only a hint
      }
      return total;
    }
  };

  [[noreturn]] void wrongKind(const Item& it, const LayoutValue& v) const {
    const char* field = it.kind == Kind::Text      ? "A"
                        : it.kind == Kind::Integer ? "I"
                        : it.kind == Kind::Fixed   ? "F"
                                                   : "E";
    const char* got = std::holds_alternative<std::string>(v) ? "a text"
                      : std::holds_alternative<double>(v)    ? "a real"
                                                             : "an integer";
    throw LayoutError("layout \"" + notation + "\": " + field + " field given " + got);
  }

  void put(std::string& out, const Item& it, const LayoutValue& v) const {
    switch (it.kind) {
      case Kind::Text: {
        const auto* text = std::get_if<std::string>(&v);
        if (!text) wrongKind(it, v);
        if (it.width < 0) {
          out.append(*text);
        } else {
          const auto w = static_cast<std::size_t>(it.width);
          if (text->size() >= w) {
            out.append(*text, 0, w);
          } else {
            out.append(w - text->size(), ' ');
            out.append(*text);
          }
        }
        return;
      }
      case Kind::Integer: {
        const auto* value = std::get_if<std::int64_t>(&v);
        if (!value) wrongKind(it, v);
        putInteger(out, *value, it.width);
        return;
      }
      case Kind::Fixed:
      case Kind::Exponent: {
        double x;
        if (const auto* d = std::get_if<double>(&v))
          x = *d;
        else if (const auto* i = std::get_if<std::int64_t>(&v))
          x = static_cast<double>(*i);
        else
          wrongKind(it, v);
        if (it.kind == Kind::Fixed)
          putFixed(out, x, it.width, it.decimals, it.tooLarge);
        else
          putExponent(out, x, it.width, it.decimals);
        return;
      }
      default: return;
    }
  }

  void format(std::string& out, std::span<const LayoutValue> values) const {
    if (!values.empty() && !hasValueFields)
      throw LayoutError("layout \"" + notation + "\" has no field for the values given");
    if (out.empty()) out.reserve(lineLengthHint);
    std::array<GroupFrame, kMaxDepth + 1> stack;  // left uninitialised: a frame is written before use
    int depth = 0;
    std::size_t next = 0;  // next value
    std::size_t pc = 0;
    bool dollar = false;
    const std::size_t count = items.size();
    for (;;) {
      if (pc == count) {
        if (next == values.size()) break;
        // Format reversion: a new line, and the layout again from its last top-level group.
        if (!reversionHasValueFields)
          throw LayoutError("layout \"" + notation + "\" cannot take the values left over");
        out.push_back('\n');
        dollar = false;
        pc = reversionIndex;
        depth = 0;
        continue;
      }
      const Item& it = items[pc];
      switch (it.kind) {
        case Kind::Literal: out.append(pool, it.textOffset, it.textLength); break;
        case Kind::Skip: out.append(static_cast<std::size_t>(it.repeat), ' '); break;
        case Kind::Slash: out.append(static_cast<std::size_t>(it.repeat), '\n'); break;
        case Kind::Colon:
          if (next == values.size()) goto done;
          break;
        case Kind::Dollar: dollar = true; break;
        case Kind::GroupBegin: stack[static_cast<std::size_t>(depth++)] = {static_cast<std::uint32_t>(pc), it.repeat}; break;
        case Kind::GroupEnd: {
          GroupFrame& f = stack[static_cast<std::size_t>(depth - 1)];
          if (--f.remaining > 0) {
            pc = f.begin + 1;
            continue;
          }
          --depth;
          break;
        }
        default:
          out.append(pool, it.textOffset, it.textLength);
          for (int r = 0; r < it.repeat; ++r) {
            if (next == values.size()) goto done;
            put(out, it, values[next++]);
          }
          break;
      }
      ++pc;
    }
  done:
    if (!dollar) out.push_back('\n');
  }

  bool read(std::string_view line, std::vector<LayoutValue>& values) const {
    // The values are written over in place: a text field takes the room of the text that stood there
    // (a reader of many lines allocates nothing per line), and the values end behind the last one read.
    std::size_t n = 0;
    const auto setText = [&](std::string_view text, std::size_t width) {
      if (n == values.size()) values.emplace_back(std::string());
      std::string* held = std::get_if<std::string>(&values[n]);
      if (held == nullptr) held = &values[n].emplace<std::string>();
      held->assign(text);
      if (held->size() < width) held->resize(width, ' ');
      ++n;
    };
    const auto setValue = [&](auto value) {
      if (n == values.size()) {
        values.emplace_back(value);
      } else {
        values[n] = value;
      }
      ++n;
    };
    const auto readTo = [&](bool ok) {
      values.resize(n);
      return ok;
    };
    std::size_t column = 0;
    std::array<GroupFrame, kMaxDepth + 1> stack;
    int depth = 0;
    std::size_t pc = 0;
    while (pc < items.size()) {
      const Item& it = items[pc];
      switch (it.kind) {
        case Kind::Literal: column += it.textLength; break;
        case Kind::Skip: column += static_cast<std::size_t>(it.repeat); break;
        case Kind::Slash:
          throw LayoutError("layout \"" + notation + "\": '/' cannot be used to read one line");
        case Kind::Colon:
        case Kind::Dollar: break;
        case Kind::GroupBegin: stack[static_cast<std::size_t>(depth++)] = {static_cast<std::uint32_t>(pc), it.repeat}; break;
        case Kind::GroupEnd: {
          GroupFrame& f = stack[static_cast<std::size_t>(depth - 1)];
          if (--f.remaining > 0) {
            pc = f.begin + 1;
            continue;
          }
          --depth;
          break;
        }
        default:
          column += it.textLength;
          for (int r = 0; r < it.repeat; ++r) {
            if (it.kind == Kind::Text && it.width < 0) {
              setText(column < line.size() ? line.substr(column) : std::string_view(), 0);
              column = std::max(column, line.size());
              continue;
            }
            // A numeric field's blanks are ignored: the columns the line holds read as the whole field;
            // a text field is blank past the line's end.
            const std::string_view field = fieldColumns(line, column, it.width);
            if (it.kind == Kind::Text) {
              setText(field, static_cast<std::size_t>(it.width));
            } else if (it.kind == Kind::Integer) {
              std::int64_t v = 0;
              if (!readInteger(field, v)) return readTo(false);
              setValue(v);
            } else {
              double v = 0.0;
              if (!readReal(field, it.decimals, v)) return readTo(false);
              setValue(v);
            }
            column += static_cast<std::size_t>(it.width);
          }
          break;
      }
      ++pc;
    }
    return readTo(true);
  }
};

Layout::Layout(std::string_view notation) : impl_(std::make_unique<Impl>(notation)) {}
Layout::~Layout() = default;
Layout::Layout(const Layout& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Layout& Layout::operator=(const Layout& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

std::string Layout::format(std::span<const LayoutValue> values) const {
  std::string out;
  impl_->format(out, values);
  return out;
}
std::string Layout::format(std::initializer_list<LayoutValue> values) const {
  return format(std::span<const LayoutValue>(values.begin(), values.size()));
}
std::string Layout::format() const { return format(std::span<const LayoutValue>()); }
void Layout::formatTo(std::string& out, std::span<const LayoutValue> values) const { impl_->format(out, values); }

bool Layout::read(std::string_view line, std::vector<LayoutValue>& values) const {
  return impl_->read(line, values);
}

const std::string& Layout::notation() const { return impl_->notation; }

}  // namespace tavril
