// Literature references: a data set's reference number turned into two comment lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavril {

class Console;
struct FileSet;

/// The two reference lines of a reference number, 80 characters each, blank-filled.
using ReferenceLines = std::array<std::string, 2>;

/// Fetches the reference text of a reference number from the open databank's reference file and puts
/// the journal name from the journal file in place of its "@".
ReferenceLines GETREF(FileSet& files, Console& console, std::int64_t referenceNumber);

/// What GETREF finds for a reference number: its lines, and the console lines it writes (a reference
/// that is not used, a wrong journal number, a damaged file; empty for a sound reference).
struct ReferenceLookup {
  ReferenceLines lines;
  std::string messages;
};
/// GETREF with its console lines left in the result instead of written.
ReferenceLookup lookUpReference(FileSet& files, std::int64_t referenceNumber);

}  // namespace tavril
