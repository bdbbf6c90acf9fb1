#include "import.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <array>

#include "import_banks.h"
#include "import_compounds.h"
#include "import_join.h"
#include "import_source.h"
#include "import_text.h"
#include "source_duplicates.h"
#include "source_text.h"

namespace bank {

namespace tml = thermoml;
using namespace importing;

std::string asciiText(std::string_view utf8) {
  std::string raw;
  bool plain = true;
  for (unsigned char c : utf8) plain = plain && c < 0x80;
  if (plain) {
    raw.assign(utf8);
  } else {
    // Transliteration follows the character classes of a UTF-8 locale, set for this thread only while
    // converting (the C locale would give '?' for every accented letter).
    locale_t utf = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const locale_t before = utf != nullptr ? uselocale(utf) : static_cast<locale_t>(nullptr);
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      for (unsigned char c : utf8) raw.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    } else {
      std::string in(utf8);
      std::string out(in.size() * 4 + 16, '\0');
      char* ip = in.data();
      std::size_t il = in.size();
      char* op = out.data();
      std::size_t ol = out.size();
      while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG || ol == 0) break;
        // A byte that starts no character (or a character cut off at the end): one '?'.
        *op++ = '?';
        --ol;
        ++ip;
        --il;
      }
      out.resize(out.size() - ol);
      raw = out;
      iconv_close(cd);
    }
    if (utf != nullptr) {
      uselocale(before);
      freelocale(utf);
    }
  }
  std::string text;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    const char put = (u < 0x20 || u >= 0x7f) ? (u >= 0x80 ? '?' : ' ') : c;
    if (put == ' ' && (text.empty() || text.back() == ' ')) continue;
    text.push_back(put);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {

/// The import of a set of files into a source: the tables of each file mapped onto the databanks,
/// their compounds matched or added, their citation made a reference.
class Importer : public MappingSink {
 public:
  Importer(const Source& base, const Units& units) : units_(units) { result_.source = base; }

  void file(const tml::File& f) {
    file_ = &f;
    ddbOf_.clear();
    notHeld_.clear();
    references_.clear();
    journal_.reset();
    for (const Table& t : joinBlocks(f)) mapTable(f, t, units_, *this, notHeld_);
    for (const auto& [kind, blocks] : notHeld_) {
      say(f.name + ": " + kind + " not imported (no databank holds it): " + blockList(blocks.blocks));
    }
  }

  ImportResult finish() {
    std::set<std::int64_t> used;
    for (BankId id : kAllBanks) {
      for (const DataSet& d : result_.newDatasets[static_cast<int>(id)]) used.insert(d.components.begin(), d.components.end());
    }
    std::string missing;
    for (std::int64_t ddb : used) {
      const Component* c = component(ddb);
      if (c != nullptr && c->set1.a == 0) missing += (missing.empty() ? "" : ", ") + std::to_string(ddb) + " " + c->alias;
    }
    if (!missing.empty()) say("components without vapour-pressure constants: " + missing);
    return std::move(result_);
  }

  void say(std::string line) override { result_.messages.push_back(std::move(line)); }

  /// The molecular weight of a compound, from the component it matches; 0 when none is known.
  double molecularWeight(int compound) const override {
    const char* how = "";
    const Component* k = matchCompound(file_->compounds[static_cast<std::size_t>(compound)], result_.source.components, how);
    return k != nullptr ? k->mw : 0.0;
  }

  /// Gives a planned data set its DDB numbers and reference and adds it to the source.
  void add(const Table& t, Planned p) override {
    DataSet& d = p.set;
    // Each point must have the values the source stores for its kind, or the source made would not
    // read back: refused here, with the file and block, before anything of it is added.
    if (p.bank != BankId::lle && p.bank != BankId::act) {
      DataSet sized;
      sized.kind = d.kind;
      sized.components.assign(p.compounds.size(), 0);
      const std::size_t want = valuesPerPoint(p.bank, sized);
      for (const auto& point : d.points) {
        if (point.size() != want) {
          throw Refusal{"its points would have " + std::to_string(point.size()) + " values where " + upper(bankKey(p.bank)) +
                            " data sets of this kind have " + std::to_string(want) + " (a fault of the importer)",
                        lineOf(*file_, t)};
        }
      }
    }
    std::string names;
    for (int k : p.compounds) {
      const std::int64_t ddb = ddbOf(k);
      d.components.push_back(ddb);
      const Component* c = component(ddb);
      names += (names.empty() ? "" : " + ") + (c != nullptr ? c->alias : std::to_string(ddb));
    }
    d.reference = referenceFor(p.bank);
    Databank& bank = result_.source.bank(p.bank);
    const std::string bankName = upper(bankKey(p.bank));
    // What the source holds already is not added again.
    auto& held = held_[static_cast<std::size_t>(p.bank)];
    if (!held) {
      held.emplace();
      for (std::size_t k = 0; k < bank.datasets.size(); ++k) held->emplace(dataSetIdentity(p.bank, bank.datasets[k]), k + 1);
    }
    const auto [at, fresh] = held->emplace(dataSetIdentity(p.bank, d), bank.datasets.size() + 1);
    if (!fresh) {
      say(file_->name + ": " + blocksOf(*file_, t) + ": already present as " + bankName + " data set " + std::to_string(at->second) +
          ", " + names + ", " + p.what);
      return;
    }
    d.note = dataSetNote(*file_, t, p, names);
    bank.present = true;
    bank.datasets.push_back(d);
    result_.newDatasets[static_cast<int>(p.bank)].push_back(d);
    say(file_->name + ": " + blocksOf(*file_, t) + ": " + bankName + " data set " + std::to_string(bank.datasets.size()) + ", " +
        names + ", " + p.what);
  }

 private:
  Component* component(std::int64_t ddb) {
    for (Component& c : result_.source.components) {
      if (c.ddb == ddb) return &c;
    }
    return nullptr;
  }

  /// The DDB number of a compound of the current file: the component it matches, or a new one.
  std::int64_t ddbOf(int i) {
    const auto known = ddbOf_.find(i);
    if (known != ddbOf_.end()) return known->second;
    const tml::Compound& c = file_->compounds[static_cast<std::size_t>(i)];
    const std::string shown = file_->name + ": compound " + std::to_string(c.position) + " (" + compoundName(*file_, i) + ")";
    const char* how = "";
    if (const Component* k = matchCompound(c, result_.source.components, how)) {
      say(shown + " is component " + std::to_string(k->ddb) + " " + k->alias + " (" + how + ")");
      return ddbOf_[i] = k->ddb;
    }
    const Component n = newComponent(c, file_->name, result_.source.components);
    result_.source.components.push_back(n);
    result_.newComponents.push_back(n);
    say(shown + " is new component " + std::to_string(n.ddb) + " " + n.alias);
    return ddbOf_[i] = n.ddb;
  }

  std::int64_t journalNumber() {
    if (journal_) return *journal_;
    const std::string name = journalName(file_->citation);
    std::int64_t top = 0;
    for (const Journal& j : result_.source.journals) {
      std::string have = upper(j.name);
      while (!have.empty() && have.back() == ' ') have.pop_back();
      if (have == name) return *(journal_ = j.number);
      top = std::max(top, j.number);
    }
    Journal j;
    j.number = top + 1;
    j.name = name;
    j.length = static_cast<std::int64_t>(name.size());
    result_.source.journals.push_back(j);
    result_.newJournals.push_back(j);
    return *(journal_ = j.number);
  }

  std::int64_t referenceFor(BankId id) {
    const auto known = references_.find(id);
    if (known != references_.end()) return known->second;
    const std::int64_t journal = journalNumber();
    std::string journalName;
    for (const Journal& j : result_.source.journals) {
      if (j.number == journal) journalName = j.name;
    }
    Reference r;
    r.journal = journal;
    r.text = referenceText(file_->citation, journalName);
    r.doi = asciiText(file_->citation.doi);
    if (r.doi.find(' ') != std::string::npos || r.doi.size() > 200) r.doi.clear();
    Databank& bank = result_.source.bank(id);
    std::int64_t top = 0;
    for (const Reference& e : bank.references) {
      if (e.journal == r.journal && e.text == r.text && (e.doi == r.doi || e.doi.empty())) return references_[id] = e.number;
      top = std::max(top, e.number);
    }
    r.number = top + 1;
    bank.references.push_back(r);
    result_.newReferences[static_cast<int>(id)].push_back(r);
    return references_[id] = r.number;
  }

  const Units& units_;
  ImportResult result_;
  const tml::File* file_ = nullptr;
  std::map<int, std::int64_t> ddbOf_;
  NotHeld notHeld_;
  std::map<BankId, std::int64_t> references_;
  std::optional<std::int64_t> journal_;
  /// The data sets of each databank by their identity (dataSetIdentity), with their numbers; made
  /// when the databank is first added to.
  std::array<std::optional<std::unordered_map<std::string, std::size_t>>, 6> held_;
};

}  // namespace

ImportResult importThermoMl(const std::vector<tml::File>& files, const Source& base, const Units& units) {
  Importer importer(base, units);
  for (const tml::File& f : files) importer.file(f);
  return importer.finish();
}

}  // namespace bank
