#include "session/dialogue.h"

#include <cctype>

#include "layout/layout.h"
#include "layout/text.h"
#include "session/console.h"
#include "session/run_end.h"

namespace tavril {

YesNo ASKYN(Console& console, std::int64_t defaultAnswer, std::int64_t& retryCounter, const Question& question) {
  YesNo result;
  ++retryCounter;
  std::string answer;
  do {
    answer = fixedWidth(console.readAnswer(question), 4);
  } while (answer[0] == ';' || answer[0] == '*');
  DMS_STRUPR(answer, 4);
  if (answer == "    ") {
    if (defaultAnswer == 1) answer = "YES ";
    if (defaultAnswer == 0) answer = "NO  ";
  }
  for (char wanted : {'Y', '1', 'N', '0'}) {
    if (answer.find(wanted) != std::string::npos) {
      result.answer = wanted == 'Y' || wanted == '1';
      retryCounter = 0;
      return result;
    }
  }
  if (retryCounter > 5) {
    console.endPendingLine();
    static const Layout kDeadLoop("1X,'**** TEMINAL ERROR  ****  DEAD-LOOP FOR INPUT'");
    console.write(kDeadLoop);
    throw RunEnd("", 0);
  }
  result.status = -1;
  return result;
}

void writeBadInput(Console& console) {
  static const Layout kBadInput("1X,'BAD INPUT'");
  console.write(kBadInput);
}

bool askYesNo(Console& console, std::int64_t& retryCounter, const Layout& first, const Layout& again,
              std::int64_t defaultAnswer, QuestionKind question) {
  console.write(first);
  Question asked{question};
  for (;;) {
    YesNo r = ASKYN(console, defaultAnswer, retryCounter, asked);
    if (r.status == 0) return r.answer;
    console.write(again);
    asked.again = true;
  }
}

NumberList PRSLST(std::string& line) {
  NumberList result;
  line.resize(80, ' ');
  auto isSeparator = [](char c) { return c == ' ' || c == ',' || c == '/'; };
  int last = 79;
  while (last >= 0 && isSeparator(line[static_cast<std::size_t>(last)])) --last;
  if (last < 0) {
    line.assign(80, ' ');
    return result;
  }
  int first = 0;
  while (isSeparator(line[static_cast<std::size_t>(first)])) ++first;
  // The parsed text: runs of separators become one "/".
  std::string parsed;
  for (int i = first; i <= last; ++i) {
    char c = line[static_cast<std::size_t>(i)];
    if (isSeparator(c)) {
      if (parsed.empty() || parsed.back() != '/') parsed.push_back('/');
    } else {
      parsed.push_back(c);
    }
  }
  // Numbers larger than any list can hold are kept at this value, so that they are reported, not wrapped.
  constexpr std::int64_t kLargest = 999999999;
  result.values.push_back(0);
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    char c = parsed[i];
    if (c == '/') {
      result.values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      std::int64_t& v = result.values.back();
      v = v > kLargest / 10 ? kLargest : std::min(kLargest, v * 10 + (c - '0'));
    } else {
      char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (u == 'A') {
        auto up = [&](std::size_t k) {
          return k < parsed.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(parsed[k]))) : ' ';
        };
        if (up(i + 1) == 'L' && up(i + 2) == 'L') {
          result.keyword = 1;
        } else {
          result.keyword = -1;
          // The line is left as it was rewritten: the parsed text, blank-filled.
          parsed.resize(80, ' ');
          line = parsed;
          return result;
        }
      } else if (u == 'X') {
        result.keyword = 2;
      }
      break;
    }
  }
  line.assign(80, ' ');
  return result;
}

std::int16_t GETINT(std::int16_t& errorFlag, const std::string& text, const std::string& layout) {
  errorFlag = 0;
  Layout parsed(layout);
  std::vector<LayoutValue> values;
  if (!parsed.read(text, values) || values.empty()) {
    errorFlag = -1;
    return 0;
  }
  std::int64_t v = asInt(values[0]);
  if (v < -32768 || v > 32767) {
    errorFlag = -1;
    return 0;
  }
  return static_cast<std::int16_t>(v);
}

}  // namespace tavril
