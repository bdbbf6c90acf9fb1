/*
 * Turns parsed ThermoML files into data sets of the databanks. Each block becomes a Table whose
 * columns carry a Role and a Phase, and blocks that give different properties over the same
 * variables are joined before anything is mapped. Importer::table() then picks the mapping (VLE,
 * LLE, HE, CPE, ACT or GLE), which splits the rows into Planned sets and hands them to add() for
 * component numbers, reference and note. What cannot be mapped is thrown as a Refusal and becomes
 * a message, so other tables still go in. One Importer serves a whole run: file() once per file,
 * then finish() last, because it moves the result out.
 */
#include "import.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "source_text.h"

namespace bank {

namespace tml = thermoml;
using tml::Place;

// Gives printable ASCII only: other scripts are transliterated or become '?', control characters
// become spaces, runs of spaces shrink to one and the ends are trimmed. Names, keys and stored
// texts pass through here, so two spellings that differ only in spacing compare equal afterwards.
std::string asciiText(std::string_view utf8) {
  std::string raw;
  bool plain = true;
  // The loop variable is unsigned on purpose: with a signed char, bytes from 0x80 up would be
  // negative and pass the test as plain ASCII.
  for (unsigned char c : utf8) plain = plain && c < 0x80;
  if (plain) {
    raw.assign(utf8);
  } else {
    // Transliteration follows the character classes of a UTF-8 locale, set for this thread only while
    // converting (the C locale would give '?' for every accented letter).
    locale_t utf = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // When newlocale fails, nothing is switched and `before` stays null; the same test on `utf`
    // further down then skips the restore.
    const locale_t before = utf != nullptr ? uselocale(utf) : static_cast<locale_t>(nullptr);
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      for (unsigned char c : utf8) raw.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    } else {
      std::string in(utf8);
      // Transliteration can lengthen text (one character may become several letters), hence four
      // output bytes per input byte and a small reserve for very short input.
      std::string out(in.size() * 4 + 16, '\0');
      char* ip = in.data();
      std::size_t il = in.size();
      char* op = out.data();
      std::size_t ol = out.size();
      while (il > 0) {
        // iconv moves ip, il, op and ol past whatever it has converted even when it fails, so the
        // next round resumes exactly at the offending byte. Any result but -1 means the whole
        // input is consumed.
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1)) break;
        // With no room left, what has been converted so far is kept and the rest is dropped; going
        // on would write past the end of `out`.
        if (errno == E2BIG || ol == 0) break;
        // A byte that starts no character (or a character cut off at the end): one '?'.
        *op++ = '?';
        --ol;
        ++ip;
        --il;
      }
      // `ol` counts the unused bytes, so this cuts the buffer to what was written.
      out.resize(out.size() - ol);
      raw = out;
      iconv_close(cd);
    }
    // The thread's former locale must be back in place before `utf` is freed, since a locale in
    // use must not be released.
    if (utf != nullptr) {
      uselocale(before);
      freelocale(utf);
    }
  }
  std::string text;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up become '?', control characters and 0x7f become a space, so a tab or line
    // break in the source cannot split a record.
    const char put = (u < 0x20 || u >= 0x7f) ? (u >= 0x80 ? '?' : ' ') : c;
    // Drops a space at the start or after another space: "  a \t b" comes out as "a b".
    if (put == ' ' && (text.empty() || text.back() == ' ')) continue;
    text.push_back(put);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {

// Changes a to z only, without the C library, so the result does not depend on the locale.
std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The shortest text that reads back as exactly the same double. identity() and join() use it as a
// key, so a fixed number of digits here would merge rows whose values differ slightly.
std::string number(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

/// The value rounded to 15 significant digits: what a unit conversion adds beyond them is arithmetic
/// noise (372.45 K is 99.30000000000001 degC in binary).
double tidy(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  // Starts as `v`, because from_chars leaves its target alone when it cannot parse; the caller
  // then gets the unrounded value back.
  double out = v;
  std::from_chars(buf, r.ptr, out);
  return out;
}

/// A data block, or part of one, that cannot go into a databank: why, and the line to name.
struct Refusal {
  std::string why;
  // 0 means no line of its own; refuse() then names the line of the table's first block.
  int line = 0;
};

// What a column means to the mappings. describe() assigns it once, and later code selects columns
// by role and not by name, so a newly supported quantity starts with a role here and a case there.
// Properties left as `other` end up in the message about kinds no databank holds.
enum class Role {
  temperature,
  pressure,
  partialPressure,
  composition,  // mole or mass fraction
  unresolved,   // a composition in a form that does not give mole fractions
  henry,
  amountRatio,
  gamma,
  excessEnthalpy,
  excessHeatCapacity,
  other
};

// `none` means the file gives no phase, which vle() and excess() read as the liquid for
// constraints and variables; `other` means a phase is given but is not one the databanks know.
enum class Phase { none, liquid, gas, liquid1, liquid2, liquid3, other };

// The match is exact, including case; any unlisted wording becomes Phase::other and not an error.
Phase phaseOf(const std::string& t) {
  if (t.empty()) return Phase::none;
  if (t == "Liquid") return Phase::liquid;
  if (t == "Gas") return Phase::gas;
  if (t == "Liquid mixture 1") return Phase::liquid1;
  if (t == "Liquid mixture 2") return Phase::liquid2;
  if (t == "Liquid mixture 3") return Phase::liquid3;
  return Phase::other;
}

/// The liquid phase slot (1 to 3) of an LLE phase, 0 for any other phase.
int liquidSlot(Phase p) {
  switch (p) {
    case Phase::liquid1: return 1;
    case Phase::liquid2: return 2;
    case Phase::liquid3: return 3;
    // A plain Liquid lands here as well, so a Liquid and Gas block does not count towards the two
    // liquid phases table() asks for before it calls lle().
    default: return 0;
  }
}

/// One quantity of a table: where the file puts it and what it means here.
struct Column {
  Role role = Role::other;
  Place place = Place::constraint;
  int block = 0;  // block position in the file
  std::int64_t number = 0;
  // Index into the file's compounds, -1 when the quantity belongs to none, as with a temperature.
  int compound = -1;
  Phase phase = Phase::none;
  // True for a mass fraction. Its role is still `composition`, so composition() has to look at
  // this flag to know when to convert.
  bool mass = false;
  std::string name, unit, phaseText;
  // Copied for every quantity but read only where `place` is constraint; for variables and
  // properties the values are in the rows.
  double constant = 0;
  int line = 0;
};

// Takes what follows the last ", ", so commas inside the name do no harm: "Excess molar enthalpy
// (molar enthalpy of mixing), kJ/mol" gives "kJ/mol" and "Mole fraction" gives an empty unit.
std::string unitOf(const std::string& name) {
  const std::size_t p = name.rfind(", ");
  return p == std::string::npos ? std::string() : name.substr(p + 2);
}

// Classifies a quantity by its property group and then its full name. The unit is part of that
// name, so a role also fixes the unit: a temperature column is in K and a pressure column in kPa,
// which the range checks further down rely on.
Column describe(const tml::Quantity& q, int block) {
  Column c;
  c.place = q.place;
  c.block = block;
  c.number = q.number;
  c.compound = q.compound;
  c.name = q.name;
  c.unit = unitOf(q.name);
  c.constant = q.value;
  c.line = q.line;
  // Only the first listed phase counts; a quantity without one keeps Phase::none and an empty
  // text.
  if (!q.phases.empty()) {
    c.phaseText = q.phases.front();
    c.phase = phaseOf(c.phaseText);
  }
  const std::string& g = q.group;
  const std::string& n = q.name;
  // Has a side effect: it sets c.mass for mass fractions. Other forms of composition become
  // `unresolved`, which gets its own refusal in table().
  const auto fraction = [&] {
    if (n == "Mole fraction") return Role::composition;
    if (n == "Mass fraction") {
      c.mass = true;
      return Role::composition;
    }
    return Role::unresolved;
  };
  if (g == "eTemperature") {
    c.role = n == "Temperature, K" ? Role::temperature : Role::other;
  } else if (g == "ePressure") {
    c.role = n == "Pressure, kPa" ? Role::pressure : n == "Partial pressure, kPa" ? Role::partialPressure : Role::other;
  } else if (g == "eComponentComposition" || g == "eSolventComposition") {
    c.role = fraction();
  } else if (g == "VaporPBoilingTAzeotropTandP") {
    // Vapour pressures and boiling temperatures take the plain pressure and temperature roles.
    // Being properties, they also tell vle() which of the two was measured and therefore which one
    // was held fixed.
    c.role = n == "Vapor or sublimation pressure, kPa"     ? Role::pressure
             : n == "Boiling temperature at pressure P, K" ? Role::temperature
                                                           : Role::other;
  } else if (g == "CompositionAtPhaseEquilibrium") {
    if (n == "Henry's Law constant (mole fraction scale), kPa") c.role = Role::henry;
    else if (n == "Amount ratio of solute to solvent") c.role = Role::amountRatio;
    else if (n == "Partial pressure, kPa") c.role = Role::partialPressure;
    else c.role = fraction();
  } else if (g == "PhaseTransition") {
    c.role = n == "Liquid-liquid equilibrium temperature, K" ? Role::temperature : Role::other;
  } else if (g == "ActivityFugacityOsmoticProp") {
    c.role = n == "Activity coefficient" ? Role::gamma : Role::other;
  } else if (g == "ExcessPartialApparentEnergyProp") {
    c.role = n == "Excess molar enthalpy (molar enthalpy of mixing), kJ/mol" ? Role::excessEnthalpy
             : n == "Excess molar heat capacity, J/K/mol"                    ? Role::excessHeatCapacity
                                                                             : Role::other;
  }
  return c;
}

/// A column's identity for joining blocks: what it is, of which compound, in which phase (and, for a
/// constraint, its value).
std::string identity(const Column& c) {
  std::string id = std::string(tml::placeWord(c.place)) + "|" + c.name + "|" + std::to_string(c.compound) + "|" + c.phaseText;
  // The value joins the key so that blocks at different fixed conditions stay apart: a constraint
  // at 298.15 ends in "|298.15" and cannot equal one that ends in "|308.15". Variables and
  // properties change from row to row and are matched without values.
  if (c.place == Place::constraint) id += "|" + number(c.constant);
  return id;
}

/// The quantities and rows of one block, or of several blocks joined on their variables.
struct Table {
  std::vector<int> blocks;  // indexes into File::blocks
  std::vector<int> components;
  // As the file words them; table() turns them into Phase values and quotes them in refusals.
  std::vector<std::string> phases;
  std::vector<Column> columns;
  // Each row has one entry per column, in the order of `columns`, empty where the file gives no
  // value. `lines` runs parallel to it, so whoever adds a row must add to both.
  std::vector<std::vector<std::optional<double>>> rows;
  std::vector<int> lines;
  int limits = 0;  // property values given only as a limit, not kept
};

// Builds columns and rows in one order: constraints, variables, properties. It relies on a Row
// holding one entry for each variable and property of its block; otherwise values would sit under
// the wrong column.
Table tableOf(const tml::Block& b, int index) {
  Table t;
  t.blocks = {index};
  t.components = b.components;
  t.phases = b.phases;
  for (const auto* list : {&b.constraints, &b.variables, &b.properties}) {
    for (const tml::Quantity& q : *list) t.columns.push_back(describe(q, b.position));
  }
  for (const tml::Row& r : b.rows) {
    std::vector<std::optional<double>> v;
    // Constraints are repeated in every row, so the mappings read a fixed temperature and a
    // varying one in the same way.
    for (const tml::Quantity& q : b.constraints) v.emplace_back(q.value);
    v.insert(v.end(), r.variables.begin(), r.variables.end());
    v.insert(v.end(), r.properties.begin(), r.properties.end());
    t.rows.push_back(std::move(v));
    t.lines.push_back(r.line);
    t.limits += static_cast<int>(std::count(r.limit.begin(), r.limit.end(), true));
  }
  return t;
}

/// Blocks whose properties are all parts of an equilibrium data set (temperatures, pressures,
/// compositions) may be one data set spread over several blocks.
bool joinable(const Table& t) {
  bool any = false;
  for (const Column& c : t.columns) {
    if (c.place != Place::property) continue;
    any = true;
    if (c.role != Role::temperature && c.role != Role::pressure && c.role != Role::partialPressure &&
        c.role != Role::composition) {
      return false;
    }
  }
  // Without any property there is nothing to add to another block, and pure-component blocks are
  // never joined.
  return any && t.components.size() >= 2;
}

// A multiset, so the comparison ignores the order of the columns but still notices when one block
// has a quantity twice and the other once.
std::multiset<std::string> identities(const Table& t, Place place) {
  std::multiset<std::string> ids;
  for (const Column& c : t.columns) {
    if (c.place == place) ids.insert(identity(c));
  }
  return ids;
}

// Two tables fit when they share components, phases, constraints with their values, and variables,
// while their properties do not overlap. join() depends on these checks: it looks up b's variables
// in a without testing whether they exist.
bool canJoin(const Table& a, const Table& b) {
  if (!joinable(a) || !joinable(b)) return false;
  if (std::set<int>(a.components.begin(), a.components.end()) != std::set<int>(b.components.begin(), b.components.end())) {
    return false;
  }
  if (std::set<std::string>(a.phases.begin(), a.phases.end()) != std::set<std::string>(b.phases.begin(), b.phases.end())) {
    return false;
  }
  if (identities(a, Place::constraint) != identities(b, Place::constraint)) return false;
  if (identities(a, Place::variable) != identities(b, Place::variable)) return false;
  // No quantity twice: the composition of one component in one phase, or a temperature or pressure,
  // is given by one block only (in whatever form).
  const auto slots = [](const Table& t) {
    std::multiset<std::string> s;
    for (const Column& c : t.columns) {
      // The key uses the role and not the name, so a mole fraction in one block and a mass
      // fraction of the same compound and phase in the other collide and keep the blocks apart.
      if (c.place == Place::property) s.insert(std::to_string(static_cast<int>(c.role)) + "|" + std::to_string(c.compound) + "|" + c.phaseText);
    }
    return s;
  };
  const auto sa = slots(a), sb = slots(b);
  for (const std::string& id : sb) {
    if (sa.count(id)) return false;
  }
  return true;
}

/// Adds the properties of `b` to `a`, row by row: rows with the same variable values belong together
/// (the k-th row of a set of values in one block with the k-th row of the same values in the other).
void join(Table& a, const Table& b) {
  // Expects canJoin(a, b) to have said yes. Columns and rows of `a` keep their positions; new
  // columns and partnerless rows go at the end.
  std::vector<std::size_t> aVars;
  std::map<std::string, std::size_t> aVarById;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    if (a.columns[i].place == Place::variable) {
      aVars.push_back(i);
      aVarById[identity(a.columns[i])] = i;
    }
  }
  const auto keyOf = [](const std::vector<std::optional<double>>& row, const std::vector<std::size_t>& cols) {
    std::string key;
    // A row's variable values as text, such as "0.25;298.15;", with "-" for a missing one. Both
    // tables must pass their columns in the same order for keys to be comparable.
    for (std::size_t c : cols) key += (row[c] ? number(*row[c]) : std::string("-")) + ";";
    return key;
  };
  std::map<std::string, std::vector<std::size_t>> aRows;
  for (std::size_t r = 0; r < a.rows.size(); ++r) aRows[keyOf(a.rows[r], aVars)].push_back(r);
  // The columns of b in the order of a's variables, for b's keys.
  std::vector<std::size_t> bVars(aVars.size());
  std::vector<std::size_t> bProps;
  for (std::size_t i = 0; i < b.columns.size(); ++i) {
    const Column& c = b.columns[i];
    if (c.place == Place::variable) {
      // at() finds the column because canJoin() demanded equal variable identities; for any other
      // pair it would throw.
      const std::size_t at = aVarById.at(identity(c));
      // Files b's column under the position that the same variable has in `aVars`, so that keyOf()
      // lists b's values in a's order even if the blocks name them in different orders.
      bVars[static_cast<std::size_t>(std::find(aVars.begin(), aVars.end(), at) - aVars.begin())] = i;
    } else if (c.place == Place::property) {
      bProps.push_back(i);
    }
  }
  // The column where b's properties begin; its k-th property is then at first + k in each row of
  // the joined table.
  const std::size_t first = a.columns.size();
  for (std::size_t i : bProps) a.columns.push_back(b.columns[i]);
  // Widens the existing rows with empty entries, so that a row of `a` without a partner in `b`
  // simply lacks those values.
  for (auto& row : a.rows) row.resize(a.columns.size());
  std::map<std::string, std::size_t> seen;
  for (std::size_t r = 0; r < b.rows.size(); ++r) {
    const std::string key = keyOf(b.rows[r], bVars);
    // Counts repeats of one key. If both blocks have x = 0.5 twice, b's first such row goes to a's
    // first and its second to a's second; a third would become a row of its own.
    const std::size_t occurrence = seen[key]++;
    const auto it = aRows.find(key);
    std::size_t target;
    if (it != aRows.end() && occurrence < it->second.size()) {
      target = it->second[occurrence];
    } else {
      // A row of b without a partner: its constraints and variables, and b's values.
      std::vector<std::optional<double>> row(a.columns.size());
      for (std::size_t i = 0; i < first; ++i) {
        const Column& c = a.columns[i];
        // canJoin() has checked that the constraints of both blocks have equal values, so a's
        // constants also hold for b's row.
        if (c.place == Place::constraint) row[i] = c.constant;
      }
      for (std::size_t k = 0; k < aVars.size(); ++k) row[aVars[k]] = b.rows[r][bVars[k]];
      // `aRows` is left as it was: it must list only a's original rows, or the occurrence count of
      // later repeats would point at rows that came from b.
      a.rows.push_back(std::move(row));
      a.lines.push_back(b.lines[r]);
      target = a.rows.size() - 1;
    }
    for (std::size_t k = 0; k < bProps.size(); ++k) a.rows[target][first + k] = b.rows[r][bProps[k]];
  }
  // Appended behind a's own blocks, so blocks.front() stays the first one in the file; lineOf()
  // uses it for messages.
  a.blocks.insert(a.blocks.end(), b.blocks.begin(), b.blocks.end());
  a.limits += b.limits;
}

/// A data set made from a table, before its compounds have DDB numbers.
struct Planned {
  BankId bank = BankId::vle;
  DataSet set;
  std::vector<int> compounds;  // in the data set's order
  // add() lists these in the note as the source of the stored values and names the other columns
  // that have a value as not kept.
  std::vector<std::size_t> columns;  // the table's columns it took values from
  std::vector<std::size_t> rows;     // the table's rows it holds
  std::string what;            // kind and size, for the message
  std::string stored;          // what the stored values are, for the note
};

/// Isothermal and isobaric VLE kind codes by what the points carry.
std::int64_t vleKind(bool isothermal, bool x, bool y, bool value) {
  // `value` is the measured partner of the fixed quantity: the pressure when isothermal, the
  // temperature when isobaric. At fixed T, x with P gives 3, y with P gives 7, and x with y gives
  // 1, or 5 without P. 0 means too little for any kind. Kind 9, with both varying, is set by
  // vleGroup().
  if (isothermal) {
    if (x && y) return value ? 1 : 5;
    if (x && value) return 3;
    if (y && value) return 7;
    return 0;
  }
  if (x && y) return value ? 2 : 6;
  if (x && value) return 4;
  if (y && value) return 8;
  return 0;
}

// Keeps a growing copy of the source. New components, journals, references and data sets go into
// that copy and also into the `new...` lists, so that later look-ups find them and the caller can
// tell the additions from the base. The two must be filled together.
class Importer {
 public:
  // `base` is copied and stays unchanged; `units` is kept by reference and must outlive the
  // importer.
  Importer(const Source& base, const Units& units) : units_(units) { result_.source = base; }

  void file(const tml::File& f) {
    file_ = &f;
    // These caches are keyed by compound index or databank within one file. Left over from the
    // previous file they would give its components and references to this one.
    ddbOf_.clear();
    notHeld_.clear();
    references_.clear();
    journal_.reset();
    std::vector<Table> tables;
    for (std::size_t i = 0; i < f.blocks.size(); ++i) {
      Table t = tableOf(f.blocks[i], static_cast<int>(i));
      bool joined = false;
      for (Table& open : tables) {
        // The first open table that fits takes the block. Mapping waits until all blocks are read,
        // because a later block may still supply the missing composition or pressure.
        if (canJoin(open, t)) {
          join(open, t);
          joined = true;
          break;
        }
      }
      if (!joined) tables.push_back(std::move(t));
    }
    for (const Table& t : tables) table(t);
    // Gathered over the whole file, so that a kind found in many blocks gives one message with all
    // their numbers.
    for (const auto& [kind, blocks] : notHeld_) {
      say(f.name + ": " + kind + " not imported (no databank holds it): " + blockList(blocks));
    }
  }

  ImportResult finish() {
    // A set, so that a component used by many data sets is named once, in ascending order of its
    // number.
    std::set<std::int64_t> used;
    for (BankId id : kAllBanks) {
      for (const DataSet& d : result_.newDatasets[static_cast<int>(id)]) used.insert(d.components.begin(), d.components.end());
    }
    std::string missing;
    for (std::int64_t ddb : used) {
      const Component* c = component(ddb);
      // A zero first constant is read as having no vapour-pressure constants.
      if (c != nullptr && c->set1.a == 0) missing += (missing.empty() ? "" : ", ") + std::to_string(ddb) + " " + c->alias;
    }
    if (!missing.empty()) say("components without vapour-pressure constants: " + missing);
    // Leaves result_ moved from, so nothing may be imported afterwards.
    return std::move(result_);
  }

 private:
  void say(std::string line) { result_.messages.push_back(std::move(line)); }

  static std::string blockList(const std::vector<int>& blocks) {
    std::string s = blocks.size() == 1 ? "block " : "blocks ";
    for (std::size_t i = 0; i < blocks.size(); ++i) s += (i ? ", " : "") + std::to_string(blocks[i]);
    return s;
  }
  std::string blocksOf(const Table& t) const {
    std::vector<int> b;
    // t.blocks holds indexes into the file's list, while readers need the block's own position,
    // hence the translation.
    for (int i : t.blocks) b.push_back(file_->blocks[static_cast<std::size_t>(i)].position);
    return blockList(b);
  }
  int lineOf(const Table& t) const { return file_->blocks[static_cast<std::size_t>(t.blocks.front())].line; }
  // `rows` is how many rows the refusal concerns. With 2 of 10 the text is "2 of its rows are not
  // imported"; with 0 or all of them it speaks of the block as a whole.
  void refuse(const Table& t, const Refusal& r, std::size_t rows) {
    const std::string part = rows < t.rows.size() && rows > 0
                                 ? ": " + std::to_string(rows) + " of its rows " + (rows == 1 ? "is" : "are")
                                 : " is";
    say(file_->name + ":" + std::to_string(r.line > 0 ? r.line : lineOf(t)) + ": " + blocksOf(t) + part +
        " not imported: " + r.why);
  }

  const tml::Compound& compound(int i) const { return file_->compounds[static_cast<std::size_t>(i)]; }
  std::string compoundName(int i) const { return i < 0 ? std::string("no compound") : asciiText(compound(i).displayName()); }

  // The pointer goes into a vector, so it is good only until the next component is added; ddbOf()
  // may do that.
  Component* component(std::int64_t ddb) {
    for (Component& c : result_.source.components) {
      if (c.ddb == ddb) return &c;
    }
    return nullptr;
  }

  /// The words of a column for notes and messages: its name, compound and phase.
  std::string label(const Column& c) const {
    std::string s = asciiText(c.name);
    if (c.compound >= 0) s += " of " + compoundName(c.compound);
    // The phase is named for compositions only, where it tells apart columns that otherwise read
    // the same.
    if (!c.phaseText.empty() && (c.role == Role::composition || c.role == Role::unresolved)) s += " in " + asciiText(c.phaseText);
    return s;
  }

  // ---- compounds and components

  static std::string key(const std::string& s) { return upper(asciiText(s)); }

  /// The component a compound is: same CAS number, else same standard InChI, else the same name (or
  /// alias) and formula. Retired DDB numbers (negative number column) are never chosen.
  const Component* match(const tml::Compound& c, const char*& how) const {
    const auto& list = result_.source.components;
    // Empty when the file has no CAS number or casText() rejects it; the match then goes on with
    // InChI and names.
    const std::optional<std::string> cas = c.casNumber ? tml::casText(*c.casNumber) : std::nullopt;
    if (cas) {
      for (const Component& k : list) {
        // Each criterion runs over the whole list before the next is tried, so an early entry with
        // the same name cannot win over a later one with the same CAS number. `how` is set only on
        // a match; callers preset it.
        if (k.number >= 0 && k.cas == *cas) {
          how = "same CAS number";
          return &k;
        }
      }
    }
    if (!c.inchi.empty()) {
      for (const Component& k : list) {
        if (k.number >= 0 && !k.inchi.empty() && k.inchi == asciiText(c.inchi)) {
          how = "same standard InChI";
          return &k;
        }
      }
    }
    std::vector<std::string> names;
    for (const std::string& n : c.commonNames) names.push_back(key(n));
    if (!c.iupacName.empty()) names.push_back(key(c.iupacName));
    const std::string formula = key(c.formula);
    for (const Component& k : list) {
      if (k.number < 0) continue;
      const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        // Names that become empty in ASCII must not match, or they would equal components whose
        // name or alias is empty too.
        return !n.empty() && (n == key(k.name) || n == key(k.alias));
      });
      // A formula missing on either side does not stop a match by name; only two differing
      // formulas do.
      const bool formulaFits = formula.empty() || k.formula.empty() || formula == key(k.formula);
      if (named && formulaFits) {
        how = "same name and formula";
        return &k;
      }
    }
    return nullptr;
  }

  /// The molecular weight of a compound, from the component it matches; 0 when none is known.
  double mwOf(int compoundIndex) const {
    const char* how = "";
    const Component* k = match(compound(compoundIndex), how);
    return k != nullptr ? k->mw : 0.0;
  }

  // Aliases hold at most 16 characters and must be unique. If ABCDEFGHIJKLMNOP is taken, the name
  // is cut to make room for the suffix and ABCDEFGHIJKLMN-2 is tried, then -3 and so on.
  std::string uniqueAlias(std::string alias) const {
    const auto taken = [&](const std::string& a) {
      return std::any_of(result_.source.components.begin(), result_.source.components.end(),
                         [&](const Component& k) { return k.alias == a; });
    };
    if (alias.empty()) alias = "COMPOUND";
    if (alias.size() > 16) alias.resize(16);
    if (!taken(alias)) return alias;
    for (int n = 2;; ++n) {
      const std::string suffix = "-" + std::to_string(n);
      std::string a = alias.substr(0, 16 - suffix.size()) + suffix;
      if (!taken(a)) return a;
    }
  }

  /// The DDB number of a compound of the current file: the component it matches, or a new one.
  std::int64_t ddbOf(int i) {
    // Remembered per file, so the message about a compound appears once however many data sets use
    // it.
    const auto known = ddbOf_.find(i);
    if (known != ddbOf_.end()) return known->second;
    const tml::Compound& c = compound(i);
    const std::string shown = file_->name + ": compound " + std::to_string(c.position) + " (" + compoundName(i) + ")";
    const char* how = "";
    if (const Component* k = match(c, how)) {
      say(shown + " is component " + std::to_string(k->ddb) + " " + k->alias + " (" + how + ")");
      return ddbOf_[i] = k->ddb;
    }
    Component n;
    // The maximum runs over all components, retired ones included, so their numbers are not given
    // out again: with 812 as the highest, the new one is 813.
    std::int64_t top = 0;
    for (const Component& k : result_.source.components) top = std::max(top, k.ddb);
    n.ddb = top + 1;
    const std::string name = upper(asciiText(c.displayName()));
    n.name = name.substr(0, 48);
    std::string alias = name;
    std::replace(alias.begin(), alias.end(), ' ', '-');
    n.alias = uniqueAlias(alias);
    const std::string formula = upper(asciiText(c.formula));
    // A formula over 12 characters is left out and not cut, since a shortened one would name
    // another substance; the note carries it in full.
    if (formula.size() <= 12) n.formula = formula;
    std::string note = "from " + asciiText(file_->name) + " compound " + std::to_string(c.position) + ": " + compoundName(i);
    if (c.casNumber) {
      const auto cas = tml::casText(*c.casNumber);
      // Only a CAS number that passes casText() and fits 11 characters is stored. Otherwise the
      // number goes into the note with the reason.
      if (cas && cas->size() <= 11) {
        n.cas = *cas;
      } else {
        note += "; CAS number " + std::to_string(*c.casNumber) + (cas ? " (too long for the component list)" : " (check digit wrong, not kept)");
      }
    }
    if (formula.size() > 12) note += "; formula " + formula + " (too long for the component list)";
    const std::string inchi = asciiText(c.inchi);
    // asciiText() turns control characters into spaces, so an InChI with a space in it is not
    // usable as an identifier and is left out, like one over 2000 characters.
    if (inchi.find(' ') == std::string::npos && inchi.size() <= 2000) n.inchi = inchi;
    n.note = note;
    // Goes into the working source so that match() finds it for later compounds and files, and
    // into newComponents for the caller.
    result_.source.components.push_back(n);
    result_.newComponents.push_back(n);
    say(shown + " is new component " + std::to_string(n.ddb) + " " + n.alias);
    return ddbOf_[i] = n.ddb;
  }

  // ---- journal and reference

  std::int64_t journalNumber() {
    // Finds or creates the journal once per file. The name falls back from the journal to the
    // citation's origin and then to UNPUBLISHED.
    if (journal_) return *journal_;
    const tml::Citation& cit = file_->citation;
    std::string name = upper(asciiText(!cit.journal.empty() ? cit.journal : !cit.origin.empty() ? cit.origin : "UNPUBLISHED"));
    if (name.size() > 70) name.resize(70);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::int64_t top = 0;
    for (const Journal& j : result_.source.journals) {
      // Stored names are compared in upper case and without trailing spaces, as the new name was
      // prepared, so that padding or case does not create a second journal.
      std::string have = upper(j.name);
      while (!have.empty() && have.back() == ' ') have.pop_back();
      // Assigns the cache and returns it in one step, so references in other databanks get the
      // same number without a search.
      if (have == name) return *(journal_ = j.number);
      top = std::max(top, j.number);
    }
    Journal j;
    j.number = top + 1;
    j.name = name;
    j.length = static_cast<std::int64_t>(name.size());
    result_.source.journals.push_back(j);
    result_.newJournals.push_back(j);
    return *(journal_ = j.number);
  }

  /// Citation text in upper case; an "@" would split the reference where the journal name goes.
  static std::string citationText(const std::string& text) {
    std::string t = text;
    std::replace(t.begin(), t.end(), '@', ' ');
    return upper(asciiText(t));
  }

  static std::string authorText(const std::string& author) {
    const std::string a = citationText(author);
    const std::size_t comma = a.find(',');
    if (comma == std::string::npos) return a;
    std::string surname = a.substr(0, comma);
    while (!surname.empty() && surname.back() == ' ') surname.pop_back();
    std::string given;
    for (char c : a.substr(comma + 1)) {
      // Spaces within the given names are dropped to save room: "Smith, J. A." becomes "SMITH
      // J.A.".
      if (c != ' ') given.push_back(c);
    }
    return given.empty() ? surname : surname + " " + given;
  }

  /// The reference text: authors, "@" where the journal name goes, volume, year, pages and the DOI, in
  /// the 73 characters of the reference record. The DOI is kept whole or not at all; to make room the
  /// authors are shortened first (surnames only, then the first author and ET AL.). The text behind
  /// the "@" must also fit behind the journal name in the 73 characters a data group shows.
  std::string referenceText(const std::string& journalName) const {
    const tml::Citation& c = file_->citation;
    std::vector<std::string> full, surnames;
    bool etAl = false;
    for (const std::string& a : c.authors) {
      const std::string t = authorText(a);
      // An "et al." entry in the author list is not a name; it becomes the ending of the joined
      // list.
      if (t == "ET AL." || t == "ET AL") {
        etAl = true;
        continue;
      }
      full.push_back(t);
      surnames.push_back(t.substr(0, t.find(' ')));
    }
    const auto joined = [&](const std::vector<std::string>& names, bool more) {
      std::string s;
      for (std::size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
      return more ? s + " ET AL." : s;
    };
    std::vector<std::string> authors;
    if (full.empty()) {
      // With no authors, the title, or else a fixed phrase, stands before the "@" so that this
      // part is not left blank.
      authors.push_back(citationText(c.title.empty() ? std::string("NO AUTHORS GIVEN") : c.title));
    } else {
      // Candidates from longest to shortest. The loop below takes the first that fits, so their
      // order decides how much is kept.
      authors.push_back(joined(full, etAl));
      authors.push_back(joined(surnames, etAl));
      if (full.size() > 1 || etAl) authors.push_back(full.front() + " ET AL.");
    }
    // Each part brings its own leading space, so missing ones leave no gap: volume 12, year 1998
    // and pages 34-40 give " 12 (1998) 34-40".
    std::string tail;
    if (!c.volume.empty()) tail += " " + citationText(c.volume);
    if (!c.year.empty()) tail += " (" + citationText(c.year) + ")";
    if (!c.pages.empty()) tail += " " + citationText(c.pages);
    std::string doi = asciiText(c.doi);
    if (doi.find('@') != std::string::npos) doi.clear();
    const auto fits = [&](const std::string& a, const std::string& rest) {
      // Two limits at once: authors, "@" and rest within 73, and journal name plus rest within 73.
      // A journal name of 40 characters therefore leaves 33 for the rest, however short the
      // authors are.
      return a.size() + 1 + rest.size() <= 73 && journalName.size() + rest.size() <= 73;
    };
    // All author forms are tried with the DOI before any is tried without it, so authors are
    // shortened before the DOI is given up.
    for (bool withDoi : {true, false}) {
      if (withDoi && (doi.empty() || doi.find(' ') != std::string::npos)) continue;
      const std::string rest = tail + (withDoi ? " DOI " + doi : std::string());
      for (const std::string& a : authors) {
        if (fits(a, rest)) return a + "@" + rest;
      }
    }
    // Nothing fits whole: the citation behind the "@" as far as it fits, then the authors.
    std::string rest = tail.substr(0, std::min<std::size_t>(tail.size(), journalName.size() < 73 ? 73 - journalName.size() : 0));
    // At most 72, because the "@" takes one of the 73 characters; unsigned subtraction in the next
    // line would wrap if `rest` were longer.
    rest = rest.substr(0, std::min<std::size_t>(rest.size(), 72));
    // The authors get what is left: with 30 characters behind the "@" they keep 42, and 42 + 1 +
    // 30 is 73.
    const std::string a = authors.back().substr(0, 72 - rest.size());
    return a + "@" + rest;
  }

  // References are numbered separately in each databank, so a file that feeds both VLE and LLE
  // gets one in each. The number is cached per file and databank.
  std::int64_t referenceFor(BankId id) {
    const auto known = references_.find(id);
    if (known != references_.end()) return known->second;
    const std::int64_t journal = journalNumber();
    std::string journalName;
    for (const Journal& j : result_.source.journals) {
      if (j.number == journal) journalName = j.name;
    }
    Reference r;
    r.journal = journal;
    r.text = referenceText(journalName);
    r.doi = asciiText(file_->citation.doi);
    // The separate DOI field has its own limit of 200, so a DOI too long for the reference text
    // can still be kept here.
    if (r.doi.find(' ') != std::string::npos || r.doi.size() > 200) r.doi.clear();
    Databank& bank = result_.source.bank(id);
    std::int64_t top = 0;
    for (const Reference& e : bank.references) {
      // An existing entry with the same journal and text is reused when its DOI agrees or is
      // empty; a different DOI makes a new reference.
      if (e.journal == r.journal && e.text == r.text && (e.doi == r.doi || e.doi.empty())) return references_[id] = e.number;
      top = std::max(top, e.number);
    }
    r.number = top + 1;
    bank.references.push_back(r);
    result_.newReferences[static_cast<int>(id)].push_back(r);
    return references_[id] = r.number;
  }

  // ---- values

  double converted(const Column& c, double v, const Quantity& to) const {
    try {
      // Rounded after the conversion, so the stored value shows the digits of the file and not the
      // noise of the factor.
      return tidy(units_.toStored(v, c.unit, to));
    } catch (const UnitError& e) {
      // Turns a unit error into a Refusal, the one exception the mappings catch, so an unknown
      // unit costs this data and not the whole run.
      throw Refusal{asciiText(c.name) + ": " + e.what(), c.line};
    }
  }

  static float stored(double v, const std::string& what, int line) {
    // Checked before the cast, because converting a double beyond the float range to float is
    // undefined.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) throw Refusal{what + " " + number(v) + " is out of range", line};
    return static_cast<float>(v);
  }

  /// A temperature column's value in a stored unit, checked to lie above 0 K.
  double temperature(const Table& t, std::size_t r, std::size_t col, const Quantity& to) const {
    const Column& c = t.columns[col];
    // The cell must hold a value; callers get `col` from firstGiven() for this row or have
    // filtered the rows by it.
    const double v = *t.rows[r][col];
    // Written as !(v > 0) so that a NaN is refused as well. The column is in K at this point,
    // whatever unit `to` asks for.
    if (!(v > 0)) throw Refusal{asciiText(c.name) + " " + number(v) + " is not above 0 K", t.lines[r]};
    return converted(c, v, to);
  }
  double pressure(const Table& t, std::size_t r, std::size_t col, const Quantity& to) const {
    const Column& c = t.columns[col];
    const double v = *t.rows[r][col];
    // The same form of test as for temperatures. gle() also sends Henry constants through here,
    // which must be above 0 too.
    if (!(v > 0)) throw Refusal{asciiText(c.name) + " " + number(v) + " is not above 0", t.lines[r]};
    return converted(c, v, to);
  }

  /// The first of `cols` that has a value in row r.
  static std::optional<std::size_t> firstGiven(const Table& t, std::size_t r, const std::vector<std::size_t>& cols) {
    for (std::size_t c : cols) {
      if (t.rows[r][c]) return c;
    }
    return std::nullopt;
  }

  /// The value of the first of `cols` that row r gives.
  static std::optional<double> givenValue(const Table& t, std::size_t r, const std::vector<std::size_t>& cols) {
    const auto c = firstGiven(t, r, cols);
    return c ? t.rows[r][*c] : std::nullopt;
  }

  // The result follows column order, so constraints come before variables and properties.
  // firstGiven() therefore prefers a fixed temperature to a measured one when a row has both.
  static std::vector<std::size_t> columnsOf(const Table& t, Role role) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (t.columns[i].role == role) out.push_back(i);
    }
    return out;
  }

  /// The mole fractions of the components in `order` in one phase of row r, from composition columns of
  /// that phase; nothing when fewer than all but one are given. The one missing is what the others leave;
  /// mass fractions are converted with the components' molecular weights.
  std::optional<std::vector<double>> composition(const Table& t, std::size_t r, const std::vector<std::size_t>& cols,
                                                 const std::vector<int>& order) const {
    const std::size_t n = order.size();
    std::vector<std::optional<double>> v(n);
    bool mass = false, mole = false;
    for (std::size_t ci : cols) {
      const Column& c = t.columns[ci];
      const auto& value = t.rows[r][ci];
      if (!value) continue;
      const auto at = std::find(order.begin(), order.end(), c.compound);
      // `order` holds the block's components, so a column without a compound, or with a foreign
      // one, has no slot to go to.
      if (at == order.end()) throw Refusal{label(c) + " names no component of the block", c.line};
      auto& slot = v[static_cast<std::size_t>(at - order.begin())];
      if (slot) throw Refusal{"the fraction of " + compoundName(c.compound) + " in one phase is given twice", t.lines[r]};
      // The negated form also refuses NaN, which would pass a test for below 0 or above 1.
      if (!(*value >= 0 && *value <= 1)) throw Refusal{label(c) + " " + number(*value) + " lies outside 0 to 1", t.lines[r]};
      slot = *value;
      (c.mass ? mass : mole) = true;
    }
    if (mass && mole) throw Refusal{"mole and mass fractions are mixed in one phase", t.lines[r]};
    double sum = 0;
    std::size_t known = 0;
    for (const auto& x : v) {
      if (x) {
        sum += *x;
        ++known;
      }
    }
    // Only one fraction can be derived from the sum. With one of three given, two stay open and
    // the phase counts as not given; that is no error here, the caller decides.
    if (known + 1 < n) return std::nullopt;
    // Rounding in published tables may push the sum slightly over 1, so an excess up to 1e-6 is
    // let through.
    if (sum > 1 + 1e-6) throw Refusal{"the fractions of one phase sum to " + number(sum) + ", above 1", t.lines[r]};
    std::vector<double> x(n);
    // With 0.3 and 0.25 given, the third becomes 0.45. The lower bound of 0 catches a sum just
    // above 1. If all fractions are given they are taken as they are, without normalising.
    for (std::size_t i = 0; i < n; ++i) x[i] = v[i] ? *v[i] : std::max(0.0, tidy(1 - sum));
    // The gap has to be filled before this step, because mass fractions sum to 1 as well. Equal
    // masses of compounds of weight 20 and 40 give 0.025 and 0.0125, so the mole fractions are 2/3
    // and 1/3.
    if (mass) {
      double total = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double mw = mwOf(order[i]);
        if (!(mw > 0)) {
          throw Refusal{"mass fractions need the molecular weight of " + compoundName(order[i]) +
                            ", which no component of the source gives",
                        t.lines[r]};
        }
        x[i] /= mw;
        total += x[i];
      }
      for (double& xi : x) xi = total > 0 ? tidy(xi / total) : 0;
    }
    return x;
  }

  /// The components in the order a data set stores them: those whose fractions the file gives first
  /// (in the order the file names them), the one given least often last, so that the stored fractions
  /// are the published ones wherever the file gives them.
  static std::vector<int> componentOrder(const Table& t, const std::vector<std::size_t>& compositionCols) {
    std::map<int, int> count;
    std::vector<int> seen;
    for (std::size_t ci : compositionCols) {
      const int k = t.columns[ci].compound;
      ++count[k];
      if (std::find(seen.begin(), seen.end(), k) == seen.end()) seen.push_back(k);
    }
    // Begins with the block's last component and goes backwards with a strict comparison, so on a
    // tie the later one stays last.
    int last = t.components.back();
    int least = count.count(last) ? count[last] : 0;
    for (auto it = t.components.rbegin(); it != t.components.rend(); ++it) {
      const int c = count.count(*it) ? count[*it] : 0;
      if (c < least) {
        least = c;
        // With components 1 and 2 and fractions given for 2 only, the counts are 0 and 1.
        // Component 1 becomes the last one and the order is 2, 1, so the published fraction is the
        // one stored.
        last = *it;
      }
    }
    std::vector<int> order;
    for (int k : seen) {
      // Compounds that are not in the block are skipped here; composition() refuses them when a
      // row gives them a value.
      if (k != last && std::find(t.components.begin(), t.components.end(), k) != t.components.end()) order.push_back(k);
    }
    // Components without any fraction still need a place, since composition() takes the number of
    // components from the length of `order`.
    for (int k : t.components) {
      if (k != last && std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    }
    order.push_back(last);
    return order;
  }

  /// Groups of rows with equal values in a column (rows without a value form their own group), in the
  /// order the groups first appear.
  static std::vector<std::vector<std::size_t>> splitBy(const std::vector<std::size_t>& rows,
                                                       const std::function<std::optional<double>(std::size_t)>& value) {
    std::vector<std::vector<std::size_t>> groups;
    // keys[g] is the value shared by groups[g]. Comparison is exact, with no tolerance: 298.15 and
    // 298.16 make two groups, while two missing values count as equal.
    std::vector<std::optional<double>> keys;
    for (std::size_t r : rows) {
      const auto v = value(r);
      std::size_t g = 0;
      while (g < keys.size() && keys[g] != v) ++g;
      if (g == keys.size()) {
        keys.push_back(v);
        groups.emplace_back();
      }
      groups[g].push_back(r);
    }
    return groups;
  }

  std::vector<std::size_t> allRows(const Table& t) const {
    std::vector<std::size_t> rows(t.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    return rows;
  }

  /// The rows that give a value of the column; the others are named as not imported.
  std::vector<std::size_t> rowsWith(const Table& t, std::size_t col) {
    std::vector<std::size_t> rows;
    std::optional<std::size_t> first;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      if (t.rows[r][col]) rows.push_back(r);
      else if (!first) first = r;
    }
    // One message covers all the skipped rows, with their number and the line of the first.
    if (first) refuse(t, Refusal{"they give no value of " + label(t.columns[col]), t.lines[*first]}, t.rows.size() - rows.size());
    return rows;
  }

  static void limitPoints(std::size_t points, std::int64_t most, const char* bank, int line) {
    // A group over the limit is refused as a whole and not cut: at a limit of 150, 151 points
    // store nothing.
    if (static_cast<std::int64_t>(points) > most) {
      throw Refusal{std::to_string(points) + " points; a " + std::string(bank) + " data set holds at most " +
                        std::to_string(most),
                    line};
    }
  }

  // ---- the databanks

  /// VLE: liquid and vapour mole fractions with temperatures and pressures.
  void vle(const Table& t) {
    std::vector<std::size_t> xCols, yCols;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      if (c.role != Role::composition) continue;
      // A composition without a phase is the liquid's (the variable of a VLE table).
      if (c.phase == Phase::gas) yCols.push_back(i);
      else if (c.phase == Phase::liquid || (c.phase == Phase::none && c.place != Place::property)) xCols.push_back(i);
      else throw Refusal{label(c) + ": a composition of a VLE data set must be of the Liquid or the Gas", c.line};
    }
    const auto tCols = columnsOf(t, Role::temperature), pCols = columnsOf(t, Role::pressure);
    std::vector<std::size_t> all = xCols;
    all.insert(all.end(), yCols.begin(), yCols.end());
    // x and y share one order, as a point stores both for the same components and drops the same
    // last one.
    const std::vector<int> order = componentOrder(t, all);
    const std::size_t c = order.size();
    if (c > 4) throw Refusal{std::to_string(c) + " components; the VLE databank stores at most 4", lineOf(t)};
    bool tMeasured = false, pMeasured = false;
    // A temperature or pressure that is a property was measured, so the other one was presumably
    // set; vleGroup() decides by this before it looks at the numbers.
    for (std::size_t i : tCols) tMeasured = tMeasured || t.columns[i].place == Place::property;
    for (std::size_t i : pCols) pMeasured = pMeasured || t.columns[i].place == Place::property;

    // What one row provides: the columns its temperature and pressure come from and its resolved
    // compositions, each empty when absent.
    struct Point {
      std::optional<std::size_t> tc, pc;
      std::optional<std::vector<double>> x, y;
    };
    std::vector<Point> pts(t.rows.size());
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      // Done outside the try below, so a bad fraction in any row refuses the whole table and not
      // just one group.
      pts[r] = {firstGiven(t, r, tCols), firstGiven(t, r, pCols), composition(t, r, xCols, order), composition(t, r, yCols, order)};
    }
    const auto signature = [&](std::size_t r) {
      const Point& p = pts[r];
      // A number for what the row has: 1 for T, 2 for P, 4 for x and 8 for y. A row with T, x and
      // y but no P gives 13. Rows in one data set must have the same fields, so they are grouped
      // by this.
      return std::optional<double>((p.tc ? 1 : 0) + (p.pc ? 2 : 0) + (p.x ? 4 : 0) + (p.y ? 8 : 0));
    };
    for (const auto& group : splitBy(allRows(t), signature)) {
      try {
        // The first row can speak for the group because all its rows have the same signature.
        vleGroup(t, group, pts[group.front()].tc.has_value(), pts[group.front()].pc.has_value(), pts[group.front()].x.has_value(),
                 pts[group.front()].y.has_value(), tMeasured, pMeasured, order,
                 [&](std::size_t r) { return pts[r]; });
      } catch (const Refusal& e) {
        refuse(t, e, group.size());
      }
    }
  }

  // Chooses the fixed quantity, splits the rows by its value and stores each part as a data set of
  // one kind. The has... flags must hold for each of `rows`, since cells are read without a
  // further test.
  template <class PointOf>
  void vleGroup(const Table& t, const std::vector<std::size_t>& rows, bool hasT, bool hasP, bool hasX, bool hasY,
                bool tMeasured, bool pMeasured, const std::vector<int>& order, PointOf pointOf) {
    const int line = t.lines[rows.front()];
    if (!hasX && !hasY) throw Refusal{"neither the liquid nor the vapour composition resolves to mole fractions", line};
    // Valid only if hasT is true, as pValue is only with hasP; the checks on the mode below see to
    // that.
    const auto tValue = [&](std::size_t r) { return t.rows[r][*pointOf(r).tc]; };
    const auto pValue = [&](std::size_t r) { return t.rows[r][*pointOf(r).pc]; };
    const auto same = [&](auto value) {
      for (std::size_t r : rows) {
        if (value(r) != value(rows.front())) return false;
      }
      return true;
    };
    enum class Mode { isothermal, isobaric, both };
    Mode mode;
    // A measured temperature means a fixed pressure and the reverse. If this does not settle it,
    // the values do: a constant T wins over a constant P, so a lone point with both counts as
    // isothermal.
    if (tMeasured && !pMeasured) mode = Mode::isobaric;
    else if (pMeasured && !tMeasured) mode = Mode::isothermal;
    else if (hasT && same(tValue)) mode = Mode::isothermal;
    else if (hasP && same(pValue)) mode = Mode::isobaric;
    else if (hasT && hasP && hasX && hasY) mode = Mode::both;
    else if (hasT) mode = Mode::isothermal;
    else mode = Mode::isobaric;
    if (mode == Mode::isothermal && !hasT) throw Refusal{"the points have no temperature", line};
    if (mode == Mode::isobaric && !hasP) throw Refusal{"the points have no pressure", line};

    // Several fixed values in one table give several data sets: points at 298.15 K and 308.15 K
    // become two isothermal ones. With both varying, all rows stay together.
    std::vector<std::vector<std::size_t>> groups;
    if (mode == Mode::isothermal) groups = splitBy(rows, tValue);
    else if (mode == Mode::isobaric) groups = splitBy(rows, pValue);
    else groups = {rows};
    const std::size_t c = order.size();
    for (const auto& g : groups) {
      Planned p;
      p.bank = BankId::vle;
      p.compounds = order;
      DataSet& d = p.set;
      // Stays 9 only in mode `both`, where T and P vary together and each point carries both.
      std::int64_t kind = 9;
      const std::size_t first = g.front();
      if (mode == Mode::isothermal) {
        kind = vleKind(true, hasX, hasY, hasP);
        // The fixed temperature is stored in K although temperatures per point are in degC;
        // `p.stored` states the units for the note.
        d.fixed = temperature(t, first, *pointOf(first).tc, kKelvin);
        p.stored = "fixed T [K]; per point " + std::string(hasP ? "P [mmHg]" : "no pressure");
      } else if (mode == Mode::isobaric) {
        kind = vleKind(false, hasX, hasY, hasT);
        d.fixed = pressure(t, first, *pointOf(first).pc, kMmHg);
        p.stored = "fixed P [mmHg]; per point t [degC]";
      } else {
        p.stored = "per point P [mmHg] and t [degC]";
      }
      if (kind == 6) {
        throw Refusal{"vapour and liquid compositions at a fixed pressure without temperatures (VLE kind 6) are never "
                      "listed by the program",
                      line};
      }
      if (kind == 0) {
        throw Refusal{std::string(mode == Mode::isothermal ? "at a fixed temperature" : "at a fixed pressure") +
                          ", the points give too little for any VLE kind (a composition and the " +
                          (mode == Mode::isothermal ? "pressure" : "temperature") + ", or both compositions)",
                      line};
      }
      limitPoints(g.size(), 150, "VLE", line);
      d.kind = kind;
      // Kinds 7 and 8 have no x, kinds 3 and 4 no y. The missing side is stored as 0 and its cells
      // must not be read, because the optional is empty.
      const bool keepX = kind != 7 && kind != 8, keepY = kind != 3 && kind != 4;
      for (std::size_t r : g) {
        const auto pt = pointOf(r);
        std::vector<float> v;
        // Values alternate, x1, y1, x2, y2, leaving out the last component. A ternary point of
        // kind 9 is thus x1, y1, x2, y2, P, t.
        for (std::size_t j = 0; j + 1 < c; ++j) {
          v.push_back(keepX ? static_cast<float>((*pt.x)[j]) : 0.0f);
          v.push_back(keepY ? static_cast<float>((*pt.y)[j]) : 0.0f);
        }
        // The fixed-pressure kinds carry the temperature. Of the others, kind 5 carries nothing,
        // 1, 3 and 7 the pressure, and 9 the pressure followed by the temperature.
        if (kind == 2 || kind == 4 || kind == 8) {
          v.push_back(stored(temperature(t, r, *pt.tc, kCelsius), "the temperature", t.lines[r]));
        } else if (kind != 5) {
          v.push_back(stored(pressure(t, r, *pt.pc, kMmHg), "the pressure", t.lines[r]));
        }
        if (kind == 9) v.push_back(stored(temperature(t, r, *pt.tc, kCelsius), "the temperature", t.lines[r]));
        d.points.push_back(std::move(v));
      }
      for (std::size_t r : g) {
        const auto pt = pointOf(r);
        // Gone through row by row, since rows of one set may take their temperature or pressure
        // from different columns.
        if (pt.tc) addUsed(p.columns, *pt.tc);
        if (pt.pc) addUsed(p.columns, *pt.pc);
      }
      p.what = "kind " + std::to_string(kind) + ", " + std::to_string(g.size()) + (g.size() == 1 ? " point" : " points");
      p.stored = "x, y per point; " + p.stored;
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const Column& col = t.columns[i];
        if (col.role != Role::composition) continue;
        // Columns of a side that was not stored are left out here, so add() reports them as not
        // kept.
        if ((col.phase == Phase::gas && keepY) || (col.phase != Phase::gas && keepX)) addUsed(p.columns, i);
      }
      p.rows = g;
      add(t, std::move(p));
    }
  }

  static void addUsed(std::vector<std::size_t>& used, std::size_t col) {
    if (std::find(used.begin(), used.end(), col) == used.end()) used.push_back(col);
  }

  /// LLE: compositions of two or three liquid phases ("Liquid mixture 1" to "3") at temperatures.
  void lle(const Table& t) {
    // Indexed by liquid slot 1 to 3; entry 0 stays empty.
    std::array<std::vector<std::size_t>, 4> phaseCols;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      const int slot = liquidSlot(c.phase);
      if (c.role == Role::composition && slot > 0) {
        phaseCols[static_cast<std::size_t>(slot)].push_back(i);
        all.push_back(i);
      } else if (c.role == Role::composition && c.place == Place::property) {
        throw Refusal{label(c) + ": a composition of an LLE data set must be of a liquid mixture (1, 2 or 3)", c.line};
      }
    }
    // One order for all phases together, so that the left-out last component is the same in each.
    const std::vector<int> order = componentOrder(t, all);
    if (order.size() > 4) throw Refusal{std::to_string(order.size()) + " components; the LLE databank stores at most 4", lineOf(t)};
    const auto tCols = columnsOf(t, Role::temperature), pCols = columnsOf(t, Role::pressure);
    const auto pressureOf = [&](std::size_t r) { return givenValue(t, r, pCols); };
    // An LLE set has a single pressure, so rows are split by it; rows without a pressure form a
    // set of their own.
    for (const auto& g : splitBy(allRows(t), pressureOf)) {
      try {
        Planned p;
        p.bank = BankId::lle;
        p.compounds = order;
        DataSet& d = p.set;
        const int line = t.lines[g.front()];
        if (const auto pc = firstGiven(t, g.front(), pCols)) {
          d.pressure = pressure(t, g.front(), *pc, kKiloPascal);
          addUsed(p.columns, *pc);
        }
        limitPoints(g.size(), 150, "LLE", line);
        // Starts at 2, so a set counts as two-phase even when its points give just one of the
        // phases.
        std::int64_t slots = 2;
        for (std::size_t r : g) {
          const auto tc = firstGiven(t, r, tCols);
          if (!tc) throw Refusal{"a tie line has no temperature", t.lines[r]};
          addUsed(p.columns, *tc);
          LlePoint pt;
          pt.t = stored(temperature(t, r, *tc, kCelsius), "the temperature", t.lines[r]);
          for (int slot = 1; slot <= 3; ++slot) {
            const auto x = composition(t, r, phaseCols[static_cast<std::size_t>(slot)], order);
            // A phase not given for this row is passed over; the mask below records which ones are
            // present.
            if (!x) continue;
            // Bit slot - 1 marks a phase: phases 1 and 3 give 1 + 4 = 5. Amounts are written
            // without gaps, so a reader needs the mask to tell which phase they belong to.
            pt.mask |= 1 << (slot - 1);
            slots = std::max<std::int64_t>(slots, slot);
            // Mole percent, without the last component: 0.2512 is stored as 25.12. Rounding again
            // removes the noise of the multiplication.
            for (std::size_t j = 0; j + 1 < order.size(); ++j) pt.amounts.push_back(stored(tidy((*x)[j] * 100), "an amount", t.lines[r]));
          }
          if (pt.mask == 0) throw Refusal{"a point gives the composition of no liquid phase", t.lines[r]};
          d.llePoints.push_back(std::move(pt));
        }
        d.nphase = slots;
        for (std::size_t i : all) addUsed(p.columns, i);
        p.rows = g;
        p.what = std::to_string(g.size()) + (g.size() == 1 ? " point" : " points");
        p.stored = std::string("per point t [degC] and the mole percent of the components but the last in each phase; ") +
                   (d.pressure != 0 ? "pressure [kPa]" : "no pressure");
        add(t, std::move(p));
      } catch (const Refusal& e) {
        refuse(t, e, g.size());
      }
    }
  }

  /// HE and CPE: a property of the liquid mixture at fixed temperature (and pressure) over compositions.
  void excess(const Table& t, std::size_t valueCol, BankId id) {
    std::vector<std::size_t> xCols;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      // Only constraints and variables describe the mixture here; a measured composition or one of
      // another phase is not the coordinate of an excess property.
      if (c.role == Role::composition && c.place != Place::property && (c.phase == Phase::none || c.phase == Phase::liquid)) {
        xCols.push_back(i);
      }
    }
    const std::vector<int> order = componentOrder(t, xCols);
    const char* name = id == BankId::he ? "HE" : "CPE";
    if (order.size() > 5) throw Refusal{std::to_string(order.size()) + " components; the " + std::string(name) + " databank stores at most 5", lineOf(t)};
    const auto tCols = columnsOf(t, Role::temperature), pCols = columnsOf(t, Role::pressure);
    // Rows without this property are reported and dropped first; everything below may then read
    // the value cell directly.
    const std::vector<std::size_t> rows = rowsWith(t, valueCol);
    const auto tOf = [&](std::size_t r) { return givenValue(t, r, tCols); };
    const auto pOf = [&](std::size_t r) { return givenValue(t, r, pCols); };
    for (const auto& byT : splitBy(rows, tOf)) {
      // One set per pair of temperature and pressure: two temperatures at three pressures each
      // give six. A refusal inside drops one such set and the others go on.
      for (const auto& g : splitBy(byT, pOf)) {
        try {
          Planned p;
          p.bank = id;
          p.compounds = order;
          DataSet& d = p.set;
          const int line = t.lines[g.front()];
          const auto tc = firstGiven(t, g.front(), tCols);
          if (!tc) throw Refusal{"the points have no temperature", line};
          d.temperature = temperature(t, g.front(), *tc, kCelsius);
          p.columns = {valueCol, *tc};
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            // Stored in mmHg, unlike LLE, which stores kPa. A pressure left at 0 is described as
            // none in the note.
            d.pressure = pressure(t, g.front(), *pc, kMmHg);
            p.columns.push_back(*pc);
          }
          limitPoints(g.size(), 150, name, line);
          for (std::size_t r : g) {
            const auto x = composition(t, r, xCols, order);
            if (!x) throw Refusal{"the mole fractions of the liquid do not resolve (fewer than all but one are given)", t.lines[r]};
            std::vector<float> v;
            for (std::size_t j = 0; j + 1 < order.size(); ++j) v.push_back(static_cast<float>((*x)[j]));
            const double value = *t.rows[r][valueCol];
            // The target unit depends on the databank: 0.85 kJ/mol is stored as 850 J/mol for HE.
            const double inStoredUnit = converted(t.columns[valueCol], value, id == BankId::he ? kMolarEnergy : kMolarHeatCapacity);
            // The file's value in the message: what it becomes is no help.
            if (!std::isfinite(inStoredUnit) || std::fabs(inStoredUnit) > FLT_MAX) {
              throw Refusal{asciiText(t.columns[valueCol].name) + " " + number(value) + " is out of range", t.lines[r]};
            }
            v.push_back(stored(inStoredUnit, asciiText(t.columns[valueCol].name), t.lines[r]));
            d.points.push_back(std::move(v));
          }
          // Appended without regard to order or repeats; add() sorts the list and removes
          // duplicates.
          p.columns.insert(p.columns.end(), xCols.begin(), xCols.end());
          p.rows = g;
          p.what = std::to_string(g.size()) + (g.size() == 1 ? " point" : " points");
          p.stored = std::string("per point x of the components but the last and ") +
                     (id == BankId::he ? "HE [J/mol]" : "CPE [J/(mol K)]") + "; temperature [degC]" +
                     (d.pressure != 0 ? ", pressure [mmHg]" : ", no pressure");
          add(t, std::move(p));
        } catch (const Refusal& e) {
          refuse(t, e, g.size());
        }
      }
    }
  }

  /// The other compound of a binary block.
  int partner(const Table& t, int compound, const char* bank) const {
    if (t.components.size() != 2) {
      throw Refusal{std::to_string(t.components.size()) + " components; the importer maps " + std::string(bank) +
                        " data of binary systems only",
                    lineOf(t)};
    }
    if (compound < 0 || std::find(t.components.begin(), t.components.end(), compound) == t.components.end()) {
      throw Refusal{"the property names no component of the block", lineOf(t)};
    }
    return t.components[0] == compound ? t.components[1] : t.components[0];
  }

  /// ACT: activity coefficients of a solute at infinite dilution (its mole fraction 0, or the solvent's 1).
  void act(const Table& t, std::size_t valueCol) {
    const Column& g = t.columns[valueCol];
    const int solute = g.compound;
    const int solvent = partner(t, solute, "ACT");
    const auto tCols = columnsOf(t, Role::temperature);
    std::vector<std::size_t> dilution;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const Column& c = t.columns[i];
      // Mass fractions are left out, and so are measured compositions: the dilution has to be a
      // stated condition of the point.
      if (c.role == Role::composition && c.place != Place::property && !c.mass && (c.compound == solute || c.compound == solvent)) {
        dilution.push_back(i);
      }
    }
    // Each row becomes a data set of its own, so a refused row does not affect the others.
    for (std::size_t r : rowsWith(t, valueCol)) {
      try {
        bool infinite = false;
        for (std::size_t i : dilution) {
          const auto& v = t.rows[r][i];
          // Exact comparison is intended: only a stated 0 for the solute or 1 for the solvent
          // counts as infinite dilution, while a small value such as 0.001 is a finite one.
          if (v && ((t.columns[i].compound == solute && *v == 0) || (t.columns[i].compound == solvent && *v == 1))) infinite = true;
        }
        if (!infinite) {
          throw Refusal{"an activity coefficient at a finite mole fraction (no mole fraction 0 of the solute is given); "
                        "no databank holds it",
                        t.lines[r]};
        }
        const auto tc = firstGiven(t, r, tCols);
        if (!tc) throw Refusal{"the activity coefficient has no temperature", t.lines[r]};
        const double gamma = *t.rows[r][valueCol];
        if (!(gamma > 0)) throw Refusal{"activity coefficient " + number(gamma) + " is not above 0", t.lines[r]};
        Planned p;
        p.bank = BankId::act;
        // The order carries meaning: the solvent comes first and the solute second, and gamma
        // belongs to the second.
        p.compounds = {solvent, solute};
        p.set.temperature = temperature(t, r, *tc, kCelsius);
        p.set.gamma = gamma;
        p.columns = {valueCol, *tc};
        p.columns.insert(p.columns.end(), dilution.begin(), dilution.end());
        p.rows = {r};
        p.what = "gamma-infinity " + number(gamma);
        p.stored = "t [degC] and gamma-infinity of the second component in the first";
        add(t, std::move(p));
      } catch (const Refusal& e) {
        refuse(t, e, 1);
      }
    }
  }

  /// GLE: the solubility of a gas in a solvent (its mole fraction or amount ratio in the liquid, or its
  /// Henry constant) at temperatures and pressures.
  void gle(const Table& t, std::size_t valueCol) {
    const Column& s = t.columns[valueCol];
    const int gas = s.compound;
    const int solvent = partner(t, gas, "gas solubility");
    // The quantity code tells which measure the stored values are; a liquid mole fraction is the
    // default and the other two roles override it.
    std::int64_t quantity = 12;
    std::string quantityText = "mole fraction of the gas (quantity 12)";
    if (s.role == Role::henry) {
      quantity = 20;
      quantityText = "Henry constant [kPa] (quantity 20)";
    } else if (s.role == Role::amountRatio) {
      quantity = 11;
      quantityText = "amount ratio of gas to solvent (quantity 11)";
    }
    const auto tCols = columnsOf(t, Role::temperature);
    std::vector<std::size_t> partial, total;
    for (std::size_t i : columnsOf(t, Role::partialPressure)) {
      // Partial pressures of the solvent are not the gas's and are ignored; one without a compound
      // is taken to be the gas's.
      if (t.columns[i].compound == gas || t.columns[i].compound < 0) partial.push_back(i);
    }
    total = columnsOf(t, Role::pressure);
    // If the gas has a partial pressure column, it is used for all rows and the total pressure is
    // not consulted, so a set does not mix the two.
    const bool isPartial = !partial.empty();
    const std::vector<std::size_t>& pCols = isPartial ? partial : total;
    const std::vector<std::size_t> rows = rowsWith(t, valueCol);
    const auto tOf = [&](std::size_t r) { return givenValue(t, r, tCols); };
    const auto pOf = [&](std::size_t r) { return givenValue(t, r, pCols); };
    const auto distinct = [&](auto value) {
      // A missing pressure counts as a value of its own, so a table where some rows have one and
      // others do not is treated as varying.
      std::set<std::optional<double>> v;
      for (std::size_t r : rows) v.insert(value(r));
      return v.size();
    };
    // Fixed pressure (data kinds 1 and 2, temperature per point) unless the pressures vary and the
    // temperatures do not (data kinds 3 and 4, pressure per point); when both vary, one data set per
    // temperature.
    if (rows.empty()) return;
    // Pressures of 100 and 200 kPa at 298.15 K give one set with fixed T and a pressure per point.
    // A single pressure for all rows gives one set with fixed P and a temperature per point.
    const bool byTemperature = distinct(pOf) > 1;
    for (const auto& g : byTemperature ? splitBy(rows, tOf) : std::vector<std::vector<std::size_t>>{rows}) {
      try {
        Planned p;
        p.bank = BankId::gle;
        p.compounds = {gas, solvent};
        DataSet& d = p.set;
        const int line = t.lines[g.front()];
        limitPoints(g.size(), 150, "GLE", line);
        d.quantity = quantity;
        d.punit = 5;  // kPa
        d.tunit = 2;  // K
        std::int64_t dataKind = 0;
        p.columns = {valueCol};
        if (!byTemperature) {
          dataKind = isPartial ? 1 : 2;
          if (const auto pc = firstGiven(t, g.front(), pCols)) {
            d.fixed = pressure(t, g.front(), *pc, kKiloPascal);
            p.columns.push_back(*pc);
          } else {
            dataKind = 1;  // no pressure at all: a fixed partial pressure of 0
          }
        } else {
          dataKind = isPartial ? 3 : 4;
          const auto tc = firstGiven(t, g.front(), tCols);
          if (!tc) throw Refusal{"the points have no temperature", line};
          d.fixed = temperature(t, g.front(), *tc, kKelvin);
          p.columns.push_back(*tc);
        }
        // The data kind is the tens digit and 1 the units digit: total pressure per point, kind 4,
        // is stored as 41.
        d.kind = dataKind * 10 + 1;
        for (std::size_t r : g) {
          std::vector<float> v;
          if (!byTemperature) {
            const auto tc = firstGiven(t, r, tCols);
            if (!tc) throw Refusal{"a point has no temperature", t.lines[r]};
            addUsed(p.columns, *tc);
            v.push_back(stored(temperature(t, r, *tc, kKelvin), "the temperature", t.lines[r]));
          } else {
            const auto pc = firstGiven(t, r, pCols);
            if (!pc) throw Refusal{"a point has no pressure", t.lines[r]};
            addUsed(p.columns, *pc);
            v.push_back(stored(pressure(t, r, *pc, kKiloPascal), "the pressure", t.lines[r]));
          }
          double y = *t.rows[r][valueCol];
          if (s.role == Role::composition) {
            // In a binary, one given fraction is enough, so the result is present for each row
            // rowsWith() kept. The detour brings the range check and turns a mass fraction into a
            // mole fraction.
            const auto x = composition(t, r, {valueCol}, {gas, solvent});
            y = (*x)[0];
          } else if (s.role == Role::henry) {
            // Borrowed for its check that the value is above 0 and for the conversion to kPa; a
            // Henry constant has the dimension of a pressure.
            y = pressure(t, r, valueCol, kKiloPascal);
          } else if (!(y >= 0)) {
            // An amount ratio may exceed 1, so only values below 0 are refused, unlike fractions.
            throw Refusal{asciiText(s.name) + " " + number(y) + " is below 0", t.lines[r]};
          }
          v.push_back(stored(y, asciiText(s.name), t.lines[r]));
          d.points.push_back(std::move(v));
        }
        p.rows = g;
        p.what = "kind " + std::to_string(d.kind) + ", quantity " + std::to_string(quantity) + ", " + std::to_string(g.size()) +
                 (g.size() == 1 ? " point" : " points");
        p.stored = "per point " + std::string(byTemperature ? "P [kPa]" : "T [K]") + " and the " + quantityText + "; fixed " +
                   (byTemperature ? "T [K]" : d.fixed == 0 ? "pressure 0 (none)" : (isPartial ? "partial pressure [kPa]" : "pressure [kPa]")) +
                   " (pressure unit code 5, temperature unit code 2)";
        add(t, std::move(p));
      } catch (const Refusal& e) {
        refuse(t, e, g.size());
      }
    }
  }

  // ---- one table

  void table(const Table& t) {
    // Tries the properties that make data sets of their own, then the equilibrium data by phases,
    // and finally reports what is left, so that each property ends in a data set or a message.
    std::vector<std::size_t> props;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (t.columns[i].place == Place::property) props.push_back(i);
    }
    if (t.components.size() < 2) {
      for (std::size_t i : props) notHeld("pure-component " + asciiText(t.columns[i].name), t);
      return;
    }
    if (t.rows.empty()) {
      refuse(t, Refusal{"it has no rows of values (NumValues)", lineOf(t)}, 0);
      return;
    }
    if (t.limits > 0) {
      say(file_->name + ":" + std::to_string(lineOf(t)) + ": " + blocksOf(t) + ": " + std::to_string(t.limits) +
          (t.limits == 1 ? " value is" : " values are") + " given only as a limit and not imported");
    }
    // Properties that have been dealt with, imported or refused; the last loop reports only those
    // not listed here.
    std::vector<std::size_t> handled;
    // Catches refusals that concern the whole table. Mappings catch those for single groups
    // themselves, so data sets already added by another group stay.
    const auto guarded = [&](auto map) {
      try {
        map();
      } catch (const Refusal& e) {
        refuse(t, e, t.rows.size());
      }
    };
    // Properties that are the value of a data set of their own.
    for (std::size_t i : props) {
      switch (t.columns[i].role) {
        case Role::excessEnthalpy: guarded([&] { excess(t, i, BankId::he); }); break;
        case Role::excessHeatCapacity: guarded([&] { excess(t, i, BankId::cpe); }); break;
        case Role::gamma: guarded([&] { act(t, i); }); break;
        case Role::henry: guarded([&] { gle(t, i); }); break;
        // Goes on with the next property without marking this one as handled, leaving it to the
        // steps below.
        default: continue;
      }
      handled.push_back(i);
    }
    // Equilibrium compositions: LLE, VLE or gas solubility, by the phases.
    bool equilibrium = false;
    for (std::size_t i : props) {
      const Role r = t.columns[i].role;
      equilibrium = equilibrium || r == Role::temperature || r == Role::pressure || r == Role::composition || r == Role::amountRatio;
    }
    if (equilibrium) {
      std::set<Phase> phases;
      for (const std::string& ph : t.phases) phases.insert(phaseOf(ph));
      for (const Column& c : t.columns) {
        // A column may name a phase that the block's own list lacks, so both sources are counted.
        if (c.role == Role::composition) phases.insert(c.phase);
      }
      int liquids = 0;
      for (Phase ph : phases) liquids += liquidSlot(ph) > 0 ? 1 : 0;
      bool gasComposition = false, measuredTP = false;
      std::vector<std::size_t> solubility;
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const Column& c = t.columns[i];
        gasComposition = gasComposition || (c.role == Role::composition && c.phase == Phase::gas);
        if (c.place != Place::property) continue;
        measuredTP = measuredTP || c.role == Role::temperature || c.role == Role::pressure;
        // Candidates for gas solubility: a measured fraction in the Liquid or an amount ratio.
        // Whether they really are that depends on what else the table measures.
        if ((c.role == Role::composition && c.phase == Phase::liquid) || c.role == Role::amountRatio) solubility.push_back(i);
      }
      // Tested first, so two liquid phases make it LLE even when a Gas is present as well.
      if (liquids >= 2) {
        guarded([&] { lle(t); });
      } else if (phases.count(Phase::gas) && (phases.count(Phase::liquid) || phases.count(Phase::none))) {
        // A measured liquid composition with a Gas present is solubility only if neither a vapour
        // composition nor a temperature or pressure was measured; with any of these it is treated
        // as VLE.
        if (!solubility.empty() && !gasComposition && !measuredTP) {
          for (std::size_t i : solubility) guarded([&] { gle(t, i); });
        } else {
          guarded([&] { vle(t); });
        }
      } else {
        std::string list;
        for (const std::string& ph : t.phases) list += (list.empty() ? "" : ", ") + asciiText(ph);
        refuse(t, Refusal{"compositions of the phases " + (list.empty() ? std::string("(none given)") : list) +
                              " fit no databank (VLE needs Liquid and Gas, LLE two liquid mixtures)",
                          lineOf(t)},
               t.rows.size());
        for (std::size_t i : props) handled.push_back(i);
      }
      for (std::size_t i : props) {
        const Role r = t.columns[i].role;
        // The whole equilibrium group was mapped together above, so its columns must not be
        // reported again as held by no databank.
        if (r == Role::temperature || r == Role::pressure || r == Role::composition || r == Role::amountRatio) handled.push_back(i);
      }
    }
    for (std::size_t i : props) {
      if (std::find(handled.begin(), handled.end(), i) != handled.end()) continue;
      const Column& c = t.columns[i];
      if (c.role == Role::unresolved) {
        refuse(t, Refusal{label(c) + ": a composition in this form does not give mole fractions", c.line}, t.rows.size());
      } else {
        notHeld(asciiText(c.name), t);
      }
    }
  }

  void notHeld(const std::string& kind, const Table& t) {
    auto& list = notHeld_[kind];
    for (int i : t.blocks) {
      const int position = file_->blocks[static_cast<std::size_t>(i)].position;
      // A block with several properties of one kind is listed once.
      if (std::find(list.begin(), list.end(), position) == list.end()) list.push_back(position);
    }
  }

  /// Gives a planned data set its DDB numbers and reference and adds it to the source.
  void add(const Table& t, Planned p) {
    DataSet& d = p.set;
    std::string names;
    for (int k : p.compounds) {
      // Components are created only here, when a data set is certain to be stored, so refused data
      // leave no unused components or references behind. The call may also extend the component
      // list, so the pointer below is fetched after it.
      const std::int64_t ddb = ddbOf(k);
      d.components.push_back(ddb);
      const Component* c = component(ddb);
      names += (names.empty() ? "" : " + ") + (c != nullptr ? c->alias : std::to_string(ddb));
    }
    d.reference = referenceFor(p.bank);
    std::string note = names + " from " + asciiText(file_->name) + " " + blocksOf(t) +
                       (t.blocks.size() > 1 ? " (rows joined on their variables)" : "") + ":";
    // Sorted and without repeats, both to list the columns in table order and because the second
    // loop searches them by bisection.
    std::sort(p.columns.begin(), p.columns.end());
    p.columns.erase(std::unique(p.columns.begin(), p.columns.end()), p.columns.end());
    for (std::size_t i : p.columns) {
      const Column& c = t.columns[i];
      std::string line = "  " + label(c);
      // A constraint's value is named, as is that of a set with a single row; for several rows
      // there is no one value to name.
      if (c.place == Place::constraint) line += " = " + number(c.constant);
      else if (p.rows.size() == 1 && t.rows[p.rows.front()][i]) line += " = " + number(*t.rows[p.rows.front()][i]);
      line += " (block " + std::to_string(c.block) + " " + tml::placeWord(c.place) + " " + std::to_string(c.number) + ")";
      note += "\n" + line.substr(0, 160);
    }
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      // The rest of the table's columns are listed as not kept, but only if they have a value in
      // the rows of this data set; columns filled only in other rows say nothing about it.
      if (std::binary_search(p.columns.begin(), p.columns.end(), i)) continue;
      const Column& c = t.columns[i];
      const bool given = c.place == Place::constraint ||
                         std::any_of(p.rows.begin(), p.rows.end(), [&](std::size_t r) { return t.rows[r][i].has_value(); });
      if (!given) continue;
      std::string line = "  not kept: " + label(c);
      if (c.place == Place::constraint) line += " = " + number(c.constant);
      line += " (block " + std::to_string(c.block) + " " + tml::placeWord(c.place) + " " + std::to_string(c.number) + ")";
      note += "\n" + line.substr(0, 160);
    }
    note += "\n  stored: " + p.stored;
    d.note = note;
    Databank& bank = result_.source.bank(p.bank);
    bank.present = true;
    // Stored after the note is complete, because both lists take copies; a later change to `d`
    // would reach neither.
    bank.datasets.push_back(d);
    result_.newDatasets[static_cast<int>(p.bank)].push_back(d);
    std::string bankName = upper(bankKey(p.bank));
    // The size after adding is the new set's number in its databank, counted from 1.
    say(file_->name + ": " + blocksOf(t) + ": " + bankName + " data set " + std::to_string(bank.datasets.size()) + ", " + names +
        ", " + p.what);
  }

  const Units& units_;
  ImportResult result_;
  // Set by file() and used by most helpers, so they work only while a file is being imported.
  const tml::File* file_ = nullptr;
  std::map<int, std::int64_t> ddbOf_;
  std::map<std::string, std::vector<int>> notHeld_;
  std::map<BankId, std::int64_t> references_;
  // Empty until the first data set of the file needs a journal.
  std::optional<std::int64_t> journal_;
};

}  // namespace

// Renders the additions as item texts. Each list keeps the order in which items were added, and
// the per-databank arrays are indexed by the BankId's number, as in the result itself.
SourceAdditions additionItems(const ImportResult& result) {
  SourceAdditions add;
  for (const Component& c : result.newComponents) add.components.push_back(componentItemText(c));
  for (const Journal& j : result.newJournals) add.journals.push_back(journalItemText(j));
  for (BankId id : kAllBanks) {
    const int b = static_cast<int>(id);
    for (const Reference& r : result.newReferences[b]) add.references[b].push_back(referenceItemText(r));
    for (const DataSet& d : result.newDatasets[b]) add.datasets[b].push_back(dataSetItemText(id, d));
  }
  return add;
}

ImportResult importThermoMl(const std::vector<tml::File>& files, const Source& base, const Units& units) {
  // One importer for all files: a component or journal created for the first is found again by the
  // following ones, so the order of the files decides the new numbers.
  Importer importer(base, units);
  for (const tml::File& f : files) importer.file(f);
  return importer.finish();
}

}  // namespace bank
