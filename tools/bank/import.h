// Importing ThermoML files into a databank source: each data block (or set of blocks that together make
// one data set) that fits a databank becomes data sets of that databank, with its values converted to
// the units the databank stores; the citation becomes a reference; compounds are matched against the
// source's components (by CAS number, then standard InChI, then name and formula) or added.
//
// The parts: thermoml.h reads the XML; import_join.h makes the blocks tables and joins those of one
// equilibrium; import_compounds.h matches compounds with components; import_banks.h maps tables onto
// the databanks; import_source.h makes the reference texts, the data sets' comments and the source
// text items; import.cpp drives them file by file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "source_merge.h"
#include "thermoml.h"
#include "units.h"

namespace bank {

/// What an import adds to a source, and what it says about it.
struct ImportResult {
  Source source;  // the base source with everything added
  std::vector<Component> newComponents;
  std::vector<Journal> newJournals;
  std::array<std::vector<Reference>, 6> newReferences;
  std::array<std::vector<DataSet>, 6> newDatasets;
  /// One line each: the data sets made, the compounds matched or added, what was not imported and why
  /// (the lines that concern a file begin with its name).
  std::vector<std::string> messages;
};

/// Maps the data blocks of `files` onto the databanks, adding to `base`.
ImportResult importThermoMl(const std::vector<thermoml::File>& files, const Source& base, const Units& units);

/// The additions of an import as source text items, for addToSourceText.
SourceAdditions additionItems(const ImportResult& result);

/// Printable ASCII for a text read from a file: letters lose their accents (transliteration by iconv),
/// what has no ASCII form becomes '?', control characters and line ends become blanks, runs of blanks one.
std::string asciiText(std::string_view utf8);

}  // namespace bank
