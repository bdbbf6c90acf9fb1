// Little-endian decoding of the numbers in databank records, field by field from bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace tavril {

/// The bytes of a record or buffer; every getter returns 0 (or blanks) for a field that would reach past
/// the end, so a short record never reads out of bounds (callers check sizes before relying on a value).
using Bytes = std::span<const std::uint8_t>;

inline std::uint64_t getU(Bytes b, std::size_t offset, std::size_t size) {
  if (offset > b.size() || size > b.size() - offset) return 0;
  // On a little-endian machine the usual field sizes are one load each (the scan of a system file
  // decodes two fields of every record).
  if constexpr (std::endian::native == std::endian::little) {
    if (size == 8) {
      std::uint64_t v;
      std::memcpy(&v, b.data() + offset, 8);
      return v;
    }
    if (size == 4) {
      std::uint32_t v;
      std::memcpy(&v, b.data() + offset, 4);
      return v;
    }
    if (size == 2) {
      std::uint16_t v;
      std::memcpy(&v, b.data() + offset, 2);
      return v;
    }
  }
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(b[offset + i]) << (8 * i);
  return v;
}

inline std::int64_t getI64(Bytes b, std::size_t offset) {
  return static_cast<std::int64_t>(getU(b, offset, 8));
}
inline std::int32_t getI32(Bytes b, std::size_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(getU(b, offset, 4)));
}
inline std::int16_t getI16(Bytes b, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(getU(b, offset, 2)));
}
inline double getF64(Bytes b, std::size_t offset) { return std::bit_cast<double>(getU(b, offset, 8)); }
inline double getF32(Bytes b, std::size_t offset) {
  return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(getU(b, offset, 4))));
}
/// A blank-padded text field of `size` characters.
inline std::string getText(Bytes b, std::size_t offset, std::size_t size) {
  std::string s(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    if (offset + i < b.size()) s[i] = static_cast<char>(b[offset + i]);
  }
  return s;
}

}  // namespace tavril
