// The data group of an HE or CPE data set: the common start, SYSTEM-DEF, the heading and one row per
// point with the temperature, the pressure where the databank writes one, the mole fractions of
// components 1 to NC - 1 and the excess value in units of 1000 (the "D3" behind the value).
#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "databank/pure_component.h"
#include "excess/excess.h"
#include "layout/layout.h"
#include "search/drs_frame.h"
#include "state/session.h"

namespace tavril {

namespace {

/// The label of a table slot from a label table (blank for a slot outside the table).
const std::string& labelOfSlot(const std::array<std::string, 100>& table, std::int64_t slot) {
  static const std::string kNone;
  return slot >= 1 && slot < 100 ? table[static_cast<std::size_t>(slot)] : kNone;
}

}  // namespace

ExcessGroupForm::ExcessGroupForm(ExcessGroupTexts texts) : texts_(std::move(texts)) {
  for (std::int64_t nc = 1; nc <= kExcessMaxComponents; ++nc) {
    systemDefs_.emplace_back("2X,'SYSTEM-DEF  ',A4,2X," + std::to_string(nc) + "(A3,1X),1X,A");
  }
  for (std::int64_t n = 1; n <= kExcessMaxFractions; ++n) {
    const std::string count = std::to_string(n);
    for (bool withPressure : {false, true}) {
      headings_.emplace_back(std::string(texts_.headingStart) + (withPressure ? "'P MMHG',5X," : "") + count + "(" +
                             std::string(texts_.fractionLabel) + ")," + std::string(texts_.valueLabel));
      rows_.emplace_back("2X,A4,I4," + std::string(withPressure ? "2" : "1") + "(1X,F10.3)," + count + "(" +
                         std::string(texts_.fraction) + "),1X,F10.3,A3,A1");
    }
  }
}

bool writeExcessDataGroup(Session& s, const ExcessGroupForm& form, ExcessDataSet& current, std::int64_t k,
                          std::int64_t groupNumber) {
  const ExcessGroupTexts& texts = form.texts();
  // The system record's component count serves for the whole data group; the reader refuses a block
  // whose header says otherwise.
  const std::int64_t nc = current.record.componentCount;
  if (nc < 2 || nc > kExcessMaxComponents) return false;  // the search passes no such data set
  const std::int64_t n = nc - 1;
  const bool withPressure = texts.pressureColumn && current.record.pressure != 0.0;
  MAPCMP(s, nc, std::span<const std::int64_t>(current.record.components.data(), static_cast<std::size_t>(nc)));
  // The block is read before any line is written, so that a damaged one leaves no partial data group.
  if (readExcessDataSet(s, texts.files, k, current) != 0) return false;

  startDataGroup(s, texts.start,
                 {.dataSet = k,
                  .fractionColumns = n,
                  .kindWord = " XT ",
                  .fixedWord = withPressure ? "AT FIXED P" : "          ",
                  .reference = current.record.reference,
                  .componentCount = nc,
                  .groupNumber = groupNumber,
                  .units = withPressure ? "  PRES=MMHG" : "           "});

  std::vector<LayoutValue> values{std::string(withPressure ? "TPX " : "TX  ")};
  for (std::int64_t i = 1; i <= nc; ++i) {
    values.emplace_back(labelOfSlot(s.labels.component, s.slotMap[static_cast<std::size_t>(i)]));
  }
  values.emplace_back(std::string(texts.propertyList));
  s.scratch.write(form.systemDef(nc).format(values));

  values.clear();
  for (std::int64_t i = 1; i <= n; ++i) {
    values.emplace_back(labelOfSlot(s.labels.x, s.slotMap[static_cast<std::size_t>(i)]));
  }
  s.scratch.write(form.heading(n, withPressure).format(values));

  const Layout& row = form.row(n, withPressure);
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
    s.scratch.write(row.format(values));
  }
  return true;
}

}  // namespace tavril
