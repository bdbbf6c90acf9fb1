#include "check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "source_duplicates.h"
#include "writer.h"

namespace bank {

namespace {

// What the program can hold of one data set (its storage and data group layouts).
struct Limits {
  std::size_t minComponents, maxComponents;
  int records;  // data file records read for one block, from the record of its first word
};

Limits limitsOf(BankId id) {
  switch (id) {
    case BankId::vle: return {2, 4, 11};
    case BankId::lle: return {2, 4, 11};
    case BankId::he:
    case BankId::cpe: return {2, 5, 11};
    case BankId::gle: return {2, 4, 10};
    case BankId::act: return {2, 2, 0};
  }
  return {2, 2, 0};
}

constexpr std::size_t kMaxPoints = 150;
constexpr std::int64_t kMaxComponentList = 7560;  // lines of the component list the program holds
constexpr std::int64_t kMaxLlePhases = 3;
// A sum of mole fractions may lie this much above 1 (half a unit in the fourth decimal of a table, and the
// rounding of 4-byte reals); LLE amounts in mole percent likewise above 100.
constexpr double kFractionSlack = 1e-4;
// "Far outside": more than this factor away from the pure components' vapour pressures.
constexpr double kPlausibleFactor = 3.0;
// An LLE pressure in this range (kPa) is what 1 atm typed in mmHg would give.
constexpr double kLleMmHgLow = 700, kLleMmHgHigh = 800;

std::string upper(BankId id) {
  std::string s = bankKey(id);
  for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
  return s;
}

template <class T>
std::string shortest(T v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string fixed2(double v) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : shortest(v);
}

std::string significant(double v, int digits) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  return std::string(buf, r.ptr);
}

bool isMissing(double v) { return v >= kMissingConstant; }

/// Vapour pressure (mmHg) by Antoine set 1 at t (degC); 0 where C + t is not positive (below the form's
/// range the vapour pressure vanishes).
double vapourPressure(const AntoineSet& s, double t) {
  if (s.c + t <= 0) return 0;
  return std::pow(10.0, s.a - s.b / (s.c + t));
}

/// Boiling temperature (degC) by Antoine set 1 at p (mmHg); +infinity where the form never reaches p.
double boilingTemperature(const AntoineSet& s, double p) {
  const double d = s.a - std::log10(p);
  if (!(d > 0)) return std::numeric_limits<double>::infinity();
  return s.b / d - s.c;
}

/// The name of each real of a point, in block order, and which of them are mole fractions the program
/// uses (x, y of VLE, x of HE and CPE, GLE vapour fractions and mole-fraction solubilities).
struct PointLayout {
  std::vector<std::string> names;
  std::vector<bool> fraction;
  std::vector<std::vector<std::size_t>> sums;  // groups of fractions whose sum must not pass 1
};

PointLayout pointLayout(BankId id, const DataSet& d) {
  PointLayout l;
  const std::size_t n = d.components.empty() ? 0 : d.components.size() - 1;
  auto add = [&](std::string name, bool fraction) {
    l.names.push_back(std::move(name));
    l.fraction.push_back(fraction);
  };
  switch (id) {
    case BankId::vle: {
      const bool known = d.kind >= 1 && d.kind <= 9;
      const bool hasX = known && d.kind != 7 && d.kind != 8, hasY = known && d.kind != 3 && d.kind != 4;
      std::vector<std::size_t> xs, ys;
      for (std::size_t j = 0; j < n; ++j) {
        xs.push_back(l.names.size());
        add("x" + std::to_string(j + 1), hasX);
        ys.push_back(l.names.size());
        add("y" + std::to_string(j + 1), hasY);
      }
      if (hasX) l.sums.push_back(xs);
      if (hasY) l.sums.push_back(ys);
      const bool pressure = d.kind == 1 || d.kind == 3 || d.kind == 7 || d.kind == 9;
      const bool temperature = d.kind == 2 || d.kind == 4 || d.kind == 8;
      add(pressure ? "P" : temperature ? "T" : "value 1", false);
      if (d.kind == 9) add("T", false);
      break;
    }
    case BankId::he:
    case BankId::cpe: {
      std::vector<std::size_t> xs;
      for (std::size_t j = 0; j < n; ++j) {
        xs.push_back(l.names.size());
        add("x" + std::to_string(j + 1), true);
      }
      l.sums.push_back(xs);
      add(id == BankId::he ? "HE" : "CPE", false);
      break;
    }
    case BankId::gle: {
      const std::int64_t v = ((d.kind % 10) + 10) % 10;
      add(d.kind >= 30 ? "P" : "T", false);
      for (std::size_t j = 0; j < n; ++j) {
        add("Y" + std::to_string(j + 1), d.quantity == 12 && v % 2 == 1);
        if (v == 2 || v == 3) add("Z" + std::to_string(j + 1), true);
      }
      break;
    }
    default: break;
  }
  return l;
}

class Checker {
 public:
  Checker(const Source& src, bool notes) : src_(src), notes_(notes) {}

