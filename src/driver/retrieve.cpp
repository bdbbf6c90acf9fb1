// tavril retrieve: the options are read by hand, as the rest of tavril's command line is: the program is
// linked statically and lean, and its texts go through the layout like every other line it writes.
#include "driver/retrieve.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/selection.h"
#include "databank/component_list.h"
#include "databank/file_set.h"
#include "layout/layout.h"
#include "driver/driver.h"
#include "session/retrieve_answerer.h"
#include "session/run_end.h"
#include "state/session.h"

namespace tavril {

namespace {

/// A fault of the command line or of a component named on it: the text of its one line.
struct RetrieveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The argument as a message shows it, in double quotes.
std::string shown(std::string_view arg) { return "\"" + printableArgument(arg) + "\""; }

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

/// The menu code (1 to 6) of a databank name, 0 for none.
std::int64_t bankCodeOf(std::string_view name) {
  for (std::int64_t code = 1; code <= 6; ++code) {
    if (upper(name) == bankName(code)) return code;
  }
  return 0;
}

/// A whole number from 1 to 999999999, or nothing.
std::optional<std::int64_t> positiveNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || value < 1 || value > 999999999) {
    return std::nullopt;
  }
  return value;
}

/// A list of whole numbers separated by commas.
std::vector<std::int64_t> numberList(std::string_view text, const std::string& option, std::string_view whole) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const std::optional<std::int64_t> n = positiveNumber(part);
    if (!n) throw RetrieveError(option + " " + shown(whole) + ": " + shown(part) + " is not a number from 1 up");
    numbers.push_back(*n);
    if (comma == std::string_view::npos) return numbers;
    start = comma + 1;
  }
}

bool yesOrNo(std::string_view value, const std::string& option) {
  const std::string v = upper(value);
  if (v == "YES" || v == "Y") return true;
  if (v == "NO" || v == "N") return false;
  throw RetrieveError(option + " must be yes or no, not " + shown(value));
}

// The units a bound may be given in: pressures in pascal per unit, temperatures as T[degC] = a*T + b.
// The databank tool reads unit texts with udunits2 and its unit database; tavril, linked statically and
// lean, keeps this short table with the tool's definitions: 760 mmHg (and torr) are exactly one standard
// atmosphere, 101325 Pa.
struct Unit {
  const char* name;  // in upper case
  double factor;
  double offset;
};
constexpr std::array<Unit, 9> kPressureUnits{{
    {"MMHG", 101325.0 / 760.0, 0}, {"TORR", 101325.0 / 760.0, 0}, {"PA", 1.0, 0}, {"KPA", 1000.0, 0},
    {"MPA", 1.0e6, 0}, {"BAR", 1.0e5, 0}, {"MBAR", 100.0, 0}, {"ATM", 101325.0, 0}, {"PSI", 6894.757293168361, 0},
}};
constexpr std::array<Unit, 5> kTemperatureUnits{{
    {"C", 1.0, 0.0}, {"DEGC", 1.0, 0.0}, {"K", 1.0, -273.15}, {"F", 5.0 / 9.0, -32.0 * 5.0 / 9.0},
    {"DEGF", 5.0 / 9.0, -32.0 * 5.0 / 9.0},
}};

/// One end of a range: a number and the unit written behind it (empty for none).
struct RangeEnd {
  std::optional<double> value;
  std::string unit;
};

/// The unit text in upper case, without the degree sign of "°C" and "°F".
std::string unitName(std::string_view text) {
  std::string unit = upper(text);
  if (unit.starts_with("\xC2\xB0")) unit.erase(0, 2);
  return unit;
}

bool isUnitOf(const std::string& unit, std::span<const Unit> units) {
  return std::any_of(units.begin(), units.end(), [&](const Unit& u) { return unit == u.name; });
}

/// One end: empty, a unit alone (an open end that names the unit of the other), or a number and a unit.
RangeEnd rangeEnd(std::string_view text, std::span<const Unit> units, const std::string& option,
                  std::string_view whole) {
  RangeEnd end;
  if (text.empty()) return end;
  if (isUnitOf(unitName(text), units)) {
    end.unit = unitName(text);
    return end;
  }
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || !std::isfinite(value)) {
    throw RetrieveError(option + " " + shown(whole) + ": " + shown(text) + " does not begin with a number");
  }
  end.value = value;
  end.unit = unitName(std::string_view(r.ptr, static_cast<std::size_t>(text.data() + text.size() - r.ptr)));
  return end;
}

