// GETREF on reference and journal files written record by record in the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databank/databank_fixture.h"
#include "databank/references.h"

namespace tavril::testing {
namespace {

constexpr std::size_t kReferenceRecord = 76;
constexpr std::size_t kJournalRecord = 72;

/// A text file of fixed-length records: records 1 to 9 blank, record 10 the count (I5), then the entries.
std::string textFile(std::size_t recordLength, const std::string& countField, const std::vector<std::string>& entries) {
  std::string file;
  for (int r = 1; r <= 9; ++r) file += std::string(recordLength, ' ');
  file += pad(countField, recordLength);
  for (const std::string& e : entries) file += pad(e, recordLength);
  return file;
}

std::string reference(long long journal, const std::string& text) { return fieldI(journal, 3) + pad(text, 73); }
std::string journal(long long length, const std::string& name) { return fieldI(length, 2) + pad(name, 70); }

class GetrefTest : public ::testing::Test {
 protected:
  void install(const std::string& referenceFile, const std::string& journalFile) {
    dir.write("refs.txt", referenceFile);
    dir.write("journals.txt", journalFile);
    openSlot(2, dir.file("refs.txt"), kReferenceRecord);
    openSlot(3, dir.file("journals.txt"), kJournalRecord);
  }
  void openSlot(int n, const std::string& path, std::size_t recordLength) {
    FileSlot& slot = c.s.files.slot(n);
    slot.fileName = path;
    slot.recordOffset = 10;
    slot.slotType = n == 2 ? std::int64_t{kTypeVLE} : std::int64_t{1};
    slot.openStatus = slot.file.open(path, recordLength);
    ASSERT_EQ(slot.openStatus, 0);
  }

