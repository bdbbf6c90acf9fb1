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

/// The question under a listing of data sets, for the ones to write.
inline const std::string kSelectPrompt =
    " ENTER NO. SEPARATED BY BLANK TO SELECT; ALL FOR ALL; RETURN FOR NONE; X TO EXIT\n";

/// The questions for the bounds of a search, as their layouts write them (the frame ends the line before
/// each).
inline const std::string kMaxPressureBound = " MAXIMUM PRESSURE (MM HG) ? (RETURN FOR NONE) ";
inline const std::string kMinPressureBound = " MINIMUM PRESSURE (MM HG) ? (RETURN FOR NONE) ";
inline const std::string kMaxTemperatureBound = " MAXIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";
inline const std::string kMinTemperatureBound = " MINIMUM TEMPERATURE (C) ? (RETURN FOR NONE) ";

/// The bound questions of a search as a scripted session shows them (the answers are not echoed), the
/// last one still waiting on its line: the pressure bounds when `pressure`, then the temperature bounds.
inline std::string boundPrompts(bool pressure) {
  const std::string temperature = kMaxTemperatureBound + " \n" + kMinTemperatureBound;
  return pressure ? kMaxPressureBound + " \n" + kMinPressureBound + " \n" + temperature : temperature;
}

}  // namespace tavril::testing
