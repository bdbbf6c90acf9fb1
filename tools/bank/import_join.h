// Joining the data blocks of a ThermoML file into tables: each block's constraints, variables and
// properties become columns with their meaning for the databanks (a role, a compound, a phase), and
// blocks that give parts of one equilibrium at the same constraints and variables become one table,
// their rows joined on the variables' values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "thermoml.h"

namespace bank::importing {

using thermoml::Place;

/// What a quantity of a block means for the databanks.
enum class Role {
  temperature,
  pressure,
  partialPressure,
  composition,  // mole or mass fraction
  unresolved,   // a composition in a form that does not give mole fractions
  henry,
  amountRatio,
  gamma,
  excessEnthalpy,
  excessHeatCapacity,
  other
};

enum class Phase { none, liquid, gas, liquid1, liquid2, liquid3, other };

/// The phase a ThermoML phase text names ("Liquid", "Gas", "Liquid mixture 1" ...).
Phase phaseOf(const std::string& t);

/// The liquid phase slot (1 to 3) of an LLE phase, 0 for any other phase.
int liquidSlot(Phase p);

/// One quantity of a table: where the file puts it and what it means here.
struct Column {
  Role role = Role::other;
  Place place = Place::constraint;
  int block = 0;  // block position in the file
  std::int64_t number = 0;
  int compound = -1;
  Phase phase = Phase::none;
  bool mass = false;
  bool solventFree = false;  // a fraction on a solvent basis ("Solvent: Mole fraction"); `solvent` its compounds
  std::vector<int> solvent;
  std::string name, unit, phaseText;
  double constant = 0;
  int line = 0;
};

/// The quantities and rows of one block, or of several blocks joined on their variables.
struct Table {
  std::vector<int> blocks;  // indexes into File::blocks
  std::vector<int> components;
  std::vector<std::string> phases;
  std::vector<Column> columns;
  std::vector<std::vector<std::optional<double>>> rows;
  std::vector<int> lines;
  int limits = 0;  // property values given only as a limit, not kept
};

/// The column's identity for joining blocks: what it is, of which compound, for a composition in which
/// phase, and for a constraint its value.
std::string identity(const Column& c);

/// The blocks of a file as tables: one per block, or one for several blocks of one equilibrium, in the
/// order of each table's first block.
std::vector<Table> joinBlocks(const thermoml::File& f);

/// "block 3" or "blocks 3, 4": the blocks of a table by their positions in the file.
std::string blockList(const std::vector<int>& positions);
std::string blocksOf(const thermoml::File& f, const Table& t);
/// The line of a table's first block.
int lineOf(const thermoml::File& f, const Table& t);
/// The name a compound of the file is shown by (ASCII).
std::string compoundName(const thermoml::File& f, int compound);
/// The words of a column for notes and messages: its name, compound and phase.
std::string label(const thermoml::File& f, const Column& c);

}  // namespace bank::importing
