#include "session/labels.h"

#include "layout/text.h"

namespace tavril {

void BLDLBL(LabelTables& labels, std::int64_t count) {
  // All six prefixes are cut from this one text.
  static const std::string kPrefixes = "CYX1X2XHNRY";
  const std::string c = kPrefixes.substr(0, 1);
  for (std::int64_t k = 1; k <= count && k <= 99; ++k) {
    std::string d(2, ' ');
    FMTINT(k, d, 2);
    const auto i = static_cast<std::size_t>(k);
    labels.component[i] = c + d;
    labels.x[i] = kPrefixes.substr(6, 1) + c + d;
    labels.y[i] = kPrefixes.substr(1, 1) + c + d;
    labels.phase1[i] = kPrefixes.substr(2, 2) + c + d;
    labels.phase2[i] = kPrefixes.substr(4, 2) + c + d;
    labels.henry[i] = kPrefixes.substr(7, 4) + c + d;
  }
}

}  // namespace tavril
