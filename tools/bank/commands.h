// The import and export commands of tavril-bank as routines (main.cpp only parses their arguments).
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_error.h"

namespace bank {

/// A failed command: the message names the file (and line) first ("a.xml:12: ...").
using CommandError = tavril::tools::FileError;

struct ImportOptions {
  std::vector<std::string> files;  // ThermoML files
  std::string into;                // source to add to ("" for none)
  std::string output;              // source to write ("" when `into` is written in place)
};

/// ThermoML files that could not be read, one line each ("a.xml:12: ..."); the message holds them one
/// per line, each after the first behind the tool's "tavril-bank: " prefix.
struct FilesRefused : CommandError {
  explicit FilesRefused(const std::vector<std::string>& lines);
};

/// tavril-bank import: reads the ThermoML files (and the source to add to), maps them and writes the
/// source; one report line per data set made, compound matched or added and block not imported goes to
/// `out`. A file that cannot be read is left out and the others are imported; the source is written
/// with what they give, and then FilesRefused names the files left out. When no file can be read, or
/// anything else fails, nothing is written. Throws CommandError.
void runImport(const ImportOptions& options, std::ostream& out);

struct ExportOptions {
  std::string dir;
  std::string csv, json;  // files to write ("" for none)
};

/// tavril-bank export: one row (CSV) or point (JSON) per point of every data set of the databank in
/// `dir`. Throws CommandError.
void runExport(const ExportOptions& options);

}  // namespace bank
