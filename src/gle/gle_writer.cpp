// GLE data group writer: comment lines, DATA-GROUP head, SYSTEM-DEF, heading, one row per kept point and
// the STD-DEV line.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "databank/pure_component.h"
#include "gle/gle.h"
#include "layout/layout.h"
#include "search/drs_frame.h"
#include "state/session.h"

namespace tavril {

namespace {

/// "n(group)" for n above 0, nothing for 0; with a trailing comma when something is written.
std::string repeated(std::int64_t n, const std::string& group) {
  return n > 0 ? std::to_string(n) + "(" + group + ")," : std::string();
}

/// How a data group is laid out.
enum class WriterMode { henryWithoutPressure = 1, henry = 2, tpxy = 3, tpxyWithoutPressure = 4 };

}  // namespace

GleLayouts BLDFMT(std::int64_t n, bool pressurePresent, bool henryForm, std::int64_t setCount) {
  const std::string digit = std::to_string(n);
  GleLayouts layouts;
  layouts.heading = "';',11X,'T C',6X,";
  if (pressurePresent) layouts.heading += "'P MMHG',5X,";
  layouts.heading += digit + "(1X,A4,5X),";
  layouts.heading += henryForm ? "A7,4X," + digit + "(A7,1X)" : digit + "(A4,4X)";

  layouts.row = "2X,A4,I3,1X,F7.2,";
  if (pressurePresent) layouts.row += "1X,F10.2,";
  // Mole fractions that the conversion does not give print as a "*" at the right of their field.
  const std::int64_t set = std::clamp<std::int64_t>(setCount, 0, n);
  layouts.row += repeated(set, "1X,F9.7") + repeated(n - set, "1X,A9");
  if (henryForm) layouts.row += "1X,F12.2,";
  layouts.row += digit + "(4X,'*',3X),A1";
  return layouts;
}

bool WRTGLE(Session& s, const BankConstantTable& constants, GleDataSet& current, std::int64_t k,
            std::int64_t dataGroup, std::span<const bool> excluded) {
  GleSystemRecord& r = current.record;
  const std::int64_t nc = r.componentCount;
  const std::int64_t points = std::min<std::int64_t>(r.points, static_cast<std::int64_t>(excluded.size()));
  const std::int64_t kindOfData = r.kind / 10;
  const std::int64_t v = r.kind % 10;
  const std::int64_t n = std::min<std::int64_t>(nc - 1, 6);
  std::int64_t kept = 0;
  for (std::int64_t i = 0; i < points; ++i) {
    if (!excluded[static_cast<std::size_t>(i)]) ++kept;
  }
  // The search refuses data sets beyond these limits before they get here.
  if (n < 1 || n > kGleMaxComponents - 1 || kindOfData < 1 || kindOfData > 5 || kept < 1) return false;

  const bool fixedPressure = kindOfData == 1 || kindOfData == 2;
  const bool partialPressure = kindOfData != 2 && kindOfData != 4;
  const bool henryData = r.quantity == 20 || r.quantity == 21 || r.quantity == 22;
  const bool henryForm = (kindOfData == 2 || kindOfData == 4) ? henryData : v != 6;
  bool pressurePresent = false;
  if (fixedPressure) {
    pressurePresent = r.fixed > 0;
  } else {
    for (std::int64_t i = 0; i < points; ++i) {
      if (!excluded[static_cast<std::size_t>(i)] && current.x[static_cast<std::size_t>(i)] > 0) pressurePresent = true;
    }
  }
  WriterMode mode;
  if (henryForm) mode = pressurePresent ? WriterMode::henry : WriterMode::henryWithoutPressure;
  else mode = pressurePresent ? WriterMode::tpxy : WriterMode::tpxyWithoutPressure;
  if (mode == WriterMode::tpxyWithoutPressure) {
    // A TPXY data group needs a pressure per point: there is none to give.
    static const Layout kNotWritten("1X,'* GLE DATA SET ',I5,' NOT WRITTEN: NO PRESSURE FOR ITS TPXY FORM'");
    s.console.write(kNotWritten, {k});
    return false;
  }

  // The fixed value in mmHg or degC, then temperature and pressure of every point.
  if (fixedPressure) r.fixed = CNVPRS(r.fixed, r.pressureUnit) / kMmHgToPa;
  else r.fixed = CNVTMP(r.fixed, r.temperatureUnit) - kGleCelsiusZero;
  std::array<double, kGleMaxPoints> t{};
  std::array<double, kGleMaxPoints> p{};
  for (std::int64_t i = 0; i < points; ++i) {
    const auto pi = static_cast<std::size_t>(i);
    if (fixedPressure) {
      t[pi] = CNVTMP(current.x[pi], r.temperatureUnit) - kGleCelsiusZero;
      p[pi] = r.fixed;
    } else {
      p[pi] = CNVPRS(current.x[pi], r.pressureUnit) / kMmHgToPa;
      t[pi] = r.fixed;
    }
  }

  static constexpr std::array<std::string_view, 5> kConstant{"PARTIAL P ", "P         ", "T         ",
                                                             "T         ", "T         "};
  static const DataGroupLayouts kStart{
      Layout("';',/,'; GLE DATA:  DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA AT FIXED ',A10"),
      Layout("'DATA-GROUP  GLE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")};

  startDataGroup(s, kStart,
                 {.dataSet = k,
                  .fractionColumns = n,
                  .kindWord = fixedPressure ? " XT " : " XP ",
                  .fixedWord = kConstant[static_cast<std::size_t>(kindOfData - 1)],
                  .reference = r.reference,
                  .componentCount = nc,
                  .groupNumber = dataGroup,
                  .units = "  PRES=MMHG"});

  auto slot = [&](std::int64_t j) { return static_cast<std::size_t>(s.slotMap[static_cast<std::size_t>(j)]); };
  const Layout systemDef("2X,A,A,2X," + std::to_string(nc) + "(A,1X),1X,A");
  std::vector<LayoutValue> values;
  values.emplace_back(std::string("SYSTEM-DEF  "));
  values.emplace_back(std::string(mode == WriterMode::henryWithoutPressure ? "TX  "
                                  : mode == WriterMode::henry            ? "TPX "
                                                                          : "TPXY"));
  for (std::int64_t j = 1; j <= nc; ++j) values.emplace_back(s.labels.component[slot(j)]);
  values.emplace_back(std::string(henryForm ? "PROP-LIST = HNRYMX" : std::string(18, ' ')));
  s.scratch.write(systemDef.format(values));

  // Mole fractions the conversion sets: x(1) always, x(2) for variant digits 4, 5, 6, 8 and 9.
  const std::int64_t setCount = fractionsGiven(v, nc);
  const GleLayouts layouts = BLDFMT(n, pressurePresent, henryForm, setCount);
  const Layout heading(layouts.heading);
  const Layout row(layouts.row);
  values.clear();
  for (std::int64_t j = 1; j <= n; ++j) values.emplace_back(s.labels.x[slot(j)]);
  if (henryForm) {
    for (std::int64_t j = 1; j <= nc; ++j) values.emplace_back(s.labels.henry[slot(j)]);
  } else {
    for (std::int64_t j = 1; j <= n; ++j) values.emplace_back(s.labels.y[slot(j)]);
  }
  s.scratch.write(heading.format(values));

  std::int64_t rowNumber = 0;
  for (std::int64_t i = 0; i < points; ++i) {
    const auto pi = static_cast<std::size_t>(i);
    if (excluded[pi]) continue;
    ++rowNumber;
    GlePoint point = CNVGLE(s, constants, current, i, p[pi], t[pi]);
    if (mode == WriterMode::henryWithoutPressure) point.x[0] = std::max(point.x[0], 1.0000000116860974e-07);
    values.clear();
    values.emplace_back(std::string(rowNumber == 1 ? "DATA" : "    "));
    values.emplace_back(rowNumber);
    values.emplace_back(t[pi]);
    if (pressurePresent) values.emplace_back(p[pi]);
    for (std::int64_t j = 0; j < n; ++j) {
      if (j < setCount) values.emplace_back(point.x[static_cast<std::size_t>(j)]);
      else values.emplace_back(std::string("*"));
    }
    if (henryForm) values.emplace_back(point.henry);
    values.emplace_back(std::string(rowNumber < kept ? "/" : " "));
    s.scratch.write(row.format(values));
  }

  if (partialPressure && (mode == WriterMode::henry || mode == WriterMode::tpxy)) {
    const std::string digit = std::to_string(n);
    const Layout stdDev("'  STD-DEV 1  0.1',8X,'1.0 '," + digit + "(6X,'0.1'),3X,A9," + digit + "(6X,'*',1X)");
    s.scratch.write(stdDev.format({std::string(mode == WriterMode::henry ? "   -1.0  " : "         ")}));
  }
  return true;
}

}  // namespace tavril