  TempDir dir;
  ConsoleSession c;
};

const std::string kLongName = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";

std::vector<std::string> sampleJournals() {
  return {
      journal(10, "J CHEM ENG"),           // 1
      journal(0, "IGNORED NAME"),          // 2: length 0, name not blank
      journal(0, ""),                      // 3: an empty entry
      journal(99, kLongName),              // 4: length beyond the 70 characters of the name
      journal(5, "FLUID PHASE EQUILIB"),   // 5: length shorter than the name
  };
}

std::vector<std::string> sampleReferences() {
  return {
      reference(1, "SMITH J., JONES K.@ 12 (1990) 100-110"),  // 1
      reference(1, "@ 5 (1971) 33"),                          // 2
      reference(1, "DOE A.,@ 7 (1980) 1"),                    // 3
      reference(1, "DOE A.@"),                                // 4
      reference(2, "ROE B.@ 9 (1999) 2"),                     // 5
      reference(0, "SOME TEXT@ THAT IS NOT USED"),            // 6
      reference(3, "EMPTY JOURNAL@ 1"),                       // 7
      reference(1, "NO AT SIGN HERE"),                        // 8
      reference(6, "TOO HIGH@ 1"),                            // 9
      reference(4, "LONG@ X"),                                // 10
      reference(1, pad("AUTHOR", 72) + "@"),                  // 11: "@" in column 73
      reference(-1, "NEGATIVE@ 1"),                           // 12
      reference(5, "KIM C.@, 3 (2001) 4"),                    // 13: the largest reference number
  };
}

TEST_F(GetrefTest, CasesOfTheReferenceText) {
  install(textFile(kReferenceRecord, "   14", sampleReferences()), textFile(kJournalRecord, "    6", sampleJournals()));
  const std::string wrongJournal = "  WRONG JOURNAL CITATION NUMBER\n";
  struct Case {
    std::int64_t number;
    std::string line1, line2, console;
  };
  const std::vector<Case> cases = {
      {1, "SMITH J., JONES K.,", "J CHEM ENG 12 (1990) 100-110", ""},
      {2, "", "J CHEM ENG 5 (1971) 33", ""},                  // "@" in column 1
      {3, "DOE A.,", "J CHEM ENG 7 (1980) 1", ""},            // a comma before the "@" stays alone
      {4, "DOE A.,", "J CHEM ENG ", ""},                      // nothing after the "@"
      {5, "ROE B.,", " 9 (1999) 2", ""},                      // length 0, name not blank
      {6, "", "", " NUMBER    6    ** NOT USED **\n\n"},       // journal number 0
      {7, "", "", "      7" + pad("EMPTY JOURNAL@ 1", 73) + wrongJournal},
      {8, "", "", "      8 " + pad("NO AT SIGN HERE", 73) + " **** NO \"@\" FOUND\n\n"},
      {9, "", "", "      9" + pad("TOO HIGH@ 1", 73) + wrongJournal},  // journal number above the largest
      {10, "LONG,", kLongName + " X", ""},                    // length 99 counts as 70
      {11, pad("AUTHOR", 72) + ",", "J CHEM ENG ", ""},       // "@" in column 73: nothing after it
      {12, "", "", "     12" + pad("NEGATIVE@ 1", 73) + wrongJournal},
      {13, "KIM C.,", "FLUID, 3 (2001) 4", ""},               // the largest reference number
      {14, "REFERENCE NUMBER TO LARGE MAXMIUN : 13", "NO REFERENCE", ""},
      {0, "", "", " NUMBER    0    ** NOT USED **\n\n"},
      {-1, "", "", " NUMBER   -1    ** NOT USED **\n\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("reference number " + std::to_string(k.number));
    const ReferenceLines got = GETREF(c.s.files, c.s.console, k.number);
    EXPECT_EQ(got[0], pad(k.line1, 80));
    EXPECT_EQ(got[1], pad(k.line2, 80));
    EXPECT_EQ(c.takeOutput(), k.console);
  }
}

TEST_F(GetrefTest, TooLargeShowsTheLastFourDigitsOfTheLargestNumber) {
  // The count claims far more entries than the file holds; the "TO LARGE" test needs no entry record.
  install(textFile(kReferenceRecord, "12346", {reference(1, "A@ B")}), textFile(kJournalRecord, "    2", {journal(1, "J")}));
  const ReferenceLines got = GETREF(c.s.files, c.s.console, 20000);
  EXPECT_EQ(got[0], pad("REFERENCE NUMBER TO LARGE MAXMIUN : 2345", 80));
  EXPECT_EQ(got[1], pad("NO REFERENCE", 80));
  EXPECT_EQ(c.takeOutput(), "");
}

TEST_F(GetrefTest, DamagedFilesGiveOneLineAndBlankReferenceLines) {
  const std::string refs = dir.file("refs.txt");
  const std::string journals = dir.file("journals.txt");
  const std::string goodJournals = textFile(kJournalRecord, "    2", {journal(4, "JNAL")});
  const std::string goodRefs = textFile(kReferenceRecord, "    2", {reference(1, "A@ B")});
  struct Case {
    std::string what, referenceFile, journalFile;
    std::int64_t number;
    std::string console;
  };
  const std::vector<Case> cases = {
      {"reference file without count record", std::string(5 * kReferenceRecord, ' '), goodJournals, 1,
       " ERROR: REFERENCE FILE " + refs + " RECORD 10 (COUNT RECORD) IS MISSING; REFERENCE 1 LEFT BLANK\n"},
      {"count not a number", textFile(kReferenceRecord, "ABCDE", {reference(1, "A@ B")}), goodJournals, 1,
       " ERROR: REFERENCE FILE " + refs + " RECORD 10 (COUNT RECORD) IS NOT A NUMBER; REFERENCE 1 LEFT BLANK\n"},
      {"count 0", textFile(kReferenceRecord, "    0", {}), goodJournals, 1,
       " ERROR: REFERENCE FILE " + refs + " RECORD 10 (COUNT RECORD) HOLDS A COUNT BELOW 1; REFERENCE 1 LEFT BLANK\n"},
      {"journal file without count record", goodRefs, std::string(9 * kJournalRecord, ' '), 1,
       " ERROR: JOURNAL FILE " + journals + " RECORD 10 (COUNT RECORD) IS MISSING; REFERENCE 1 LEFT BLANK\n"},
      {"count beyond the records of the file", textFile(kReferenceRecord, "12346", {reference(1, "A@ B")}),
       goodJournals, 5, " ERROR: REFERENCE FILE " + refs + " RECORD 15 IS MISSING; REFERENCE 5 LEFT BLANK\n"},
      {"entry record cut short", textFile(kReferenceRecord, "    3", {reference(1, "A@ B")}) + reference(1, "C@ D").substr(0, 40),
       goodJournals, 2, " ERROR: REFERENCE FILE " + refs + " RECORD 12 IS MISSING; REFERENCE 2 LEFT BLANK\n"},
      {"journal count beyond its records", textFile(kReferenceRecord, "    2", {reference(7, "A@ B")}),
       textFile(kJournalRecord, "   10", {journal(4, "JNAL")}), 1,
       " ERROR: JOURNAL FILE " + journals + " RECORD 17 IS MISSING; REFERENCE 1 LEFT BLANK\n"},
      {"journal number not a number", textFile(kReferenceRecord, "    2", {"X1 A@ B"}), goodJournals, 1,
       " ERROR: REFERENCE FILE " + refs + " RECORD 11 HAS NO JOURNAL NUMBER IN COLUMNS 1-3; REFERENCE 1 LEFT BLANK\n"},
      {"name length not a number", goodRefs, textFile(kJournalRecord, "    2", {"ABJNAL"}), 1,
       " ERROR: JOURNAL FILE " + journals + " RECORD 11 HAS NO NAME LENGTH IN COLUMNS 1-2; REFERENCE 1 LEFT BLANK\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    install(k.referenceFile, k.journalFile);
    const ReferenceLines got = GETREF(c.s.files, c.s.console, k.number);
    EXPECT_EQ(got[0], std::string(80, ' '));
    EXPECT_EQ(got[1], std::string(80, ' '));
    EXPECT_EQ(c.takeOutput(), k.console);
  }
}

TEST_F(GetrefTest, FilesNotOpenStopTheProgram) {
  install(textFile(kReferenceRecord, "    2", {reference(1, "A@ B")}), textFile(kJournalRecord, "    2", {journal(1, "J")}));
  // The journal file failed to open.
  c.s.files.slot(3).openStatus = 2;
  c.s.files.slot(3).file.close();
  expectRunEnd([&] { GETREF(c.s.files, c.s.console, 1); }, 0, "ERROR: FILE(S) NOT OPEN");
  // The reference file was closed after its search (CLSBNK leaves the open status as it was).
  openSlot(3, dir.file("journals.txt"), kJournalRecord);
  c.s.files.slot(2).file.close();
  expectRunEnd([&] { GETREF(c.s.files, c.s.console, 1); }, 0, "ERROR: FILE(S) NOT OPEN");
  EXPECT_EQ(c.takeOutput(), "");
}

TEST_F(GetrefTest, ControlCharactersInRecordsAreTakenAsBlanks) {
  // A line end inside a record would split the comment line of the DRS input file in two.
  install(textFile(kReferenceRecord, "    2", {reference(1, "LINE\nEND@ 1 (2000)\t2")}),
          textFile(kJournalRecord, "    2", {journal(7, "J.\rTEST")}));
  const ReferenceLines got = GETREF(c.s.files, c.s.console, 1);
  EXPECT_EQ(got[0], pad("LINE END,", 80));
  EXPECT_EQ(got[1], pad("J. TEST 1 (2000) 2", 80));
  EXPECT_EQ(c.takeOutput(), "");
}

}  // namespace
}  // namespace tavril::testing
