// The answerer of tavril retrieve: it replies to each question of the session as it is asked, from the
// command's options, so that a listing of any length and any number of pages is answered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "session/answerer.h"

namespace tavril {

/// A pressure (mmHg) or temperature (degC) range; an end left open is none.
struct BoundRange {
  std::optional<double> min;
  std::optional<double> max;
};

/// Which data sets of a listing are written.
struct DataSetChoice {
  enum class Kind { all, none, rows, dataSets, reference };
  Kind kind = Kind::all;
  std::vector<std::int64_t> numbers;  // rows: row numbers as listed; dataSets: DDB system numbers
  std::string text;                   // reference: a part of the reference text, in upper case
};

/// A component as the session enters it: a way of naming (1 alias, 2 name, 3 DDB number, 4 CAS number,
/// 5 formula) and the text typed.
struct PlannedComponent {
  std::int64_t way = 0;
  std::string text;
};

/// What the options of tavril retrieve answer. Arrays by databank menu code: index 0 holds what applies
/// to every databank, 1 to 6 what one databank was given.
struct RetrieveAnswers {
  std::vector<PlannedComponent> components;
  std::vector<std::int64_t> databanks;  // menu codes, in the order searched
  std::optional<bool> binary;
  std::optional<bool> multiComponent;
  std::array<std::optional<BoundRange>, 7> temperature{};
  std::array<std::optional<BoundRange>, 7> pressure{};
  std::array<std::optional<DataSetChoice>, 7> select{};
  std::vector<std::string> models;  // "WILSON", "NRTL", "UNIQUAC", in order
  bool caseParagraphs = false;
};

/// A bound as the bound question's answer line holds it: read with F10.0, so at most 10 characters. A
/// bound of 0, which the dialogue reads as none, is given as a value next to 0 on the side that keeps 0
/// inside the range.
std::string boundAnswer(double value, bool isMinimum);

/// The answer line of a listing page: "ALL" when every row is chosen, a blank line when none is, else
/// the chosen row numbers.
std::string pageAnswer(const DataSetChoice& choice, const ListingPage& page);

class RetrieveAnswerer : public Answerer {
 public:
  explicit RetrieveAnswerer(RetrieveAnswers answers) : answers_(std::move(answers)) {}
  /// The answer line; a question the options do not answer ends the run with a line naming it.
  std::optional<std::string> answer(const Question& q) override;

  /// The data-set numbers a ddb: choice named that no listing of the databanks it held for showed, by
  /// the index of the choice (0: the choice for every databank without one of its own, 1 to 6 a
  /// databank's); only choices with such numbers are given.
  std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> unlistedDataSets() const;

 private:
  [[noreturn]] void unexpected(const Question& q) const;
  template <typename T>
  const std::optional<T>& forBank(const std::array<std::optional<T>, 7>& perBank) const;

  RetrieveAnswers answers_;
  std::size_t nextComponent_ = 0;
  std::size_t nextDatabank_ = 0;
  std::int64_t databank_ = 0;  // the menu code of the databank being searched
  std::size_t nextModel_ = 0;
  std::array<std::set<std::int64_t>, 7> listed_{};  // data-set numbers the listings showed, by databank
};

}  // namespace tavril