  std::vector<Finding> run() {
    components();
    properties();
    counts();
    for (BankId id : kAllBanks) {
      if (src_.bank(id).present) databank(id);
    }
    return std::move(out_);
  }

 private:
  void add(Severity s, Subject subject, std::string message) { out_.push_back({s, std::move(subject), std::move(message)}); }
  void error(Subject s, std::string m) { add(Severity::error, std::move(s), std::move(m)); }
  void warning(Subject s, std::string m) { add(Severity::warning, std::move(s), std::move(m)); }

  static Subject component(std::size_t i) { return {Subject::Kind::component, BankId::vle, i, 0, ""}; }
  static Subject dataset(BankId id, std::size_t k) { return {Subject::Kind::dataset, id, k, 0, ""}; }
  static Subject point(BankId id, std::size_t k, std::size_t p) { return {Subject::Kind::point, id, k, p, ""}; }

  static std::string dsName(BankId id, std::size_t k) { return upper(id) + " data set " + std::to_string(k + 1); }

  void finite(const Subject& s, const std::string& what, double v) {
    if (!std::isfinite(v)) error(s, what + " is " + shortest(v));
  }

  void components() {
    for (std::size_t i = 0; i < src_.components.size(); ++i) {
      const Component& c = src_.components[i];
      const std::string name = "component " + std::to_string(c.ddb);
      const std::pair<const char*, const std::string*> texts[] = {{"alias", &c.alias}, {"name", &c.name}, {"formula", &c.formula}};
      for (const auto& [field, text] : texts) {
        if (std::any_of(text->begin(), text->end(), [](unsigned char ch) { return ch >= 'a' && ch <= 'z'; })) {
          warning(component(i), name + " " + field + " '" + *text + "' has lower-case letters; answers are upper-cased, " +
                                    "so it can never be chosen by its " + field);
        }
      }
      const std::pair<const char*, double> values[] = {
          {"mw", c.mw},       {"tc", c.tc},       {"pc", c.pc},         {"vc", c.vc},
          {"omega", c.omega}, {"mup", c.mup},     {"gmuqr", c.gmuqr},   {"gmuqq", c.gmuqq},
          {"antoine1 a", c.set1.a}, {"antoine1 b", c.set1.b}, {"antoine1 c", c.set1.c},
          {"antoine2 a", c.set2.a}, {"antoine2 b", c.set2.b}, {"antoine2 c", c.set2.c}};
      for (const auto& [field, v] : values) finite(component(i), name + " " + field, v);
      if (c.property) propertyConstants(component(i), name + " property", *c.property);
    }
    if (!src_.components.empty() && src_.components.back().ddb > kMaxComponentList) {
      error(component(src_.components.size() - 1),
            "component " + std::to_string(src_.components.back().ddb) + " makes the component list longer than the " +
                std::to_string(kMaxComponentList) + " lines the program reads (it stops at start-up)");
    }
  }

  void propertyConstants(const Subject& s, const std::string& name, const PropertyEntry& p) {
    const std::pair<const char*, double> values[] = {{"mw", p.mw}, {"tc", p.tc}, {"pc", p.pc},
                                                     {"vc", p.vc}, {"zc", p.zc}, {"zra", p.zra}};
    for (const auto& [field, v] : values) finite(s, name + " " + field, v);
  }

  void properties() {
    for (std::size_t e = 0; e < src_.properties.size(); ++e) {
      propertyConstants({Subject::Kind::property, BankId::vle, e, 0, ""}, "property entry " + std::to_string(e + 1),
                        src_.properties[e]);
    }
  }

  std::int64_t highestDdb() const { return src_.components.empty() ? 0 : src_.components.back().ddb; }

  /// Counts forced to differ from what the files hold.
  void counts() {
    auto key = [](const char* k) { return Subject{Subject::Kind::sourceKey, BankId::vle, 0, 0, k}; };
    if (src_.pureCount && *src_.pureCount != highestDdb()) {
      error(key("pure_count"), "pure_count " + std::to_string(*src_.pureCount) + " differs from the highest DDB number " +
                                   std::to_string(highestDdb()));
    }
    const std::int64_t highestJournal = src_.journals.empty() ? 0 : std::max_element(src_.journals.begin(), src_.journals.end(), [](const Journal& a, const Journal& b) { return a.number < b.number; })->number;
    if (src_.journalCount && *src_.journalCount != highestJournal + 1) {
      error(key("journal_count"), "the journal file's count is " + std::to_string(*src_.journalCount) +
                                      "; with journals up to " + std::to_string(highestJournal) + " it is " +
                                      std::to_string(highestJournal + 1));
    }
    for (const auto& [file, cut] : src_.truncate) error(key("truncate"), "the build cuts " + file + " short");
  }

