/*
 * Builds scripted answers and cuts or pads the texts that session tests compare, returning new
 * strings and lists and leaving the arguments unchanged.
 */
#include "support/session_text.h"

namespace tavril::testing {

Answers choose(const Answers& ddbNumbers) {
  Answers a{"3"};
  a.insert(a.end(), ddbNumbers.begin(), ddbNumbers.end());
  a.push_back("");
  a.push_back("N");
  return a;
}

Answers operator+(Answers a, const Answers& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string slice(const std::string& text, const std::string& from, const std::string& to, std::size_t start) {
  const auto a = text.find(from, start);
  if (a == std::string::npos) return "<no " + from + ">";
  // With text "abcXd", from "b" and to "X", a is 1 and b is 3, which gives "bcX".
  const auto b = text.find(to, a);
  if (b == std::string::npos) return text.substr(a);
  return text.substr(a, b + to.size() - a);
}

std::string after(const std::string& text, const std::string& from) {
  const auto a = text.find(from);
  return a == std::string::npos ? "<no " + from + ">" : text.substr(a);
}

std::string padded(const std::vector<std::string>& lines) {
  std::string text;
  for (auto line : lines) {
    // Works on a copy of the line; resize also cuts a line longer than 80.
    line.resize(80, ' ');
    text += line + "\n";
  }
  return text;
}

}  // namespace tavril::testing
