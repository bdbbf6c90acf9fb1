// tavril retrieve as a command: its option and component errors (one line, status 1, nothing written),
// --help, -C and -o, --quiet, a databank that grew between two runs, and the answerer's refusal to
// guess an answer to a question it does not expect.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "session/retrieve_answerer.h"
#include "session/run_end.h"
#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

std::set<std::string> filesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  return names;
}

TEST(RetrieveCommand, EveryFaultIsOneLineAndNothingIsWritten) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  dir.write("answers.txt", "");  // the harness's standard input
  const std::set<std::string> before = filesIn(dir);
  const std::vector<std::string> two = {"ETHANOL", "WATER"};
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"ETHANOL", "WATER"}, "--databank is missing: name the databanks to search, e.g. --databank VLE,LLE"},
      {{"--databank", "VLE,XYZ"}, "--databank: \"XYZ\" is not a databank (VLE, LLE, HE, ACT, GLE, CPE)"},
      {{"--databank", "VLE,vle"}, "--databank names VLE twice"},
      {{"--databank", "VLE", "--databank", "LLE"}, "--databank is given twice"},
      {{"--databank"}, "--databank needs a value"},
      {{"--databank", "VLE", "--binary", "maybe"}, "--binary must be yes or no, not \"maybe\""},
      {{"--databank", "VLE", "--multi", "no", "--multi", "yes"}, "--multi is given twice"},
      {{"--databank", "VLE", "--temperature", "20-80C"}, "--temperature \"20-80C\" is not MIN:MAX (either end may be left out)"},
      {{"--databank", "VLE", "--temperature", "20:80Q"},
       "--temperature \"20:80Q\": \"Q\" is not a unit of temperature (C, K, F)"},
      {{"--databank", "VLE", "--pressure", ":800C"},
       "--pressure \":800C\": \"C\" is not a unit of pressure (mmHg, torr, Pa, kPa, MPa, bar, mbar, atm, psi)"},
      {{"--databank", "VLE", "--temperature", "80:20C"}, "--temperature \"80:20C\": the minimum is above the maximum"},
      {{"--databank", "VLE", "--temperature", "-300:C"},
       "--temperature \"-300:C\": a temperature cannot lie below absolute zero"},
      {{"--databank", "VLE", "--pressure", "-5:kPa"}, "--pressure \"-5:kPa\": a pressure cannot be negative"},
      // A bound that overflows in mmHg is refused here, not as an answer the dialogue does not take.
      {{"--databank", "VLE", "--pressure", ":1e305MPa"}, "--pressure \":1e305MPa\": the pressure is too large"},
      {{"--databank", "VLE", "--pressure", "low:high"}, "--pressure \"low:high\": \"low\" does not begin with a number"},
      {{"--databank", "VLE", "--select", "some"},
       "--select must be all, none, ROW,ROW,..., ddb:N,N,... or ref:TEXT, not \"some\""},
      {{"--databank", "VLE", "--select", "ddb:1,x"}, "--select \"ddb:1,x\": \"x\" is not a number from 1 up"},
      {{"--databank", "VLE", "--select", "1,,2"}, "--select \"1,,2\": \"\" is not a number from 1 up"},
      {{"--databank", "VLE", "--select", "ref:"}, "--select \"ref:\": ref: needs a part of the reference text"},
      {{"--databank", "VLE", "--select", "all", "--select", "none"}, "--select is given twice"},
      {{"--databank", "VLE", "--select", "VLE=all", "--select", "VLE=none"}, "--select is given twice for VLE"},
      {{"--databank", "VLE", "--select", "XX=none"}, "\"XX\" is not a databank (VLE, LLE, HE, ACT, GLE, CPE)"},
      {{"--databank", "VLE", "--select", "LLE=none"}, "an option is given for LLE, which --databank does not search"},
      {{"--databank", "VLE", "--model", "FOO"}, "--model must be WILSON, NRTL or UNIQUAC, not \"FOO\""},
      {{"--databank", "VLE", "--model", "NRTL", "--model", "nrtl"}, "--model NRTL is given twice"},
      {{"--databank", "VLE", "--case=yes"}, "--case takes no value"},
      {{"--databank", "VLE", "--frobnicate"}, "unknown option \"--frobnicate\" (see tavril retrieve --help)"},
      {{"ETHANOL", "WATER", "--databank", "VLE", "-o"}, "-o needs a value"},
      {{"--databank", "VLE", "-C", ""}, "-C needs a directory"},
      {{"--databank", "VLE", "-C", "no-such-dir"}, "cannot change to directory \"no-such-dir\" (NO SUCH FILE OR DIRECTORY)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> args = {"retrieve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.args.size() > 1 && c.args[0] != "ETHANOL") args.insert(args.end(), two.begin(), two.end());
    const RunResult r = runTavrilWithArguments(dir, args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "tavril retrieve: " + c.error + "\n");
    EXPECT_EQ(filesIn(dir), before);
  }
}

