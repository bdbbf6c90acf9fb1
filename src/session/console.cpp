#include "session/console.h"

#include <string>

#include "session/output_file.h"
#include "session/run_end.h"

namespace tavril {

void Console::write(std::string_view text) {
  if (text.empty() || (onlySummaries_ && shownAlways_ == 0)) return;
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  atLineStart_ = text.back() == '\n';
}

void Console::write(const Layout& layout, std::initializer_list<LayoutValue> values) {
  write(layout.format(values));
}

void Console::write(const Layout& layout, std::span<const LayoutValue> values) {
  write(layout.format(values));
}

void Console::write(const Layout& layout) { write(layout.format()); }

std::optional<std::string> Console::readLine(const Question& question) {
  out_.flush();
  std::optional<std::string> answer = answerer_->answer(question);
  if (!answer) return std::nullopt;
  std::string& line = *answer;
  if (log_ != nullptr) {
    // One line of the log per answer line, as read (a carriage return included), so that the log
    // given as console input replays the session.
    static const Layout kLogLine("A");
    log_->write(kLogLine.format({line}));
    log_->flush();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return answer;
}

std::string Console::readAnswer(const Question& question) {
  auto line = readLine(question);
  if (!line) throw RunEnd(" END OF INPUT WHILE AN ANSWER IS PENDING", 1);
  return *line;
}

void Console::endPendingLine() {
  if (!atLineStart_) {
    out_.put('\n');
    atLineStart_ = true;
  }
}

std::string fixedWidth(std::string_view line, std::size_t n) {
  std::string result(line.substr(0, n));
  result.resize(n, ' ');
  return result;
}

}  // namespace tavril
