#include "search/frame.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "layout/layout.h"
#include "search/drs_frame.h"
#include "session/dialogue.h"
#include "session/session.h"

namespace tavril {

double askBound(Session& s, const std::string& prompt, double defaultValue) {
  static const Layout kBlank("1X");
  static const Layout kPrompt("1X,A,$");
  static const Layout kAnswer("F10.0");
  std::vector<LayoutValue> values;
  for (;;) {
    s.console.write(kBlank);
    s.console.write(kPrompt, {prompt});
    values.clear();
    if (kAnswer.read(s.console.readAnswer(), values) && !values.empty()) break;
    writeBadInput(s.console);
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

namespace {

std::string trimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

/// Position (0-based) of the last blank at or before column `column` that stands behind the line's first
/// non-blank character, or npos. The blanks that indent a line (the six of a continuation line, the five
/// behind the ";" of a continued comment) are no place to cut: a cut there would leave the rest as long
/// as before, and the continuation would never end.
std::size_t lastBlankUpTo(const std::string& text, std::size_t column) {
  const std::size_t firstText = text.find_first_not_of(text.empty() || text[0] != ';' ? " " : "; ");
  if (firstText == std::string::npos) return std::string::npos;
  for (std::size_t i = std::min(column, text.size()); i > firstText + 1; --i) {
    if (text[i - 1] == ' ') return i - 1;
  }
  return std::string::npos;
}

/// The DRS lines of a run of scratch lines (each ended by '\n') behind `out`: 80-character lines, a
/// longer line continued so that no value is lost.
void appendDrsLines(std::string& out, std::string_view lines) {
  static const Layout kLine("A80");
  // The layout's one value is the same text, filled anew for each line.
  LayoutValue value{std::string()};
  std::string& line = std::get<std::string>(value);
  auto emit = [&](std::string_view text) {
    line.assign(text);
    line.resize(80, ' ');
    kLine.formatTo(out, std::span<const LayoutValue>(&value, 1));
  };
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t lineEnd = std::min(lines.find('\n', start), lines.size());
    std::string_view trimmed = lines.substr(start, lineEnd - start);
    start = lineEnd + 1;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (trimmed.size() <= 80) {
      emit(trimmed);
      continue;
    }
    // A line longer than 80 characters is continued, so that no value is lost: a data line as the DRS
    // language continues its lines (" &" at the end, the rest behind six blanks), a comment line on a
    // further comment line.
    std::string text(trimmed);
    const bool comment = text[0] == ';';
    while (text.size() > 80) {
      const std::size_t limit = comment ? 80 : 78;
      std::size_t cut = lastBlankUpTo(text, limit);
      // A line without a blank to cut at is cut at the column itself: every character is kept.
      if (cut == std::string::npos) cut = limit - (comment ? 0 : 1);
      std::string head = text.substr(0, cut);
      std::string rest = trimLeft(text.substr(std::min(cut + 1, text.size())));
      if (text[cut] != ' ') rest = trimLeft(text.substr(cut));
      emit(comment ? head : head + " &");
      text = comment ? ";     " + rest : "      " + rest;
    }
    emit(text);
  }
}

}  // namespace

void copyScratch(Session& s) {
  // The scratch lines are turned into DRS lines on worker threads, slices of about 64 KiB of whole
  // lines at a time, and the slices written in order (each large enough to go to the file at once).
  constexpr std::size_t kSlice = 64 * 1024;
  struct Job {
    std::vector<std::string_view> lines;
    std::string drs;
  };
  s.scratch.copyOutRuns([&](std::span<const std::string_view> runs) {
    std::size_t run = 0;
    std::size_t at = 0;  // where the next slice starts in the run
    runInOrder<Job>(
        s.workers, formattingWorkers(),
        [&](Job& job) {
          job.lines.clear();
          std::size_t size = 0;
          while (run < runs.size() && size < kSlice) {
            const std::string_view lines = runs[run];
            // Up to the last line end within the slice (or the first one behind it).
            std::size_t end = lines.size();
            if (end - at > kSlice - size) {
              end = lines.rfind('\n', at + (kSlice - size) - 1);
              if (end == std::string_view::npos || end < at) end = lines.find('\n', at + (kSlice - size));
              end = end == std::string_view::npos ? lines.size() : end + 1;
            }
            job.lines.push_back(lines.substr(at, end - at));
            size += end - at;
            at = end;
            if (at == lines.size()) {
              ++run;
              at = 0;
            }
          }
          return !job.lines.empty();
        },
        [](Job& job) {
          job.drs.clear();
          for (const std::string_view lines : job.lines) appendDrsLines(job.drs, lines);
        },
        [&](const Job& job) { writeDrs(s, job.drs); });
  });
  s.drs.flush();
}

void writeSearchSummary(Session& s, std::string_view name, std::int64_t found, std::int64_t written) {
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
