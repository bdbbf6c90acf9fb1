// The console: answers are read as whole lines from an input stream, prompts and messages are written
// to an output stream. Tracks whether a prompt is still waiting on its line, and copies every answer
// line it reads into the log file.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "layout/layout.h"
#include "session/answerer.h"

namespace tavril {

class OutputFile;

class Console {
 public:
  Console(std::istream& in, std::ostream& out) : lines_(in), out_(out) {}

  /// Writes text as it stands.
  void write(std::string_view text);
  /// Writes the values with the layout (see Layout::format).
  void write(const Layout& layout, std::initializer_list<LayoutValue> values);
  void write(const Layout& layout, std::span<const LayoutValue> values);
  /// Writes a layout that holds no value fields (texts, blanks, line ends).
  void write(const Layout& layout);

  /// Reads the answer line to a question from the answerer (a trailing carriage return is dropped);
  /// nothing at the end of input. The line is written to the log file as read, and the log is flushed.
  std::optional<std::string> readLine(const Question& question);
  /// Reads the answer line to a question; the end of input ends the run with
  /// " END OF INPUT WHILE AN ANSWER IS PENDING" and exit status 1.
  std::string readAnswer(const Question& question);
  /// Who answers the questions from now on; null for the console input (the dialogue).
  void setAnswerer(Answerer* answerer) { answerer_ = answerer != nullptr ? answerer : &lines_; }

  /// Shows only the text written while a ShownAlways lives (summaries and the end of a run), or all.
  void showOnlySummaries(bool only) { onlySummaries_ = only; }
  /// While it lives, what is written is shown even when only summaries are.
  class ShownAlways {
   public:
    explicit ShownAlways(Console& console) : console_(console) { ++console_.shownAlways_; }
    ~ShownAlways() { --console_.shownAlways_; }
    ShownAlways(const ShownAlways&) = delete;
    ShownAlways& operator=(const ShownAlways&) = delete;

   private:
    Console& console_;
  };

  /// Ends the current line when a prompt is still waiting on it.
  void endPendingLine();
  bool atLineStart() const { return atLineStart_; }
  void flush() { out_.flush(); }
  /// The file that answer lines are copied into from now on; none when null.
  void setLog(OutputFile* log) { log_ = log; }

 private:
  LineAnswerer lines_;
  Answerer* answerer_ = &lines_;
  std::ostream& out_;
  OutputFile* log_ = nullptr;
  bool atLineStart_ = true;
  bool onlySummaries_ = false;
  int shownAlways_ = 0;
};

/// The first n characters of a line, blank-padded when the line is shorter (a read of n characters).
std::string fixedWidth(std::string_view line, std::size_t n);

}  // namespace tavril
