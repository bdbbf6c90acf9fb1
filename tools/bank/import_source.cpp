#include "import_source.h"

#include <algorithm>
#include <vector>

#include "import.h"
#include "import_text.h"
#include "source_text.h"

namespace bank {

SourceAdditions additionItems(const ImportResult& result) {
  SourceAdditions add;
  for (const Component& c : result.newComponents) add.components.push_back(componentItemText(c));
  for (const Journal& j : result.newJournals) add.journals.push_back(journalItemText(j));
  for (BankId id : kAllBanks) {
    const int b = static_cast<int>(id);
    for (const Reference& r : result.newReferences[b]) add.references[b].push_back(referenceItemText(r));
    for (const DataSet& d : result.newDatasets[b]) add.datasets[b].push_back(dataSetItemText(id, d));
  }
  return add;
}

namespace importing {

namespace tml = thermoml;
using tml::Place;

namespace {

/// Citation text in upper case; an "@" would split the reference where the journal name goes.
std::string citationText(const std::string& text) {
  std::string t = text;
  std::replace(t.begin(), t.end(), '@', ' ');
  return upper(asciiText(t));
}

/// An author as the reference text gives it: "SURNAME INITIALS" ("ALONSO E."). TRC's files add given
/// names in brackets ("Alonso, E.[Enrique]"); they are dropped, so that the DOI keeps its room.
std::string authorText(const std::string& author) {
  std::string plain;
  int depth = 0;
  for (char c : author) {
    if (c == '[') ++depth;
    else if (c == ']' && depth > 0) --depth;
    else if (depth == 0) plain.push_back(c);
  }
  const std::string a = citationText(plain);
  const std::size_t comma = a.find(',');
  if (comma == std::string::npos) return a;
  std::string surname = a.substr(0, comma);
  while (!surname.empty() && surname.back() == ' ') surname.pop_back();
  std::string given;
  for (char c : a.substr(comma + 1)) {
    if (c != ' ') given.push_back(c);
  }
  return given.empty() ? surname : surname + " " + given;
}

}  // namespace

std::string referenceText(const tml::Citation& c, const std::string& journalName) {
  std::vector<std::string> full, surnames;
  bool etAl = false;
  for (const std::string& a : c.authors) {
    const std::string t = authorText(a);
    if (t == "ET AL." || t == "ET AL") {
      etAl = true;
      continue;
    }
    full.push_back(t);
    surnames.push_back(t.substr(0, t.find(' ')));
  }
  const auto joined = [&](const std::vector<std::string>& names, bool more) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
    return more ? s + " ET AL." : s;
  };
  std::vector<std::string> authors;
  if (full.empty()) {
    authors.push_back(citationText(c.title.empty() ? std::string("NO AUTHORS GIVEN") : c.title));
  } else {
    authors.push_back(joined(full, etAl));
    authors.push_back(joined(surnames, etAl));
    if (full.size() > 1 || etAl) authors.push_back(full.front() + " ET AL.");
  }
  std::string tail;
  if (!c.volume.empty()) tail += " " + citationText(c.volume);
  if (!c.year.empty()) tail += " (" + citationText(c.year) + ")";
  if (!c.pages.empty()) tail += " " + citationText(c.pages);
  std::string doi = asciiText(c.doi);
  if (doi.find('@') != std::string::npos) doi.clear();
  const auto fits = [&](const std::string& a, const std::string& rest) {
    return a.size() + 1 + rest.size() <= 73 && journalName.size() + rest.size() <= 73;
  };
  for (bool withDoi : {true, false}) {
    if (withDoi && (doi.empty() || doi.find(' ') != std::string::npos)) continue;
    const std::string rest = tail + (withDoi ? " DOI " + doi : std::string());
    for (const std::string& a : authors) {
      if (fits(a, rest)) return a + "@" + rest;
    }
  }
  // Nothing fits whole: the citation behind the "@" as far as it fits, then the authors.
  std::string rest = tail.substr(0, std::min<std::size_t>(tail.size(), journalName.size() < 73 ? 73 - journalName.size() : 0));
  rest = rest.substr(0, std::min<std::size_t>(rest.size(), 72));
  const std::string a = authors.back().substr(0, 72 - rest.size());
  return a + "@" + rest;
}

std::string journalName(const tml::Citation& cit) {
  std::string name = upper(asciiText(!cit.journal.empty() ? cit.journal : !cit.origin.empty() ? cit.origin : "UNPUBLISHED"));
  if (name.size() > 70) name.resize(70);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string dataSetNote(const tml::File& f, const Table& t, Planned& p, const std::string& names) {
  std::string note = names + " from " + asciiText(f.name) + " " + blocksOf(f, t) +
                     (t.blocks.size() > 1 ? " (rows joined on their variables)" : "") + ":";
  std::sort(p.columns.begin(), p.columns.end());
  p.columns.erase(std::unique(p.columns.begin(), p.columns.end()), p.columns.end());
  for (std::size_t i : p.columns) {
    const Column& c = t.columns[i];
    std::string line = "  " + label(f, c);
    if (c.place == Place::constraint) line += " = " + number(c.constant);
    else if (p.rows.size() == 1 && t.rows[p.rows.front()][i]) line += " = " + number(*t.rows[p.rows.front()][i]);
    line += " (block " + std::to_string(c.block) + " " + tml::placeWord(c.place) + " " + std::to_string(c.number) + ")";
    note += "\n" + line.substr(0, 160);
  }
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    if (std::binary_search(p.columns.begin(), p.columns.end(), i)) continue;
    const Column& c = t.columns[i];
    const bool given = c.place == Place::constraint ||
                       std::any_of(p.rows.begin(), p.rows.end(), [&](std::size_t r) { return t.rows[r][i].has_value(); });
    if (!given) continue;
    std::string line = "  not kept: " + label(f, c);
    if (c.place == Place::constraint) line += " = " + number(c.constant);
    line += " (block " + std::to_string(c.block) + " " + tml::placeWord(c.place) + " " + std::to_string(c.number) + ")";
    note += "\n" + line.substr(0, 160);
  }
  if (!p.part.empty()) note += "\n  " + p.part;
  note += "\n  stored: " + p.stored;
  return note;
}

}  // namespace importing
}  // namespace bank
