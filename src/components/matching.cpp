// Looking up a typed component in one column of the component list, and reading a typed DDB number.
#include <algorithm>
#include <string_view>

#include "components/selection.h"
#include "layout/text.h"

namespace tavril {

namespace {

/// A text without its trailing blanks.
std::string_view trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

}  // namespace

MatchResult MATCH(const std::string& pattern, const TextColumn& column, std::int64_t entryCount) {
  static constexpr std::int64_t kListCapacity = 100;
  MatchResult result;
  const std::string_view p(pattern);
  const auto w = p.size();
  const auto t = static_cast<std::size_t>(LENTRM(pattern));
  const bool leading = t >= 1 && p[0] == '?';
  const bool trailing = t >= 1 && p[t - 1] == '?';
  // The core: the pattern without its wildcards ("?" alone leaves an empty core).
  const std::size_t coreStart = leading ? 1 : 0;
  const std::size_t coreEnd = trailing ? t - 1 : t;
  const std::string_view core = coreEnd > coreStart ? p.substr(coreStart, coreEnd - coreStart) : std::string_view();
  // Without wildcards the pattern's first w - 2 characters are compared with the whole entry.
  const std::string_view exact = trimmed(p.substr(0, w >= 2 ? w - 2 : 0));

  // Entries the column does not hold are never scanned (index 0 is not an entry).
  const std::int64_t last = std::min<std::int64_t>(entryCount, static_cast<std::int64_t>(column.size()) - 1);
  for (std::int64_t i = 1; i <= last; ++i) {
    const std::string_view entry(column[static_cast<std::size_t>(i)]);
    const std::string_view used = trimmed(entry);  // the entry's first h characters
    bool matches = false;
    if (!leading && !trailing) {
      matches = used == exact;
    } else if (trailing && !leading) {
      matches = entry.substr(0, std::min(entry.size(), core.size())) == core;
    } else if (leading && !trailing) {
      matches = used.size() >= core.size() && used.substr(used.size() - core.size()) == core;
    } else {
      matches = used.find(core) != std::string_view::npos;
    }
    if (matches) {
      ++result.count;
      if (result.count <= kListCapacity) result.list.push_back(i);
    }
  }
  return result;
}

ParsedNumber PRSNUM(const std::string& text, std::int64_t length) {
  static constexpr std::int64_t kLargest = 32767;
  ParsedNumber bad{0, -1};
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  if (i == n) return bad;  // nothing but blanks
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < n && text[i] != ' '; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return bad;
    value = value * 10 + (c - '0');
    // Leading zeros do not count against the limit; the value does.
    if (value > kLargest) return bad;
  }
  for (; i < n; ++i) {
    if (text[i] != ' ') return bad;
  }
  return {negative ? -value : value, 0};
}

}  // namespace tavril
