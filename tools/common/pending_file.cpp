#include "pending_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace tavril::tools {

namespace fs = std::filesystem;

namespace {

std::string reason(int err) { return std::strerror(err); }

/// A name in `dir` that is free now, made from `stem` and a random tail.
fs::path freeNameBeside(const fs::path& dir, const std::string& stem, std::mt19937_64& random) {
  for (;;) {
    const fs::path candidate = dir / (stem + std::to_string(random() % 1000000000));
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0 && errno == ENOENT) return candidate;
  }
}

}  // namespace

fs::path writeTarget(const fs::path& named) {
  fs::path path = named;
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return path;
    const fs::path link(std::string(text.data(), static_cast<std::size_t>(n)));
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return named;
}

PendingFile::PendingFile(const fs::path& named) : named_(named), target_(writeTarget(named)) {
  // A device or a pipe (-o /dev/stdout) is written as it is: nothing is put beside it or renamed onto it.
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    do {
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw FileError("cannot write " + named_.string() + ": " + reason(errno));
    direct_ = true;
    return;
  }
  fs::path directory = target_.parent_path();
  if (directory.empty()) directory = ".";
  std::string pattern = (directory / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw FileError("cannot create a file beside " + named_.string() + ": " + reason(errno));
  temporary_ = pattern;
  // mkstemp makes the file readable by its owner only; the file it replaces is an ordinary one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, 0666 & ~mask) != 0) fail(reason(errno));
}

PendingFile::PendingFile(const fs::path& named, std::string_view text) : PendingFile(named) {
  write(text);
  finish();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : named_(std::move(other.named_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(other.fd_),
      direct_(other.direct_) {
  other.temporary_.clear();
  other.fd_ = -1;
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void PendingFile::fail(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  throw FileError("cannot write " + named_.string() + ": " + why);
}

void PendingFile::write(std::string_view text) {
  if (fd_ < 0) fail("the file is already finished");
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n == 0 ? std::string("nothing was written") : reason(errno));
    written += static_cast<std::size_t>(n);
  }
}

void PendingFile::finish() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // A file renamed into place is on the disk first: after a power cut the name holds the new file
  // whole or the old one, never an empty one (a device or pipe has nothing to sync).
  if (!direct_ && ::fsync(fd) != 0 && errno != EINVAL) {
    const int err = errno;
    ::close(fd);
    fail(reason(err));
  }
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0 && errno != EINTR) fail(reason(errno));
}

void PendingFile::commit() {
  finish();
  if (direct_) return;
  if (temporary_.empty()) throw FileError("cannot write " + named_.string() + ": the file was given up");
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(reason(errno));
  temporary_.clear();
}

void commitAll(std::span<PendingFile* const> files) {
  for (PendingFile* f : files) f->finish();
  std::vector<PendingFile*> renamed;
  for (PendingFile* f : files) {
    if (!f->direct_) renamed.push_back(f);
  }
  files = renamed;
  if (files.size() == 1) {
    files[0]->commit();
    return;
  }
  // Each file that is replaced keeps a second name until every new file is in place.
  std::mt19937_64 random(std::random_device{}());
  std::vector<fs::path> kept(files.size());
  auto dropKept = [&] {
    for (const fs::path& k : kept) {
      if (!k.empty()) ::unlink(k.c_str());
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& target = files[i]->target_;
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    fs::path directory = target.parent_path();
    if (directory.empty()) directory = ".";
    const fs::path aside = freeNameBeside(directory, "." + target.filename().string() + ".old-", random);
    if (::link(target.c_str(), aside.c_str()) != 0) {
      const int err = errno;
      dropKept();
      throw FileError("cannot write " + files[i]->named_.string() + ": cannot keep the file it replaces: " + reason(err));
    }
    kept[i] = aside;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    PendingFile& f = *files[i];
    if (std::rename(f.temporary_.c_str(), f.target_.c_str()) == 0) {
      f.temporary_.clear();
      continue;
    }
    const int err = errno;
    // The files already in place are put back as they were.
    for (std::size_t j = 0; j < i; ++j) {
      const fs::path& target = files[j]->target_;
      if (!kept[j].empty()) {
        std::rename(kept[j].c_str(), target.c_str());
        kept[j].clear();
      } else {
        ::unlink(target.c_str());
      }
    }
    dropKept();
    throw FileError("cannot write " + f.named_.string() + ": " + reason(err));
  }
  dropKept();
}

void replaceFile(const fs::path& named, std::string_view text, const std::function<void(const fs::path& written)>& check) {
  PendingFile file(named, text);
  // A device or pipe has taken the text already: there is nothing to look at before it is in place.
  if (check && !file.temporary().empty()) check(file.temporary());
  file.commit();
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tavril::tools
