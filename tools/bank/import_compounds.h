// Matching the compounds of a ThermoML file with the components of a databank source, and making a
// new component of a compound that matches none.
#pragma once

#include <string>
#include <vector>

#include "model.h"
#include "thermoml.h"

namespace bank::importing {

/// Every name a file gives a compound (its common names, then its IUPAC name), whole, in ASCII, each
/// once.
std::vector<std::string> compoundNames(const thermoml::Compound& c);

/// The component a compound is: same CAS number, else same standard InChI, else one of its names equal
/// to the component's name, alias or one of its kept names, where no identifier that both give (the
/// formula, CAS number, InChI) differs; `how` says which. Retired DDB numbers (negative number column)
/// are never chosen. Nothing when none matches.
const Component* matchCompound(const thermoml::Compound& c, const std::vector<Component>& components, const char*& how);

/// A new component for a compound of the file `fileName`: the next DDB number above those of
/// `components`, an alias none of them has (made from the compound alone), the CAS number, formula,
/// InChI and every name (whole) where they fit.
Component newComponent(const thermoml::Compound& c, const std::string& fileName, const std::vector<Component>& components);

}  // namespace bank::importing
