#include <array>
#include <span>
#include <string>
#include <string_view>

#include "databank/pure_component.h"
#include "layout/layout.h"
#include "search/drs_frame.h"
#include "state/session.h"
#include "vle/vle.h"

namespace tavril {

namespace {

/// Adds the lines a layout writes to a piece of scratch lines so that writing the piece gives the same
/// lines as writing them alone: nothing for an empty text, and a line end after its last line.
void appendScratchLines(std::string& piece, const Layout& layout, std::span<const LayoutValue> values) {
  const std::size_t before = piece.size();
  layout.formatTo(piece, values);
  if (piece.size() > before && piece.back() != '\n') piece += '\n';
}

}  // namespace

VleLayouts BLDVLE(std::int64_t kind, std::int64_t nx) {
  VleLayouts layouts;
  const std::string n = std::to_string(nx);
  const std::string labels = nx == 3 ? "6(A4,4X)" : std::to_string(2 * nx) + "(A4,5X)";
  layouts.heading = "';',14X,'T C',7X,'P MMHG',5X," + labels;
  const std::string w = nx == 3 ? "3" : "4";
  const std::string q = kind == 5 ? "6X,A4,1X" : "(1X,F10.3)";
  const std::string value = nx == 3 ? "1X,F7.4" : "1X,F8.5";
  const std::string marker = nx == 3 ? "4X,A4" : "4X,A4,1X";
  const std::string x = (kind == 7 || kind == 8) ? marker : value;
  const std::string y = (kind == 3 || kind == 4) ? marker : value;
  layouts.row = "2X,A4,I" + w + ",(1X,F10.3)," + q + "," + n + "(" + x + ")," + n + "(" + y + "),A1";
  return layouts;
}

const std::pair<Layout, Layout>& VleLayoutCache::get(std::int64_t kind, std::int64_t nx) {
  const auto key = std::make_pair(kind, nx);
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    const VleLayouts built = BLDVLE(kind, nx);
    it = layouts_.emplace(key, std::make_pair(Layout(built.heading), Layout(built.row))).first;
  }
  return it->second;
}

const ReferenceLookup& ReferenceMemo::lookUp(Session& s, std::int64_t referenceNumber) {
  if (const auto it = sound_.find(referenceNumber); it != sound_.end()) return it->second;
  ReferenceLookup found = lookUpReference(s.files, referenceNumber);
  if (found.messages.empty()) return sound_.emplace(referenceNumber, std::move(found)).first->second;
  return others_.emplace_back(std::move(found));
}

bool prepareVleGroup(Session& s, const VleEntry& entry, std::int64_t group, VleLayoutCache& layouts,
                     ReferenceMemo& references, VleGroupJob& job) {
  const FoundEntry& e = entry.listing;
  const std::int64_t kind = e.kind;
  // Kind 6 has no temperatures; codes outside 1 to 9 have no columns.
  if (kind < 1 || kind > 9 || kind == 6) return false;
  MAPCMP(s, e.componentCount, e.components);
  // The block was read and found sound when the data set was found.
  if (!holdsVleBlock(entry.block)) return false;
  const std::int64_t nx = std::min<std::int64_t>(entry.block.i64(0) - 1, 6);
  if (nx < 1 || nx > 3) return false;
  job.entry = &entry;
  job.group = group;
  for (std::size_t i = 0; i < job.slots.size(); ++i) job.slots[i] = s.slotMap[i + 1];
  job.reference = &references.lookUp(s, entry.reference);
  job.layouts = &layouts.get(kind, nx);
  return true;
}

