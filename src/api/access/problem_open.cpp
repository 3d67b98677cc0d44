// The open, counts and close of a solved problem, and its identifier tables.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "api/access/access.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/database.hpp"
#include "problem/database_probe.hpp"
#include "problem/open_sequence.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/group_probe.hpp"
#include "storage/storage.hpp"

namespace api_access {
namespace {

constexpr std::size_t kNameLength = 200;
// The problem's files, and the longest name whose files' names fit in kNameLength characters.
constexpr std::array<std::string_view, 3> kProblemExtensions{".zn1", ".zn2", ".zn3"};
constexpr std::size_t kLongestName = kNameLength - kProblemExtensions[0].size();
// The longest directory of the side files.
constexpr std::size_t kDirectoryLength = 250;
constexpr std::int32_t kActive = 2;
constexpr std::int32_t kDataWords = 3;  // of an entry of a component-name index

// COPTRS words of the name slots of list 1 and list 2, and COHDR words of the lengths.
constexpr std::size_t kNameSlots1 = 13;
constexpr std::size_t kNameSlots2 = 85;
constexpr std::size_t kListLength1 = 4;
constexpr std::size_t kListLength2 = 5;

bool open = false;

void say(std::string_view line) { platform::writeLine(services::IOUNIT.output, line); }

// The widest line the open says, and the blanks that begin each further line of one.
constexpr std::size_t kLineWidth = 80;
constexpr std::string_view kNotFound = " FILE NOT FOUND: ";
constexpr std::string_view kUnreadable = " FILE CANNOT BE OPENED FOR READING: ";
constexpr std::size_t kContinuationIndent = 5;

// Says HEAD followed by TEXT (a file's name, a damage report), the text whole however long:
// a line longer than kLineWidth columns goes on in lines that begin with kContinuationIndent
// blanks, each broken after the last "/" or before the last blank within its width, or at the
// width.
void sayWhole(std::string_view head, std::string_view text) {
  std::string line(head);
  std::string_view rest = text;
  while (line.size() + rest.size() > kLineWidth && line.size() < kLineWidth) {
    const std::size_t room = kLineWidth - line.size();
    // After a "/", or before a blank (which then opens the next line's text, not lost as a
    // trailing blank of this one).
    std::size_t cut = rest.substr(0, room).find_last_of("/ ");
    if (cut == std::string_view::npos || cut == 0) {
      cut = room;
    } else if (rest[cut] == '/') {
      cut += 1;
    }
    line += rest.substr(0, cut);
    say(line);
    rest.remove_prefix(cut);
    line.assign(kContinuationIndent, ' ');
  }
  say(line + std::string(rest));
}

// An integer right-justified in five columns.
std::string i5(std::int32_t value) {
  std::string text = std::to_string(value);
  return text.size() >= 5 ? text : std::string(5 - text.size(), ' ') + text;
}

// Whether PAMISC built the tables of the problem open now.
bool tablesBuiltNow = false;

void clearTables() {
  PAIDTB = AccessTables{};
  tablesBuiltNow = false;
}

// Whether DIR2 names a directory that holds the message file and the support database, as
// regular files. What is missing is said in one line each, so that a caller's mistake in
// DIR2 is a status, like one in NAME, and not the open's abort report.
bool sideFilesPresent(std::string_view dir2) {
  const std::string_view directory = services::trimRight(dir2);
  if (directory.size() > kDirectoryLength) {
    sayWhole(" DIRECTORY NAME LONGER THAN " + std::to_string(kDirectoryLength) + " CHARACTERS: ",
             directory);
    return false;
  }
  const methods::SideFiles files = methods::sideFiles(dir2);
  const std::filesystem::path path = platform::hostFileName(files.messageFile);
  std::error_code error;
  if (!std::filesystem::is_directory(path.parent_path(), error)) {
    sayWhole(" DIRECTORY NOT FOUND: ", path.parent_path().string());
    return false;
  }
  bool present = true;
  for (const std::string& file : {files.messageFile, files.supportDatabase}) {
    if (!std::filesystem::is_regular_file(platform::hostFileName(file), error)) {
      sayWhole(kNotFound, file);
      present = false;
    }
  }
  return present;
}

// Whether the problem database PROBLEMBASE (without its file digit), the message file and the
// support database of DIR2 open for reading and each database holds its master block and the
// records its blocks use; what does not is said in one line. The open itself would end the
// process on them (or a later call, reading a record past a file's end): a file this process
// may not read, a problem another process is still writing, or a file cut short.
bool filesUsable(const std::string& problemBase, std::string_view dir2) {
  const methods::SideFiles files = methods::sideFiles(dir2);
  const std::string& support = files.supportDatabase;
  const auto usable = [](const storage::GroupProbe& probe) {
    if (probe.state == storage::GroupProbeState::Usable) return true;
    switch (probe.state) {
      case storage::GroupProbeState::Unreadable:
        sayWhole(kUnreadable, probe.file);
        break;
      case storage::GroupProbeState::CutShort:
        sayWhole(" DATABASE FILE CUT SHORT: ", probe.file);
        break;
      default:
        sayWhole(" DATABASE HAS NO MASTER BLOCK: ", probe.file);
        break;
    }
    return false;
  };
  bool ok = true;
  if (!std::ifstream(platform::hostFileName(files.messageFile))) {
    sayWhole(kUnreadable, files.messageFile);
    ok = false;
  }
  ok = usable(problem::probeSupportDatabase(support.substr(0, support.size() - 1))) && ok;
  ok = usable(problem::probeProblemDatabase(problemBase)) && ok;
  return ok;
}

// How many of the problem files of NAME are regular files.
int problemFilesFound(const std::string& name) {
  int found = 0;
  for (const std::string_view extension : kProblemExtensions) {
    std::error_code error;
    const std::string path = platform::hostFileName(name + std::string(extension));
    if (std::filesystem::is_regular_file(path, error)) ++found;
  }
  return found;
}

// The name the problem's files are looked up under, from the caller's NAME: NAME without its
// leading and trailing blanks (a blank-padded name of fixed length), as given, when its three
// files are there; else NAME without any blank, as hosts that pass "MY PROB" for MYPROB.zn1
// rely on. A name longer than kLongestName is no candidate. Where no candidate has all three
// files, the one that has more of them (the name as given of two alike) is returned, for its
// missing files to be named. Empty when no candidate fits: the name is too long.
std::string problemNameOf(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  const std::string given(first == std::string_view::npos
                              ? std::string_view()
                              : services::trimRight(name.substr(first)));
  std::string joined(given);
  services::NOBLNK(joined);
  joined.resize(services::trimRight(joined).size());

  std::string chosen;
  bool fits = false;
  int mostFound = -1;
  for (const std::string& candidate : {given, joined}) {
    if (candidate.size() > kLongestName) continue;
    fits = true;
    const int found = problemFilesFound(candidate);
    if (found == static_cast<int>(kProblemExtensions.size())) return candidate;
    if (found > mostFound) {
      mostFound = found;
      chosen = candidate;
    }
  }
  return fits ? chosen : std::string();
}

services::FixedText<16> componentName(std::int32_t index, std::int32_t slot) {
  services::FixedText<16> name;
  if (slot <= 0 || index == services::NOCORE) return name;
  services::FixedText<16> stored;
  storage::DiskPointer pointer{};
  std::array<std::int32_t, kDataWords> data{};
  std::int32_t status = 0;
  storage::FBINUM(1, index, slot, stored, pointer, data, status);
  if (status == 0 && data[0] == kActive) name = stored;
  return name;
}

// The solution flag and the counts of the open problem.
void countProblem(std::int32_t& solved, std::int32_t& nstrm, std::int32_t& ncomp,
                  std::int32_t& nunit) {
  solved = problem::OLDCAS.integers[4];
  // The numbers of index entries are counted once: each count walks its whole index.
  const std::int32_t streamEntries = problem::ISRNOS();
  for (std::int32_t s = 1; s <= streamEntries; ++s) {
    if (problem::ISRSTA(s) == kActive) ++nstrm;
  }
  ncomp = problem::COHDR(problem::cohdr::kComponents);
  const std::int32_t unitEntries = problem::IUNNOU();
  for (std::int32_t u = 1; u <= unitEntries; ++u) {
    if (problem::IUNSTA(u) == kActive) ++nunit;
  }
}

void buildTables(std::int32_t& ncomp, std::int32_t& nstrm, std::int32_t& nunit,
                 std::int32_t& ierr);

}  // namespace

AccessTables PAIDTB;

bool problemOpen() { return open; }

void PAOPEN(std::string_view name, std::string_view dir2, std::int32_t& iout, std::int32_t& ierr) {
  ierr = kOk;
  // A problem still open is closed as PACLOS would close it: nothing of it is lost.
  if (open) PACLOS();
  clearTables();

  // The problem's files are looked up under NAME as given (a directory "My Plants"), then
  // without its blanks; a name that leaves no room for its extension in kNameLength
  // characters is refused as too long rather than looked up cut.
  const std::string problemName = problemNameOf(name);
  if (problemName.empty() && !services::isBlank(name)) {
    const std::size_t first = name.find_first_not_of(' ');
    sayWhole(" FILE NAME LONGER THAN " + std::to_string(kLongestName) + " CHARACTERS: ",
             services::trimRight(name.substr(first)));
    ierr = kFileMissing;
    return;
  }
  bool found = true;
  for (const std::string_view extension : kProblemExtensions) {
    const std::string path = problemName + std::string(extension);
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::hostFileName(path), error)) {
      sayWhole(kNotFound, path);
      found = false;
    }
  }
  if (!found || !sideFilesPresent(dir2) || !filesUsable(problemName + ".zn", dir2)) {
    ierr = kFileMissing;
    return;
  }
  // What the probe cannot see (a block or record that is not what its pointer names, a table
  // of impossible counts) is found by the open's own reads: the problem is refused then, its
  // line naming the file whose record was read last, where the damage was found.
  const std::int32_t iout0 = iout;
  try {
    const services::RefuseDamage refuse;
    methods::PAINIT(problemName, dir2, iout, 0);
  } catch (const services::DamagedData& damage) {
    const std::string file(storage::lastTransferredFile());
    dropDamagedProblem(damage, file);
    iout = iout0;
    ierr = kFileMissing;
    return;
  }
  open = true;
}