  bool journalDefined(std::int64_t j) const {
    for (const Journal& jr : src_.journals) {
      if (jr.number == j) return jr.length != 0 || !jr.name.empty();
    }
    return false;
  }

  void databank(BankId id) {
    const Databank& b = src_.bank(id);
    const std::string bank = upper(id);
    std::map<std::int64_t, const Reference*> refs;
    std::int64_t highestRef = 0;
    for (std::size_t r = 0; r < b.references.size(); ++r) {
      const Reference& ref = b.references[r];
      refs[ref.number] = &ref;
      highestRef = std::max(highestRef, ref.number);
      const Subject s{Subject::Kind::reference, id, r, 0, "", ref.number};
      const std::string name = bank + " reference " + std::to_string(ref.number);
      if (ref.journal == 0) continue;  // an entry marked not used
      if (!journalDefined(ref.journal)) {
        error(s, name + " names journal " + std::to_string(ref.journal) + ", which no journal defines");
      }
      if (ref.text.find('@') == std::string::npos) error(s, name + " has no '@' to mark where the journal name goes");
    }
    auto key = [&](const char* k) { return Subject{Subject::Kind::bankKey, id, 0, 0, k}; };
    if (b.referenceCount && *b.referenceCount != highestRef + 1) {
      error(key("reference_count"), bank + " reference file count is " + std::to_string(*b.referenceCount) +
                                        "; with references up to " + std::to_string(highestRef) + " it is " +
                                        std::to_string(highestRef + 1));
    }
    const auto n = static_cast<std::int64_t>(b.datasets.size());
    if (b.count && *b.count != n + 1) {
      error(key("count"), bank + " pointer file count is " + std::to_string(*b.count) + "; with " + std::to_string(n) +
                              " data sets it is " + std::to_string(n + 1));
    }
    if (!b.actPointers.empty()) {
      error(key("pointers"), "ACT pointer records differ from where the data sets of each component lie");
    }
    std::vector<PlacedBlock> blocks;
    if (id != BankId::act) blocks = placeBlocks(id, b);
    std::unordered_map<std::string, std::size_t> seen;
    uncompared_ = 0;
    for (std::size_t k = 0; k < b.datasets.size(); ++k) {
      const DataSet& d = b.datasets[k];
      commonLimits(id, k, d);
      reference(id, k, d, refs);
      if (id != BankId::act) {
        forced(id, k, d, blocks[k]);
      }
      switch (id) {
        case BankId::vle: vle(k, d); break;
        case BankId::lle: lle(k, d); break;
        case BankId::gle: gle(k, d); break;
        case BankId::act:
          finite(dataset(id, k), dsName(id, k) + " t", d.temperature);
          finite(dataset(id, k), dsName(id, k) + " gamma", d.gamma);
          break;
        case BankId::he:
        case BankId::cpe:
          finite(dataset(id, k), dsName(id, k) + " temperature", d.temperature);
          finite(dataset(id, k), dsName(id, k) + " pressure", d.pressure);
          break;
      }
      if (id != BankId::lle && id != BankId::act) realPoints(id, k, d);
      // The same data as an earlier data set (same reference, components, kind, fixed values and
      // points): a regression would weigh it twice.
      const auto [at, fresh] = seen.emplace(dataSetIdentity(id, d), k);
      if (!fresh) {
        warning(dataset(id, k), dsName(id, k) + " holds the same reference, components and points as " + dsName(id, at->second));
      }
    }
    if (uncompared_ > 0 && notes_) {
      add(Severity::note, dataset(id, firstUncompared_),
          uncompared_ == 1 ? dsName(id, firstUncompared_) + " not compared with vapour pressures: a component of it has no Antoine set 1"
                           : std::to_string(uncompared_) + " " + bank + " data sets (the first: " + dsName(id, firstUncompared_) +
                                 ") not compared with vapour pressures: each has a component without Antoine set 1");
    }
  }

  void reference(BankId id, std::size_t k, const DataSet& d, const std::map<std::int64_t, const Reference*>& refs) {
    const std::string name = dsName(id, k);
    if (d.reference == 0) return;  // cites none
    const auto it = refs.find(d.reference);
    if (it == refs.end()) {
      error(dataset(id, k), name + " cites reference " + std::to_string(d.reference) + ", which no " + upper(id) +
                                " reference defines");
    } else if (it->second->journal == 0) {
      error(dataset(id, k), name + " cites reference " + std::to_string(d.reference) +
                                ", whose entry is marked not used (journal 0)");
    }
  }

