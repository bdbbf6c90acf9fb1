// Writing the files of a directory without touching the files the tool did not write there: each file
// is prepared beside its target and then moved into place. Every verb of the tool that writes a
// directory goes through here.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bank {

/// The file, in a directory the tool writes, that lists the files it wrote there, one name per line. A
/// later run removes those of them that it no longer writes, and nothing else.
inline constexpr const char* kWrittenFilesList = ".tavril-bank-files";

/// The journal of a switch, kept in the directory from before the first file is moved into place until
/// the last one is (the program refuses a databank directory that holds it). Its lines: "staging NAME"
/// (the staging directory the new files are moved from), then "move NAME" for every file moved in and
/// "remove NAME" for every file of the earlier run that goes.
inline constexpr const char* kSwitchJournal = ".tavril-bank-switch";

/// Test hook, read by the build alone: with TAVRIL_BANK_TEST_KILL_AFTER_RENAMES=N in the environment a
/// switch kills its own process (SIGKILL) once N of its files have been moved into place (0: right after
/// its journal is written), as a build killed in the middle of its switch would be.
inline constexpr const char* kKillAfterRenamesVariable = "TAVRIL_BANK_TEST_KILL_AFTER_RENAMES";

/// How a build meets the sessions that read the directory it switches.
struct SwitchOptions {
  bool wait = true;                // wait until they end (else refuse at once, nothing switched)
  std::ostream* notices = nullptr; // where "waiting" is said, when the build has to wait
};

/// Writes files into `target` (created when missing; refused when it is a file): `write` puts them into
/// a staging directory inside `target`, and only when it has finished are the files switched into place,
/// all or none: under the databank's lock (sessions hold it shared; the switch waits for them or, without
/// `options.wait`, refuses), with a journal that lets the next build complete a switch that was cut
/// short. A switch an earlier build left unfinished is completed first, and staging directories of
/// builds that were killed are removed. Files of the directory that the tool did not write are left
/// alone; those that an earlier run listed and this one no longer writes are removed. A failure while
/// writing leaves the directory as it was. The run is refused, before anything is moved, when one of the
/// files it writes would replace one of `inputs` (the source it reads). Throws WriteError with a
/// one-line message naming the file.
void writeIntoDirectory(const std::filesystem::path& target, const std::vector<std::filesystem::path>& inputs,
                        const std::function<void(const std::filesystem::path& staging)>& write,
                        const SwitchOptions& options = {});

/// True when an interrupted build left the databank directory half switched (its journal is there).
bool switchUnfinished(const std::filesystem::path& dir);
/// The one-line refusal of a half-switched directory, saying how to mend it (without "tavril-bank: ").
std::string unfinishedSwitchMessage(const std::filesystem::path& dir);

}  // namespace bank
