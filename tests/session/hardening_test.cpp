// Hardening: whole sessions on a damaged demo databank (files cut short, counts, pointers and codes
// overwritten, files that are empty, directories or unreadable), and the end of the answers at every
// prompt of the demo's scripted session. Every run must end by itself with exit status 0 or 1 and say
// only the program's own lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The answers that choose the demo's components of every data set (by DDB number) and then search the
// given databanks (menu codes 1 to 6) with blank bounds, selecting ALL.
std::vector<std::string> sessionAnswers(const std::vector<int>& banks) {
  std::vector<std::string> a = demoComponentAnswers();
  for (std::size_t i = 0; i < banks.size(); ++i) {
    const int bank = banks[i];
    a.push_back(std::to_string(bank));
    a.push_back("");                     // binary data sets
    if (bank != 4) a.push_back("");      // multi-component data sets (not asked for ACT)
    const int bounds = (bank == 1 || bank == 2 || bank == 5) ? 4 : 2;
    for (int b = 0; b < bounds; ++b) a.push_back("");
    if (bank == 4) {
      for (const char* x : {"ALL", "ALL", "ALL", "N"}) a.push_back(x);  // three pairs, then no merging
    } else {
      a.push_back("ALL");
    }
    a.push_back(i + 1 < banks.size() ? "Y" : "N");  // another databank
  }
  a.push_back("N");  // PARAMETERS paragraph
  a.push_back("N");  // CASE paragraphs
  return a;
}

const std::vector<int> kAllBanks{1, 2, 3, 4, 5, 6};

// What a run ends with.
struct Outcome {
  int status = -1;
  std::string console;
  std::string errors;  // standard error: sanitizer reports, "terminate called ..."
};

// The demo databank in a temporary directory, with each damaged file put back after its run.
class DamagedBank {
 public:
  DamagedBank() {
    buildBank(dir_, demoBankSource());
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      if (entry.is_regular_file()) original_[entry.path().filename().string()] = readFile(entry.path().string());
    }
  }

  const TempDir& dir() const { return dir_; }
  const std::string& original(const std::string& name) const { return original_.at(name); }

  /// Runs the session with `name` replaced by `bytes` (or unchanged when empty name), then puts the
  /// demo's file back.
  Outcome run(const std::string& name, const std::string& bytes, const std::vector<std::string>& answers) {
    if (!name.empty()) writeFile(dir_.file(name), bytes);
    Outcome o = runAnswers(answers);
    if (!name.empty()) writeFile(dir_.file(name), original_.at(name));
    return o;
  }

  /// Runs the session; `launch` is a shell command that ends in running the program given as "$0" (the
  /// program is run directly when it is empty).
  Outcome runAnswers(const std::vector<std::string>& answers, const std::string& launch = "") {
    std::string input;
    for (const auto& a : answers) input += a + "\n";
    dir_.write("answers.in", input);
    // The run is killed when it does not end by itself: a hang shows as status 137. The console is read
    // through a pipe, which no file size limit applies to.
    const std::string program = launch.empty() ? "'" TAVRIL_BIN "'" : "sh -c '" + launch + "' '" TAVRIL_BIN "'";
    const RunResult r = runCommand("timeout -s KILL 60 " + program + " < answers.in 2> errors.out", dir_.path());
    Outcome o;
    o.status = r.status;
    o.console = r.output;
    o.errors = dir_.read("errors.out");
    return o;
  }

  /// The names of the files the name file gives, for the check of " ERROR: " lines.
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : original_) names.push_back(name);
    names.push_back("TAVRIL.NAM");
    return names;
  }

 private:
  TempDir dir_;
  std::map<std::string, std::string> original_;
};

