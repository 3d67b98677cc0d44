// Helpers of the problem-layer tests: started problems over built case, table, flowsheet and stream
// fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/block_builders.hpp"
#include "fixtures/problem_builder.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "storage/storage_test_support.hpp"
#include "support/test_support.hpp"

// A problem database of cases for the case tests: a started storage run over a problem file
// group, the fixture's cases written into a problem master image, and the case index opened
// as the database open leaves it.
namespace case_tests {

inline constexpr problem::IndexShape kCaseIndex{6, 12, 0, 20, 2};

class CaseDatabase : public block_tests::BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    for (const char* name : {"METHANE", "ETHANE", "PROPANE"}) {
      fixtures::ComponentSpec component;
      component.name = name;
      description.components.push_back(component);
    }
    description.cases = {{"BASECASE", 1}, {"SECOND", 0}};
    fixtures::writeCases(master, description);
    problem::DBSESS.mode = problem::kReadWrite;
    problem::DBSESS.caseName.blank();
    openCaseIndex();
  }

  std::int32_t masterLength() const { return static_cast<std::int32_t>(master.size()); }

  // The case index opened from the CASE table, as the database open does.
  void openCaseIndex() {
    problem::readShortcut(masterLength(), master, "CASE", problem::DBSESS.caseTable);
    problem::openIndex(problem::DBSESS.caseIndex, kCaseIndex,
                       problem::DBSESS.caseTable.pointerAt(1));
  }

  // What the close and the next open do around the cases: the case index and the CASE
  // table written back, a new storage run, the case index opened again.
  void reopen() {
    problem::closeIndex(problem::DBSESS.caseIndex, problem::DBSESS.caseTable.pointerAt(1));
    problem::writeShortcut(masterLength(), master, "CASE", problem::DBSESS.caseTable);
    startRun();
    openCaseIndex();
  }

  // Loads case NAME with OPT and expects it to be found.
  void load(std::string_view name, std::int32_t opt = 0) {
    std::int32_t status = -1;
    problem::DBCSEL(name, opt, status);
    ASSERT_EQ(status, 0) << name;
  }

  // The master-block pointer of case NAME in the case index.
  storage::DiskPointer caseMasterPointer(std::string_view name) {
    std::int32_t entry = 0;
    std::int32_t status = 0;
    storage::DiskPointer pointer = storage::emptyDiskPointer();
    storage::FBINAM(1, problem::DBSESS.caseIndex, name, 1, entry, pointer, {}, status);
    EXPECT_EQ(status, 0) << name;
    return pointer;
  }

  // Case NAME's master block as it is on disk.
  std::vector<std::int32_t> storedCaseMaster(std::string_view name) {
    std::vector<std::int32_t> image(problem::kProblemMasterWords);
    std::int32_t status = 0;
    storage::SBRDA(problem::kProblemMasterWords, image, caseMasterPointer(name), status);
    return image;
  }

  // The bytes of the group's files.
  std::vector<std::string> fileBytes() const {
    std::vector<std::string> files;
    for (std::int32_t k = 1; k <= static_cast<std::int32_t>(plan.files.size()); ++k) {
      files.push_back(testing_support::readFile(fixtures::groupFileName(plan, k)));
    }
    return files;
  }

  fixtures::ProblemDescription description;
  std::vector<std::int32_t> master = fixtures::emptyMasterBlock(40);
};

}  // namespace case_tests