/// "MIN:MAX" with units, either end open, in mmHg or degC. A number without a unit takes the other
/// end's unit, or the dialogue's (mmHg, degC) when neither has one.
BoundRange parseRange(std::string_view text, bool pressure, const std::string& option) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) {
    throw RetrieveError(option + " " + shown(text) + " is not MIN:MAX (either end may be left out)");
  }
  const auto& units = pressure ? std::span<const Unit>(kPressureUnits) : std::span<const Unit>(kTemperatureUnits);
  RangeEnd low = rangeEnd(text.substr(0, colon), units, option, text);
  RangeEnd high = rangeEnd(text.substr(colon + 1), units, option, text);
  if (low.unit.empty()) low.unit = high.unit;
  if (high.unit.empty()) high.unit = low.unit;
  auto convert = [&](const RangeEnd& end) -> std::optional<double> {
    if (!end.value) return std::nullopt;
    const std::string unit = end.unit.empty() ? (pressure ? "MMHG" : "C") : end.unit;
    for (const Unit& u : units) {
      if (unit != u.name) continue;
      if (pressure) {
        const double mmHg = *end.value * u.factor / (101325.0 / 760.0);
        // 1e305 MPa is a number, but none in mmHg: the dialogue could not take it as a bound.
        if (!std::isfinite(mmHg)) throw RetrieveError(option + " " + shown(text) + ": the pressure is too large");
        if (mmHg < 0) throw RetrieveError(option + " " + shown(text) + ": a pressure cannot be negative");
        return mmHg;
      }
      const double celsius = *end.value * u.factor + u.offset;
      if (celsius < -273.15 - 1e-9) {
        throw RetrieveError(option + " " + shown(text) + ": a temperature cannot lie below absolute zero");
      }
      return celsius;
    }
    throw RetrieveError(option + " " + shown(text) + ": " + shown(end.unit) + " is not a unit of " +
                        (pressure ? "pressure (mmHg, torr, Pa, kPa, MPa, bar, mbar, atm, psi)"
                                  : "temperature (C, K, F)"));
  };
  BoundRange range{convert(low), convert(high)};
  if (range.min && range.max && *range.min > *range.max) {
    throw RetrieveError(option + " " + shown(text) + ": the minimum is above the maximum");
  }
  return range;
}

DataSetChoice parseChoice(std::string_view text, const std::string& option) {
  DataSetChoice choice;
  const std::string u = upper(text);
  if (u == "ALL") return choice;
  if (u == "NONE") {
    choice.kind = DataSetChoice::Kind::none;
  } else if (u.starts_with("DDB:")) {
    choice.kind = DataSetChoice::Kind::dataSets;
    choice.numbers = numberList(text.substr(4), option, text);
  } else if (u.starts_with("REF:")) {
    choice.kind = DataSetChoice::Kind::reference;
    choice.text = u.substr(4);
    if (choice.text.find_first_not_of(' ') == std::string::npos) {
      throw RetrieveError(option + " " + shown(text) + ": ref: needs a part of the reference text");
    }
  } else if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    choice.kind = DataSetChoice::Kind::rows;
    choice.numbers = numberList(text, option, text);
  } else {
    throw RetrieveError(option + " must be all, none, ROW,ROW,..., ddb:N,N,... or ref:TEXT, not " + shown(text));
  }
  return choice;
}

/// A value that may begin with a databank and "=" ("LLE=20:80C"): the databank's menu code, or 0 when the
/// value is for every databank, and the rest.
std::pair<std::int64_t, std::string_view> forDatabank(std::string_view value) {
  const std::size_t eq = value.find('=');
  if (eq == std::string_view::npos) return {0, value};
  const std::int64_t code = bankCodeOf(value.substr(0, eq));
  if (code == 0) throw RetrieveError(shown(value.substr(0, eq)) + " is not a databank (VLE, LLE, HE, ACT, GLE, CPE)");
  return {code, value.substr(eq + 1)};
}

template <typename T>
void setForDatabank(std::array<std::optional<T>, 7>& perBank, std::int64_t code, T value, const std::string& option) {
  auto& slot = perBank[static_cast<std::size_t>(code)];
  if (slot) {
    throw RetrieveError(option + " is given twice" + (code == 0 ? std::string() : " for " + bankName(code)));
  }
  slot = std::move(value);
}

struct Command {
  RetrieveAnswers answers;
  std::vector<std::string> components;
  std::string directory;
  std::string drsFile;
  bool quiet = false;
  bool help = false;
};