/// Checks that a run ended by itself with status 0 or 1, wrote nothing to standard error, and that every
/// line naming an error is one of the program's own (upper-case texts, file names aside).
void expectOrderlyEnd(const Outcome& o, const std::vector<std::string>& fileNames) {
  EXPECT_TRUE(o.status == 0 || o.status == 1) << "status " << o.status << "\n" << o.console;
  EXPECT_EQ(o.errors, "") << o.console;
  for (const char* bad : {"terminate called", "Sanitizer", "runtime error", "bad layout", "basic_string", "vector",
                          "std::", "OUT OF MEMORY"}) {
    EXPECT_EQ(o.console.find(bad), std::string::npos) << bad << "\n" << o.console;
  }
  std::istringstream lines(o.console);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("ERROR") == std::string::npos) continue;
    std::string text = line;
    for (const auto& name : fileNames) {
      for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.erase(at, name.size());
    }
    for (char c : text) {
      EXPECT_FALSE(c >= 'a' && c <= 'z') << "not one of the program's lines: \"" << line << "\"";
      if (c >= 'a' && c <= 'z') break;
    }
  }
}

// Record length of each binary file of the demo databank, and the databanks whose search reads it.
struct BankFile {
  std::string name;
  std::size_t recordLength;
  std::vector<int> banks;
};

const std::vector<BankFile>& binaryFiles() {
  static const std::vector<BankFile> files{
      {"pure.dat", 1056, kAllBanks}, {"cmpprop.dat", 3360, {5}},
      {"vle.ptr", 16, {1}},          {"vle.dat", 2048, {1}},      {"vle.sys", 96, {1}},
      {"lle.ptr", 16, {2}},          {"lle.dat", 2048, {2}},      {"lle.sys", 112, {2}},
      {"he.ptr", 16, {3}},           {"he.dat", 2048, {3}},       {"he.sys", 128, {3}},
      {"act.ptr", 16, {4}},          {"act.sys", 80, {4}},
      {"gle.ptr", 16, {5}},          {"gle.dat", 2048, {5}},      {"gle.sys", 160, {5}},
      {"cpe.ptr", 16, {6}},          {"cpe.dat", 2048, {6}},      {"cpe.sys", 128, {6}},
  };
  return files;
}

const std::vector<BankFile>& textFiles() {
  static const std::vector<BankFile> files{
      {"complist.txt", 0, {1}},  // lines of its own length
      {"journal.dat", 72, kAllBanks},
      {"vle.ref", 76, {1}}, {"lle.ref", 76, {2}}, {"he.ref", 76, {3}},
      {"act.ref", 76, {4}}, {"gle.ref", 76, {5}}, {"cpe.ref", 76, {6}},
  };
  return files;
}

/// Lengths to cut a file to: every record boundary below its length, and a few lengths inside the first,
/// the count and the last record.
std::vector<std::size_t> cutLengths(const std::string& bytes, std::size_t recordLength) {
  std::vector<std::size_t> cuts;
  if (recordLength == 0) {  // a text file of lines: every line end, and the middle of a few lines
    cuts.push_back(0);
    std::size_t lineNo = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '\n') continue;
      cuts.push_back(i + 1);
      if (lineNo++ % 5 == 0) cuts.push_back(i + 1 + 3);
    }
  } else {
    const std::size_t records = bytes.size() / recordLength;
    for (std::size_t r = 0; r < records; ++r) cuts.push_back(r * recordLength);
    for (std::size_t r : {std::size_t{0}, std::size_t{8}, std::size_t{9}, records - 1}) {
      if (r >= records) continue;
      for (std::size_t inside : {std::size_t{1}, recordLength / 2, recordLength - 1}) {
        if (recordLength > 512 && inside == recordLength / 2) inside = 512;  // data files: the word stream's end
        cuts.push_back(r * recordLength + inside);
      }
    }
  }
  std::vector<std::size_t> kept;
  for (std::size_t c : cuts) {
    if (c < bytes.size() && std::find(kept.begin(), kept.end(), c) == kept.end()) kept.push_back(c);
  }
  return kept;
}

std::string withInteger(std::string bytes, std::size_t offset, std::int64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size && offset + i < bytes.size(); ++i) {
    bytes[offset + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  }
  return bytes;
}

std::int64_t integerAt(const std::string& bytes, std::size_t offset) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8 && offset + i < bytes.size(); ++i) {
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return static_cast<std::int64_t>(v);
}

const std::vector<std::int64_t> kBadIntegers{0, -1, std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min()};
const std::vector<std::int64_t> kBadSmallIntegers{0, -1, 0x7FFFFFFF, -0x7FFFFFFF - 1, 100000, -32768};

struct Damage {
  std::string file;
  std::string what;
  std::string bytes;
  std::vector<int> banks;
};

