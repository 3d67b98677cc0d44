// File errors: the error table, FIERR and the call trace of the file layer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "services/damaged_data.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "storage/current_routine.hpp"
#include "storage/file_internal.hpp"
#include "storage/files.hpp"

namespace storage {

// Ends the run with a report for a numbered file error, and writes an indented trace of entries,
// calls and exits. An error takes one path: its code is looked up, its items are queued, its
// message is built, and one of three report endings is chosen. The trace routines share fileTrace,
// where FITRCE keeps the depth, the column and the prefix, and FITRCA prints the current text
// behind that prefix. A LEAVE line is held back in fileTrace until FITRCF writes it, so code that
// prints a trace line calls FITRCF first. Enter and Leave must come in pairs on the same counter,
// or depth and counter drift.
FileTrace fileTrace;

namespace {

// The string views point at literals, so an entry owns no text. Labels left out of an initializer
// are empty views, and the item loop stops at the first of them.
struct ErrorEntry {
  std::int32_t code;
  std::string_view message;
  std::array<std::string_view, 5> labels;  // the items, in order; empty labels end them
};

// FIERRT: the message and item labels of every error code.
const std::array<ErrorEntry, 33> kErrorTable = {{
    {1, "ATTEMPT TO FREE RESERVED FILE UNIT", {"NUM UNTS", "1ST UNT", "RES UNT"}},
    {2, "ATTEMPT TO READ NON-EXISTENT BLOCK", {"BLK NUM"}},
    {3, "ATTEMPT TO READ NON-EXISTENT FILE", {"BLK NUM"}},
    {4, "ATTEMPT TO RESERVE ASSIGNED FILE UNIT", {"1ST UNT", "LST UNT", "ASN UNT"}},
    {5, "ATTEMPT TO WRITE NON-EXISTENT BLOCK", {"BLK NUM"}},
    {6, "ATTEMPT TO WRITE NON-EXISTENT FILE", {"BLK NUM"}},
    {7, "ATTEMPT TO WRITE READ-ONLY FILE", {"BLK NUM"}},
    {8, "BAD BLOCK EXPAND REQUEST", {"OLD LEN", "NEW LEN", "BLK NUM", "XFR LEN", "INI OPT"}},
    {9, "BAD BLOCK FREE REQUEST", {"LENGTH", "BLK NUM"}},
    {10, "BAD BLOCK RESERVE REQUEST", {"LENGTH", "BLK NUM", "INI OPT"}},
    {11, "BAD FILE SEQUENCE NUMBER", {"SEQUENCE"}},
    {12, "BAD FILE UNIT FREE REQUEST", {"NUM UNTS", "1ST UNT"}},
    {13, "BAD FILE UNIT GET REQUEST", {"NUM UNTS"}},
    {14, "BAD FILE UNIT RESERVE REQUEST", {"1ST UNT", "LST UNT"}},
    {15, "BAD FULL BLOCK I/O REQUEST", {"I/O OPT", "I/O LEN", "FUL LEN", "BLK NUM"}},
    {16, "BAD PARTIAL BLOCK I/O REQUEST", {"I/O OPT", "I/O LEN", "FUL LEN", "BLK NUM", "1ST WRD"}},
    {17, "BAD RECORD SIZE", {"GRP/UNT", "REC SIZ", "MAX SIZ"}},
    {18, "BLOCK ALREADY RESERVED", {"BLK NUM"}},
    {19, "FILE NOT FOUND - ", {}},
    {20, "FORTRAN ERROR CLOSING FILE - ", {"ERR NUM", "UNT NUM", "GRP/UNT"}},
    {21, "FORTRAN ERROR OPENING FILE - ", {"ERR NUM", "UNT NUM", "GRP/UNT"}},
    {22, "FORTRAN ERROR READING FILE - ", {"ERR NUM", "UNT NUM", "GRP/UNT", "REC NUM", "REC LEN"}},
    {23, "FORTRAN ERROR WRITING FILE - ", {"ERR NUM", "UNT NUM", "GRP/UNT", "REC NUM", "REC LEN"}},
    {24, "INCORRECT FILE OPENED", {"REQ GRP", "ACT GRP", "REQ SIZ", "ACT SIZ"}},
    {25, "MAXIMUM FILE GROUPS EXCEEDED", {"GRP/UNT", "MAX GRPS"}},
    {26, "MAXIMUM FILE UNITS EXCEEDED", {"GRP/UNT", "NUM UNTS", "CUR UNTS", "MAX UNTS"}},
    {27, "NO FILE AVAILABLE FOR NEW BLOCKS", {"BLK NUM"}},
    {28, "NO FILE UNITS AVAILABLE", {"NUM UNTS"}},
    {29, "NO SPACE AVAILABLE FOR NEW BLOCKS", {"LENGTH"}},
    {30, "READ ONLY FILE SELECTED FOR OUTPUT", {"GROUP"}},
    {31,
     "FILE WAS CREATED ON AN INCOMPATIBLE HARDWARE PLATFORM",
     {"REQ GRP", "ACT GRP", "REQ SIZ", "ACT SIZ"}},
    {33, "INVALID FILE GROUP HEADER RECORD", {"GROUP", "WORD", "VALUE"}},
    {34, "INVALID FREE-SPACE RECORD", {"GROUP", "WORD", "VALUE"}},
}};

constexpr std::array<std::string_view, 9> kUnknownLabels = {"I1", "I2", "I3", "I4", "I5",
                                                            "I6", "I7", "I8", "I9"};
constexpr std::string_view kUnknownMessage = "BAD ERROR CODE";
constexpr std::size_t kMessageLength = 250;
constexpr std::int32_t kNotFoundCode = 19;
// The text of code 19 takes 17 characters and the opening quote one, so 17 + 1 + 232 fills the 250
// exactly.
constexpr std::size_t kNotFoundNameRoom = 232;
// The texts of codes 20 to 23 are 29 characters each: 29 + 1 + 220 = 250. Rewording one of them
// changes this sum.
constexpr std::size_t kNamedFileRoom = 220;

// Tells which codes count as damage even when the caller did not say so. A new code falls to the
// default and gets an ordinary report unless it is listed here.
bool storedDataFault(std::int32_t code) {
  switch (static_cast<FileError>(code)) {
    case FileError::ReadMissingBlock:
    case FileError::ReadMissingFile:
    case FileError::ReadFailed:
    case FileError::WrongFile:
    case FileError::OtherByteOrder:
    case FileError::BadHeaderRecord:
    case FileError::BadFreeSpaceRecord:
    case FileError::ReadOnlyOutput:  // a header marking a group read-only that is opened to write
      return true;
    default:
      return false;
  }
}

// Searches by code because position and code part ways: there is no entry 32, so code 33 sits at
// index 31. The result is null for a code without an entry, and the caller must test for it.
const ErrorEntry* entryOf(std::int32_t code) {
  const auto at = std::find_if(kErrorTable.begin(), kErrorTable.end(),
                               [code](const ErrorEntry& e) { return e.code == code; });
  return at == kErrorTable.end() ? nullptr : &*at;
}

// The message of codes 19 to 23: the table's text, the file name in double quotes; the
// closing quote only when the 250 characters leave room for it.
std::string namedFileMessage(std::string_view text, std::int32_t code, std::string_view name) {
  const std::size_t room = code == kNotFoundCode ? kNotFoundNameRoom : kNamedFileRoom;
  const std::string_view trimmed = services::trimRight(name);
  std::string message = std::string(text) + "\"" + std::string(trimmed.substr(0, room));
  // For code 19, a name of 231 characters makes 249 and still gets its quote; one of 232 or more
  // is cut to 232, reaches 250 and goes without.
  if (message.size() < kMessageLength) message += "\"";
  return message;
}

void writeTraceLine(std::string_view line) {
  platform::writeLine(services::IOUNIT.report, services::trimRight(line));
}

// Depth 0 gives column 14, depth 1 gives 16. It must run after each change of depth, since the
// column is stored and not derived on use.
void setColumn() { fileTrace.column = 2 * fileTrace.depth + 14; }

// 78 dashes with WORD and the routine in columns 1 to column + 2 and ARROW ending at the
// indentation column.
std::string levelLine(std::string_view word, std::string_view routine, std::string_view arrow) {
  std::string line(78, '-');
  const auto column = static_cast<std::size_t>(fileTrace.column);
  std::string field = std::string(word) + std::string(routine);
  // Pads a short name and cuts a long one. At depth 1 the column is 16, so "ENTER " and a
  // six-letter routine fill columns 1 to 12, the arrow takes 14 to 16, and the dashes resume at
  // 19.
  field.resize(std::min<std::size_t>(column + 2, line.size()), ' ');
  line.replace(0, field.size(), field);
  // Past depth 32 the column exceeds the 78 characters, and the line goes out without an arrow.
  if (column >= arrow.size() && column <= line.size()) {
    line.replace(column - arrow.size(), arrow.size(), arrow);
  }
  return line;
}

// The prefix line: blanks with MARK at the indentation column.
void markPrefix(char mark) {
  fileTrace.prefix.blank();
  const auto column = static_cast<std::size_t>(fileTrace.column);
  // Columns count from 1 here; a column beyond the prefix leaves it wholly blank.
  if (column >= 1 && column <= fileTrace.prefix.size()) fileTrace.prefix.at(column) = mark;
}

[[noreturn]] void reportFileError(std::int32_t code, std::string_view routine,
                                  std::string_view text,
                                  std::initializer_list<std::int32_t> items, bool damage) {
  const ErrorEntry* entry = entryOf(code);
  // 1. The items, label and value in table order.
  const auto valueAt = [&items](std::size_t k) {
    // Items the caller did not pass are reported as 0; items beyond the labels are dropped.
    return k < items.size() ? *(items.begin() + k) : 0;
  };
  std::size_t k = 0;
  if (entry != nullptr) {
    for (const std::string_view label : entry->labels) {
      if (label.empty()) break;
      services::ERRITM(label, valueAt(k++));
    }
  } else {
    for (const std::string_view label : kUnknownLabels) services::ERRITM(label, valueAt(k++));
  }
  // 2. The message.
  std::string message;
  if (entry == nullptr) {
    message = kUnknownMessage;
  } else if (code >= 19 && code <= 23) {
    // Only these codes use the caller's text; for the others it is ignored.
    message = namedFileMessage(entry->message, code, text);
  } else {
    message = entry->message;
  }
  // 3. The report ends the run. The codes of what a file holds (a pointer to a block or file
  // the group lacks, a record that cannot be read, a header or free-space record of another
  // group, platform or of impossible values, or a read-only mark where the group is opened to
  // write) are damage found in the file.
  if (damage || storedDataFault(code)) services::ABTDMG("FI", routine, CURRTN.fi.view(), message);
  // A write or close the disk refused: the caller's scope drops the problem, writing no more.
  if (code == static_cast<std::int32_t>(FileError::WriteFailed) ||
      code == static_cast<std::int32_t>(FileError::CloseFailed)) {
    services::ABTDSK("FI", routine, CURRTN.fi.view(), message);
  }
  services::ABTRPT("FI", routine, CURRTN.fi.view(), message);
}

}  // namespace

void FIERR(std::int32_t code, std::string_view routine, std::string_view text,
           std::initializer_list<std::int32_t> items) {
  reportFileError(code, routine, text, items, false);
}

// Forces the damage ending for whatever code is given, including those storedDataFault does not
// list.
void damagedFileError(FileError code, std::string_view routine,
                      std::initializer_list<std::int32_t> items) {
  reportFileError(static_cast<std::int32_t>(code), routine, " ", items, true);
}

void FIERR(FileError code, std::string_view routine, std::string_view text,
           std::initializer_list<std::int32_t> items) {
  FIERR(static_cast<std::int32_t>(code), routine, text, items);
}

// ---------------------------------------------------------------------------------------
// Trace
// ---------------------------------------------------------------------------------------

bool FITRCE(std::int32_t mode, std::int32_t& counter, std::string_view routine) {
  const auto enter = static_cast<std::int32_t>(TraceMode::Enter);
  const auto pass = static_cast<std::int32_t>(TraceMode::Pass);
  const auto leave = static_cast<std::int32_t>(TraceMode::Leave);
  const auto call = static_cast<std::int32_t>(TraceMode::Call);
  // The counter is the number of levels still to be traced. Enter takes one and Leave gives it
  // back at the end, while Call and the remaining modes do both within one call. With a counter of
  // 1, Enter lowers it to 0 and is traced, a Call inside sees -1 and is not, and Leave sees 0
  // again and is traced.
  if (mode != pass && mode != leave) counter -= 1;
  const bool active = counter >= 0;
  if (active) {
    if (mode == enter) {
      fileTrace.depth += 1;
      setColumn();
      FITRCF();
      writeTraceLine(levelLine("ENTER ", routine, "-->"));
    } else if (mode == leave) {
      // Built before the depth drops, so its arrow lines up with the one of the matching ENTER
      // line. There is a single slot for a held line.
      fileTrace.pending.assign(levelLine("LEAVE ", routine, "<--"));
      fileTrace.pendingFlag = 1;
      fileTrace.depth = std::max(fileTrace.depth - 1, 0);
      setColumn();
    } else if (mode == pass) {
      fileTrace.depth = std::max(fileTrace.depth, 1);
      setColumn();
    } else if (mode == call) {
      // Nothing is written for a call: the name and ">" go into the prefix and show up with the
      // next text FITRCA prints.
      markPrefix(' ');
      const std::string name = "CALL " + std::string(routine);
      std::copy_n(name.begin(), std::min(name.size(), fileTrace.prefix.size()),
                  fileTrace.prefix.data());
      const auto column = static_cast<std::size_t>(fileTrace.column);
      if (column >= 1 && column <= fileTrace.prefix.size()) fileTrace.prefix.at(column) = '>';
    } else {
      // Any other mode traces a routine as entry and exit in one go, at the current depth, which
      // stays unchanged.
      FITRCF();
      const std::string line = levelLine("ENTER ", routine, "-->");
      writeTraceLine(line);
      // "ENTER" and "LEAVE" are both five characters long, so swapping them keeps the columns.
      fileTrace.pending.assign("LEAVE" + line.substr(5));
      fileTrace.pendingFlag = 1;
    }
    // A call keeps the prefix it has just built; the other modes replace it with a bar at the
    // current column.
    if (mode != call) markPrefix('|');
  }
  if (mode != enter && mode != pass) counter += 1;
  return active;
}

void FITRCA() {
  // Blank text returns before the flush, so a held LEAVE line stays held.
  if (fileTrace.text.isBlank()) return;
  FITRCF();
  const auto column = static_cast<std::size_t>(std::max(fileTrace.column, 0));
  const std::string prefix(fileTrace.prefix.view().substr(0, column));
  writeTraceLine(prefix + "   " + std::string(fileTrace.text.view()));
}

void FITRCF() {
  if (fileTrace.pendingFlag == 0) return;
  writeTraceLine(fileTrace.pending.view());
  fileTrace.pendingFlag = 0;
}

// Resets the trace only when INIDAT hands back a nonzero first. The static key carries its state
// from one call to the next. The trace counters are not touched here.
void FITRIN() {
  static std::int32_t key = 0;
  std::int32_t first = 0;
  services::INIDAT(key, first);
  if (first == 0) return;
  fileTrace.text.blank();
  fileTrace.pending.blank();
  fileTrace.prefix.blank();
  fileTrace.work.blank();
  fileTrace.depth = 0;
  setColumn();
  fileTrace.pendingFlag = 0;
}

namespace file_internal {

bool traceCall(std::string_view routine, std::int32_t* second) {
  const auto call = static_cast<std::int32_t>(TraceMode::Call);
  bool active = FITRCE(call, fileTrace.general, routine);
  // FITRCE stands to the left of the "||" so that it runs for the second counter even when the
  // first was already active.
  if (second != nullptr) active = FITRCE(call, *second, routine) || active;
  return active;
}

void traceLabels(std::string_view heading, std::initializer_list<std::string_view> labels) {
  std::string text(heading);
  text.resize(6, ' ');
  for (const std::string_view label : labels) {
    const std::size_t length = std::min<std::size_t>(label.size(), 10);
    // Centres the label in ten dashes, an odd dash going to the left: "BLK NUM" has length 7, left
    // is 2, and the column reads "--BLK NUM-".
    const std::size_t left = (11 - length) / 2;
    std::string column(10, '-');
    column.replace(left, length, label.substr(0, length));
    text += column + " ";
  }
  fileTrace.text.assign(text);
  FITRCA();
}

void traceValues(std::initializer_list<std::int32_t> values) {
  std::string text(6, ' ');
  for (const std::int32_t value : values) {
    char field[16];
    // Ten digits and a blank match the 11 characters of a label column, and the six leading blanks
    // match the heading, so values stand under their labels. The longest value, with sign, needs
    // 13 bytes including the blank and the terminator.
    std::snprintf(field, sizeof field, "%10d ", value);
    text += field;
  }
  fileTrace.text.assign(text);
  FITRCA();
}

// Bypasses the error table and queues no items itself. It is declared noreturn, so it relies on
// ABTRPT not coming back.
void abortFiles(std::string_view routine, std::string_view message) {
  services::ABTRPT("FI", routine, CURRTN.fi.view(), message);
}

}  // namespace file_internal
}  // namespace storage
