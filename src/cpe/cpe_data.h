// The CPE databank's reader and data group writer.
#pragma once

#include <cstdint>

#include "he/excess_data.h"

namespace tavril {

struct Session;

/// Reads CPE data set k's block (mole fractions and excess heat capacities) into the current data set;
/// 0 when read, -1 when there is none or it is damaged (then with the SKIPPED line).
std::int16_t GETCPE(Session& s, std::int64_t k, ExcessDataSet& current);

/// Writes CPE data set k as the USERMX data group with the given number into the scratch file and adds
/// the lines written to lineCounter. `current` holds the data set's system-record values. False (and
/// nothing written) when its block cannot be read: the data set is then not counted.
bool WRTCPE(Session& s, ExcessDataSet& current, std::int64_t k, std::int64_t groupNumber, std::int64_t& lineCounter);

}  // namespace tavril
