#include "layout/text.h"

namespace tavril {

void FMTINT(std::int64_t number, std::string& text, int digitCount) {
  for (char& c : text) c = ' ';
  std::size_t pos = 0;
  bool started = false;
  std::int64_t power = 1;
  for (int j = 1; j < digitCount; ++j) power *= 10;
  for (int j = digitCount - 1; j >= 0; --j) {
    std::int64_t digit = (number / power) % 10;
    if (digit < 0) digit = -digit;
    if (digit != 0) started = true;
    if (started && pos < text.size()) text[pos++] = static_cast<char>('0' + digit);
    power /= 10;
  }
}

std::int64_t LENTRM(const std::string& text) {
  std::int64_t n = static_cast<std::int64_t>(text.size());
  while (n > 0 && text[static_cast<std::size_t>(n - 1)] == ' ') --n;
  return n;
}

void DMS_STRUPR(std::string& text, std::size_t length) {
  for (std::size_t i = 0; i < length && i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

}  // namespace tavril
