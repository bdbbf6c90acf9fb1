// The lines of the DRS input file's data groups: every line 80 characters wide, a longer one continued
// as the DRS language continues its lines, so that no value is lost.
#pragma once

#include <string>
#include <string_view>

namespace tavril {

/// The DRS lines of a text of lines behind `out`, each 80 characters and a line end: a line's blanks at
/// its end are dropped and it is filled to 80 characters; a data line longer than that ends in " &" and
/// goes on behind six blanks on the next line, a comment line on a further comment line (";" and five
/// blanks). A line is cut at its last blank at or before column 78 (80 for a comment), or at the column
/// when it has none. The text's last line need not be ended; an empty text gives no line.
void appendDrsLines(std::string& out, std::string_view lines);

}  // namespace tavril