void DBMISC(std::int32_t& solved, std::int32_t& nstrm, std::int32_t& ncomp, std::int32_t& nunit) {
  solved = 0;
  nstrm = 0;
  ncomp = 0;
  nunit = 0;
  if (!open) return;
  try {
    const services::RefuseDamage refuse;
    countProblem(solved, nstrm, ncomp, nunit);
  } catch (const services::DamagedData& damage) {
    dropDamagedProblem(damage);
    solved = 0;
    nstrm = 0;
    ncomp = 0;
    nunit = 0;
  }
}

void PAMISC(std::int32_t& ncomp, std::int32_t& nstrm, std::int32_t& nunit, std::int32_t& ierr) {
  ncomp = 0;
  nstrm = 0;
  nunit = 0;
  if (!open) {
    say(" NO PROBLEM IS OPEN");
    ierr = kNotOpen;
    return;
  }
  // A damaged index or table found while the tables are built closes the problem unwritten.
  try {
    const services::RefuseDamage refuse;
    buildTables(ncomp, nstrm, nunit, ierr);
  } catch (const services::DamagedData& damage) {
    dropDamagedProblem(damage);
    ncomp = 0;
    nstrm = 0;
    nunit = 0;
    ierr = kNotOpen;
  }
}

namespace {

void buildTables(std::int32_t& ncomp, std::int32_t& nstrm, std::int32_t& nunit,
                 std::int32_t& ierr) {
  // 1-2. The counts and the solution.
  std::int32_t solved = 0;
  countProblem(solved, nstrm, ncomp, nunit);
  ierr = kOk;
  if (solved == 0) {
    say(" SOLUTION NOT REACHED ");
    ierr = kNotSolved;
  }
  // 3-4. Counts beyond the tables: reported, and nothing built.
  bool over = false;
  const auto limit = [&](std::string_view what, std::int32_t count, std::int32_t most) {
    if (count <= most) return;
    say(" NUMBER OF " + std::string(what) + " " + i5(count) + " EXCEEDS MAXIMUM " + i5(most));
    over = true;
  };
  limit("COMPONENTS", ncomp, kMaxComponents);
  limit("STREAMS", nstrm, kMaxStreams);
  limit("UNITS", nunit, kMaxUnits);
  if (over) {
    say(" FATAL ERROR - EXECUTION STOPED !!!");
    ierr = kOverLimit;
    return;
  }

  // 5. The counts.
  clearTables();
  tablesBuiltNow = true;
  PAIDTB.ncomp = ncomp;
  PAIDTB.nstrm = nstrm;
  PAIDTB.nunit = nunit;
  // 6. Component numbers to stored positions.
  for (std::int32_t j = 1; j <= ncomp; ++j) {
    std::int32_t list = 0;
    std::int32_t pos = 0;
    problem::CODLST(j, list, pos);
    PAIDTB.componentPosition(static_cast<std::size_t>(j)) = pos;
  }
  // 7. Component identifiers by component number, from list 1.
  for (std::int32_t i = 1; i <= ncomp; ++i) {
    std::int32_t k = 0;
    problem::SLTIDX(i, 1, k);
    if (k < 1 || k > kMaxComponents) continue;
    PAIDTB.componentId(static_cast<std::size_t>(k)) = PACNAM(1, i);
  }
  // 8. The named streams, in stream-index order, as many as the tables hold.
  std::int32_t n = 0;
  const std::int32_t streamEntries = problem::ISRNOS();
  for (std::int32_t s = 1; s <= streamEntries && n < kMaxStreams; ++s) {
    const services::FixedText<12> id = problem::ISRID(s);
    if (id.trimmed().empty()) continue;
    ++n;
    PAIDTB.streamSlot(static_cast<std::size_t>(n)) = s;
    PAIDTB.streamId(static_cast<std::size_t>(n)) = id;
  }
  if (n < nstrm) {
    nstrm = n;
    PAIDTB.nstrm = n;
  }
  // 9. The active units.
  std::int32_t m = 0;
  const std::int32_t unitEntries = problem::IUNNOU();
  for (std::int32_t u = 1; u <= unitEntries && m < kMaxUnits; ++u) {
    if (problem::IUNSTA(u) != kActive) continue;
    ++m;
    PAIDTB.unitId(static_cast<std::size_t>(m)) = problem::UNITID(u);
  }
}

}  // namespace

