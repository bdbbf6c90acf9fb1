// The DRS input file's frame: file header, COMPONENTS paragraph, PROP-DATA paragraph, and the reference
// and component comment lines that open every data group.
#include "search/drs_frame.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "databank/references.h"
#include "layout/layout.h"
#include "layout/text.h"
#include "state/session.h"

namespace tavril {

namespace {

/// 273.15 as the 4-byte real 273.149994: the PLXANT temperature limits (degC) are shifted by it into kelvin.
constexpr double kKelvinOffset = 273.1499938964844;
/// ln 10: turns log10-based vapour-pressure coefficients into natural-log ones.
constexpr double kLn10 = 2.30258509;
/// Pressure (mmHg) from which the second coefficient set is preferred.
constexpr double kSetTwoPressure = 760.0;

void writeHeader(Session& s) {
  static const Layout kHeader(
      "'DRS',/,';',/,';  KELVORA DATA REGRESSION SYSTEM INPUT FILE CREATED BY',/,"
      "';     KELVORA DORTMUND DATABANK INTERFACE (TAVRIL)',/,';',/,';     CREATION DATE: ',A8,/,"
      "';              TIME: ',A12,/,';',/,';     FOR THE FOLLOWING COMPONENTS:',/,';'");
  writeDrs(s, kHeader.format({s.support.date, s.support.time}));
}

/// The session's components three to a line.
void writeComponents(Session& s) {
  static const Layout kLine("A12,3(A3,1X,A16,A2)");
  const std::int64_t count = s.table.count;
  for (std::int64_t first = 1; first <= count; first += 3) {
    std::vector<LayoutValue> values{std::string(first == 1 ? "COMPONENTS  " : "            ")};
    for (std::int64_t k = first; k < first + 3; ++k) {
      if (k <= count) {
        values.emplace_back(s.labels.component[static_cast<std::size_t>(k)]);
        values.emplace_back(s.table.slot(k).alias);
        values.emplace_back(std::string(k == count ? "  " : "/ "));
      } else {
        // The places after the last component are blank.
        values.emplace_back(std::string(3, ' '));
        values.emplace_back(std::string(16, ' '));
        values.emplace_back(std::string(2, ' '));
      }
    }
    writeDrs(s, kLine.format(values));
  }
}

/// A component gets a PROP-DATA block when its number column is 0 or below -1.
bool needsBlock(const ComponentSlot& slot) { return slot.numberColumn == 0 || slot.numberColumn < -1; }

struct Property {
  const char* name;
  double value;
};

/// The properties of a component that are available, in the paragraph's order.
std::vector<Property> availableProperties(const PureComponentRecord& p) {
  const std::array<Property, 8> all{{{"MW", p.mw},
                                     {"TC", p.tc},
                                     {"PC", p.pc * 101325.0},
                                     {"VC", p.vc * 0.001},
                                     {"OMEGA", p.omega},
                                     {"MUP", p.mup},
                                     {"GMUQR", p.gmuqr},
                                     {"GMUQQ", p.gmuqq}}};
  std::vector<Property> available;
  for (const Property& property : all) {
    const std::string_view name(property.name);
    // OMEGA and MUP may be 0 or negative; they are missing only at -1 and below.
    const double limit = name == "OMEGA" || name == "MUP" ? -1.0 : 0.0;
    if (property.value > limit) available.push_back(property);
  }
  return available;
}

/// PROP-LIST and PVAL lines, four properties to a line.
void writePropertyLines(Session& s, const std::string& label, const std::vector<Property>& properties) {
  static const Layout kNames("4X,'PROP-LIST',4X,4A14");
  static const Layout kValues("7X,'PVAL  ',A3,1X,4(E12.6,A2)");
  for (std::size_t first = 0; first < properties.size(); first += 4) {
    std::vector<LayoutValue> names;
    std::vector<LayoutValue> values{label};
    for (std::size_t i = first; i < first + 4 && i < properties.size(); ++i) {
      const bool lastOfLine = i == first + 3 || i + 1 == properties.size();
      const std::string separator = lastOfLine ? "  " : "/ ";
      std::string name = properties[i].name;
      name.resize(6, ' ');
      names.emplace_back("  " + name + "    " + separator);
      values.emplace_back(properties[i].value);
      values.emplace_back(separator);
    }
    writeDrs(s, kNames.format(names));
    writeDrs(s, kValues.format(values));
  }
}

/// Writes the PLXANT entry of the coefficient set the pressure prefers; false when that set has none.
bool writeVaporPressure(Session& s, const std::string& label, const PureComponentRecord& p, double pressure) {
  static const Layout kHead("'; ',/,'    IN-UNITS TEMP=C PRES=TORR',/,'    PROP-LIST      PLXANT'");
  static const Layout kValues("7X,'PVAL  ',A3,1X,4(E13.7,1X),2(A1,/,17X,4(E12.6,2X))");
  const bool setOneFirst = pressure < kSetTwoPressure;
  const bool useSetOne = setOneFirst ? p.vaporPressure1[0] > 0 : !(p.vaporPressure2[0] > 0);
  const std::array<double, 3>& abc = useSetOne ? p.vaporPressure1 : p.vaporPressure2;
  const std::array<std::int64_t, 2>& range = useSetOne ? p.vaporRange1 : p.vaporRange2;
  if (!(abc[0] > 0)) return false;
  const std::string amp = "&";
  writeDrs(s, kHead.format());
  writeDrs(s, kValues.format({label, kLn10 * abc[0], -kLn10 * abc[1], abc[2], 0.0, amp, 0.0, 0.0, 0.0,
                              static_cast<double>(range[0]) + kKelvinOffset, amp,
                              static_cast<double>(range[1]) + kKelvinOffset}));
  return true;
}

void writePropData(Session& s, double pressure) {
  bool anyZero = false;
  for (std::int64_t k = 1; k <= s.table.count; ++k) anyZero = anyZero || s.table.slot(k).numberColumn == 0;
  if (!anyZero) return;
  static const Layout kHead("';',/,'PROP-DATA',/,'    IN-UNITS SI'");
  static const Layout kUnits("'    IN-UNITS SI'");
  static const Layout kClose("'; '");
  writeDrs(s, kHead.format());
  bool first = true;
  bool previousHadVaporPressure = false;
  for (std::int64_t k = 1; k <= s.table.count; ++k) {
    const ComponentSlot& slot = s.table.slot(k);
    if (!needsBlock(slot)) continue;
    if (first || previousHadVaporPressure) writeDrs(s, kUnits.format());
    first = false;
    const std::string& label = s.labels.component[static_cast<std::size_t>(k)];
    writePropertyLines(s, label, availableProperties(slot.pure));
    previousHadVaporPressure = writeVaporPressure(s, label, slot.pure, pressure);
    writeDrs(s, kClose.format());
  }
}

}  // namespace

void WRTPCD(Session& s, double pressure) {
  writeHeader(s);
  writeComponents(s);
  writePropData(s, pressure);
}

namespace {

/// The size word of a data set line by its number of mole-fraction columns.
std::string sizeWordOf(std::int64_t fractionColumns) {
  static const std::array<std::string, 6> kWords{"BINARY    ", "TERNARY   ", "QUATERNARY",
                                                 "5 COMP    ", "6 COMP    ", ">6 COMP   "};
  return kWords[static_cast<std::size_t>(std::clamp<std::int64_t>(fractionColumns, 1, 6) - 1)];
}

}  // namespace

void formatDataSetLine(std::string& out, const DataGroupLayouts& layouts, const DataGroupStart& start) {
  const std::array<LayoutValue, 4> values{start.dataSet, sizeWordOf(start.fractionColumns),
                                          std::string(start.kindWord), std::string(start.fixedWord)};
  layouts.dataSetLine.formatTo(out, values);
}

void formatDataGroupHead(std::string& out, const DataGroupLayouts& layouts, const DataGroupStart& start,
                         const ReferenceLines& reference, std::span<const std::int64_t> slots,
                         const ComponentTable& table, const LabelTables& labels) {
  static const Layout kReference("'; REF: ',A73,/,';',6X,A73");
  static const Layout kComponent("';   ',A3,' =',I4,1X,A16,1X,A48");
  const std::array<LayoutValue, 2> referenceValues{reference[0], reference[1]};
  kReference.formatTo(out, referenceValues);
  const std::int64_t components = std::clamp<std::int64_t>(start.componentCount, 0, 100);
  for (std::size_t i = 0; i < static_cast<std::size_t>(components) && i < slots.size(); ++i) {
    std::int64_t slotNumber = slots[i];
    // A component in no slot (the searches pass none) is written as the empty slot 0.
    if (slotNumber < 1 || slotNumber > table.count) slotNumber = 0;
    const ComponentSlot& slot = table.slot(slotNumber);
    const std::array<LayoutValue, 4> values{labels.component[static_cast<std::size_t>(slotNumber)], slot.number,
                                            slot.alias, slot.name};
    kComponent.formatTo(out, values);
  }
  std::string groupName(5, ' ');
  FMTINT(start.groupNumber, groupName, 5);
  if (start.units.empty()) {
    const std::array<LayoutValue, 1> values{groupName};
    layouts.head.formatTo(out, values);
  } else {
    const std::array<LayoutValue, 2> values{groupName, std::string(start.units)};
    layouts.head.formatTo(out, values);
  }
}

ScratchFile::Mark startDataGroup(Session& s, const DataGroupLayouts& layouts, const DataGroupStart& start) {
  const ScratchFile::Mark before = s.scratch.mark();
  std::string text;
  formatDataSetLine(text, layouts, start);
  s.scratch.write(text);
  const ReferenceLines reference = GETREF(s.files, s.console, start.reference);
  text.clear();
  formatDataGroupHead(text, layouts, start, reference, std::span<const std::int64_t>(s.slotMap).subspan(1), s.table,
                      s.labels);
  s.scratch.write(text);
  return before;
}

}  // namespace tavril
