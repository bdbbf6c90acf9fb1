// The name file and the file slots: OPNDDB, OPNBNK, CHKOPN and CLSBNK with a session state, in a
// temporary working directory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "databank/databank_fixture.h"
#include "databank/file_set.h"

namespace tavril::testing {
namespace {

const std::vector<std::string> kBankFiles{"", "vle", "lle", "he", "act", "gle", "cpe"};

/// The 33 lines of a name file naming files in the working directory.
std::vector<std::string> nameLines() {
  std::vector<std::string> l{"unused",  "pure.dat",    "journal.dat", "aux.txt",
                             "complist.txt", "out.drs", "scratch.tmp", "props.dat", "tavril.log"};
  for (int b = 1; b <= 6; ++b) {
    for (const char* ext : {".ref", ".ptr", ".dat", ".sys"}) l.push_back(kBankFiles[static_cast<std::size_t>(b)] + ext);
  }
  return l;
}

class FileSetTest : public ::testing::Test {
 protected:
  FileSetTest() : cwd(dir.path()) {}

  void writeNameFile(const std::vector<std::string>& l) { dir.write("TAVRIL.NAM", lines(l)); }

  /// Creates every databank file the name file names, except the ones listed (ACT's data file, line 24,
  /// is never created).
  void createFiles(const std::set<std::string>& except = {}) {
    std::vector<std::string> names{"pure.dat", "journal.dat", "aux.txt", "complist.txt"};
    for (int b = 1; b <= 6; ++b) {
      for (const char* ext : {".ref", ".ptr", ".dat", ".sys"}) {
        if (b == kBankACT && std::string(ext) == ".dat") continue;
        names.push_back(kBankFiles[static_cast<std::size_t>(b)] + ext);
      }
    }
    for (const std::string& n : names) {
      if (except.count(n) == 0) dir.write(n, std::string(n == "pure.dat" ? 1056 : 0, '\0'));
    }
  }

  /// Start-up: the session files and the pure-component file of slot 1.
  void startUp() {
    OPNDDB(c.s);
    c.s.bankCode = 0;
    OPNBNK(c.s.files, c.s.bankCode, kUseStartup);
  }

  /// One databank's open and check, as the session driver does it.
  std::int64_t openBank(std::int64_t bankCode) {
    c.s.bankCode = bankCode;
    OPNBNK(c.s.files, c.s.bankCode, useRecordOfBank(bankCode));
    return CHKOPN(c.s.files, c.s.bankCode, c.s.console);
  }

  static std::string statusLines(const std::vector<long long>& ios) {
    std::string text = " NO  :    1    2    3    4    5    6    7    8    9   10\n IOS :";
    for (long long v : ios) text += fieldI(v, 5);
    return text + "\n";
  }

