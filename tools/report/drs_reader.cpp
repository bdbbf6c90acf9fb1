#include "drs_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavril::report {

namespace {

bool isBlank(char c) { return c == ' '; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

/// Shows a token of the file in a message: at most 24 characters.
std::string shown(std::string_view token) {
  std::string s(token.substr(0, 24));
  if (token.size() > 24) s += "...";
  return "\"" + s + "\"";
}

}  // namespace

std::vector<LogicalLine> logicalLines(std::string_view text) {
  std::vector<LogicalLine> out;
  std::optional<LogicalLine> open;  // a statement continued with "&"
  int openedAt = 0;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    const std::string_view body = trimmed(line);
    const bool comment = !body.empty() && body.front() == ';';
    if (open) {
      // The line after one that ends in "&" goes on with its statement.
      if (body.empty() || comment) {
        throw ReadError(openedAt, "the statement continued with \"&\" does not go on: line " + std::to_string(number) +
                                      (body.empty() ? " is blank" : " is a comment"));
      }
      open->text += ' ';
    } else if (body.empty()) {
      continue;
    } else if (comment) {
      out.push_back({number, std::string(line), true, false});
      continue;
    } else {
      open = LogicalLine{number, std::string(), false, !isBlank(line.front())};
      openedAt = number;
    }
    if (body.back() == '&') {
      open->text += body.substr(0, body.size() - 1);
      continue;
    }
    open->text += body;
    out.push_back(std::move(*open));
    open.reset();
  }
  if (open) {
    throw ReadError(openedAt, "the statement continued with \"&\" never ends: the file ends first");
  }
  return out;
}

