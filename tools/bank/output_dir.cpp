#include "output_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "writer.h"

namespace bank {

namespace fs = std::filesystem;

namespace {

/// Prefix of the staging directories inside a target.
constexpr const char* kStagingPrefix = ".tavril-bank-build-";

std::string errorText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// An open directory, closed (and its lock let go) when the object goes.
class OpenDirectory {
 public:
  explicit OpenDirectory(const fs::path& dir) {
    do {
      fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
  }
  ~OpenDirectory() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  int fd() const { return fd_; }
  /// flock(2) with `how`, again when a signal interrupts it; 0 or the error number.
  int lock(int how) const {
    if (fd_ < 0) return EBADF;
    int r = 0;
    do {
      r = ::flock(fd_, how);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

fs::path makeStaging(const fs::path& target) {
  std::string pattern = (target / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw WriteError(target.string() + ": cannot create a staging directory: " + errorText(errno));
  }
  return pattern;
}

/// A name that a list of written files or a journal may hold: a plain file name of the directory itself.
/// A line that reaches elsewhere ("../x", "a/b") is never acted on.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && !name.starts_with(kStagingPrefix) && name != kWrittenFilesList &&
         name != kSwitchJournal;
}

std::set<std::string> readWrittenList(const fs::path& target) {
  std::set<std::string> names;
  std::ifstream in(target / kWrittenFilesList, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (isPlainName(line)) names.insert(line);
  }
  return names;
}

/// Writes the list beside its place and renames it into place.
void writeWrittenList(const fs::path& target, const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  replaceFile(target / kWrittenFilesList, text);
}

/// The message of a failure inside the staging directory, naming the file by its place in the target.
std::string inTarget(std::string message, const fs::path& staging, const fs::path& target) {
  const std::string from = staging.string();
  for (std::size_t at; (at = message.find(from)) != std::string::npos;) message.replace(at, from.size(), target.string());
  return message;
}

/// What a switch does, as its journal records it.
struct Switch {
  std::string staging;             // name of the staging directory inside the target
  std::set<std::string> moves;     // files moved from the staging directory into the target
  std::set<std::string> removals;  // files of the earlier run that go
};

std::string journalText(const Switch& sw) {
  std::string text = "staging " + sw.staging + "\n";
  for (const std::string& name : sw.moves) text += "move " + name + "\n";
  for (const std::string& name : sw.removals) text += "remove " + name + "\n";
  return text;
}

/// The switch a journal records; lines that name no plain file are passed over.
Switch readJournal(const fs::path& target) {
  Switch sw;
  std::ifstream in(target / kSwitchJournal, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string what = line.substr(0, space);
    const std::string name = line.substr(space + 1);
    if (what == "staging" && name.starts_with(kStagingPrefix) && name.find('/') == std::string::npos) sw.staging = name;
    if (what == "move" && isPlainName(name)) sw.moves.insert(name);
    if (what == "remove" && isPlainName(name)) sw.removals.insert(name);
  }
  return sw;
}

/// The count of renames after which the test hook kills the build, or -1.
long killAfterRenames() {
  const char* value = std::getenv(kKillAfterRenamesVariable);
  if (value == nullptr || *value == '\0') return -1;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  return *end == '\0' && n >= 0 ? n : -1;
}

/// Carries out a switch whose journal is in place: every file still in the staging directory is moved
/// in (one already moved is not there any more), the files that go are removed, the list is written,
/// and then the journal goes: the switch is complete. Killed anywhere in between, it is done again by
/// the next build from where it stopped.
void carryOut(const fs::path& target, const Switch& sw, long killAfter) {
  const fs::path staging = target / sw.staging;
  std::set<std::string> listed = readWrittenList(target);
  listed.insert(sw.moves.begin(), sw.moves.end());
  // The list names the files of both runs until the new files are in place, so that a run broken off
  // half way still knows every file the tool wrote.
  writeWrittenList(target, listed);
  long renamed = 0;
  std::error_code ec;
  for (const std::string& name : sw.moves) {
    if (killAfter == renamed) ::kill(::getpid(), SIGKILL);
    if (!sw.staging.empty() && fs::exists(fs::symlink_status(staging / name, ec))) {
      fs::rename(staging / name, target / name, ec);
      if (ec) throw WriteError("cannot move " + (target / name).string() + " into place: " + ec.message());
    }
    ++renamed;
  }
  if (killAfter == renamed) ::kill(::getpid(), SIGKILL);
  for (const std::string& name : sw.removals) {
    if (sw.moves.count(name) != 0) continue;
    const fs::path old = target / name;
    // Only a file the tool wrote: a directory or link put there since then stays.
    if (fs::is_regular_file(fs::symlink_status(old, ec))) {
      fs::remove(old, ec);
      if (ec) throw WriteError("cannot remove " + old.string() + ", which the build no longer writes: " + ec.message());
    }
  }
  writeWrittenList(target, sw.moves);
  fs::remove(target / kSwitchJournal, ec);
  if (ec) throw WriteError("cannot remove " + (target / kSwitchJournal).string() + ": " + ec.message());
  if (!sw.staging.empty()) fs::remove_all(staging, ec);
}

/// Removes the staging directories of builds that are gone: those no build holds a lock on. `own` is
/// this build's, which stays.
void removeDeadStaging(const fs::path& target, const fs::path& own) {
  std::error_code ec;
  std::vector<fs::path> dead;
  for (const auto& entry : fs::directory_iterator(target, ec)) {
    const fs::path path = entry.path();
    if (!path.filename().string().starts_with(kStagingPrefix) || path == own) continue;
    if (!fs::is_directory(fs::symlink_status(path, ec))) continue;
    const OpenDirectory dir(path);
    if (dir.lock(LOCK_EX | LOCK_NB) == 0) dead.push_back(path);
  }
  for (const fs::path& path : dead) fs::remove_all(path, ec);
}

}  // namespace

bool switchUnfinished(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(dir / kSwitchJournal, ec));
}

std::string unfinishedSwitchMessage(const fs::path& dir) {
  return dir.string() + ": an interrupted build left the databank half switched; run tavril-bank build on it " +
         "again to complete the switch";
}

void writeIntoDirectory(const fs::path& target, const std::vector<fs::path>& inputs,
                        const std::function<void(const fs::path& staging)>& write, const SwitchOptions& options) {
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  bool created = false;
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw WriteError(target.string() + ": exists and is not a directory");
  } else {
    fs::create_directory(target, ec);
    if (ec) throw WriteError(target.string() + ": cannot create the directory: " + ec.message());
    created = true;
  }
  // The staging directory's lock says that its build is alive: the staging directory of a build
  // that was killed is one nobody holds. It is made and locked under the databank's lock taken shared,
  // so that another build, which looks for dead staging directories under that lock taken exclusively,
  // never sees it made and not yet locked.
  std::optional<OpenDirectory> making(std::in_place, target);
  making->lock(LOCK_SH);
  const fs::path staging = makeStaging(target);
  const OpenDirectory stagingLock(staging);
  stagingLock.lock(LOCK_EX | LOCK_NB);
  making.reset();
  // Whatever ends the run early takes the staging directory with it, and a directory made for the run.
  auto giveUp = [&]() {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    if (created) fs::remove(target, ignored);
  };
  std::set<std::string> written;
  try {
    write(staging);
    for (const auto& entry : fs::directory_iterator(staging)) {
      if (entry.is_regular_file() && isPlainName(entry.path().filename().string())) {
        written.insert(entry.path().filename().string());
      }
    }
    for (const std::string& name : written) {
      for (const fs::path& input : inputs) {
        if (fs::equivalent(input, target / name, ec)) {
          throw WriteError((target / name).string() + ": is the source; the build writes a file of that name");
        }
      }
    }
  } catch (const WriteError& e) {
    giveUp();
    throw WriteError(inTarget(e.what(), staging, target));
  } catch (...) {
    giveUp();
    throw;
  }