void formatVleGroup(VleGroupJob& job, const ComponentTable& table, const LabelTables& labels) {
  static constexpr std::array<std::string_view, 9> kKindWord{"XYP ", "XYT ", " XP ", " XT ", " XY ",
                                                             " XY ", " YP ", " YT ", "TPXY"};
  static const DataGroupLayouts kStart{
      Layout("';',/,'; VLE DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA AT FIXED',A4"),
      Layout("'DATA-GROUP VLE',A5,/,2X,'IN-UNITS SI  TEMP=C  PRES=MMHG'")};
  static const Layout kSystemDef("2X,'SYSTEM-DEF  ',A4,2X,4(A3,1X)");

  const VleEntry& entry = *job.entry;
  const FoundEntry& e = entry.listing;
  const std::int64_t kind = e.kind;
  VleBlock block;
  // prepareVleGroup found the block whole.
  if (!decodeVleBlock(entry.block, block)) {
    job.dataSetLine = ScratchFile::Lines();
    job.lines = ScratchFile::Lines();
    return;
  }
  std::string& text = job.text;
  const std::int64_t c = block.componentCount;
  const std::int64_t m = block.points;
  const std::int64_t nx = std::min<std::int64_t>(c - 1, 6);
  // The table slot of data set component i (from 1), as MAPCMP found it.
  const auto slot = [&](std::int64_t i) {
    const std::int64_t k = job.slots[static_cast<std::size_t>(i - 1)];
    return static_cast<std::size_t>(k >= 0 && k < static_cast<std::int64_t>(labels.component.size()) ? k : 0);
  };

  const bool odd = kind % 2 != 0;
  const DataGroupStart start{.dataSet = e.dataSet,
                             .fractionColumns = nx,
                             .kindWord = kKindWord[static_cast<std::size_t>(kind - 1)],
                             .fixedWord = odd ? " T  " : " P  ",
                             .reference = entry.reference,
                             .componentCount = e.componentCount,
                             .groupNumber = job.group,
                             .units = {}};  // the head has no unit field
  text.clear();
  formatDataSetLine(text, kStart, start);
  job.dataSetLine = ScratchFile::Lines(text);
  text.clear();
  formatDataGroupHead(text, kStart, start, job.reference->lines, job.slots, table, labels);

  std::vector<LayoutValue> values{std::string("TPXY")};
  for (std::int64_t i = 1; i <= c; ++i) values.emplace_back(labels.component[slot(i)]);
  appendScratchLines(text, kSystemDef, values);

  const auto& [heading, row] = *job.layouts;
  values.clear();
  for (std::int64_t j = 1; j <= nx; ++j) values.emplace_back(labels.x[slot(j)]);
  for (std::int64_t j = 1; j <= nx; ++j) values.emplace_back(labels.y[slot(j)]);
  appendScratchLines(text, heading, values);

  // The values of a row are set in place row by row: the markers and the texts stay where they are.
  const std::string marker = "*   ";
  const bool noX = kind == 7 || kind == 8;
  const bool noY = kind == 3 || kind == 4;
  std::vector<LayoutValue> rowValues{std::string("DATA"), std::int64_t{0}, 0.0};
  rowValues.emplace_back(kind == 5 ? LayoutValue(marker) : LayoutValue(0.0));
  for (std::int64_t j = 0; j < nx; ++j) rowValues.emplace_back(noX ? LayoutValue(marker) : LayoutValue(0.0));
  for (std::int64_t j = 0; j < nx; ++j) rowValues.emplace_back(noY ? LayoutValue(marker) : LayoutValue(0.0));
  rowValues.emplace_back(std::string("/"));
  const auto firstX = static_cast<std::size_t>(4);
  const auto firstY = static_cast<std::size_t>(4 + nx);
  for (std::int64_t p = 0; p < m; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    double t = 0;
    double pressure = 0;
    switch (kind) {
      case 1: case 3: case 7: t = e.fixed; pressure = block.value1[pi]; break;
      case 2: case 4: case 8: t = block.value1[pi]; pressure = e.fixed; break;
      case 5: t = e.fixed; break;
      case 9: t = block.value2[pi]; pressure = block.value1[pi]; break;  // TPXY: value 2 is the temperature
      default: break;
    }
    if (p == 1) std::get<std::string>(rowValues[0]) = "    ";
    rowValues[1] = std::int64_t{p + 1};
    rowValues[2] = t;
    if (kind != 5) rowValues[3] = pressure;
    for (std::size_t j = 0; j < static_cast<std::size_t>(nx); ++j) {
      if (!noX) rowValues[firstX + j] = block.x[pi][j];
      if (!noY) rowValues[firstY + j] = block.y[pi][j];
    }
    if (p + 1 == m) std::get<std::string>(rowValues.back()) = " ";
    appendScratchLines(text, row, rowValues);
  }
  job.lines = ScratchFile::Lines(text);
}

void WRTVLE(Session& s, VleGroupJob& job) {
  s.scratch.writeOwned(std::move(job.dataSetLine));
  s.console.write(job.reference->messages);
  s.scratch.writeOwned(std::move(job.lines));
}

}  // namespace tavril