  void commonLimits(BankId id, std::size_t k, const DataSet& d) {
    const std::string name = dsName(id, k);
    std::set<std::int64_t> seen;
    for (std::int64_t c : d.components) {
      if (!seen.insert(c).second) error(dataset(id, k), name + " lists component " + std::to_string(c) + " twice");
    }
    const Limits lim = limitsOf(id);
    if (d.components.size() < lim.minComponents || d.components.size() > lim.maxComponents) {
      error(dataset(id, k), name + " has " + std::to_string(d.components.size()) + " components; the program holds " +
                                upper(id) + " data sets of " + std::to_string(lim.minComponents) + " to " +
                                std::to_string(lim.maxComponents));
    }
    const std::size_t points = id == BankId::lle ? d.llePoints.size() : d.points.size();
    if (points > kMaxPoints) {
      error(dataset(id, k), name + " has " + std::to_string(points) + " points; the program holds at most " +
                                std::to_string(kMaxPoints));
    }
  }

  /// Block placement and header or system values forced to differ from the data set's own.
  void forced(BankId id, std::size_t k, const DataSet& d, const PlacedBlock& block) {
    const std::string name = dsName(id, k);
    const Subject s = dataset(id, k);
    if (block.pointer == 0) {
      error(s, name + " has no data block (pointer 0), so the program never finds it");
    } else {
      if (id == BankId::lle && block.pointer % 2 == 0) {
        error(s, name + " block starts on the even word " + std::to_string(block.pointer) +
                     "; the program reads LLE blocks only from odd words");
      }
      const std::int64_t offset = (block.pointer - 1) % 256;
      const auto words = static_cast<std::int64_t>(block.words.size());
      const std::int64_t room = 256 * static_cast<std::int64_t>(limitsOf(id).records);
      if (offset + words > room) {
        error(s, name + " block takes " + std::to_string(words) + " words from word " + std::to_string(offset + 1) +
                     " of its first record, past the " + std::to_string(limitsOf(id).records) +
                     " records (" + std::to_string(room) + " words) the program reads");
      }
    }
    const std::int64_t points = static_cast<std::int64_t>(id == BankId::lle ? d.llePoints.size() : d.points.size());
    auto actual = [&](const std::string& key) -> std::int64_t {
      if (key == "nc") return static_cast<std::int64_t>(d.components.size());
      if (key == "points") return points;
      if (key == "kind") return d.kind;
      if (key == "quantity") return d.quantity;
      if (key == "ngas") return d.ngas;
      if (key == "reference") return d.reference;
      return lleSlots(d);  // nphase, phases
    };
    for (const auto& [key, v] : d.header) {
      error(s, name + " block header gives " + key + " " + std::to_string(v) + "; the data set has " +
                   std::to_string(actual(key)));
    }
    for (const auto& [key, v] : d.system) {
      error(s, name + " system record gives " + key + " " + std::to_string(v) + "; the data set has " +
                   std::to_string(actual(key)));
    }
  }

  /// The faults of a data set's points, one line per kind of fault: the first point that has it, and
  /// how many more do (a table typed in the wrong unit would otherwise give a line for every point).
  class PointFaults {
   public:
    void add(const std::string& kind, std::size_t p, std::string message) {
      auto [it, fresh] = faults_.try_emplace(kind, Fault{p, std::move(message), 0});
      if (fresh) order_.push_back(kind);
      else ++it->second.more;
    }
    void report(Checker& c, BankId id, std::size_t k) const {
      for (const std::string& kind : order_) {
        const Fault& f = faults_.at(kind);
        std::string m = f.message;
        if (f.more > 0) m += "; " + std::to_string(f.more) + (f.more == 1 ? " more point" : " more points") + " likewise";
        c.error(point(id, k, f.first), m);
      }
    }

   private:
    struct Fault {
      std::size_t first;
      std::string message;
      std::size_t more;
    };
    std::map<std::string, Fault> faults_;
    std::vector<std::string> order_;
  };

