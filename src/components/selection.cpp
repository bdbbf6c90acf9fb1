// Component selection: the menu of ways to name a component, one pass of entry per way, and the loading
// of the chosen components' pure-component data.
#include "components/selection.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "databank/bytes.h"
#include "databank/pure_component.h"
#include "layout/layout.h"
#include "layout/text.h"
#include "session/dialogue.h"
#include "session/run_end.h"
#include "state/session.h"

namespace tavril {

// The number of DDB components: the pure-component file's count record holds one more. A file that is
// not open, has no count record or holds no sensible count ends the run with a message naming it.
std::int64_t readComponentCount(Session& s) {
  FileSlot& pure = s.files.slot(1);
  const std::string& name = pure.fileName.empty() ? s.files.names[2] : pure.fileName;
  if (pure.openStatus != 0 || !pure.file.isOpen()) {
    const int err = pure.openStatus > 0 ? static_cast<int>(pure.openStatus) : ENOENT;
    throw RunEnd::failure("PURE-COMPONENT FILE " + name + " CANNOT BE OPENED (" + upperErrorText(err) + ")");
  }
  std::array<std::uint8_t, 8> bytes{};
  if (!pure.file.read(pure.recordOffset, bytes)) {
    throw RunEnd::failure("PURE-COMPONENT FILE " + name + " HAS NO COUNT RECORD");
  }
  const std::int64_t stored = getI64(Bytes(bytes), 0);
  if (stored < 1) {
    throw RunEnd::failure("PURE-COMPONENT FILE " + name + " COUNT RECORD HOLDS " + std::to_string(stored) +
                          ", NOT A COMPONENT COUNT");
  }
  // The component list holds no entries beyond MAXL, so no DDB number beyond it can be chosen.
  return std::min<std::int64_t>(stored - 1, ComponentList::MAXL);
}

namespace {

/// The text field of a one-field layout ("A5", "A80") read from an answer line, `width` characters.
std::string readText(const Layout& layout, const std::string& line, std::size_t width) {
  std::vector<LayoutValue> values;
  layout.read(line, values);
  std::string text = values.empty() ? std::string() : asText(values[0]);
  text.resize(width, ' ');
  return text;
}

/// Writes the menu and its prompt.
void writeMenu(Session& s) {
  static const Layout kMenu(
      "/,1X,'YOU CAN SPECIFY PURE COMPONENTS USING:',/,5X,'1. KELVORA COMPONENT ALIAS',/,"
      "5X,'2. KELVORA COMPONENT NAME',/,5X,'3. DDB NUMBER',/,"
      "5X,'4. CHEMICAL ABSTRACTS REGISTRY NUMBER (CASN)',/,5X,'5. EMPIRICAL FORMULA',/,"
      "1X,'ENTER 1, 2, ..., OR 5 TO SELECT, 0 TO CONTINUE: ',$");
  s.console.write(kMenu);
}

/// Reads the menu answer: 0 to continue, 1 to 5 for a way of naming, or -1 when the menu must be shown
/// again. Comment lines are passed over.
std::int64_t readMenuAnswer(Session& s) {
  static const Layout kAnswer("A5");
  std::string answer;
  do {
    answer = readText(kAnswer, s.console.readAnswer(Question{QuestionKind::componentWay}), 5);
  } while (answer[0] == ';' || answer[0] == '*');
  if (answer == "     ") return -1;
  std::int16_t error = 0;
  const std::int16_t value = GETINT(error, answer, "(I5)");
  if (error == 0) return value >= 0 && value <= 5 ? value : -1;
  DMS_STRUPR(answer, 5);
  static const std::string kWords = "ANDCF";
  const std::size_t way = kWords.find(answer[0]);
  return way == std::string::npos ? -1 : static_cast<std::int64_t>(way) + 1;
}

/// Writes the components selected so far.
void writeSelection(Session& s) {
  static const Layout kTitle("/,1X,'THESE COMPONENTS HAVE BEEN SELECTED:',/");
  static const Layout kHeading("5X,'ALIAS',12X,'NAME',29X,'DDB NUMBER',2X,'CAS NUMBER'");
  static const Layout kRow("5X,A16,1X,A32,1X,I6,6X,A11");
  s.console.write(kTitle);
  s.console.write(kHeading);
  for (std::int64_t k = 1; k <= s.table.count; ++k) {
    const ComponentSlot& slot = s.table.slot(s.table.slot(k).listingOrder);
    s.console.write(kRow, {slot.alias, slot.name.substr(0, 32), slot.number, slot.cas});
  }
}

/// The column of the component list that a way of naming searches, and the pattern length for it.
struct WaySearch {
  const TextColumn* column;
  std::size_t patternLength;
};

WaySearch searchOfWay(const Session& s, std::int64_t way) {
  const ComponentList& list = s.componentList;
  switch (way) {
    case 1: return {&list.alias, 18};
    case 2: return {&list.name, 50};
    case 4: return {&list.cas, 13};
    default: return {&list.formula, 14};
  }
}

/// Shows the matches and asks which one is meant. Returns the entry number chosen, 0 for none, and
/// nothing when the console input has ended.
std::optional<std::int64_t> chooseAmongMatches(Session& s, const MatchResult& matches) {
  static const Layout kHead(
      "1X,'THERE ARE ',I5,' MATCHING COMPONENTS.',/,/,1X,'  NO.    ALIAS               NAME'");
  static const Layout kRow("1X,I5,4X,A16,4X,A48");
  static const Layout kPrompt("1X,'SELECT NO. OF A COMPONENT; ENTER 0 FOR NONE: ',$");
  static const Layout kAnswer("I6");
  Question question{QuestionKind::componentChoice};
  for (;;) {
    s.console.write(kHead, {matches.count});
    for (std::int64_t k = 1; k <= matches.count; ++k) {
      const auto n = static_cast<std::size_t>(matches.list[static_cast<std::size_t>(k - 1)]);
      s.console.write(kRow, {k, std::string(s.componentList.alias[n]), std::string(s.componentList.name[n])});
    }
    s.console.write(kPrompt);
    const std::optional<std::string> line = s.console.readLine(question);
    if (!line) return std::nullopt;
    question.again = true;
    std::vector<LayoutValue> values;
    if (kAnswer.read(*line, values) && !values.empty()) {
      const std::int64_t k = asInt(values[0]);
      if (k == 0) return 0;
      if (k >= 1 && k <= matches.count) return matches.list[static_cast<std::size_t>(k - 1)];
    }
    writeBadInput(s.console);
  }
}

/// Reads the pure-component record of every slot chosen in this pass and makes its number positive.
void loadPureComponentData(Session& s) {
  FileSlot& pure = s.files.slot(1);
  std::vector<std::uint8_t> record(kPureRecordReadLength, 0);
  for (std::int64_t k = 1; k <= s.table.count; ++k) {
    ComponentSlot& slot = s.table.slot(k);
    if (slot.number >= 0) continue;
    const std::int64_t n = -slot.number;
    const std::int64_t recordNumber = pure.recordOffset + n;
    if (!pure.file.isOpen() || !pure.file.read(recordNumber, record)) {
      throw RunEnd::failure("PURE-COMPONENT FILE " + pure.fileName + ": RECORD " + std::to_string(recordNumber) +
                            " (DDB NO. " + std::to_string(n) + ") CANNOT BE READ");
    }
    slot.number = n;
    slot.pure = decodePureComponentRecord(record);
  }
}

}  // namespace

void CLRCMP(Session& s) { s.table = ComponentTable{}; }

void SELCMP(Session& s) {
  std::int64_t retry = 0;
  s.ddbComponentCount = readComponentCount(s);
  for (;;) {
    writeMenu(s);
    const std::int64_t way = readMenuAnswer(s);
    if (way < 0) continue;
    if (way == 0) return;
    retry = 0;
    ENTCMP(s, way);
    if (s.table.count == 0) return;
    writeSelection(s);
    if (s.table.count == 1) {
      static const Layout kOne("/,1X,'YOU MUST SPECIFY AT LEAST TWO COMPONENTS.',/");
      s.console.write(kOne);
      continue;
    }
    static const Layout kMoreFirst("/,1X,'DO YOU WANT TO SELECT ADDITIONAL COMPONENTS ? ([N]/Y) ',$");
    static const Layout kMore("1X,'DO YOU WANT TO SELECT ADDITIONAL COMPONENTS ? ([N]/Y) ',$");
    s.console.write(kMoreFirst);
    Question more{QuestionKind::moreComponents};
    YesNo r = ASKYN(s.console, 0, retry, more);
    while (r.status != 0) {
      s.console.write(kMore);
      more.again = true;
      r = ASKYN(s.console, 0, retry, more);
    }
    if (!r.answer) return;
  }
}

ComponentLookup lookUpComponent(const Session& s, std::int64_t way, const std::string& line) {
  static const Layout kAnswer("A80");
  using Outcome = ComponentLookup::Outcome;
  ComponentLookup found;
  // Blanks are removed: the other characters close up and the rest of the 80 is blank.
  std::string text;
  for (char c : readText(kAnswer, line, 80)) {
    if (c != ' ') text.push_back(c);
  }
  const std::size_t length = text.size();
  if (length == 0) return found;
  text.resize(80, ' ');
  DMS_STRUPR(text, 80);
  found.text = text.substr(0, length);
  if (length >= 3 && text.substr(1, length - 2).find('?') != std::string::npos) {
    found.outcome = Outcome::misplacedWildcard;
    return found;
  }
  if (way == 3) {
    const ParsedNumber parsed = PRSNUM(text, static_cast<std::int64_t>(length));
    if (parsed.status != 0) {
      found.outcome = Outcome::notInteger;
      return found;
    }
    std::int64_t n = parsed.value;
    if (n < 1 || n > s.ddbComponentCount) {
      found.outcome = Outcome::outOfRange;
      return found;
    }
    const std::int64_t column = s.componentList.number[static_cast<std::size_t>(n)];
    if (column < 0) {
      found.replaced = n;
      n = -column;
      // A replacement that is no valid DDB number cannot be chosen either.
      if (n > s.ddbComponentCount) {
        found.entry = n;
        found.outcome = Outcome::outOfRange;
        return found;
      }
    }
    found.entry = n;
    found.outcome = Outcome::chosen;
    return found;
  }
  const WaySearch search = searchOfWay(s, way);
  found.matches = MATCH(text.substr(0, search.patternLength), *search.column, s.ddbComponentCount);
  if (found.matches.count == 0) {
    found.outcome = Outcome::noMatch;
  } else if (found.matches.count > 20) {
    found.outcome = Outcome::tooMany;
  } else if (found.matches.count == 1) {
    found.entry = found.matches.list[0];
    found.outcome = Outcome::chosen;
  } else {
    found.outcome = Outcome::several;
  }
  return found;
}

void ENTCMP(Session& s, std::int64_t way) {
  static const Layout kIntro("/,1X,'ENTER COMPONENTS, ONE PER LINE.',/,1X,'ENTER A BLANK LINE WHEN DONE.',/");
  static const Layout kPrompt("1X,A,': ',$");
  static const Layout kWildcard("1X,'ERROR: WILDCARDS (\"?\") CAN APPEAR ONLY AT BEGINNING AND END'");
  static const Layout kNotInteger("1X,'ERROR: \"',A,'\" IS NOT A VALID INTEGER'");
  static const Layout kRange("1X,'ERROR: DDB NO. OUT OF RANGE. RANGE IS 1 TO ',I5");
  static const Layout kReplaced("/,1X,'* DDB NO.',I5,' IS NO LONGER USED. IT IS ','REPLACED BY:',I5");
  static const Layout kInvalid("1X,'ERROR: INVALID COMPONENT'");
  static const Layout kNarrow("1X,I5,' MATCHING COMPONENTS. PLEASE NARROW SEARCH.'");
  static const Layout kDuplicate("1X,'ERROR: DUPLICATE COMPONENT'");
  static const Layout kFull("1X,'ERROR: NO MORE THAN 98 COMPONENTS CAN BE SELECTED'");
  static const Layout kSelected("10X,'SELECTED ',A16,1X,A48");
  static const std::array<std::string, 6> kLabels{"", "ALIAS", "NAME", "DDB NO", "CAS NO", "FORMULA"};
  using Outcome = ComponentLookup::Outcome;
  if (way < 1 || way > 5) return;

  s.console.write(kIntro);
  Question question(QuestionKind::componentEntry);
  question.way = way;
  for (;;) {
    s.console.write(kPrompt, {kLabels[static_cast<std::size_t>(way)]});
    const std::optional<std::string> line = s.console.readLine(question);
    if (!line) break;
    const ComponentLookup found = lookUpComponent(s, way, *line);
    if (found.replaced != 0) s.console.write(kReplaced, {found.replaced, found.entry});
    std::int64_t chosen = found.entry;
    switch (found.outcome) {
      case Outcome::blank: break;
      case Outcome::chosen: break;
      case Outcome::misplacedWildcard: s.console.write(kWildcard); continue;
      case Outcome::notInteger: s.console.write(kNotInteger, {found.text}); continue;
      case Outcome::outOfRange: s.console.write(kRange, {s.ddbComponentCount}); continue;
      case Outcome::noMatch: s.console.write(kInvalid); continue;
      case Outcome::tooMany: s.console.write(kNarrow, {found.matches.count}); continue;
      case Outcome::several: {
        const std::optional<std::int64_t> choice = chooseAmongMatches(s, found.matches);
        if (!choice) break;
        if (*choice == 0) continue;
        chosen = *choice;
        break;
      }
    }
    if (found.outcome == Outcome::blank || chosen == 0) break;

    bool duplicate = false;
    for (std::int64_t k = 1; k <= s.table.count; ++k) {
      if (std::abs(s.table.slot(k).number) == chosen) duplicate = true;
    }
    if (duplicate) {
      s.console.write(kDuplicate);
      continue;
    }
    if (s.table.count >= ComponentTable::kMaxSlots) {
      s.console.write(kFull);
      continue;
    }
    const std::int64_t slotNumber = ++s.table.count;
    ComponentSlot& slot = s.table.slot(slotNumber);
    const auto entry = static_cast<std::size_t>(chosen);
    slot.listingOrder = slotNumber;
    slot.number = -chosen;
    slot.alias = s.componentList.alias[entry];
    slot.name = s.componentList.name[entry];
    slot.cas = s.componentList.cas[entry];
    slot.formula = s.componentList.formula[entry];
    slot.numberColumn = s.componentList.number[entry];
    s.console.write(kSelected, {slot.alias, slot.name});
  }
  loadPureComponentData(s);
}

}  // namespace tavril
