#include "thermoml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace bank::thermoml {

namespace {

/// The element's name without a namespace prefix ("tml:Compound" -> "Compound").
std::string_view localName(const pugi::xml_node& n) {
  std::string_view s = n.name();
  const std::size_t colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

/// Where the elements of one file start, for line numbers in messages.
class Lines {
 public:
  explicit Lines(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') ends_.push_back(i);
    }
  }
  int of(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    const auto at = std::lower_bound(ends_.begin(), ends_.end(), static_cast<std::size_t>(offset));
    return static_cast<int>(at - ends_.begin()) + 1;
  }
  int of(const pugi::xml_node& n) const { return of(n.offset_debug()); }

 private:
  std::vector<std::size_t> ends_;
};

class Reader {
 public:
  Reader(std::string_view bytes, const std::string& name) : lines_(bytes) { file_.name = name; }

  File run(std::string_view bytes) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
      throw FormatError(lines_.of(parsed.offset), std::string("not well-formed XML: ") + parsed.description());
    }
    const pugi::xml_node root = doc.document_element();
    if (!root || localName(root) != "DataReport") {
      throw FormatError(root ? lines_.of(root) : 1,
                        "the root element is " + (root ? "'" + std::string(root.name()) + "'" : std::string("missing")) +
                            ", not DataReport");
    }
    citation(child(root, "Citation"));
    int c = 0, b = 0;
    for (const pugi::xml_node& n : root.children()) {
      if (n.type() != pugi::node_element) continue;
      if (localName(n) == "Compound") compound(n, ++c);
    }
    for (const pugi::xml_node& n : root.children()) {
      if (n.type() != pugi::node_element) continue;
      if (localName(n) == "PureOrMixtureData") block(n, ++b);
    }
    return std::move(file_);
  }

 private:
  static pugi::xml_node child(const pugi::xml_node& n, std::string_view name) {
    if (!n) return {};
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() == pugi::node_element && localName(c) == name) return c;
    }
    return {};
  }
  static std::vector<pugi::xml_node> children(const pugi::xml_node& n, std::string_view name) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() == pugi::node_element && localName(c) == name) out.push_back(c);
    }
    return out;
  }
  /// The first element child, whatever its name (the choice inside a type or group element).
  static pugi::xml_node firstElement(const pugi::xml_node& n) {
    if (!n) return {};
    for (const pugi::xml_node& c : n.children()) {
      if (c.type() == pugi::node_element) return c;
    }
    return {};
  }
  static std::string text(const pugi::xml_node& n) { return n ? std::string(trimmed(n.child_value())) : std::string(); }

  [[noreturn]] void fail(const pugi::xml_node& n, const std::string& path, const std::string& what) const {
    throw FormatError(lines_.of(n), path.empty() ? what : path + ": " + what);
  }

  /// The text of a required child element.
  std::string need(const pugi::xml_node& n, std::string_view name, const std::string& path) const {
    const pugi::xml_node c = child(n, name);
    if (!c) fail(n, path, "the element " + std::string(name) + " is missing");
    return text(c);
  }

  static std::string shown(const std::string& s) {
    constexpr std::size_t kShown = 40;
    std::string t = s.size() > kShown ? s.substr(0, kShown) + "..." : s;
    for (char& ch : t) {
      if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    }
    return "'" + t + "'";
  }

  double number(const pugi::xml_node& n, std::string_view name, const std::string& path) const {
    const pugi::xml_node c = child(n, name);
    if (!c) fail(n, path, "the element " + std::string(name) + " is missing");
    const std::string t = text(c);
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (b != e && *b == '+') ++b;
    // Digits, a point or a minus first: from_chars would also take "nan" and "inf".
    const bool starts = b != e && (*b == '-' || *b == '.' || (*b >= '0' && *b <= '9'));
    double v = 0;
    const auto [p, ec] = starts ? std::from_chars(b, e, v) : std::from_chars_result{b, std::errc::invalid_argument};
    if (ec == std::errc::result_out_of_range) fail(c, path, std::string(name) + " " + shown(t) + " is out of range");
    if (ec != std::errc() || p != e || !std::isfinite(v)) fail(c, path, std::string(name) + " " + shown(t) + " is not a number");
    return v;
  }

  std::optional<std::int64_t> integer(const pugi::xml_node& n, std::string_view name, const std::string& path) const {
    const pugi::xml_node c = child(n, name);
    if (!c) return std::nullopt;
    const std::string t = text(c);
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (b != e && *b == '+') ++b;
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || b == e) fail(c, path, std::string(name) + " " + shown(t) + " is not a whole number");
    return v;
  }

  void citation(const pugi::xml_node& n) {
    if (!n) return;
    Citation& c = file_.citation;
    for (const pugi::xml_node& a : children(n, "sAuthor")) {
      std::string t = text(a);
      if (!t.empty()) c.authors.push_back(std::move(t));
    }
    c.journal = text(child(n, "sPubName"));
    c.title = text(child(n, "sTitle"));
    c.year = text(child(n, "yrPubYr"));
    c.volume = text(child(n, "sVol"));
    c.pages = text(child(n, "sPage"));
    c.doi = text(child(n, "sDOI"));
    c.origin = text(child(n, "sDocumentOrigin"));
  }

  void compound(const pugi::xml_node& n, int position) {
    const std::string path = "Compound " + std::to_string(position);
    Compound c;
    c.position = position;
    c.line = lines_.of(n);
    c.compIndex = integer(n, "nCompIndex", path);
    if (const pugi::xml_node reg = child(n, "RegNum")) {
      c.casNumber = integer(reg, "nCASRNum", path + ", RegNum");
      c.orgNum = integer(reg, "nOrgNum", path + ", RegNum");
    }
    c.inchi = text(child(n, "sStandardInChI"));
    c.iupacName = text(child(n, "sIUPACName"));
    c.formula = text(child(n, "sFormulaMolec"));
    for (const pugi::xml_node& m : children(n, "sCommonName")) {
      std::string t = text(m);
      if (!t.empty()) c.commonNames.push_back(std::move(t));
    }
    // Each key names one compound.
    for (const Compound& other : file_.compounds) {
      const auto clash = [&](const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b, const char* key) {
        if (a && b && *a == *b) {
          fail(n, path, std::string(key) + " " + std::to_string(*a) + " is also that of Compound " +
                            std::to_string(other.position));
        }
      };
      clash(c.compIndex, other.compIndex, "nCompIndex");
      clash(c.orgNum, other.orgNum, "nOrgNum");
    }
    file_.compounds.push_back(std::move(c));
  }

  /// The compound an element names through its nCompIndex or RegNum child; -1 when it names none.
  int compoundOf(const pugi::xml_node& n, const std::string& path) const {
    if (const auto index = integer(n, "nCompIndex", path)) return compoundWithIndex(n, *index, path);
    const pugi::xml_node reg = child(n, "RegNum");
    if (!reg) return -1;
    return compoundOfRegNum(reg, path);
  }

  int compoundWithIndex(const pugi::xml_node& n, std::int64_t index, const std::string& path) const {
    for (std::size_t i = 0; i < file_.compounds.size(); ++i) {
      if (file_.compounds[i].compIndex == index) return static_cast<int>(i);
    }
    fail(n, path, "nCompIndex " + std::to_string(index) + " names no Compound of the file");
  }

  /// The compound an nCompIndex element names.
  int compoundOfIndex(const pugi::xml_node& e, const std::string& path) const {
    const std::string t = text(e);
    const char* b = t.data();
    const char* end = t.data() + t.size();
    if (b != end && *b == '+') ++b;
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(b, end, v);
    if (ec != std::errc() || p != end || b == end) fail(e, path, "nCompIndex " + shown(t) + " is not a whole number");
    return compoundWithIndex(e, v, path);
  }

  /// The compound a RegNum element names.
  int compoundOfRegNum(const pugi::xml_node& reg, const std::string& path) const {
    if (const auto org = integer(reg, "nOrgNum", path + ", RegNum")) {
      for (std::size_t i = 0; i < file_.compounds.size(); ++i) {
        if (file_.compounds[i].orgNum == org) return static_cast<int>(i);
      }
      fail(reg, path, "nOrgNum " + std::to_string(*org) + " names no Compound of the file");
    }
    if (const auto cas = integer(reg, "nCASRNum", path + ", RegNum")) {
      for (std::size_t i = 0; i < file_.compounds.size(); ++i) {
        if (file_.compounds[i].casNumber == cas) return static_cast<int>(i);
      }
      fail(reg, path, "nCASRNum " + std::to_string(*cas) + " names no Compound of the file");
    }
    fail(reg, path, "RegNum names no compound");
  }

  /// The type of a constraint or variable: the element inside ConstraintType or VariableType.
  void typeOf(const pugi::xml_node& id, std::string_view typeElement, const std::string& path, Quantity& q) const {
    const pugi::xml_node type = child(id, typeElement);
    const pugi::xml_node choice = firstElement(type);
    if (!choice) fail(id, path, std::string(typeElement) + " is missing or empty");
    q.group = std::string(localName(choice));
    q.name = text(choice);
    q.compound = compoundOf(id, path);
    // The compounds a composition on a solvent basis counts as the solvent, each named as a Component is.
    if (const pugi::xml_node solvent = child(id, "Solvent")) {
      for (const pugi::xml_node& e : solvent.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = localName(e);
        if (name != "nCompIndex" && name != "RegNum") continue;
        const int index = name == "RegNum" ? compoundOfRegNum(e, path + ", Solvent") : compoundOfIndex(e, path + ", Solvent");
        if (std::find(q.solvent.begin(), q.solvent.end(), index) == q.solvent.end()) q.solvent.push_back(index);
      }
    }
  }

  void block(const pugi::xml_node& n, int position) {
    const std::string path = "PureOrMixtureData " + std::to_string(position);
    Block b;
    b.position = position;
    b.line = lines_.of(n);
    for (const pugi::xml_node& c : children(n, "Component")) {
      const int index = compoundOf(c, path + ", Component");
      if (index < 0) fail(c, path, "a Component names no compound");
      if (std::find(b.components.begin(), b.components.end(), index) != b.components.end()) {
        fail(c, path, "Compound " + std::to_string(file_.compounds[static_cast<std::size_t>(index)].position) +
                          " is a Component twice");
      }
      b.components.push_back(index);
    }
    for (const pugi::xml_node& p : children(n, "PhaseID")) b.phases.push_back(text(child(p, "ePhase")));

    int k = 0;
    for (const pugi::xml_node& c : children(n, "Constraint")) {
      const std::string where = path + ", Constraint " + std::to_string(++k);
      Quantity q;
      q.place = Place::constraint;
      q.line = lines_.of(c);
      q.number = integer(c, "nConstraintNumber", where).value_or(k);
      const pugi::xml_node id = child(c, "ConstraintID");
      if (!id) fail(c, where, "the element ConstraintID is missing");
      typeOf(id, "ConstraintType", where, q);
      if (const pugi::xml_node ph = child(c, "ConstraintPhaseID")) q.phases.push_back(text(child(ph, "eConstraintPhase")));
      q.value = number(c, "nConstraintValue", where);
      b.constraints.push_back(std::move(q));
    }
    k = 0;
    for (const pugi::xml_node& v : children(n, "Variable")) {
      const std::string where = path + ", Variable " + std::to_string(++k);
      Quantity q;
      q.place = Place::variable;
      q.line = lines_.of(v);
      const auto given = integer(v, "nVarNumber", where);
      if (!given) fail(v, where, "the element nVarNumber is missing");
      q.number = *given;
      const pugi::xml_node id = child(v, "VariableID");
      if (!id) fail(v, where, "the element VariableID is missing");
      typeOf(id, "VariableType", where, q);
      if (const pugi::xml_node ph = child(v, "VarPhaseID")) q.phases.push_back(text(child(ph, "eVarPhase")));
      unique(b.variables, q, v, where, "nVarNumber");
      b.variables.push_back(std::move(q));
    }
    k = 0;
    for (const pugi::xml_node& p : children(n, "Property")) {
      const std::string where = path + ", Property " + std::to_string(++k);
      Quantity q;
      q.place = Place::property;
      q.line = lines_.of(p);
      const auto given = integer(p, "nPropNumber", where);
      if (!given) fail(p, where, "the element nPropNumber is missing");
      q.number = *given;
      const pugi::xml_node method = child(p, "Property-MethodID");
      const pugi::xml_node group = firstElement(child(method, "PropertyGroup"));
      if (!group) fail(p, where, "Property-MethodID has no PropertyGroup");
      q.group = std::string(localName(group));
      q.name = need(group, "ePropName", where + ", " + q.group);
      q.compound = compoundOf(method, where + ", Property-MethodID");
      for (const pugi::xml_node& ph : children(p, "PropPhaseID")) q.phases.push_back(text(child(ph, "ePropPhase")));
      unique(b.properties, q, p, where, "nPropNumber");
      b.properties.push_back(std::move(q));
    }
    k = 0;
    for (const pugi::xml_node& v : children(n, "NumValues")) row(v, path + ", NumValues " + std::to_string(++k), b);
    file_.blocks.push_back(std::move(b));
  }

  void unique(const std::vector<Quantity>& earlier, const Quantity& q, const pugi::xml_node& n, const std::string& path,
              const char* key) const {
    for (const Quantity& e : earlier) {
      if (e.number == q.number) fail(n, path, std::string(key) + " " + std::to_string(q.number) + " is given twice");
    }
  }

  static std::optional<std::size_t> indexOf(const std::vector<Quantity>& qs, std::int64_t number) {
    for (std::size_t i = 0; i < qs.size(); ++i) {
      if (qs[i].number == number) return i;
    }
    return std::nullopt;
  }

  void row(const pugi::xml_node& n, const std::string& path, Block& b) const {
    Row r;
    r.line = lines_.of(n);
    r.variables.assign(b.variables.size(), std::nullopt);
    r.properties.assign(b.properties.size(), std::nullopt);
    r.limit.assign(b.properties.size(), false);
    int k = 0;
    for (const pugi::xml_node& v : children(n, "VariableValue")) {
      const std::string where = path + ", VariableValue " + std::to_string(++k);
      const auto given = integer(v, "nVarNumber", where);
      if (!given) fail(v, where, "the element nVarNumber is missing");
      const auto at = indexOf(b.variables, *given);
      if (!at) fail(v, where, "variable " + std::to_string(*given) + " is not defined in the block");
      if (r.variables[*at]) fail(v, where, "variable " + std::to_string(*given) + " is given twice in the row");
      r.variables[*at] = number(v, "nVarValue", where);
    }
    k = 0;
    for (const pugi::xml_node& p : children(n, "PropertyValue")) {
      const std::string where = path + ", PropertyValue " + std::to_string(++k);
      const auto given = integer(p, "nPropNumber", where);
      if (!given) fail(p, where, "the element nPropNumber is missing");
      const auto at = indexOf(b.properties, *given);
      if (!at) fail(p, where, "property " + std::to_string(*given) + " is not defined in the block");
      if (r.properties[*at] || r.limit[*at]) fail(p, where, "property " + std::to_string(*given) + " is given twice in the row");
      if (child(p, "nPropValue")) {
        r.properties[*at] = number(p, "nPropValue", where);
      } else if (child(p, "PropLimit")) {
        r.limit[*at] = true;
      } else {
        fail(p, where, "neither nPropValue nor PropLimit is given");
      }
    }
    b.rows.push_back(std::move(r));
  }

  Lines lines_;
  File file_;
};

}  // namespace

std::string Compound::displayName() const {
  if (!commonNames.empty()) return commonNames.front();
  if (!iupacName.empty()) return iupacName;
  return "compound " + std::to_string(position);
}

const char* placeWord(Place p) {
  switch (p) {
    case Place::constraint: return "constraint";
    case Place::variable: return "variable";
    case Place::property: return "property";
  }
  return "";
}

File readFile(std::string_view bytes, const std::string& name) { return Reader(bytes, name).run(bytes); }

std::optional<std::string> casText(std::int64_t number) {
  if (number < 10000) return std::nullopt;
  const std::string digits = std::to_string(number);
  // The check digit is the sum of the other digits, each times its place counted from the right, mod 10.
  int sum = 0;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i + 1 < n; ++i) sum += (digits[i] - '0') * static_cast<int>(n - 1 - i);
  if (sum % 10 != digits[n - 1] - '0') return std::nullopt;
  return digits.substr(0, n - 3) + "-" + digits.substr(n - 3, 2) + "-" + digits.substr(n - 1);
}

}  // namespace bank::thermoml