Command parseCommand(std::span<const std::string_view> args) {
  Command c;
  bool databankGiven = false;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      c.components.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    std::string option(arg);
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
        option = std::string(arg.substr(0, eq));
        inlineValue = arg.substr(eq + 1);
      }
    }
    auto flag = [&]() {
      if (inlineValue) throw RetrieveError(option + " takes no value");
    };
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw RetrieveError(option + " needs a value");
      return args[++i];
    };
    if (option == "--help" || option == "-h") {
      flag();
      c.help = true;
    } else if (option == "--databank") {
      if (databankGiven) throw RetrieveError("--databank is given twice");
      databankGiven = true;
      const std::string_view list = value();
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == list.npos ? list.npos : comma - start);
        const std::int64_t code = bankCodeOf(name);
        if (code == 0) {
          throw RetrieveError("--databank: " + shown(name) + " is not a databank (VLE, LLE, HE, ACT, GLE, CPE)");
        }
        if (std::find(c.answers.databanks.begin(), c.answers.databanks.end(), code) != c.answers.databanks.end()) {
          throw RetrieveError("--databank names " + bankName(code) + " twice");
        }
        c.answers.databanks.push_back(code);
        if (comma == list.npos) break;
        start = comma + 1;
      }
    } else if (option == "--binary" || option == "--multi") {
      std::optional<bool>& target = option == "--binary" ? c.answers.binary : c.answers.multiComponent;
      if (target) throw RetrieveError(option + " is given twice");
      target = yesOrNo(value(), option);
    } else if (option == "--temperature" || option == "--pressure") {
      const bool pressure = option == "--pressure";
      const auto [code, range] = forDatabank(value());
      setForDatabank(pressure ? c.answers.pressure : c.answers.temperature, code, parseRange(range, pressure, option),
                     option);
    } else if (option == "--select") {
      const auto [code, spec] = forDatabank(value());
      setForDatabank(c.answers.select, code, parseChoice(spec, option), option);
    } else if (option == "--model") {
      const std::string_view v = value();
      const std::string model = upper(v);
      if (model != "WILSON" && model != "NRTL" && model != "UNIQUAC") {
        throw RetrieveError("--model must be WILSON, NRTL or UNIQUAC, not " + shown(v));
      }
      if (std::find(c.answers.models.begin(), c.answers.models.end(), model) != c.answers.models.end()) {
        throw RetrieveError("--model " + model + " is given twice");
      }
      c.answers.models.push_back(model);
    } else if (option == "--case") {
      flag();
      c.answers.caseParagraphs = true;
    } else if (option == "--quiet") {
      flag();
      c.quiet = true;
    } else if (option == "-C") {
      if (!c.directory.empty()) throw RetrieveError("-C is given twice");
      c.directory = std::string(value());
      if (c.directory.empty()) throw RetrieveError("-C needs a directory");
    } else if (option == "-o") {
      if (!c.drsFile.empty()) throw RetrieveError("-o is given twice");
      c.drsFile = std::string(value());
      if (c.drsFile.empty()) throw RetrieveError("-o needs a file name");
    } else {
      throw RetrieveError("unknown option " + shown(arg) + " (see tavril retrieve --help)");
    }
  }
  if (c.help) return c;
  if (!databankGiven) throw RetrieveError("--databank is missing: name the databanks to search, e.g. --databank VLE,LLE");
  for (std::int64_t code = 1; code <= 6; ++code) {
    const bool searched = std::find(c.answers.databanks.begin(), c.answers.databanks.end(), code) !=
                          c.answers.databanks.end();
    const auto b = static_cast<std::size_t>(code);
    if (!searched && (c.answers.temperature[b] || c.answers.pressure[b] || c.answers.select[b])) {
      throw RetrieveError("an option is given for " + bankName(code) + ", which --databank does not search");
    }
  }
  if (c.components.size() < 2) throw RetrieveError("at least two components are needed");
  if (c.components.size() > static_cast<std::size_t>(ComponentTable::kMaxSlots)) {
    throw RetrieveError("no more than 98 components can be selected");
  }
  return c;
}

/// The name of a component list entry as a message shows it: its alias without trailing blanks.
std::string aliasOf(const Session& s, std::int64_t entry) {
  std::string alias(s.componentList.alias[static_cast<std::size_t>(entry)]);
  while (!alias.empty() && alias.back() == ' ') alias.pop_back();
  return alias;
}

