/*
 * Binds the shared excess-data reader and data group writer to the HE databank. Both entry points
 * pass the same file description to that common code, and the writer adds the layouts of its
 * group.
 */
#include "he/he_data.h"

#include "databank/file_set.h"
#include "excess/excess.h"
#include "layout/layout.h"

namespace tavril {

namespace {

constexpr ExcessFiles kHeFiles{"HE", kTypeHE, "GETHE: FILE(S) NOT OPEN ERROR"};

/// The HE data group: excess enthalpies (HLXS) in J/kmol, mole fractions with four decimals, no
/// pressure column.
const ExcessGroupForm& heForm() {
  // Built on the first call and then reused, so the layout notation is parsed once. The value
  // label keeps its inner quotes, which mark literal text in that notation.
  static const ExcessGroupForm kForm({
      .files = kHeFiles,
      .start = {Layout("';',/,'; HE DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA ',A10"),
                Layout("'DATA-GROUP  HE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")},
      .propertyList = "PROP-LIST = HLXS",
      .headingStart = "';',15X,'T C',6X,",
      .fractionLabel = "A4,5X",
      .valueLabel = "'HLXS J/KMOL'",
      .fraction = "1X,F8.4",
      .pressureColumn = false,
  });
  return kForm;
}

}  // namespace

std::int16_t GETHE(Session& s, std::int64_t k, ExcessDataSet& current) {
  return readExcessDataSet(s, kHeFiles, k, current);
}

bool WRTHE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber) {
  return writeExcessDataGroup(s, heForm(), current, k, groupNumber);
}

}  // namespace tavril