/// Overwrites of the numbers that steer the readers: the count and entries of the pointer files, every
/// 8-byte field of every system record, the header fields of every data block, the pure-component count,
/// the property file's directory words.
std::vector<Damage> numberOverwrites(const DamagedBank& bank, const std::string& only) {
  std::vector<Damage> damages;
  auto add = [&](const BankFile& f, const std::string& what, std::string bytes) {
    damages.push_back({f.name, what, std::move(bytes), f.banks});
  };
  for (const BankFile& f : binaryFiles()) {
    if (f.name.find(only) == std::string::npos) continue;
    const std::string& bytes = bank.original(f.name);
    const std::size_t records = bytes.size() / f.recordLength;
    std::vector<std::size_t> offsets;  // 8-byte fields to overwrite
    std::vector<std::size_t> smallOffsets;  // 4-byte fields
    const bool pointer = f.name.ends_with(".ptr");
    const bool system = f.name.ends_with(".sys");
    if (pointer) {
      for (std::size_t r = 8; r < records; ++r) {
        offsets.push_back(r * 16);
        if (f.name == "act.ptr") offsets.push_back(r * 16 + 8);  // first and last system record
      }
    } else if (system) {
      for (std::size_t r = 0; r < records; ++r)
        for (std::size_t w = 0; w < f.recordLength; w += 8) offsets.push_back(r * f.recordLength + w);
    } else if (f.name.ends_with(".dat") && f.name != "pure.dat" && f.name != "cmpprop.dat") {
      // Block headers: the word pointers of the data sets say where they start.
      const std::string ptr = bank.original(f.name.substr(0, f.name.size() - 4) + ".ptr");
      for (std::size_t r = 10; r * 16 < ptr.size(); ++r) {
        const std::int64_t p = integerAt(ptr, r * 16);
        if (p < 1) continue;
        const std::size_t word = static_cast<std::size_t>(p - 1);
        const std::size_t start = (word / 256) * 2048 + (word % 256) * 2;
        for (std::size_t b = 0; b < 40; b += 8) offsets.push_back(start + b);
        for (std::size_t b = 0; b < 40; b += 4) smallOffsets.push_back(start + b);
      }
    } else if (f.name == "pure.dat") {
      offsets.push_back(0);  // the count record
      for (std::size_t n : {1, 2, 8}) {  // integer fields of chosen components' records
        for (std::size_t b : {132, 140, 188, 316, 324}) offsets.push_back(n * 1056 + b);
      }
    } else if (f.name == "cmpprop.dat") {
      offsets.push_back(10 * 8);  // record 1, word 11: the first directory record R
      const std::int64_t r = integerAt(bytes, 80);
      if (r >= 1 && static_cast<std::size_t>(r) <= records) {
        offsets.push_back(static_cast<std::size_t>(r - 1) * 3360);  // record R, word 1: the entry count
      }
    }
    for (std::size_t o : offsets) {
      if (o + 8 > bytes.size()) continue;
      for (std::int64_t v : kBadIntegers) add(f, "8 bytes at " + std::to_string(o) + " = " + std::to_string(v), withInteger(bytes, o, v, 8));
    }
    for (std::size_t o : smallOffsets) {
      if (o + 4 > bytes.size()) continue;
      for (std::int64_t v : kBadSmallIntegers) add(f, "4 bytes at " + std::to_string(o) + " = " + std::to_string(v), withInteger(bytes, o, v, 4));
    }
  }
  return damages;
}

