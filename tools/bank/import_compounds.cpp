#include "import_compounds.h"

#include <algorithm>
#include <optional>

#include "import.h"
#include "import_constants.h"
#include "import_text.h"

namespace bank::importing {

namespace tml = thermoml;

namespace {

std::string key(const std::string& s) { return upper(asciiText(s)); }

std::string uniqueAlias(std::string alias, const std::vector<Component>& components) {
  const auto taken = [&](const std::string& a) {
    return std::any_of(components.begin(), components.end(),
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

}  // namespace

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
      return !n.empty() && (n == key(k.name) || n == key(k.alias));
    });
    const bool formulaFits = formula.empty() || k.formula.empty() || formula == key(k.formula);
    if (named && formulaFits) {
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
  n.alias = uniqueAlias(alias, components);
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
  // Constants the file does not give are "not available" (-1) rather than 0, which the program would
  // take for a value (an acentric factor of 0); the molecular weight is the formula's.
  n.mw = formulaWeight(asciiText(c.formula)).value_or(-1);
  n.tc = n.pc = n.vc = n.omega = n.mup = n.gmuqr = n.gmuqq = -1;
  n.note = note;
  return n;
}

}  // namespace bank::importing
