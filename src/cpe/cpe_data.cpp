#include "cpe/cpe_data.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "databank/file_set.h"
#include "databank/pure_component.h"
#include "layout/layout.h"
#include "search/drs_frame.h"
#include "session/session.h"

namespace tavril {

namespace {

const ExcessFiles& cpeFiles() {
  static const ExcessFiles kFiles{"CPE", kTypeCPE, "GETCPE: FILE(S) NOT OPEN ERROR"};
  return kFiles;
}

const Layout& systemDefLayout(std::int64_t nc) {
  static const std::vector<Layout> kLayouts = layoutsByCount(kExcessMaxComponents, [](const std::string& c) {
    return "2X,A,A,2X," + c + "(A,1X),1X,A";
  });
  return kLayouts[static_cast<std::size_t>(nc - 1)];
}

/// Heading line; with a pressure column, "P MMHG" stands before the mole-fraction labels.
const Layout& headingLayout(std::int64_t n, bool withPressure) {
  static const std::vector<Layout> kWithout = layoutsByCount(kExcessMaxFractions, [](const std::string& c) {
    return "';',14X,'T C',7X," + c + "(A4,6X),'CPE J/KMOL-K'";
  });
  static const std::vector<Layout> kWith = layoutsByCount(kExcessMaxFractions, [](const std::string& c) {
    return "';',14X,'T C',7X,'P MMHG',5X," + c + "(A4,6X),'CPE J/KMOL-K'";
  });
  return (withPressure ? kWith : kWithout)[static_cast<std::size_t>(n - 1)];
}

/// Row layout with o leading real columns (T, or T and P) and n mole fractions.
const Layout& rowLayout(std::int64_t n, bool withPressure) {
  const auto build = [](const std::string& o) {
    return [o](const std::string& c) { return "2X,A4,I4," + o + "(1X,F10.3)," + c + "(1X,F9.5),1X,F10.3,A3,A1"; };
  };
  static const std::vector<Layout> kWithout = layoutsByCount(kExcessMaxFractions, build("1"));
  static const std::vector<Layout> kWith = layoutsByCount(kExcessMaxFractions, build("2"));
  return (withPressure ? kWith : kWithout)[static_cast<std::size_t>(n - 1)];
}

}  // namespace

std::int16_t GETCPE(Session& s, std::int64_t k, ExcessDataSet& current) {
  return readExcessDataSet(s, cpeFiles(), k, current);
}

bool WRTCPE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber) {
  static const DataGroupLayouts kStart{
      Layout("';',/,'; CPE DATA: DDB SYSTEM NO.= ',I5,1X,A10,1X,A4,'DATA ',A10"),
      Layout("'DATA-GROUP CPE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")};

  // The system record's component count serves for the whole data group; the reader refuses a block
  // whose header says otherwise.
  const std::int64_t nc = current.record.componentCount;
  if (nc < 2 || nc > kExcessMaxComponents) return false;  // the search passes no such data set
  const std::int64_t n = std::min<std::int64_t>(nc - 1, 6);
  const bool withPressure = current.record.pressure != 0.0;
  const std::string fixedText = withPressure ? "AT FIXED P" : std::string(10, ' ');
  const std::string unitText = withPressure ? "  PRES=MMHG" : std::string(11, ' ');
  const std::string kindText = withPressure ? "TPX " : "TX  ";
  MAPCMP(s, nc, std::span<const std::int64_t>(current.record.components.data(), static_cast<std::size_t>(nc)));
  // The scan read no block: a damaged one is noticed here, before any line of the data group is written.
  if (GETCPE(s, k, current) != 0) return false;

  startDataGroup(s, kStart,
                 {.dataSet = k,
                  .fractionColumns = n,
                  .kindWord = " XT ",
                  .fixedWord = fixedText,
                  .reference = current.record.reference,
                  .componentCount = nc,
                  .groupNumber = groupNumber,
                  .units = unitText});

  std::vector<LayoutValue> values{std::string("SYSTEM-DEF  "), kindText};
  for (std::int64_t i = 1; i <= nc; ++i) {
    values.emplace_back(labelOfSlot(s.labels.component, s.slotMap[static_cast<std::size_t>(i)]));
  }
  values.emplace_back(std::string("  PROP-LIST = USERMX"));
  s.scratch.write(systemDefLayout(nc).format(values));

  values.clear();
  for (std::int64_t i = 1; i <= n; ++i) values.emplace_back(labelOfSlot(s.labels.x, s.slotMap[static_cast<std::size_t>(i)]));
  s.scratch.write(headingLayout(n, withPressure).format(values));

  const std::int64_t points = current.record.points;
  for (std::int64_t i = 1; i <= points; ++i) {
    const auto p = static_cast<std::size_t>(i - 1);
    values.clear();
    values.emplace_back(std::string(i == 1 ? "DATA" : "    "));
    values.emplace_back(i);
    values.emplace_back(current.record.temperature);
    if (withPressure) values.emplace_back(current.record.pressure);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) values.emplace_back(current.x[p][j]);
    values.emplace_back(current.value[p]);
    values.emplace_back(std::string("D3 "));
    values.emplace_back(std::string(i < points ? "/" : " "));
    s.scratch.write(rowLayout(n, withPressure).format(values));
  }
  return true;
}

}  // namespace tavril
