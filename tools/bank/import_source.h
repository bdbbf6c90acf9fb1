// What an import writes into the source: the reference text of a citation, and the comment of each
// data set that says where its values came from; and the additions as source text items.
#pragma once

#include <string>

#include "import_banks.h"
#include "import_join.h"
#include "thermoml.h"

namespace bank::importing {

/// The reference text: authors, "@" where the journal name goes, volume, year, pages and the DOI, in
/// the 73 characters of the reference record. The DOI is kept whole or not at all; to make room the
/// authors are shortened first (surnames only, then the first author and ET AL.). The text behind
/// the "@" must also fit behind the journal name in the 73 characters a data group shows.
std::string referenceText(const thermoml::Citation& c, const std::string& journalName);

/// The journal name of a citation as the journal list holds it (upper case, at most 70 characters).
std::string journalName(const thermoml::Citation& c);

/// The comment of a data set made from table `t` of file `f`: the components (`names`), the blocks,
/// each quantity taken (with its value where it is one for the data set) and each one left out, and
/// what the stored values are. `p.columns` is sorted and made unique on the way.
std::string dataSetNote(const thermoml::File& f, const Table& t, Planned& p, const std::string& names);

}  // namespace bank::importing
