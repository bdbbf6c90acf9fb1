// The DRS input file's frame: the file header, COMPONENTS and PROP-DATA paragraphs, and the lines that
// every data group begins with.
#pragma once

#include <cstdint>
#include <span>

namespace tavril {

struct Session;

/// Writes the DRS file header, the COMPONENTS paragraph and the PROP-DATA paragraph; the pressure (mmHg)
/// chooses the preferred vapour-pressure coefficient set.
void WRTPCD(Session& s, double pressure);

/// Writes to the scratch file the reference lines of a data set ("; REF: ..." and ";      ...") and one
/// comment line per component of the data set, in the data set's order, for slot map entries 1..count
/// (MAPCMP must have been called).
void writeReferenceAndComponentLines(Session& s, std::int64_t referenceNumber, std::int64_t count);

}  // namespace tavril
