#include "databank/file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <utility>

#include "layout/layout.h"
#include "session/run_end.h"
#include "session/session.h"

namespace tavril {

namespace {

constexpr std::array<std::int64_t, 11> kSlotOffsets{0, 1, 10, 10, 0, 0, 0, 10, 0, 0, 0};

/// True when the file is the one that console input reads from (same device and inode).
bool isConsoleInput(const Session& s, const std::string& path) {
  if (s.consoleInputDescriptor < 0) return false;
  struct stat input {};
  struct stat file {};
  return fstat(s.consoleInputDescriptor, &input) == 0 && stat(path.c_str(), &file) == 0 &&
         input.st_dev == file.st_dev && input.st_ino == file.st_ino;
}

std::size_t slotRecordLength(int slot, std::int64_t typeCode) {
  switch (slot) {
    case 1: return 1056;
    case 2: return 76;
    case 3: return 72;
    case 7: return 16;
    case 8: return 2048;
    case 9: return systemRecordLength(typeCode);
    default: return 1;
  }
}

}  // namespace

const UseRecord& useRecordOfBank(std::int64_t bankCode) {
  switch (bankCode) {
    case kBankVLE: return kUseVLE;
    case kBankLLE: return kUseLLE;
    case kBankHE: return kUseHE;
    case kBankACT: return kUseACT;
    case kBankGLE: return kUseGLE;
    case kBankCPE: return kUseCPE;
    default: return kUseStartup;
  }
}

std::int64_t typeCodeOfBank(std::int64_t bankCode) {
  static constexpr std::array<std::int64_t, 7> kTypes{0, kTypeVLE, kTypeLLE, kTypeHE, kTypeACT, kTypeGLE, kTypeCPE};
  return bankCode >= 1 && bankCode <= 6 ? kTypes[static_cast<std::size_t>(bankCode)] : 0;
}

std::string bankName(std::int64_t bankCode) {
  static const std::array<std::string, 7> kNames{"", "VLE", "LLE", "HE", "ACT", "GLE", "CPE"};
  return bankCode >= 1 && bankCode <= 6 ? kNames[static_cast<std::size_t>(bankCode)] : "";
}

std::size_t systemRecordLength(std::int64_t typeCode) {
  switch (typeCode) {
    case kTypeVLE: return 96;
    case kTypeHE: return 128;
    case kTypeGLE: return 160;
    case kTypeACT: return 80;
    case kTypeLLE: return 112;
    case kTypeCPE: return 128;
    default: return 96;
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string nameFileRole(int line) {
  static const std::array<const char*, 10> kFirst{"",
                                                  "",
                                                  "PURE-COMPONENT FILE",
                                                  "JOURNAL FILE",
                                                  "AUXILIARY FILE",
                                                  "COMPONENT LIST FILE",
                                                  "DRS INPUT FILE",
                                                  "SCRATCH FILE",
                                                  "COMPONENT PROPERTY FILE",
                                                  "LOG FILE"};
  static const std::array<const char*, 4> kBankFiles{" REFERENCE FILE", " POINTER FILE", " DATA FILE", " SYSTEM FILE"};
  if (line >= 1 && line <= 9) return kFirst[static_cast<std::size_t>(line)];
  if (line >= 10 && line <= kNameFileLines) {
    return bankName((line - 10) / 4 + 1) + kBankFiles[static_cast<std::size_t>((line - 10) % 4)];
  }
  return "";
}

void readNameFile(FileSet& files) {
  std::ifstream nameFile(kNameFile);
  if (!nameFile) {
    int err = errno;
    throw RunEnd::failure("NAME FILE TAVRIL.NAM CANNOT BE OPENED (" + upperErrorText(err == 0 ? ENOENT : err) + ")");
  }
  static const Layout kNameLine("A255");
  int count = 0;
  std::string line;
  while (std::getline(nameFile, line)) {
    // Every line is counted: one line too many (a line written twice) would give every file below it
    // the role of the next.
    if (++count > kNameFileLines) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t end = line.find_last_not_of(' ');
    const std::size_t length = end == std::string::npos ? 0 : end + 1;
    if (length > kLongestFileName) {
      throw RunEnd::failure("NAME FILE TAVRIL.NAM LINE " + std::to_string(count) + " IS LONGER THAN " +
                            std::to_string(kLongestFileName) + " CHARACTERS");
    }
    std::vector<LayoutValue> values;
    kNameLine.read(line, values);
    std::string name = values.empty() ? std::string() : asText(values[0]);
    // Trailing blanks of a name-file line are not part of the file name.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    files.names[static_cast<std::size_t>(count)] = name;
  }
  if (count != kNameFileLines) {
    throw RunEnd::failure("NAME FILE TAVRIL.NAM HAS " + std::to_string(count) + " LINES, 33 ARE NEEDED");
  }
}

void readNameFile(Session& s) {
  readNameFile(s.files);
  // A DRS input file named for this run (tavril retrieve -o) stands in for the name file's line 6.
  if (!s.drsFileOverride.empty()) s.files.names[6] = s.drsFileOverride;
}

namespace {

/// Which file a name names: device and inode of an existing file (after symbolic links), else the
/// path it would be created at.
struct NamedFileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  bool operator==(const NamedFileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
  }
};

NamedFileIdentity identify(const std::string& name) {
  NamedFileIdentity id;
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return id;
  }
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::weakly_canonical(std::filesystem::absolute(resolveLinks(name), ec), ec);
  id.path = ec ? resolveLinks(name) : where.lexically_normal().string();
  return id;
}

bool isOutputLine(int line) { return line == 6 || line == 7 || line == 9; }

/// The directory a file lies in, after symbolic links ("." for a plain name).
std::string directoryOf(const std::string& name) {
  const std::string target = resolveLinks(name);
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

}  // namespace

void checkSessionFileNames(const FileSet& files, int consoleInputDescriptor) {
  // Line 1 is read and not used.
  std::array<NamedFileIdentity, kNameFileLines + 1> ids;
  std::array<bool, kNameFileLines + 1> named{};
  for (int line = 2; line <= kNameFileLines; ++line) {
    const std::string& name = files.names[static_cast<std::size_t>(line)];
    if (name.empty()) continue;
    if (line == 9 && consoleInputDescriptor >= 0) {
      struct stat input {};
      struct stat log {};
      if (fstat(consoleInputDescriptor, &input) == 0 && stat(name.c_str(), &log) == 0 &&
          input.st_dev == log.st_dev && input.st_ino == log.st_ino) {
        continue;
      }
    }
    named[static_cast<std::size_t>(line)] = true;
    ids[static_cast<std::size_t>(line)] = identify(name);
  }
  for (int a = 2; a <= kNameFileLines; ++a) {
    for (int b = a + 1; b <= kNameFileLines; ++b) {
      const auto ia = static_cast<std::size_t>(a);
      const auto ib = static_cast<std::size_t>(b);
      if (!named[ia] || !named[ib] || !(isOutputLine(a) || isOutputLine(b)) || !(ids[ia] == ids[ib])) continue;
      throw RunEnd::failure("NAME FILE TAVRIL.NAM LINES " + std::to_string(a) + " AND " + std::to_string(b) +
                            " NAME THE SAME FILE (" + nameFileRole(a) + " " + files.names[ia] + ", " + nameFileRole(b) +
                            " " + files.names[ib] + ")");
    }
  }
}

void openSessionFiles(Session& s) {
  // Every directory the databank files lie in, once: its shared lock first, then a look for a switch
  // that a build left unfinished.
  std::vector<std::pair<dev_t, ino_t>> locked;
  for (int line = 2; line <= kNameFileLines; ++line) {
    const std::string& name = s.files.names[static_cast<std::size_t>(line)];
    if (name.empty() || isOutputLine(line)) continue;
    const std::string dir = directoryOf(name);
    int fd = -1;
    do {
      fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) != 0 || std::find(locked.begin(), locked.end(), std::pair{info.st_dev, info.st_ino}) != locked.end()) {
      ::close(fd);
      continue;
    }
    locked.emplace_back(info.st_dev, info.st_ino);
    s.files.databankLocks.emplace_back(fd);
    // A build holds the lock only while it switches the files, a matter of milliseconds.
    int r = 0;
    do {
      r = ::flock(fd, LOCK_SH);
    } while (r != 0 && errno == EINTR);
    struct stat unfinished {};
    if (::fstatat(fd, kUnfinishedSwitchFile, &unfinished, AT_SYMLINK_NOFOLLOW) == 0) {
      throw RunEnd::failure("DATABANK DIRECTORY " + dir +
                            " WAS LEFT HALF SWITCHED BY AN INTERRUPTED BUILD; RUN tavril-bank build AGAIN ON IT TO "
                            "COMPLETE THE SWITCH");
    }
  }

  auto fail = [](const std::string& role, const std::string& name, int err) {
    if (err == OutputFile::kInUse) throw RunEnd::failure(role + " " + name + " IS IN USE BY ANOTHER SESSION");
    throw RunEnd::failure(role + " " + name + " CANNOT BE OPENED (" + upperErrorText(err == 0 ? EIO : err) + ")");
  };
  // The DRS input file replaces the previous one when the session ends, once a search has begun.
  const std::string& drsName = s.files.names[6];
  if (int err = s.drs.open(drsName, "DRS INPUT FILE", OutputFile::Mode::whole); err != 0) {
    fail("DRS INPUT FILE", drsName, err);
  }
  const std::string& scratchName = s.files.names[7];
  if (int err = s.scratch.open(scratchName); err != 0) fail("SCRATCH FILE", scratchName, err);
  // The log holds the answers of one session. A session replayed from its own log file reads it as
  // console input: the file is then left as it is and nothing is written to it. It is emptied, and so
  // opened last: a session refused because another one holds its DRS input or scratch file leaves that
  // session's log as it is.
  const std::string& logName = s.files.names[9];
  if (!isConsoleInput(s, logName)) {
    if (int err = s.log.open(logName, "LOG FILE", OutputFile::Mode::replace); err != 0) fail("LOG FILE", logName, err);
    s.console.setLog(&s.log);
  }
  // The component property file is created when missing; failures are not reported here (its reader
  // then finds no entries).
  s.propertyFile.open(s.files.names[8], kPropertyRecordLength, true);
}

void OPNDDB(Session& s) {
  readNameFile(s);
  checkSessionFileNames(s.files, s.consoleInputDescriptor);
  openSessionFiles(s);
}

void OPNBNK(Session& s, const UseRecord& use) {
  s.files.slot(1).fileName = s.files.names[2];
  s.files.slot(3).fileName = s.files.names[3];
  s.files.slot(10).fileName = s.files.names[4];
  if (s.bankCode >= 1 && s.bankCode <= 6) {
    // Lines 10-13 for VLE, 14-17 LLE, 18-21 HE, 22-25 ACT, 26-29 GLE, 30-33 CPE.
    const std::size_t first = static_cast<std::size_t>(10 + 4 * (s.bankCode - 1));
    s.files.slot(2).fileName = s.files.names[first];
    s.files.slot(7).fileName = s.files.names[first + 1];
    s.files.slot(8).fileName = s.files.names[first + 2];
    s.files.slot(9).fileName = s.files.names[first + 3];
  }
  for (int k = 1; k <= 10; ++k) {
    FileSlot& slot = s.files.slot(k);
    const std::int16_t entry = use[static_cast<std::size_t>(k - 1)];
    if (entry != 0) {
      slot.slotType = 0;
      slot.openStatus = -1;
      slot.recordOffset = kSlotOffsets[static_cast<std::size_t>(k)];
      slot.file.close();
    } else if (slot.slotType == 0) {
      slot.openStatus = -1;
      slot.recordOffset = 0;
      slot.file.close();
    }
  }
  for (int k = 1; k <= 10; ++k) {
    const std::int16_t entry = use[static_cast<std::size_t>(k - 1)];
    if (entry == 0 || (k >= 4 && k <= 6)) continue;
    FileSlot& slot = s.files.slot(k);
    slot.slotType = entry;
    if (slot.fileName.empty()) {
      slot.openStatus = ENOENT;
      continue;
    }
    slot.openStatus = slot.file.open(slot.fileName, slotRecordLength(k, entry));
  }
}

std::int64_t CHKOPN(Session& s) {
  static const Layout kLine("1X,A,10I5");
  std::int64_t ok = 1;
  const bool act = s.bankCode == kBankACT;
  auto statusLines = [&]() {
    std::vector<LayoutValue> numbers{std::string("NO  :")};
    std::vector<LayoutValue> statuses{std::string("IOS :")};
    for (int k = 1; k <= 10; ++k) {
      numbers.emplace_back(std::int64_t{k});
      statuses.emplace_back(s.files.slot(k).openStatus);
    }
    s.console.write(kLine, numbers);
    s.console.write(kLine, statuses);
  };
  // ACT has no data file: its slot 8 counts as open for this check and shows 0.
  if (act) s.files.slot(8).openStatus = 0;
  if (s.files.slot(1).openStatus != 0 || s.files.slot(7).openStatus != 0 || s.files.slot(8).openStatus != 0 ||
      s.files.slot(9).openStatus != 0) {
    static const Layout kMessage("1X,'FILE NOT OPEN ERROR'");
    s.console.write(kMessage);
    statusLines();
    ok = 0;
  }
  if (act) s.files.slot(8).openStatus = -1;
  if (s.files.slot(2).openStatus != 0 || s.files.slot(3).openStatus != 0) {
    static const Layout kMessage("1X,'REF & JOURNAL FILE NOT OPEN ERROR'");
    s.console.write(kMessage);
    statusLines();
    ok = 0;
  }
  return ok;
}

void CLSBNK(Session& s, const UseRecord& use) {
  for (int k = 1; k <= 10; ++k) {
    if (use[static_cast<std::size_t>(k - 1)] != 0) s.files.slot(k).file.close();
  }
}

bool slotReady(const FileSet& files, int n, std::int64_t typeCode) {
  const FileSlot& slot = files.slot(n);
  return slot.slotType == typeCode && slot.openStatus == 0 && slot.file.isOpen();
}

}  // namespace tavril
