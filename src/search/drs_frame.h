// The DRS input file's frame: the file header, COMPONENTS and PROP-DATA paragraphs, and the lines that
// every data group begins with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "databank/references.h"
#include "layout/layout.h"
#include "session/labels.h"
#include "session/scratch_file.h"
#include "state/component_table.h"

namespace tavril {

struct Session;

/// Writes the DRS file header, the COMPONENTS paragraph and the PROP-DATA paragraph; the pressure (mmHg)
/// chooses the preferred vapour-pressure coefficient set.
void WRTPCD(Session& s, double pressure);

/// The two lines of a data group's start whose layouts are the databank's own.
struct DataGroupLayouts {
  /// ";" and the data set line, e.g. "';',/,'; VLE DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA
  /// AT FIXED',A4", with the fields data set number, size word, kind word and fixed-quantity word.
  Layout dataSetLine;
  /// The data group head, e.g. "'DATA-GROUP VLE',A5,/,2X,'IN-UNITS SI  TEMP=C  PRES=MMHG'", with the
  /// fields data group name and, where the layout has one, the unit text.
  Layout head;
};

/// What the start of one data group says.
struct DataGroupStart {
  std::int64_t dataSet = 0;          // data set number k
  std::int64_t fractionColumns = 0;  // chooses the size word: 1 "BINARY    ", 2 "TERNARY   ", ..., 6 and more ">6 COMP   "
  std::string_view kindWord;         // " XT ", "XYP ", ...
  std::string_view fixedWord;        // what was held fixed: " P  ", "AT FIXED P", blanks
  std::int64_t reference = 0;        // the data set's reference number
  std::int64_t componentCount = 0;   // one comment line each for slot map entries 1 to this
  std::int64_t groupNumber = 0;      // the data group's number
  std::string_view units;            // the head's unit text; empty for a head without a unit field
};

/// Writes the start of a data group into the scratch file: ";" and the data set line, the reference
/// lines of the data set ("; REF: ..." and ";      ..."), one comment line per component in the data
/// set's order (MAPCMP must have been called), and the data group head, whose name is the group
/// number by FMTINT, up to five digits, left-aligned in five characters. Returns the scratch file's
/// mark before these lines: a writer that withdraws the data group steps back to it.
ScratchFile::Mark startDataGroup(Session& s, const DataGroupLayouts& layouts, const DataGroupStart& start);

/// The two parts of startDataGroup's lines, formatted behind `out` from what the session gives for the
/// data group (its reference lines, GETREF's, and the table slot of each data set component, from the
/// slot map MAPCMP filled), for a writer that formats data groups on several threads: they read the
/// component table and the labels, which nothing changes while data groups are written.
/// ";" and the data set line:
void formatDataSetLine(std::string& out, const DataGroupLayouts& layouts, const DataGroupStart& start);
/// The reference lines, the component lines (slot i - 1 for data set component i) and the head:
void formatDataGroupHead(std::string& out, const DataGroupLayouts& layouts, const DataGroupStart& start,
                         const ReferenceLines& reference, std::span<const std::int64_t> slots,
                         const ComponentTable& table, const LabelTables& labels);

}  // namespace tavril
