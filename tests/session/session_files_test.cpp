// Whole sessions around the session's own files: a name file that would make an output file destroy a
// file the session reads, two sessions at once, a build while a session runs, a killed session, the
// scratch file at every end, symbolic links, and a file-size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/session_harness.h"

namespace tavril::testing {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// The regular files of a directory (not below it) with their bytes, the answer file left out.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name != "answers.txt") files[name] = e.is_symlink() ? "(link)" : e.is_regular_file() ? dir.read(name) : "(other)";
  }
  return files;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> l;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) l.push_back(line);
  return l;
}

/// The role of each line of the name file as the error lines give it (index 0 and 1 unused).
const std::vector<std::string> kRoles = [] {
  std::vector<std::string> r{"", "", "PURE-COMPONENT FILE", "JOURNAL FILE", "AUXILIARY FILE", "COMPONENT LIST FILE",
                             "DRS INPUT FILE", "SCRATCH FILE", "COMPONENT PROPERTY FILE", "LOG FILE"};
  for (const char* bank : {"VLE", "LLE", "HE", "ACT", "GLE", "CPE"}) {
    for (const char* file : {" REFERENCE FILE", " POINTER FILE", " DATA FILE", " SYSTEM FILE"}) r.push_back(bank + std::string(file));
  }
  return r;
}();

/// The demo's answers up to the end of its first search (VLE): the session then asks whether to
/// search another databank.
std::string answersToTheFirstSearchEnd() {
  std::string text;
  for (const std::string& line : splitLines(demoAnswers())) {
    text += line + "\n";
    if (line == "ALL") break;
  }
  return text;
}

/// A shell script that starts tavril in the background on a pipe named a.in (its console to a.out),
/// writes `first` into it and waits (10 s at most) until the console shows `shown`. The script goes on
/// with `then` (the session is $A, the pipe descriptor 3), and ends the session with the input `last`:
/// the end of the pipe's input ends the session whatever it was asking.
std::string heldSession(const std::string& first, const std::string& shown, const std::string& then,
                        const std::string& last) {
  return "rm -f a.in; mkfifo a.in; (exec " + quoted(TAVRIL_BIN) + " < a.in > a.out) & A=$!; exec 3> a.in; printf %s " +
         quoted(first) + " >&3; i=0; until grep -q " + quoted(shown) +
         " a.out 2>/dev/null || [ $i -ge 400 ]; do sleep 0.025; i=$((i+1)); done; " + then + "; printf %s " +
         quoted(last) + " >&3; exec 3>&-; wait $A; echo \"session $?\"";
}

TEST(SessionFiles, ADuplicatedNameFileLineIsRefusedAndDestroysNothing) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  std::vector<std::string> names = splitLines(dir.read("TAVRIL.NAM"));
  ASSERT_EQ(names.size(), 33u);
  // Line 5 written twice: every later file would take the role of the one before it (the component
  // list as the DRS input file, the property file as the log).
  names.insert(names.begin() + 5, names[4]);
  dir.write("TAVRIL.NAM", lines(names));
  const auto before = snapshot(dir);
  const RunResult r = runTavrilInput(dir, demoAnswers());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, " ERROR: NAME FILE TAVRIL.NAM HAS 34 LINES, 33 ARE NEEDED\n");
  EXPECT_EQ(snapshot(dir), before);
}

