#include <array>
#include <string>
#include <vector>

#include "databank/pure_component.h"
#include "layout/layout.h"
#include "lle/lle.h"
#include "search/drs_frame.h"
#include "state/session.h"

namespace tavril {

namespace {

/// Which of a row's two column groups hold amounts; the other one holds placeholders.
enum class RowForm { amountsThenPlaceholders = 0, placeholdersThenAmounts = 1, amountsThenAmounts = 2 };

/// One data row of a point: the phases shown in column groups A and B (1 to 3; 0 for placeholders).
struct RowPhases {
  int a = 0;
  int b = 0;
};

/// The rows of a point by its phase mask (1 to 7).
std::vector<RowPhases> rowsOfMask(std::int64_t mask) {
  switch (mask) {
    case 1: return {{1, 0}};
    case 2: return {{0, 2}};
    case 3: return {{1, 2}};
    case 4: return {{0, 3}};
    case 5: return {{1, 3}};
    case 6: return {{3, 2}};
    case 7: return {{1, 2}, {1, 3}, {3, 2}};
    default: return {};
  }
}

/// Layouts of the heading and the rows, by amounts per phase c (1 to 3) and fixed pressure; parsed once.
class LleLayouts {
 public:
  static const LleLayouts& get() {
    static const LleLayouts layouts;
    return layouts;
  }
  const Layout& heading(std::int64_t c, bool fixedPressure) const {
    return headings_[index(c, fixedPressure)];
  }
  const Layout& row(std::int64_t c, bool fixedPressure, RowForm form) const {
    return rows_[3 * index(c, fixedPressure) + static_cast<std::size_t>(form)];
  }
  /// SYSTEM-DEF line for nc components (2 to 4).
  const Layout& systemDef(std::int64_t nc) const { return systemDefs_[static_cast<std::size_t>(nc - 2)]; }

 private:
  LleLayouts() {
    for (std::int64_t c = 1; c <= 3; ++c) {
      for (bool fixed : {false, true}) {
        const bool narrow = c == 3;
        const std::string n = std::to_string(c);
        headings_.emplace_back("';',14X,'T C'," + std::string(narrow ? "5X" : "7X") +
                               (fixed ? ",'P KPA ',5X" : "") + "," + std::to_string(2 * c) + "(A5," +
                               (narrow ? "3X" : "4X") + ")");
        const std::string amount = narrow ? "1X,F7.3" : "1X,F8.4";
        const std::string placeholder = narrow ? "3X,' *  ',1X" : "4X,' *  ',1X";
        const std::string head =
            std::string("2X,A4,") + (narrow ? "I3" : "I4") + ",1X,F10.3" + (fixed ? ",1X,F10.3" : "");
        const std::string amounts = n + "(" + amount + ")";
        const std::string placeholders = n + "(" + placeholder + ")";
        rows_.emplace_back(head + "," + amounts + "," + placeholders + ",A1");
        rows_.emplace_back(head + "," + placeholders + "," + amounts + ",A1");
        rows_.emplace_back(head + "," + amounts + "," + amounts + ",A1");
      }
    }
    for (std::int64_t nc = 2; nc <= kLleMaxComponents; ++nc) {
      systemDefs_.emplace_back("2X,'SYSTEM-DEF  ',A4,2X," + std::to_string(nc) +
                               "(A3,1X),1X,'COMPOSITION=MOLE-PERCENT'");
    }
  }
  static std::size_t index(std::int64_t c, bool fixedPressure) {
    return static_cast<std::size_t>(2 * (c - 1) + (fixedPressure ? 1 : 0));
  }