  TempDir dir;
  WorkingDirectory cwd;
  ConsoleSession c;
};

TEST_F(FileSetTest, MissingOrShortNameFileEndsTheRun) {
  expectRunEnd([&] { OPNDDB(c.s); }, 1, " ERROR: NAME FILE TAVRIL.NAM CANNOT BE OPENED (NO SUCH FILE OR DIRECTORY)");
  std::vector<std::string> twelve = nameLines();
  twelve.resize(12);
  writeNameFile(twelve);
  expectRunEnd([&] { OPNDDB(c.s); }, 1, " ERROR: NAME FILE TAVRIL.NAM HAS 12 LINES, 33 ARE NEEDED");
  dir.write("TAVRIL.NAM", "");
  expectRunEnd([&] { OPNDDB(c.s); }, 1, " ERROR: NAME FILE TAVRIL.NAM HAS 0 LINES, 33 ARE NEEDED");
  EXPECT_FALSE(dir.exists("out.drs"));
  EXPECT_EQ(c.takeOutput(), "");
}

TEST_F(FileSetTest, SessionFilesOpenedAndDrsFileRewrittenFromItsStart) {
  std::vector<std::string> l = nameLines();
  l[5] = "out.drs    ";       // line 6: trailing blanks are not part of the name
  l[6] = "scratch.tmp\r";     // a line ended by CR LF
  l[10] = "vle.ptr  ";        // line 11
  writeNameFile(l);
  createFiles();
  dir.write("out.drs", "OLD LINE ONE\nOLD LINE TWO\nOLD LINE THREE\n");
  startUp();
  EXPECT_EQ(c.s.files.names[6], "out.drs");
  EXPECT_EQ(c.s.files.names[11], "vle.ptr");
  writeDrs(c.s, "NEW\n");
  c.s.drs.flush();
  // The new text replaces the old file when the file is closed after a search has begun, not before.
  EXPECT_EQ(dir.read("out.drs"), "OLD LINE ONE\nOLD LINE TWO\nOLD LINE THREE\n");
  c.s.drs.replaceOnClose();
  c.s.drs.close();
  EXPECT_EQ(dir.read("out.drs"), "NEW\n");
  EXPECT_FALSE(dir.exists("out.drs    "));
  EXPECT_TRUE(dir.exists("scratch.tmp"));
  EXPECT_TRUE(dir.exists("tavril.log"));
  EXPECT_TRUE(dir.exists("props.dat"));  // the component property file is created when missing
  EXPECT_EQ(c.s.files.slot(1).openStatus, 0);
  EXPECT_EQ(openBank(kBankVLE), 1);
  EXPECT_EQ(c.takeOutput(), "");
}

TEST_F(FileSetTest, EveryDatabankOpensItsFilesIntoTheSlots) {
  writeNameFile(nameLines());
  createFiles();
  startUp();
  const std::vector<std::size_t> systemLengths{0, 96, 112, 128, 80, 160, 128};  // by bank code
  for (std::int64_t b = 1; b <= 6; ++b) {
    SCOPED_TRACE(bankName(b));
    ASSERT_EQ(openBank(b), 1);
    EXPECT_EQ(c.takeOutput(), "");
    const FileSet& f = c.s.files;
    const std::string stem = kBankFiles[static_cast<std::size_t>(b)];
    EXPECT_EQ(f.slot(2).fileName, stem + ".ref");
    EXPECT_EQ(f.slot(7).fileName, stem + ".ptr");
    EXPECT_EQ(f.slot(9).fileName, stem + ".sys");
    for (int k : {1, 2, 3, 7, 9, 10}) EXPECT_TRUE(f.slot(k).file.isOpen()) << "slot " << k;
    EXPECT_EQ(f.slot(8).file.isOpen(), b != kBankACT);
    EXPECT_EQ(f.slot(1).file.recordLength(), 1056u);
    EXPECT_EQ(f.slot(2).file.recordLength(), 76u);
    EXPECT_EQ(f.slot(3).file.recordLength(), 72u);
    EXPECT_EQ(f.slot(7).file.recordLength(), 16u);
    if (b != kBankACT) {
      EXPECT_EQ(f.slot(8).file.recordLength(), 2048u);
    }
    EXPECT_EQ(f.slot(9).file.recordLength(), systemLengths[static_cast<std::size_t>(b)]);
    EXPECT_EQ(f.slot(2).recordOffset, 10);
    EXPECT_EQ(f.slot(3).recordOffset, 10);
    EXPECT_EQ(f.slot(7).recordOffset, 10);
    EXPECT_EQ(f.slot(9).recordOffset, 0);
    EXPECT_EQ(f.slot(7).slotType, typeCodeOfBank(b));
    CLSBNK(c.s.files, useRecordOfBank(b));
    for (int k : {2, 3, 7, 8, 9, 10}) EXPECT_FALSE(f.slot(k).file.isOpen()) << "slot " << k;
    EXPECT_TRUE(f.slot(1).file.isOpen());  // the pure-component file stays open for the session
  }
}

TEST_F(FileSetTest, MissingDataFileIsReported) {
  writeNameFile(nameLines());
  createFiles({"vle.dat"});
  startUp();
  EXPECT_EQ(openBank(kBankVLE), 0);
  EXPECT_EQ(c.takeOutput(), " FILE NOT OPEN ERROR\n" + statusLines({0, 0, 0, -1, -1, -1, 0, 2, 0, 0}));
}

TEST_F(FileSetTest, ActNeverOpensLine24) {
  writeNameFile(nameLines());  // line 24 names act.dat, which does not exist
  createFiles();
  startUp();
  EXPECT_EQ(openBank(kBankACT), 1);
  EXPECT_EQ(c.takeOutput(), "");
  EXPECT_FALSE(c.s.files.slot(8).file.isOpen());
  EXPECT_EQ(c.s.files.slot(8).openStatus, -1);
  CLSBNK(c.s.files, kUseACT);

  // After a VLE search, with ACT's system file missing: slot 8 shows 0 and only slot 9 fails.
  ASSERT_EQ(openBank(kBankVLE), 1);
  CLSBNK(c.s.files, kUseVLE);
  dir.remove("act.sys");
  EXPECT_EQ(openBank(kBankACT), 0);
  EXPECT_EQ(c.takeOutput(), " FILE NOT OPEN ERROR\n" + statusLines({0, 0, 0, -1, -1, -1, 0, 0, 2, 0}));
  EXPECT_FALSE(c.s.files.slot(8).file.isOpen());
}

TEST_F(FileSetTest, MissingJournalIsReportedForEveryDatabank) {
  writeNameFile(nameLines());
  createFiles({"journal.dat"});
  startUp();
  for (std::int64_t b = 1; b <= 6; ++b) {
    SCOPED_TRACE(bankName(b));
    EXPECT_EQ(openBank(b), 0);
    const long long slot8 = b == kBankACT ? -1 : 0;
    EXPECT_EQ(c.takeOutput(),
              " REF & JOURNAL FILE NOT OPEN ERROR\n" + statusLines({0, 0, 2, -1, -1, -1, 0, slot8, 0, 0}));
  }
}

TEST_F(FileSetTest, BothMessagesForOneDatabank) {
  writeNameFile(nameLines());
  createFiles({"he.dat", "he.ref"});
  startUp();
  EXPECT_EQ(openBank(kBankHE), 0);
  const std::string status = statusLines({0, 2, 0, -1, -1, -1, 0, 2, 0, 0});
  EXPECT_EQ(c.takeOutput(), " FILE NOT OPEN ERROR\n" + status + " REF & JOURNAL FILE NOT OPEN ERROR\n" + status);
}

TEST_F(FileSetTest, MissingPureComponentFileFailsEveryDatabank) {
  writeNameFile(nameLines());
  createFiles({"pure.dat"});
  startUp();
  EXPECT_EQ(c.s.files.slot(1).openStatus, 2);
  EXPECT_EQ(openBank(kBankGLE), 0);
  EXPECT_EQ(c.takeOutput(), " FILE NOT OPEN ERROR\n" + statusLines({2, 0, 0, -1, -1, -1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tavril::testing
