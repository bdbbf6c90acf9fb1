#include "cpe/cpe_data.h"

#include "databank/file_set.h"
#include "excess/excess.h"
#include "layout/layout.h"

namespace tavril {

namespace {

constexpr ExcessFiles kCpeFiles{"CPE", kTypeCPE, "GETCPE: FILE(S) NOT OPEN ERROR"};

/// The CPE data group: excess heat capacities (USERMX) in J/(kmol K), mole fractions with five
/// decimals, and a pressure column (mmHg) for a data set that states its pressure.
const ExcessGroupForm& cpeForm() {
  static const ExcessGroupForm kForm({
      .files = kCpeFiles,
      .start = {Layout("';',/,'; CPE DATA: DDB SYSTEM NO.= ',I5,1X,A10,1X,A4,'DATA ',A10"),
                Layout("'DATA-GROUP CPE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")},
      .propertyList = "  PROP-LIST = USERMX",
      .headingStart = "';',14X,'T C',7X,",
      .fractionLabel = "A4,6X",
      .valueLabel = "'CPE J/KMOL-K'",
      .fraction = "1X,F9.5",
      .pressureColumn = true,
  });
  return kForm;
}

}  // namespace

std::int16_t GETCPE(Session& s, std::int64_t k, ExcessDataSet& current) {
  return readExcessDataSet(s, kCpeFiles, k, current);
}

bool WRTCPE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber) {
  // The scan read no block: a damaged one is noticed here, before any line of the data group is written.
  return writeExcessDataGroup(s, cpeForm(), current, k, groupNumber);
}

}  // namespace tavril
