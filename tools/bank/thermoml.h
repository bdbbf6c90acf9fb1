// Reading a ThermoML file (the IUPAC XML format of published thermodynamic data) into a plain model:
// the citation, the compounds and, per data block (PureOrMixtureData), its components, phases,
// constraints, variables, properties and rows of numbers. What the quantities mean for the databanks
// is the importer's business (import.h); this reader only checks that the file is well formed and that
// every number and every compound, variable and property reference in it resolves.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bank::thermoml {

/// A fault of a ThermoML file: the line (1-based, 0 when unknown) and what is wrong, with the element
/// path in the message ("PureOrMixtureData 2, NumValues 5, VariableValue 1: nVarValue 'x' is not a number").
struct FormatError : std::runtime_error {
  int line;
  FormatError(int l, const std::string& what) : std::runtime_error(what), line(l) {}
};

struct Compound {
  int position = 0;  // 1-based among the file's Compound elements
  int line = 0;
  std::optional<std::int64_t> compIndex, orgNum, casNumber;
  std::string inchi, iupacName, formula;
  std::vector<std::string> commonNames;
  /// The name to show: the first common name, else the IUPAC name, else "compound N".
  std::string displayName() const;
};

struct Citation {
  std::vector<std::string> authors;
  std::string journal, title, year, volume, pages, doi, origin;
};

enum class Place { constraint, variable, property };
const char* placeWord(Place p);

/// One quantity of a data block: a constraint (one value for the whole block), a variable or a
/// property (a value per row).
struct Quantity {
  Place place = Place::constraint;
  std::int64_t number = 0;  // nConstraintNumber (its position when absent), nVarNumber, nPropNumber
  std::string group;        // the property group ("VaporPBoilingTAzeotropTandP") or the type element ("eTemperature")
  std::string name;         // "Temperature, K", "Mole fraction", "Boiling temperature at pressure P, K"
  int compound = -1;        // index into File::compounds of the compound it names; -1 when none
  std::vector<std::string> phases;  // ePropPhase (a property may name several), eVarPhase, eConstraintPhase
  std::vector<int> solvent;         // a composition on a solvent basis: the compounds of the solvent (indexes)
  double value = 0;         // constraints: the value
  int line = 0;
};

/// One NumValues element: a value per variable and per property of the block (nothing where the row
/// gives none; a property given only as a limit has `limit` set and no value).
struct Row {
  int line = 0;
  std::vector<std::optional<double>> variables;
  std::vector<std::optional<double>> properties;
  std::vector<bool> limit;
};

struct Block {
  int position = 0;  // 1-based among the file's PureOrMixtureData elements
  int line = 0;
  std::vector<int> components;  // indexes into File::compounds, in the block's order
  std::vector<std::string> phases;
  std::vector<Quantity> constraints, variables, properties;
  std::vector<Row> rows;
};

struct File {
  std::string name;
  Citation citation;
  std::vector<Compound> compounds;
  std::vector<Block> blocks;
};

/// Reads the bytes of a ThermoML file (`name` is kept for messages). Throws FormatError.
File readFile(std::string_view bytes, const std::string& name);

/// A CAS registry number from the number ThermoML stores (digits without hyphens) as "64-17-5"; nothing
/// when it has fewer than 5 digits or its check digit is wrong.
std::optional<std::string> casText(std::int64_t number);

}  // namespace bank::thermoml
