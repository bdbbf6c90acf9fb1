// The databank as the tool holds it between the source file and the files: what a source file
// describes, and what a dump reconstructs from a directory.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bank {

/// A constant the component property file does not have.
inline constexpr double kMissingConstant = 1.0000000409184788e35;

struct AntoineSet {
  double a = 0, b = 0, c = 0;
  std::int64_t tmin = 0, tmax = 0;
};

/// One entry of the component property file (the simulator's pure-component bank).
struct PropertyEntry {
  std::string name;  // 12 characters
  double mw = kMissingConstant, tc = kMissingConstant, pc = kMissingConstant;
  double vc = kMissingConstant, zc = kMissingConstant, zra = kMissingConstant;
  int line = 0;
};

struct Component {
  std::int64_t ddb = 0;
  std::int64_t number = 0;
  std::string alias, formula, cas, name, text1, text2;
  double mw = 0, tc = 0, pc = 0, vc = 0, omega = 0, mup = 0, gmuqr = 0, gmuqq = 0;
  AntoineSet set1, set2;
  std::optional<PropertyEntry> property;
  std::string inchi;  // standard InChI, kept in the source only (no databank file has a field for it)
  std::vector<std::string> names;  // every name a file gives the compound, whole; kept in the source only
  std::string note;   // comment lines written above the component in source text (not read back)
  int line = 0;
};

struct Journal {
  std::int64_t number = 0;
  std::int64_t length = 0;
  std::string name;
};

struct Reference {
  std::int64_t number = 0;
  std::int64_t journal = 0;
  std::string text;
  std::string doi;  // kept in the source only; the reference file holds what the text carries
  int line = 0;
};

struct LlePoint {
  std::int64_t mask = 0;
  float t = 0;
  std::vector<float> amounts;  // all present phases one after the other, NC-1 values each
};

/// One data set of any databank; each databank uses its own fields.
struct DataSet {
  std::vector<std::int64_t> components;
  std::int64_t kind = 0;       // VLE, HE, CPE, GLE kind code; ACT: the code at offset 40
  std::int64_t reference = 0;
  double fixed = 0;            // VLE, GLE fixed value
  double pressure = 0;         // LLE, HE, CPE
  double temperature = 0;      // HE, CPE temperature; ACT t
  double gamma = 0;            // ACT
  std::int64_t extra = 0;      // ACT: the integer at offset 48
  std::int64_t quantity = 0, punit = 0, tunit = 0, ngas = 1;  // GLE
  std::int64_t nphase = -1;    // LLE: -1 = from the masks
  std::vector<std::vector<float>> points;  // VLE, HE, CPE, GLE: the reals of each point in block order
  std::vector<LlePoint> llePoints;
  std::optional<std::int64_t> pointer;  // forced word pointer (0 = no block)
  std::map<std::string, std::int64_t> header;  // forced block header values
  std::map<std::string, std::int64_t> system;  // forced system record values
  std::string note;  // comment lines written above the data set in source text (not read back)
  int line = 0;
  std::vector<int> pointLines;  // source line of each point (0 when not read from a source)
};

struct ActPointer {
  std::int64_t ddb = 0, first = 0, last = 0;
};

enum class BankId { vle, lle, he, act, gle, cpe };
inline constexpr std::array<BankId, 6> kAllBanks = {BankId::vle, BankId::lle, BankId::he,
                                                     BankId::act, BankId::gle, BankId::cpe};

struct Databank {
  bool present = false;
  std::vector<Reference> references;
  std::optional<std::int64_t> referenceCount;
  std::optional<std::int64_t> count;
  std::int64_t tailFill = 0;
  std::vector<DataSet> datasets;
  std::vector<ActPointer> actPointers;
  std::map<std::string, int> keyLines;  // source lines of the fault-forcing keys given
};

/// A cut of one written file: after `amount` records, or bytes.
struct Truncation {
  std::int64_t amount = 0;
  bool bytes = false;
};

struct Source {
  std::vector<Component> components;  // ascending DDB numbers
  std::optional<std::int64_t> pureCount;
  std::vector<Journal> journals;
  std::optional<std::int64_t> journalCount;
  std::vector<PropertyEntry> properties;  // top-level entries, after the components' own
  std::array<Databank, 6> banks;
  std::map<std::string, Truncation> truncate;
  /// The source damages the databank on purpose (for tests of damaged files): the checks report what
  /// they find but do not stop the build.
  bool deliberateFaults = false;
  std::map<std::string, int> keyLines;  // source lines of the fault-forcing keys given

  Databank& bank(BankId id) { return banks[static_cast<int>(id)]; }
  const Databank& bank(BankId id) const { return banks[static_cast<int>(id)]; }
};

/// Short lower-case key of a databank ("vle"), as in the source and the file names.
const char* bankKey(BankId id);
/// System file record length of a databank.
std::size_t systemRecordLength(BankId id);
/// The 33 lines of TAVRIL.NAM.
const std::vector<std::string>& nameFileLines();
/// Record length of a written file, by its name (lines for complist.txt: 0).
std::size_t recordLengthOf(const std::string& file);

/// Number of reals each point of a data set carries, from its own components and kind.
std::size_t valuesPerPoint(BankId id, const DataSet& d);
/// LLE: phase slots the masks use (the data set's nphase, or what the highest mask bit needs).
std::int64_t lleSlots(const DataSet& d);
/// LLE: number of phases present in a point's mask among the first `slots` bits.
int llePhasesPresent(std::int64_t mask, std::int64_t slots);

}  // namespace bank
