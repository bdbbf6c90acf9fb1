// RDPCN on component list files written in the test; the pure-component record's fields at their
// offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databank/component_list.h"
#include "databank/databank_fixture.h"
#include "databank/pure_component.h"

namespace tavril::testing {
namespace {

std::string listLine(long long number, const std::string& alias, const std::string& formula, const std::string& cas,
                     const std::string& name) {
  return fieldI(number, 5) + pad(alias, 16) + pad(formula, 12) + pad(cas, 11) + pad(name, 48);
}

/// RDPCN on the session's file set and component list.
void rdpcn(ConsoleSession& c) { RDPCN(c.s.files, c.s.componentList, c.s.console); }

class RdpcnTest : public ::testing::Test {
 protected:
  void load(const std::string& contents) {
    dir.write("complist.txt", contents);
    c.s.files.names[5] = dir.file("complist.txt");
    rdpcn(c);
  }
  TempDir dir;
  ConsoleSession c;
};

TEST_F(RdpcnTest, LinesGoToTheirDdbNumbers) {
  load(listLine(0, "WATER", "H2O", "7732-18-5", "WATER") + "\n" +  //
       listLine(-12, "OLDNAME", "C2H6O", "64-17-5", "RETIRED ENTRY") + "\r\n" +
       "    5SHORT\n" +  // a short line leaves the later fields blank
       listLine(32767, "A", "B", "C", "D") + "\n");
  const ComponentList& l = c.s.componentList;
  EXPECT_EQ(l.number[1], 0);
  EXPECT_EQ(l.alias[1], pad("WATER", 16));
  EXPECT_EQ(l.formula[1], pad("H2O", 12));
  EXPECT_EQ(l.cas[1], pad("7732-18-5", 11));
  EXPECT_EQ(l.name[1], pad("WATER", 48));
  EXPECT_EQ(l.number[2], -12);  // DDB number 2 is replaced by 12
  EXPECT_EQ(l.name[2], pad("RETIRED ENTRY", 48));
  EXPECT_EQ(l.number[3], 5);
  EXPECT_EQ(l.alias[3], pad("SHORT", 16));
  EXPECT_EQ(l.formula[3], std::string(12, ' '));
  EXPECT_EQ(l.name[3], std::string(48, ' '));
  EXPECT_EQ(l.number[4], 32767);
  EXPECT_EQ(l.number[5], 0);
  EXPECT_EQ(l.alias[5], std::string(16, ' '));
  EXPECT_EQ(c.takeOutput(), "");
}

TEST_F(RdpcnTest, MaxlLinesLoadAndOneMoreStops) {
  std::string file;
  for (int k = 1; k <= ComponentList::MAXL; ++k) file += listLine(k, "A" + std::to_string(k), "", "", "") + "\n";
  load(file);
  EXPECT_EQ(c.s.componentList.number[7560], 7560);
  EXPECT_EQ(c.s.componentList.alias[7560], pad("A7560", 16));
  EXPECT_EQ(c.takeOutput(), "");

  ConsoleSession again;
  dir.write("complist.txt", file + listLine(7561, "EXTRA", "", "", "") + "\n");
  again.s.files.names[5] = dir.file("complist.txt");
  expectRunEnd([&] { rdpcn(again); }, 0, "RDPCN");
  EXPECT_EQ(again.takeOutput(), " ERROR IN RDPCN: MAXL EXCEEDED\n");
}

TEST_F(RdpcnTest, BadNumberColumnEndsTheRun) {
  const std::string path = dir.file("complist.txt");
  c.s.files.names[5] = path;
  dir.write("complist.txt", listLine(1, "A", "", "", "") + "\n" + "  1X2ALIAS\n");
  expectRunEnd([&] { rdpcn(c); }, 1, " ERROR: COMPONENT LIST FILE " + path + " LINE 2: COLUMNS 1-5 ARE NOT A NUMBER");
  // A number that does not fit the 2-byte column is refused as well.
  dir.write("complist.txt", listLine(99999, "A", "", "", "") + "\n");
  expectRunEnd([&] { rdpcn(c); }, 1, " ERROR: COMPONENT LIST FILE " + path + " LINE 1: COLUMNS 1-5 ARE NOT A NUMBER");
  dir.remove("complist.txt");
  expectRunEnd([&] { rdpcn(c); }, 1,
               " ERROR: COMPONENT LIST FILE " + path + " CANNOT BE OPENED (NO SUCH FILE OR DIRECTORY)");
}

TEST(PureComponentRecord, EveryFieldAtItsOffset) {
  ByteString b(1056, 0xEE);  // the bytes behind 415 are never read
  for (std::size_t i = 0; i < 48; ++i) b[i] = static_cast<std::uint8_t>('A' + i % 26);
  for (std::size_t i = 0; i < 48; ++i) b[48 + i] = static_cast<std::uint8_t>('a' + i % 26);
  for (std::size_t i = 0; i < 12; ++i) b[96 + i] = 'R';
  storeF64(b, 108, 7.1);
  storeF64(b, 116, 1730.6);
  storeF64(b, 124, 233.4);
  storeI64(b, 132, -10);
  storeI64(b, 140, 150);
  storeF64(b, 148, 18.015);
  storeF64(b, 156, 1.5);
  storeF64(b, 164, 2.5);
  storeF64(b, 172, 0.92);
  storeF64(b, 180, 1.4);
  for (std::size_t i = 0; i < 8; ++i) storeI64(b, 188 + 8 * i, 100 + static_cast<std::int64_t>(i));
  storeF64(b, 252, 647.3);
  storeF64(b, 260, 217.6);
  storeF64(b, 268, 56.0);
  storeF64(b, 276, 0.344);
  storeF32(b, 284, 3.25f);
  storeF32(b, 288, -4.5f);
  storeF64(b, 292, 8.1);
  storeF64(b, 300, 1750.3);
  storeF64(b, 308, 235.0);
  storeI64(b, 316, 60);
  storeI64(b, 324, 374);
  storeF64(b, 332, 1.8);
  for (std::size_t i = 0; i < 11; ++i) b[340 + i] = 'Q';
  for (std::size_t i = 0; i < 8; ++i) storeI64(b, 351 + 8 * i, -200 - static_cast<std::int64_t>(i));

  const PureComponentRecord r = decodePureComponentRecord(b);
  EXPECT_EQ(r.text1, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUV");
  EXPECT_EQ(r.text2, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv");
  EXPECT_EQ(r.vaporPressure1, (std::array<double, 3>{7.1, 1730.6, 233.4}));
  EXPECT_EQ(r.vaporRange1, (std::array<std::int64_t, 2>{-10, 150}));
  EXPECT_EQ(r.mw, 18.015);
  EXPECT_EQ(r.reservedReal1, 1.5);
  EXPECT_EQ(r.reservedReal2, 2.5);
  EXPECT_EQ(r.gmuqr, 0.92);
  EXPECT_EQ(r.gmuqq, 1.4);
  EXPECT_EQ(r.integerGroup1, (std::array<std::int64_t, 8>{100, 101, 102, 103, 104, 105, 106, 107}));
  EXPECT_EQ(r.tc, 647.3);
  EXPECT_EQ(r.pc, 217.6);
  EXPECT_EQ(r.vc, 56.0);
  EXPECT_EQ(r.omega, 0.344);
  EXPECT_EQ(r.reservedSingle1, 3.25);
  EXPECT_EQ(r.reservedSingle2, -4.5);
  EXPECT_EQ(r.vaporPressure2, (std::array<double, 3>{8.1, 1750.3, 235.0}));
  EXPECT_EQ(r.vaporRange2, (std::array<std::int64_t, 2>{60, 374}));
  EXPECT_EQ(r.mup, 1.8);
  EXPECT_EQ(r.integerGroup2, (std::array<std::int64_t, 8>{-200, -201, -202, -203, -204, -205, -206, -207}));
}

TEST(PureComponentRecord, ShortRecordDecodesAsZerosAndBlanks) {
  ByteString b(100, 'X');
  const PureComponentRecord r = decodePureComponentRecord(b);
  EXPECT_EQ(r.text1, std::string(48, 'X'));
  EXPECT_EQ(r.text2, std::string(48, 'X'));
  EXPECT_EQ(r.mw, 0.0);
  EXPECT_EQ(r.integerGroup2[7], 0);
}

}  // namespace
}  // namespace tavril::testing