  /// Non-finite values and mole fractions outside their range, point by point.
  void realPoints(BankId id, std::size_t k, const DataSet& d) {
    const PointLayout l = pointLayout(id, d);
    PointFaults faults;
    for (std::size_t p = 0; p < d.points.size(); ++p) {
      const std::vector<float>& v = d.points[p];
      const std::string at = dsName(id, k) + " point " + std::to_string(p + 1) + ": ";
      for (std::size_t i = 0; i < v.size() && i < l.names.size(); ++i) {
        if (!std::isfinite(v[i])) {
          faults.add("finite " + l.names[i], p, at + l.names[i] + " is " + shortest(v[i]));
        } else if (l.fraction[i] && (v[i] < 0 || v[i] > 1)) {
          faults.add("range " + l.names[i], p, at + l.names[i] + " = " + shortest(v[i]) + " lies outside 0 to 1");
        }
      }
      // A sum is looked at only when each of its fractions lies within 0 to 1.
      for (const std::vector<std::size_t>& group : l.sums) {
        if (group.size() < 2) continue;
        double sum = 0;
        std::string names;
        bool each = true;
        for (std::size_t i : group) {
          sum += v[i];
          names += (names.empty() ? "" : " + ") + l.names[i];
          each = each && std::isfinite(v[i]) && v[i] >= 0 && v[i] <= 1;
        }
        if (each && sum > 1 + kFractionSlack) {
          faults.add("sum " + names, p, at + names + " = " + significant(sum, 6) + " is above 1");
        }
      }
    }
    faults.report(*this, id, k);
  }

  const Component* componentOf(std::int64_t ddb) const {
    for (const Component& c : src_.components) {
      if (c.ddb == ddb) return &c;
    }
    return nullptr;
  }

  /// Antoine set 1 of every component of the data set that has one (A not 0).
  std::vector<AntoineSet> antoineSets(const DataSet& d) const {
    std::vector<AntoineSet> sets;
    for (std::int64_t ddb : d.components) {
      const Component* c = componentOf(ddb);
      if (c && c->set1.a != 0 && std::isfinite(c->set1.a) && std::isfinite(c->set1.b) && std::isfinite(c->set1.c)) {
        sets.push_back(c->set1);
      }
    }
    return sets;
  }

  void vle(std::size_t k, const DataSet& d) {
    const std::string name = dsName(BankId::vle, k);
    const Subject s = dataset(BankId::vle, k);
    finite(s, name + " fixed", d.fixed);
    if (d.kind < 1 || d.kind > 9) {
      error(s, name + " has kind " + std::to_string(d.kind) + "; the program interprets the VLE kinds 1 to 9");
      return;
    }
    if (d.kind == 6) {
      warning(s, name + " is of kind 6 (x and y at a fixed pressure, no temperatures), which the program never lists");
      return;
    }
    // The rest compares the data with the components' vapour pressures: only where every component has
    // them (a comparison with some of them would call a sound set far off). The sets it cannot compare
    // are counted for one note.
    const std::vector<AntoineSet> sets = antoineSets(d);
    if (sets.size() < d.components.size()) {
      if (uncompared_++ == 0) firstUncompared_ = k;
      return;
    }
    const bool isothermal = d.kind == 1 || d.kind == 3 || d.kind == 5 || d.kind == 7;
    if (std::isfinite(d.fixed) && d.fixed <= 0 && d.kind != 9) {
      warning(s, name + (isothermal ? " holds the temperature fixed at " + shortest(d.fixed) + " K"
                                    : " holds the pressure fixed at " + shortest(d.fixed) + " mmHg"));
      return;
    }
    if (d.kind == 5) return;
    const std::size_t n = d.components.size() - 1;
    if (d.kind == 2 || d.kind == 4 || d.kind == 8) {
      boilingTemperatures(k, d, sets, 2 * n);
    } else {
      vapourPressures(k, d, sets, 2 * n, d.kind == 9 ? std::optional<std::size_t>(2 * n + 1) : std::nullopt);
    }
  }

  /// Isothermal points (and kind 9): each pressure against the pure components' vapour pressures at the
  /// point's temperature.
  void vapourPressures(std::size_t k, const DataSet& d, const std::vector<AntoineSet>& sets, std::size_t pAt,
                       std::optional<std::size_t> tAt) {
    FarOff far;
    for (std::size_t p = 0; p < d.points.size(); ++p) {
      const double pressure = d.points[p][pAt];
      const double t = tAt ? static_cast<double>(d.points[p][*tAt]) : d.fixed - 273.15;
      if (!std::isfinite(pressure) || !std::isfinite(t) || pressure <= 0) continue;
      double lo = std::numeric_limits<double>::infinity(), hi = 0;
      for (const AntoineSet& a : sets) {
        const double ps = vapourPressure(a, t);
        lo = std::min(lo, ps);
        hi = std::max(hi, ps);
      }
      const bool below = pressure * kPlausibleFactor < lo, above = pressure > kPlausibleFactor * hi;
      if (!below && !above) continue;
      if (far.count++ == 0) {
        far.first = p;
        far.message = dsName(BankId::vle, k) + " point " + std::to_string(p + 1) + ": P = " +
                      shortest(d.points[p][pAt]) + " mmHg is far " + (below ? "below" : "above") +
                      " the pure components' vapour pressures at " + fixed2(t) + " °C (" +
                      (hi > 0 ? significant(lo, 4) + " to " + significant(hi, 4) + " mmHg)"
                              : "0 mmHg: below the range of their Antoine constants)");
      }
    }
    reportFarOff(k, d, far);
  }

