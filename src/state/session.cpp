#include "state/session.h"

#include <sys/stat.h>

#include <cerrno>

#include "session/run_end.h"

namespace tavril {

namespace {

/// True when the file is the one that console input reads from (same device and inode).
bool isConsoleInput(const Session& s, const std::string& path) {
  if (s.consoleInputDescriptor < 0) return false;
  struct stat input {};
  struct stat file {};
  return fstat(s.consoleInputDescriptor, &input) == 0 && stat(path.c_str(), &file) == 0 &&
         input.st_dev == file.st_dev && input.st_ino == file.st_ino;
}

}  // namespace

void readNameFile(Session& s) {
  readNameFile(s.files);
  // A DRS input file named for this run (tavril retrieve -o) stands in for the name file's line 6.
  if (!s.drsFileOverride.empty()) s.files.names[6] = s.drsFileOverride;
}

void openSessionFiles(Session& s) {
  lockDatabankDirectories(s.files);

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

void MAPCMP(Session& s, std::int64_t count, std::span<const std::int64_t> ddbNumbers) {
  for (std::int64_t i = 1; i <= count && i <= 100 && static_cast<std::size_t>(i) <= ddbNumbers.size(); ++i) {
    std::int64_t found = 0;
    for (std::int64_t k = 1; k <= s.table.count; ++k) {
      if (s.table.slot(k).number == ddbNumbers[static_cast<std::size_t>(i - 1)]) {
        found = k;
        break;
      }
    }
    s.slotMap[static_cast<std::size_t>(i)] = found;
  }
}

}  // namespace tavril
