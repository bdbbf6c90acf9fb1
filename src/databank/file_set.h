// The databank file set: the name file, the check of the session's file names and the ten file slots of
// a databank.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "databank/record_file.h"

namespace tavril {

class Console;

/// Internal data-type codes of the databank files (they differ from the menu's bank codes).
enum TypeCode : std::int64_t { kTypeVLE = 1, kTypeHE = 2, kTypeGLE = 3, kTypeACT = 4, kTypeLLE = 5, kTypeCPE = 6 };

/// Menu bank codes.
enum BankCode : std::int64_t { kBankVLE = 1, kBankLLE = 2, kBankHE = 3, kBankACT = 4, kBankGLE = 5, kBankCPE = 6 };

/// The name file, in the working directory.
inline constexpr const char* kNameFile = "TAVRIL.NAM";
/// Number of lines of the name file.
inline constexpr int kNameFileLines = 33;
/// Longest file name a line of the name file holds (trailing blanks are not part of it).
inline constexpr std::size_t kLongestFileName = 255;
/// The file that tavril-bank build keeps in a databank directory while it switches the databank's files
/// from the old build to the new; a directory that holds it is half old, half new.
inline constexpr const char* kUnfinishedSwitchFile = ".tavril-bank-switch";

/// One of the ten file slots of a databank.
struct FileSlot {
  std::string fileName;           // copied from the name file by OPNBNK
  std::int64_t slotType = 0;      // type code of the file now in the slot, 0 when none
  std::int64_t openStatus = -1;   // 0 after a successful open, -1 when not opened, else the error number
  std::int64_t recordOffset = 0;  // record number from which the slot's records are counted
  RecordFile file;
};

/// Use record: per slot the type code of the databank whose file the slot must hold, 0 when unused.
using UseRecord = std::array<std::int16_t, 10>;

inline constexpr UseRecord kUseStartup{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr UseRecord kUseVLE{0, 1, 1, 0, 0, 0, 1, 1, 1, 1};
inline constexpr UseRecord kUseLLE{0, 5, 1, 0, 0, 0, 5, 5, 5, 1};
inline constexpr UseRecord kUseHE{0, 2, 1, 0, 0, 0, 2, 2, 2, 1};
inline constexpr UseRecord kUseACT{0, 4, 1, 0, 0, 0, 4, 0, 4, 1};
inline constexpr UseRecord kUseGLE{0, 3, 1, 0, 0, 0, 3, 3, 3, 1};
inline constexpr UseRecord kUseCPE{0, 6, 1, 0, 0, 0, 6, 6, 6, 1};

/// The use record of a menu bank code (1 to 6).
const UseRecord& useRecordOfBank(std::int64_t bankCode);
/// The type code of a menu bank code (1 to 6).
std::int64_t typeCodeOfBank(std::int64_t bankCode);
/// The databank's three-letter name by menu bank code, at its own length ("VLE", "HE", ...).
std::string bankName(std::int64_t bankCode);

/// System file record length by type code.
std::size_t systemRecordLength(std::int64_t typeCode);

/// A shared lock (flock) on a databank directory the session reads, held for the whole session:
/// tavril-bank build takes the same lock exclusively to switch the databank's files, so that it never
/// switches them under a running session.
class DirectoryLock {
 public:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DirectoryLock& operator=(DirectoryLock&&) = delete;

 private:
  int fd_;
};

struct FileSet {
  std::array<std::string, kNameFileLines + 1> names;  // name file lines 1..33 (index 0 unused)
  std::array<FileSlot, 11> slots;                     // slots 1..10 (index 0 unused)
  std::vector<DirectoryLock> databankLocks;           // one per directory of the files the session reads
  FileSlot& slot(int n) { return slots[static_cast<std::size_t>(n)]; }
  const FileSlot& slot(int n) const { return slots[static_cast<std::size_t>(n)]; }
};

/// Reads the 33 lines of the name file into files.names. A missing name file, one of more or fewer
/// lines, or a line longer than the longest file name ends the run.
void readNameFile(FileSet& files);
/// The role of a name-file line in messages ("DRS INPUT FILE", "VLE DATA FILE"); "" for line 1.
std::string nameFileRole(int line);
/// Checks the session's file names as they stand (a command line may have changed some) before any
/// file is opened for writing: an output file (DRS input, scratch, log) that is one of the files the
/// session reads, or another output file (the same file after symbolic links: device and inode, or the
/// same path for a file not there yet), ends the run with one line that names both lines. A log file
/// that console input reads from is not written, and not checked.
void checkSessionFileNames(const FileSet& files, int consoleInputDescriptor);
/// Takes the shared lock of every databank directory the name file's input lines lie in, held in
/// files.databankLocks; a directory that an interrupted build left half switched ends the run.
void lockDatabankDirectories(FileSet& files);
/// Puts the files named by the use record into their slots and opens them; the data-type files of the
/// slots are those of the menu bank code.
void OPNBNK(FileSet& files, std::int64_t bankCode, const UseRecord& use);
/// Reports databank files that failed to open on the console; 1 when everything the search of the menu
/// bank code needs is open, else 0.
std::int64_t CHKOPN(FileSet& files, std::int64_t bankCode, Console& console);
/// Closes the files of the slots that the use record names.
void CLSBNK(FileSet& files, const UseRecord& use);

/// True when slot n holds a file of the given type code whose last open succeeded.
bool slotReady(const FileSet& files, int n, std::int64_t typeCode);

}  // namespace tavril
