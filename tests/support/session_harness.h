// Whole-session test harness: builds a databank from a YAML source with the real tavril-bank, runs the
// real tavril in a fresh temporary directory with an answer file on standard input, and captures the
// console output, the exit status and the files written.
#pragma once

#include <string>
#include <vector>

namespace tavril::testing {

/// A fresh temporary directory, removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  void remove(const std::string& name) const;

 private:
  std::string path_;
};

/// Result of a command run.
struct RunResult {
  int status = -1;       // exit status, or 128 + signal number
  std::string output;    // standard output (and, for tavril-bank, standard error appended)
  std::string errors;    // standard error, for the runs that keep it apart
};

/// Runs `tavril-bank build` on the YAML text into dir (the databank files and TAVRIL.NAM land in dir).
/// Fails the current test (ADD_FAILURE) when the build fails.
RunResult buildBank(const TempDir& dir, const std::string& yaml);

/// Runs tavril in dir with the answers (lines joined by '\n', each ended) on standard input.
RunResult runTavril(const TempDir& dir, const std::vector<std::string>& answers);
RunResult runTavrilInput(const TempDir& dir, const std::string& input);
/// Runs tavril in dir with command-line arguments and the input (written to dir/answers.txt) on standard
/// input; standard output and standard error are captured apart.
RunResult runTavrilWithArguments(const TempDir& dir, const std::vector<std::string>& args, const std::string& input);

/// Runs a shell command (with `cd dir &&` when dir is not empty); captures standard output.
RunResult runCommand(const std::string& command, const std::string& dir = "");

/// Replaces the run-dependent texts by fixed ones: the date after "TODAY'S DATE: " and
/// ";     CREATION DATE: " becomes "DD/MM/YY", the time after ";              TIME: " "HH:MM:SS.CC ".
std::string maskDates(std::string text);

/// The lines of a text joined with '\n' and a final '\n' (for writing expected text readably).
std::string lines(const std::vector<std::string>& l);

/// The console text that every session begins with: the "1" line and the banner, installation DEMOSITE.
std::string bannerText();

/// A file of the source tree (path relative to its top), as it stands; fails the test when missing.
std::string readSourceFile(const std::string& relative);

/// The demo databank's source (examples/demo/demo.yaml) and the demo's scripted answers
/// (examples/demo/answers.txt).
std::string demoBankSource();
std::string demoAnswers();

/// The answers that choose, by DDB number, the components of every data set of the demo databank and
/// then end the component selection.
std::vector<std::string> demoComponentAnswers();


}  // namespace tavril::testing
