// The questions of a session and who answers them. Every answer line the session reads is read for one
// named question: the dialogue's answerer takes the next line of console input whatever the question,
// another answerer (tavril retrieve) works the answer out from the question and its data.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavril {

enum class QuestionKind {
  componentWay,         // the component menu: a way of naming (1 to 5), 0 to continue
  componentEntry,       // one component named the question's way; a blank line ends the pass
  componentChoice,      // which of several matching components is meant
  moreComponents,       // "DO YOU WANT TO SELECT ADDITIONAL COMPONENTS ?"
  tooFewComponents,     // fewer than two components: "DO YOU WANT TO CONTINUE?"
  databank,             // the databank menu: 1 to 6, 0 to exit
  binaryDataSets,       // "SEARCH ALL POSSIBLE BINARY DATA SETS ?"
  multiComponentSets,   // "SEARCH ALL POSSIBLE MULTI-COMPONENT DATA SETS ?"
  bound,                // one pressure or temperature bound of a search
  dataSetPage,          // one page of a data-set listing: which of its rows are written
  mergeDataSets,        // ACT: merge the data of one component list into one data set?
  anotherDatabank,      // "DO YOU WANT TO SEARCH ANOTHER DATABANK ?"
  parametersParagraph,  // "DO YOU WANT TO GENERATE THE PARAMETERS PARAGRAPH FOR DRS ?"
  model,                // which of the offered property models
  anotherModel,         // "DO YOU WANT TO SELECT ANOTHER MODEL ?"
  caseParagraphs,       // "DO YOU WANT TO GENERATE THE CASE PARAGRAPHS FOR DRS ?"
};

/// The bound a bound question asks for (entered in mmHg and degC).
enum class BoundKind { maxPressure, minPressure, maxTemperature, minTemperature };

/// One row of a listing page: the number the listing shows (counted within its component-set group)
/// and the data set's number in the databank ("DDB SYSTEM NO.").
struct ListingRow {
  std::int64_t row = 0;
  std::int64_t dataSet = 0;
};

/// What a listing page shows, and the reference text of a row's data set when it is asked for (it is
/// looked up in the databank's reference file then).
struct ListingPage {
  std::span<const ListingRow> rows;
  std::function<std::string(std::size_t index)> referenceText;  // index into rows
};

struct Question {
  explicit Question(QuestionKind k) : kind(k) {}

  QuestionKind kind;
  bool again = false;                        // asked again: the answer before was not taken
  std::int64_t way = 0;                      // componentEntry: 1 alias, 2 name, 3 DDB number, 4 CAS, 5 formula
  BoundKind bound = BoundKind::maxPressure;  // bound
  const ListingPage* page = nullptr;         // dataSetPage
  std::span<const std::string_view> models;  // model: the models offered, in menu order ("WILSON", ...)
};

/// The question in a few words, as the line that refuses to guess an answer names it.
std::string questionName(const Question& q);

class Answerer {
 public:
  virtual ~Answerer() = default;
  /// The answer line to the question, as it would be typed (a trailing carriage return is dropped by
  /// the reader); nothing when there are no more answers.
  virtual std::optional<std::string> answer(const Question& q) = 0;
};

/// The dialogue's answerer: the next line of console input, whatever the question.
class LineAnswerer : public Answerer {
 public:
  explicit LineAnswerer(std::istream& in) : in_(in) {}
  std::optional<std::string> answer(const Question& q) override;

 private:
  std::istream& in_;
};

}  // namespace tavril
