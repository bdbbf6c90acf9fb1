// Console dialogue routines: yes/no answers, number lists and single numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "session/answerer.h"

namespace tavril {

class Console;

/// Result of ASKYN.
struct YesNo {
  bool answer = false;
  std::int64_t status = 0;  // 0 recognised, -1 ask again
};

/// Reads a yes/no answer to a question with a default (1 yes, 0 no, other: none); guards against endless
/// wrong answers.
YesNo ASKYN(Console& console, std::int64_t defaultAnswer, std::int64_t& retryCounter, const Question& question);

class Layout;

/// Writes " BAD INPUT", shown for an answer of the wrong kind before its question is asked again. It is
/// written where the console stands: after a prompt answered from a script it lands on the prompt's line.
void writeBadInput(Console& console);

/// Writes a question, then asks ASKYN until the answer is recognised, writing `again` before every
/// further try (the question's own line, without the empty lines before it). Returns the answer.
bool askYesNo(Console& console, std::int64_t& retryCounter, const Layout& first, const Layout& again,
              std::int64_t defaultAnswer, QuestionKind question);

/// Result of PRSLST: every number the line holds, however many.
struct NumberList {
  std::vector<std::int64_t> values;  // value count = values.size()
  std::int64_t keyword = 0;          // 0 none, 1 "ALL", 2 "X", -1 a word beginning with A that is not ALL
};

/// Turns an answer line into a list of whole numbers, separated by blanks, commas or slashes.
/// The line is blanked on return, except when the keyword flag is -1.
NumberList PRSLST(std::string& line);

/// Reads one 2-byte integer from a text with a layout such as "(I5)"; errorFlag is -1 when not a number.
std::int16_t GETINT(std::int16_t& errorFlag, const std::string& text, const std::string& layout);

}  // namespace tavril
