// Mapping the tables of a ThermoML file onto the databanks: which databank a table's quantities fit
// (VLE, LLE, HE, CPE, ACT, GLE), the data sets it becomes with their values in the stored units, and
// why a part of it cannot go into any.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "import_join.h"
#include "model.h"
#include "thermoml.h"
#include "units.h"

namespace bank::importing {

/// A data set made from a table, before its compounds have DDB numbers.
struct Planned {
  BankId bank = BankId::vle;
  DataSet set;
  std::vector<int> compounds;  // in the data set's order
  std::vector<std::size_t> columns;  // the table's columns it took values from
  std::vector<std::size_t> rows;     // the table's rows it holds
  std::string what;            // kind and size, for the message
  std::string stored;          // what the stored values are, for the note
  std::string part;            // for one of several data sets made of one group of rows: which rows it holds
};

/// Quantities that no databank holds, by their name: the positions of the blocks that give them, in
/// the order met (and as a set, to keep each once).
struct NotHeldBlocks {
  std::vector<int> blocks;
  std::set<int> seen;
};
using NotHeld = std::map<std::string, NotHeldBlocks>;

/// What a block of one compound gives for its constants: vapour pressures, or a critical temperature
/// or pressure.
struct PureData {
  enum class Kind { vapourPressure, criticalTemperature, criticalPressure };
  Kind kind = Kind::vapourPressure;
  int compound = -1;
  std::vector<double> tCelsius, pMmHg;  // vapour pressures: the points
  double value = 0;                     // critical temperature [K] or pressure [kPa]
};

/// Where the mapping puts what it makes: the data sets, the lines it has to say, and the molecular
/// weights it needs for mass fractions.
class MappingSink {
 public:
  virtual ~MappingSink() = default;
  virtual void add(const Table& t, Planned p) = 0;
  virtual void say(std::string line) = 0;
  /// The constants a block of one compound gives.
  virtual void pure(const Table& t, PureData data) = 0;
  /// The molecular weight [g/mol] of a compound of the file; 0 when none is known.
  virtual double molecularWeight(int compound) const = 0;
};

/// Maps one table of `file` onto the databanks. Quantities no databank holds are collected in
/// `notHeld` (by their name, with the positions of their blocks) for one line per kind.
void mapTable(const thermoml::File& file, const Table& t, const Units& units, MappingSink& sink,
              NotHeld& notHeld);

}  // namespace bank::importing
