// The regression of a DRS input file: the binary parameters of the WILSON, NRTL and UNIQUAC models fitted
// to the file's VLE, HE, ACT and LLE data groups.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "thermo.h"

namespace tavril::fit {

/// A file the fit cannot use: the line (1-based, 0 for the whole file) and the reason.
class FileError : public std::runtime_error {
 public:
  FileError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

enum class Objective { ml, bubble };

/// Standard deviations of the measured values (the units of each).
struct Sigma {
  double t = 0.1;          // K
  double pPercent = 0.1;   // % of the measured pressure
  double x = 0.001;        // liquid mole fraction
  double y = 0.01;         // vapour mole fraction
  double heRelative = 0.01;  // of the measured |HE|
  double heAbsolute = 1.0;   // J/mol, added
  double lnGammaInf = 0.05;
  double lle = 0.005;      // LLE mole fraction
};

struct Settings {
  Objective objective = Objective::ml;
  std::optional<bool> idealVapour;  // unset: as the model's property says (-RK: Redlich-Kwong)
  double alpha = 0.3;
  int starts = 5;
  int threads = 1;  // of the solver's evaluation of the residuals and their derivatives
  Sigma sigma;
  std::vector<std::string> groups;  // empty: those of the CASE paragraph, or all
  std::vector<Model> models;        // empty: those of the PROPERTIES line, or all three
};

/// "WILSON", "NRTL", "UNIQUAC"; the BIPARAMETER name ("WILSON", "NRTL", "UNIQ"); the property ("WILS-RK").
const char* modelName(Model m);
const char* parameterName(Model m);
const char* propertyName(Model m);

struct ParameterResult {
  int number = 0;
  std::string i, j;            // labels
  std::string nameI, nameJ;    // aliases
  int element = 1;
  double value = 0.0;
  std::optional<double> stderr_;
  bool fitted = false;
  std::string reason;          // why not fitted
};

struct Deviation {
  std::string key;  // T, P, y1, HE, ln_gamma_inf, x
  double meanAbs = 0.0;
  double maxAbs = 0.0;
  std::string unit;
};

struct PointResult {
  int row = 0;
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // ACT: solute, solvent
  nlohmann::ordered_json measured = nlohmann::ordered_json::object();
  nlohmann::ordered_json calculated = nlohmann::ordered_json::object();
  double maxScaledResidual = 0.0;
};

struct GroupResult {
  std::string name, kind;
  std::vector<std::string> components;
  bool used = false;
  std::string reason;
  std::vector<Deviation> deviations;
  std::vector<PointResult> points;
  nlohmann::ordered_json curves = nlohmann::ordered_json::array();
};

struct ModelResult {
  Model model = Model::nrtl;
  std::string property;
  bool redlichKwong = true;
  bool fitted = false;
  std::string reason;  // why the model was not fitted at all
  double objective = 0.0;
  int points = 0, residuals = 0, dof = 0;
  int startsTried = 0, startsConverged = 0;
  std::vector<ParameterResult> parameters;
  std::vector<std::vector<double>> correlation;  // over the fitted parameters
  std::vector<GroupResult> groups;
};

struct FitRun {
  std::string file;
  Settings settings;
  std::vector<std::string> notes;
  std::vector<ModelResult> models;
};

/// Fits every model the settings or the file ask for. Throws FileError for a file it cannot use.
FitRun runFit(const std::string& fileName, std::string_view text, const Settings& settings);

/// The run as the agreed JSON document, the console text, and the CSV table (one row per parameter).
nlohmann::ordered_json toJson(const FitRun& run);
std::string consoleText(const FitRun& run);
std::string csvText(const FitRun& run);

}  // namespace tavril::fit
