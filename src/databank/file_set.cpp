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
#include "session/console.h"
#include "session/output_file.h"
#include "session/run_end.h"

namespace tavril {

namespace {

constexpr std::array<std::int64_t, 11> kSlotOffsets{0, 1, 10, 10, 0, 0, 0, 10, 0, 0, 0};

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

void lockDatabankDirectories(FileSet& files) {
  // Every directory the databank files lie in, once: its shared lock first, then a look for a switch
  // that a build left unfinished.
  std::vector<std::pair<dev_t, ino_t>> locked;
  for (int line = 2; line <= kNameFileLines; ++line) {
    const std::string& name = files.names[static_cast<std::size_t>(line)];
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
    files.databankLocks.emplace_back(fd);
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
}

void OPNBNK(FileSet& files, std::int64_t bankCode, const UseRecord& use) {
  files.slot(1).fileName = files.names[2];
  files.slot(3).fileName = files.names[3];
  files.slot(10).fileName = files.names[4];
  if (bankCode >= 1 && bankCode <= 6) {
    // Lines 10-13 for VLE, 14-17 LLE, 18-21 HE, 22-25 ACT, 26-29 GLE, 30-33 CPE.
    const std::size_t first = static_cast<std::size_t>(10 + 4 * (bankCode - 1));
    files.slot(2).fileName = files.names[first];
    files.slot(7).fileName = files.names[first + 1];
    files.slot(8).fileName = files.names[first + 2];
    files.slot(9).fileName = files.names[first + 3];
  }
  for (int k = 1; k <= 10; ++k) {
    FileSlot& slot = files.slot(k);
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
    FileSlot& slot = files.slot(k);
    slot.slotType = entry;
    if (slot.fileName.empty()) {
      slot.openStatus = ENOENT;
      continue;
    }
    slot.openStatus = slot.file.open(slot.fileName, slotRecordLength(k, entry));
  }
}

std::int64_t CHKOPN(FileSet& files, std::int64_t bankCode, Console& console) {
  static const Layout kLine("1X,A,10I5");
  std::int64_t ok = 1;
  const bool act = bankCode == kBankACT;
  auto statusLines = [&]() {
    std::vector<LayoutValue> numbers{std::string("NO  :")};
    std::vector<LayoutValue> statuses{std::string("IOS :")};
    for (int k = 1; k <= 10; ++k) {
      numbers.emplace_back(std::int64_t{k});
      statuses.emplace_back(files.slot(k).openStatus);
    }
    console.write(kLine, numbers);
    console.write(kLine, statuses);
  };
  // ACT has no data file: its slot 8 counts as open for this check and shows 0.
  if (act) files.slot(8).openStatus = 0;
  if (files.slot(1).openStatus != 0 || files.slot(7).openStatus != 0 || files.slot(8).openStatus != 0 ||
      files.slot(9).openStatus != 0) {
    static const Layout kMessage("1X,'FILE NOT OPEN ERROR'");
    console.write(kMessage);
    statusLines();
    ok = 0;
  }
  if (act) files.slot(8).openStatus = -1;
  if (files.slot(2).openStatus != 0 || files.slot(3).openStatus != 0) {
    static const Layout kMessage("1X,'REF & JOURNAL FILE NOT OPEN ERROR'");
    console.write(kMessage);
    statusLines();
    ok = 0;
  }
  return ok;
}

void CLSBNK(FileSet& files, const UseRecord& use) {
  for (int k = 1; k <= 10; ++k) {
    if (use[static_cast<std::size_t>(k - 1)] != 0) files.slot(k).file.close();
  }
}

bool slotReady(const FileSet& files, int n, std::int64_t typeCode) {
  const FileSlot& slot = files.slot(n);
  return slot.slotType == typeCode && slot.openStatus == 0 && slot.file.isOpen();
}

}  // namespace tavril