/// Overwrites of the numeric columns of the text files: count records, journal numbers, name lengths and
/// the component list's number column.
std::vector<Damage> textOverwrites(const DamagedBank& bank) {
  std::vector<Damage> damages;
  for (const BankFile& f : textFiles()) {
    const std::string& bytes = bank.original(f.name);
    std::vector<std::pair<std::size_t, std::size_t>> fields;  // offset, width
    if (f.recordLength == 0) {
      std::size_t start = 0;
      for (int line = 0; start < bytes.size() && line < 14; ++line) {
        fields.emplace_back(start, 5);
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    } else {
      const std::size_t records = bytes.size() / f.recordLength;
      const std::size_t width = f.name == "journal.dat" ? 2 : 3;
      if (records >= 10) fields.emplace_back(9 * f.recordLength, 5);  // the count record
      for (std::size_t r = 10; r < records; ++r) fields.emplace_back(r * f.recordLength, width);
    }
    for (const auto& [offset, width] : fields) {
      for (const std::string value : {"0", "-1", "99999", "-9999", "AB", ""}) {
        std::string text = value;
        if (text.size() > width) text = text.substr(text.size() - width);
        text.insert(0, width - text.size(), ' ');
        std::string damaged = bytes;
        damaged.replace(offset, width, text);
        damages.push_back({f.name, "columns at " + std::to_string(offset) + " = \"" + text + "\"", damaged, f.banks});
      }
    }
  }
  return damages;
}

class HardeningTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bank_ = new DamagedBank(); }
  static void TearDownTestSuite() {
    delete bank_;
    bank_ = nullptr;
  }
  static DamagedBank* bank_;

  void runAll(const std::vector<Damage>& damages) {
    ASSERT_FALSE(damages.empty());
    RecordProperty("damaged_files_tried", static_cast<int>(damages.size()));
    const auto names = bank_->fileNames();
    for (const Damage& d : damages) {
      SCOPED_TRACE(d.file + ": " + d.what);
      expectOrderlyEnd(bank_->run(d.file, d.bytes, sessionAnswers(d.banks)), names);
      if (HasFailure()) return;  // one damaged file's report is enough to go on with
    }
  }
};

DamagedBank* HardeningTest::bank_ = nullptr;

TEST_F(HardeningTest, TheUndamagedDemoReachesEveryDatabank) {
  const Outcome o = bank_->runAnswers(sessionAnswers(kAllBanks));
  expectOrderlyEnd(o, bank_->fileNames());
  EXPECT_EQ(o.status, 0);
  for (const char* bank : {"VLE", "LLE", "HE", "ACT", "GLE", "CPE"}) {
    EXPECT_NE(o.console.find(std::string(bank) + " DATA SET(S) FOUND IN DDB"), std::string::npos) << bank;
  }
}

TEST_F(HardeningTest, FilesCutAtRecordBoundariesAndInsideRecords) {
  std::vector<Damage> damages;
  for (const auto* list : {&binaryFiles(), &textFiles()}) {
    for (const BankFile& f : *list) {
      const std::string& bytes = bank_->original(f.name);
      for (std::size_t cut : cutLengths(bytes, f.recordLength)) {
        damages.push_back({f.name, "cut to " + std::to_string(cut) + " bytes", bytes.substr(0, cut), f.banks});
      }
    }
  }
  runAll(damages);
}

TEST_F(HardeningTest, PointerFilesWithBadCountsAndWordPointers) { runAll(numberOverwrites(*bank_, ".ptr")); }

TEST_F(HardeningTest, SystemRecordsWithBadCountsCodesAndReferences) { runAll(numberOverwrites(*bank_, ".sys")); }

TEST_F(HardeningTest, DataBlocksWithBadHeaders) {
  std::vector<Damage> damages;
  for (const char* file : {"vle.dat", "lle.dat", "he.dat", "gle.dat", "cpe.dat"}) {
    auto d = numberOverwrites(*bank_, file);
    damages.insert(damages.end(), d.begin(), d.end());
  }
  runAll(damages);
}

TEST_F(HardeningTest, PureComponentAndPropertyFilesWithBadNumbers) {
  auto damages = numberOverwrites(*bank_, "pure.dat");
  auto more = numberOverwrites(*bank_, "cmpprop.dat");
  damages.insert(damages.end(), more.begin(), more.end());
  runAll(damages);
}

TEST_F(HardeningTest, TextFilesWithBadNumberColumns) { runAll(textOverwrites(*bank_)); }

