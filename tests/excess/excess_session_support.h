// Helpers for the whole-session tests of the HE and CPE databanks.
#pragma once

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing::excess {

/// Five test components; a positive number column keeps the PROP-DATA paragraph out of the DRS file.
inline const std::string kComponents = R"(
components:
  - {ddb: 1, number: 1, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A}
  - {ddb: 2, number: 1, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B}
  - {ddb: 3, number: 1, alias: COMPC, formula: CC, cas: 3-00-3, name: COMPONENT C}
  - {ddb: 4, number: 1, alias: COMPD, formula: CD, cas: 4-00-4, name: COMPONENT D}
  - {ddb: 5, number: 1, alias: COMPE, formula: CE, cas: 5-00-5, name: COMPONENT E}
  - {ddb: 6, number: 1, alias: COMPF, formula: CF, cas: 6-00-6, name: COMPONENT F}
journals:
  - {number: 1, name: "J. TEST"}
)";

/// A databank's references (one entry), to follow "he:" or "cpe:".
inline const std::string kReferences = R"(
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
)";

/// The two reference lines of reference 1 and the component lines, as the data groups show them.
inline const std::string kRef1 = "; REF: AUTHOR A.,";
inline const std::string kRef2 = ";      J. TEST 1 (2000) 1-2";
inline std::string componentLine(int ddb) {
  const std::string letter(1, static_cast<char>('A' + ddb - 1));
  return ";   C" + std::to_string(ddb) + "  =   " + std::to_string(ddb) + " COMP" + letter + "            COMPONENT " + letter;
}

/// The DRS file's trailer after a session without regression paragraphs.
inline const std::string kTrailer = lines({";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"});

/// The two temperature prompts, as a scripted session shows them (the answers are not echoed).
inline const std::string kBounds =
    " MAXIMUM TEMPERATURE (C) ? (RETURN FOR NONE)  \n"
    " MINIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";

/// Heading of the HE and CPE listings.
inline const std::string kListingHeading = lines({
    " ",
    "         DATA      NO.         AT CONSTANT    DDB SYSTEM",
    "  NO.    TYPE     POINTS          T[C]            NO. ",
    " ----   -------   ------    ----------------  ----------"});

inline const std::string kPrompt = " ENTER NO. SEPARATED BY BLANK TO SELECT; ALL FOR ALL; RETURN FOR NONE; X TO EXIT\n";

/// The listing's head of a component-set group.
inline std::string groupHead(int size, const std::vector<int>& ddb) {
  std::vector<std::string> l{"", " THERE ARE" + std::string(size < 10 ? "   " : "  ") + std::to_string(size) + " DATA SET(S) FOR:", "",
                             "     ALIAS            NAME                             DDB NUMBER"};
  for (int d : ddb) {
    const std::string letter(1, static_cast<char>('A' + d - 1));
    l.push_back("     COMP" + letter + "            COMPONENT " + letter + "                           " + std::to_string(d));
  }
  l.push_back("");
  l.push_back(" SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE");
  return lines(l);
}

}  // namespace tavril::testing::excess
