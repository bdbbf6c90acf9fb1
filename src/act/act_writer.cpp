#include <array>
#include <string>

#include "act/act.h"
#include "databank/pure_component.h"
#include "layout/layout.h"
#include "search/drs_frame.h"
#include "state/session.h"

namespace tavril {

ActSystemRecord decodeActSystemRecord(Bytes record) {
  ActSystemRecord r;
  r.component1 = getI64(record, 0);
  r.component2 = getI64(record, 8);
  r.reference = getI64(record, 16);
  r.temperature = getF64(record, 24);
  r.gamma = getF64(record, 32);
  r.code = getI64(record, 40);
  return r;
}

bool sameComponentPair(const ActEntry& a, const ActEntry& b) {
  const auto& p = a.listing.components;
  const auto& q = b.listing.components;
  return (p[0] == q[0] && p[1] == q[1]) || (p[0] == q[1] && p[1] == q[0]);
}

void WRTACT(Session& s, std::span<const ActEntry* const> group, std::int64_t dataGroup) {
  if (group.empty()) return;
  static const DataGroupLayouts kStart{
      Layout("';',/,'; ACT DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA ',A10"),
      Layout("'DATA-GROUP  ACT',A5,/,2X,'IN-UNITS SI  TEMP=C'")};
  static const Layout kSystemDef("2X,'SYSTEM-DEF  ',A4,2(A3,1X),'  PROP-LIST = GAMMA'");
  static const Layout kHeading("';',15X,'T C',6X,A4,5X,'GAM',A3,2X,'GAM',A3");
  static const Layout kRow("2X,A4,I4,1X,F10.3,1X,F8.4,1X,2(F8.3,1X),A1");

  // The group's first data set gives the component order of the whole data group.
  const ActEntry& first = *group.front();
  const std::array<std::int64_t, 2> pair{first.listing.components[0], first.listing.components[1]};
  MAPCMP(s, 2, pair);
  const auto slot1 = static_cast<std::size_t>(s.slotMap[1]);
  const auto slot2 = static_cast<std::size_t>(s.slotMap[2]);

  startDataGroup(s, kStart,
                 {.dataSet = first.listing.dataSet,
                  .fractionColumns = 1,
                  .kindWord = " XT ",
                  .fixedWord = "          ",
                  .reference = first.reference,
                  .componentCount = 2,
                  .groupNumber = dataGroup,
                  .units = {}});  // the head has no unit field
  s.scratch.write(kSystemDef.format({std::string("TX  "), s.labels.component[slot1], s.labels.component[slot2]}));
  s.scratch.write(kHeading.format({s.labels.x[slot1], s.labels.component[slot1], s.labels.component[slot2]}));

  const std::size_t n = group.size();
  for (std::size_t i = 0; i < n; ++i) {
    const FoundEntry& e = group[i]->listing;
    // The measured value belongs to the component at infinite dilution: component 2 of the data set.
    const bool samePairOrder = e.components[0] == pair[0];
    const double x = samePairOrder ? 1.0 : 0.0;
    const double gamma1 = samePairOrder ? 1.0 : e.fixed;
    const double gamma2 = samePairOrder ? e.fixed : 1.0;
    s.scratch.write(kRow.format({std::string(i == 0 ? "DATA" : "    "), static_cast<std::int64_t>(i + 1), e.rangeLow, x,
                                 gamma1, gamma2, std::string(i + 1 < n ? "/" : " ")}));
  }
}

}  // namespace tavril