/// Looks a component named on the command line up as the component entry does: with a way named
/// ("alias:", "name:", "ddb:", "cas:", "formula:"), that way; a number, by DDB number; else by alias,
/// name, CAS number and formula, which must together name one component.
PlannedComponent planComponent(const Session& s, const std::string& argument, std::int64_t& entry) {
  static const std::array<std::string, 6> kPrefixes{"", "ALIAS:", "NAME:", "DDB:", "CAS:", "FORMULA:"};
  std::string text = argument;
  std::vector<std::int64_t> ways{1, 2, 4, 5};
  for (std::size_t way = 1; way < kPrefixes.size(); ++way) {
    if (upper(argument).starts_with(kPrefixes[way])) {
      text = argument.substr(kPrefixes[way].size());
      ways = {static_cast<std::int64_t>(way)};
    }
  }
  if (ways.size() > 1 && text.find_first_not_of("0123456789 ") == std::string::npos &&
      text.find_first_not_of(' ') != std::string::npos) {
    ways = {3};
  }
  using Outcome = ComponentLookup::Outcome;
  std::vector<std::int64_t> matched;  // distinct entries, in the order found
  std::optional<PlannedComponent> plan;
  std::int64_t tooMany = 0;
  for (std::int64_t way : ways) {
    const ComponentLookup found = lookUpComponent(s, way, text);
    switch (found.outcome) {
      case Outcome::blank: throw RetrieveError("an empty component is named");
      case Outcome::misplacedWildcard:
        throw RetrieveError("component " + shown(argument) + ": wildcards (\"?\") can appear only at beginning and end");
      case Outcome::notInteger: throw RetrieveError("component " + shown(argument) + " is not a valid DDB number");
      case Outcome::outOfRange:
        throw RetrieveError("component " + shown(argument) + ": DDB number out of range, the range is 1 to " +
                            std::to_string(s.ddbComponentCount));
      case Outcome::noMatch: break;
      case Outcome::tooMany: tooMany = std::max(tooMany, found.matches.count); break;
      case Outcome::chosen:
        if (std::find(matched.begin(), matched.end(), found.entry) == matched.end()) matched.push_back(found.entry);
        if (!plan) plan = PlannedComponent{way, text};
        break;
      case Outcome::several:
        for (std::int64_t e : found.matches.list) {
          if (std::find(matched.begin(), matched.end(), e) == matched.end()) matched.push_back(e);
        }
        break;
    }
  }
  if (tooMany > 0) {
    throw RetrieveError("component " + shown(argument) + " matches " + std::to_string(tooMany) + " components");
  }
  if (matched.empty()) throw RetrieveError("component " + shown(argument) + " matches no component");
  if (matched.size() > 1 || !plan) {
    std::string names;
    for (std::size_t i = 0; i < matched.size() && i < 6; ++i) names += (i == 0 ? "" : ", ") + aliasOf(s, matched[i]);
    if (matched.size() > 6) names += ", ...";
    throw RetrieveError("component " + shown(argument) + " matches " + std::to_string(matched.size()) +
                        " components: " + names);
  }
  entry = matched.front();
  return *plan;
}

/// The components looked up in the databank's component list, before the session starts; nothing is
/// written.
std::vector<PlannedComponent> planComponents(Session& s, const std::vector<std::string>& arguments) {
  readNameFile(s);
  RDPCN(s.files, s.componentList, s.console);
  OPNBNK(s.files, s.bankCode, kUseStartup);
  s.ddbComponentCount = readComponentCount(s);
  std::vector<PlannedComponent> plans;
  std::vector<std::int64_t> entries;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::int64_t entry = 0;
    plans.push_back(planComponent(s, arguments[i], entry));
    const auto same = std::find(entries.begin(), entries.end(), entry);
    if (same != entries.end()) {
      throw RetrieveError("component " + shown(arguments[i]) + " is " + aliasOf(s, entry) + ", as " +
                          shown(arguments[static_cast<std::size_t>(same - entries.begin())]) + " is");
    }
    entries.push_back(entry);
  }
  return plans;
}

void writeError(std::ostream& err, const std::string& message) {
  static const Layout kLine("'tavril retrieve: ',A");
  err << kLine.format({message});
  err.flush();
}

}  // namespace

std::string printableArgument(std::string_view arg) {
  std::string text(arg);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return text;
}

