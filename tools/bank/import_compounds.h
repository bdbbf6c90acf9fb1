// Matching the compounds of a ThermoML file with the components of a databank source, and making a
// new component of a compound that matches none.
#pragma once

#include <string>
#include <vector>

#include "model.h"
#include "thermoml.h"

namespace bank::importing {

/// The component a compound is: same CAS number, else same standard InChI, else the same name (or
/// alias) and formula; `how` says which. Retired DDB numbers (negative number column) are never
/// chosen. Nothing when none matches.
const Component* matchCompound(const thermoml::Compound& c, const std::vector<Component>& components, const char*& how);

/// A new component for a compound of the file `fileName`: the next DDB number above those of
/// `components`, an alias none of them has, the CAS number, formula and InChI where they fit.
Component newComponent(const thermoml::Compound& c, const std::string& fileName, const std::vector<Component>& components);

}  // namespace bank::importing
