// Whole sessions on the demo databank with an answer to a bound prompt that is not a number, for every
// databank: the program writes " BAD INPUT" behind the prompt, asks the bound again as the first time,
// and the answer read then counts; the end of the answers while it asks again ends the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

struct Case {
  const char* bank;
  std::string code;                  // menu answer
  std::vector<std::string> before;   // answers between the menu and the bounds (binary, multi-component)
  std::vector<std::string> bounds;   // the bound answers of a session without the typo
  std::size_t typoAt;                // which bound gets a wrong answer first
  std::string typo;
  std::string prompt;                // that bound's prompt
  std::vector<std::string> after;    // answers to the listing (and ACT's merge question)
};

/// The session's answers; with a typo, the bound concerned is first answered with it, and with `cut`
/// the answers end right behind it.
std::vector<std::string> sessionAnswers(const Case& c, bool typo, bool cut) {
  std::vector<std::string> a = demoComponentAnswers();
  a.push_back(c.code);
  a.insert(a.end(), c.before.begin(), c.before.end());
  for (std::size_t i = 0; i < c.bounds.size(); ++i) {
    if (typo && i == c.typoAt) {
      a.push_back(c.typo);
      if (cut) return a;
    }
    a.push_back(c.bounds[i]);
  }
  a.insert(a.end(), c.after.begin(), c.after.end());
  for (const char* no : {"N", "N", "N"}) a.push_back(no);  // no other databank, no PARAMETERS, no CASE
  return a;
}

TEST(BoundPrompts, AnAnswerThatIsNotANumberIsAskedAgainInEveryDatabank) {
  const std::vector<Case> cases = {
      {"VLE", "1", {"", ""}, {"1E6", "", "", ""}, 0, "abc", kMaxPressureBound, {"ALL"}},
      {"LLE", "2", {"", ""}, {"", "", "", "-100"}, 3, "-100 C", kMinTemperatureBound, {"ALL"}},
      {"HE", "3", {"", ""}, {"1000", ""}, 0, "760 mmHg", kMaxTemperatureBound, {"ALL"}},
      {"ACT", "4", {""}, {"", "-50"}, 1, "minus 50", kMinTemperatureBound, {"ALL", "ALL", "ALL", "N"}},
      {"GLE", "5", {"", ""}, {"", "0.5", "", ""}, 1, "1/2", kMinPressureBound, {"ALL"}},
      {"CPE", "6", {"", ""}, {"1000", ""}, 0, "1,000", kMaxTemperatureBound, {"ALL"}},
  };
  TempDir dir;
  buildBank(dir, demoBankSource());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + ": \"" + c.typo + "\" at" + c.prompt);
    const RunResult plain = runTavril(dir, sessionAnswers(c, false, false));
    ASSERT_EQ(plain.status, 0) << plain.output;
    const std::string plainDrs = maskDates(dir.read("drs.inp"));
    ASSERT_NE(plainDrs.find(";--------------------- " + std::string(c.bank) + " DATA"), std::string::npos);
    const std::string console = maskDates(plain.output);
    const std::size_t at = console.find(c.prompt);
    ASSERT_NE(at, std::string::npos);
    const std::string upToPrompt = console.substr(0, at + c.prompt.size());
    // The line behind the prompt, then the prompt step again: its line holding a single blank too.
    const std::string askedAgain = upToPrompt + " BAD INPUT\n \n" + c.prompt;

    const RunResult typo = runTavril(dir, sessionAnswers(c, true, false));
    EXPECT_EQ(typo.status, 0);
    EXPECT_EQ(maskDates(typo.output), askedAgain + console.substr(at + c.prompt.size()));
    EXPECT_EQ(maskDates(dir.read("drs.inp")), plainDrs);

    // The answers end while the bound is asked again: the run ends as at any other prompt, before the
    // search has written anything.
    const RunResult cut = runTavril(dir, sessionAnswers(c, true, true));
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(maskDates(cut.output), askedAgain + "\n END OF INPUT WHILE AN ANSWER IS PENDING\n");
    EXPECT_EQ(dir.read("drs.inp"), "");
  }
}

}  // namespace
}  // namespace tavril::testing
