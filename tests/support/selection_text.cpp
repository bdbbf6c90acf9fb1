#include "support/selection_text.h"

#include "support/text_columns.h"

namespace tavril::testing {

std::string prompt(const std::string& label) { return " " + label + ": "; }

std::string narrow(std::int64_t count) {
  return " " + right(count, 5) + " MATCHING COMPONENTS. PLEASE NARROW SEARCH.\n";
}

std::string SelectionText::selected(std::int64_t ddb) const {
  const ShownComponent c = find_(ddb);
  return std::string(10, ' ') + "SELECTED " + pad(c.alias, 16) + " " + pad(c.name, 48) + "\n";
}

std::string SelectionText::componentRows(const std::vector<std::int64_t>& ddbs) const {
  std::string text = std::string(5, ' ') + "ALIAS" + std::string(12, ' ') + "NAME" + std::string(29, ' ') +
                     "DDB NUMBER" + "  " + "CAS NUMBER\n";
  for (std::int64_t n : ddbs) {
    const ShownComponent c = find_(n);
    text += std::string(5, ' ') + pad(c.alias, 16) + " " + pad(c.name, 32) + " " + right(n, 6) + std::string(6, ' ') +
            pad(c.cas, 11) + "\n";
  }
  return text;
}

std::string SelectionText::summary(const std::vector<std::int64_t>& ddbs) const {
  return "\n THESE COMPONENTS HAVE BEEN SELECTED:\n\n" + componentRows(ddbs);
}

std::string SelectionText::choiceList(const std::vector<std::int64_t>& ddbs) const {
  std::string text = " THERE ARE " + right(static_cast<std::int64_t>(ddbs.size()), 5) + " MATCHING COMPONENTS.\n\n" +
                     "   NO.    ALIAS               NAME\n";
  std::int64_t k = 0;
  for (std::int64_t n : ddbs) {
    const ShownComponent c = find_(n);
    text += " " + right(++k, 5) + "    " + pad(c.alias, 16) + "    " + pad(c.name, 48) + "\n";
  }
  return text + " SELECT NO. OF A COMPONENT; ENTER 0 FOR NONE: ";
}

}  // namespace tavril::testing
