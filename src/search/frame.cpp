#include "search/frame.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "layout/layout.h"
#include "search/drs_frame.h"
#include "session/dialogue.h"
#include "state/session.h"

namespace tavril {

double askBound(Session& s, const std::string& prompt, double defaultValue) {
  static const Layout kBlank("1X");
  static const Layout kPrompt("1X,A,$");
  static const Layout kAnswer("F10.0");
  std::vector<LayoutValue> values;
  // The prompt is one of the four bound prompts, and names the bound the answer gives.
  Question question{QuestionKind::bound};
  question.bound = prompt == kMinPressurePrompt      ? BoundKind::minPressure
                   : prompt == kMaxTemperaturePrompt ? BoundKind::maxTemperature
                   : prompt == kMinTemperaturePrompt ? BoundKind::minTemperature
                                                     : BoundKind::maxPressure;
  for (;;) {
    s.console.write(kBlank);
    s.console.write(kPrompt, {prompt});
    values.clear();
    if (kAnswer.read(s.console.readAnswer(question), values) && !values.empty()) break;
    writeBadInput(s.console);
    question.again = true;
  }
  const double value = asReal(values[0]);
  return value == 0.0 ? defaultValue : value;
}

void PressureAndTemperatureBounds::askPressureAndTemperatureBounds(Session& s, double noMinPressure) {
  maxPressure = askBound(s, kMaxPressurePrompt, kNoMaxPressure);
  minPressure = askBound(s, kMinPressurePrompt, noMinPressure);
  maxTemperature = askBound(s, kMaxTemperaturePrompt, kNoMaxTemperature);
  minTemperature = askBound(s, kMinTemperaturePrompt, kNoMinTemperature);
}

void startSearchOutput(Session& s, double maxPressure) {
  // The filter lists are emptied here; nothing ever fills them.
  if (s.table.count >= 1 && s.propDataPending) WRTPCD(s, maxPressure);
  s.propDataPending = false;
}

ComponentTest componentTestOf(const Session& s) {
  return ComponentTest{std::span<const std::int64_t>(s.chosen), s.binary, s.multiComponent};
}

std::string scanFilterKey(std::string_view bankName, const ComponentTest& test) {
  std::string key(bankName);
  if (test.binary) key += " binary";
  if (test.multiComponent) key += " multi-component";
  for (std::int64_t c : test.chosen) key += " " + std::to_string(c);
  return key;
}

RecordScan::Fetch dataSetStartFetch(FileSet& files, std::int64_t systemOffset, int blockRecords) {
  // The count record each block is checked against, read once for the scan as the search has read it.
  std::int64_t count = 0;
  if (!readPointerCount(files, count)) count = 0;
  return [&files = std::as_const(files), systemOffset, count, blockRecords](std::int64_t n, Bytes,
                                                                             std::vector<std::uint8_t>& out) {
    appendDataSetStart(readDataSetStart(files, n - systemOffset, count, blockRecords), out);
  };
}

bool passesComponentTest(const Session& s, std::int64_t componentCount, std::span<const std::int64_t> ddbNumbers) {
  return componentTestOf(s).passes(componentCount, ddbNumbers);
}

void writeCapacityMessage(Session& s, std::int64_t capacity, bool actSpelling) {
  static const Layout kMaximum(
      "/,1X,'THE MAXIMUM NUMBER OF DATA SETS ALLOWED IS ',I4,/,1X,'THE REMAINING DATA SETS ARE IGNORED.'");
  static const Layout kMaximun(
      "/,1X,'THE MAXIMUN NUMBER OF DATA SETS ALLOWED IS ',I4,/,1X,'THE REMAINING DATA SETS ARE IGNORED.'");
  s.console.write(actSpelling ? kMaximun : kMaximum, {capacity});
}

void writeSystemFileEnds(Session& s, std::string_view name, std::int64_t record) {
  static const Layout kLine("1X,'* ',A,' SYSTEM FILE ENDS AT RECORD ',I7,'; LATER DATA SETS ARE NOT SEARCHED'");
  s.console.write(kLine, {std::string(name), record});
}

void writePointerFileEnds(Session& s, std::string_view name, std::int64_t record) {
  static const Layout kLine("1X,'* ',A,' POINTER FILE ENDS AT RECORD ',I7,'; LATER DATA SETS ARE NOT SEARCHED'");
  s.console.write(kLine, {std::string(name), record});
}

void reportSkippedDataSet(Session& s, std::string_view bankName, std::int64_t dataSet) {
  static const Layout kLine("1X,'* ',A,' DATA SET ',I5,' SKIPPED: DATA BLOCK TOO LARGE OR DAMAGED'");
  s.console.write(kLine, {std::string(bankName), dataSet});
}

void writeSeparator(Session& s, std::string_view name) {
  const Layout separator("';',/,';','--------------------- " + std::string(name) + " DATA ----------------------'");
  writeDrs(s, separator.format());
}

void writeNumberSelected(Session& s, std::string_view text, std::int64_t written) {
  const Layout line("';',/,'" + std::string(text) + "',I4");
  writeDrs(s, line.format({written}));
}

void copyScratch(Session& s) {
  // The scratch lines are DRS lines already: they go to the file as they are, many to a system call.
  s.scratch.copyOutRuns([&](std::span<const std::string_view> runs) { s.drs.writeThrough(runs); });
  s.drs.flush();
}

void writeSearchSummary(Session& s, std::string_view name, std::int64_t found, std::int64_t written) {
  const Console::ShownAlways summary(s.console);
  const std::string bank(name);
  if (found <= 0) {
    const Layout noData("/,1X,'NO " + bank + " DATA FOUND FOR COMPONENTS SPECIFIED'");
    s.console.write(noData);
  }
  const Layout total("/,1X,'TOTAL OF ',I5,' " + bank + " DATA SET(S) FOUND IN DDB ',/,10X,I5,' DATA SET(S) WRITTEN TO FILE.'");
  s.console.write(total, {found, written});
}

unsigned formattingWorkers() {
  constexpr unsigned kMaxWorkers = 7;
  return std::min(usableProcessors() - 1, kMaxWorkers);
}

std::int64_t earlierDataGroups(const Session& s) {
  return s.bankCode >= 1 && s.bankCode <= 6 ? s.writtenTotal[static_cast<std::size_t>(s.bankCode)] : 0;
}

}  // namespace tavril
