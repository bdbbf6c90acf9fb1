// Helpers for the tests of tavril-report: running the built tool in a temporary directory, the test
// files in data/, and the damaged forms of the published ethanol-water sets.
#pragma once

#include <string>

#include "support/session_harness.h"

namespace tavril::reporttest {

using tavril::testing::TempDir;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs tavril-report in dir with the given (already quoted) arguments.
ToolRun runReport(const TempDir& dir, const std::string& args);

/// A file of tests/tools/report/data/.
std::string dataFile(const std::string& name);

/// Single-quoted for the shell.
std::string quoted(const std::string& text);

/// The ethanol-water file with every vapour mole fraction raised by 0.03, or with every temperature
/// given in kelvin where the file says degrees Celsius (t + 273.15 written under TEMP=C).
enum class Damage { none, vapourRaised, kelvinAsCelsius };
std::string ethanolWater(Damage damage);

/// The ethanol-water file with markup where the page shows text from the file: a reference that would
/// close the script element, run a script and open an HTML comment, and the alias of C1 "<i>E&T" followed
/// by U+2028.
std::string ethanolWaterWithMarkup();

/// The ethanol-water file with a ternary LLE group LLE1 of water, ethanol and 1-butanol (C5, C1, C6) at
/// 25 and 50 degC after the VLE groups: two tie lines at 25, one at 50. Its numbers only give the
/// triangles a shape; they are not measurements (the file says so in the group's reference).
std::string ethanolWaterWithTernaryLle();

/// The lines of a text.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace tavril::reporttest
