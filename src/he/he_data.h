// The HE databank's reader and data group writer.
#pragma once

#include <cstdint>

#include "excess/excess.h"

namespace tavril {

struct Session;

/// Reads the mole fractions and excess enthalpies of HE data set k into the current data set.
// Status 0 when read, -1 when there is no block or it is damaged (then with the SKIPPED line).
std::int16_t GETHE(Session& s, std::int64_t k, ExcessDataSet& current);

/// Writes HE data set k into the scratch file as an excess-enthalpy (HLXS) data group.
// `current` holds the data set's system-record values.
// False, with nothing written, when its block cannot be read.
bool WRTHE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber);

}  // namespace tavril
