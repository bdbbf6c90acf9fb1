#include "import.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "import_banks.h"
#include "import_compounds.h"
#include "import_constants.h"
#include "import_join.h"
#include "import_source.h"
#include "import_text.h"
#include "source_duplicates.h"
#include "source_text.h"

namespace bank {

namespace tml = thermoml;
using namespace importing;

// Gives printable ASCII only: other scripts are transliterated or become '?', control characters
// become spaces, runs of spaces shrink to one and the ends are trimmed. Names, keys and stored
// texts pass through here, so two spellings that differ only in spacing compare equal afterwards.
std::string asciiText(std::string_view utf8) {
  std::string raw;
  bool plain = true;
  // The loop variable is unsigned on purpose: with a signed char, bytes from 0x80 up would be
  // negative and pass the test as plain ASCII.
  for (unsigned char c : utf8) plain = plain && c < 0x80;
  if (plain) {
    raw.assign(utf8);
  } else {
    // Transliteration follows the character classes of a UTF-8 locale, set for this thread only while
    // converting (the C locale would give '?' for every accented letter).
    locale_t utf = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // When newlocale fails, nothing is switched and `before` stays null; the same test on `utf`
    // further down then skips the restore.
    const locale_t before = utf != nullptr ? uselocale(utf) : static_cast<locale_t>(nullptr);
    iconv_t cd = iconv_open("ASCII//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      for (unsigned char c : utf8) raw.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    } else {
      std::string in(utf8);
      // Transliteration can lengthen text (one character may become several letters), hence four
      // output bytes per input byte and a small reserve for very short input.
      std::string out(in.size() * 4 + 16, '\0');
      char* ip = in.data();
      std::size_t il = in.size();
      char* op = out.data();
      std::size_t ol = out.size();
      while (il > 0) {
        // iconv moves ip, il, op and ol past whatever it has converted even when it fails, so the
        // next round resumes exactly at the offending byte. Any result but -1 means the whole
        // input is consumed.
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1)) break;
        // With no room left, what has been converted so far is kept and the rest is dropped; going
        // on would write past the end of `out`.
        if (errno == E2BIG || ol == 0) break;
        // A byte that starts no character (or a character cut off at the end): one '?'.
        *op++ = '?';
        --ol;
        ++ip;
        --il;
      }
      // `ol` counts the unused bytes, so this cuts the buffer to what was written.
      out.resize(out.size() - ol);
      raw = out;
      iconv_close(cd);
    }
    // The thread's former locale must be back in place before `utf` is freed, since a locale in
    // use must not be released.
    if (utf != nullptr) {
      uselocale(before);
      freelocale(utf);
    }
  }
  std::string text;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up become '?', control characters and 0x7f become a space, so a tab or line
    // break in the source cannot split a record.
    const char put = (u < 0x20 || u >= 0x7f) ? (u >= 0x80 ? '?' : ' ') : c;
    // Drops a space at the start or after another space: "  a \t b" comes out as "a b".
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
  // `base` is copied and stays unchanged; `units` is kept by reference and must outlive the
  // importer.
  Importer(const Source& base, const Units& units) : units_(units) { result_.source = base; }

  void file(const tml::File& f) {
    file_ = &f;
    ddbOf_.clear();
    notHeld_.clear();
    references_.clear();
    journal_.reset();
    pure_.clear();
    for (const Table& t : joinBlocks(f)) mapTable(f, t, units_, *this, notHeld_);
    constants();
    for (const auto& [kind, blocks] : notHeld_) {
      say(f.name + ": " + kind + " not imported (no databank holds it): " + blockList(blocks.blocks));
    }
  }

  ImportResult finish() {
    // A set, so that a component used by many data sets is named once, in ascending order of its
    // number.
    std::set<std::int64_t> used;
    for (BankId id : kAllBanks) {
      for (const DataSet& d : result_.newDatasets[static_cast<int>(id)]) used.insert(d.components.begin(), d.components.end());
    }
    std::string missing;
    for (std::int64_t ddb : used) {
      const Component* c = component(ddb);
      // A zero first constant is read as having no vapour-pressure constants.
      if (c != nullptr && c->set1.a == 0) missing += (missing.empty() ? "" : ", ") + std::to_string(ddb) + " " + c->alias;
    }
    if (!missing.empty()) say("components without vapour-pressure constants: " + missing);
    // Leaves result_ moved from, so nothing may be imported afterwards.
    return std::move(result_);
  }

  void say(std::string line) override { result_.messages.push_back(std::move(line)); }

  /// The molecular weight of a compound: the component's it matches, else from its formula; 0 when
  /// neither is known.
  double molecularWeight(int compound) const override {
    const tml::Compound& c = file_->compounds[static_cast<std::size_t>(compound)];
    const char* how = "";
    const Component* k = matchCompound(c, result_.source.components, how);
    if (k != nullptr && k->mw > 0) return k->mw;
    return tidy(formulaWeight(asciiText(c.formula)).value_or(0.0));
  }

  void pure(const Table& t, PureData data) override {
    PureOf& p = pure_[data.compound];
    const auto note = [&](std::vector<int>& blocks) {
      for (int b : t.blocks) blocks.push_back(file_->blocks[static_cast<std::size_t>(b)].position);
    };
    switch (data.kind) {
      case PureData::Kind::vapourPressure:
        p.t.insert(p.t.end(), data.tCelsius.begin(), data.tCelsius.end());
        p.p.insert(p.p.end(), data.pMmHg.begin(), data.pMmHg.end());
        note(p.vapourBlocks);
        break;
      case PureData::Kind::criticalTemperature:
        if (!p.tc) p.tc = data.value;
        note(p.tcBlocks);
        break;
      case PureData::Kind::criticalPressure:
        if (!p.pc) p.pc = data.value;
        note(p.pcBlocks);
        break;
    }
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
  // The pointer goes into a vector, so it is good only until the next component is added; ddbOf()
  // may do that.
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
      const std::int64_t ddb = k->ddb;
      // A component this import made keeps the names every file gives, for the files after.
      if (made_.count(ddb)) {
        for (const std::string& name : compoundNames(c)) {
          update(ddb, [&](Component& e) {
            if (std::none_of(e.names.begin(), e.names.end(), [&](const std::string& m) { return upper(m) == upper(name); })) {
              e.names.push_back(name);
            }
          });
        }
      }
      return ddbOf_[i] = ddb;
    }
    const Component n = newComponent(c, file_->name, result_.source.components);
    made_.insert(n.ddb);
    result_.source.components.push_back(n);
    result_.newComponents.push_back(n);
    say(shown + " is new component " + std::to_string(n.ddb) + " " + n.alias);
    return ddbOf_[i] = n.ddb;
  }

  /// What the blocks of one compound of the current file give for its constants.
  struct PureOf {
    std::vector<double> t, p;  // vapour pressures: t [degC], P [mmHg]
    std::vector<int> vapourBlocks;
    std::optional<double> tc, pc;  // K, kPa
    std::vector<int> tcBlocks, pcBlocks;
  };

  /// The constants of the current file's compounds: set where the compound is a component new to the
  /// source that lacks them; otherwise named, with what the file gives, for the user to add by hand.
  void constants() {
    for (const auto& [compound, p] : pure_) {
      const tml::Compound& c = file_->compounds[static_cast<std::size_t>(compound)];
      const std::string name = compoundName(*file_, compound);
      Component* k = nullptr;
      if (const auto known = ddbOf_.find(compound); known != ddbOf_.end()) {
        k = component(known->second);
      } else {
        const char* how = "";
        if (const Component* m = matchCompound(c, result_.source.components, how)) k = component(m->ddb);
      }
      const bool fresh = k != nullptr && made_.count(k->ddb) > 0;
      const std::string who = k != nullptr ? "component " + std::to_string(k->ddb) + " " + k->alias : std::string();
      const auto lead = [&](const std::vector<int>& blocks) { return file_->name + ": " + blockList(blocks) + ": "; };
      const std::string notNew = k == nullptr ? "the compound is in no data set of the import"
                                              : who + " was in the source before; the importer sets the constants of new components only";
      if (!p.vapourBlocks.empty()) {
        const std::optional<AntoineFit> fit = fitAntoine(p.t, p.p);
        std::string fitted;
        if (fit) {
          fitted = "antoine1: {a: " + number(tidy(fit->set.a)) + ", b: " + number(tidy(fit->set.b)) + ", c: " +
                   number(tidy(fit->set.c)) + ", tmin: " + std::to_string(fit->set.tmin) + ", tmax: " +
                   std::to_string(fit->set.tmax) + "}, mean deviation " + percent(fit->meanDeviation) + ", largest " +
                   percent(fit->largestDeviation);
        }
        const std::string points = std::to_string(p.t.size()) + (p.t.size() == 1 ? " vapour pressure" : " vapour pressures");
        if (!fit) {
          say(lead(p.vapourBlocks) + points + " of " + name + " not imported: an Antoine fit needs at least " +
              std::to_string(kFewestAntoinePoints) + " points at three temperatures or more, with pressures above 0");
        } else if (!fresh) {
          say(lead(p.vapourBlocks) + points + " of " + name + " not imported: " + notNew + " (fitted: " + fitted + ")");
        } else if (k->set1.a != 0) {
          say(lead(p.vapourBlocks) + points + " of " + name + " not imported: " + who +
              " has vapour-pressure constants already (fitted: " + fitted + ")");
        } else {
          AntoineSet set = fit->set;
          set.a = tidy(set.a);
          set.b = tidy(set.b);
          set.c = tidy(set.c);
          update(k->ddb, [&](Component& e) { e.set1 = set; });
          say(lead(p.vapourBlocks) + who + " takes Antoine constants fitted to " + points + ": " + fitted);
        }
      }
      const auto critical = [&](const std::optional<double>& v, const std::vector<int>& blocks, const char* what,
                                const std::string& shown, double Component::*field, double stored) {
        if (!v) return;
        if (!fresh) {
          say(lead(blocks) + what + " " + shown + " of " + name + " not imported: " + notNew);
        } else if (k->*field > 0) {
          say(lead(blocks) + what + " " + shown + " of " + name + " not imported: " + who + " has one already");
        } else {
          update(k->ddb, [&](Component& e) { e.*field = stored; });
          say(lead(blocks) + who + " takes the " + what + " " + shown);
        }
      };
      if (p.tc) critical(p.tc, p.tcBlocks, "critical temperature", number(*p.tc) + " K", &Component::tc, *p.tc);
      // The component keeps its critical pressure in atm.
      if (p.pc) {
        critical(p.pc, p.pcBlocks, "critical pressure", number(*p.pc) + " kPa", &Component::pc, tidy(*p.pc / 101.325));
      }
    }
  }

  static std::string percent(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr) + " %";
  }

  /// Changes a component made by this import, in the source and among the new components.
  template <class Change>
  void update(std::int64_t ddb, Change change) {
    if (Component* c = component(ddb)) change(*c);
    for (Component& c : result_.newComponents) {
      if (c.ddb == ddb) change(c);
    }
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
  std::map<int, PureOf> pure_;     // by compound of the current file
  std::set<std::int64_t> made_;    // the DDB numbers of the components this import made
  NotHeld notHeld_;
  std::map<BankId, std::int64_t> references_;
  std::optional<std::int64_t> journal_;
  /// The data sets of each databank by their identity (dataSetIdentity), with their numbers; made
  /// when the databank is first added to.
  std::array<std::optional<std::unordered_map<std::string, std::size_t>>, 6> held_;
};

}  // namespace

ImportResult importThermoMl(const std::vector<tml::File>& files, const Source& base, const Units& units) {
  // One importer for all files: a component or journal created for the first is found again by the
  // following ones, so the order of the files decides the new numbers.
  Importer importer(base, units);
  for (const tml::File& f : files) importer.file(f);
  return importer.finish();
}

}  // namespace bank
