// Helpers for the tests of the databank tool: a scratch directory, running tavril-bank, and
// reading the little-endian fields of the files it writes.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace banktest {

namespace fs = std::filesystem;

/// A fresh directory under the system's temporary directory, removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    for (;;) {
      path_ = fs::temp_directory_path() / ("tavril-bank-test-" + std::to_string(rd()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline std::vector<std::uint8_t> readBytes(const fs::path& p) {
  std::string s = readText(p);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}
inline void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

/// Runs tavril-bank with the given (already shell-quoted) arguments. With `launch`, runs that shell
/// command instead, with the tool as "$0" (the arguments are then part of it).
inline RunResult runBank(const std::string& args, const fs::path& scratch, const std::string& launch = "") {
  fs::path out = scratch / "bank.stdout", err = scratch / "bank.stderr";
  std::string program = std::string("'") + TAVRIL_BANK_BIN + "' " + args;
  if (!launch.empty()) {
    std::string quoted;
    for (char c : launch) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    program = "sh -c '" + quoted + "' '" + TAVRIL_BANK_BIN + "'";
  }
  std::string cmd = program + " >'" + out.string() + "' 2>'" + err.string() + "'";
  int rc = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = readText(out);
  r.err = readText(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

inline std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

/// Builds `source` into scratch/`name`; fails the test when the build fails.
inline fs::path build(const ScratchDir& dir, const std::string& source, const std::string& name = "bank") {
  fs::path src = dir / (name + ".yaml");
  writeText(src, source);
  RunResult r = runBank("build " + q(src) + " " + q(dir / name), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return dir / name;
}

// Fields of the files, little-endian, read here independently of the tool and of the program.
inline std::uint64_t le(const std::vector<std::uint8_t>& b, std::size_t off, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b.at(off + i)) << (8 * i);
  return v;
}
inline std::int64_t i64(const std::vector<std::uint8_t>& b, std::size_t off) { return static_cast<std::int64_t>(le(b, off, 8)); }
inline std::int32_t i32(const std::vector<std::uint8_t>& b, std::size_t off) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(le(b, off, 4)));
}
inline std::int16_t i16(const std::vector<std::uint8_t>& b, std::size_t off) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(le(b, off, 2)));
}
inline double f64(const std::vector<std::uint8_t>& b, std::size_t off) { return std::bit_cast<double>(le(b, off, 8)); }
inline float f32(const std::vector<std::uint8_t>& b, std::size_t off) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(le(b, off, 4)));
}
inline std::string text(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t n) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(off), b.begin() + static_cast<std::ptrdiff_t>(off + n));
}
/// True when bytes [from, to) are all `value`.
inline bool allBytes(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to, std::uint8_t value = 0) {
  for (std::size_t i = from; i < to; ++i) {
    if (b.at(i) != value) return false;
  }
  return true;
}

/// Every file of two directories, byte for byte.
inline void expectSameFiles(const fs::path& a, const fs::path& b) {
  std::set<std::string> na, nb;
  for (const auto& e : fs::directory_iterator(a)) na.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(b)) nb.insert(e.path().filename().string());
  EXPECT_EQ(na, nb);
  for (const std::string& n : na) {
    if (nb.count(n)) {
      EXPECT_TRUE(readText(a / n) == readText(b / n)) << n << " differs";
    }
  }
}

/// Components 1 to 4 with nothing but an alias, the usual start of a small test source.
inline const char* kFourComponents =
    "components:\n"
    "  - {ddb: 1, alias: AAA}\n"
    "  - {ddb: 2, alias: BBB}\n"
    "  - {ddb: 3, alias: CCC}\n"
    "  - {ddb: 4, alias: DDD}\n";

}  // namespace banktest
