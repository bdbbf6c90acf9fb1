#include "databank/references.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "databank/file_set.h"
#include "layout/layout.h"
#include "layout/text.h"
#include "session/console.h"
#include "session/run_end.h"

namespace tavril {

namespace {

constexpr std::size_t kLineLength = 80;
constexpr std::size_t kReferenceTextLength = 73;
constexpr std::size_t kJournalNameLength = 70;
constexpr std::int64_t kReferenceSlot = 2;
constexpr std::int64_t kJournalSlot = 3;

/// A damaged reference or journal file: the one console line that says so. The reference lines of the
/// data set then stay blank and the session goes on (a reference is a comment of the data group).
void reportDamage(std::string& messages, const std::string& role, const FileSlot& slot, std::int64_t record,
                  const std::string& problem, std::int64_t referenceNumber) {
  static const Layout kLine("1X,'ERROR: ',A,' FILE ',A,' RECORD ',A,' ',A,'; REFERENCE ',A,' LEFT BLANK'");
  messages += kLine.format({role, slot.fileName, std::to_string(record), problem, std::to_string(referenceNumber)});
}

/// The text of record n of a text file of fixed-length records, or nothing when the record is not in
/// the file.
std::optional<std::string> readTextRecord(FileSlot& slot, std::int64_t n) {
  if (n < 1 || n > slot.file.recordCount()) return std::nullopt;
  std::vector<std::uint8_t> bytes(slot.file.recordLength());
  if (!slot.file.read(n, bytes)) return std::nullopt;
  std::string text(bytes.begin(), bytes.end());
  // The reference lines become comment lines of the DRS input file: a control character read from the
  // file (a line end above all, which would split a comment line) is taken as a blank.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

/// Reads the count record of a reference or journal file (the slot's record offset, layout I5) and
/// returns the largest entry number, which is one less than the count.
std::optional<std::int64_t> readLargestEntry(std::string& messages, const std::string& role, FileSlot& slot,
                                             std::int64_t referenceNumber) {
  static const Layout kCount("I5");
  const std::int64_t record = slot.recordOffset;
  const auto text = readTextRecord(slot, record);
  if (!text) {
    reportDamage(messages, role, slot, record, "(COUNT RECORD) IS MISSING", referenceNumber);
    return std::nullopt;
  }
  std::vector<LayoutValue> values;
  if (!kCount.read(*text, values) || values.size() != 1) {
    reportDamage(messages, role, slot, record, "(COUNT RECORD) IS NOT A NUMBER", referenceNumber);
    return std::nullopt;
  }
  const std::int64_t count = asInt(values[0]);
  if (count < 1) {
    reportDamage(messages, role, slot, record, "(COUNT RECORD) HOLDS A COUNT BELOW 1", referenceNumber);
    return std::nullopt;
  }
  return count - 1;
}

bool isOpen(const FileSlot& slot) { return slot.openStatus == 0 && slot.file.isOpen(); }

std::string padded(std::string text) {
  text.resize(kLineLength, ' ');
  return text;
}

}  // namespace

ReferenceLines GETREF(FileSet& files, Console& console, std::int64_t referenceNumber) {
  const ReferenceLookup found = lookUpReference(files, referenceNumber);
  console.write(found.messages);
  return found.lines;
}

ReferenceLookup lookUpReference(FileSet& files, std::int64_t referenceNumber) {
  static const Layout kNotUsed("' NUMBER ',I4,'    ** NOT USED **',/");
  static const Layout kWrongJournal("I7,A73,'  WRONG JOURNAL CITATION NUMBER'");
  static const Layout kNoAt("' ',I6,' ',A73,' **** NO \"@\" FOUND',/");
  static const Layout kEntry("I3,A73");
  static const Layout kJournal("I2,A70");
  static const std::string kReferenceRole = "REFERENCE";
  static const std::string kJournalRole = "JOURNAL";

  ReferenceLookup found{{std::string(kLineLength, ' '), std::string(kLineLength, ' ')}, {}};
  ReferenceLines& lines = found.lines;
  std::string& messages = found.messages;
  FileSlot& refs = files.slot(kReferenceSlot);
  FileSlot& journals = files.slot(kJournalSlot);
  if (!isOpen(refs) || !isOpen(journals)) throw RunEnd::stop("ERROR: FILE(S) NOT OPEN");

  const auto largestReference = readLargestEntry(messages, kReferenceRole, refs, referenceNumber);
  if (!largestReference) return found;
  const auto largestJournal = readLargestEntry(messages, kJournalRole, journals, referenceNumber);
  if (!largestJournal) return found;

  if (referenceNumber > *largestReference) {
    std::string digits(5, ' ');
    FMTINT(*largestReference, digits, 4);
    lines[0] = padded("REFERENCE NUMBER TO LARGE MAXMIUN : " + digits);
    lines[1] = padded("NO REFERENCE");
    return found;
  }
  // Numbers below 1 name no entry; they are reported as an entry that is not used.
  if (referenceNumber < 1) {
    messages += kNotUsed.format({referenceNumber});
    return found;
  }

  const std::int64_t entryRecord = refs.recordOffset + referenceNumber;
  const auto entryText = readTextRecord(refs, entryRecord);
  if (!entryText) {
    reportDamage(messages, kReferenceRole, refs, entryRecord, "IS MISSING", referenceNumber);
    return found;
  }
  std::vector<LayoutValue> values;
  if (!kEntry.read(*entryText, values) || values.size() != 2) {
    reportDamage(messages, kReferenceRole, refs, entryRecord, "HAS NO JOURNAL NUMBER IN COLUMNS 1-3", referenceNumber);
    return found;
  }
  const std::int64_t journal = asInt(values[0]);
  std::string text = asText(values[1]);
  text.resize(kReferenceTextLength, ' ');

  if (journal == 0) {
    messages += kNotUsed.format({referenceNumber});
    return found;
  }
  if (journal < 1 || journal > *largestJournal) {
    messages += kWrongJournal.format({referenceNumber, text});
    return found;
  }

  const std::int64_t journalRecord = journals.recordOffset + journal;
  const auto journalText = readTextRecord(journals, journalRecord);
  if (!journalText) {
    reportDamage(messages, kJournalRole, journals, journalRecord, "IS MISSING", referenceNumber);
    return found;
  }
  values.clear();
  if (!kJournal.read(*journalText, values) || values.size() != 2) {
    reportDamage(messages, kJournalRole, journals, journalRecord, "HAS NO NAME LENGTH IN COLUMNS 1-2", referenceNumber);
    return found;
  }
  const std::int64_t nameLength = asInt(values[0]);
  std::string name = asText(values[1]);
  name.resize(kJournalNameLength, ' ');
  if (nameLength == 0 && name.find_first_not_of(' ') == std::string::npos) {
    messages += kWrongJournal.format({referenceNumber, text});
    return found;
  }

  const std::size_t at = text.find('@');
  if (at == std::string::npos) {
    messages += kNoAt.format({referenceNumber, text});
    return found;
  }
  // The "@" stands where the journal name belongs. Line 1 ends in a comma: the "@" becomes one unless
  // a comma precedes it (or it is the first character, and line 1 is then empty).
  if (at >= 1 && text[at - 1] != ',') {
    text[at] = ',';
    lines[0] = padded(text.substr(0, at + 1));
  } else {
    lines[0] = padded(text.substr(0, at));
  }
  // Line 2: the journal name at its given length (at most the 70 characters it has), then the text
  // behind the "@" up to its last non-blank character, or one blank when nothing follows (also for an
  // "@" in the last column).
  const std::size_t used = text.find_last_not_of(' ') + 1;  // the "@" or its comma is never blank
  const std::size_t restEnd = std::max(used, at + 2);       // one past the last character taken
  std::string rest = text + ' ';
  rest = rest.substr(at + 1, restEnd - (at + 1));
  const std::size_t nameTaken = static_cast<std::size_t>(std::clamp<std::int64_t>(nameLength, 0, kJournalNameLength));
  lines[1] = padded(name.substr(0, nameTaken) + rest);
  return found;
}

}  // namespace tavril
