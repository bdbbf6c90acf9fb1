/*
 * Runs the built tavril and tavril-bank programs through the shell in temporary directories and
 * hands back what they printed and how they ended. The runners first write their input into the
 * directory, then put together a command line with quote() and pass it to runCommand, which starts
 * the process. A session that needs a databank comes after buildBank on the same directory, since
 * tavril runs there. Other functions supply or normalise the text that tests compare.
 */
#include "support/session_harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tavril::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tavril-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable buffer ended by a null.
  buffer.push_back('\0');
  char* made = mkdtemp(buffer.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports file system errors instead of throwing them; an
  // exception must not leave a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& contents) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::exists(const std::string& name) const { return fs::exists(file(name)); }

void TempDir::remove(const std::string& name) const {
  std::error_code ec;
  fs::remove(file(name), ec);
}

namespace {
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // A single-quoted shell string cannot hold a quote, so the string is closed, an escaped quote
    // added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}
}  // namespace

RunResult runCommand(const std::string& command, const std::string& dir) {
  RunResult result;
  std::string full = dir.empty() ? command : "cd " + quote(dir) + " && " + command;
  FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // The output is read to its end before this, because pclose closes the pipe and a command still
  // writing would fail.
  int status = pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}

RunResult buildBank(const TempDir& dir, const std::string& yaml) {
  dir.write("source.yaml", yaml);
  // The build goes into a subdirectory whose contents are then copied up beside source.yaml; with
  // && the status is that of the first step that fails.
  RunResult r = runCommand(quote(TAVRIL_BANK_BIN) + " build source.yaml bank 2>&1 && cp -r bank/. . && rm -rf bank",
                           dir.path());
  if (r.status != 0) ADD_FAILURE() << "tavril-bank build failed (" << r.status << "):\n" << r.output;
  return r;
}

RunResult runTavrilInput(const TempDir& dir, const std::string& input) {
  dir.write("answers.txt", input);
  // A session must end by itself; the time limit only guards the test run against a hang.
  return runCommand("timeout 60 " + quote(TAVRIL_BIN) + " < answers.txt", dir.path());
}

RunResult runTavrilWithArguments(const TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
  dir.write("answers.txt", input);
  // When the limit runs out, timeout exits with 124, which lands in status.
  std::string command = "timeout 60 " + quote(TAVRIL_BIN);
  for (const auto& a : args) command += " " + quote(a);
  const TempDir errors;  // apart from dir, so that dir shows only what tavril wrote
  RunResult r = runCommand(command + " < answers.txt 2> " + quote(errors.file("stderr.txt")), dir.path());
  // Must be read before the return, when the directory of errors is removed.
  r.errors = errors.read("stderr.txt");
  return r;
}

RunResult runTavril(const TempDir& dir, const std::vector<std::string>& answers) {
  std::string input;
  for (const auto& a : answers) input += a + "\n";
  return runTavrilInput(dir, input);
}

std::string maskDates(std::string text) {
  text = std::regex_replace(text, std::regex("TODAY'S DATE: ../../.."), "TODAY'S DATE: DD/MM/YY");
  text = std::regex_replace(text, std::regex(";     CREATION DATE: ../../.."), ";     CREATION DATE: DD/MM/YY");
  // The unescaped dots match any character, so a time is replaced only at its fixed width, such as
  // 09:15:42.07 and a blank.
  text = std::regex_replace(text, std::regex(";              TIME: ..:..:..\\... "),
                            ";              TIME: HH:MM:SS.CC ");
  return text;
}

std::string lines(const std::vector<std::string>& l) {
  std::string text;
  for (const auto& line : l) text += line + "\n";
  return text;
}

std::string readSourceFile(const std::string& relative) {
  std::ifstream in(std::string(TAVRIL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  // ADD_FAILURE does not return, so the caller goes on with an empty text.
  if (!in) ADD_FAILURE() << "cannot read " << relative;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string demoBankSource() { return readSourceFile("examples/demo/demo.yaml"); }

std::string demoAnswers() { return readSourceFile("examples/demo/answers.txt"); }

std::vector<std::string> demoComponentAnswers() {
  return {"3", "1", "2", "4", "5", "6", "7", "8", "10", "11", "", "N"};
}

std::string bannerText() {
  // The date is already the placeholder, so console output has to pass through maskDates before it
  // is compared.
  return lines({"1",
                "",
                "",
                " KELVORA DORTMUND DATABANK INTERFACE (TAVRIL)",
                " TO BE USED WITH KELVORA RELEASE 9.3",
                "",
                " INSTALLATION: DEMOSITE",
                " TODAY'S DATE: DD/MM/YY",
                "",
                " THIS IS AN INTERACTIVE PROGRAM YOU CAN USE TO:",
                "",
                "     O  RETRIEVE DATA FROM THE DORTMUND DATABANKS",
                "     O  OUTPUT THE DATA TO AN KELVORA DATA REGRESSION SYSTEM (DRS) INPUT FILE"});
}


}  // namespace tavril::testing
