// The session state: everything the program keeps for the whole run, owned by main and passed by
// reference to every routine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "databank/component_list.h"
#include "databank/file_set.h"
#include "databank/record_file.h"
#include "databank/record_scan.h"
#include "databank/support.h"
#include "session/console.h"
#include "session/labels.h"
#include "session/output_file.h"
#include "session/scratch_file.h"
#include "state/component_table.h"
#include "threads/worker_threads.h"

namespace tavril {

struct Session {
  Session(std::istream& in, std::ostream& out) : console(in, out) {}

  Console console;
  SupportLibrary support;
  FileSet files;
  // The descriptor that console input reads from when it is the process's standard input, else -1:
  // a session replayed from its own log file leaves that file as it is.
  int consoleInputDescriptor = -1;
  // The DRS input file this run writes in place of the name file's line 6 (empty: the name file's).
  std::string drsFileOverride;

  // Session files.
  OutputFile drs;          // the DRS input file
  ScratchFile scratch;     // data groups of the search under way
  OutputFile log;          // every answer line read, so that the session can be replayed
  RecordFile propertyFile; // the component property file (3360-byte records)

  ComponentList componentList;
  ComponentTable table;
  std::int64_t ddbComponentCount = 0;  // valid DDB numbers are 1 to this (from the pure-component file)

  std::vector<std::int64_t> chosen;  // DDB numbers of slots 1 to table count, taken when selection ends

  std::int64_t bankCode = 0;
  bool binary = false;
  bool multiComponent = false;
  bool propDataPending = true;

  // Per menu bank code 1..6 (index 0 unused).
  std::array<std::int64_t, 7> foundTotal{};
  std::array<std::int64_t, 7> writtenTotal{};
  std::int64_t grandFoundTotal = 0;
  std::int64_t retry = 0;  // retry counter of the driver's own questions

  // What the last scan of a system file kept, for a second search of the same file for the same
  // components.
  RecordScanMemo systemScanMemo;
  // The threads that scan system files and format data groups beside the session's own.
  WorkerThreads workers{std::min(RecordScan::kMaxWorkers, usableProcessors())};

  LabelTables labels;
  std::array<std::int64_t, 101> slotMap{};  // entries 1..100: table slot of each data set component
};

/// Writes a text (one or more whole lines, or lines from a layout) to the DRS input file.
void writeDrs(Session& s, const std::string& text);

/// Reads the name file and opens the session files (DRS input, scratch, log, component property file):
/// readNameFile, checkSessionFileNames, openSessionFiles.
void OPNDDB(Session& s);
/// readNameFile of the session's file set; the session's DRS input file override, when given, replaces
/// line 6.
void readNameFile(Session& s);
/// Takes the shared lock of every databank directory the session reads (refusing one that an
/// interrupted build left half switched), then opens the session files; an output file another session
/// holds ends the run.
void openSessionFiles(Session& s);
/// Fills the session's slot map: for each of the data set's components (DDB numbers, in the data set's
/// order) the first table slot that holds it; a component in no slot gets 0.
void MAPCMP(Session& s, std::int64_t count, std::span<const std::int64_t> ddbNumbers);

}  // namespace tavril
