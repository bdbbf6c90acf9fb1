// The one way the program ends early: a stop text, the dead-loop guard, or a run-time failure.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace tavril {

/// Thrown to end the run. The message (when not empty) is written alone on one line of standard output
/// by the top level, after a prompt still waiting on its line has been ended; the status is the exit status.
class RunEnd : public std::runtime_error {
 public:
  RunEnd(std::string message, int status) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

  /// A stop text of the program ("RDPCN", "ERROR: FILE(S) NOT OPEN", ...): exit status 0.
  static RunEnd stop(std::string text) { return RunEnd(std::move(text), 0); }
  /// A condition the program does not handle (end of input, unreadable file, ...): exit status 1.
  /// The text is given without the leading " ERROR: ".
  static RunEnd failure(const std::string& what) { return RunEnd(" ERROR: " + what, 1); }

 private:
  int status_;
};

/// The operating system's text for an error number, in upper case ("NO SPACE LEFT ON DEVICE"): the
/// reason that failure messages give in parentheses.
inline std::string upperErrorText(int err) {
  std::string text = std::strerror(err);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace tavril