  /// The first point of a data set that lies far off, its message, and how many do.
  struct FarOff {
    std::size_t count = 0, first = 0;
    std::string message;
  };

  void reportFarOff(std::size_t k, const DataSet& d, const FarOff& far) {
    if (far.count == 0) return;
    warning(point(BankId::vle, k, far.first), far.message + "; points that far off: " + std::to_string(far.count) +
                                                  " of " + std::to_string(d.points.size()));
  }

  /// Isobaric points: each temperature against the pure components' boiling temperatures at the fixed
  /// pressure. Far above: above every boiling temperature at three times the pressure; far below: below
  /// every one at a third of it (so a factor of 3 in vapour pressure, as for isothermal data).
  void boilingTemperatures(std::size_t k, const DataSet& d, const std::vector<AntoineSet>& sets, std::size_t tAt) {
    const double pressure = d.fixed;
    if (!std::isfinite(pressure)) return;
    double highest = -std::numeric_limits<double>::infinity(), lowest = std::numeric_limits<double>::infinity();
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    for (const AntoineSet& a : sets) {
      highest = std::max(highest, boilingTemperature(a, pressure * kPlausibleFactor));
      lowest = std::min(lowest, boilingTemperature(a, pressure / kPlausibleFactor));
      const double tb = boilingTemperature(a, pressure);
      if (std::isfinite(tb)) {
        lo = std::min(lo, tb);
        hi = std::max(hi, tb);
      }
    }
    FarOff far;
    for (std::size_t p = 0; p < d.points.size(); ++p) {
      const double t = d.points[p][tAt];
      if (!std::isfinite(t)) continue;
      const bool above = t > highest, below = t < lowest;
      if (!above && !below) continue;
      if (far.count++ == 0) {
        far.first = p;
        far.message = dsName(BankId::vle, k) + " point " + std::to_string(p + 1) + ": t = " +
                      shortest(d.points[p][tAt]) + " °C is far " + (above ? "above" : "below") +
                      " the pure components' boiling temperatures at " + shortest(pressure) + " mmHg (" +
                      (std::isfinite(lo) ? fixed2(lo) + " to " + fixed2(hi) + " °C)" : "none by their Antoine constants)");
      }
    }
    reportFarOff(k, d, far);
  }

  void lle(std::size_t k, const DataSet& d) {
    const std::string name = dsName(BankId::lle, k);
    const Subject s = dataset(BankId::lle, k);
    finite(s, name + " pressure", d.pressure);
    if (d.pressure >= kLleMmHgLow && d.pressure <= kLleMmHgHigh) {
      warning(s, name + " pressure " + shortest(d.pressure) +
                     " kPa looks like a pressure in mmHg (760 mmHg is 101.325 kPa); LLE pressures are stored in kPa");
    }
    const std::int64_t slots = lleSlots(d);
    if (slots > kMaxLlePhases) {
      error(s, name + " has " + std::to_string(slots) + " phase slots; the program holds at most " +
                   std::to_string(kMaxLlePhases));
    }
    const std::size_t per = d.components.empty() ? 0 : d.components.size() - 1;
    PointFaults faults;
    for (std::size_t p = 0; p < d.llePoints.size(); ++p) {
      const LlePoint& pt = d.llePoints[p];
      const std::string at = name + " point " + std::to_string(p + 1);
      if (pt.mask < 1 || pt.mask > 7 || (slots < 63 && (pt.mask >> slots) != 0)) {
        faults.add("mask " + std::to_string(pt.mask), p,
                   at + " has phase mask " + std::to_string(pt.mask) +
                       "; the program writes the masks 1 to 7 of phases within the data set's " +
                       std::to_string(slots) + " phase slots");
      }
      if (!std::isfinite(pt.t)) faults.add("finite t", p, at + ": t is " + shortest(pt.t));
      // The amounts of each present phase, in ascending phase order.
      std::vector<int> phases;
      const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(pt.mask));
      for (std::int64_t b = 0; b < slots && b < 16; ++b) {
        if ((bits >> b) & 1U) phases.push_back(static_cast<int>(b) + 1);
      }
      for (std::size_t q = 0; q < phases.size() && per > 0; ++q) {
        double sum = 0;
        bool each = true;
        for (std::size_t j = 0; j < per && q * per + j < pt.amounts.size(); ++j) {
          const float a = pt.amounts[q * per + j];
          const std::string amount = "phase " + std::to_string(phases[q]) + " amount of component " + std::to_string(j + 1);
          if (!std::isfinite(a)) {
            faults.add("finite " + amount, p, at + ": " + amount + " is " + shortest(a));
            each = false;
          } else if (a < 0 || a > 100) {
            faults.add("range " + amount, p, at + ": " + amount + " = " + shortest(a) + " lies outside 0 to 100 mole percent");
            each = false;
          }
          sum += a;
        }
        if (each && per > 1 && sum > 100 * (1 + kFractionSlack)) {
          const std::string phase = "phase " + std::to_string(phases[q]);
          faults.add("sum " + phase, p, at + ": " + phase + " amounts add up to " + significant(sum, 6) +
                                            " mole percent, above 100");
        }
      }
    }
    faults.report(*this, BankId::lle, k);
  }

