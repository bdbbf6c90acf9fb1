#include "driver/command_line.h"

#include <istream>
#include <ostream>
#include <string>

#include "driver/driver.h"
#include "driver/retrieve.h"
#include "layout/layout.h"

namespace tavril {

namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

void writeUsage(std::ostream& out) {
  static const Layout kUsage(
      "'Usage: tavril',/,"
      "'       tavril retrieve COMPONENT... --databank BANK[,BANK...] [options]',/,"
      "'       tavril --help | --version',/,/,"
      "'Retrieves experimental mixture data (VLE, LLE, HE, ACT, GLE, CPE) from a',/,"
      "'databank in a line-by-line dialogue and writes an input file for the data',/,"
      "'regression system (DRS).',/,/,"
      "'  TAVRIL.NAM       the name file in the working directory: 33 lines, each the',/,"
      "'                   path of one file (the databank files, the DRS input file',/,"
      "'                   written, a scratch file, and on line 9 the log file)',/,"
      "'  standard input   the answers, one per line; an answer file works as well:',/,"
      "'                   tavril < answers.txt',/,"
      "'  standard output  the questions and messages',/,"
      "'  log file         records every answer line, so that tavril < tavril.log',/,"
      "'                   (the name on line 9) replays the session',/,/,"
      "'  retrieve         runs one session answered from the command line instead',/,"
      "'                   of the dialogue (see tavril retrieve --help)',/,"
      "'  --help           print this text and exit',/,"
      "'  --version        print the version and exit',/,/,"
      "'tavril-bank build SOURCE.yaml DIR makes a databank directory with its name file.'");
  out << kUsage.format();
}

void writeVersion(std::ostream& out, std::string_view version) {
  static const Layout kVersionLine("'tavril ',A");
  out << kVersionLine.format({std::string(version)});
}

/// The error line of a run whose standard output could not be written, on `err`; status 1.
int cannotWriteOutput(std::ostream& err) {
  static const Layout kCannotWrite("1X,'ERROR: CANNOT WRITE STANDARD OUTPUT'");
  err << kCannotWrite.format();
  err.flush();
  return 1;
}

/// Writes a short text to `out` and turns a failed write into an error line and status 1.
template <class Write>
int writeText(std::ostream& out, std::ostream& err, Write write) {
  write(out);
  out.flush();
  return out ? 0 : cannotWriteOutput(err);
}

}  // namespace

int runCommandLine(std::span<const std::string_view> args, std::string_view version, std::istream& in,
                   std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    // A session whose console cannot be written still goes on to its end (its answers may come from a
    // file, and the DRS input file is what it is for), but it does not end as if all had gone well.
    const int status = runTavril(in, out);
    return out ? status : cannotWriteOutput(err);
  }
  if (args[0] == "retrieve") return runRetrieve(args.subspan(1), out, err);
  if (args.size() == 1 && args[0] == kHelp) return writeText(out, err, writeUsage);
  if (args.size() == 1 && args[0] == kVersion) {
    return writeText(out, err, [&](std::ostream& o) { writeVersion(o, version); });
  }
  // The first argument that does not belong: a lone --help or --version takes nothing after it.
  const bool firstKnown = args[0] == kHelp || args[0] == kVersion;
  const std::string_view offending = firstKnown ? args[1] : args[0];
  static const Layout kUnexpected(
      "1X,'ERROR: UNEXPECTED ARGUMENT \"',A,'\"; TAVRIL TAKES NO ARGUMENTS BUT A COMMAND (SEE tavril --help)'");
  err << kUnexpected.format({printableArgument(offending)});
  err.flush();
  return 1;
}

}  // namespace tavril
