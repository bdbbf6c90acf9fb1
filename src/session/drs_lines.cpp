#include "session/drs_lines.h"

#include <algorithm>

#include "layout/layout.h"

namespace tavril {

namespace {

std::string trimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

/// Position (0-based) of the last blank at or before column `column` that stands behind the line's first
/// non-blank character, or npos. The blanks that indent a line (the six of a continuation line, the five
/// behind the ";" of a continued comment) are no place to cut: a cut there would leave the rest as long
/// as before, and the continuation would never end.
std::size_t lastBlankUpTo(const std::string& text, std::size_t column) {
  const std::size_t firstText = text.find_first_not_of(text.empty() || text[0] != ';' ? " " : "; ");
  if (firstText == std::string::npos) return std::string::npos;
  for (std::size_t i = std::min(column, text.size()); i > firstText + 1; --i) {
    if (text[i - 1] == ' ') return i - 1;
  }
  return std::string::npos;
}

}  // namespace

void appendDrsLines(std::string& out, std::string_view lines) {
  static const Layout kLine("A80");
  // The layout's one value is the same text, filled anew for each line.
  LayoutValue value{std::string()};
  std::string& line = std::get<std::string>(value);
  auto emit = [&](std::string_view text) {
    line.assign(text);
    line.resize(80, ' ');
    kLine.formatTo(out, std::span<const LayoutValue>(&value, 1));
  };
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t lineEnd = std::min(lines.find('\n', start), lines.size());
    std::string_view trimmed = lines.substr(start, lineEnd - start);
    start = lineEnd + 1;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (trimmed.size() <= 80) {
      emit(trimmed);
      continue;
    }
    // A line longer than 80 characters is continued, so that no value is lost: a data line as the DRS
    // language continues its lines (" &" at the end, the rest behind six blanks), a comment line on a
    // further comment line.
    std::string text(trimmed);
    const bool comment = text[0] == ';';
    while (text.size() > 80) {
      const std::size_t limit = comment ? 80 : 78;
      std::size_t cut = lastBlankUpTo(text, limit);
      // A line without a blank to cut at is cut at the column itself: every character is kept.
      if (cut == std::string::npos) cut = limit - (comment ? 0 : 1);
      std::string head = text.substr(0, cut);
      std::string rest = trimLeft(text.substr(std::min(cut + 1, text.size())));
      if (text[cut] != ' ') rest = trimLeft(text.substr(cut));
      emit(comment ? head : head + " &");
      text = comment ? ";     " + rest : "      " + rest;
    }
    emit(text);
  }
}

}  // namespace tavril