  std::vector<Layout> headings_;
  std::vector<Layout> rows_;
  std::vector<Layout> systemDefs_;
};

/// A data row to be written: the point and the phases of its two column groups.
struct PlannedRow {
  std::size_t point = 0;
  RowPhases phases;
};

}  // namespace

bool WRTLLE(Session& s, const LleEntry& entry, std::int64_t dataGroup,
            double minTemperature, double maxTemperature, LleBlock& block) {
  const FoundEntry& e = entry.listing;
  const std::int64_t nc = e.componentCount;
  const std::int64_t c = nc - 1;  // amounts written per phase
  if (c < 1 || c > kLleMaxComponents - 1) return false;
  const bool fixedPressure = entry.pressure != 0.0;
  MAPCMP(s, nc, e.components);
  if (GETLLE(s, e.dataSet, nc, block) != 0) return false;

  static const DataGroupLayouts kStart{
      Layout("';',/,'; LLE DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA ',A10"),
      Layout("'DATA-GROUP LLE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")};
  const LleLayouts& layouts = LleLayouts::get();
  auto slotOf = [&](std::int64_t i) { return static_cast<std::size_t>(s.slotMap[static_cast<std::size_t>(i)]); };

  const ScratchFile::Mark groupStart = startDataGroup(s, kStart,
                                                      {.dataSet = e.dataSet,
                                                       .fractionColumns = c,
                                                       .kindWord = " XT ",
                                                       .fixedWord = fixedPressure ? "AT FIXED P" : "          ",
                                                       .reference = entry.reference,
                                                       .componentCount = nc,
                                                       .groupNumber = dataGroup,
                                                       .units = fixedPressure ? "  PRES=KPA " : "           "});
  std::vector<LayoutValue> values{std::string(fixedPressure ? "TPXX" : "TXX ")};
  for (std::int64_t i = 1; i <= nc; ++i) values.emplace_back(s.labels.component[slotOf(i)]);
  s.scratch.write(layouts.systemDef(nc).format(values));
  values.clear();
  for (std::int64_t i = 1; i <= c; ++i) values.emplace_back(s.labels.phase1[slotOf(i)]);
  for (std::int64_t i = 1; i <= c; ++i) values.emplace_back(s.labels.phase2[slotOf(i)]);
  s.scratch.write(layouts.heading(c, fixedPressure).format(values));

  // The rows are planned first, so that "DATA" goes on the first row written and the end mark "/" on
  // every row but the last one written, whichever points are left out.
  std::vector<PlannedRow> planned;
  for (std::int64_t p = 0; p < block.points; ++p) {
    const LlePoint& point = block.point[static_cast<std::size_t>(p)];
    if (!(minTemperature <= point.temperature && point.temperature <= maxTemperature)) continue;
    // A mask that names no phase the rows can show, or a phase the block holds no amounts for, is not
    // written: its columns would show zeros as if they were measured.
    if (!isWritablePhaseMask(point.mask, block.phaseSlots)) continue;
    for (const RowPhases& r : rowsOfMask(point.mask)) planned.push_back({static_cast<std::size_t>(p), r});
  }
  if (planned.empty()) {
    s.scratch.stepBackTo(groupStart);
    return false;
  }

  for (std::size_t r = 0; r < planned.size(); ++r) {
    const LlePoint& point = block.point[planned[r].point];
    const RowPhases phases = planned[r].phases;
    values.clear();
    values.emplace_back(std::string(r == 0 ? "DATA" : "    "));
    values.emplace_back(static_cast<std::int64_t>(r + 1));
    values.emplace_back(point.temperature);
    if (fixedPressure) values.emplace_back(entry.pressure);
    for (int phase : {phases.a, phases.b}) {
      if (phase == 0) continue;
      const auto& amounts = point.amounts[static_cast<std::size_t>(phase - 1)];
      for (std::int64_t j = 0; j < c; ++j) values.emplace_back(amounts[static_cast<std::size_t>(j)]);
    }
    values.emplace_back(std::string(r + 1 < planned.size() ? "/" : " "));
    const RowForm form = phases.a == 0   ? RowForm::placeholdersThenAmounts
                         : phases.b == 0 ? RowForm::amountsThenPlaceholders
                                         : RowForm::amountsThenAmounts;
    s.scratch.write(layouts.row(c, fixedPressure, form).format(values));
  }
  return true;
}

}  // namespace tavril
