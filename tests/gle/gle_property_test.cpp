// The look-up of session components in the component property file (GETPRP) on files written word by
// word: the directory stream across records, duplicate names, and damaged directories, which must never
// make the walk run past the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "databank/support.h"
#include "gle/gle.h"
#include "state/session.h"
#include "support/session_harness.h"

namespace tavril::testing {
namespace {

/// A component property file assembled word by word (words from 1, records from 1).
class PropertyFileImage {
 public:
  void set(std::int64_t record, std::int64_t word, std::uint64_t value) {
    auto& r = records_[record];
    r.resize(420, 0);
    r[static_cast<std::size_t>(word - 1)] = value;
    last_ = std::max(last_, record);
  }
  void setReal(std::int64_t record, std::int64_t word, double value) { set(record, word, std::bit_cast<std::uint64_t>(value)); }
  /// Entry e's name in the directory stream that begins at word 10 of record r.
  void setName(std::int64_t directory, std::int64_t e, const std::string& name) {
    std::string text = name;
    text.resize(12, ' ');
    for (std::int64_t w = 0; w < 3; ++w) {
      const std::int64_t p = 11 * (e - 1) + w;  // position in the stream
      std::int64_t record = directory;
      std::int64_t index = 9 + p;
      if (index >= 210) {
        record += 1 + (index - 210) / 210;
        index = (index - 210) % 210;
      }
      std::uint64_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[4 * w + i])) << (8 * i);
      set(record, index + 1, v);
    }
  }
  /// Entry e's molecular weight (word 3 of record 7e - 5); the other five constants are set too.
  void setConstants(std::int64_t e, double mw) {
    const std::int64_t record = 7 * e - 5;
    setReal(record, 3, mw);
    for (std::int64_t w : {6, 9, 12, 15, 81}) setReal(record, w, mw + static_cast<double>(w));
  }
  void write(const std::string& path, std::int64_t recordCount = 0) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::int64_t n = recordCount > 0 ? recordCount : last_;
    for (std::int64_t r = 1; r <= n; ++r) {
      std::vector<std::uint64_t> words(420, 0);
      auto it = records_.find(r);
      if (it != records_.end()) words = it->second;
      for (std::uint64_t v : words) {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
        f.write(reinterpret_cast<const char*>(b), 8);
      }
    }
  }

 private:
  std::map<std::int64_t, std::vector<std::uint64_t>> records_;
  std::int64_t last_ = 0;
};

struct Case {
  const char* name;
  std::function<void(PropertyFileImage&)> build;
  std::int64_t recordCount;           // 0: up to the last record set
  std::vector<std::string> aliases;   // session slots 1, 2, ...
  std::vector<double> expectedMw;     // per slot; 0 for "missing"
  std::string expectedConsole;
};

