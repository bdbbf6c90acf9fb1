// The pieces that expected fixed-column text is written with: blanks, repeats, padded and right-aligned
// fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavril::testing {

/// n blanks.
inline std::string sp(std::size_t n) { return std::string(n, ' '); }

/// A text repeated n times.
inline std::string times(const std::string& text, int n) {
  std::string result;
  for (int k = 0; k < n; ++k) result += text;
  return result;
}

/// A text padded with blanks (or cut) to n characters.
inline std::string pad(const std::string& text, std::size_t n) {
  std::string s = text.substr(0, n);
  s.resize(n, ' ');
  return s;
}

/// A number right-aligned in w columns (wider numbers are shown whole).
inline std::string right(std::int64_t value, std::size_t w) {
  std::string s = std::to_string(value);
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

/// A text right-aligned in w columns (longer texts are shown whole).
inline std::string right(const std::string& text, std::size_t w) {
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

}  // namespace tavril::testing
