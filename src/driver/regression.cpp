// The regression paragraphs: the dialogue that chooses up to three property models, the PARAMETERS
// paragraph with their binary interaction parameters, the PROPERTIES line and the CASE paragraph.
#include "driver/regression.h"

#include <algorithm>
#include <vector>

#include "layout/layout.h"
#include "session/console.h"
#include "session/dialogue.h"
#include "state/session.h"

namespace tavril {

namespace {

struct Model {
  std::int64_t code;
  const char* menuName;      // 12 characters
  const char* parameterName; // 6 characters
  const char* propertyName;  // 7 characters
  const char* answerName;    // as a model is named to tavril retrieve
};

// The models in menu order.
constexpr std::array<Model, 3> kModels{{
    {1, "WILSON      ", "WILSON", "WILS-RK", "WILSON"},
    {2, "NRTL        ", "NRTL  ", "NRTL-RK", "NRTL"},
    {3, "UNIQUAC     ", "UNIQ  ", "UNIQ-RK", "UNIQUAC"},
}};

/// Writes the question, then asks until the answer is recognised; only the question's own line
/// (without the empty lines before it) is written again after an unrecognised answer.
bool askQuestion(Session& s, const Layout& first, const Layout& again, std::int64_t defaultAnswer,
                 QuestionKind question) {
  return askYesNo(s.console, s.retry, first, again, defaultAnswer, question);
}

/// Shows the menu of the models still available and returns the index (0 to 2) of the one chosen.
std::size_t chooseModel(Session& s, const std::array<bool, 3>& available, std::int64_t remaining) {
  static const Layout kTitle("/,1X,'WHICH PROPERTY MODEL DO YOU WANT TO REGRESS ?'");
  static const Layout kEntry("5X,I1,'.  ',A12");
  static const Layout kPromptThree("1X,'ENTER 1, 2, OR 3 TO SELECT: ',$");
  static const Layout kPromptTwo("1X,'ENTER 1 OR 2 TO SELECT: ',$");
  std::vector<std::size_t> offered;
  std::vector<std::string_view> offeredNames;
  for (std::size_t m = 0; m < kModels.size(); ++m) {
    if (available[m]) {
      offered.push_back(m);
      offeredNames.push_back(kModels[m].answerName);
    }
  }
  if (remaining == 1) return offered.front();
  Question question{QuestionKind::model};
  question.models = offeredNames;
  // An answer that does not count shows the whole menu and the prompt again: its leading line end
  // closes the prompt line still waiting, so that the menu never continues behind the prompt.
  for (;;) {
    s.console.write(kTitle);
    for (std::size_t i = 0; i < offered.size(); ++i) {
      s.console.write(kEntry, {static_cast<std::int64_t>(i + 1), std::string(kModels[offered[i]].menuName)});
    }
    s.console.write(remaining == 3 ? kPromptThree : kPromptTwo);
    std::string line = fixedWidth(s.console.readAnswer(question), 30);
    question.again = true;
    line.resize(80, ' ');
    NumberList list = PRSLST(line);
    if (!list.values.empty() && list.keyword == 0 && list.values[0] >= 1 && list.values[0] <= remaining &&
        static_cast<std::size_t>(list.values[0]) <= offered.size()) {
      return offered[static_cast<std::size_t>(list.values[0] - 1)];
    }
  }
}

/// The CASE paragraph's DATA-GROUPS line layouts for n entries (1 to 8): every entry followed by "/",
/// or (the very last line) the final entry without it.
const Layout& dataGroupLayout(std::size_t n, bool finalSlash) {
  static const std::array<Layout, 8> kWithSlash = [] {
    auto make = [](std::size_t n) { return Layout("5X," + std::to_string(n) + "(A3,I5,'/')"); };
    return std::array<Layout, 8>{make(1), make(2), make(3), make(4), make(5), make(6), make(7), make(8)};
  }();
  static const std::array<Layout, 8> kWithoutFinalSlash = [] {
    auto make = [](std::size_t n) {
      return Layout(n == 1 ? std::string("5X,A3,I5") : "5X," + std::to_string(n - 1) + "(A3,I5,'/'),A3,I5");
    };
    return std::array<Layout, 8>{make(1), make(2), make(3), make(4), make(5), make(6), make(7), make(8)};
  }();
  return finalSlash ? kWithSlash[n - 1] : kWithoutFinalSlash[n - 1];
}

}  // namespace

void runRegressionDialogue(Session& s) {
  static const Layout kParametersQuestion(
      "/,/,1X,'DO YOU WANT TO GENERATE THE PARAMETERS PARAGRAPH FOR DRS ? ([Y]/N) ',$");
  static const Layout kParametersAgain("1X,'DO YOU WANT TO GENERATE THE PARAMETERS PARAGRAPH FOR DRS ? ([Y]/N) ',$");
  static const Layout kAnotherQuestion("/,1X,'DO YOU WANT TO SELECT ANOTHER MODEL ? ([N]/Y) ',$");
  static const Layout kAnotherAgain("1X,'DO YOU WANT TO SELECT ANOTHER MODEL ? ([N]/Y) ',$");
  static const Layout kCaseQuestion("/,/,1X,'DO YOU WANT TO GENERATE THE CASE PARAGRAPHS FOR DRS ? ([Y]/N) ',$");
  static const Layout kCaseAgain("1X,'DO YOU WANT TO GENERATE THE CASE PARAGRAPHS FOR DRS ? ([Y]/N) ',$");
  static const std::array<Layout, 3> kProperties{
      Layout("/,'PROPERTIES ',A7"), Layout("/,'PROPERTIES ',A7,'/ ',A7"),
      Layout("/,'PROPERTIES ',A7,'/ ',A7,'/ ',A7")};

  std::int64_t parameterCounter = 0;
  std::int64_t binaryParameterCount = 0;
  std::int64_t remaining = 3;
  std::array<bool, 3> available{true, true, true};
  std::vector<std::size_t> selected;

  for (std::int64_t pass = 1; pass <= 3; ++pass) {
    const bool wanted = pass == 1 ? askQuestion(s, kParametersQuestion, kParametersAgain, 1,
                                                QuestionKind::parametersParagraph)
                                  : askQuestion(s, kAnotherQuestion, kAnotherAgain, 0, QuestionKind::anotherModel);
    if (!wanted) break;
    const std::size_t m = chooseModel(s, available, remaining);
    available[m] = false;
    selected.push_back(m);
    --remaining;
    WRTPAR(s, kModels[m].code, kModels[m].menuName, pass, s.table.count, parameterCounter);
    if (pass == 1) binaryParameterCount = parameterCounter;
  }

  if (!selected.empty()) {
    std::vector<LayoutValue> names;
    for (std::size_t m : selected) names.emplace_back(std::string(kModels[m].propertyName));
    writeDrs(s, kProperties[selected.size() - 1].format(names));
  }

  if (askQuestion(s, kCaseQuestion, kCaseAgain, 1, QuestionKind::caseParagraphs)) {
    WRTCAS(s, binaryParameterCount, "VLELLEHE ACTGLECPE", s.writtenTotal, 3);
  }
}

void WRTPAR(Session& s, std::int64_t modelCode, const std::string& menuName, std::int64_t pass,
            std::int64_t tableCount, std::int64_t& parameterCounter) {
  static const Layout kSources("';',/,'DATABANKS DIPPRPCD',/,'PROP-SOURCES DIPPRPCD'");
  static const Layout kTitle("';',/,';  BINARY PARAMETERS FOR THE ',A12,'MODEL',/,';'");
  static const Layout kParameters("';',/,'PARAMETERS'");
  static const Layout kElement1("1X,'  BIPARAMETER ',I3,1X,A6,1X,A3,1X,A3,' 1'");
  static const Layout kElement2("1X,'  BIPARAMETER ',I3,1X,A6,1X,A3,1X,A3,' 2'");

  std::string parameterName = "      ";
  for (const Model& model : kModels) {
    if (model.code == modelCode) parameterName = model.parameterName;
  }

  if (parameterCounter == 0) writeDrs(s, kSources.format());
  writeDrs(s, kTitle.format({menuName}));
  if (pass == 1) writeDrs(s, kParameters.format());
  if (tableCount < 2) return;

  const std::int64_t lastSlot = std::min<std::int64_t>(tableCount, 99);
  for (const Layout* element : {&kElement1, &kElement2}) {
    for (std::int64_t i = 1; i <= lastSlot - 1; ++i) {
      for (std::int64_t j = i + 1; j <= lastSlot; ++j) {
        const std::string& labelI = s.labels.component[static_cast<std::size_t>(i)];
        const std::string& labelJ = s.labels.component[static_cast<std::size_t>(j)];
        writeDrs(s, element->format({parameterCounter + 1, parameterName, labelI, labelJ}));
        writeDrs(s, element->format({parameterCounter + 2, parameterName, labelJ, labelI}));
        parameterCounter += 2;
      }
    }
  }
}

void WRTCAS(Session& s, std::int64_t binaryParameterCount, const std::string& bankNames,
            const std::array<std::int64_t, 7>& writtenTotals, std::int64_t nameWidth) {
  static const Layout kCase("';',/,'CASE CASE1'");
  static const Layout kBinaryHead("';',/,1X,'  PARAMETERS BINARY =  &'");
  static const Layout kNumbersContinued("5X,15(I3,1X),'&'");
  static const Layout kNumbersLast("5X,15(I3,1X)");
  static const Layout kGroupsHead("';',/,1X,'  DATA-GROUPS  &'");
  static const Layout kLine("A80");
  constexpr std::int64_t kNumbersPerLine = 15;
  constexpr std::int64_t kEntriesPerLine = 8;

  writeDrs(s, kCase.format());

  if (binaryParameterCount > 0) {
    writeDrs(s, kBinaryHead.format());
    std::vector<LayoutValue> numbers;
    for (std::int64_t k = 1; k <= binaryParameterCount; ++k) {
      numbers.emplace_back(k);
      if (static_cast<std::int64_t>(numbers.size()) == kNumbersPerLine || k == binaryParameterCount) {
        writeDrs(s, (k == binaryParameterCount ? kNumbersLast : kNumbersContinued).format(numbers));
        numbers.clear();
      }
    }
  }

  writeDrs(s, kGroupsHead.format());

  std::int64_t lastBank = 0;
  for (std::int64_t b = 6; b >= 1; --b) {
    if (writtenTotals[static_cast<std::size_t>(b)] > 0) {
      lastBank = b;
      break;
    }
  }

  const auto width = static_cast<std::size_t>(nameWidth);
  for (std::int64_t b = 1; b <= 6; ++b) {
    const std::int64_t written = writtenTotals[static_cast<std::size_t>(b)];
    if (written <= 0) continue;
    std::string name = bankNames.substr(std::min(bankNames.size(), static_cast<std::size_t>(b - 1) * width), width);
    name.resize(width, ' ');
    std::vector<LayoutValue> entries;
    for (std::int64_t k = 1; k <= written; ++k) {
      entries.emplace_back(name);
      entries.emplace_back(k);
      const auto n = static_cast<std::int64_t>(entries.size() / 2);
      if (n == kEntriesPerLine || k == written) {
        const bool finalSlash = !(b == lastBank && k == written);
        std::string line = dataGroupLayout(static_cast<std::size_t>(n), finalSlash).format(entries);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        // Every blank after the first five columns goes, so that an entry reads like VLE1/ or HE12/.
        std::string packed = line.substr(0, std::min<std::size_t>(5, line.size()));
        for (std::size_t i = 5; i < line.size(); ++i) {
          if (line[i] != ' ') packed.push_back(line[i]);
        }
        packed.resize(80, ' ');
        writeDrs(s, kLine.format({packed}));
        entries.clear();
      }
    }
  }
}

}  // namespace tavril
