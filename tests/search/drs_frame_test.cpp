// The DRS input file's frame: header, COMPONENTS and PROP-DATA paragraphs, and the start of a data
// group, each compared line for line with text worked out by hand.
#include "search/drs_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "components/selection_fixture.h"
#include "session/labels.h"
#include "state/session.h"
#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

constexpr double kNoBound = 9.999999680285692e37;

/// A session whose DRS input file and scratch file live in a temporary directory.
class FrameSession {
 public:
  FrameSession() : s_(std::make_unique<Session>(in_, out_)) {
    s_->drs.open(dir_.file("drs.inp"), "DRS INPUT FILE", OutputFile::Mode::replace);
    s_->scratch.open(dir_.file("scratch.tmp"));
    s_->support.date = "22/12/26";
    s_->support.time = "03:25:00.00 ";
    BLDLBL(s_->labels, 99);
  }
  Session& session() { return *s_; }
  /// Adds a loaded component to the next slot.
  ComponentSlot& add(std::int64_t ddb, const std::string& alias, std::int64_t numberColumn) {
    ComponentSlot& slot = s_->table.slot(++s_->table.count);
    slot.number = ddb;
    slot.listingOrder = s_->table.count;
    slot.alias = pad(alias, 16);
    slot.name = pad(alias, 48);
    slot.numberColumn = numberColumn;
    return slot;
  }
  std::string drs() {
    s_->drs.flush();
    return dir_.read("drs.inp");
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Session> s_;
};

const std::string kHeader = lines({
    "DRS",
    ";",
    ";  KELVORA DATA REGRESSION SYSTEM INPUT FILE CREATED BY",
    ";     KELVORA DORTMUND DATABANK INTERFACE (TAVRIL)",
    ";",
    ";     CREATION DATE: 22/12/26",
    ";              TIME: 03:25:00.00 ",
    ";",
    ";     FOR THE FOLLOWING COMPONENTS:",
    ";",
});

/// Water's Antoine constants (log10 P[mmHg] = A - B/(C + t[degC])), a low and a high range.
void setWaterVaporPressure(PureComponentRecord& p) {
  p.vaporPressure1 = {8.07131, 1730.63, 233.426};
  p.vaporRange1 = {1, 100};
  p.vaporPressure2 = {8.14019, 1810.94, 244.485};
  p.vaporRange2 = {99, 374};
}

const std::string kPlxantHead = lines({"; ", "    IN-UNITS TEMP=C PRES=TORR", "    PROP-LIST      PLXANT"});
const std::string kWaterSet1 = lines({
    "       PVAL  C1  0.1858488E+02 -.3984923E+04 0.2334260E+03 0.0000000E+00 &",
    "                 0.000000E+00  0.000000E+00  0.000000E+00  0.274150E+03  &",
    "                 0.373150E+03  ",
});
const std::string kWaterSet2 = lines({
    "       PVAL  C1  0.1874348E+02 -.4169843E+04 0.2444850E+03 0.0000000E+00 &",
    "                 0.000000E+00  0.000000E+00  0.000000E+00  0.372150E+03  &",
    "                 0.647150E+03  ",
});

TEST(WritePureComponentData, OneComponentWithFivePropertiesAndTheLowPressureSet) {
  FrameSession f;
  PureComponentRecord& p = f.add(1, "WATER", 0).pure;
  p.mw = 18.015;
  p.tc = 647.14;
  p.pc = 217.5919;  // atm
  p.vc = 56;        // cm3/mol
  p.omega = 0.344;
  p.mup = -1;  // missing
  setWaterVaporPressure(p);
  WRTPCD(f.session(), 700);
  EXPECT_EQ(f.drs(), kHeader + lines({
                                   "COMPONENTS  C1  WATER" + std::string(13 + 44, ' '),
                                   ";",
                                   "PROP-DATA",
                                   "    IN-UNITS SI",
                                   "    IN-UNITS SI",
                                   "    PROP-LIST      MW        /   TC        /   PC        /   VC          ",
                                   "       PVAL  C1  0.180150E+02/ 0.647140E+03/ 0.220475E+08/ 0.560000E-01  ",
                                   "    PROP-LIST      OMEGA       ",
                                   "       PVAL  C1  0.344000E+00  ",
                               }) + kPlxantHead + kWaterSet1 + lines({"; "}));
}

TEST(WritePureComponentData, CoefficientSetChosenByThePressure) {
  struct Case {
    const char* name;
    double pressure;
    bool set1;
    bool set2;
    std::string expected;  // the PLXANT lines, or nothing
  };
  const std::vector<Case> cases{
      {"700 prefers set 1", 700, true, true, kPlxantHead + kWaterSet1},
      {"760 prefers set 2", 760, true, true, kPlxantHead + kWaterSet2},
      {"no bound prefers set 2", kNoBound, true, true, kPlxantHead + kWaterSet2},
      {"set 2 missing: set 1 at a high pressure", kNoBound, true, false, kPlxantHead + kWaterSet1},
      {"set 1 missing: set 2 at a low pressure", 700, false, true, kPlxantHead + kWaterSet2},
      {"neither set", 700, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameSession f;
    PureComponentRecord& p = f.add(1, "WATER", 0).pure;
    p.mw = 18.015;
    p.omega = -1;  // OMEGA and MUP are missing at -1, not at 0
    p.mup = -1;
    setWaterVaporPressure(p);
    if (!c.set1) p.vaporPressure1[0] = 0;
    if (!c.set2) p.vaporPressure2[0] = -1;
    WRTPCD(f.session(), c.pressure);
    EXPECT_EQ(f.drs(), kHeader + lines({
                                     "COMPONENTS  C1  WATER" + std::string(13 + 44, ' '),
                                     ";",
                                     "PROP-DATA",
                                     "    IN-UNITS SI",
                                     "    IN-UNITS SI",
                                     "    PROP-LIST      MW          ",
                                     "       PVAL  C1  0.180150E+02  ",
                                 }) + c.expected + lines({"; "}));
  }
}

TEST(WritePureComponentData, FourComponentsWithoutANumberColumnOfZeroGetNoPropData) {
  FrameSession f;
  f.add(1, "WATER", 1).pure.mw = 18.015;
  f.add(2, "ETHANOL", -1);
  f.add(3, "METHANOL", 2);
  f.add(4, "ACETONE", -2);  // would get a block, but no component asks for the paragraph
  WRTPCD(f.session(), kNoBound);
  EXPECT_EQ(f.drs(), kHeader + lines({
                                   "COMPONENTS  C1  WATER           / C2  ETHANOL         / C3  METHANOL        / ",
                                   "            C4  ACETONE" + std::string(11 + 44, ' '),
                               }));
}

TEST(WritePureComponentData, ThreeComponentsAndTheNumberColumnRules) {
  FrameSession f;
  // Slot 1 (-2): OMEGA and MUP of 0 are available; both sets, the high pressure takes set 2.
  PureComponentRecord& p1 = f.add(1, "WATER", -2).pure;
  p1.omega = 0;
  p1.mup = 0;
  setWaterVaporPressure(p1);
  // Slot 2 (-1): no block.
  f.add(2, "ETHANOL", -1).pure.mw = 46.069;
  // Slot 3 (0): nothing available: the units line (it follows a PLXANT entry) and the closing line only.
  PureComponentRecord& p3 = f.add(3, "METHANOL", 0).pure;
  p3.omega = -1;
  p3.mup = -1.5;
  p3.vaporPressure1 = {0, 1500, 230};
  p3.vaporPressure2 = {-2, 1500, 230};
  WRTPCD(f.session(), kNoBound);
  EXPECT_EQ(f.drs(), kHeader + lines({
                                   "COMPONENTS  C1  WATER           / C2  ETHANOL         / C3  METHANOL          ",
                                   ";",
                                   "PROP-DATA",
                                   "    IN-UNITS SI",
                                   "    IN-UNITS SI",
                                   "    PROP-LIST      OMEGA     /   MUP         ",
                                   "       PVAL  C1  0.000000E+00/ 0.000000E+00  ",
                               }) + kPlxantHead + kWaterSet2 +
                         lines({
                             "; ",
                             "    IN-UNITS SI",
                             "; ",
                         }));
}

TEST(WritePureComponentData, AllPropertiesAvailableAndBlocksWithoutVapourPressure) {
  FrameSession f;
  // Slot 1: all eight properties (two PROP-LIST lines of four), no coefficient set.
  PureComponentRecord& p1 = f.add(1, "WATER", 0).pure;
  p1.mw = 18.015;
  p1.tc = 647.14;
  p1.pc = 217.5919;
  p1.vc = 56;
  p1.omega = -0.5;
  p1.mup = 1.85;
  p1.gmuqr = 0.92;
  p1.gmuqq = 1.4;
  // Slot 2: every value 0, nothing available: no units line, since slot 1 wrote no PLXANT entry.
  PureComponentRecord& p2 = f.add(2, "ETHANOL", 0).pure;
  p2.omega = -1;
  p2.mup = -1;
  WRTPCD(f.session(), 700);
  EXPECT_EQ(f.drs(), kHeader + lines({
                                   "COMPONENTS  C1  WATER           / C2  ETHANOL" + std::string(11 + 22, ' '),
                                   ";",
                                   "PROP-DATA",
                                   "    IN-UNITS SI",
                                   "    IN-UNITS SI",
                                   "    PROP-LIST      MW        /   TC        /   PC        /   VC          ",
                                   "       PVAL  C1  0.180150E+02/ 0.647140E+03/ 0.220475E+08/ 0.560000E-01  ",
                                   "    PROP-LIST      OMEGA     /   MUP       /   GMUQR     /   GMUQQ       ",
                                   "       PVAL  C1  -.500000E+00/ 0.185000E+01/ 0.920000E+00/ 0.140000E+01  ",
                                   "; ",
                                   "; ",
                               }));
}

/// A session with a reference file holding one reference (journal 1), its journal file, and three
/// components in slots 1 to 3.
class DataGroupSession : public FrameSession {
 public:
  DataGroupSession() {
    Session& s = session();
    // Reference file: 76-character records, count in record 10, entry n in record 10 + n (I3,A73).
    std::string refs = std::string(9 * 76, ' ') + pad("    2", 76) +
                       pad("  1RIEDER R.M., THOMPSON A.R.@ 41 (1949) 2905-2908", 76);
    // Journal file: 72-character records, entry j in record 10 + j (I2,A70).
    std::string journals = std::string(9 * 72, ' ') + pad("    2", 72) + pad("15IND. ENG. CHEM.", 72);
    dir().write("vle.ref", refs);
    dir().write("journal.dat", journals);
    FileSlot& ref = s.files.slot(2);
    ref.slotType = 1;
    ref.recordOffset = 10;
    ref.openStatus = ref.file.open(dir().file("vle.ref"), 76);
    FileSlot& journal = s.files.slot(3);
    journal.slotType = 1;
    journal.recordOffset = 10;
    journal.openStatus = journal.file.open(dir().file("journal.dat"), 72);
    add(3, "METHANOL", 0);
    add(12, "ACETONE", 0);
    add(7, "TOLUENE", 0).name = pad("TOLUENE (METHYLBENZENE)", 48);
  }
  /// The lines the scratch file holds; the file starts over.
  std::string scratch() {
    std::string text;
    session().scratch.copyOut([&](std::string_view line) { (text += line) += "\n"; });
    return text;
  }
};

const std::string kReferenceLines = lines({"; REF: " + pad("RIEDER R.M., THOMPSON A.R.,", 73),
                                           ";      " + pad("IND. ENG. CHEM. 41 (1949) 2905-2908", 73)});

TEST(StartDataGroup, DataSetLineReferenceComponentsInTheDataSetsOrderAndHead) {
  DataGroupSession f;
  Session& s = f.session();
  const DataGroupLayouts layouts{Layout("';',/,'; LLE DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA ',A10"),
                                 Layout("'DATA-GROUP LLE',A5,/,2X,'IN-UNITS SI  TEMP=C',A11")};
  const std::vector<std::int64_t> components{7, 3};
  MAPCMP(s, 2, components);
  const DataGroupStart start{.dataSet = 17,
                             .fractionColumns = 1,
                             .kindWord = " XT ",
                             .fixedWord = "AT FIXED P",
                             .reference = 1,
                             .componentCount = 2,
                             .groupNumber = 12,
                             .units = "  PRES=KPA "};
  EXPECT_EQ(startDataGroup(s, layouts, start).lines, 0);
  // The start of a second data group: the mark before it lies behind the first one's eight lines.
  const ScratchFile::Mark second = startDataGroup(s, layouts, start);
  EXPECT_EQ(second.lines, 8);
  EXPECT_EQ(second.bytes, 8 * 81);
  // The scratch file holds DRS lines: each 80 characters wide.
  const std::string group = padded({";", "; LLE DATA: DDB SYSTEM NO.=    17; BINARY      XT DATA AT FIXED P"}) +
                            kReferenceLines +
                            padded({";   C3  =   7 TOLUENE          " + pad("TOLUENE (METHYLBENZENE)", 48),
                                   ";   C1  =   3 METHANOL         " + pad("METHANOL", 48),
                                   "DATA-GROUP LLE12   ", "  IN-UNITS SI  TEMP=C  PRES=KPA "});
  EXPECT_EQ(f.scratch(), group + group);
}

TEST(StartDataGroup, SizeWordAndDataGroupName) {
  // A head without a unit field gets only the data group name: no further line.
  const DataGroupLayouts layouts{Layout("';',/,'; ACT DATA: DDB SYSTEM NO.= ',I5,';',1X,A10,1X,A4,'DATA ',A10"),
                                 Layout("'DATA-GROUP  ACT',A5,/,2X,'IN-UNITS SI  TEMP=C'")};
  struct Case {
    std::int64_t fractionColumns, groupNumber;
    std::string sizeWord, groupName;
  };
  const std::vector<Case> cases = {
      {1, 1, "BINARY    ", "1    "},     {2, 10, "TERNARY   ", "10   "},    {3, 123, "QUATERNARY", "123  "},
      {4, 1234, "5 COMP    ", "1234 "},  {5, 12345, "6 COMP    ", "12345"}, {6, 2, ">6 COMP   ", "2    "},
      {9, 3, ">6 COMP   ", "3    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fractionColumns) + " columns, data group " + std::to_string(c.groupNumber));
    DataGroupSession f;
    Session& s = f.session();
    const std::vector<std::int64_t> components{3, 12};
    MAPCMP(s, 2, components);
    startDataGroup(s, layouts,
                   {.dataSet = 12345,
                    .fractionColumns = c.fractionColumns,
                    .kindWord = " XT ",
                    .fixedWord = "          ",
                    .reference = 1,
                    .componentCount = 2,
                    .groupNumber = c.groupNumber,
                    .units = {}});
    EXPECT_EQ(f.scratch(), padded({";", "; ACT DATA: DDB SYSTEM NO.= 12345; " + c.sizeWord + "  XT DATA           "}) +
                               kReferenceLines +
                               padded({";   C1  =   3 METHANOL         " + pad("METHANOL", 48),
                                      ";   C2  =  12 ACETONE          " + pad("ACETONE", 48),
                                      "DATA-GROUP  ACT" + c.groupName, "  IN-UNITS SI  TEMP=C"}));
  }
}

}  // namespace
}  // namespace tavril::testing
