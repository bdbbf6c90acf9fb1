// Adding list items to the text of an existing databank source without writing it again: every line of
// the user's text (comments, units, order, layout) stays as it is, and the new components, journals,
// references and data sets go in at the end of their lists.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace bank {

/// New list items, each the text source_text.h's item writers give (at their standard indentation).
struct SourceAdditions {
  std::vector<std::string> components, journals;
  std::array<std::vector<std::string>, 6> references, datasets;  // by BankId
};

/// `text` (a source that readSource accepts) with the items added: at the end of each list, indented
/// like the list's own items; a list or databank the source lacks is added at the end of its map (or of
/// the text); an empty `[]` or `{}` becomes a list written item by item. Throws SourceError naming the
/// line of a list written in flow style with items already in it, which items cannot be added to.
std::string addToSourceText(const std::string& text, const SourceAdditions& add);

}  // namespace bank
