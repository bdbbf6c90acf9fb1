// The scan of the VLE system file in whole sessions: system files that hold no records, a system file
// that becomes shorter after it was opened, and a second search that finds what the system file holds
// by then (a search of the unchanged file takes its candidates from the first search's memo).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <istream>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "databank/databank_fixture.h"
#include "driver/driver.h"
#include "session/run_end.h"
#include "state/session.h"
#include "support/session_harness.h"
#include "support/session_text.h"

namespace tavril::testing {
namespace {

const std::string kBank = R"(
components:
  - {ddb: 1, number: 9, alias: COMPA, formula: CA, cas: 1-00-1, name: COMPONENT A}
  - {ddb: 2, number: 9, alias: COMPB, formula: CB, cas: 2-00-2, name: COMPONENT B}
  - {ddb: 3, number: 9, alias: COMPC, formula: CC, cas: 3-00-3, name: COMPONENT C}
journals:
  - {number: 1, name: "J. TEST"}
vle:
  references:
    - {number: 1, journal: 1, text: "AUTHOR A.@ 1 (2000) 1-2"}
  datasets:
    - {components: [1, 2], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
    - {components: [1, 3], kind: 1, fixed: 298.15, reference: 1, points: [[0.1, 0.3, 100.0]]}
    - {components: [1, 2], kind: 1, fixed: 308.15, reference: 1, points: [[0.2, 0.4, 110.0]]}
    - {components: [1, 2], kind: 1, fixed: 318.15, reference: 1, points: [[0.3, 0.5, 120.0]]}
    - {components: [2, 1], kind: 1, fixed: 328.15, reference: 1, points: [[0.4, 0.6, 130.0]]}
)";

// Bytes of a VLE system record: the file holds record k for data set k.
constexpr off_t kSystemRecord = 96;

std::string found(int n) {
  std::string count = std::to_string(n);
  return " TOTAL OF " + std::string(5 - count.size(), ' ') + count + " VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED\n";
}

/// Answer lines for a session run in this process; the action at answer i (from 0) runs just before the
/// program reads that answer, so that a test can change the databank's files between two steps.
class ScriptedAnswers : public std::streambuf {
 public:
  ScriptedAnswers(Answers answers, std::map<std::size_t, std::function<void()>> before)
      : answers_(std::move(answers)), before_(std::move(before)) {}

 protected:
  int_type underflow() override {
    if (next_ >= answers_.size()) return traits_type::eof();
    if (auto action = before_.find(next_); action != before_.end()) action->second();
    line_ = answers_[next_++] + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  Answers answers_;
  std::map<std::size_t, std::function<void()>> before_;
  std::size_t next_ = 0;
  std::string line_;
};

/// Runs a session on the databank in dir within this process and gives its console text. A scan memo
/// is made whatever the age of the system file (the test's files are just written).
std::string runInProcess(const TempDir& dir, const Answers& answers, std::map<std::size_t, std::function<void()>> before) {
  ScriptedAnswers script(answers, std::move(before));
  std::istream in(&script);
  std::ostringstream out;
  WorkingDirectory here(dir.path());
  Session s(in, out);
  s.systemScanMemo.settleTime = std::chrono::nanoseconds(0);
  try {
    runSession(s);
    s.drs.close();
    s.log.close();
  } catch (const RunEnd& e) {
    ADD_FAILURE() << "the session ended early: " << e.what();
  }
  return out.str();
}

// The answers up to the VLE search's last bound prompt (answers 0 to 8), then the answer to that prompt.
const Answers kToLastBound = choose({"1", "2"}) + Answers{"1", "", "", ""};
const std::size_t kLastBoundAnswer = kToLastBound.size();

TEST(VleScanSession, SystemFilesThatHoldNoRecords) {
  // A named pipe that no one writes to and a device: neither holds a record, and the scan says so at its
  // first record (the pipe is not waited for).
  for (const std::string name : {"vle.pipe", "/dev/full"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    buildBank(dir, kBank);
    if (name == "vle.pipe") {
      ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0644), 0);
    }
    std::string nameFile = dir.read("TAVRIL.NAM");
    const std::size_t at = nameFile.find("vle.sys\n");
    ASSERT_NE(at, std::string::npos);
    nameFile.replace(at, 7, name);
    dir.write("TAVRIL.NAM", nameFile);
    const RunResult r = runTavril(dir, kToLastBound + Answers{"", "N"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(
        slice(r.output, kMinTemperatureBound, "WRITTEN TO FILE.\n"),
        kMinTemperatureBound +
            lines({" * VLE SYSTEM FILE ENDS AT RECORD       1; LATER DATA SETS ARE NOT SEARCHED", "",
                   " NO VLE DATA FOUND FOR COMPONENTS SPECIFIED", "", " TOTAL OF     0 VLE DATA SET(S) FOUND IN DDB ",
                   "              0 DATA SET(S) WRITTEN TO FILE."}));
  }
}

TEST(VleScanSession, ASystemFileThatBecomesShorterAfterItWasOpenedEndsTheScanWhereItEnds) {
  // The search has opened its files when it asks its bounds; then the system file loses data sets 4 and
  // 5 and half a record: data sets 1 and 3 are found, and the scan ends at record 4.
  TempDir dir;
  buildBank(dir, kBank);
  const std::string output = runInProcess(dir, kToLastBound + Answers{"", "X", "N", "N", "N"},
                                          {{kLastBoundAnswer, [&] {
                                              ASSERT_EQ(::truncate(dir.file("vle.sys").c_str(), 3 * kSystemRecord + 48), 0);
                                            }}});
  EXPECT_NE(output.find(kMinTemperatureBound +
                        lines({" * VLE SYSTEM FILE ENDS AT RECORD       4; LATER DATA SETS ARE NOT SEARCHED", ""}) +
                        found(2)),
            std::string::npos)
      << output;
}

TEST(VleScanSession, ASecondSearchFindsWhatTheSystemFileHoldsByThen) {
  // Two searches for the same components without bounds. Between them the system file stays as it is,
  // or data set 3 is given component 3 in the place of component 2 (a later change time: the file is
  // changed after the first search has made its memo).
  struct Case {
    std::string what;
    bool change;
    int second;  // data sets the second search finds
  };
  const std::vector<Case> cases = {{"unchanged", false, 4}, {"data set 3 changed", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    buildBank(dir, kBank);
    const Answers answers = kToLastBound + Answers{"", "X", "Y", "1", "", "", "", "", "X", "N", "N", "N"};
    const std::size_t anotherSearch = kToLastBound.size() + 2;  // the "Y" to another search
    const std::string output = runInProcess(dir, answers, {{anotherSearch, [&] {
      if (!c.change) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string system = dir.read("vle.sys");
      ASSERT_EQ(system.size(), static_cast<std::size_t>(5 * kSystemRecord));
      // Data set 3: components at bytes 40 and 48, the second one becomes 3.
      system[static_cast<std::size_t>(2 * kSystemRecord + 48)] = 3;
      dir.write("vle.sys", system);
    }}});
    const std::size_t first = output.find(found(4));
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find(found(c.second), first + 1), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace tavril::testing
