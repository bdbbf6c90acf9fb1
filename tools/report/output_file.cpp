#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

namespace tavril::report {

namespace {

std::string reason() { return std::strerror(errno); }

}  // namespace

std::string readWholeFile(const std::string& path, std::size_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot open: " + reason());
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    text.append(buffer, n);
    if (text.size() > limit) {
      std::fclose(f);
      throw std::runtime_error("larger than " + std::to_string(limit >> 20) + " MiB: not a DRS input file");
    }
    if (n < sizeof buffer) break;
  }
  const bool failed = std::ferror(f) != 0;
  const std::string why = reason();
  std::fclose(f);
  if (failed) throw std::runtime_error("cannot read: " + why);
  return text;
}

}  // namespace tavril::report