// Databases of option, method-set and data-set tables for the table tests: a started storage
// run over one output group, the fixture writers' tables entered in a problem master image
// (500 words) and a support master image (250 words), and the readers, writers and releases
// run over them as the database open and close run them.
namespace table_tests {

// Word K (from 1) of integer sector S of a held sub-block.
inline std::int32_t heldWord(const problem::HeldBlock& block, std::int32_t s, std::int32_t k) {
  storage::SBSETC(block.length, block.core);
  return storage::CORSTO[storage::SBCUR.pointer(storage::SectorKind::Integer, s) + k];
}

class TableDatabase : public block_tests::BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    description.title = "DEPROPANISER STUDY";
    description.methodSets = {fixtures::equationOfStateSet("PR-SET", 102),
                              fixtures::equationOfStateSet("SRK-SET", 101),
                              fixtures::equationOfStateSet("PR-SECOND", 102)};
    description.defaultMethodSet = 2;
    description.gdp[126] = 5;  // diagnostic switch 27, the timing switch
    description.gdp[5] = 17;   // word 6, a word no routine reads
    for (std::size_t k = 0; k < description.gclIntegers.size(); ++k) {
      description.gclIntegers[k] = static_cast<std::int32_t>(100 + k);
    }
    description.gclReals = {310.9, 2.5};
    description.currentUnitSet = 3;
    problemDescription = description;
  }

  static std::vector<std::int32_t> masterImage(std::int32_t capacity, std::int32_t words) {
    std::vector<std::int32_t> image = fixtures::emptyMasterBlock(capacity);
    image.resize(static_cast<std::size_t>(words), 0);
    return image;
  }

  // The fixture writers: the support tables from DESCRIPTION, the problem's from
  // PROBLEMDESCRIPTION.
  void writeTables() {
    fixtures::writeSupportTables(supportMaster, description);
    fixtures::writeOptionTables(problemMaster, problemDescription);
    fixtures::writeMethodSetTable(problemMaster, problemDescription);
    fixtures::writeProblemDataSets(problemMaster, problemDescription);
  }

  // The readers in the order of the opens: the support database, then DM2, TH, ZN, the
  // option tables and GLOBAL.
  void readTables() {
    problem::DM1GET(kSupportLength, supportMaster, 0);
    problem::DBRVI(kSupportLength, supportMaster, 0);
    problem::DM2GET(kProblemLength, problemMaster, 0);
    problem::DBRTH(kProblemLength, problemMaster, 0);
    problem::PBDGET(kProblemLength, problemMaster, 0);
    readOptionTables();
  }

  void readOptionTables() {
    problem::DBRGCL(kProblemLength, problemMaster);
    problem::DBRGDB(kProblemLength, problemMaster);
    problem::DBRGDP(kProblemLength, problemMaster);
    problem::DBRGPR(kProblemLength, problemMaster);
    problem::DBRGSC(kProblemLength, problemMaster);
    problem::DBRGTI(kProblemLength, problemMaster);
    problem::DBRGTO(kProblemLength, problemMaster);
    problem::DBRGLB(kProblemLength, problemMaster, problem::kGlobalWords, problem::DBSESS.global);
  }

  void writeOptionTables() {
    problem::DBWGCL(kProblemLength, problemMaster);
    problem::DBWGDB(kProblemLength, problemMaster);
    problem::DBWGDP(kProblemLength, problemMaster);
    problem::DBWGPR(kProblemLength, problemMaster);
    problem::DBWGSC(kProblemLength, problemMaster);
    problem::DBWGTI(kProblemLength, problemMaster);
    problem::DBWGTO(kProblemLength, problemMaster);
    problem::DBWGLB(kProblemLength, problemMaster, problem::kGlobalWords, problem::DBSESS.global);
  }

  // The writers of a read-write close of both databases.
  void writeBack() {
    problem::DM1PUT(kSupportLength, supportMaster);
    problem::DBWVI(kSupportLength, supportMaster);
    problem::DM2PUT(kProblemLength, problemMaster);
    problem::DBWTH(kProblemLength, problemMaster);
    problem::PBDPUT(kProblemLength, problemMaster);
    writeOptionTables();
  }

  // The releases of a read-only close.
  void release() {
    problem::DM1FRE();
    problem::DBXVI();
    problem::DM2FRE();
    problem::DBXTH();
    problem::PBDFRE();
  }

  // Empties pointer K of the NPTR pointers of the table under KEY: its shortcut is written
  // anew and entered again.
  void emptyTablePointer(std::vector<std::int32_t>& master, std::string_view key, std::int32_t nptr,
                         std::int32_t k) {
    const auto len = static_cast<std::int32_t>(master.size());
    std::int32_t value = 0;
    storage::DiskPointer pointer{};
    storage::MBGET(len, master, key, value, pointer);
    std::vector<storage::DiskPointer> pointers(static_cast<std::size_t>(nptr),
                                               storage::emptyDiskPointer());
    std::int32_t status = 0;
    storage::FBSHRT(1, pointer, 0, {}, 0, {}, nptr, pointers, 0, {}, status);
    pointers[static_cast<std::size_t>(k - 1)] = storage::emptyDiskPointer();
    storage::DiskPointer fresh = storage::emptyDiskPointer();
    storage::FBSHRT(2, fresh, 0, {}, 0, {}, nptr, pointers, 0, {}, status);
    storage::MBPUT(len, master, key, value, fresh);
  }

  static constexpr std::int32_t kProblemLength = problem::kProblemMasterWords;
  static constexpr std::int32_t kSupportLength = problem::kSupportMasterWords;

  fixtures::ProblemDescription description;
  fixtures::ProblemDescription problemDescription;
  std::vector<std::int32_t> problemMaster = masterImage(40, kProblemLength);
  std::vector<std::int32_t> supportMaster = masterImage(18, kSupportLength);
};

}  // namespace table_tests

