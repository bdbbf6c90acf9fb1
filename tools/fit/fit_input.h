// What the fit reads of a DRS input file beyond the report's model: the pure-component constants TC, PC,
// GMUQR and GMUQQ of the PROP-DATA paragraph, the BIPARAMETER lines of the PARAMETERS paragraph, the
// PROPERTIES line and the CASE paragraph.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drs_reader.h"

namespace tavril::fit {

/// One BIPARAMETER line: number, model name (WILSON, NRTL, UNIQ), component labels, element (1 or 2).
struct BiParameter {
  int number = 0;
  std::string model;
  std::string i;
  std::string j;
  int element = 1;
  int line = 0;
};

/// Pure-component constants in SI units: TC in K, PC in Pa, GMUQR and GMUQQ dimensionless.
struct PureConstants {
  std::optional<double> tc, pc, r, q;
};

struct FitInput {
  std::map<std::string, PureConstants> pure;  // by component label
  std::vector<BiParameter> parameters;        // in the file's order
  bool hasParameters = false;                 // a PARAMETERS paragraph was read
  std::vector<std::string> properties;        // NRTL-RK, WILS-RK, ...
  int propertiesLine = 0;
  bool hasCase = false;
  std::vector<int> caseParameters;            // PARAMETERS BINARY numbers
  std::vector<std::string> caseGroups;        // DATA-GROUPS names
  std::vector<std::string> notes;             // what was read with a doubt
};

/// Reads those paragraphs; throws report::ReadError for a statement of them it cannot read.
FitInput readFitInput(std::string_view text);

}  // namespace tavril::fit
