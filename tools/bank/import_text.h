// Small text and number helpers that the parts of the ThermoML importer share, and the refusal a part
// of a data block meets on its way into a databank.
#pragma once

#include <charconv>
#include <string>

namespace bank::importing {

inline std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

/// The shortest text that reads back as `v`.
inline std::string number(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

/// The value rounded to 15 significant digits: what a unit conversion adds beyond them is arithmetic
/// noise (372.45 K is 99.30000000000001 degC in binary).
inline double tidy(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  double out = v;
  std::from_chars(buf, r.ptr, out);
  return out;
}

/// A data block, or part of one, that cannot go into a databank: why, and the line to name.
struct Refusal {
  std::string why;
  int line = 0;
};

}  // namespace bank::importing
