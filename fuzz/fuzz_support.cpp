#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace tavril::fuzz {

std::uint8_t InputParts::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

std::int64_t InputParts::integer() {
  std::uint64_t v = 0;
  for (int i = 0; i < 8 && pos_ < size_; ++i) v |= static_cast<std::uint64_t>(data_[pos_++]) << (8 * i);
  return static_cast<std::int64_t>(v);
}

std::string_view InputParts::part() {
  std::size_t length = byte();
  length |= static_cast<std::size_t>(byte()) << 8;
  if (length > size_ - pos_) length = size_ - pos_;
  std::string_view p(reinterpret_cast<const char*>(data_) + pos_, length);
  pos_ += length;
  return p;
}

std::string_view InputParts::rest() {
  std::string_view p(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
  pos_ = size_;
  return p;
}

namespace {

std::string makeDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavril-fuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return std::string(buffer.data());
}

struct DirectoryRemover {
  std::string path;
  ~DirectoryRemover() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& processDirectory() {
  // Created once per process and removed when the process ends normally.
  static const DirectoryRemover directory{makeDirectory()};
  return directory.path;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::abort();
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void copyFile(const std::string& from, const std::string& to) {
  // Through the streams, which go on after an interrupted system call (libFuzzer's timers interrupt).
  writeFile(to, readFile(from));
}

const std::string& demoBankDirectory() {
  static const std::string directory = [] {
    const char* env = std::getenv("TAVRIL_BANK_BIN");
    const std::string tool = env && *env ? env : TAVRIL_BANK_BIN;
    const std::string dir = processDirectory() + "/demo";
    const std::string command = "'" + tool + "' build '" TAVRIL_DEMO_SOURCE "' '" + dir + "' >/dev/null";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "cannot build the demo databank: %s\n", command.c_str());
      std::abort();
    }
    return dir;
  }();
  return directory;
}

}  // namespace tavril::fuzz
