// A build switches the whole databank or nothing: killed at every rename of its switch (by the build's
// test hook), it leaves a directory that the program, `check`, `dump` and `export` refuse with a line
// saying how to mend it, and that the next build completes, whichever source it builds; staging
// directories of killed builds are removed by the next build.
#include "tools/bank_support.h"

namespace banktest {
namespace {

const std::string kSmall =
    "components:\n  - {ddb: 1, alias: AAA}\n  - {ddb: 2, alias: BBB}\n"
    "vle:\n  datasets:\n    - {components: [1, 2], kind: 1, points: [[0.5, 0.6, 7]]}\n";

/// The names in a directory, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string demoSource() { return readText(fs::path(TAVRIL_SOURCE_DIR) / "examples" / "demo" / "demo.yaml"); }

TEST(BankSwitch, ABuildKilledAtEveryRenameIsCompletedByTheNextBuild) {
  ScratchDir dir;
  writeText(dir / "demo.yaml", demoSource());
  writeText(dir / "small.yaml", kSmall);
  // What each source builds, for comparison.
  const fs::path demoBank = build(dir, demoSource(), "demo-alone");
  const fs::path smallBank = build(dir, kSmall, "small-alone");
  const fs::path bank = dir / "bank";
  const std::string message = "an interrupted build left the databank half switched; run tavril-bank build on it again "
                              "to complete the switch";
  // From the demo databank to the small one (files moved in, files that go) and back, killed after k
  // renames for every k, until a switch has fewer renames than k.
  bool ended = false;
  for (int k = 0; !ended && k < 100; ++k) {
    SCOPED_TRACE("killed after " + std::to_string(k) + " renames");
    fs::remove_all(bank);
    ASSERT_EQ(runBank("build " + q(dir / "demo.yaml") + " " + q(bank), dir.path()).status, 0);
    const RunResult killed = runBank("", dir.path(),
                                     "TAVRIL_BANK_TEST_KILL_AFTER_RENAMES=" + std::to_string(k) + " exec \"$0\" build " +
                                         q(dir / "small.yaml") + " " + q(bank));
    if (killed.status == 0) {
      // The switch had fewer renames than k: it ran to its end.
      ended = true;
      expectSameFiles(bank, smallBank);
      continue;
    }
    ASSERT_TRUE(fs::exists(bank / ".tavril-bank-switch"));
    // The program refuses the half-switched databank before it writes anything.
    const RunResult session = runBank("", dir.path(), "cd " + q(bank) + " && exec '" + std::string(TAVRIL_BIN) + "' </dev/null");
    EXPECT_EQ(session.status, 1);
    EXPECT_EQ(session.out,
              " ERROR: DATABANK DIRECTORY . WAS LEFT HALF SWITCHED BY AN INTERRUPTED BUILD; RUN tavril-bank build AGAIN ON "
              "IT TO COMPLETE THE SWITCH\n");
    EXPECT_FALSE(fs::exists(bank / "drs.inp"));
    // So do the verbs that read it.
    for (const std::string& verb :
         {"check " + q(bank), "dump " + q(bank), "export " + q(bank) + " --csv " + q(dir / "out.csv")}) {
      SCOPED_TRACE(verb);
      const RunResult refused = runBank(verb, dir.path());
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, "tavril-bank: " + bank.string() + ": " + message + "\n");
    }
    EXPECT_FALSE(fs::exists(dir / "out.csv"));
    // The next build completes the switch and then makes its own: of the small source again, or of the
    // demo source.
    const bool again = k % 2 == 0;
    const RunResult next = runBank("build " + q(dir / (again ? "small.yaml" : "demo.yaml")) + " " + q(bank), dir.path());
    ASSERT_EQ(next.status, 0) << next.err;
    std::vector<std::string> expected = namesIn(again ? smallBank : demoBank);
    EXPECT_EQ(namesIn(bank), expected);  // no journal, no staging directory
    expectSameFiles(bank, again ? smallBank : demoBank);
    EXPECT_EQ(runBank("check " + q(bank), dir.path()).status, 0);
  }
  EXPECT_TRUE(ended);
}

TEST(BankSwitch, TheStagingDirectoryOfAKilledBuildIsRemovedByTheNextBuild) {
  ScratchDir dir;
  const fs::path bank = build(dir, kSmall);
  const std::vector<std::string> names = namesIn(bank);
  // What a build killed while it wrote its files leaves: a staging directory that no build holds.
  fs::create_directory(bank / ".tavril-bank-build-Ab12Cd");
  writeText(bank / ".tavril-bank-build-Ab12Cd" / "vle.dat", "HALF WRITTEN");
  // A directory of the user's with a name like it but not the build's prefix stays.
  fs::create_directory(bank / ".tavril-bank-buildings");
  build(dir, kSmall);
  std::vector<std::string> expected = names;
  expected.push_back(".tavril-bank-buildings");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(bank), expected);
}

}  // namespace
}  // namespace banktest
