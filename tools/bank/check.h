// Checks of a databank's contents against what the program reads: values it would store or read wrongly
// (errors: the build refuses them) and data it would never show or that look like a unit mistake
// (warnings). They work on the model, so a source and a built databank are checked alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model.h"

namespace bank {

/// Errors refuse a build, warnings too with --strict; a note says what the checks could not look at.
enum class Severity { error, warning, note };

/// What a finding is about; where that is (a source line, a databank record) is worked out separately.
struct Subject {
  enum class Kind { component, property, reference, dataset, point, sourceKey, bankKey };
  Kind kind = Kind::component;
  BankId bank = BankId::vle;
  std::size_t index = 0;  // component, property entry, reference or data set, from 0
  std::size_t point = 0;  // point of the data set, from 0
  std::string key;        // the key of a sourceKey or bankKey
  std::int64_t number = 0;  // a reference's number
};

struct Finding {
  Severity severity = Severity::error;
  Subject subject;
  std::string message;
};

/// Every finding in the databank, in the order of the source (components, property entries, then each
/// databank's references and data sets). Notes (what the checks could not look at) only with `notes`:
/// `check` gives them, a build does not.
std::vector<Finding> checkDatabank(const Source& src, bool notes = false);

/// A file and a line of it (a source) or a record (a databank file); line 0 names the file only.
struct Place {
  std::string file;
  std::int64_t line = 0;
};

/// The place of a subject in the source file `path` that `src` was read from.
Place placeInSource(const std::string& path, const Source& src, const Subject& s);
/// The place of a subject in the databank directory `dir` (file names from its name file `names`).
Place placeInDirectory(const std::filesystem::path& dir, const std::vector<std::string>& names, const Subject& s);

/// The line that reports a finding: "tavril-bank: FILE:LINE: error: MESSAGE" (or "warning:", "note:").
std::string findingLine(const Place& place, const Finding& f);

/// How many of the findings are errors and warnings (notes are neither).
struct FindingCount {
  std::size_t errors = 0, warnings = 0;
};
FindingCount countFindings(const std::vector<Finding>& findings);

}  // namespace bank
