// The CPE databank's reader and data group writer.
#pragma once

#include <cstdint>

#include "excess/excess.h"

namespace tavril {

struct Session;

/// Reads the mole fractions and excess heat capacities of CPE data set k into the current data set.
// Status 0 when read, -1 when there is no block or it is damaged (then with the SKIPPED line).
std::int16_t GETCPE(Session& s, std::int64_t k, ExcessDataSet& current);

/// Writes CPE data set k into the scratch file as an excess-heat-capacity (USERMX) data group.
// `current` holds the data set's system-record values; a data set with a pressure gets a pressure column.
// False, with nothing written, when its block cannot be read: the data set is then not counted.
bool WRTCPE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber);

}  // namespace tavril