// Every line of the name file in turn names a directory, and an empty file.
TEST_F(HardeningTest, NameFileLinesNamingADirectoryOrAnEmptyFile) {
  const std::string nameFile = bank_->original("TAVRIL.NAM");
  std::vector<std::string> lines;
  std::istringstream in(nameFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 33u);
  fs::create_directory(bank_->dir().file("a-directory"));
  writeFile(bank_->dir().file("an-empty-file"), "");
  auto names = bank_->fileNames();
  names.push_back("a-directory");
  names.push_back("an-empty-file");
  for (const std::string replacement : {"a-directory", "an-empty-file"}) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE("name file line " + std::to_string(k + 1) + " names " + replacement);
      std::string text;
      for (std::size_t j = 0; j < lines.size(); ++j) text += (j == k ? replacement : lines[j]) + "\n";
      const Outcome o = bank_->run("TAVRIL.NAM", text, sessionAnswers(kAllBanks));
      expectOrderlyEnd(o, names);
      // The DRS input, scratch and log files cannot be directories: the run says so and ends.
      if (replacement == "a-directory" && (k == 5 || k == 6 || k == 8)) {
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.console.find(" ERROR: "), std::string::npos);
      }
      if (HasFailure()) return;
    }
  }
}

// Output files that cannot be written: the DRS input and log files on a full device, and a DRS input file
// that reaches the file size limit halfway through the VLE data groups. Each run ends with one line that
// names the file, and status 1; what was written before stays in the DRS input file. A scratch file on a
// full device does not matter: the lines of these searches are kept in memory, and it is never written.
TEST_F(HardeningTest, OutputFilesThatCannotBeWritten) {
  const std::vector<std::string> answers = sessionAnswers(kAllBanks);
  const Outcome full = bank_->runAnswers(answers);
  ASSERT_EQ(full.status, 0) << full.console;
  const std::string fullDrs = bank_->dir().read("drs.inp");
  // The console up to the end of a text's first occurrence.
  const auto consoleTo = [&](const std::string& text) {
    const std::size_t at = full.console.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return full.console.substr(0, at == std::string::npos ? 0 : at + text.size());
  };
  // The VLE search's listing prompt: its data groups are copied into the DRS input file after it.
  const std::string vleListed = consoleTo(kSelectPrompt);
  // The DRS input file before the VLE data groups are copied into it: the header paragraphs, the
  // separator and the number-selected line.
  const std::string beforeVleGroups = fullDrs.substr(0, fullDrs.find("; NUMBER OF VLE DATA SET(S) SELECTED =    2\n") + 44);
  // The file size limit of the last run, in blocks of 512 bytes, lies inside the VLE data groups.
  constexpr std::size_t kLimitBlocks = 16;
  ASSERT_GT(kLimitBlocks * 512, beforeVleGroups.size());
  ASSERT_LT(kLimitBlocks * 512, fullDrs.find(";--------------------- LLE DATA"));

  const std::string nameFile = bank_->original("TAVRIL.NAM");
  const auto withLine = [&](std::size_t line, const std::string& name) {
    std::istringstream in(nameFile);
    std::string text;
    std::size_t k = 0;
    for (std::string l; std::getline(in, l);) text += (++k == line ? name : l) + "\n";
    return text;
  };
  struct Case {
    std::size_t line;  // name-file line given /dev/full, 0 for none
    std::string launch;
    std::string console;
    std::string drs;  // the DRS input file afterwards (unless it is /dev/full)
    int status = 1;
  };
  const std::vector<Case> cases = {
      {6, "", vleListed + " ERROR: DRS INPUT FILE /dev/full CANNOT BE WRITTEN (NO SPACE LEFT ON DEVICE)\n", ""},
      {7, "", full.console, fullDrs, 0},
      // The first answer cannot be logged: the run ends before its first search, and the DRS input file
      // of the run before (the whole one) stays as it was.
      {9, "", consoleTo(" ENTER 1, 2, ..., OR 5 TO SELECT, 0 TO CONTINUE: ") +
                  "\n ERROR: LOG FILE /dev/full CANNOT BE WRITTEN (NO SPACE LEFT ON DEVICE)\n", fullDrs},
      // The new DRS input file cannot be written whole: the previous one stays, whole.
      {0, "trap \"\" XFSZ; ulimit -f " + std::to_string(kLimitBlocks) + "; exec \"$0\"",
       vleListed + " ERROR: DRS INPUT FILE drs.inp CANNOT BE WRITTEN (FILE TOO LARGE)\n", fullDrs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line == 0 ? "file size limit" : "name-file line " + std::to_string(c.line) + " is /dev/full");
    if (c.line != 0) writeFile(bank_->dir().file("TAVRIL.NAM"), withLine(c.line, "/dev/full"));
    const Outcome o = bank_->runAnswers(answers, c.launch);
    writeFile(bank_->dir().file("TAVRIL.NAM"), nameFile);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(maskDates(o.console), maskDates(c.console));
    if (c.line != 6) {
      EXPECT_EQ(maskDates(bank_->dir().read("drs.inp")), maskDates(c.drs));
    }
  }
}

