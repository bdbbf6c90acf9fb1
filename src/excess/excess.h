// What the HE (excess enthalpy) and CPE (excess heat capacity) databanks share. Both hold isothermal
// data sets of a liquid mixture in one layout: a 128-byte system record (NC, a reserved integer, the
// point count, the reference number, the temperature, a pressure field, the kind code and the DDB
// numbers) and a data block of NC, a reserved integer, NPTS and a 4-byte reference number, followed per
// point by NC - 1 mole fractions and the excess value as 4-byte reals. Both write one form of data
// group, rows of temperature, mole fractions and the excess value; the CPE form may have a pressure
// column. What each databank names differently is a table in its own folder (ExcessGroupTexts).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "databank/bytes.h"
#include "layout/layout.h"
#include "search/drs_frame.h"
#include "search/found_list.h"

namespace tavril {

struct Session;

/// Most components an HE or CPE data set may have: four stored mole fractions per point.
inline constexpr std::int64_t kExcessMaxComponents = 5;
inline constexpr std::int64_t kExcessMaxFractions = kExcessMaxComponents - 1;
/// Most points the readers keep per data set.
inline constexpr std::int64_t kExcessMaxPoints = 150;
/// Records of the data file read for one block (only records that exist).
inline constexpr int kExcessBlockRecords = 11;
/// The 4-byte real 1.0E38, the "no bound" value of the temperature tests and WRTPCD's pressure.
inline constexpr double kFloatOneE38 = 9.999999680285692e37;

/// The values of an HE or CPE system record.
struct ExcessSystemRecord {
  std::int64_t componentCount = 0;  // NC
  std::int64_t reserved = 0;
  std::int64_t points = 0;          // the system record's point count (the listing shows it)
  std::int64_t reference = 0;
  double temperature = 0;           // degC
  double pressure = 0;              // HE: not used; CPE: mmHg, 0 when the data set states none
  std::int64_t kind = 0;
  std::array<std::int64_t, kMaxEntryComponents> components{};  // DDB numbers in the data set's order
};

/// Decodes a system record; DDB numbers are taken for at most kMaxEntryComponents components.
ExcessSystemRecord decodeExcessSystemRecord(Bytes record);

/// The current data set of a search: the system-record values and, once its block is read, the
/// points of the block (record.points then holds the block's NPTS).
struct ExcessDataSet {
  ExcessSystemRecord record;
  std::array<std::array<double, kExcessMaxFractions>, kExcessMaxPoints> x{};  // x(i, 1 .. NC-1)
  std::array<double, kExcessMaxPoints> value{};  // the excess value of point i
};

/// The files a reader reads from and how it reports.
struct ExcessFiles {
  std::string_view bankName;  // "HE" or "CPE" (the SKIPPED line)
  std::int64_t typeCode;      // type code the pointer and data file slots must hold
  std::string_view stopText;  // stop text when they do not
};

/// True when the system record is within what the program holds (2 to 5 components, 0 to 150 points);
/// otherwise writes the databank's SKIPPED line for data set k and returns false.
bool withinExcessLimits(Session& s, std::string_view bankName, std::int64_t k, const ExcessSystemRecord& record);

/// True when neither temperature bound is in force (maximum at least the 4-byte real 1.0E38, minimum
/// at most the 4-byte real -273.15): every data set then passes without a comparison.
bool noTemperatureBound(double tmax, double tmin);

/// Reads the block of data set k into `current` (GETHE and GETCPE). Stops the program with the stop
/// text when the pointer and data files are not both open for the databank. Status -1 when k is not
/// below the count or its word pointer is 0 (nothing changed), and also when the block is damaged: a
/// header too short for the records read, a component count other than the system record's
/// (current.record.componentCount), a point count outside 1 to 150, or points that reach past the
/// records read; the SKIPPED line is then written and `current` is left unchanged. Status 0: NC, the
/// reserved integer, NPTS (record.points) and the points come from the block, and the low four bytes
/// of the reference number are replaced by the header's 4-byte reference number.
std::int16_t readExcessDataSet(Session& s, const ExcessFiles& files, std::int64_t k, ExcessDataSet& current);

/// The found-list entry columns the listing reads, from a system record.
FoundEntry listingEntryOf(std::int64_t k, const ExcessSystemRecord& record, double fixedValue);

/// What the HE and CPE searches share: the two temperature bounds, the data set being looked at, and
/// the steps of the search frame that are the same for both.
struct ExcessBankBase {
  struct Entry {
    FoundEntry listing;
    ExcessSystemRecord record;
  };

