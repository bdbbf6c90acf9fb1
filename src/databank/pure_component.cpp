#include "databank/pure_component.h"

#include "databank/bytes.h"

namespace tavril {

PureComponentRecord decodePureComponentRecord(std::span<const std::uint8_t> bytes) {
  const Bytes b(bytes);
  PureComponentRecord r;
  r.text1 = getText(b, 0, 48);
  r.text2 = getText(b, 48, 48);
  for (std::size_t i = 0; i < 3; ++i) r.vaporPressure1[i] = getF64(b, 108 + 8 * i);
  for (std::size_t i = 0; i < 2; ++i) r.vaporRange1[i] = getI64(b, 132 + 8 * i);
  r.mw = getF64(b, 148);
  r.reservedReal1 = getF64(b, 156);
  r.reservedReal2 = getF64(b, 164);
  r.gmuqr = getF64(b, 172);
  r.gmuqq = getF64(b, 180);
  for (std::size_t i = 0; i < 8; ++i) r.integerGroup1[i] = getI64(b, 188 + 8 * i);
  r.tc = getF64(b, 252);
  r.pc = getF64(b, 260);
  r.vc = getF64(b, 268);
  r.omega = getF64(b, 276);
  r.reservedSingle1 = getF32(b, 284);
  r.reservedSingle2 = getF32(b, 288);
  for (std::size_t i = 0; i < 3; ++i) r.vaporPressure2[i] = getF64(b, 292 + 8 * i);
  for (std::size_t i = 0; i < 2; ++i) r.vaporRange2[i] = getI64(b, 316 + 8 * i);
  r.mup = getF64(b, 332);
  for (std::size_t i = 0; i < 8; ++i) r.integerGroup2[i] = getI64(b, 351 + 8 * i);
  return r;
}

}  // namespace tavril
