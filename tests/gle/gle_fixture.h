// Helpers for the GLE whole-session tests: a small databank source, the slices of the console and the
// DRS input file that a GLE search writes, and the fixed texts of the listing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {

/// Components of the GLE tests. The component property file holds water (TC 647.0 K, so that 373.85 degC
/// is its critical temperature exactly), ethanol, carbon dioxide and benzene (PC missing, ZRA given);
/// methanol is only in the DDB, without a critical volume.
inline const std::string kGleComponents = R"(components:
  - {ddb: 1, alias: WATER, formula: H2O, cas: 7732-18-5, name: WATER, mw: 18.015, tc: 647.14, pc: 217.596842, vc: 56,
     property: {mw: 18.015, tc: 647.0, pc: 22048000, vc: 0.056, zc: 0.2295}}
  - {ddb: 2, alias: ETHANOL, formula: C2H6O, cas: 64-17-5, name: ETHANOL, mw: 46.069, tc: 514, pc: 60.566, vc: 168,
     property: {mw: 46.069, tc: 514, pc: 6137000, vc: 0.168, zc: 0.2413}}
  - {ddb: 3, alias: CARBON-DIOXIDE, formula: CO2, cas: 124-38-9, name: CARBON DIOXIDE, mw: 44.01, tc: 304.2,
     pc: 72.79546, vc: 94, property: {mw: 44.01, tc: 304.2, pc: 7376000, vc: 0.094, zc: 0.2741}}
  - {ddb: 4, alias: BENZENE, formula: C6H6, cas: 71-43-2, name: BENZENE, mw: 78.114, tc: 562.05, pc: 48.309894, vc: 256,
     property: {mw: 78.114, tc: 562.05, pc: ~, vc: 0.256, zra: 0.2698}}
  - {ddb: 5, alias: METHANOL, formula: CH4O, cas: 67-56-1, name: METHANOL, mw: 32.042, tc: 512.5, pc: 79.782877, vc: 0}
journals:
  - {number: 1, name: "J. TEST."}
gle:
  references:
    - {number: 1, journal: 1, text: "TEST A.@ 1 (2000) 1-2"}
  datasets:
)";

/// The console text of search number n (from 1) of the session: from its first bound prompt to the end of
/// its summary.
inline std::string searchConsole(const std::string& output, int n) {
  std::size_t start = std::string::npos;
  std::size_t from = 0;
  for (int i = 0; i < n; ++i) {
    start = output.find(" MAXIMUM PRESSURE (MM HG)", from);
    if (start == std::string::npos) return "(search " + std::to_string(n) + " not found)\n" + output;
    from = start + 1;
  }
  const std::string end = " DATA SET(S) WRITTEN TO FILE.\n";
  const std::size_t stop = output.find(end, start);
  if (stop == std::string::npos) return "(no summary)\n" + output.substr(start);
  return output.substr(start, stop + end.size() - start);
}

/// The DRS input file from the first GLE separator to the trailer.
inline std::string drsGleSlice(const std::string& drs) {
  const std::size_t start = drs.find(";\n;--------------------- GLE DATA");
  if (start == std::string::npos) return "(no GLE separator)\n" + drs;
  const std::size_t stop = drs.find(";\nIN-UNITS  SI  TEMP=C  PRES=MMHG", start);
  return drs.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

/// "TOTAL OF n GLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED" with its empty line.
inline std::string listingTotal(int found) {
  std::string n = std::to_string(found);
  return "\n TOTAL OF " + std::string(5 - n.size(), ' ') + n + " GLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n";
}

/// A group's head: its size, its components (already laid out) and the GLE heading.
inline std::string groupHead(int size, const std::vector<std::string>& componentLines) {
  std::string n = std::to_string(size);
  std::string text = "\n THERE ARE" + std::string(4 - n.size(), ' ') + n + " DATA SET(S) FOR:\n\n" +
                     "     ALIAS            NAME                             DDB NUMBER\n";
  for (const auto& line : componentLines) text += line + "\n";
  text += "\n SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE\n";
  text += " \n";
  text += "        DATA     NO.      AT CONSTANT            DATA RANGE          DDB SYSTEM\n";
  text += "  NO.   TYPE   POINTS   T[C] OR P[MMHG]        P[MMHG] OR T[C]           NO. \n";
  text += " ----   -----  ------   ---------------   -------------------------  ----------\n";
  return text;
}

/// The console summary of a GLE search.
inline std::string searchSummary(int found, int written) {
  std::string f = std::to_string(found);
  std::string w = std::to_string(written);
  return "\n TOTAL OF " + std::string(5 - f.size(), ' ') + f + " GLE DATA SET(S) FOUND IN DDB \n" +
         std::string(10, ' ') + std::string(5 - w.size(), ' ') + w + " DATA SET(S) WRITTEN TO FILE.\n";
}

/// The separator and number-selected lines that come before the copied data groups.
inline std::string separatorAndCount(int selected) {
  std::string n = std::to_string(selected);
  return ";\n;--------------------- GLE DATA ----------------------\n;\n; NUMBER OF GLE DATA SETS SELECTED = " +
         std::string(4 - n.size(), ' ') + n + "\n";
}

// Component lines of the listing and of the data group comments.
inline const std::string kListCo2 = "     CARBON-DIOXIDE   CARBON DIOXIDE                        3";
inline const std::string kListWater = "     WATER            WATER                                 1";
inline const std::string kListEthanol = "     ETHANOL          ETHANOL                               2";
inline const std::string kListBenzene = "     BENZENE          BENZENE                               4";
inline const std::string kListMethanol = "     METHANOL         METHANOL                              5";

/// The comment lines that begin every data group of these tests (reference 1).
inline std::vector<std::string> preamble(const std::string& dataSetLine, const std::vector<std::string>& components) {
  std::vector<std::string> l{";", dataSetLine, "; REF: TEST A.,", ";      J. TEST. 1 (2000) 1-2"};
  l.insert(l.end(), components.begin(), components.end());
  return l;
}

}  // namespace tavril::testing