TEST(RetrieveCommand, ComponentsThatNameNoneOrSeveralAreRefusedBeforeTheSession) {
  TempDir dir;
  buildBank(dir, demoBankSource());
  dir.write("answers.txt", "");  // the harness's standard input
  const std::set<std::string> before = filesIn(dir);
  struct Case {
    std::vector<std::string> components;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"ETHANOL"}, "at least two components are needed"},
      {{"ETHANOL", "XYZZY"}, "component \"XYZZY\" matches no component"},
      {{"ETHANOL", "?HEXANE"}, "component \"?HEXANE\" matches 2 components: N-HEXANE, CYCLOHEXANE"},
      // Without a way named, the alias, name, CAS number and formula together must name one component.
      {{"ETHANOL", "?ANOL"}, "component \"?ANOL\" matches 3 components: ETHANOL, METHANOL, 1-BUTANOL"},
      {{"WATER", "HE?ANE"}, "component \"HE?ANE\": wildcards (\"?\") can appear only at beginning and end"},
      {{"WATER", "999"}, "component \"999\": DDB number out of range, the range is 1 to 14"},
      {{"WATER", "ddb:x1"}, "component \"ddb:x1\" is not a valid DDB number"},
      {{"WATER", "alias:CO2"}, "component \"alias:CO2\" matches no component"},
      {{"ETHANOL", "WATER", "2"}, "component \"2\" is ETHANOL, as \"ETHANOL\" is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> args = {"retrieve", "--databank", "VLE"};
    args.insert(args.end(), c.components.begin(), c.components.end());
    const RunResult r = runTavrilWithArguments(dir, args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "tavril retrieve: " + c.error + "\n");
    EXPECT_EQ(filesIn(dir), before);
  }
  // A directory without a name file: the session's own message, on the error line.
  TempDir empty;
  const RunResult r = runTavrilWithArguments(empty, {"retrieve", "--databank", "VLE", "1", "2"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "tavril retrieve: NAME FILE TAVRIL.NAM CANNOT BE OPENED (NO SUCH FILE OR DIRECTORY)\n");
  EXPECT_EQ(filesIn(empty), std::set<std::string>{"answers.txt"});
}

