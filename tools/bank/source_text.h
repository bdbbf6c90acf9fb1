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

/// Single list items as writeSource writes them inside their lists (components and journals behind two
/// blanks, references and data sets behind four), with their notes as comment lines above them.
std::string componentItemText(const Component& c);
std::string journalItemText(const Journal& j);
std::string referenceItemText(const Reference& r);
std::string dataSetItemText(BankId id, const DataSet& d);

/// Each line of `text` as a comment line ("# " behind `indent` blanks); control characters become blanks.
/// An empty text gives no lines.
std::string commentLines(const std::string& text, int indent);

}  // namespace bank
