#include "session/answerer.h"

namespace tavril {

std::string questionName(const Question& q) {
  switch (q.kind) {
    case QuestionKind::componentWay: return "THE COMPONENT MENU (ENTER 1, 2, ..., OR 5 TO SELECT, 0 TO CONTINUE)";
    case QuestionKind::componentEntry: return "A COMPONENT TO ENTER";
    case QuestionKind::componentChoice: return "SELECT NO. OF A COMPONENT";
    case QuestionKind::moreComponents: return "DO YOU WANT TO SELECT ADDITIONAL COMPONENTS ?";
    case QuestionKind::tooFewComponents: return "YOU MUST SPECIFY AT LEAST TWO COMPONENTS. DO YOU WANT TO CONTINUE?";
    case QuestionKind::databank: return "WHICH DATABANK DO YOU WISH TO SEARCH ?";
    case QuestionKind::binaryDataSets: return "SEARCH ALL POSSIBLE BINARY DATA SETS ?";
    case QuestionKind::multiComponentSets: return "SEARCH ALL POSSIBLE MULTI-COMPONENT DATA SETS ?";
    case QuestionKind::bound:
      switch (q.bound) {
        case BoundKind::maxPressure: return "MAXIMUM PRESSURE (MM HG) ?";
        case BoundKind::minPressure: return "MINIMUM PRESSURE (MM HG) ?";
        case BoundKind::maxTemperature: return "MAXIMUM TEMPERATURE (C) ?";
        case BoundKind::minTemperature: return "MINIMUM TEMPERATURE (C) ?";
      }
      break;
    case QuestionKind::dataSetPage: return "SELECT THE DATA SET(S) TO BE WRITTEN TO THE DRS INPUT FILE";
    case QuestionKind::mergeDataSets: return "MERGE DATA FOR THE SAME COMPONENT LIST INTO ONE DATA SET ?";
    case QuestionKind::anotherDatabank: return "DO YOU WANT TO SEARCH ANOTHER DATABANK ?";
    case QuestionKind::parametersParagraph: return "DO YOU WANT TO GENERATE THE PARAMETERS PARAGRAPH FOR DRS ?";
    case QuestionKind::model: return "WHICH PROPERTY MODEL DO YOU WANT TO REGRESS ?";
    case QuestionKind::anotherModel: return "DO YOU WANT TO SELECT ANOTHER MODEL ?";
    case QuestionKind::caseParagraphs: return "DO YOU WANT TO GENERATE THE CASE PARAGRAPHS FOR DRS ?";
  }
  return "AN UNKNOWN QUESTION";
}

std::optional<std::string> LineAnswerer::answer(const Question&) {
  std::string line;
  if (!std::getline(in_, line)) {
    if (line.empty()) return std::nullopt;
  }
  return line;
}

}  // namespace tavril
