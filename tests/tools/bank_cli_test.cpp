// Whole-command tests of tavril-bank: the demo databank, build -> dump -> build, bad sources, writing
// into a directory without touching the files the tool did not write, and the synthetic databank.
#include <map>
#include <set>

#include "tools/bank_support.h"

namespace banktest {
namespace {

const fs::path kDemo = fs::path(TAVRIL_SOURCE_DIR) / "examples" / "demo" / "demo.yaml";

/// build(source) -> dump -> build gives the same files.
void expectRoundTrip(const ScratchDir& dir, const fs::path& source) {
  RunResult r = runBank("build " + q(source) + " " + q(dir / "first"), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult d = runBank("dump " + q(dir / "first"), dir.path());
  ASSERT_EQ(d.status, 0) << d.err;
  writeText(dir / "dumped.yaml", d.out);
  RunResult again = runBank("build " + q(dir / "dumped.yaml") + " " + q(dir / "second"), dir.path());
  ASSERT_EQ(again.status, 0) << again.err << "\n" << d.out;
  expectSameFiles(dir / "first", dir / "second");
}

TEST(BankTool, DemoRoundTrip) {
  ScratchDir dir;
  expectRoundTrip(dir, kDemo);
}

// The demo source gives its values with units where that makes it clearer; the files it builds are still
// those of its values in the stored units, byte for byte. demo-files.sha256 holds the SHA-256 of every
// file built from the demo as it was before it had units (sha256sum of the files in name order).
TEST(BankTool, DemoWithUnitsBuildsTheFilesOfItsStoredValues) {
  ScratchDir dir;
  RunResult r = runBank("build " + q(kDemo) + " " + q(dir / "demo"), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string sums = "cd " + q(dir / "demo") + " && sha256sum $(ls | LC_ALL=C sort) > " + q(dir / "sums.txt");
  ASSERT_EQ(std::system(sums.c_str()), 0);
  EXPECT_EQ(readText(dir / "sums.txt"), readText(fs::path(TAVRIL_SOURCE_DIR) / "tests" / "tools" / "demo-files.sha256"));
}

// Every ```yaml block of the source format's documentation is a complete source that builds with
// --strict without a word.
TEST(BankTool, DocumentedExamplesBuildWithoutAWord) {
  const std::string doc = readText(fs::path(TAVRIL_SOURCE_DIR) / "docs" / "databank-source.md");
  int examples = 0;
  for (std::size_t at = doc.find("\n```yaml\n"); at != std::string::npos; at = doc.find("\n```yaml\n", at + 1)) {
    const std::size_t begin = at + 9;
    const std::size_t end = doc.find("\n```\n", begin);
    ASSERT_NE(end, std::string::npos);
    ++examples;
    SCOPED_TRACE("example " + std::to_string(examples) + ":\n" + doc.substr(begin, end - begin));
    ScratchDir dir;
    writeText(dir / "example.yaml", doc.substr(begin, end + 1 - begin));
    RunResult r = runBank("build --strict " + q(dir / "example.yaml") + " " + q(dir / "bank"), dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir / "bank" / "TAVRIL.NAM"));
  }
  EXPECT_EQ(examples, 6);  // one per databank, HE and CPE together, and the source-only keys
}

TEST(BankTool, FaultForcingSourceRoundTrip) {
  ScratchDir dir;
  writeText(dir / "faults.yaml", std::string("deliberate_faults: true\n") + kFourComponents +
                                     "  - {ddb: 6, number: -2, alias: \" LEADING\", text2: \"QUOTE \\\" MARK\"}\n"
                                     "pure_count: 8\n"
                                     "journals:\n"
                                     "  - {number: 1, name: J1, length: 70}\n"
                                     "  - {number: 4, name: \"\"}\n"
                                     "journal_count: 2\n"
                                     "properties:\n"
                                     "  - {name: AAA, mw: 1, zra: .inf}\n"
                                     "vle:\n"
                                     "  references:\n"
                                     "    - {number: 3, journal: 0, text: \"\"}\n"
                                     "  reference_count: 99\n"
                                     "  count: 1\n"
                                     "  tail_fill: 7\n"
                                     "  datasets:\n"
                                     "    - {components: [1, 2], kind: 9, pointer: 256, points: [[0.5, 0.6, 7, 8]]}\n"
                                     "    - {components: [1, 2], kind: 1, pointer: 0, points: [], system: {points: 4}}\n"
                                     "    - {components: [1, 2], kind: 1, pointer: 2, header: {points: 40, nc: 3, kind: 2},\n"
                                     "       system: {nc: 5}, points: [[0.1, .nan, -0.0]]}\n"
                                     "    - {components: [1, 2, 3, 4], kind: 3, points: [[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 1e-30]]}\n"
                                     "lle:\n"
                                     "  datasets:\n"
                                     "    - {components: [1, 2], nphase: 3, pointer: 4, points: [{mask: 7, t: 1, phases: [[1], [2], [3]]},\n"
                                     "                                             {mask: 0, t: 2}, {mask: -1, t: 3, phases: [[4], [5], [6]]}]}\n"
                                     "    - {components: [3, 4], points: [{mask: 1, t: 5, phases: [[9]]}], header: {points: 0}, system: {phases: 4}}\n"
                                     "he:\n"
                                     "  datasets:\n"
                                     "    - {components: [1, 2], temperature: -20.5, points: [[0.5, 1e6]], header: {reference: 3}, system: {points: 151}}\n"
                                     "act:\n"
                                     "  count: 9\n"
                                     "  pointers: [{ddb: 2, first: 5, last: 1}, {ddb: 6, first: 1, last: 99}]\n"
                                     "  datasets:\n"
                                     "    - {components: [2, 1], reference: 1, t: 20, gamma: 2.5, code: -3}\n"
                                     "    - {components: [1, 2], reference: 2, t: 25, gamma: 3.77}\n"
                                     "gle:\n"
                                     "  datasets:\n"
                                     "    - {components: [4, 1, 2], kind: 23, ngas: 0, punit: 9, pointer: 1000,\n"
                                     "       points: [[300, 0.1, 0.2, 0.3, 0.4]], header: {quantity: 5}}\n"
                                     "cpe:\n"
                                     "  datasets: []\n");
  expectRoundTrip(dir, dir / "faults.yaml");
}

TEST(BankTool, DemoHoldsThePublishedData) {
  ScratchDir dir;
  RunResult r = runBank("build " + q(kDemo) + " " + q(dir / "demo"), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path demo = dir / "demo";
  std::string list = readText(demo / "complist.txt");
  EXPECT_EQ(list.substr(0, 93), "    0WATER           H2O         7732-18-5  WATER" + std::string(43, ' ') + "\n");
  EXPECT_EQ(list.substr(13 * 93, 5), "   -2");  // DDB 14 is retired in favour of ethanol
  auto pure = readBytes(demo / "pure.dat");
  EXPECT_EQ(i64(pure, 0), 15);
  EXPECT_EQ(f64(pure, 1056 + 260), 217.596842);  // water: 22.048 MPa in atm
  EXPECT_EQ(f64(pure, 11 * 1056 + 108), 0.0);    // carbon dioxide has no Antoine set
  auto sys = readBytes(demo / "vle.sys");
  ASSERT_EQ(sys.size(), 2u * 96);
  EXPECT_EQ(i64(sys, 8), 2);
  EXPECT_EQ(i64(sys, 16), 34);
  EXPECT_EQ(f64(sys, 32), 760.0);
  EXPECT_EQ(i64(sys, 96 + 8), 1);
  EXPECT_EQ(i64(sys, 96 + 16), 23);
  EXPECT_EQ(f64(sys, 96 + 32), 303.15);
  auto dat = readBytes(demo / "vle.dat");
  EXPECT_EQ(f32(dat, 20), 0.0028f);
  EXPECT_EQ(f32(dat, 28), 99.30f);  // 372.45 K
  // Second block at word 10 + 34*6 + 1 = 215: its first point at word 225, P = 4.413 kPa in mmHg.
  EXPECT_EQ(f32(dat, 2 * 224 + 8), 33.100f);
  std::string ref = readText(demo / "vle.ref");
  EXPECT_EQ(ref.substr(10 * 76, 50), "  1RIEDER R.M., THOMPSON A.R.@ 41 (1949) 2905-2908");
  EXPECT_EQ(fs::file_size(demo / "act.sys"), 3u * 80);
  EXPECT_FALSE(fs::exists(demo / "act.dat"));
  std::string cpeRef = readText(demo / "cpe.ref");
  EXPECT_NE(cpeRef.find("ILLUSTRATIVE VALUES, NOT MEASURED"), std::string::npos);
}

struct BadSource {
  const char* name;
  std::string source;
  std::string message;
};

TEST(BankTool, BadSourcesAreRefusedWithTheirLine) {
  const std::string two = "components:\n  - {ddb: 1, alias: A}\n  - {ddb: 2, alias: B}\n";
  const BadSource cases[] = {
      {"unknown key", two + "vle:\n  datasets:\n    - {components: [1, 2], kind: 1, points: [], tempreature: 3}\n",
       "bad.yaml:6: unknown key 'tempreature' in VLE data set 1"},
      {"key given twice", two + "vle:\n  datasets:\n    - components: [1, 2]\n      kind: 1\n      kind: 2\n      points: []\n",
       "bad.yaml:8: key 'kind' is given twice in VLE data set 1"},
      {"unknown top-level key", two + "vle2: {}\n", "bad.yaml:4: unknown key 'vle2' in the source"},
      {"wrong type", "components:\n  - {ddb: 1, mw: heavy}\n", "bad.yaml:2: component 1 mw must be a number, not 'heavy'"},
      {"list for a number", "components:\n  - {ddb: [1]}\n", "bad.yaml:2: a component's ddb must be a whole number, not a list"},
      {"missing field", two + "act:\n  datasets:\n    - {components: [1, 2], t: 25}\n",
       "bad.yaml:6: ACT data set 1 lacks the required key 'gamma'"},
      {"missing kind", two + "gle:\n  datasets:\n    - components: [1, 2]\n      points: []\n",
       "bad.yaml:6: GLE data set 1 lacks the required key 'kind'"},
      {"point too short", two + "vle:\n  datasets:\n    - components: [1, 2]\n      kind: 9\n      points:\n        - [0.1, 0.2, 3, 4]\n        - [0.1, 0.2, 3]\n",
       "bad.yaml:10: VLE data set 1 point 2 has 3 values, 4 are needed"},
      {"gle second values", two + "gle:\n  datasets:\n    - {components: [1, 2], kind: 12, points: [[1, 2]]}\n",
       "bad.yaml:6: GLE data set 1 point 1 has 2 values, 3 are needed"},
      {"lle phases", two + "lle:\n  datasets:\n    - components: [1, 2]\n      points: [{mask: 5, t: 1, phases: [[1]]}]\n",
       "bad.yaml:7: LLE data set 1 point 1 has 1 phases, its mask gives 2"},
      {"ddb outside the list", two + "he:\n  datasets:\n    - components: [1,\n                   3]\n      points: []\n",
       "bad.yaml:7: DDB number 3 of HE data set 1 is not in the component list"},
      {"ddb in a gap", "components:\n  - {ddb: 1}\n  - {ddb: 3}\nact:\n  datasets: [{components: [2, 1], t: 1, gamma: 2}]\n",
       "bad.yaml:5: DDB number 2 of ACT data set 1 is not in the component list"},
      {"duplicate ddb", two + "  - {ddb: 1}\n", "bad.yaml:4: DDB number 1 is given twice"},
      {"text too long", two + "journals:\n  - {number: 1, name: " + std::string(71, 'J') + "}\n",
       "bad.yaml:5: journal 1 name '" + std::string(71, 'J') + "' has 71 characters, at most 70 fit"},
      {"too many components", two + "lle:\n  datasets:\n    - {components: [1, 2, 1, 2, 1, 2], points: []}\n",
       "bad.yaml:6: LLE data set 1 must have 1 to 5 components, not 6"},
      {"mask out of range", two + "lle:\n  datasets:\n    - {components: [1, 2], points: [{mask: 40000, t: 1}]}\n",
       "bad.yaml:6: LLE data set 1 point 1 mask must be between -32768 and 32767, not 40000"},
      {"truncate an unwritten file", two + "truncate: {gle.sys: 1}\n",
       "bad.yaml:4: truncate names 'gle.sys', which is not a file the build writes"},
      {"not YAML", "components: [\n", "bad.yaml:2: not valid YAML: end of sequence flow not found"},
      {"empty source", "", "bad.yaml:1: the source is empty; it needs at least 'components'"},
  };
  for (const BadSource& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeText(dir / "bad.yaml", c.source);
    // Run from the scratch directory so that the message names the file as given.
    std::string cmd = "cd " + q(dir.path()) + " && '" + TAVRIL_BANK_BIN + "' build bad.yaml out 2>err.txt";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(readText(dir / "err.txt"), "tavril-bank: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
    // Nothing is left behind next to the directory either.
    for (const auto& e : fs::directory_iterator(dir.path())) {
      EXPECT_TRUE(e.path().filename() == "bad.yaml" || e.path().filename() == "err.txt") << e.path();
    }
  }
}

/// Every file under a directory (names relative to it) with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readText(e.path()) : "(directory)";
  }
  return files;
}

const std::string kTwoBanks =
    "components:\n  - {ddb: 1, alias: AAA}\n  - {ddb: 2, alias: BBB}\n"
    "vle:\n  datasets:\n    - {components: [1, 2], kind: 1, points: [[0.5, 0.6, 7]]}\n";
const std::string kLle = "lle:\n  datasets:\n    - {components: [1, 2], points: [{mask: 1, t: 5, phases: [[9]]}]}\n";
// The files a build of kTwoBanks writes, and with kLle added.
const std::string kVleFiles =
    "TAVRIL.NAM\naux.txt\ncmpprop.dat\ncomplist.txt\njournal.dat\npure.dat\nvle.dat\nvle.ptr\nvle.ref\nvle.sys\n";
const std::string kVleAndLleFiles =
    "TAVRIL.NAM\naux.txt\ncmpprop.dat\ncomplist.txt\njournal.dat\nlle.dat\nlle.ptr\nlle.ref\nlle.sys\npure.dat\n"
    "vle.dat\nvle.ptr\nvle.ref\nvle.sys\n";

TEST(BankTool, BuildWritesItsOwnFilesAndLeavesTheOthers) {
  ScratchDir dir;
  const fs::path sub = dir / "sub";
  fs::create_directory(sub);
  // The source inside the target directory, and files of the user's beside it.
  writeText(sub / "my.yaml", kTwoBanks + kLle);
  writeText(sub / "results.csv", "T,P\n25,760\n");
  RunResult first = runBank("build " + q(sub / "my.yaml") + " " + q(sub), dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(readText(sub / "my.yaml"), kTwoBanks + kLle);
  EXPECT_EQ(readText(sub / "results.csv"), "T,P\n25,760\n");
  EXPECT_EQ(readText(sub / ".tavril-bank-files"), kVleAndLleFiles);
  // The databank files, the list, the user's two files, and no staging directory left behind.
  EXPECT_EQ(snapshot(sub).size(), 14u + 3u);

  // A session's files appear beside the databank.
  writeText(sub / "drs.inp", "DRS\n");
  writeText(sub / "tavril.log", "1\n");
  const auto before = snapshot(sub);

  // A source with a typo is refused: the directory stays as it was, the session's files too.
  writeText(sub / "my.yaml", kTwoBanks + "lle:\n  datasets:\n    - {componets: [1, 2], points: []}\n");
  RunResult typo = runBank("build " + q(sub / "my.yaml") + " " + q(sub), dir.path());
  EXPECT_EQ(typo.status, 1);
  EXPECT_EQ(typo.err, "tavril-bank: " + (sub / "my.yaml").string() + ":9: unknown key 'componets' in LLE data set 1\n");
  auto expected = before;
  expected["my.yaml"] = readText(sub / "my.yaml");
  EXPECT_EQ(snapshot(sub), expected);

  // A build that fails while writing (here at the file size limit) leaves the databank as it was.
  writeText(sub / "my.yaml", kTwoBanks + kLle);
  RunResult limited = runBank("", dir.path(), "trap '' XFSZ; ulimit -f 1; exec \"$0\" build " + q(sub / "my.yaml") + " " + q(sub));
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "tavril-bank: cannot write " + (sub / "pure.dat").string() + ": File too large\n");
  EXPECT_EQ(snapshot(sub), before);

  // The source gives up its LLE databank: the build removes the LLE files it wrote before, and only those.
  writeText(sub / "my.yaml", kTwoBanks);
  RunResult smaller = runBank("build " + q(sub / "my.yaml") + " " + q(sub), dir.path());
  ASSERT_EQ(smaller.status, 0) << smaller.err;
  for (const char* f : {"lle.dat", "lle.ptr", "lle.ref", "lle.sys"}) EXPECT_FALSE(fs::exists(sub / f)) << f;
  EXPECT_EQ(readText(sub / ".tavril-bank-files"), kVleFiles);
  for (const char* f : {"my.yaml", "results.csv", "drs.inp", "tavril.log", "vle.sys", "TAVRIL.NAM"}) {
    EXPECT_TRUE(fs::exists(sub / f)) << f;
  }
  EXPECT_EQ(snapshot(sub).size(), 10u + 5u);
}

TEST(BankTool, RefusesATargetThatIsAFileAndASourceTheBuildWouldOverwrite) {
  struct Case {
    const char* what;
    std::string source;  // where the source lies, relative to the scratch directory
    std::string target;
    std::string message;  // after "tavril-bank: " and the scratch directory
  };
  const std::vector<Case> cases = {
      {"a target that is a file", "good.yaml", "notes.txt", "/notes.txt: exists and is not a directory"},
      {"a source named as a databank file", "bank/complist.txt", "bank",
       "/bank/complist.txt: is the source; the build writes a file of that name"},
      {"the same source by another path", "bank/TAVRIL.NAM", "bank/../bank",
       "/bank/../bank/TAVRIL.NAM: is the source; the build writes a file of that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fs::create_directory(dir / "bank");
    writeText(dir / c.source, kTwoBanks);
    writeText(dir / "notes.txt", "my notes\n");
    const auto before = snapshot(dir.path());
    RunResult r = runBank("build " + q(dir / c.source) + " " + q(dir / c.target), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavril-bank: " + dir.path().string() + c.message + "\n");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST(BankTool, TheListOfWrittenFilesRemovesNothingElse) {
  ScratchDir dir;
  const fs::path bank = dir / "bank";
  fs::create_directory(bank);
  fs::create_directory(bank / "old-results");
  writeText(dir / "outside.txt", "outside\n");
  writeText(bank / "vle.old", "written by an earlier build\n");
  // Where an earlier build wrote lle.ref, the user has put a link to a file of their own.
  fs::create_symlink(dir / "outside.txt", bank / "lle.ref");
  // Names that reach out of the directory, a directory, a link, the list itself and a staging directory's
  // name are never removed; a plain name of a file the build no longer writes is.
  writeText(bank / ".tavril-bank-files", "../outside.txt\n" + dir.path().string() + "/outside.txt\nold-results\n"
                                         "lle.ref\n.tavril-bank-files\n.tavril-bank-build-x\n\nvle.old\n");
  writeText(dir / "s.yaml", kTwoBanks);
  RunResult r = runBank("build " + q(dir / "s.yaml") + " " + q(bank), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readText(dir / "outside.txt"), "outside\n");
  EXPECT_TRUE(fs::is_directory(bank / "old-results"));
  EXPECT_TRUE(fs::is_symlink(bank / "lle.ref"));
  EXPECT_FALSE(fs::exists(bank / "vle.old"));
  EXPECT_EQ(readText(bank / ".tavril-bank-files"), kVleFiles);
}

/// The first line of a text that begins with "Usage:".
std::string usageLine(const std::string& text) {
  const std::size_t at = text.find("Usage:");
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// The tool is started by its full path here; its help names it as installed.
TEST(BankTool, HelpNamesTheToolByItsName) {
  const std::pair<const char*, const char*> cases[] = {
      {"--help", "Usage: tavril-bank [OPTIONS] SUBCOMMAND"},
      {"build --help", "Usage: tavril-bank build [OPTIONS] SOURCE DIR"},
      {"export --help", "Usage: tavril-bank export [OPTIONS] DIR"},
  };
  ScratchDir dir;
  for (const auto& [args, usage] : cases) {
    SCOPED_TRACE(args);
    const RunResult r = runBank(args, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(usageLine(r.out), usage) << r.out;
  }
}

TEST(BankTool, SynthIsSeededAndKeepsThePairCount) {
  ScratchDir dir;
  const std::string args = " --seed 7 --datasets 300 --components 40 --pair 3,17 --pair-datasets 25";
  ASSERT_EQ(runBank("synth --out " + q(dir / "a") + args, dir.path()).status, 0);
  ASSERT_EQ(runBank("synth --out " + q(dir / "b") + args, dir.path()).status, 0);
  expectSameFiles(dir / "a", dir / "b");
  ASSERT_EQ(runBank("synth --out " + q(dir / "c") + " --seed 8 --datasets 300 --components 40", dir.path()).status, 0);
  EXPECT_NE(readText(dir / "a" / "vle.sys"), readText(dir / "c" / "vle.sys"));

  fs::path a = dir / "a";
  EXPECT_EQ(readText(a / "complist.txt").size(), 40u * 93);
  EXPECT_EQ(readText(a / "complist.txt").substr(5, 5), "C0001");
  EXPECT_EQ(i64(readBytes(a / "pure.dat"), 0), 41);
  auto sys = readBytes(a / "vle.sys");
  auto ptr = readBytes(a / "vle.ptr");
  auto dat = readBytes(a / "vle.dat");
  ASSERT_EQ(sys.size(), 300u * 96);
  ASSERT_EQ(ptr.size(), 310u * 16);
  EXPECT_EQ(i64(ptr, 8 * 16), 301);
  int pairSets = 0, ternary = 0;
  std::int64_t next = 1;
  for (std::size_t k = 0; k < 300; ++k) {
    const std::size_t s = 96 * k;
    std::int64_t c = i64(sys, s), m = i64(sys, s + 16);
    ASSERT_TRUE(c == 2 || c == 3) << k;
    ASSERT_GE(m, 5);
    ASSERT_LE(m, 30);
    std::set<std::int64_t> comps;
    for (std::int64_t j = 0; j < c; ++j) comps.insert(i64(sys, s + 40 + 8 * static_cast<std::size_t>(j)));
    ASSERT_EQ(comps.size(), static_cast<std::size_t>(c));
    if (comps == std::set<std::int64_t>{3, 17}) ++pairSets;
    if (c == 3) ++ternary;
    // Blocks are packed: each pointer is the word after the previous block.
    std::int64_t p = i64(ptr, (10 + k) * 16);
    ASSERT_EQ(p, next) << k;
    std::size_t byte = static_cast<std::size_t>((p - 1) / 256) * 2048 + static_cast<std::size_t>((p - 1) % 256) * 2;
    if ((p - 1) % 256 <= 246) {  // header (10 words) within one record: check it against the system record
      EXPECT_EQ(i64(dat, byte), c);
      EXPECT_EQ(i32(dat, byte + 16), m);
    }
    std::int64_t first = (p + 10) % 2 == 1 ? p + 10 : p + 11;
    next = first + m * (2 * (c - 1) + 1) * 2;
  }
  EXPECT_EQ(pairSets, 25);
  EXPECT_GT(ternary, 0);
}

TEST(BankTool, SynthRefusesBadPairs) {
  ScratchDir dir;
  RunResult r = runBank("synth --seed 1 --datasets 10 --components 5 --out " + q(dir / "x") + " --pair 3,9", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavril-bank: --pair must be two different DDB numbers A,B from 1 to 5\n");
  EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
}  // namespace banktest
