// File units: opening and closing the files of units and plain files, and the unit map of
// I/O unit numbers.
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/platform.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/current_routine.hpp"
#include "storage/file_internal.hpp"
#include "storage/files.hpp"

namespace storage {
namespace {

using file_internal::abortFiles;

constexpr char kFree = '0';
// FIUO draws numbers under this mark, and FIUC and FICLOS release only numbers that carry it.
constexpr char kLayerMark = '1';
constexpr char kSystem = '3';
constexpr std::string_view kScratchPrefix = "SCRATCH";

char& mapAt(std::int32_t number) { return fileLayer.unitMap.at(static_cast<std::size_t>(number)); }

}  // namespace

namespace file_internal {

// The caller passes its own error code, so a bad unit number is reported as that routine's
// failure. The three items fill the places of system code, I/O unit and file code; IMISS takes the
// last because there is no unit to read it from. FIERR does not return, so the table is indexed
// only with 1 to unitCount.
FileUnit& unitAt(std::int32_t unit, std::int32_t code, std::string_view routine) {
  if (unit < 1 || unit > fileLayer.unitCount) {
    FIERR(code, routine, " ", {EINVAL, unit, services::IMISS});
  }
  return fileLayer.units(static_cast<std::size_t>(unit));
}

}  // namespace file_internal

void FIUO(std::int32_t unit) {
  // Held by reference, so a number drawn below and the new state land in the unit table itself.
  FileUnit& u =
      file_internal::unitAt(unit, static_cast<std::int32_t>(FileError::OpenFailed), "FIUO");
  file_internal::traceCall("FIUO", &fileTrace.openClose);
  // 1. A unit without a number draws the lowest free one.
  if (u.ioUnit < 0) FIGETU(1, u.ioUnit, kLayerMark);
  // 2-3. Scratch, created when missing, or existing.
  const std::string_view name = u.name.trimmed();
  platform::DirectOpen how = platform::DirectOpen::Old;
  // The scratch test comes before the state, so a scratch name is opened as scratch even when its
  // unit is marked not created. The digit FIATCH appends does not matter: "SCRATCH1" still matches
  // on its first seven characters.
  if (name.substr(0, kScratchPrefix.size()) == kScratchPrefix) {
    how = platform::DirectOpen::Scratch;
  } else if (u.state == UnitFileState::NotCreated) {
    how = platform::DirectOpen::Unknown;
  }
  const auto recordBytes = static_cast<std::size_t>(u.recordSize) * platform::kWordBytes;
  const platform::DirectStatus status = platform::openDirect(u.ioUnit, name, how, recordBytes);
  // 4. The outcome.
  if (status.ok()) {
    u.state = UnitFileState::Open;
    return;
  }
  // A file the call found whole before this open (removed or locked since) is refused where
  // a scope refuses damage: the run goes on.
  const bool missing = status.result == platform::DirectResult::NotFound;
  // This has to come before the FIERR calls, which end the run.
  if (services::refusingDamage()) services::refuseUnopenedFile("FIUO", name, missing);
  if (missing) FIERR(FileError::FileNotFound, "FIUO", name);
  FIERR(FileError::OpenFailed, "FIUO", name, {status.code, u.ioUnit, u.fileCode});
}

void FIUC(std::int32_t unit, std::int32_t closeOption) {
  FileUnit& u =
      file_internal::unitAt(unit, static_cast<std::int32_t>(FileError::CloseFailed), "FIUC");
  file_internal::traceCall("FIUC", &fileTrace.openClose);
  // FIDTCH calls this for every unit of a sequence, so units that are closed or were never created
  // must pass through unchanged.
  if (u.state != UnitFileState::Open) return;
  const platform::DirectStatus status = platform::closeDirect(u.ioUnit, closeOption == kCloseKeep);
  if (!status.ok()) {
    FIERR(FileError::CloseFailed, "FIUC", u.name.view(), {status.code, u.ioUnit, u.fileCode});
  }
  // The release follows the close because it sets the unit's number to -1. The next FIUO therefore
  // draws a fresh number, even where the attach had given a fixed one.
  FIFRE2(1, u.ioUnit, kLayerMark);
  u.state = UnitFileState::Closed;
}

void FICLOS(std::int32_t& ioUnit, std::int32_t closeOption) {
  CURRTN.fi.assign("FICLOS");
  file_internal::traceCall("FICLOS", &fileTrace.openClose);
  if (ioUnit <= 0) return;
  const bool keep = closeOption == kCloseKeep;
  std::int32_t code = 0;
  if (platform::isDirectConnected(ioUnit)) {
    const platform::DirectStatus status = platform::closeDirect(ioUnit, keep);
    // Zero means success in the test below, so a failure that brings no code of its own is turned
    // into EIO.
    if (!status.ok()) code = status.code != 0 ? status.code : EIO;
  } else {
    // Cleared first so that an errno left by an earlier call is not reported as the cause of this
    // close.
    errno = 0;
    const platform::IoResult result = platform::closeUnit(ioUnit, keep);
    // Closing a number that holds no file is no fault.
    if (result != platform::IoResult::Ok && result != platform::IoResult::NotOpen) {
      code = errno != 0 ? errno : EIO;
    }
  }
  if (code != 0) {
    services::ERRITM("UNT NUM", ioUnit);
    services::ERRITM("ERR COD", code);
    // The disk refused the close (buffered lines lost): the caller's scope answers it.
    services::ABTDSK("FI", "FICLOS", CURRTN.fi.view(), "FORTRAN ERROR CLOSING FILE");
  }
  FIFRE2(1, ioUnit, kLayerMark);
}

void FIGETU(std::int32_t n, std::int32_t& first, char mark) {
  if (n < 1 || n > kMaxGroupFiles) {
    services::ERRITM("NUM UNTS", n);
    abortFiles("FIGETU", "BAD FILE UNIT GET REQUEST");
  }
  // The bound keeps the whole run inside the map: for n = 9 the last start tried is 92, which
  // covers 92 to 100.
  for (std::int32_t i = 1; i + n - 1 <= kMaxIoUnits; ++i) {
    bool free = true;
    for (std::int32_t j = i; j < i + n && free; ++j) free = mapAt(j) == kFree;
    if (!free) continue;
    // Marks are set only once the whole run has proved free, so rejected starts leave no trace in
    // the map.
    for (std::int32_t j = i; j < i + n; ++j) mapAt(j) = mark;
    first = i;
    return;
  }
  abortFiles("FIGETU", "INSUFFICIENT FILE UNITS AVAILABLE");
}

void FIRES2(std::int32_t first, std::int32_t last) {
  if (first < 1 || last > kMaxIoUnits) {
    services::ERRITM("1ST UNT", first);
    services::ERRITM("LST UNT", last);
    abortFiles("FIRES2", "BAD FILE UNIT RESERVE REQUEST");
  }
  for (std::int32_t i = first; i <= last; ++i) {
    char& c = mapAt(i);
    // Numbers already reserved are accepted, so reserving a range twice is harmless; one held
    // under another mark is an error.
    if (c == kFree) {
      c = kSystem;
    } else if (c != kSystem) {
      services::ERRITM("UNT", i);
      abortFiles("FIRES2", "FILE UNIT ALREADY IN USE");
    }
  }
}

void FIFRE2(std::int32_t n, std::int32_t& first, char mark) {
  // The upper limit on the start mirrors FIGETU: with n = 9 the highest accepted first is 92.
  if (n < 1 || n > kMaxGroupFiles || first < 1 || first > kMaxIoUnits - n + 1) {
    services::ERRITM("NUM UNT", n);
    services::ERRITM("1ST UNT", first);
    abortFiles("FIFRE2", "BAD FILE UNIT FREE REQUEST");
  }
  for (std::int32_t i = first; i < first + n; ++i) {
    char& c = mapAt(i);
    if (c == mark) {
      c = kFree;
      continue;
    }
    // The layer's own releases leave numbers that others marked as they are.
    if (mark == kLayerMark) continue;
    std::string_view message;
    if (c == kFree) {
      message = "FILE UNIT NOT IN USE";
    } else if (c == kLayerMark) {
      message = "FILE UNIT IN USE BY SYSTEM";
    } else if (c == kSystem) {
      message = "FILE UNIT RESERVED";
    } else {
      // Any other mark belongs to a different holder and is left in place without an error.
      continue;
    }
    services::ERRITM("UNT", i);
    abortFiles("FIFRE2", message);
  }
  // Set even when some numbers kept a foreign mark; FIUO reads a negative number as one still to
  // be drawn.
  first = -1;
}

}  // namespace storage