TEST(RetrieveCommand, BoundsAreAnsweredInTheDialoguesUnits) {
  // The VLE bound answers of water + ethanol: maximum and minimum pressure (mmHg), maximum and minimum
  // temperature (degC), each at most 10 characters. 1 bar = 100000 / (101325 / 760) mmHg.
  struct Case {
    std::vector<std::string> options;
    Answers bounds;
  };
  const std::vector<Case> cases = {
      {{"--temperature", "68:104F", "--pressure", "1:2bar"}, {"1500.12337", "750.061683", "40", "20"}},
      {{"--temperature", "298.15K:", "--pressure", ":101.325kPa"}, {"760", "", "", "25"}},
      // 1 psi = 6894.757293168361 Pa = 51.7149325715071 mmHg (python3: 6894.757293168361 / (101325 / 760)).
      {{"--temperature", "-10C:", "--pressure", "1psi:0.5atm"}, {"380", "51.7149326", "", "-10"}},
      {{"--temperature", ":0", "--pressure", "100:"}, {"", "100", "1E-30", ""}},
      {{"--temperature", "VLE=20:", "--temperature", "5:6C", "--pressure", "5torr:5"}, {"5", "5", "", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1]);
    TempDir dir;
    buildBank(dir, demoBankSource());
    std::vector<std::string> args = {"retrieve", "WATER", "ETHANOL", "--databank", "VLE", "--select", "none"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = runTavrilWithArguments(dir, args, "");
    EXPECT_EQ(r.status, 0) << r.errors;
    const Answers selection = {"1", "WATER", "ETHANOL", "", "N", "1"};
    EXPECT_TRUE(dir.read("tavril.log").starts_with(lines(selection + c.bounds))) << dir.read("tavril.log");
  }
}

TEST(RetrieveCommand, HelpListsEveryOptionWithAnExample) {
  TempDir dir;
  const RunResult r = runTavrilWithArguments(dir, {"retrieve", "--help"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(r.output.starts_with("Usage: tavril retrieve COMPONENT... --databank BANK[,BANK...] [options]\n"));
  for (const char* option : {"--databank VLE,LLE", "--binary no", "--multi no", "--temperature 20:80C",
                             "--pressure :101.325kPa", "--select ddb:12,40", "--model NRTL", "--case", "-C build/demo",
                             "-o ethanol-water.inp", "--quiet", "--help"}) {
    EXPECT_NE(r.output.find(option), std::string::npos) << option;
  }
}

TEST(RetrieveCommand, RunsInTheDirectoryGivenAndWritesTheDrsFileNamed) {
  TempDir top;
  const TempDir& dir = top;
  std::filesystem::create_directory(dir.file("bank"));
  TempDir bank;
  buildBank(bank, demoBankSource());
  ASSERT_EQ(runCommand("cp -a '" + bank.path() + "/.' '" + dir.file("bank") + "'").status, 0);
  // -o names a file as the run sees it: in the directory of -C.
  const RunResult r = runTavrilWithArguments(
      dir, {"retrieve", "-C", "bank", "WATER", "ETHANOL", "--databank", "VLE", "-o", "water-ethanol.inp", "--quiet"}, "");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(dir.file("bank/drs.inp")));
  const std::string drs = maskDates(top.read("bank/water-ethanol.inp"));
  EXPECT_NE(drs.find(";--------------------- VLE DATA ----------------------"), std::string::npos);
  // --quiet: the search's summary and the session's, nothing of the dialogue.
  EXPECT_EQ(r.output, lines({"",
                             " TOTAL OF     2 VLE DATA SET(S) FOUND IN DDB ",
                             "              2 DATA SET(S) WRITTEN TO FILE.",
                             "",
                             " COMPONENTS SELECTED FOR THIS SESSION OF TAVRIL:",
                             "",
                             "     ALIAS            NAME                             DDB NUMBER  CAS NUMBER",
                             "     WATER            WATER                                 1      7732-18-5  ",
                             "     ETHANOL          ETHANOL                               2      64-17-5    ",
                             "",
                             "  DATABANK         NO. OF DATA SET(S)",
                             "  SEARCHED      FOUND    WRITTEN TO FILE",
                             "  --------      -----    ---------------",
                             "    VLE             2            2"}));
}

/// A VLE databank of `sets` isothermal data sets of one pair, data set k at (270 + k) K; a databank
/// grows by data sets added behind the others, so that the numbers of those it had stay.
std::string growingBank(int sets) {
  std::string y = R"(components:
  - {ddb: 1, number: 9, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A, antoine1: {a: 1.38, b: 0, c: 0}}
  - {ddb: 2, number: 9, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B, antoine1: {a: 1.77, b: 0, c: 0}}
journals:
  - {number: 1, name: "J. TEST"}
vle:
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
  datasets:
)";
  for (int k = 1; k <= sets; ++k) {
    y += "    - {components: [1, 2], kind: 1, fixed: " + std::to_string(270 + k) +
         ".15, reference: 1, points: [[0.5, 0.5, " + std::to_string(100 + k) + ".0]]}\n";
  }
  return y;
}

TEST(RetrieveCommand, ADatabankThatGrewGivesTheSameDataSetsByNumber) {
  // The first run: 14 data sets, two pages. Then the databank has 40: three pages, and an answer file
  // made for the first run falls out of step; --select ddb: chooses the same data sets.
  const std::vector<std::string> args = {"retrieve", "1", "2", "--databank", "VLE", "--select", "ddb:3,11,12"};
  TempDir first;
  buildBank(first, growingBank(14));
  const RunResult before = runTavrilWithArguments(first, args, "");
  ASSERT_EQ(before.status, 0) << before.errors;
  EXPECT_EQ(first.read("tavril.log"), lines({"3", "1", "2", "", "N", "1", "", "", "", "", "3", "11 12", "N", "N", "N"}));

  TempDir grown;
  buildBank(grown, growingBank(40));
  const RunResult after = runTavrilWithArguments(grown, args, "");
  ASSERT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(grown.read("tavril.log"),
            lines({"3", "1", "2", "", "N", "1", "", "", "", "", "3", "11 12", "", "N", "N", "N"}));
  // The whole DRS input file: the same three data groups, in the same order.
  EXPECT_EQ(maskDates(grown.read("drs.inp")), maskDates(first.read("drs.inp")));
  EXPECT_NE(first.read("drs.inp").find("; NUMBER OF VLE DATA SET(S) SELECTED =    3"), std::string::npos);

  // The first run's answers given to the dialogue on the grown databank end early, at the third page.
  TempDir replayed;
  buildBank(replayed, growingBank(40));
  const RunResult dialogue = runTavrilInput(replayed, first.read("tavril.log"));
  EXPECT_EQ(dialogue.status, 1);
  EXPECT_TRUE(dialogue.output.ends_with(" END OF INPUT WHILE AN ANSWER IS PENDING\n"));
}

TEST(RetrieveCommand, DataSetsChosenByNumberThatNoListingShowedAreNamed) {
  // The demo's water + ethanol: VLE data sets 1 and 2, ACT data set 1; with acetone and toluene too,
  // ACT data sets 1 to 3.
  struct Case {
    std::vector<std::string> components;
    std::vector<std::string> options;
    std::string warnings;
    const char* written;  // the VLE line of the session summary
  };
  const std::vector<Case> cases = {
      {{}, {"--databank", "VLE", "--select", "VLE=ddb:2,9"},
       "tavril retrieve: warning: data set 9 of VLE chosen with --select ddb: was not listed\n",
       "    VLE             2            1"},
      // The choice for every databank: a number is missing when none of them listed it.
      {{}, {"--databank", "VLE,ACT", "--select", "ddb:1,7,8"},
       "tavril retrieve: warning: data sets 7, 8 chosen with --select ddb: were not listed\n",
       "    VLE             2            1"},
      {{}, {"--databank", "VLE", "--select", "ddb:1,2"}, "", "    VLE             2            2"},
      // ACT's own choice: what ACT listed does not count for the choice of the others.
      {{"ACETONE", "TOLUENE"}, {"--databank", "VLE,ACT", "--select", "ddb:2,3", "--select", "ACT=ddb:1"},
       "tavril retrieve: warning: data set 3 chosen with --select ddb: was not listed\n",
       "    VLE             2            1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warnings);
    TempDir dir;
    buildBank(dir, demoBankSource());
    std::vector<std::string> args = {"retrieve", "WATER", "ETHANOL", "--quiet"};
    args.insert(args.end(), c.components.begin(), c.components.end());
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = runTavrilWithArguments(dir, args, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, c.warnings);
    EXPECT_NE(r.output.find(c.written), std::string::npos) << r.output;
  }
}

/// A demo databank whose pure-component file is cut after its count record and first records: the
/// record of DDB number 10 cannot be read when the session loads the chosen components, after the
/// components were looked up and the session files opened. Returns the run of WATER and 1-BUTANOL.
RunResult runWithAnUnreadableComponent(const TempDir& dir) {
  buildBank(dir, demoBankSource());
  const std::string names = dir.read("TAVRIL.NAM");
  const std::size_t line2 = names.find('\n') + 1;
  const std::string pure = names.substr(line2, names.find('\n', line2) - line2);
  std::filesystem::resize_file(dir.file(pure), 3 * 1056);
  return runTavrilWithArguments(dir, {"retrieve", "WATER", "10", "--databank", "VLE", "--quiet"}, "");
}

TEST(RetrieveCommand, AFailedRunEndsWithItsLineAndStatusOne) {
  TempDir dir;
  const RunResult r = runWithAnUnreadableComponent(dir);
  EXPECT_EQ(r.status, 1);
  // The line that ends the run is shown also when only the summaries are.
  EXPECT_EQ(r.output, " ERROR: PURE-COMPONENT FILE pure.dat: RECORD 11 (DDB NO. 10) CANNOT BE READ\n");
}

TEST(RetrieveCommand, AFailedRunLeavesThePreviousDrsFile) {
  TempDir dir;
  dir.write("drs.inp", "THE DRS INPUT FILE OF AN EARLIER RUN\n");
  const RunResult r = runWithAnUnreadableComponent(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("drs.inp"), "THE DRS INPUT FILE OF AN EARLIER RUN\n");
}

// The session makes a missing DRS input file to hold its lock; a run that fails takes it away again,
// rather than leave an empty file where there was none.
TEST(RetrieveCommand, AFailedRunMakesNoDrsFile) {
  TempDir dir;
  const RunResult r = runWithAnUnreadableComponent(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(dir.exists("drs.inp"));
  EXPECT_EQ(runCommand("ls -A | grep -c '^\\.drs\\.inp\\.'", dir.path()).output, "0\n");
}

TEST(RetrieveAnswerer, AQuestionItDoesNotExpectEndsTheRunNamingIt) {
  RetrieveAnswers answers;
  answers.components = {{1, "WATER"}, {1, "ETHANOL"}};
  answers.databanks = {1};
  struct Case {
    Question question;
    std::string message;
  };
  Question again(QuestionKind::bound);
  again.again = true;
  const std::vector<Case> cases = {
      {Question(QuestionKind::componentChoice), " ERROR: TAVRIL RETRIEVE HAS NO ANSWER TO \"SELECT NO. OF A COMPONENT\""},
      {Question(QuestionKind::tooFewComponents),
       " ERROR: TAVRIL RETRIEVE HAS NO ANSWER TO \"YOU MUST SPECIFY AT LEAST TWO COMPONENTS. DO YOU WANT TO CONTINUE?\""},
      {again, " ERROR: TAVRIL RETRIEVE: ITS ANSWER TO \"MAXIMUM PRESSURE (MM HG) ?\" WAS NOT TAKEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RetrieveAnswerer answerer(answers);
    try {
      answerer.answer(c.question);
      ADD_FAILURE() << "answered";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.what(), c.message);
      EXPECT_EQ(end.status(), 1);
    }
  }
  // The databank menu after the last databank of the list was searched.
  RetrieveAnswerer answerer(answers);
  EXPECT_EQ(answerer.answer(Question(QuestionKind::databank)), "1");
  EXPECT_EQ(answerer.answer(Question(QuestionKind::anotherDatabank)), "N");
  EXPECT_THROW(answerer.answer(Question(QuestionKind::databank)), RunEnd);
}

TEST(RetrieveAnswerer, BoundsFitTheAnswerField) {
  // The answer is read with F10.0: at most 10 characters, as many digits as fit.
  struct Case {
    double value;
    bool minimum;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {760.0, false, "760"},
      {759.9999999999999, false, "760"},         // 101.325 kPa after the conversion's arithmetic
      {750.0616827041698, false, "750.061683"},  // 1 bar in mmHg
      {-12.5, true, "-12.5"},
      {0.0, true, "-1E-30"},  // 0 would read as "none"
      {0.0, false, "1E-30"},
      {1.0e-7, true, "1E-07"},
      {123456789012.0, false, "1.2346E+11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(boundAnswer(c.value, c.minimum), c.answer);
  }
}

}  // namespace
}  // namespace tavril::testing