void writeRetrieveUsage(std::ostream& out) {
  static const std::vector<std::string> kLines{
      "Usage: tavril retrieve COMPONENT... --databank BANK[,BANK...] [options]",
      "",
      "Runs one session without the dialogue: every question is answered from the",
      "options as it is asked, and the console, the DRS input file and the log file",
      "are those of the dialogue given the same answers (tavril < tavril.log replays",
      "it). A DRS input file is written only by a run that ends well.",
      "",
      "  COMPONENT        a component as the selection dialogue takes it: a DDB",
      "                   number, or an alias, name, CAS number or formula, with \"?\"",
      "                   wildcards at either end; it must name one component.",
      "                   alias:, name:, ddb:, cas: or formula: names the way.",
      "                   e.g. ETHANOL 1 CO2 67-64-1 name:TOLUENE N-?",
      "  --databank LIST  the databanks to search, in order: VLE, LLE, HE, ACT,",
      "                   GLE, CPE            e.g. --databank VLE,LLE",
      "  --binary yes|no  search binary data sets (default yes)",
      "                                       e.g. --binary no",
      "  --multi yes|no   search multi-component data sets (default yes)",
      "                                       e.g. --multi no",
      "  --temperature [BANK=]MIN:MAX",
      "                   temperature bounds with a unit (C, K, F; default C);",
      "                   either end may be left open",
      "                                       e.g. --temperature 20:80C",
      "  --pressure [BANK=]MIN:MAX",
      "                   pressure bounds with a unit (mmHg, torr, Pa, kPa, MPa,",
      "                   bar, mbar, atm, psi; default mmHg)",
      "                                       e.g. --pressure :101.325kPa",
      "  --select [BANK=]all|none|ROW,ROW,...|ddb:N,N,...|ref:TEXT",
      "                   the data sets written: all (default), none, rows as the",
      "                   listing numbers them, data-set numbers (stable when the",
      "                   databank grows), or a part of the reference text",
      "                                       e.g. --select ddb:12,40",
      "  --model WILSON|NRTL|UNIQUAC",
      "                   a model of the PARAMETERS paragraph (repeatable, in",
      "                   order); without it no PARAMETERS paragraph",
      "                                       e.g. --model NRTL --model WILSON",
      "  --case           write the CASE paragraphs (without it: not)",
      "  -C DIR           run in the databank directory DIR (its TAVRIL.NAM); a",
      "                   relative -o then names a file in DIR",
      "                                       e.g. -C build/demo",
      "  -o DRSFILE       the DRS input file to write, in place of the name file's",
      "                   line 6              e.g. -o ethanol-water.inp",
      "  --quiet          print only the summaries",
      "  --help           print this text and exit",
      "",
      "BANK= gives a bound or a choice to one databank (e.g. --select LLE=none);",
      "without it, it holds for every databank searched. Every other question",
      "takes the dialogue's default.",
      "",
      "Example:",
      "  tavril retrieve ETHANOL WATER --databank VLE --temperature 20:80C \\",
      "      --model NRTL --case -C build/demo -o ethanol-water.inp",
  };
  std::string layout;
  for (const std::string& line : kLines) {
    std::string quoted;
    for (char c : line) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    layout += (layout.empty() ? "'" : ",/,'") + quoted + "'";
  }
  static const Layout kUsage(layout);
  out << kUsage.format();
}

int runRetrieve(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  Command command;
  try {
    command = parseCommand(args);
  } catch (const RetrieveError& e) {
    writeError(err, e.what());
    return 1;
  }
  if (command.help) {
    writeRetrieveUsage(out);
    out.flush();
    if (!out) {
      writeError(err, "standard output cannot be written");
      return 1;
    }
    return 0;
  }
  if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) {
    writeError(err, "cannot change to directory " + shown(command.directory) + " (" + upperErrorText(errno) + ")");
    return 1;
  }
  // The session reads nothing from console input: every answer comes from the answerer.
  std::istringstream noInput;
  auto session = std::make_unique<Session>(noInput, out);
  session->drsFileOverride = command.drsFile;
  try {
    command.answers.components = planComponents(*session, command.components);
  } catch (const RetrieveError& e) {
    writeError(err, e.what());
    return 1;
  } catch (const RunEnd& e) {
    std::string message = e.what();
    if (message.starts_with(" ERROR: ")) message.erase(0, 8);
    writeError(err, message.empty() ? std::string("the databank cannot be read") : message);
    return 1;
  }
  RetrieveAnswerer answerer(std::move(command.answers));
  session->console.setAnswerer(&answerer);
  session->console.showOnlySummaries(command.quiet);
  const int status = runWholeSession(*session, true);
  if (!out) {
    writeError(err, "standard output cannot be written");
    return 1;
  }
  // A data set chosen by number that no listing showed (not in the databank, or outside the bounds) is
  // not in the file: the run says so, as a warning.
  if (status == 0) {
    for (const auto& [code, numbers] : answerer.unlistedDataSets()) {
      std::string list;
      for (std::int64_t n : numbers) list += (list.empty() ? "" : ", ") + std::to_string(n);
      writeError(err, "warning: " + std::string(numbers.size() == 1 ? "data set " : "data sets ") + list +
                          (code == 0 ? std::string() : " of " + bankName(code)) + " chosen with --select ddb: " +
                          (numbers.size() == 1 ? "was" : "were") + " not listed");
    }
  }
  return status;
}

}  // namespace tavril
