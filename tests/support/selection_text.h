// The console texts of the component selection dialogue and of the questions around it, as the tests
// expect them: the menus, the questions, and the lines that show the components matched and chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavril::testing {

/// The component menu; its leading line end closes a prompt still waiting on its line.
inline const std::string kComponentMenu =
    "\n"
    " YOU CAN SPECIFY PURE COMPONENTS USING:\n"
    "     1. KELVORA COMPONENT ALIAS\n"
    "     2. KELVORA COMPONENT NAME\n"
    "     3. DDB NUMBER\n"
    "     4. CHEMICAL ABSTRACTS REGISTRY NUMBER (CASN)\n"
    "     5. EMPIRICAL FORMULA\n"
    " ENTER 1, 2, ..., OR 5 TO SELECT, 0 TO CONTINUE: ";
/// What follows a way of naming chosen at the menu, before the first prompt.
inline const std::string kComponentIntro = "\n ENTER COMPONENTS, ONE PER LINE.\n ENTER A BLANK LINE WHEN DONE.\n\n";
/// The question after the summary of a pass (without the line end that a scripted answer leaves before it).
inline const std::string kMoreComponents = " DO YOU WANT TO SELECT ADDITIONAL COMPONENTS ? ([N]/Y) ";
/// The end of a pass that chose fewer than two components: the menu is shown again.
inline const std::string kAtLeastTwo = "\n YOU MUST SPECIFY AT LEAST TWO COMPONENTS.\n\n";
/// The question when the menu is left with fewer than two components.
inline const std::string kTooFew = "\n YOU MUST SPECIFY AT LEAST TWO COMPONENTS.\n DO YOU WANT TO CONTINUE? ([Y]/N) ";
/// The databank menu, after the components are chosen.
inline const std::string kDatabankMenu =
    "\n"
    " WHICH DATABANK DO YOU WISH TO SEARCH ?\n"
    "     1.  VAPOR LIQUID EQUILIBRIUM (VLE)\n"
    "     2.  LIQUID LIQUID EQUILIBRIUM (LLE)\n"
    "     3.  EXCESS ENTHALPY (HE)\n"
    "     4.  ACTIVITY COEFFICIENT AT INFINITE DILUTION (ACT)\n"
    "     5.  GAS LIQUID EQUILIBRIUM (GLE)\n"
    "     6.  EXCESS HEAT CAPACITY (CPE)\n"
    " ENTER 1, 2, ..., OR 6 TO SELECT; 0 TO EXIT: ";

/// The prompt of one way of naming components ("ALIAS", "NAME", "DDB NO", "CAS NO", "FORMULA").
std::string prompt(const std::string& label);

/// The answer to a wildcard that matches more components than a choice list shows.
std::string narrow(std::int64_t count);

/// What the dialogue shows of a component of the component list.
struct ShownComponent {
  std::string alias, name, cas;
};

/// The lines that show components, for a component list whose entries `find` gives by DDB number.
class SelectionText {
 public:
  explicit SelectionText(std::function<ShownComponent(std::int64_t ddb)> find) : find_(std::move(find)) {}

  /// The line that confirms a component chosen.
  std::string selected(std::int64_t ddb) const;
  /// The heading and one row for each component, in the order given.
  std::string componentRows(const std::vector<std::int64_t>& ddbs) const;
  /// The selection so far, for the DDB numbers in slot order.
  std::string summary(const std::vector<std::int64_t>& ddbs) const;
  /// The choice list for the matches given by DDB number, with its prompt.
  std::string choiceList(const std::vector<std::int64_t>& ddbs) const;

 private:
  std::function<ShownComponent(std::int64_t)> find_;
};

}  // namespace tavril::testing
