// Whole runs of tavril retrieve: the command and the dialogue given the same answers write the same
// console, DRS input file and log; the answers are the ones worked out here from the options, question
// by question, for the demo databank and for a generated one whose listings run over several pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

/// A databank of two components with `sets` data sets of them in each of the six databanks, so that
/// every listing runs over several pages (10 rows on the first, 19 on each further one). Data sets cite
/// references 1 and 2 by turns (odd data-set numbers reference 1); the values differ from set to set,
/// so that each data group shows which data set it is.
std::string generatedBank(int sets) {
  std::string y = R"(components:
  - {ddb: 1, number: 9, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A, mw: 18.0, tc: 600, pc: 200,
     vc: 50, omega: 0.3, antoine1: {a: 1.3802112417116059, b: 0, c: 0},
     property: {mw: 18.0, tc: 600, pc: 2000000, vc: 0.05, zc: 0.25}}
  - {ddb: 2, number: 9, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B, mw: 46.0, tc: 500, pc: 60,
     vc: 160, omega: 0.6, antoine1: {a: 1.7781512503836436, b: 0, c: 0},
     property: {mw: 46.0, tc: 500, pc: 6000000, vc: 0.16, zc: 0.24}}
journals:
  - {number: 1, name: "J. TEST"}
)";
  const std::string references = R"(  references:
    - {number: 1, journal: 1, text: "FIRST AUTHOR@ 1 (2000) 1"}
    - {number: 2, journal: 1, text: "SECOND AUTHOR@ 2 (2001) 2"}
  datasets:
)";
  auto bank = [&](const std::string& name, auto line) {
    y += name + ":\n" + references;
    for (int k = 0; k < sets; ++k) y += "    - " + line(std::to_string(k), std::to_string(1 + k % 2)) + "\n";
  };
  using S = const std::string&;
  bank("vle", [](S k, S r) { return "{components: [1, 2], kind: 2, fixed: 7" + k + "0.0, reference: " + r + ", points: [[0.5, 0.5, 50.0]]}"; });
  bank("lle", [](S k, S r) {
    return "{components: [1, 2], reference: " + r + ", pressure: 0, points: [{mask: 3, t: 2" + k + ".0, phases: [[0.981], [0.512]]}]}";
  });
  bank("he", [](S k, S r) { return "{components: [1, 2], temperature: 2" + k + ".0, reference: " + r + ", points: [[0.5, 10.0]]}"; });
  bank("act", [](S k, S r) { return "{components: [1, 2], reference: " + r + ", t: 2" + k + "0.15, gamma: 3.5}"; });
  bank("gle", [](S k, S r) {
    return "{components: [1, 2], kind: 11, quantity: 12, punit: 1, tunit: 2, fixed: 1.0, reference: " + r +
           ", points: [[2" + k + "0.15, 0.001]]}";
  });
  bank("cpe", [](S k, S r) { return "{components: [1, 2], temperature: 2" + k + ".0, reference: " + r + ", points: [[0.5, -1.0]]}"; });
  return y;
}

/// Runs tavril retrieve in a fresh databank directory and the dialogue on the answers in another, and
/// compares: the retrieve log holds exactly the answers; console, status and DRS input file are the same.
/// Returns the retrieve run's DRS input file (dates masked).
std::string expectSameAsDialogue(const std::string& bankSource, const std::vector<std::string>& args,
                                 const Answers& answers) {
  TempDir command;
  buildBank(command, bankSource);
  const RunResult retrieved = runTavrilWithArguments(command, args, "");
  EXPECT_EQ(retrieved.status, 0) << retrieved.errors << retrieved.output;
  EXPECT_EQ(retrieved.errors, "");
  EXPECT_EQ(command.read("tavril.log"), lines(answers));

  TempDir dialogue;
  buildBank(dialogue, bankSource);
  const RunResult asked = runTavril(dialogue, answers);
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(maskDates(retrieved.output), maskDates(asked.output));
  EXPECT_EQ(maskDates(command.read("drs.inp")), maskDates(dialogue.read("drs.inp")));
  EXPECT_EQ(command.read("tavril.log"), dialogue.read("tavril.log"));
  return maskDates(command.read("drs.inp"));
}

TEST(RetrieveSession, TheDemoSessionEveryDatabankAndTheRegressionQuestions) {
  // The demo's components (?HEXANE chose N-HEXANE and then CYCLOHEXANE there), every databank, two
  // models and the CASE paragraphs: the demo's DRS input file, its answers but for the merge question,
  // which takes its default with an empty line.
  Answers answers = {"1", "ETHANOL", "BENZENE", "N-HEXANE", "CYCLOHEXANE", "", "Y", "3", "1", "10", "", "Y",
                     "5", "CO2", "", "Y", "4", "67-64-1", "", "Y", "2", "TOLUENE", "", "N"};
  answers = answers + Answers{"1", "", "", "", "", "", "", "ALL", "Y"} + Answers{"2", "", "", "", "", "", "", "ALL", "Y"} +
            Answers{"3", "", "", "", "", "ALL", "Y"} + Answers{"4", "", "", "", "ALL", "ALL", "ALL", "", "Y"} +
            Answers{"5", "", "", "", "", "", "", "ALL", "Y"} + Answers{"6", "", "", "", "", "ALL", "N"} +
            Answers{"Y", "2", "Y", "1", "N", "Y"};
  const std::string drs = expectSameAsDialogue(
      demoBankSource(),
      {"retrieve", "ETHANOL", "BENZENE", "N-HEXANE", "CYCLOHEXANE", "1", "10", "CO2", "67-64-1", "name:TOLUENE",
       "--databank", "VLE,LLE,HE,ACT,GLE,CPE", "--model", "NRTL", "--model", "wilson", "--case"},
      answers);
  EXPECT_EQ(drs, readSourceFile("tests/session/demo_transcript/drs.inp"));
}