void PACLOS() {
  if (!open) return;
  // The write-back reads what it writes over and where it writes (the free-space record's
  // runs, the blocks' stored pointers): damage met there drops the problem with the damage
  // line, nothing more written.
  try {
    const services::RefuseDamage refuse;
    methods::PAEND();
  } catch (const services::DamagedData& damage) {
    dropDamagedProblem(damage);
    return;
  }
  open = false;
  clearTables();
}

bool tablesBuilt() { return open && tablesBuiltNow; }

namespace {

void dropProblem() {
  open = false;
  clearTables();
  problem::clearCaseTables();
  problem::RUNINI();
  problem::DBRSET();
}

}  // namespace

void dropFailedProblem(std::string_view line) {
  say(line);
  // A drop that fails too leaves the problem forgotten: the next open starts anew.
  try {
    dropProblem();
  } catch (...) {
    forgetProblem();
  }
}

void dropDamagedProblem(const services::DamagedData& damage, std::string_view file) {
  dropProblem();
  // A file gone or locked since the call found it is said as the open's check says it.
  if (!damage.unopenedFile.empty()) {
    sayWhole(damage.fileMissing ? kNotFound : kUnreadable, damage.unopenedFile);
    return;
  }
  std::string where = damage.routine.empty() ? "" : " (" + damage.routine + ")";
  if (!file.empty()) where += ": " + std::string(file);
  if (damage.diskFailure) {
    sayWhole(" FILE CANNOT BE WRITTEN: ", damage.message + where);
    return;
  }
  sayWhole(" DATABASE DAMAGED: ", damage.message + where);
}

void forgetProblem() {
  open = false;
  clearTables();
}

services::FixedText<16> PACNAM(std::int32_t list, std::int32_t i) {
  services::FixedText<16> name;
  if (list != 1 && list != 2) return name;
  const std::int32_t count = problem::COHDR(list == 1 ? kListLength1 : kListLength2);
  const std::int32_t slots = problem::COPTRS.words(list == 1 ? kNameSlots1 : kNameSlots2);
  if (i < 1 || i > count || slots == services::NOCORE) return name;
  const std::int32_t slot = storage::CORSTO[slots + i];
  return list == 1 ? PACNM1(slot) : PACNM2(slot);
}

services::FixedText<16> PACNM1(std::int32_t slot) {
  return componentName(problem::DBGLOB.co.list1, slot);
}

services::FixedText<16> PACNM2(std::int32_t slot) {
  return componentName(problem::DBGLOB.co.list2, slot);
}

}  // namespace api_access