// A fixture problem with a flowsheet, built in a directory of its own and opened as a run
// opens it (support database, problem database, the recorded case), with the message file
// attached so that numbered aborts show their texts; and the readers of what a set-up or an
// abort left.
namespace flowsheet_tests {

inline constexpr std::int32_t kKeep = 3;
inline constexpr std::int32_t kMessageUnit = 90;

// A unit with a data block of every sector kind: two disk-pointer entries, one VAT entry,
// 23 system sectors (sector k of k words), integer sectors of 3, 0 and 5 words, one single,
// real sectors of 4 and 2 reals, one double sector. Element j of sector k of any kind holds
// 100 k + j (reals: 100 k + j + 0.5).
inline fixtures::BlockSpec richBlock() {
  fixtures::BlockSpec block;
  block.pointerEntries = 2;
  block.vatEntries = 1;
  const auto ints = [](std::int32_t k, std::int32_t n) {
    std::vector<std::int32_t> v;
    for (std::int32_t j = 1; j <= n; ++j) v.push_back(100 * k + j);
    return v;
  };
  const auto reals = [](std::int32_t k, std::int32_t n) {
    std::vector<double> v;
    for (std::int32_t j = 1; j <= n; ++j) v.push_back(100 * k + j + 0.5);
    return v;
  };
  for (std::int32_t k = 1; k <= 23; ++k) block.system.push_back(ints(k, k));
  block.integers = {ints(1, 3), ints(2, 0), ints(3, 5)};
  block.singles = {{101.5f, 102.5f}};
  block.reals = {reals(1, 4), reals(2, 2)};
  block.doubles = {reals(1, 3)};
  return block;
}

// A small data block: one integer sector of two words and one real.
inline fixtures::BlockSpec smallBlock() {
  fixtures::BlockSpec block;
  block.integers = {{7, 8}};
  block.reals = {{9.5}};
  return block;
}

inline fixtures::UnitSpec unit(const std::string& id, std::int32_t type, const std::string& text,
                               std::int32_t status = 3) {
  fixtures::UnitSpec u;
  u.identifier = id;
  u.type = type;
  u.text = text;
  u.status = status;
  u.record = fixtures::unitRecord({type * 10, 2, 3});
  return u;
}

class FlowsheetTest : public ::testing::Test {
 protected:
  ~FlowsheetTest() override {
    if (open_) {
      try {
        close();
      } catch (const platform::RunStopped&) {
      }
    }
    platform::closeUnit(kMessageUnit, true);
  }

  // Builds the problem of FLOWSHEET with two components and opens it.
  void build(const fixtures::FlowsheetSpec& flowsheet) {
    description.components = {fixtures::publishedComponent("METHANE"),
                              fixtures::publishedComponent("ETHANE")};
    description.methodSets = {fixtures::equationOfStateSet("PR", 102)};
    description.flowsheet = flowsheet;
    built = fixtures::buildProblem(dir.path(), description);
    open();
  }

  void open() {
    services::ERINIT();
    problem::DBSOPN(-1, built.supportBase.string(), 0, problem::kReadOnly);
    problem::DBOPEN(-1, built.problemBase.string(), 0, problem::kReadWrite);
    problem::DBCASE();
    problem::clearUnitIdentifiers();
    open_ = true;
  }

  void close() {
    open_ = false;
    problem::DBCLOS(kKeep);
    problem::DBSCLS(kKeep);
  }

  // Closes, starts a new storage run and opens again: what a later run finds on disk.
  void reopen() {
    close();
    storage::FIINIT();
    storage::CMINIT(0, 0, 0);
    storage::SBINIT();
    open();
  }

  // The abort report of CALL (exit status 15).
  file_tests::Abort abortOf(const std::function<void()>& call) { return file_tests::abortOf(call); }

  // Attaches the problem's message file to a new message state, searched from its start.
  void attachMessages() {
    if (!messageOpen_) {
      const auto path = built.directory / "veltra.err";
      EXPECT_EQ(platform::openSequential(kMessageUnit, path.string(), platform::FileStatus::Old,
                                         platform::FileAccess::Read),
                platform::IoResult::Ok);
      messageOpen_ = true;
    }
    services::ERINIT();
    platform::rewindUnit(kMessageUnit);
    services::ERSETO("FILE", kMessageUnit);
  }

  // The lines of the last numbered message joined, without their level prefixes.
  static std::string shownMessage() {
    std::string shown;
    for (int k = 1; k <= services::MSGTXT.lineCount; ++k) {
      const std::string_view line = services::MSGTXT.lines(static_cast<std::size_t>(k)).view();
      shown += std::string(services::trimRight(line.substr(15)));
      shown += ' ';
    }
    return shown;
  }

