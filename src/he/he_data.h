// The HE databank's reader and data group writer.
#pragma once

#include <cstdint>

#include "he/excess_data.h"

namespace tavril {

struct Session;

/// Reads HE data set k's block (mole fractions and excess enthalpies) into the current data set;
/// 0 when read, -1 when there is none or it is damaged (then with the SKIPPED line).
std::int16_t GETHE(Session& s, std::int64_t k, ExcessDataSet& current);

/// Writes HE data set k as the HLXS data group with the given number into the scratch file and adds
/// the lines written to lineCounter. `current` holds the data set's system-record values. False (and
/// nothing written) when its block cannot be read.
bool WRTHE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber, std::int64_t& lineCounter);

}  // namespace tavril
