// Text routines of the fixed-width texts that the layouts write: a number's digits into a text field,
// and a text's length without its trailing blanks.
#pragma once

#include <cstdint>
#include <string>

namespace tavril {

/// Writes the low `digitCount` digits of a number into a text from its first position, leading zeros
/// dropped; the text is blank-filled to its length.
void FMTINT(std::int64_t number, std::string& text, int digitCount);

/// Length of a text without trailing blanks.
std::int64_t LENTRM(const std::string& text);

}  // namespace tavril