  void gle(std::size_t k, const DataSet& d) {
    const std::string name = dsName(BankId::gle, k);
    const Subject s = dataset(BankId::gle, k);
    finite(s, name + " fixed", d.fixed);
    bool known = true;
    if (d.kind < 10 || d.kind > 59) {
      error(s, name + " has kind " + std::to_string(d.kind) + "; the program interprets the GLE kinds 10 to 59");
      known = false;
    }
    if (d.punit < 0 || d.punit > 8) {
      error(s, name + " has pressure unit code " + std::to_string(d.punit) + "; the program knows the codes 0 to 8");
      known = false;
    }
    if (d.tunit < 0 || d.tunit > 5) {
      error(s, name + " has temperature unit code " + std::to_string(d.tunit) + "; the program knows the codes 0 to 5");
      known = false;
    }
    if (!known) return;
    const std::int64_t v = d.kind % 10;
    const bool fixedPressure = d.kind < 30;
    const bool henry = v % 2 == 1 && (d.quantity == 20 || d.quantity == 21 || d.quantity == 22);
    // Unit code 0 converts every value to 0 K or 0 Pa.
    if (d.punit == 0) {
      const char* needs = !fixedPressure ? "its points' pressures need" : d.fixed != 0 ? "its fixed pressure needs"
                          : henry ? "its Henry constants need" : nullptr;
      if (needs) error(s, name + " has pressure unit code 0 (none), but " + needs + " a unit");
    }
    if (d.tunit == 0) {
      error(s, name + " has temperature unit code 0 (none), but " +
                   (fixedPressure ? "its points' temperatures need" : "its fixed temperature needs") + " a unit");
    }
    static const std::set<std::int64_t> kConverted = {10, 11, 12, 20, 21, 22, 30, 31, 40, 41, 42,
                                                      50, 51, 52, 60, 61, 62, 63, 64, 70, 80};
    if (v % 2 == 1 && !kConverted.count(d.quantity)) {
      error(s, name + " has quantity code " + std::to_string(d.quantity) +
                   ", which the program does not interpret (with the odd variant digit " + std::to_string(v) +
                   " it reads the values as mole fractions times 10000)");
    }
    liquidVolumes(k, d, v);
  }

  /// The program writes a data set whose solubility needs liquid volumes only when every component has
  /// the constants for them (from the component property file or the pure-component record).
  void liquidVolumes(std::size_t k, const DataSet& d, std::int64_t v) {
    static const std::set<std::int64_t> kVolumeQuantities = {30, 31, 50, 51, 52, 62, 63};
    const bool needed = kVolumeQuantities.count(d.quantity) || v == 8 || v == 9;
    if (!needed) return;
    for (std::int64_t ddb : d.components) {
      const Component* c = componentOf(ddb);
      if (!c) continue;
      const PropertyEntry* e = propertyEntryOf(*c);
      const auto bank = [&](double PropertyEntry::*field) { return e ? e->*field : kMissingConstant; };
      std::string lacking;
      if (isMissing(bank(&PropertyEntry::tc)) && !(c->tc > 0)) lacking = "critical temperature";
      else if (isMissing(bank(&PropertyEntry::pc)) && !(c->pc > 0)) lacking = "critical pressure";
      else if (isMissing(bank(&PropertyEntry::zc)) && isMissing(bank(&PropertyEntry::zra)) && !(c->vc > 0)) {
        lacking = "critical volume or compressibility";
      }
      if (!lacking.empty()) {
        warning(dataset(BankId::gle, k),
                dsName(BankId::gle, k) + " needs liquid volumes (" +
                    (kVolumeQuantities.count(d.quantity) ? "quantity code " + std::to_string(d.quantity)
                                                         : "variant digit " + std::to_string(v)) +
                    "), but component " + std::to_string(ddb) + " has no " + lacking +
                    ": the program does not write it");
        return;
      }
    }
  }