  double tmax = 0;
  double tmin = 0;
  ExcessDataSet current;

  /// Asks the maximum and the minimum temperature; `noMaximum` is the maximum when none is given.
  void askTemperatureBounds(Session& s, double noMaximum);
  /// Neither databank asks for a pressure: the pure-component paragraph gets the 4-byte real 1.0E38.
  double pcdPressure() const;
  void prepare(Session&) {}
  void decode(Bytes record, std::int64_t& componentCount, std::span<std::int64_t, kMaxEntryComponents> ddb);

  /// The found-list entry of the current data set, data set k; `fixedValue` is the listing's fixed column.
  Entry entryOf(std::int64_t k, double fixedValue) const {
    return {listingEntryOf(k, current.record, fixedValue), current.record};
  }
  /// Makes a found-list entry's data set the current one again, for writing it.
  ExcessDataSet& currentOf(const Entry& entry) {
    current.record = entry.record;
    return current;
  }
};

/// A data group writer of the HE or CPE databank (WRTHE, WRTCPE): data set k, its system-record values
/// in the current data set, as data group `groupNumber`.
using ExcessWriter = bool (*)(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber);

/// The search base of a databank with its writer: the frame's write step is the same for both.
template <ExcessWriter Write>
struct ExcessBank : ExcessBankBase {
  bool write(Session& s, const Entry& entry, std::int64_t group) {
    return Write(s, currentOf(entry), entry.listing.dataSet, group);
  }
};

/// The texts and layout pieces in which the HE and CPE data groups differ.
struct ExcessGroupTexts {
  ExcessFiles files;
  DataGroupLayouts start;           // the data set line and the data group head
  std::string_view propertyList;    // the SYSTEM-DEF line's last field, e.g. "PROP-LIST = HLXS"
  std::string_view headingStart;    // the heading up to its mole-fraction labels, e.g. "';',15X,'T C',6X,"
  std::string_view fractionLabel;   // one mole-fraction label of the heading, e.g. "A4,5X"
  std::string_view valueLabel;      // the heading's last field, e.g. "'HLXS J/KMOL'"
  std::string_view fraction;        // one mole fraction of a row, e.g. "1X,F8.4"
  bool pressureColumn = false;      // a data set with a pressure gets a pressure column
};

/// The layouts of one databank's data groups, parsed once from its texts.
class ExcessGroupForm {
 public:
  explicit ExcessGroupForm(ExcessGroupTexts texts);

  const ExcessGroupTexts& texts() const { return texts_; }
  /// The SYSTEM-DEF line for nc components (1 to kExcessMaxComponents).
  const Layout& systemDef(std::int64_t nc) const { return systemDefs_[static_cast<std::size_t>(nc - 1)]; }
  /// The heading and the row for n mole fractions (1 to kExcessMaxFractions), with or without the
  /// pressure column.
  const Layout& heading(std::int64_t n, bool withPressure) const { return headings_[index(n, withPressure)]; }
  const Layout& row(std::int64_t n, bool withPressure) const { return rows_[index(n, withPressure)]; }

 private:
  static std::size_t index(std::int64_t n, bool withPressure) {
    return static_cast<std::size_t>(2 * (n - 1) + (withPressure ? 1 : 0));
  }

  ExcessGroupTexts texts_;
  std::vector<Layout> systemDefs_;
  std::vector<Layout> headings_;
  std::vector<Layout> rows_;
};

/// Writes data set k as data group `groupNumber` into the scratch file (WRTHE and WRTCPE). `current`
/// holds the data set's system-record values; its block is read first, so that a damaged one leaves no
/// partial data group. False, with nothing written, when the block cannot be read.
bool writeExcessDataGroup(Session& s, const ExcessGroupForm& form, ExcessDataSet& current, std::int64_t k,
                          std::int64_t groupNumber);

}  // namespace tavril