namespace {

/// The words of a statement; "/" is a word of its own wherever it stands.
std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (char c : text) {
    if (isBlank(c)) {
      flush();
    } else if (c == '/') {
      flush();
      words.emplace_back("/");
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

enum class NumberRead { ok, notANumber, outOfRange };

/// A number in the Fortran manner: digits, a sign, a point, an exponent with E or D; never NaN or
/// infinity. The result is finite.
NumberRead readNumber(std::string_view token, double& value) {
  if (token.empty() || token.size() > 64) return NumberRead::notANumber;
  std::string s;
  for (char c : token) {
    if (c == 'D' || c == 'd') c = 'E';
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')) {
      return NumberRead::notANumber;
    }
    s += c;
  }
  const char* first = s.data();
  if (*first == '+') ++first;
  const char* last = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return NumberRead::outOfRange;
  if (ec != std::errc() || ptr != last) return NumberRead::notANumber;
  return std::isfinite(value) ? NumberRead::ok : NumberRead::outOfRange;
}

double number(std::string_view token, int line) {
  double value = 0;
  switch (readNumber(token, value)) {
    case NumberRead::ok: return value;
    case NumberRead::outOfRange: throw ReadError(line, "number " + shown(token) + " is out of range");
    case NumberRead::notANumber: break;
  }
  throw ReadError(line, shown(token) + " is not a number");
}

/// A field the writer had no room for prints as asterisks (with the "D3" of HE and CPE behind them).
bool isOverflowedField(std::string_view token) {
  std::size_t stars = 0;
  while (stars < token.size() && token[stars] == '*') ++stars;
  if (stars < 2) return false;
  const std::string rest = upper(token.substr(stars));
  return rest.empty() || rest == "D3" || rest == "E3";
}

/// Sets units from the words of an IN-UNITS statement (after the keyword).
void readUnits(const std::vector<std::string>& words, std::size_t from, Units& units, int line,
               std::vector<Warning>& warnings) {
  for (std::size_t i = from; i < words.size(); ++i) {
    const std::string word = upper(words[i]);
    if (word == "SI") {
      units = Units{};
      continue;
    }
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) {
      warnings.push_back({line, "IN-UNITS word " + shown(words[i]) + " is not known; passed over"});
      continue;
    }
    const std::string key = word.substr(0, eq);
    const std::string value = word.substr(eq + 1);
    if (key == "TEMP") {
      if (value == "K") units.temperature = TemperatureUnit::kelvin;
      else if (value == "C") units.temperature = TemperatureUnit::celsius;
      else if (value == "F") units.temperature = TemperatureUnit::fahrenheit;
      else if (value == "R") units.temperature = TemperatureUnit::rankine;
      else throw ReadError(line, "temperature unit " + shown(words[i]) + " is not known");
    } else if (key == "PRES") {
      if (value == "PA" || value == "N/SQM") units.pressure = PressureUnit::pascal;
      else if (value == "KPA") units.pressure = PressureUnit::kilopascal;
      else if (value == "MPA") units.pressure = PressureUnit::megapascal;
      else if (value == "BAR") units.pressure = PressureUnit::bar;
      else if (value == "ATM") units.pressure = PressureUnit::atmosphere;
      else if (value == "MMHG") units.pressure = PressureUnit::mmHg;
      else if (value == "TORR") units.pressure = PressureUnit::torr;
      else if (value == "PSI") units.pressure = PressureUnit::psi;
      else throw ReadError(line, "pressure unit " + shown(words[i]) + " is not known");
    } else {
      warnings.push_back({line, "unit " + shown(words[i]) + " is not known; values of that quantity are read as SI"});
    }
  }
}

/// Splits words at "/" into groups (empty groups kept, so that "a / / b" has three).
std::vector<std::vector<std::string>> slashGroups(const std::vector<std::string>& words, std::size_t from) {
  std::vector<std::vector<std::string>> groups(1);
  for (std::size_t i = from; i < words.size(); ++i) {
    if (words[i] == "/") groups.emplace_back();
    else groups.back().push_back(words[i]);
  }
  return groups;
}

int lineAt(std::string_view text, std::size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(logicalLines(text)) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
      const auto count = std::count(text.begin(), text.end(), '\0');
      file_.warnings.push_back({lineAt(text, nul), std::to_string(count) + " NUL byte(s) in the file, the first on this line: read as blanks; "
                                                   "a file written by two programs at once looks like this"});
    }
  }

  DrsFile read() {
    std::size_t i = 0;
    bool anyParagraph = false;
    while (i < lines_.size()) {
      const LogicalLine& l = lines_[i];
      if (l.comment) {
        comments_.push_back(i);
        ++i;
        continue;
      }
      if (!l.columnOne) {
        file_.warnings.push_back({l.line, "statement outside any paragraph; passed over"});
        ++i;
        continue;
      }
      const std::vector<std::string> words = tokens(l.text);
      const std::string keyword = upper(words.front());
      const std::size_t end = paragraphEnd(i);
      if (keyword == "COMPONENTS") {
        readComponents(i, end);
        anyParagraph = true;
      } else if (keyword == "PROP-DATA") {
        readPropData(i, end);
        anyParagraph = true;
      } else if (keyword == "DATA-GROUP") {
        readDataGroup(i, end);
        anyParagraph = true;
      } else if (keyword == "IN-UNITS") {
        readUnits(words, 1, defaultUnits_, l.line, file_.warnings);
      } else if (!isOtherParagraph(keyword)) {
        file_.warnings.push_back({l.line, "paragraph " + shown(words.front()) + " is not known; passed over"});
      }
      comments_.clear();
      i = end;
    }
    if (!anyParagraph) {
      throw ReadError(lines_.empty() ? 1 : lines_.back().line,
                      "no COMPONENTS, PROP-DATA or DATA-GROUP paragraph: not a DRS input file");
    }
    // A session ends its file with the statement "IN-UNITS  SI  TEMP=C  PRES=MMHG" between comment
    // lines. A file without it was cut short (a session that was killed, a copy that broke off): what
    // it holds is read, and the user is told.
    std::size_t last = lines_.size();
    while (last > 0 && lines_[last - 1].comment) --last;
    bool closed = false;
    if (last > 0 && lines_[last - 1].columnOne) {
      std::vector<std::string> words = tokens(lines_[last - 1].text);
      for (std::string& w : words) w = upper(w);
      closed = words == std::vector<std::string>{"IN-UNITS", "SI", "TEMP=C", "PRES=MMHG"};
    }
    if (!closed) {
      file_.warnings.push_back({lines_.back().line, "the file does not end with its closing statement \"IN-UNITS  SI  TEMP=C  PRES=MMHG\": "
                                                    "it may have been cut short"});
    }
    return std::move(file_);
  }

 private:
  /// Paragraphs of the DRS language that the report reads past without a word.
  static bool isOtherParagraph(const std::string& keyword) {
    static const char* const kKnown[] = {"DRS", "TITLE", "DATABANKS", "PROP-SOURCES", "PARAMETERS",
                                         "PROPERTIES", "CASE", "END"};
    return std::any_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return keyword == k; });
  }

  /// The index of the line after a paragraph's last statement. The comment lines behind it belong to
  /// what follows (they describe the next data group).
  std::size_t paragraphEnd(std::size_t start) const {
    std::size_t j = start + 1;
    while (j < lines_.size() && (lines_[j].comment || !lines_[j].columnOne)) ++j;
    while (j > start + 1 && lines_[j - 1].comment) --j;
    return j;
  }

  void readComponents(std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end; ++i) {
      const LogicalLine& l = lines_[i];
      if (l.comment) continue;
      std::vector<std::string> words = tokens(l.text);
      const std::size_t from = i == start ? 1 : 0;
      for (const std::vector<std::string>& entry : slashGroups(words, from)) {
        if (entry.empty()) continue;
        Component c;
        c.label = entry.front();
        for (std::size_t k = 1; k < entry.size(); ++k) c.alias += (k > 1 ? " " : "") + entry[k];
        if (file_.component(c.label) != nullptr) {
          file_.warnings.push_back({l.line, "component " + shown(c.label) + " is listed twice; the later entry is used"});
        }
        file_.addComponent(std::move(c));
      }
    }
  }

  void readPropData(std::size_t start, std::size_t end) {
    Units units = defaultUnits_;
    std::vector<std::string> names;  // of the last PROP-LIST
    int namesLine = 0;
    for (std::size_t i = start + 1; i < end; ++i) {
      const LogicalLine& l = lines_[i];
      if (l.comment) continue;
      const std::vector<std::string> words = tokens(l.text);
      const std::string keyword = upper(words.front());
      if (keyword == "IN-UNITS") {
        readUnits(words, 1, units, l.line, file_.warnings);
      } else if (keyword == "PROP-LIST") {
        names.clear();
        for (const auto& group : slashGroups(words, 1)) {
          if (group.size() != 1) throw ReadError(l.line, "PROP-LIST names must be separated by \"/\"");
          names.push_back(upper(group.front()));
        }
        namesLine = l.line;
      } else if (keyword == "PVAL") {
        if (names.empty()) throw ReadError(l.line, "PVAL without a PROP-LIST before it");
        if (words.size() < 2 || words[1] == "/") throw ReadError(l.line, "PVAL without a component");
        const std::string label = words[1];
        const auto groups = slashGroups(words, 2);
        if (groups.size() != names.size()) {
          throw ReadError(l.line, "PVAL of " + label + " has " + std::to_string(groups.size()) +
                                      " values where the PROP-LIST of line " + std::to_string(namesLine) +
                                      " names " + std::to_string(names.size()));
        }
        for (std::size_t k = 0; k < names.size(); ++k) {
          std::vector<double> values;
          for (const std::string& w : groups[k]) values.push_back(number(w, l.line));
          if (names[k] == "PLXANT") {
            if (values.size() != 9) {
              throw ReadError(l.line, "PLXANT of " + label + " has " + std::to_string(values.size()) +
                                          " constants where 9 are expected");
            }
            VapourPressure v;
            v.label = label;
            std::copy(values.begin(), values.end(), v.c.begin());
            v.units = units;
            v.line = l.line;
            file_.addVapourPressure(std::move(v));
          } else if (values.empty()) {
            throw ReadError(l.line, "PVAL of " + label + " has no value for " + names[k]);
          } else if (names[k] == "TC" && toKelvin(values.front(), units.temperature) > 0) {
            file_.setCriticalTemperature(label, toKelvin(values.front(), units.temperature));
          }
        }
      } else {
        file_.warnings.push_back({l.line, "PROP-DATA statement " + shown(words.front()) + " is not known; passed over"});
      }
    }
  }

  /// Reads the description and reference of a data group from the comment lines before it.
  void readGroupComments(DataGroup& g) const {
    bool inReference = false;
    for (std::size_t index : comments_) {
      std::string_view text = trimmed(lines_[index].text);
      text.remove_prefix(1);  // ";"
      text = trimmed(text);
      const std::string head = upper(text.substr(0, std::min<std::size_t>(text.size(), 8)));
      if (text.find("DATA:") != std::string_view::npos && upper(text).find("DDB SYSTEM NO.") != std::string::npos) {
        g.description = collapsed(text);
        inReference = false;
      } else if (head.rfind("REF:", 0) == 0) {
        g.reference = collapsed(text.substr(4));
        inReference = true;
      } else if (inReference && !text.empty() && !isComponentComment(text)) {
        g.reference += (g.reference.empty() ? "" : " ") + collapsed(text);
      } else {
        inReference = false;
      }
    }
  }

  /// "C1  =   2 ETHANOL ...": the component lines that follow the reference.
  static bool isComponentComment(std::string_view text) {
    const std::vector<std::string> words = tokens(text);
    return words.size() >= 2 && words[1] == "=";
  }

  /// Blanks inside a text reduced to one.
  static std::string collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : trimmed(text)) {
      if (isBlank(c)) {
        blank = true;
        continue;
      }
      if (blank) out += ' ';
      blank = false;
      out += c;
    }
    return out;
  }

  static Databank databankOfName(const std::string& name, const std::string& systemType, GroupProperty property) {
    const std::string u = upper(name);
    static const std::pair<const char*, Databank> kPrefixes[] = {
        {"VLE", Databank::VLE}, {"LLE", Databank::LLE}, {"HE", Databank::HE},
        {"ACT", Databank::ACT}, {"GLE", Databank::GLE}, {"CPE", Databank::CPE}};
    for (const auto& [prefix, bank] : kPrefixes) {
      if (u.rfind(prefix, 0) == 0) return bank;
    }
    // A name of another form: the kind of data tells.
    switch (property) {
      case GroupProperty::excessEnthalpy: return Databank::HE;
      case GroupProperty::excessHeatCapacity: return Databank::CPE;
      case GroupProperty::activityCoefficient: return Databank::ACT;
      case GroupProperty::henryConstant: return Databank::GLE;
      case GroupProperty::none: break;
    }
    return std::count(systemType.begin(), systemType.end(), 'X') >= 2 ? Databank::LLE : Databank::VLE;
  }

  /// The columns of the group's rows from its SYSTEM-DEF type and PROP-LIST: T and P one each, every X
  /// and Y one per component but the last, the property one (HLXS, USERMX) or one per component
  /// (GAMMA, HNRYMX).
  static Columns columnsOf(const std::string& type, std::size_t components, GroupProperty property, int line) {
    Columns c;
    std::size_t next = 0;
    std::size_t phases = 0;
    for (char letter : type) {
      switch (letter) {
        case 'T':
          if (c.temperature != Columns::npos) throw ReadError(line, "SYSTEM-DEF type " + type + " names T twice");
          c.temperature = next++;
          break;
        case 'P':
          if (c.pressure != Columns::npos) throw ReadError(line, "SYSTEM-DEF type " + type + " names P twice");
          c.pressure = next++;
          break;
        case 'X': {
          if (phases == 2) throw ReadError(line, "SYSTEM-DEF type " + type + " has more than two liquid phases");
          std::vector<std::size_t>& x = phases == 0 ? c.x : c.x2;
          for (std::size_t k = 0; k + 1 < components; ++k) x.push_back(next++);
          ++phases;
          break;
        }
        case 'Y':
          if (!c.y.empty()) throw ReadError(line, "SYSTEM-DEF type " + type + " names Y twice");
          for (std::size_t k = 0; k + 1 < components; ++k) c.y.push_back(next++);
          break;
        default:
          throw ReadError(line, "SYSTEM-DEF type " + shown(type) + " is not known");
      }
    }
    const std::size_t propertyColumns =
        property == GroupProperty::activityCoefficient || property == GroupProperty::henryConstant ? components
        : property == GroupProperty::none                                                             ? 0
                                                                                                      : 1;
    for (std::size_t k = 0; k < propertyColumns; ++k) c.property.push_back(next++);
    c.count = next;
    return c;
  }

  void readSystemDef(DataGroup& g, const std::vector<std::string>& words, int line) {
    if (!g.systemType.empty()) throw ReadError(line, "second SYSTEM-DEF in data group " + g.name);
    if (words.size() < 2) throw ReadError(line, "SYSTEM-DEF without a type");
    g.systemType = upper(words[1]);
    std::size_t i = 2;
    for (; i < words.size(); ++i) {
      const std::string u = upper(words[i]);
      if (u == "PROP-LIST" || u.rfind("PROP-LIST=", 0) == 0 || u.find('=') != std::string::npos) break;
      if (file_.component(words[i]) == nullptr) {
        throw ReadError(line, "component " + shown(words[i]) + " is not in the COMPONENTS paragraph");
      }
      g.components.push_back(words[i]);
    }
    // The rest: "PROP-LIST = NAME" and "COMPOSITION=MOLE-PERCENT", in any order.
    std::string propertyName;
    for (; i < words.size(); ++i) {
      const std::string u = upper(words[i]);
      if (u == "PROP-LIST") {
        std::size_t k = i + 1;
        if (k < words.size() && words[k] == "=") ++k;
        if (k >= words.size()) throw ReadError(line, "PROP-LIST without a property");
        propertyName = upper(words[k]);
        i = k;
      } else if (u.rfind("PROP-LIST=", 0) == 0) {
        propertyName = u.substr(10);
      } else if (u == "COMPOSITION=MOLE-PERCENT") {
        g.molePercent = true;
      } else if (u == "COMPOSITION=MOLE-FRAC" || u == "COMPOSITION=MOLE-FRACTION") {
        g.molePercent = false;
      } else {
        throw ReadError(line, "SYSTEM-DEF word " + shown(words[i]) + " is not known");
      }
    }
    if (propertyName.empty()) g.property = GroupProperty::none;
    else if (propertyName == "HLXS") g.property = GroupProperty::excessEnthalpy;
    else if (propertyName == "USERMX") g.property = GroupProperty::excessHeatCapacity;
    else if (propertyName == "GAMMA") g.property = GroupProperty::activityCoefficient;
    else if (propertyName == "HNRYMX") g.property = GroupProperty::henryConstant;
    else throw ReadError(line, "property " + shown(propertyName) + " is not known");
    if (g.components.size() < 2) throw ReadError(line, "SYSTEM-DEF names fewer than two components");
    g.columns = columnsOf(g.systemType, g.components.size(), g.property, line);
  }

  /// One data row: its number, then one value or "*" per column.
  void readRow(DataGroup& g, const std::vector<std::string>& row, int line) {
    const std::string& first = row.front();
    double rowNumber = 0;
    if (readNumber(first, rowNumber) != NumberRead::ok || rowNumber != std::floor(rowNumber)) {
      throw ReadError(line, "data row starts with " + shown(first) + " where its number is expected");
    }
    if (row.size() - 1 != g.columns.count) {
      throw ReadError(line, "data row " + first + " has " + std::to_string(row.size() - 1) + " values where SYSTEM-DEF " +
                                g.systemType + " with " + std::to_string(g.components.size()) +
                                " components needs " + std::to_string(g.columns.count));
    }
    DataRow r;
    r.line = line;
    for (std::size_t k = 1; k < row.size(); ++k) {
      if (row[k] == "*") {
        r.cells.emplace_back();
      } else if (isOverflowedField(row[k])) {
        file_.warnings.push_back({line, "value " + std::to_string(k) + " of data row " + first + " of " + g.name +
                                            " overflowed its field (" + shown(row[k]) + "); read as missing"});
        r.cells.emplace_back();
      } else {
        r.cells.emplace_back(number(row[k], line));
      }
    }
    g.rows.push_back(std::move(r));
  }

  void readDataGroup(std::size_t start, std::size_t end) {
    const LogicalLine& head = lines_[start];
    const std::vector<std::string> headWords = tokens(head.text);
    if (headWords.size() < 2) throw ReadError(head.line, "DATA-GROUP without a name");
    DataGroup g;
    g.name = headWords[1];
    g.line = head.line;
    g.units = defaultUnits_;
    readGroupComments(g);
    if (!groupNames_.insert(g.name).second) file_.warnings.push_back({head.line, "data group " + g.name + " appears twice"});
    bool inRows = false;
    for (std::size_t i = start + 1; i < end; ++i) {
      const LogicalLine& l = lines_[i];
      if (l.comment) continue;
      const std::vector<std::string> words = tokens(l.text);
      const std::string keyword = upper(words.front());
      double ignored = 0;
      const bool startsWithNumber = readNumber(words.front(), ignored) == NumberRead::ok;
      if (keyword == "DATA" || (startsWithNumber && inRows)) {
        if (g.systemType.empty()) throw ReadError(l.line, "DATA before the SYSTEM-DEF of data group " + g.name);
        for (const auto& row : slashGroups(words, keyword == "DATA" ? 1 : 0)) {
          if (!row.empty()) readRow(g, row, l.line);
        }
        inRows = true;
        continue;
      }
      if (startsWithNumber) throw ReadError(l.line, "data row outside a DATA statement");
      inRows = false;
      if (keyword == "IN-UNITS") {
        readUnits(words, 1, g.units, l.line, file_.warnings);
      } else if (keyword == "SYSTEM-DEF") {
        readSystemDef(g, words, l.line);
      } else if (keyword == "STD-DEV") {
        // Standard deviations of the regression: not part of the data.
      } else {
        file_.warnings.push_back({l.line, "statement " + shown(words.front()) + " of data group " + g.name +
                                              " is not known; passed over"});
      }
    }
    if (g.systemType.empty()) throw ReadError(head.line, "data group " + g.name + " has no SYSTEM-DEF");
    g.bank = databankOfName(g.name, g.systemType, g.property);
    if (g.rows.empty()) file_.warnings.push_back({head.line, "data group " + g.name + " has no data rows"});
    file_.addGroup(std::move(g));
  }

  std::vector<LogicalLine> lines_;
  std::vector<std::size_t> comments_;  // comment lines since the last paragraph
  std::unordered_set<std::string> groupNames_;
  Units defaultUnits_;
  DrsFile file_;
};

}  // namespace

DrsFile readDrs(std::string_view text) {
  const std::size_t bad = tools::firstNonUtf8(text);
  if (bad == std::string_view::npos) return Reader(text).read();
  // Every text of the report is UTF-8: bytes that are not are read as U+FFFD, the way the JSON writer
  // (nlohmann::json's replacing error handler) writes them, so that the page and the JSON agree.
  const std::string decoded = decodedUtf8(text);
  DrsFile file = Reader(decoded).read();
  file.warnings.insert(file.warnings.begin(),
                       Warning{lineAt(text, bad), "bytes that are not UTF-8 (the first on this line): shown as U+FFFD"});
  return file;
}

}  // namespace tavril::report
