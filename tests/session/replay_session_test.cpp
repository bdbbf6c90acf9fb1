// Whole sessions and their log file: every answer line read is in the log, exactly as read, so that the
// log given as console input replays the session, also one that ended before its end; a session
// replayed from its own log file leaves that file as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "support/session_harness.h"

namespace tavril::testing {
namespace {

namespace fs = std::filesystem;

/// The first n lines of a text.
std::string firstLines(const std::string& text, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t k = 0; k < n && end < text.size(); ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

std::string withCarriageReturns(const std::string& text) {
  std::string result;
  for (char c : text) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return result;
}

/// Runs tavril in dir with the log file as console input.
RunResult replayInPlace(const TempDir& dir) {
  return runCommand("timeout 60 '" TAVRIL_BIN "' < tavril.log", dir.path());
}

TEST(SessionLog, HoldsEveryAnswerAsReadAndReplaysTheSession) {
  const std::string demo = demoAnswers();
  ASSERT_TRUE(demo.ends_with("\n"));
  const std::string crlf = withCarriageReturns(demo);
  const std::string lastWithoutEnd = crlf.substr(0, crlf.size() - 2);
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"the demo session", demo, 0, demo},
      {"a session that ends at the end of its answers, at the LLE bound prompts", firstLines(demo, 40), 1,
       firstLines(demo, 40)},
      // The carriage returns are kept; the last line gets a line end.
      {"answer lines ended by CR LF, the last one without a line end", lastWithoutEnd, 0, lastWithoutEnd + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir first;
    buildBank(first, demoBankSource());
    first.write("tavril.log", "THE LOG OF AN EARLIER SESSION\n");
    const RunResult original = runTavrilInput(first, c.input);
    EXPECT_EQ(original.status, c.status);
    // The log holds this session's answers only.
    EXPECT_EQ(first.read("tavril.log"), c.log);

    // A copy of the directory, the session replayed from the log: the same console, status and DRS
    // input file (the dates aside); the log, being console input, stays as it is.
    TempDir copy;
    ASSERT_EQ(runCommand("cp -a '" + first.path() + "/.' '" + copy.path() + "'").status, 0);
    const auto logTime = fs::last_write_time(copy.file("tavril.log"));
    const RunResult replayed = replayInPlace(copy);
    EXPECT_EQ(replayed.status, c.status);
    EXPECT_EQ(maskDates(replayed.output), maskDates(original.output));
    EXPECT_EQ(maskDates(copy.read("drs.inp")), maskDates(first.read("drs.inp")));
    EXPECT_EQ(copy.read("tavril.log"), c.log);
    EXPECT_EQ(fs::last_write_time(copy.file("tavril.log")), logTime);
  }
}

// The log is written out after each answer, not when the session ends: a session broken off (killed,
// the machine down) still leaves every answer it read. The answers go through a pipe one at a time;
// before the next is sent, the log on disk holds every answer so far while the session waits.
TEST(SessionLog, HoldsEachAnswerWhileTheSessionWaitsForTheNext) {
  const std::string demo = demoAnswers();
  TempDir dir;
  buildBank(dir, demoBankSource());
  // A session that ends before its answers do must fail the test, not end it with SIGPIPE.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  FILE* session = popen(("cd '" + dir.path() + "' && exec timeout 60 '" TAVRIL_BIN "' >console.txt 2>&1").c_str(), "w");
  ASSERT_NE(session, nullptr);
  std::size_t sent = 0;
  int line = 0;
  while (sent < demo.size()) {
    const std::size_t end = demo.find('\n', sent) + 1;
    ++line;
    if (std::fwrite(demo.data() + sent, 1, end - sent, session) != end - sent || std::fflush(session) != 0) {
      ADD_FAILURE() << "the session stopped reading before answer " << line;
      break;
    }
    sent = end;
    const std::string expected = demo.substr(0, sent);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dir.read("tavril.log") != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (dir.read("tavril.log") != expected) {
      ADD_FAILURE() << "10 s after answer " << line << " the log holds:\n" << dir.read("tavril.log");
      break;
    }
  }
  const int status = pclose(session);
  std::signal(SIGPIPE, previous);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << dir.read("console.txt");
  EXPECT_EQ(dir.read("tavril.log"), demo);
}

TEST(SessionLog, ASessionCutShortGoesOnWithTheAnswersAddedToItsLog) {
  const std::string demo = demoAnswers();
  TempDir dir;
  buildBank(dir, demoBankSource());
  const RunResult whole = runTavrilInput(dir, demo);
  ASSERT_EQ(whole.status, 0);
  const std::string wholeDrs = maskDates(dir.read("drs.inp"));

  // The session ends at the end of its answers after the HE search; the user adds the rest to the log and
  // runs it again.
  const RunResult cut = runTavrilInput(dir, firstLines(demo, 50));
  ASSERT_EQ(cut.status, 1);
  EXPECT_TRUE(cut.output.ends_with(" END OF INPUT WHILE AN ANSWER IS PENDING\n"));
  dir.write("tavril.log", dir.read("tavril.log") + demo.substr(firstLines(demo, 50).size()));
  const RunResult resumed = replayInPlace(dir);
  EXPECT_EQ(resumed.status, 0);
  EXPECT_EQ(maskDates(resumed.output), maskDates(whole.output));
  EXPECT_EQ(maskDates(dir.read("drs.inp")), wholeDrs);
  EXPECT_EQ(dir.read("tavril.log"), demo);
}

}  // namespace
}  // namespace tavril::testing
