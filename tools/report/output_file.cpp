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

PendingFile::PendingFile(const std::string& target, std::string_view text) : target_(target) {
  const std::filesystem::path path(target);
  std::string directory = path.parent_path().string();
  if (directory.empty()) directory = ".";
  std::string pattern = directory + "/." + path.filename().string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) throw WriteError("cannot create a file beside " + target + ": " + reason());
  temporary_ = name.data();
  // mkstemp makes the file readable by its owner only; a report is an ordinary file.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) {
    const std::string why = reason();
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw WriteError("cannot write " + target + ": " + why);
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = n == 0 ? std::string("nothing was written") : reason();
      ::close(fd);
      ::unlink(temporary_.c_str());
      throw WriteError("cannot write " + target + ": " + why);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const std::string why = reason();
    ::unlink(temporary_.c_str());
    throw WriteError("cannot write " + target + ": " + why);
  }
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
  other.temporary_.clear();
}

PendingFile::~PendingFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void PendingFile::commit() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw WriteError("cannot write " + target_ + ": " + reason());
  }
  temporary_.clear();
}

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