// A databank file that cannot be read (not for root, who reads every file).
TEST_F(HardeningTest, FilesWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: every file is readable";
  const auto names = bank_->fileNames();
  for (const auto* list : {&binaryFiles(), &textFiles()}) {
    for (const BankFile& f : *list) {
      SCOPED_TRACE(f.name + " unreadable");
      const std::string path = bank_->dir().file(f.name);
      ASSERT_EQ(chmod(path.c_str(), 0), 0);
      const Outcome o = bank_->runAnswers(sessionAnswers(f.banks));
      chmod(path.c_str(), 0644);
      expectOrderlyEnd(o, names);
    }
  }
}

// The end of the answers after each line of the demo's scripted session: the run ends normally or with
// the end-of-input line and status 1, and the DRS input file keeps every line written before the cut.
TEST_F(HardeningTest, EndOfInputAfterEveryLineOfTheDemoSession) {
  std::vector<std::string> answers;
  {
    std::istringstream in(demoAnswers());
    for (std::string line; std::getline(in, line);) answers.push_back(line);
  }
  ASSERT_FALSE(answers.empty());
  const Outcome full = bank_->runAnswers(answers);
  ASSERT_EQ(full.status, 0) << full.console;
  const std::string fullDrs = maskDates(bank_->dir().read("drs.inp"));
  ASSERT_FALSE(fullDrs.empty());
  const std::string endOfInput = " END OF INPUT WHILE AN ANSWER IS PENDING\n";
  for (std::size_t cut = 0; cut < answers.size(); ++cut) {
    SCOPED_TRACE("answers cut after line " + std::to_string(cut));
    const Outcome o = bank_->runAnswers(std::vector<std::string>(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(cut)));
    expectOrderlyEnd(o, bank_->fileNames());
    if (o.status == 1) {
      EXPECT_TRUE(o.console.ends_with(endOfInput)) << o.console.substr(o.console.size() > 300 ? o.console.size() - 300 : 0);
    } else {
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.console.find(endOfInput), std::string::npos);
    }
    const std::string drs = maskDates(bank_->dir().read("drs.inp"));
    EXPECT_TRUE(fullDrs.starts_with(drs)) << "DRS input file of the cut run:\n" << drs;
  }
}

// Faults the fuzz targets found, each with the damage that showed it.
TEST_F(HardeningTest, VleBlockWithAHugeComponentCountIsSkipped) {
  // The first VLE data set's block header: component count 2^62 (the point count arithmetic overflowed).
  const std::string ptr = bank_->original("vle.ptr");
  const std::int64_t p = integerAt(ptr, 10 * 16);  // pointer record 10 + k of data set k = 1
  ASSERT_GE(p, 1);
  const std::size_t start = static_cast<std::size_t>(p - 1) / 256 * 2048 + static_cast<std::size_t>(p - 1) % 256 * 2;
  const Outcome o = bank_->run("vle.dat", withInteger(bank_->original("vle.dat"), start, 1LL << 62, 8), sessionAnswers({1}));
  expectOrderlyEnd(o, bank_->fileNames());
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.console.find(" * VLE DATA SET     1 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n"), std::string::npos)
      << o.console;
}

TEST_F(HardeningTest, VleWordPointerAtTheLargestIntegerIsSkipped) {
  // The word pointer's parity was taken from a sum that overflowed.
  const Outcome o = bank_->run("vle.ptr", withInteger(bank_->original("vle.ptr"), 10 * 16,
                                                      std::numeric_limits<std::int64_t>::max(), 8),
                               sessionAnswers({1}));
  expectOrderlyEnd(o, bank_->fileNames());
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.console.find(" * VLE DATA SET     1 SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED\n"), std::string::npos)
      << o.console;
}

}  // namespace
}  // namespace tavril::testing
