// Exporting a databank's data sets point by point, as CSV (RFC 4180) or JSON, for spreadsheets and
// scripts: every point with its temperature in K and pressure in kPa, the mole fractions of every
// component, the databank's property with its unit, and the reference with its DOI.
#pragma once

#include <string>

#include "model.h"

namespace bank {

/// The CSV text: a header line, then one line per point (per point and phase for LLE), lines ended CRLF.
std::string exportCsv(const Source& src);
/// The JSON text: {"datasets": [...]} with the keys the tool's documentation lists; ASCII only (every
/// other character escaped).
std::string exportJson(const Source& src);

}  // namespace bank
