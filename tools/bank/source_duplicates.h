// When two data sets of a databank are the same data: one reference, the same components in the same
// order, the same kind and fixed values, and the same points, value for value. An import uses it not
// to add what a source holds already; the checks use it to warn of a data set held twice (a
// regression would weigh it double).
#pragma once

#include <string>

#include "model.h"

namespace bank {

/// A text that two data sets of databank `id` share exactly when they are the same data. Where a data
/// set sits (its block pointer, its source line, forced record values) and its comment do not count.
std::string dataSetIdentity(BankId id, const DataSet& d);

}  // namespace bank
