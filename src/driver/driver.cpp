#include "driver/driver.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "components/selection.h"
#include "databank/bytes.h"
#include "databank/component_list.h"
#include "databank/file_set.h"
#include "databank/record_scan.h"
#include "databank/storage.h"
#include "databank/support.h"
#include "driver/regression.h"
#include "layout/layout.h"
#include "search/searches.h"
#include "session/dialogue.h"
#include "session/labels.h"
#include "session/run_end.h"
#include "state/session.h"

namespace tavril {

void writeDrs(Session& s, const std::string& text) { s.drs.write(text); }

namespace {

/// Asks a yes/no question of the driver until the answer is recognised.
bool askUntilRecognised(Session& s, const Layout& firstPrompt, const Layout& repeatPrompt, std::int64_t defaultAnswer,
                        QuestionKind question) {
  return askYesNo(s.console, s.retry, firstPrompt, repeatPrompt, defaultAnswer, question);
}

void writeBanner(Session& s) {
  static const Layout kOne("'1'");
  static const Layout kBanner(
      "/,/,1X,'KELVORA DORTMUND DATABANK INTERFACE (TAVRIL)',/,1X,'TO BE USED WITH KELVORA RELEASE 9.3',/,/,"
      "1X,'INSTALLATION: ',2A4,/,1X,'TODAY''S DATE: ',2A4,/,/,1X,'THIS IS AN INTERACTIVE PROGRAM YOU CAN USE TO:',"
      "/,/,5X,'O  RETRIEVE DATA FROM THE DORTMUND DATABANKS',/,"
      "5X,'O  OUTPUT THE DATA TO AN KELVORA DATA REGRESSION SYSTEM (DRS) INPUT FILE'");
  s.console.write(kOne);
  const std::string& inst = s.support.installation;
  const std::string& date = s.support.date;
  s.console.write(kBanner, {inst.substr(0, 4), inst.substr(4, 4), date.substr(0, 4), date.substr(4, 4)});
}

/// Reads the databank menu answer: the bank code 0 to 6.
std::int64_t askBankCode(Session& s) {
  static const Layout kMenu(
      "/,1X,'WHICH DATABANK DO YOU WISH TO SEARCH ?',/,5X,'1.  VAPOR LIQUID EQUILIBRIUM (VLE)',/,"
      "5X,'2.  LIQUID LIQUID EQUILIBRIUM (LLE)',/,5X,'3.  EXCESS ENTHALPY (HE)',/,"
      "5X,'4.  ACTIVITY COEFFICIENT AT INFINITE DILUTION (ACT)',/,5X,'5.  GAS LIQUID EQUILIBRIUM (GLE)',/,"
      "5X,'6.  EXCESS HEAT CAPACITY (CPE)'");
  static const Layout kPrompt("1X,'ENTER 1, 2, ..., OR 6 TO SELECT; 0 TO EXIT: ',$");
  s.console.write(kMenu);
  Question question{QuestionKind::databank};
  for (;;) {
    s.console.write(kPrompt);
    std::string line = fixedWidth(s.console.readAnswer(question), 30);
    question.again = true;
    line.resize(80, ' ');
    NumberList list = PRSLST(line);
    if (!list.values.empty() && list.keyword == 0 && list.values[0] >= 0 && list.values[0] <= 6) {
      return list.values[0];
    }
  }
}

/// Reads the count record of the open databank's pointer file; false when it cannot be read.
bool readDataSetCount(Session& s, std::int64_t& dataSetCount) {
  std::int64_t count = 0;
  if (!readPointerCount(s.files, count)) return false;
  // The count record is one more than the number of data sets; a count of 0 or below (a damaged file)
  // describes no data set, and is not decremented past the smallest integer.
  dataSetCount = count <= 0 ? 0 : count - 1;
  return true;
}

SearchCounts runSearch(Session& s, std::int64_t dataSetCount) {
  switch (s.bankCode) {
    case kBankVLE: return SRCVLE(s, dataSetCount);
    case kBankLLE: return SRCLLE(s, dataSetCount);
    case kBankHE: return SRCHE(s, dataSetCount);
    case kBankACT: return SRCACT(s, dataSetCount);
    case kBankGLE: return SRCGLE(s, dataSetCount);
    case kBankCPE: return SRCCPE(s, dataSetCount);
    default: return {};
  }
}

void databankLoop(Session& s) {
  static const Layout kBlank("1X");
  static const Layout kAnother("/,/,1X,'DO YOU WANT TO SEARCH ANOTHER DATABANK ? ([Y]/N) ',$");
  static const Layout kAnotherAgain("1X,'DO YOU WANT TO SEARCH ANOTHER DATABANK ? ([Y]/N) ',$");
  static const Layout kNoCount("1X,'* ',A,' POINTER FILE ',A,' HAS NO COUNT RECORD; DATABANK NOT SEARCHED'");
  for (;;) {
    const std::int64_t bank = askBankCode(s);
    if (bank == 0) return;
    s.bankCode = bank;
    // The binary and multi-component questions: a line holding a single blank, then the prompt; an
    // unrecognised answer repeats the prompt only.
    auto askFlag = [&](const std::string& text, QuestionKind question) {
      s.console.write(kBlank);
      const Layout prompt("1X,'" + text + "',$");
      return askUntilRecognised(s, prompt, prompt, 1, question);
    };
    s.binary = s.table.count == 2 ||
               askFlag("SEARCH ALL POSSIBLE BINARY DATA SETS ? ([Y]/N) ", QuestionKind::binaryDataSets);
    s.multiComponent = bank != kBankACT && s.table.count > 2 &&
                       askFlag("SEARCH ALL POSSIBLE MULTI-COMPONENT DATA SETS ? ([Y]/N) ",
                               QuestionKind::multiComponentSets);
    BLDLBL(s.labels, 99);
    const UseRecord& use = useRecordOfBank(bank);
    OPNBNK(s.files, s.bankCode, use);
    if (CHKOPN(s.files, s.bankCode, s.console) != 0) {
      std::int64_t dataSetCount = 0;
      if (readDataSetCount(s, dataSetCount)) {
        // From the first search on, the file written replaces the previous DRS input file at the end.
        s.drs.replaceOnClose();
        SearchCounts counts = runSearch(s, dataSetCount);
        s.foundTotal[static_cast<std::size_t>(bank)] += counts.found;
        s.writtenTotal[static_cast<std::size_t>(bank)] += counts.written;
        s.grandFoundTotal += counts.found;
        s.drs.flush();  // a search's data groups reach the file before the next question
      } else {
        s.console.write(kNoCount, {bankName(bank), s.files.slot(7).fileName});
      }
      CLSBNK(s.files, use);
    }
    if (!askUntilRecognised(s, kAnother, kAnotherAgain, 1, QuestionKind::anotherDatabank)) return;
  }
}

void endSession(Session& s) {
  static const Layout kTitle("/,1X,'COMPONENTS SELECTED FOR THIS SESSION OF TAVRIL:',/");
  static const Layout kHeading("5X,'ALIAS',12X,'NAME',29X,'DDB NUMBER',2X,'CAS NUMBER'");
  static const Layout kRow("5X,A16,1X,A32,1X,I6,6X,A11");
  static const Layout kNoData("/,1X,'NO DATA HAVE BEEN FOUND IN THE DATABANK(S) SEARCHED'");
  static const Layout kSummaryHead(
      "/,2X,'DATABANK',9X,'NO. OF DATA SET(S)',/,2X,'SEARCHED',6X,'FOUND',4X,'WRITTEN TO FILE',/,"
      "2X,'--------',6X,'-----',4X,'---------------'");
  static const Layout kSummaryRow("4X,A3,9X,I5,8X,I5");
  static const Layout kTrailer("';',/,'IN-UNITS  SI  TEMP=C  PRES=MMHG',/,';',/,';',/,';'");

  s.workers.letGo();  // no search follows
  s.scratch.closeAndDelete();
  std::optional<Console::ShownAlways> summary(s.console);
  s.console.write(kTitle);
  s.console.write(kHeading);
  for (std::int64_t k = 1; k <= s.table.count; ++k) {
    const ComponentSlot& slot = s.table.slot(s.table.slot(k).listingOrder);
    s.console.write(kRow, {slot.alias, slot.name.substr(0, 32), slot.number, slot.cas});
  }
  if (s.grandFoundTotal == 0) {
    s.console.write(kNoData);
  } else {
    s.console.write(kSummaryHead);
    for (std::int64_t bank = 1; bank <= 6; ++bank) {
      const auto b = static_cast<std::size_t>(bank);
      if (s.foundTotal[b] > 0) {
        std::string name = bankName(bank);
        name.resize(3, ' ');
        s.console.write(kSummaryRow, {name, s.foundTotal[b], s.writtenTotal[b]});
      }
    }
    summary.reset();
    runRegressionDialogue(s);
  }
  writeDrs(s, kTrailer.format());
  s.drs.flush();
}

}  // namespace

void runSession(Session& s) {
  static const Layout kTooFew(
      "/,1X,'YOU MUST SPECIFY AT LEAST TWO COMPONENTS.',/,1X,'DO YOU WANT TO CONTINUE? ([Y]/N) ',$");
  // The worker threads start while the files are opened and the component list is read, so that the
  // first search finds them ready.
  s.workers.startSoon(&RecordScan::prepareWorkerThread);
  INILIB(s.support);
  OPNDDB(s);
  s.foundTotal.fill(0);
  s.writtenTotal.fill(0);
  s.grandFoundTotal = 0;
  s.chosen.clear();
  s.propDataPending = true;
  CLRCMP(s);
  RDPCN(s.files, s.componentList, s.console);
  writeBanner(s);
  OPNBNK(s.files, s.bankCode, kUseStartup);
  s.table.count = 0;
  SELCMP(s);
  while (s.table.count < 2) {
    // An unrecognised answer repeats the whole question, its leading empty line too.
    if (!askUntilRecognised(s, kTooFew, kTooFew, 1, QuestionKind::tooFewComponents)) return;
    SELCMP(s);
  }
  s.chosen.assign(static_cast<std::size_t>(s.table.count), 0);
  for (std::int64_t k = 1; k <= s.table.count; ++k) s.chosen[static_cast<std::size_t>(k - 1)] = s.table.slot(k).number;
  databankLoop(s);
  endSession(s);
}

namespace {

/// Runs one part of the run. An early end is turned into its message, alone on its line; returns its
/// exit status, or -1 when the part ran to its end.
template <typename Part>
int runPart(Session& s, Part part) {
  static const Layout kMessage("A");
  auto report = [&](const std::string& message) {
    const Console::ShownAlways shown(s.console);
    s.console.endPendingLine();
    if (!message.empty()) s.console.write(kMessage, {message});
  };
  try {
    part();
    return -1;
  } catch (const RunEnd& end) {
    report(end.what());
    return end.status();
  } catch (const std::bad_alloc&) {
    report(" ERROR: OUT OF MEMORY");
  } catch (const std::exception& e) {
    report(std::string(" ERROR: ") + e.what());
  }
  return 1;
}

}  // namespace

int runTavril(std::istream& in, std::ostream& out) {
  auto session = std::make_unique<Session>(in, out);
  if (&in == &std::cin) session->consoleInputDescriptor = STDIN_FILENO;
  return runWholeSession(*session);
}

int runWholeSession(Session& s, bool drsFileOnlyFromAWholeRun) {
  int status = std::max(0, runPart(s, [&] { runSession(s); }));
  // A command run that failed leaves the previous DRS input file as it was, wherever it stopped.
  if (drsFileOnlyFromAWholeRun && status != 0) s.drs.keepTarget();
  // The DRS input and log files are closed whatever ended the run: what is still buffered is written,
  // and a failure to write it is reported like any other. The DRS input file then replaces the
  // previous one (when a search has begun and nothing failed to be written), and the scratch file goes.
  const int closed = runPart(s, [&] {
    s.console.setLog(nullptr);
    s.scratch.closeAndDelete();
    s.drs.close();
    s.log.close();
  });
  status = std::max(status, closed);
  s.console.endPendingLine();  // a run never ends with a prompt left open on its line
  s.console.flush();
  return status;
}

}  // namespace tavril
