// The pure-component record of the pure-component file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tavril {

/// Record length of the pure-component file; the count record is record 1 (the slot's record offset) and
/// the record of DDB number n is record 1 + n.
inline constexpr std::size_t kPureRecordLength = 1056;
/// Bytes of a pure-component record that are read.
inline constexpr std::size_t kPureRecordReadLength = 415;

struct PureComponentRecord {
  std::string text1 = std::string(48, ' ');
  std::string text2 = std::string(48, ' ');
  std::array<double, 3> vaporPressure1{};        // A, B, C of coefficient set 1
  std::array<std::int64_t, 2> vaporRange1{};     // integer pair of set 1 (temperature limits, degC)
  double mw = 0;
  double reservedReal1 = 0;
  double reservedReal2 = 0;
  double gmuqr = 0;
  double gmuqq = 0;
  std::array<std::int64_t, 8> integerGroup1{};
  double tc = 0;
  double pc = 0;  // atm
  double vc = 0;  // cm3/mol
  double omega = 0;
  double reservedSingle1 = 0;
  double reservedSingle2 = 0;
  std::array<double, 3> vaporPressure2{};
  std::array<std::int64_t, 2> vaporRange2{};
  double mup = 0;
  std::array<std::int64_t, 8> integerGroup2{};
};

/// Decodes the first 415 bytes of a pure-component record.
PureComponentRecord decodePureComponentRecord(std::span<const std::uint8_t> bytes);

}  // namespace tavril
