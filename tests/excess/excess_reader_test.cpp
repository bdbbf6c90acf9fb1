// GETHE and GETCPE on a session whose file slots the test fills: the stop texts, the data set number
// at the pointer file's count, and what a read replaces in the current data set.
#include <gtest/gtest.h>

#include <string>

#include "cpe/cpe_data.h"
#include "databank/databank_fixture.h"
#include "databank/file_set.h"
#include "he/he_data.h"
#include "support/session_harness.h"

namespace tavril::testing {
namespace {

class ExcessReaderTest : public ::testing::Test {
 protected:
  /// Builds a databank holding the source's HE and CPE data sets and puts one databank's pointer and
  /// data files into slots 7 and 8 under the given type code.
  void install(const std::string& bank, std::int64_t typeCode) {
    FileSlot& p = c.s.files.slot(7);
    p.fileName = dir.file(bank + ".ptr");
    p.slotType = typeCode;
    p.recordOffset = 10;
    p.openStatus = p.file.open(p.fileName, 16);
    FileSlot& d = c.s.files.slot(8);
    d.fileName = dir.file(bank + ".dat");
    d.slotType = typeCode;
    d.recordOffset = 0;
    d.openStatus = d.file.open(d.fileName, 2048);
    ASSERT_EQ(p.openStatus, 0);
    ASSERT_EQ(d.openStatus, 0);
  }
  void SetUp() override {
    buildBank(dir, R"(
deliberate_faults: true
components:
  - {ddb: 1, alias: COMPA, name: COMPONENT A}
  - {ddb: 2, alias: COMPB, name: COMPONENT B}
  - {ddb: 3, alias: COMPC, name: COMPONENT C}
he:
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 4, points: [[0.25, 100.5]]}
cpe:
  datasets:
    - {components: [1, 2], temperature: 25.0, reference: 4, points: [[0.25, -0.75]]}
    - {components: [3, 1, 2], temperature: 30.0, reference: 1, pointer: 300,
       points: [[0.125, 0.5, 2.5], [0.25, 0.25, 3.5]]}
)");
  }
  TempDir dir;
  ConsoleSession c;
};

TEST_F(ExcessReaderTest, StopsWhenTheFilesAreNotOpenForItsDatabank) {
  ExcessDataSet current;
  current.record.componentCount = 2;
  expectRunEnd([&] { GETHE(c.s, 1, current); }, 0, "GETHE: FILE(S) NOT OPEN ERROR");
  expectRunEnd([&] { GETCPE(c.s, 1, current); }, 0, "GETCPE: FILE(S) NOT OPEN ERROR");
  // Open files of the other databank do not count.
  install("he", kTypeHE);
  EXPECT_EQ(GETHE(c.s, 1, current), 0);
  expectRunEnd([&] { GETCPE(c.s, 1, current); }, 0, "GETCPE: FILE(S) NOT OPEN ERROR");
}

TEST_F(ExcessReaderTest, ReadsTheBlockAndLeavesTheCurrentValuesWithoutOne) {
  install("cpe", kTypeCPE);
  ExcessDataSet current;
  current.record.componentCount = 3;
  current.record.points = 9;
  current.record.reference = (std::int64_t{5} << 32) + 7;
  current.record.temperature = 30.0;
  current.value[0] = 42.0;

  // The pointer file's count is 3: data set 3 does not exist, and nothing changes.
  EXPECT_EQ(GETCPE(c.s, 3, current), -1);
  EXPECT_EQ(current.record.points, 9);
  EXPECT_EQ(current.record.reference, (std::int64_t{5} << 32) + 7);
  EXPECT_EQ(current.value[0], 42.0);

  // Data set 2's block starts on an even word (300): its first value follows one pad word.
  ASSERT_EQ(GETCPE(c.s, 2, current), 0);
  EXPECT_EQ(current.record.points, 2);
  // Only the low four bytes of the reference number come from the block's 4-byte field.
  EXPECT_EQ(current.record.reference, (std::int64_t{5} << 32) + 1);
  EXPECT_EQ(current.x[0][0], 0.125);
  EXPECT_EQ(current.x[0][1], 0.5);
  EXPECT_EQ(current.value[0], 2.5);
  EXPECT_EQ(current.x[1][0], 0.25);
  EXPECT_EQ(current.x[1][1], 0.25);
  EXPECT_EQ(current.value[1], 3.5);
  EXPECT_EQ(c.takeOutput(), "");

  // A header whose component count differs from the current one is refused with the SKIPPED line.
  current.record.componentCount = 2;
  EXPECT_EQ(GETCPE(c.s, 2, current), -1);
  EXPECT_EQ(c.takeOutput(), " * CPE DATA SET     2 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n");
  EXPECT_EQ(current.record.points, 2);
}

}  // namespace
}  // namespace tavril::testing