  // The text of the numbered abort of CALL.
  std::string messageAbortOf(const std::function<void()>& call) {
    attachMessages();
    try {
      call();
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.status, 15);
      EXPECT_EQ(services::MSGTXT.lines(1).view().substr(0, 15), "*** ABORT ***  ");
      return shownMessage();
    }
    ADD_FAILURE() << "no abort";
    return {};
  }

  // The lock level and write flag of the slot that holds entity N in slot control SLOTS.
  struct SlotMarks {
    std::int32_t slot = 0;
    std::int32_t lock = -1;
    std::int32_t write = -1;
  };
  static SlotMarks marksOf(std::int32_t slots, std::int32_t n) {
    SlotMarks marks;
    std::int32_t p = 0;
    storage::SCLOC(n, slots, marks.slot, p);
    if (marks.slot == 0) return marks;
    std::int32_t ent = 0, len = 0, core = 0, hier = 0;
    storage::SCGET(slots, marks.slot, ent, len, core, marks.lock, marks.write, hier);
    return marks;
  }

  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  fixtures::ProblemDescription description;
  fixtures::BuiltProblem built;

 private:
  bool open_ = false;
  bool messageOpen_ = false;
};

}  // namespace flowsheet_tests

// A loaded case for the stream tests: the case tables of a problem of NCSTRM components read
// as the case load reads them (the stream index, the main slot control of 30 slots and the 31
// record-type slot controls), with a component header whose range 1 holds every component.
namespace stream_tests {

namespace m = problem::srmain;

class StreamCase : public case_tests::CaseDatabase {
 protected:
  void SetUp() override {
    CaseDatabase::SetUp();
    header(3);
    problem::SRLAYT = {};
    problem::SRRECL = {};
    problem::DRVSW = {};
    problem::SRPSET = {};
    problem::ENTCUR = {};
    problem::THCTL.idecnt = 0;
    load("BASECASE");
  }

  // A component header of N components: range 1 all of them, ranges 2 to 6 empty, no
  // solids, no special components.
  static void header(std::int32_t n) {
    using namespace problem::cohdr;
    problem::COHDR = {};
    problem::COHDR(kComponents) = n;
    problem::COHDR(kAuxiliaryCount) = n;
    problem::COHDR(kStreamComponents) = n;
    for (std::size_t r = 1; r <= 6; ++r) {
      ranges(r, r == 1 ? 1 : n + 1, n);
    }
  }

  // Component range R (1-6) from FIRST to LAST.
  static void ranges(std::size_t r, std::int32_t first, std::int32_t last) {
    problem::COHDR(problem::cohdr::kFirstOfRange + r) = first;
    problem::COHDR(problem::cohdr::kLastOfRange + r) = last;
  }

  // Creates stream NAME of KIND and returns its number; it is then the working stream.
  static std::int32_t create(const std::string& name, std::int32_t kind = 2) {
    std::int32_t n = 0;
    std::int32_t istat = -1;
    problem::SRCREA(kind, name, n, istat);
    EXPECT_EQ(istat, 0) << name;
    return n;
  }

  static problem::MainRecord working() { return problem::MainRecord(problem::SRPSET.set2); }
  static problem::MainRecord reading() { return problem::MainRecord(problem::SRPSET.set1); }

  static void setVector(std::int32_t v, const std::vector<double>& values) {
    problem::MainRecord record = working();
    for (std::size_t i = 0; i < values.size(); ++i) {
      record.setVector(v, static_cast<std::int32_t>(i) + 1, values[i]);
    }
  }

  static std::vector<double> vectorOf(const problem::MainRecord& record, std::int32_t v,
                                      std::int32_t count) {
    std::vector<double> values;
    for (std::int32_t i = 1; i <= count; ++i) values.push_back(record.vector(v, i));
    return values;
  }

  // The lock level and write flag of the main slot that holds stream N (-1, -1 when none).
  static std::pair<std::int32_t, std::int32_t> slotState(std::int32_t n) {
    std::int32_t slot = 0;
    std::int32_t p = 0;
    storage::SCLOC(n, problem::SLOTC2.sr.mainSlots, slot, p);
    if (slot == 0) return {-1, -1};
    std::int32_t ent = 0, len = 0, core = 0, lock = 0, write = 0, hier = 0;
    storage::SCGET(problem::SLOTC2.sr.mainSlots, slot, ent, len, core, lock, write, hier);
    return {lock, write};
  }

  // The disk pointer of stream N's index entry.
  static storage::DiskPointer entryPointer(std::int32_t n) {
    std::array<char, 12> name{};
    storage::DiskPointer pointer{};
    std::array<std::int32_t, 1> data{};
    std::int32_t status = 0;
    storage::FBINUM(1, problem::SLOTC2.sr.index, n, name, pointer, data, status);
    return pointer;
  }
};

}  // namespace stream_tests