TEST(SessionFiles, AnOutputFileThatIsAFileTheSessionReadsIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  const std::vector<std::string> names = splitLines(dir.read("TAVRIL.NAM"));
  ASSERT_EQ(names.size(), 33u);
  fs::create_symlink("vle.ptr", dir.file("ptr.link"));
  fs::create_symlink(dir.file("complist.txt"), dir.file("list.link"));
  struct Case {
    std::string what;
    std::map<int, std::string> lines;  // name-file lines changed
    int first, second;                 // the lines the error names
  };
  std::vector<Case> cases;
  // Every output line naming every file the session reads (line 1 is not used; line 24, the ACT data
  // file, is none that the build writes, and is refused as the same path all the same).
  for (int out : {6, 7, 9}) {
    for (int in = 2; in <= 33; ++in) {
      if (in == 6 || in == 7 || in == 9) continue;
      cases.push_back({"line " + std::to_string(out) + " names line " + std::to_string(in) + "'s file",
                       {{out, names[static_cast<std::size_t>(in - 1)]}}, std::min(in, out), std::max(in, out)});
    }
  }
  // The same file by another way to it.
  cases.push_back({"a relative symbolic link to the VLE pointer file", {{6, "ptr.link"}}, 6, 11});
  cases.push_back({"an absolute symbolic link to the component list", {{9, "list.link"}}, 5, 9});
  cases.push_back({"another spelling of the path", {{7, "./sub/../vle.sys"}}, 7, 13});
  cases.push_back({"an absolute path", {{6, dir.file("pure.dat")}}, 2, 6});
  // The output files among themselves, also before they exist.
  cases.push_back({"DRS input file and scratch file", {{7, "drs.inp"}}, 6, 7});
  cases.push_back({"DRS input file and log file", {{9, "./drs.inp"}}, 6, 9});
  cases.push_back({"scratch file and log file", {{9, "scratch.tmp"}}, 7, 9});
  fs::create_directory(dir.file("sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> changed = names;
    for (const auto& [line, name] : c.lines) changed[static_cast<std::size_t>(line - 1)] = name;
    dir.write("TAVRIL.NAM", lines(changed));
    const auto before = snapshot(dir);
    const RunResult r = runTavrilInput(dir, demoAnswers());
    EXPECT_EQ(r.status, 1);
    const auto a = static_cast<std::size_t>(c.first);
    const auto b = static_cast<std::size_t>(c.second);
    EXPECT_EQ(r.output, " ERROR: NAME FILE TAVRIL.NAM LINES " + std::to_string(c.first) + " AND " +
                            std::to_string(c.second) + " NAME THE SAME FILE (" + kRoles[a] + " " + changed[a - 1] + ", " +
                            kRoles[b] + " " + changed[b - 1] + ")\n");
    // Nothing is created, emptied or removed.
    EXPECT_EQ(snapshot(dir), before);
  }
}

TEST(SessionFiles, ANameFileLineLongerThanTheProgramHoldsIsRefused) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  std::vector<std::string> names = splitLines(dir.read("TAVRIL.NAM"));
  const std::string longest = std::string(251, 'd') + ".inp";  // 255 characters, as long as a file name may be
  // Trailing blanks are not part of the name: 255 characters and blanks behind them are one name.
  names[5] = longest + "   ";
  dir.write("TAVRIL.NAM", lines(names));
  RunResult r = runTavril(dir, {"0", "N"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(dir.exists(longest));
  // One character more is refused, and no file is made at the name cut short.
  dir.remove(longest);
  names[5] = "x" + longest;
  dir.write("TAVRIL.NAM", lines(names));
  const auto before = snapshot(dir);
  r = runTavril(dir, {"0", "N"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, " ERROR: NAME FILE TAVRIL.NAM LINE 6 IS LONGER THAN 255 CHARACTERS\n");
  EXPECT_EQ(snapshot(dir), before);
}

TEST(SessionFiles, ASecondSessionThatWouldWriteAFileInUseEndsAtOnce) {
  TempDir reference;
  buildBank(reference, demoBankSource());
  ASSERT_EQ(runTavrilInput(reference, demoAnswers()).status, 0);
  const std::string referenceDrs = maskDates(reference.read("drs.inp"));
  for (int line : {6, 7, 9}) {
    SCOPED_TRACE("name-file line " + std::to_string(line));
    TempDir dir;
    buildBank(dir, demoBankSource());
    // The second session works in a directory of its own on the same databank, with its own output
    // files but for the one under test, which is the first session's.
    TempDir other;
    std::vector<std::string> names = splitLines(dir.read("TAVRIL.NAM"));
    for (std::size_t k = 1; k < names.size(); ++k) {
      const int n = static_cast<int>(k) + 1;
      if (n == line || (n != 6 && n != 7 && n != 9)) names[k] = dir.file(names[k]);
    }
    other.write("TAVRIL.NAM", lines(names));
    const std::string second = "cd " + quoted(other.path()) + " && timeout 30 " + quoted(TAVRIL_BIN) +
                               " < /dev/null > b.out; echo \"second $?\"; cd " + quoted(dir.path());
    const RunResult r = runCommand(heldSession(answersToTheFirstSearchEnd(), "SEARCH ANOTHER DATABANK", second,
                                               demoAnswers().substr(answersToTheFirstSearchEnd().size())),
                                   dir.path());
    EXPECT_EQ(r.output, "second 1\nsession 0\n");
    EXPECT_EQ(other.read("b.out"), " ERROR: " + kRoles[static_cast<std::size_t>(line)] + " " +
                                       names[static_cast<std::size_t>(line - 1)] + " IS IN USE BY ANOTHER SESSION\n");
    // The first session went on undisturbed: its DRS input file and its log are its own, whole.
    EXPECT_EQ(maskDates(dir.read("drs.inp")), referenceDrs);
    EXPECT_EQ(dir.read("tavril.log"), demoAnswers());
    EXPECT_FALSE(dir.exists("scratch.tmp"));
  }
}

TEST(SessionFiles, ABuildWaitsForTheSessionsThatReadTheDatabank) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  const std::string oldList = dir.read("complist.txt");
  dir.write("small.yaml", "components:\n  - {ddb: 1, alias: AAA}\n  - {ddb: 2, alias: BBB}\n");
  const std::string bank = quoted(TAVRIL_BANK_BIN);
  // While the session runs: --no-wait refuses at once; without it the build says that it waits, and
  // switches nothing until the session has ended.
  const std::string during =
      bank + " build --no-wait small.yaml . 2> refused.err; echo \"no-wait $?\"; (exec timeout 30 " + bank +
      " build small.yaml . 2> waited.err) & W=$!; i=0; until grep -q waiting waited.err 2>/dev/null || [ $i -ge 400 ]; "
      "do sleep 0.025; i=$((i+1)); done; sleep 0.2; cmp -s complist.txt " + quoted(dir.file("list.before")) +
      " && echo unchanged";
  dir.write("list.before", oldList);
  const RunResult r = runCommand(heldSession(answersToTheFirstSearchEnd(), "SEARCH ANOTHER DATABANK", during,
                                             demoAnswers().substr(answersToTheFirstSearchEnd().size())) +
                                     "; wait $W; echo \"build $?\"",
                                 dir.path());
  EXPECT_EQ(r.output, "no-wait 1\nunchanged\nsession 0\nbuild 0\n");
  EXPECT_EQ(dir.read("refused.err"), "tavril-bank: .: in use by a running session; nothing was switched (--no-wait)\n");
  EXPECT_EQ(dir.read("waited.err"), "tavril-bank: .: in use by a running session; waiting for it to end\n");
  // Once the session had ended, the build switched the databank.
  EXPECT_NE(dir.read("complist.txt"), oldList);
  EXPECT_FALSE(dir.exists("vle.sys"));
}

TEST(SessionFiles, AKilledSessionLeavesThePreviousDrsInputFileWhole) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  const std::string previous = "THE DRS INPUT FILE OF AN EARLIER SESSION\n";
  dir.write("drs.inp", previous);
  // Killed once its first search has written its data groups.
  const RunResult r = runCommand(heldSession(answersToTheFirstSearchEnd(), "SEARCH ANOTHER DATABANK",
                                             "kill -KILL $A; ls -A | grep -c '^\\.drs\\.inp\\.tavril-'", ""),
                                 dir.path());
  EXPECT_EQ(r.output, "1\nsession 137\n");
  EXPECT_EQ(dir.read("drs.inp"), previous);
  // The next session, here one that ends before its first search, leaves the file as it is, and takes
  // away what the killed one left beside it.
  const RunResult next = runTavrilInput(dir, "");
  EXPECT_EQ(next.status, 1);
  EXPECT_EQ(dir.read("drs.inp"), previous);
  EXPECT_EQ(runCommand("ls -A | grep -c '^\\.drs\\.inp\\.'", dir.path()).output, "0\n");
  EXPECT_FALSE(dir.exists("scratch.tmp"));
}

TEST(SessionFiles, ASessionKilledAtAnyMomentLeavesTheOldDrsInputFileOrTheNewOneWhole) {
  TempDir reference;
  buildBank(reference, demoBankSource());
  ASSERT_EQ(runTavrilInput(reference, demoAnswers()).status, 0);
  const std::string whole = maskDates(reference.read("drs.inp"));
  TempDir dir;
  buildBank(dir, demoBankSource());
  dir.write("answers.txt", demoAnswers());
  const std::string previous = "THE DRS INPUT FILE OF AN EARLIER SESSION\n";
  // Killed after 0 to 96 ms: before the files are open, during the searches, during the copies of
  // the scratch file into the DRS input file, at the end, or not at all (the whole session takes some
  // tens of milliseconds).
  for (int ms = 0; ms <= 96; ms += 6) {
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    dir.write("drs.inp", previous);
    const RunResult r = runCommand(quoted(TAVRIL_BIN) + " < answers.txt > /dev/null & A=$!; sleep 0.0" +
                                       std::to_string(100 + ms).substr(1) + "; kill -KILL $A 2>/dev/null; wait $A",
                                   dir.path());
    const std::string drs = maskDates(dir.read("drs.inp"));
    EXPECT_TRUE(drs == previous || drs == whole) << "status " << r.status << ", " << drs.size() << " bytes";
  }
}

TEST(SessionFiles, TheScratchFileGoesAtEveryEnd) {
  const std::string toTheFirstSearchEnd = answersToTheFirstSearchEnd();
  struct Case {
    std::string what;
    std::string input;
    int status;
  };
  const std::vector<Case> cases = {
      {"no input at all", "", 1},
      {"the end of input in the middle of a search", toTheFirstSearchEnd.substr(0, toTheFirstSearchEnd.size() - 4), 1},
      {"the end of input after a search", toTheFirstSearchEnd, 1},
      {"six unrecognised answers in a row", toTheFirstSearchEnd + "x\nx\nx\nx\nx\nx\n", 0},
      {"the whole session", demoAnswers(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    buildBank(dir, demoBankSource());
    dir.write("scratch.tmp", "LEFT BY A KILLED SESSION\n");
    EXPECT_EQ(runTavrilInput(dir, c.input).status, c.status);
    EXPECT_FALSE(dir.exists("scratch.tmp"));
  }
}

TEST(SessionFiles, OutputFilesNamedBySymbolicLinksAreWrittenToTheirTargets) {
  TempDir reference;
  buildBank(reference, demoBankSource());
  ASSERT_EQ(runTavrilInput(reference, demoAnswers()).status, 0);
  TempDir dir;
  buildBank(dir, demoBankSource());
  fs::create_directory(dir.file("out"));
  dir.write("out/drs.inp", "THE DRS INPUT FILE OF AN EARLIER SESSION\n");
  fs::create_symlink("out/drs.inp", dir.file("drs.link"));
  fs::create_symlink(dir.file("out/scratch.tmp"), dir.file("scratch.link"));
  fs::create_symlink("out/tavril.log", dir.file("log.link"));
  std::vector<std::string> names = splitLines(dir.read("TAVRIL.NAM"));
  names[5] = "drs.link";
  names[6] = "scratch.link";
  names[8] = "log.link";
  dir.write("TAVRIL.NAM", lines(names));
  ASSERT_EQ(runTavrilInput(dir, demoAnswers()).status, 0);
  // The links stay links; the files they name hold what the session wrote, and the scratch file is gone.
  for (const char* link : {"drs.link", "scratch.link", "log.link"}) EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
  EXPECT_EQ(maskDates(dir.read("out/drs.inp")), maskDates(reference.read("drs.inp")));
  EXPECT_EQ(dir.read("out/tavril.log"), demoAnswers());
  EXPECT_FALSE(dir.exists("out/scratch.tmp"));
  std::vector<std::string> inOut;
  for (const auto& e : fs::directory_iterator(dir.file("out"))) inOut.push_back(e.path().filename().string());
  std::sort(inOut.begin(), inOut.end());
  EXPECT_EQ(inOut, (std::vector<std::string>{"drs.inp", "tavril.log"}));
}

TEST(SessionFiles, AFileSizeLimitIsAWriteErrorLikeAnyOther) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  const std::string previous = "THE DRS INPUT FILE OF AN EARLIER SESSION\n";
  dir.write("drs.inp", previous);
  dir.write("answers.txt", demoAnswers());
  // The limit's signal at its default, as a user's shell leaves it: 8 KiB (16 blocks of 512 bytes). The
  // console goes through a pipe, which the limit does not reach.
  const RunResult r = runCommand(
      "(ulimit -f 16; timeout 60 " + quoted(TAVRIL_BIN) + " < answers.txt; echo \"status $?\") | tail -n 2", dir.path());
  EXPECT_EQ(r.output, " ERROR: DRS INPUT FILE drs.inp CANNOT BE WRITTEN (FILE TOO LARGE)\nstatus 1\n");
  EXPECT_EQ(dir.read("drs.inp"), previous);
  EXPECT_EQ(runCommand("ls -A | grep -c '^\\.drs\\.inp\\.'", dir.path()).output, "0\n");
  EXPECT_FALSE(dir.exists("scratch.tmp"));
}

}  // namespace
}  // namespace tavril::testing
