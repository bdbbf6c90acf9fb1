// Helpers of the whole-session tests: the answers that choose components, and the pieces of console
// text and DRS input file that a test compares.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavril::testing {

/// The answer lines of a scripted session, in order.
using Answers = std::vector<std::string>;

/// Answers that choose the given DDB numbers one per line (way 3 of the component menu), end the entry
/// with a blank line and want no further components.
Answers choose(const Answers& ddbNumbers);

/// The answers of a, then those of b.
Answers operator+(Answers a, const Answers& b);

/// The text from the first occurrence of `from` at or after `start` (included) to the next occurrence
/// of `to` after it (included): "<no FROM>" when `from` does not occur, the rest of the text when `to`
/// does not.
std::string slice(const std::string& text, const std::string& from, const std::string& to, std::size_t start = 0);

/// The text from the first occurrence of `from` (included) to its end; "<no FROM>" when it does not occur.
std::string after(const std::string& text, const std::string& from);

/// The lines, each padded to 80 characters and ended: as the copy of the scratch file writes them into
/// the DRS input file.
std::string padded(const std::vector<std::string>& lines);

}  // namespace tavril::testing
