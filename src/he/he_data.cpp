#include "he/he_data.h"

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

const ExcessFiles& heFiles() {
  static const ExcessFiles kFiles{"HE", kTypeHE, "GETHE: FILE(S) NOT OPEN ERROR"};
  return kFiles;
}

const Layout& systemDefLayout(std::int64_t nc) {
  static const std::vector<Layout> kLayouts = layoutsByCount(kExcessMaxComponents, [](const std::string& c) {
    return "2X,'SYSTEM-DEF  ',A4,2X," + c + "(A3,1X),1X,'PROP-LIST = HLXS'";
  });
  return kLayouts[static_cast<std::size_t>(nc - 1)];
}

const Layout& headingLayout(std::int64_t n) {
  static const std::vector<Layout> kLayouts = layoutsByCount(kExcessMaxFractions, [](const std::string& c) {
    return "';',15X,'T C',6X," + c + "(A4,5X),'HLXS J/KMOL'";
  });
  return kLayouts[static_cast<std::size_t>(n - 1)];
}

const Layout& rowLayout(std::int64_t n) {
  static const std::vector<Layout> kLayouts = layoutsByCount(kExcessMaxFractions, [](const std::string& c) {
    return "2X,A4,I4,1X,F10.3," + c + "(1X,F8.4),1X,F10.3,A3,A1";
  });
  return kLayouts[static_cast<std::size_t>(n - 1)];
}

}  // namespace

std::int16_t GETHE(Session& s, std::int64_t k, ExcessDataSet& current) {
  return readExcessDataSet(s, heFiles(), k, current);
}

bool WRTHE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber) {
  static const DataGroupLayouts kStart{
      Layout("';',/,'; HE DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA ',A10"),
      Layout("'DATA-GROUP  HE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")};

  const std::int64_t nc = current.record.componentCount;
  if (nc < 2 || nc > kExcessMaxComponents) return false;  // the search passes no such data set
  const std::int64_t n = std::min<std::int64_t>(nc - 1, 6);
  MAPCMP(s, nc, std::span<const std::int64_t>(current.record.components.data(), static_cast<std::size_t>(nc)));
  // The block is read before any line is written, so that a damaged one leaves no partial data group.
  if (GETHE(s, k, current) != 0) return false;

  startDataGroup(s, kStart,
                 {.dataSet = k,
                  .fractionColumns = n,
                  .kindWord = " XT ",
                  .fixedWord = "          ",
                  .reference = current.record.reference,
                  .componentCount = nc,
                  .groupNumber = groupNumber,
                  .units = "           "});

  std::vector<LayoutValue> values{std::string("TX  ")};
  for (std::int64_t i = 1; i <= nc; ++i) {
    values.emplace_back(labelOfSlot(s.labels.component, s.slotMap[static_cast<std::size_t>(i)]));
  }
  s.scratch.write(systemDefLayout(nc).format(values));

  values.clear();
  for (std::int64_t i = 1; i <= n; ++i) values.emplace_back(labelOfSlot(s.labels.x, s.slotMap[static_cast<std::size_t>(i)]));
  s.scratch.write(headingLayout(n).format(values));

  const std::int64_t points = current.record.points;
  for (std::int64_t i = 1; i <= points; ++i) {
    const auto p = static_cast<std::size_t>(i - 1);
    values.clear();
    values.emplace_back(std::string(i == 1 ? "DATA" : "    "));
    values.emplace_back(i);
    values.emplace_back(current.record.temperature);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) values.emplace_back(current.x[p][j]);
    values.emplace_back(current.value[p]);
    values.emplace_back(std::string("D3 "));
    values.emplace_back(std::string(i < points ? "/" : " "));
    s.scratch.write(rowLayout(n).format(values));
  }
  return true;
}

}  // namespace tavril
