// Text routines of the fixed-width texts that the layouts write: a number's digits into a text field,
// a text's length without its trailing blanks, and upper-casing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavril {

/// Writes the low `digitCount` digits of a number into a text from its first position, leading zeros
/// dropped; the text is blank-filled to its length.
void FMTINT(std::int64_t number, std::string& text, int digitCount);

/// Length of a text without trailing blanks.
std::int64_t LENTRM(const std::string& text);

/// Upper-cases the first `length` characters of a text in place (a to z only).
void DMS_STRUPR(std::string& text, std::size_t length);

}  // namespace tavril