TEST(GlePropertyLookup, DirectoryWalk) {
  const std::vector<Case> cases = {
      {"names found, one slot not listed",
       [](PropertyFileImage& f) {
         f.set(1, 11, 16);
         f.set(16, 1, 2);
         f.setName(16, 1, "WATER");
         f.setName(16, 2, "BENZENE");
         f.setConstants(1, 18.0);
         f.setConstants(2, 78.0);
       },
       0, {"WATER", "ETHANOL", "BENZENE"}, {18.0, 0, 78.0}, ""},
      {"the stream runs on from word 210 into the next records",
       [](PropertyFileImage& f) {
         f.set(1, 11, 200);
         f.set(200, 1, 40);
         for (int e = 1; e <= 40; ++e) f.setName(200, e, "X" + std::to_string(e));
         f.setName(200, 19, "WATER");    // name in words 208 to 210, its other words in record 201
         f.setName(200, 39, "BENZENE");  // in record 202
         f.setConstants(19, 18.0);
         f.setConstants(39, 78.0);
       },
       0, {"BENZENE", "WATER"}, {78.0, 18.0}, ""},
      {"a later entry of the same name replaces the earlier; the walk goes on for the other slots",
       [](PropertyFileImage& f) {
         f.set(1, 11, 30);
         f.set(30, 1, 3);
         f.setName(30, 1, "WATER");
         f.setName(30, 2, "WATER");
         f.setName(30, 3, "BENZENE");
         f.setConstants(1, 18.0);
         f.setConstants(2, 18.5);
         f.setConstants(3, 78.0);
       },
       0, {"WATER", "BENZENE"}, {18.5, 78.0}, ""},
      {"two slots of one alias get the same entry",
       [](PropertyFileImage& f) {
         f.set(1, 11, 9);
         f.set(9, 1, 1);
         f.setName(9, 1, "WATER");
         f.setConstants(1, 18.0);
       },
       0, {"WATER", "WATER"}, {18.0, 18.0}, ""},
      {"an entry count far beyond the file",
       [](PropertyFileImage& f) {
         f.set(1, 11, 9);
         f.set(9, 1, 0x7FFFFFFFFFFFFFFF);
         f.setName(9, 1, "WATER");
         f.setConstants(1, 18.0);
       },
       0, {"WATER", "ETHANOL"}, {18.0, 0},
       " * COMPONENT PROPERTY FILE ENDS AT RECORD       9; LATER DIRECTORY ENTRIES ARE NOT READ\n"},
      {"a negative entry count",
       [](PropertyFileImage& f) {
         f.set(1, 11, 9);
         f.set(9, 1, static_cast<std::uint64_t>(-5));
         f.setName(9, 1, "WATER");
         f.setConstants(1, 18.0);
       },
       0, {"WATER"}, {0}, " * COMPONENT PROPERTY FILE HAS NO DIRECTORY; ITS CONSTANTS ARE NOT USED\n"},
      {"a directory record past the end",
       [](PropertyFileImage& f) { f.set(1, 11, 1000000); },
       0, {"WATER"}, {0}, " * COMPONENT PROPERTY FILE HAS NO DIRECTORY; ITS CONSTANTS ARE NOT USED\n"},
      {"a directory record of 0",
       [](PropertyFileImage& f) { f.set(1, 11, 0); },
       3, {"WATER"}, {0}, " * COMPONENT PROPERTY FILE HAS NO DIRECTORY; ITS CONSTANTS ARE NOT USED\n"},
      {"a matching entry whose property record is past the end",
       [](PropertyFileImage& f) {
         f.set(1, 11, 3);
         f.set(3, 1, 2);
         f.setName(3, 1, "WATER");
         f.setName(3, 2, "BENZENE");
         f.setConstants(1, 18.0);  // record 2; entry 2 would be record 9
       },
       3, {"BENZENE", "WATER"}, {0, 18.0},
       " * COMPONENT PROPERTY FILE HAS NO RECORD       9 FOR BENZENE     ; IT IS NOT USED\n"},
      {"an empty file", [](PropertyFileImage&) {}, 0, {"WATER"}, {0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PropertyFileImage image;
    c.build(image);
    image.write(dir.file("cmpprop.dat"), c.recordCount);
    std::istringstream in;
    std::ostringstream out;
    Session s(in, out);
    ASSERT_EQ(s.propertyFile.open(dir.file("cmpprop.dat"), kPropertyRecordLength), 0);
    s.table.count = static_cast<std::int64_t>(c.aliases.size());
    for (std::size_t k = 0; k < c.aliases.size(); ++k) {
      std::string alias = c.aliases[k];
      alias.resize(16, ' ');
      s.table.slot(static_cast<std::int64_t>(k) + 1).alias = alias;
    }
    BankConstantTable constants;
    GETPRP(s, constants);
    EXPECT_EQ(out.str(), c.expectedConsole);
    for (std::size_t k = 0; k < c.expectedMw.size(); ++k) {
      SCOPED_TRACE("slot " + std::to_string(k + 1));
      const BankConstants& b = constants[k + 1];
      if (c.expectedMw[k] == 0) {
        EXPECT_EQ(b.mw, kMissingConstant);
        EXPECT_EQ(b.zra, kMissingConstant);
      } else {
        EXPECT_EQ(b.mw, c.expectedMw[k]);
        EXPECT_EQ(b.tc, c.expectedMw[k] + 6);
        EXPECT_EQ(b.pc, c.expectedMw[k] + 9);
        EXPECT_EQ(b.vc, c.expectedMw[k] + 12);
        EXPECT_EQ(b.zc, c.expectedMw[k] + 15);
        EXPECT_EQ(b.zra, c.expectedMw[k] + 81);
      }
    }
    // The file stays open for the next search.
    EXPECT_TRUE(s.propertyFile.isOpen());
  }
}

}  // namespace
}  // namespace tavril::testing
