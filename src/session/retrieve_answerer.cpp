#include "session/retrieve_answerer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "session/run_end.h"

namespace tavril {

namespace {

/// A text in upper case with every run of blanks made one blank, and none at either end.
std::string normalised(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!result.empty() && result.back() != ' ') result.push_back(' ');
    } else {
      result.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

bool contains(const std::vector<std::int64_t>& numbers, std::int64_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

std::string yesNo(const std::optional<bool>& flag) {
  if (!flag) return "";  // the question's default
  return *flag ? "Y" : "N";
}

}  // namespace

std::string boundAnswer(double value, bool isMinimum) {
  // The smallest magnitude that F10.0 reads as other than 0, so that a bound of 0 stays a bound.
  if (value == 0.0) return isMinimum ? "-1E-30" : "1E-30";
  // The shortest text that fits, with as many significant digits as the field holds (15 at most: what
  // is left of the binary arithmetic of a unit conversion goes).
  char buffer[64];
  for (int digits = 15; digits >= 1; --digits) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, r.ptr);
    for (char& c : text) {
      if (c == 'e') c = 'E';
    }
    if (text.size() <= 10) return text;
  }
  return isMinimum ? "-1E+38" : "1E+38";
}

std::string pageAnswer(const DataSetChoice& choice, const ListingPage& page) {
  using Kind = DataSetChoice::Kind;
  if (choice.kind == Kind::all) return "ALL";
  if (choice.kind == Kind::none) return "";
  std::vector<std::int64_t> chosen;
  const std::string wanted = normalised(choice.text);
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    const ListingRow& row = page.rows[i];
    bool take = false;
    switch (choice.kind) {
      case Kind::rows: take = contains(choice.numbers, row.row); break;
      case Kind::dataSets: take = contains(choice.numbers, row.dataSet); break;
      case Kind::reference:
        take = page.referenceText && normalised(page.referenceText(i)).find(wanted) != std::string::npos;
        break;
      default: break;
    }
    if (take) chosen.push_back(row.row);
  }
  if (chosen.empty()) return "";
  if (chosen.size() == page.rows.size()) return "ALL";
  std::string line;
  for (std::int64_t r : chosen) {
    if (!line.empty()) line += ' ';
    line += std::to_string(r);
  }
  return line;
}

std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> RetrieveAnswerer::unlistedDataSets() const {
  std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> result;
  for (std::size_t b = 0; b <= 6; ++b) {
    const std::optional<DataSetChoice>& choice = answers_.select[b];
    if (!choice || choice->kind != DataSetChoice::Kind::dataSets) continue;
    // The choice for every databank holds for those searched without one of their own.
    std::set<std::int64_t> listed;
    for (std::int64_t code : answers_.databanks) {
      const auto c = static_cast<std::size_t>(code);
      if (c == b || (b == 0 && !answers_.select[c])) listed.insert(listed_[c].begin(), listed_[c].end());
    }
    std::vector<std::int64_t> missing;
    for (std::int64_t n : choice->numbers) {
      if (!listed.contains(n)) missing.push_back(n);
    }
    if (!missing.empty()) result.emplace_back(static_cast<std::int64_t>(b), std::move(missing));
  }
  return result;
}

template <typename T>
const std::optional<T>& RetrieveAnswerer::forBank(const std::array<std::optional<T>, 7>& perBank) const {
  const auto b = static_cast<std::size_t>(std::clamp<std::int64_t>(databank_, 0, 6));
  return perBank[b] ? perBank[b] : perBank[0];
}

void RetrieveAnswerer::unexpected(const Question& q) const {
  if (q.again) throw RunEnd::failure("TAVRIL RETRIEVE: ITS ANSWER TO \"" + questionName(q) + "\" WAS NOT TAKEN");
  throw RunEnd::failure("TAVRIL RETRIEVE HAS NO ANSWER TO \"" + questionName(q) + "\"");
}

std::optional<std::string> RetrieveAnswerer::answer(const Question& q) {
  // An answer that was not taken is never given again, nor another one guessed.
  if (q.again) unexpected(q);
  const auto& components = answers_.components;
  switch (q.kind) {
    case QuestionKind::componentWay:
      if (nextComponent_ >= components.size()) unexpected(q);
      return std::to_string(components[nextComponent_].way);
    case QuestionKind::componentEntry:
      // The components named one way one after the other are entered in one pass; a blank line ends it.
      if (nextComponent_ < components.size() && components[nextComponent_].way == q.way) {
        return components[nextComponent_++].text;
      }
      return "";
    case QuestionKind::moreComponents: return nextComponent_ < components.size() ? "Y" : "N";
    case QuestionKind::databank:
      if (nextDatabank_ >= answers_.databanks.size()) unexpected(q);
      databank_ = answers_.databanks[nextDatabank_++];
      return std::to_string(databank_);
    case QuestionKind::binaryDataSets: return yesNo(answers_.binary);
    case QuestionKind::multiComponentSets: return yesNo(answers_.multiComponent);
    case QuestionKind::bound: {
      const bool pressure = q.bound == BoundKind::maxPressure || q.bound == BoundKind::minPressure;
      const bool minimum = q.bound == BoundKind::minPressure || q.bound == BoundKind::minTemperature;
      const std::optional<BoundRange>& range = forBank(pressure ? answers_.pressure : answers_.temperature);
      if (!range) return "";
      const std::optional<double>& value = minimum ? range->min : range->max;
      return value ? boundAnswer(*value, minimum) : "";
    }
    case QuestionKind::dataSetPage: {
      if (q.page == nullptr) unexpected(q);
      std::set<std::int64_t>& listed = listed_[static_cast<std::size_t>(std::clamp<std::int64_t>(databank_, 0, 6))];
      for (const ListingRow& row : q.page->rows) listed.insert(row.dataSet);
      const std::optional<DataSetChoice>& choice = forBank(answers_.select);
      return pageAnswer(choice ? *choice : DataSetChoice{}, *q.page);
    }
    case QuestionKind::mergeDataSets: return "";
    case QuestionKind::anotherDatabank: return nextDatabank_ < answers_.databanks.size() ? "Y" : "N";
    case QuestionKind::parametersParagraph: return answers_.models.empty() ? "N" : "Y";
    case QuestionKind::model: {
      if (nextModel_ >= answers_.models.size()) unexpected(q);
      const std::string& wanted = answers_.models[nextModel_];
      for (std::size_t i = 0; i < q.models.size(); ++i) {
        if (q.models[i] == wanted) {
          ++nextModel_;
          return std::to_string(i + 1);
        }
      }
      unexpected(q);
    }
    // The menu is not shown for the last model left: it is taken without a question.
    case QuestionKind::anotherModel: return nextModel_ < answers_.models.size() ? "Y" : "N";
    case QuestionKind::caseParagraphs: return answers_.caseParagraphs ? "Y" : "N";
    case QuestionKind::componentChoice:
    case QuestionKind::tooFewComponents: break;
  }
  unexpected(q);
}

}  // namespace tavril
