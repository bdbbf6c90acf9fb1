#include "import_compounds.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "import.h"
#include "import_constants.h"
#include "import_text.h"

namespace bank::importing {

namespace tml = thermoml;

namespace {

std::string key(const std::string& s) { return upper(asciiText(s)); }

/// A code of four letters and digits that names the compound alone: from its InChI, else its CAS
/// number, else its formula and names (FNV-1a, 32 bits).
std::string compoundCode(const tml::Compound& c) {
  std::string id = asciiText(c.inchi);
  if (id.empty() && c.casNumber) id = std::to_string(*c.casNumber);
  if (id.empty()) {
    id = key(c.formula);
    for (const std::string& n : c.commonNames) id += "|" + key(n);
    id += "|" + key(c.iupacName);
  }
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : id) {
    h ^= ch;
    h *= 16777619u;
  }
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string code;
  for (int i = 0; i < 4; ++i) {
    code.push_back(kDigits[h % 36]);
    h /= 36;
  }
  return code;
}

/// The alias of a new component, made from the compound alone: its name (16 characters at most), or,
/// when another component has that alias already, the name cut to 11 characters, a hyphen and the
/// compound's code, so that the same compound gets the same alias whatever else is imported.
std::string uniqueAlias(std::string alias, const tml::Compound& c, const std::vector<Component>& components) {
  const auto taken = [&](const std::string& a) {
    return std::any_of(components.begin(), components.end(), [&](const Component& k) { return k.alias == a; });
  };
  if (alias.empty()) alias = "COMPOUND";
  if (alias.size() > 16) alias.resize(16);
  if (!taken(alias)) return alias;
  const std::string coded = alias.substr(0, 11) + "-" + compoundCode(c);
  if (!taken(coded)) return coded;
  // The same code twice (two different compounds named alike whose codes clash): a number behind.
  for (int n = 2;; ++n) {
    const std::string suffix = "-" + std::to_string(n);
    std::string a = coded.substr(0, 16 - suffix.size()) + suffix;
    if (!taken(a)) return a;
  }
}

}  // namespace

std::vector<std::string> compoundNames(const tml::Compound& c) {
  std::vector<std::string> names;
  const auto add = [&](const std::string& n) {
    const std::string a = asciiText(n);
    if (a.empty()) return;
    for (const std::string& have : names) {
      if (key(have) == key(a)) return;
    }
    names.push_back(a);
  };
  for (const std::string& n : c.commonNames) add(n);
  add(c.iupacName);
  return names;
}

const Component* matchCompound(const tml::Compound& c, const std::vector<Component>& list, const char*& how) {
  const std::optional<std::string> cas = c.casNumber ? tml::casText(*c.casNumber) : std::nullopt;
  if (cas) {
    for (const Component& k : list) {
      if (k.number >= 0 && k.cas == *cas) {
        how = "same CAS number";
        return &k;
      }
    }
  }
  const std::string inchi = asciiText(c.inchi);
  if (!inchi.empty()) {
    for (const Component& k : list) {
      if (k.number >= 0 && !k.inchi.empty() && k.inchi == inchi) {
        how = "same standard InChI";
        return &k;
      }
    }
  }
  // By name: any of the compound's names against the component's name, alias and kept names, and the
  // formula; an identifier that both give and that differs (formula, CAS number, InChI) says they are
  // different compounds, however they are named.
  std::vector<std::string> names;
  for (const std::string& n : compoundNames(c)) names.push_back(key(n));
  const std::string formula = key(c.formula);
  for (const Component& k : list) {
    if (k.number < 0) continue;
    if (!formula.empty() && !k.formula.empty() && formula != key(k.formula)) continue;
    if (cas && !k.cas.empty() && *cas != k.cas) continue;
    if (!inchi.empty() && !k.inchi.empty() && inchi != k.inchi) continue;
    const auto known = [&](const std::string& n) {
      if (n == key(k.name) || n == key(k.alias)) return true;
      return std::any_of(k.names.begin(), k.names.end(), [&](const std::string& m) { return n == key(m); });
    };
    if (std::any_of(names.begin(), names.end(), known)) {
      how = "same name and formula";
      return &k;
    }
  }
  return nullptr;
}

Component newComponent(const tml::Compound& c, const std::string& fileName, const std::vector<Component>& components) {
  Component n;
  std::int64_t top = 0;
  for (const Component& k : components) top = std::max(top, k.ddb);
  n.ddb = top + 1;
  const std::string name = upper(asciiText(c.displayName()));
  n.name = name.substr(0, 48);
  std::string alias = name;
  std::replace(alias.begin(), alias.end(), ' ', '-');
  n.alias = uniqueAlias(alias, c, components);
  const std::string formula = upper(asciiText(c.formula));
  if (formula.size() <= 12) n.formula = formula;
  std::string note = "from " + asciiText(fileName) + " compound " + std::to_string(c.position) + ": " + asciiText(c.displayName());
  if (c.casNumber) {
    const auto cas = tml::casText(*c.casNumber);
    if (cas && cas->size() <= 11) {
      n.cas = *cas;
    } else {
      note += "; CAS number " + std::to_string(*c.casNumber) + (cas ? " (too long for the component list)" : " (check digit wrong, not kept)");
    }
  }
  if (formula.size() > 12) note += "; formula " + formula + " (too long for the component list)";
  const std::string inchi = asciiText(c.inchi);
  if (inchi.find(' ') == std::string::npos && inchi.size() <= 2000) n.inchi = inchi;
  for (const std::string& m : compoundNames(c)) {
    if (m.size() <= 2000) n.names.push_back(m);
  }
  // Constants the file does not give are "not available" (-1) rather than 0, which the program would
  // take for a value (an acentric factor of 0); the molecular weight is the formula's.
  const std::optional<double> mw = formulaWeight(asciiText(c.formula));
  n.mw = mw ? tidy(*mw) : -1;
  n.tc = n.pc = n.vc = n.omega = n.mup = n.gmuqr = n.gmuqq = -1;
  n.note = note;
  return n;
}

}  // namespace bank::importing