  // The switch: under the databank's lock, which every session that reads the directory holds shared.
  const OpenDirectory databank(target);
  int busy = databank.lock(LOCK_EX | LOCK_NB);
  if (busy == EWOULDBLOCK) {
    if (!options.wait) {
      giveUp();
      throw WriteError(target.string() + ": in use by a running session; nothing was switched (--no-wait)");
    }
    if (options.notices != nullptr) {
      *options.notices << "tavril-bank: " << target.string() << ": in use by a running session; waiting for it to end"
                       << std::endl;
    }
    busy = databank.lock(LOCK_EX);
  }
  // A file system without locks (ENOLCK) is switched without one; any other failure to lock would
  // switch the files under a running session without a word.
  if (busy != 0 && busy != ENOLCK) {
    giveUp();
    throw WriteError(target.string() + ": cannot be locked for the switch (" + errorText(busy) + "); nothing was switched");
  }
  try {
    // A switch that an earlier build left unfinished is completed first, from its journal.
    if (switchUnfinished(target)) carryOut(target, readJournal(target), -1);
    removeDeadStaging(target, staging);

    Switch sw;
    sw.staging = staging.filename().string();
    sw.moves = written;
    for (const std::string& name : readWrittenList(target)) {
      if (written.count(name) == 0) sw.removals.insert(name);
    }
    // The journal goes into place whole, before the first file is moved.
    replaceFile(target / kSwitchJournal, journalText(sw));
    carryOut(target, sw, killAfterRenames());
  } catch (...) {
    // A switch begun stays with its journal and its staging directory, for the next build to complete.
    if (!switchUnfinished(target)) {
      std::error_code ignored;
      fs::remove_all(staging, ignored);
    }
    throw;
  }
  fs::remove_all(staging, ec);
  if (ec) throw WriteError("cannot remove the staging directory " + staging.string() + ": " + ec.message());
}

}  // namespace bank
