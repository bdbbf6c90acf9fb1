// Writing the model of a databank as source text (YAML), the form `tavril-bank build` reads.
#pragma once

#include <string>

#include "model.h"

namespace bank {

/// A text as a double-quoted YAML scalar.
std::string quoteText(const std::string& s);
/// A real as the shortest text that reads back to the same value (".nan", ".inf", "-.inf" as YAML has them).
std::string realText(double v);
std::string realText(float v);

/// The source text of `src`, behind a first comment line `# comment`. Fields at their default are left
/// out; reading the text back gives the same model (and building it the same files).
std::string writeSource(const Source& src, const std::string& comment);

}  // namespace bank