  /// The component property file entry the program finds for a component: the last one whose name is the
  /// first 12 characters of the alias.
  const PropertyEntry* propertyEntryOf(const Component& c) const {
    auto padded = [](std::string s) {
      s.resize(12, ' ');
      return s;
    };
    const std::string want = padded(c.alias.substr(0, std::min<std::size_t>(12, c.alias.size())));
    const PropertyEntry* found = nullptr;
    for (const Component& other : src_.components) {
      if (other.property && padded(other.property->name) == want) found = &*other.property;
    }
    for (const PropertyEntry& e : src_.properties) {
      if (padded(e.name) == want) found = &e;
    }
    return found;
  }

  const Source& src_;
  std::vector<Finding> out_;
  const bool notes_;
  std::size_t uncompared_ = 0, firstUncompared_ = 0;  // VLE data sets not compared with vapour pressures
};

}  // namespace

std::vector<Finding> checkDatabank(const Source& src, bool notes) { return Checker(src, notes).run(); }

Place placeInSource(const std::string& path, const Source& src, const Subject& s) {
  Place p{path, 0};
  switch (s.kind) {
    case Subject::Kind::component:
      if (s.index < src.components.size()) p.line = src.components[s.index].line;
      break;
    case Subject::Kind::property:
      if (s.index < src.properties.size()) p.line = src.properties[s.index].line;
      break;
    case Subject::Kind::reference:
      if (s.index < src.bank(s.bank).references.size()) p.line = src.bank(s.bank).references[s.index].line;
      break;
    case Subject::Kind::dataset:
    case Subject::Kind::point: {
      const Databank& b = src.bank(s.bank);
      if (s.index >= b.datasets.size()) break;
      const DataSet& d = b.datasets[s.index];
      p.line = d.line;
      if (s.kind == Subject::Kind::point && s.point < d.pointLines.size() && d.pointLines[s.point] > 0) {
        p.line = d.pointLines[s.point];
      }
      break;
    }
    case Subject::Kind::sourceKey: {
      const auto it = src.keyLines.find(s.key);
      if (it != src.keyLines.end()) p.line = it->second;
      break;
    }
    case Subject::Kind::bankKey: {
      const auto it = src.bank(s.bank).keyLines.find(s.key);
      if (it != src.bank(s.bank).keyLines.end()) p.line = it->second;
      break;
    }
  }
  return p;
}

Place placeInDirectory(const std::filesystem::path& dir, const std::vector<std::string>& names, const Subject& s) {
  // Name file lines: 2 pure.dat, 3 journal.dat, 5 complist.txt, 8 cmpprop.dat; each databank's .ref,
  // .ptr, .dat and .sys from line 10 on, four lines per databank in the order VLE, LLE, HE, ACT, GLE, CPE.
  auto file = [&](std::size_t line) { return (dir / (line <= names.size() ? names[line - 1] : "")).string(); };
  const std::size_t first = 10 + 4 * static_cast<std::size_t>([&] {
                              switch (s.bank) {
                                case BankId::vle: return 0;
                                case BankId::lle: return 1;
                                case BankId::he: return 2;
                                case BankId::act: return 3;
                                case BankId::gle: return 4;
                                case BankId::cpe: return 5;
                              }
                              return 0;
                            }());
  Place p;
  switch (s.kind) {
    case Subject::Kind::component:
      p = {file(5), static_cast<std::int64_t>(s.index) + 1};
      break;
    case Subject::Kind::property:
      p = {file(8), 7 * (static_cast<std::int64_t>(s.index) + 1) - 5};
      break;
    case Subject::Kind::reference:
      p = {file(first), 10 + s.number};
      break;
    case Subject::Kind::dataset:
    case Subject::Kind::point:
      p = {file(first + 3), static_cast<std::int64_t>(s.index) + 1};
      break;
    case Subject::Kind::sourceKey:
      p = s.key == "pure_count" ? Place{file(2), 1} : Place{file(3), 10};
      break;
    case Subject::Kind::bankKey:
      p = s.key == "reference_count" ? Place{file(first), 10}
                                     : Place{file(first + 1), s.key == "count" ? 9 : 11};
      break;
  }
  return p;
}

std::string findingLine(const Place& place, const Finding& f) {
  std::string line = "tavril-bank: " + place.file;
  if (place.line > 0) line += ":" + std::to_string(place.line);
  line += f.severity == Severity::error ? ": error: " : f.severity == Severity::warning ? ": warning: " : ": note: ";
  return line + f.message;
}

FindingCount countFindings(const std::vector<Finding>& findings) {
  FindingCount c;
  for (const Finding& f : findings) {
    if (f.severity != Severity::note) (f.severity == Severity::error ? c.errors : c.warnings) += 1;
  }
  return c;
}

}  // namespace bank