TEST(RetrieveSession, TheDemoDatabanksWithBoundsChoicesAndModels) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Answers answers;
  };
  const std::vector<Case> cases = {
      // Two components: neither the binary nor the multi-component question is asked. A minimum of
      // 0 degC is a bound, not the dialogue's "none": it is given as -1E-30.
      {"VLE with bounds, one data set by number",
       {"retrieve", "WATER", "ETHANOL", "--databank", "vle", "--pressure", ":800mmHg", "--temperature", "0:120C",
        "--select", "ddb:2"},
       {"1", "WATER", "ETHANOL", "", "N", "1", "800", "", "120", "-1E-30", "2", "N", "N", "N"}},
      {"LLE none, HE binary only, bounds for HE alone",
       {"retrieve", "WATER", "1-BUTANOL", "CYCLOHEXANE", "N-HEXANE", "--databank", "LLE,HE", "--binary", "yes",
        "--multi", "no", "--select", "LLE=none", "--temperature", "HE=293.15:303.15K"},
       {"1", "WATER", "1-BUTANOL", "CYCLOHEXANE", "N-HEXANE", "", "N", "2", "Y", "N", "", "", "", "", "", "Y", "3",
        "Y", "N", "30", "20", "ALL", "N", "N", "N"}},
      // ACT lists one group per component pair, a page each; the merge question takes its default.
      // The last component is named another way: a second pass of the component entry.
      {"ACT by data-set number, GLE with a pressure bound, CPE by reference, one model",
       {"retrieve", "WATER", "ETHANOL", "ACETONE", "TOLUENE", "BENZENE", "CYCLOHEXANE", "CO2", "--databank",
        "ACT,GLE,CPE", "--select", "ACT=ddb:1,3", "--pressure", "GLE=:1atm", "--select", "CPE=ref:illustrative",
        "--model", "UNIQUAC"},
       {"1", "WATER", "ETHANOL", "ACETONE", "TOLUENE", "BENZENE", "CYCLOHEXANE", "", "Y", "5", "CO2", "", "N",
        "4", "", "", "", "ALL", "", "ALL", "", "Y", "5", "", "", "760", "", "", "", "ALL", "Y", "6", "", "", "", "",
        "ALL", "N", "Y", "3", "N", "N"}},
      // Three models: the third, the one left, is taken without its menu, and no further question.
      {"VLE and every model",
       {"retrieve", "WATER", "ETHANOL", "--databank", "VLE", "--model", "UNIQUAC", "--model", "WILSON", "--model",
        "NRTL", "--case"},
       {"1", "WATER", "ETHANOL", "", "N", "1", "", "", "", "", "ALL", "N", "Y", "3", "Y", "1", "Y", "Y"}},
      // One component in the first pass: the dialogue asks for at least two and shows its menu again.
      {"GLE, the first component named alone in its pass",
       {"retrieve", "CO2", "WATER", "--databank", "GLE"},
       {"5", "CO2", "", "1", "WATER", "", "N", "5", "", "", "", "", "ALL", "N", "N", "N"}},
      {"no data found: no regression question",
       {"retrieve", "METHANOL", "ACETONE", "--databank", "VLE"},
       {"1", "METHANOL", "ACETONE", "", "N", "1", "", "", "", "", "N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameAsDialogue(demoBankSource(), c.args, c.answers);
  }
}

TEST(RetrieveSession, ListingsOfSeveralPagesInEveryDatabank) {
  // 25 data sets of one pair in each databank: rows 1-10 on the first page, 11-25 on the second.
  const std::string bank = generatedBank(25);
  const Answers components = {"3", "1", "2", "", "N"};
  struct Case {
    const char* what;
    std::string select;
    std::vector<std::string> pages;  // the answers to the two pages of every listing
  };
  const std::vector<Case> cases = {
      {"by data-set number", "ddb:3,12,25", {"3", "12 25"}},
      {"by row", "10,11", {"10", "11"}},
      {"by reference: the odd data sets", "ref:first author", {"1 3 5 7 9", "11 13 15 17 19 21 23 25"}},
      {"all", "all", {"ALL", "ALL"}},
      {"none", "none", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answers answers = components;
    for (const char* code : {"1", "2", "3", "4", "5", "6"}) {
      const bool twoBounds = std::string(code) == "3" || std::string(code) == "4" || std::string(code) == "6";
      answers = answers + Answers{code} + (twoBounds ? Answers{"", ""} : Answers{"", "", "", ""}) + c.pages;
      // ACT asks whether to merge the data of one pair when something is chosen.
      if (std::string(code) == "4" && c.pages != std::vector<std::string>{"", ""}) answers.push_back("");
      answers.push_back(std::string(code) == "6" ? "N" : "Y");
    }
    // Data sets were found: the regression questions are asked, also when none is written.
    answers = answers + Answers{"N", "N"};
    expectSameAsDialogue(bank, {"retrieve", "1", "2", "--databank", "VLE,LLE,HE,ACT,GLE,CPE", "--select", c.select},
                         answers);
  }
}

}  // namespace
}  // namespace tavril::testing
