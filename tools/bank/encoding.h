// Little-endian encoding and decoding of databank fields, and the fixed-width text fields of the
// text files. Kept apart from the program's own readers on purpose: the tool and the program check
// each other, so a misread offset on either side shows up in the tests.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace bank {

using ByteVec = std::vector<std::uint8_t>;

inline void putU(std::uint8_t* p, std::uint64_t v, int size) {
  for (int i = 0; i < size; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putI64(std::uint8_t* p, std::int64_t v) { putU(p, static_cast<std::uint64_t>(v), 8); }
inline void putI32(std::uint8_t* p, std::int32_t v) {
  putU(p, static_cast<std::uint32_t>(v), 4);
}
inline void putI16(std::uint8_t* p, std::int16_t v) {
  putU(p, static_cast<std::uint16_t>(v), 2);
}
inline void putF64(std::uint8_t* p, double v) { putU(p, std::bit_cast<std::uint64_t>(v), 8); }
inline void putF32(std::uint8_t* p, float v) { putU(p, std::bit_cast<std::uint32_t>(v), 4); }
inline void putText(std::uint8_t* p, std::string_view s, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(i < s.size() ? s[i] : ' ');
}

/// Reading back: a field reaching past `size` reads as zero bytes.
inline std::uint64_t takeU(const std::uint8_t* p, std::size_t size, std::size_t off, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) {
    if (off + static_cast<std::size_t>(i) < size) v |= static_cast<std::uint64_t>(p[off + i]) << (8 * i);
  }
  return v;
}
inline std::int64_t takeI64(const ByteVec& b, std::size_t off) {
  return static_cast<std::int64_t>(takeU(b.data(), b.size(), off, 8));
}
inline std::int32_t takeI32(const ByteVec& b, std::size_t off) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(takeU(b.data(), b.size(), off, 4)));
}
inline std::int16_t takeI16(const ByteVec& b, std::size_t off) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(takeU(b.data(), b.size(), off, 2)));
}
inline double takeF64(const ByteVec& b, std::size_t off) {
  return std::bit_cast<double>(takeU(b.data(), b.size(), off, 8));
}
inline float takeF32(const ByteVec& b, std::size_t off) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(takeU(b.data(), b.size(), off, 4)));
}
inline std::string takeText(const ByteVec& b, std::size_t off, std::size_t width) {
  std::string s(width, ' ');
  for (std::size_t i = 0; i < width; ++i) {
    if (off + i < b.size()) s[i] = static_cast<char>(b[off + i]);
  }
  return s;
}

/// A text right-trimmed of blanks (and of the NUL bytes of an unwritten area).
inline std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

/// An integer in an Iw field: right-aligned, asterisks when it does not fit.
inline std::string fieldI(std::int64_t v, std::size_t w) {
  std::string s = std::to_string(v);
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}
/// A text in an Aw field: blank-padded (callers have checked the length).
inline std::string fieldA(std::string_view s, std::size_t w) {
  std::string r(s.substr(0, w));
  r.resize(w, ' ');
  return r;
}
/// Reads an Iw field: blanks ignored, all blank is 0; false when it is not a whole number.
bool readFieldI(std::string_view field, std::int64_t& out);

}  // namespace bank
