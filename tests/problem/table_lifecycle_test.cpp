// The option, method-set and data-set tables through a whole open and close: written back
// and read again in a new run, released without a write, and refused when their key is
// absent.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "problem/problem.hpp"
#include "problem_test_support.hpp"
#include "services/services.hpp"

namespace {

using services::NOCORE;
using table_tests::TableDatabase;

// What the readers leave in the shared areas.
struct Loaded {
  problem::ControlOptions gcl;
  problem::DatabaseOptions gdb;
  services::DiagnosticOptions gdp;
  problem::PropertyOptions gpr;
  services::BasisOptions gsc;
  problem::TitleOptions gti;
  problem::ToleranceOptions gto;
  // GLOBAL is handed to its reader and writer as a plain word array with its length, so its copy
  // is an array of kGlobalWords rather than an options type.
  std::array<std::int32_t, problem::kGlobalWords> global{};
  services::UnitTables units;
  services::UnitCodeWords codes;
  std::int32_t setCount = 0;
  std::vector<std::int32_t> settings;
  std::vector<std::string> setNames;
  std::int32_t defaultSetLabels = 0;

  // Copies the shared areas by value, so the result outlives a later write-back, release or clear.
  // The settings and set names are fetched through THMISC and THIDX, so call this while the
  // method-set table is still held, after readTables and before writeBack or release.
  static Loaded take() {
    Loaded l;
    l.gcl = problem::GCLTAB;
    l.gdb = problem::GDBTAB;
    l.gdp = services::GDPOPT;
    l.gpr = problem::GPRTAB;
    l.gsc = services::GSCTAB;
    l.gti = problem::GTITAB;
    l.gto = problem::GTOTAB;
    l.global = problem::DBSESS.global;
    l.units = services::UOMTAB;
    l.codes = services::UOMCOD;
    l.setCount = problem::THCTL.setCount;
    // Offsets are counted from 1: word k of the sector lies at integerSector2 + k, so the pointer
    // itself addresses the word before the first.
    for (std::int32_t k = 1; k <= 20; ++k) {
      l.settings.push_back(storage::CORSTO[problem::THMISC.integerSector2 + k]);
    }
    // Entries are read by number, so the comparison also catches a changed order. Name and first
    // data word are joined into one string, which makes a failure show both.
    for (std::int32_t n = 1; n <= l.setCount; ++n) {
      services::FixedText<12> name;
      storage::DiskPointer block{};
      std::array<std::int32_t, 1> data{};
      std::int32_t status = 0;
      storage::FBINUM(1, problem::THIDX.index, n, name, block, data, status);
      l.setNames.push_back(name.str() + "/" + std::to_string(data[0]));
    }
    return l;
  }

  // Without this, a reader that skipped an area in the second run would go unnoticed, because the
  // values of the first run would still be there.
  static void clear() {
    problem::GCLTAB = {};
    problem::GDBTAB = {};
    services::GDPOPT = {};
    problem::GPRTAB = {};
    services::GSCTAB = {};
    problem::GTITAB = {};
    problem::GTOTAB = {};
    problem::DBSESS.global.fill(0);
    services::UOMTAB = {};
    services::UOMCOD = {};
    problem::THCTL.setCount = 0;
  }

  // Compares member by member with non-fatal checks, so one run reports every table that differs.
  void expectSame(const Loaded& o) const {
    EXPECT_EQ(gcl.integers, o.gcl.integers);
    EXPECT_EQ(gcl.reals, o.gcl.reals);
    EXPECT_EQ(gdb.integers, o.gdb.integers);
    EXPECT_EQ(gdp.words, o.gdp.words);
    EXPECT_EQ(gpr.text, o.gpr.text);
    EXPECT_EQ(gpr.integers, o.gpr.integers);
    EXPECT_EQ(gpr.reals, o.gpr.reals);
    EXPECT_EQ(gsc.integers, o.gsc.integers);
    EXPECT_EQ(gsc.reals, o.gsc.reals);
    EXPECT_EQ(gsc.text, o.gsc.text);
    EXPECT_EQ(gti.integers, o.gti.integers);
    EXPECT_EQ(gti.text, o.gti.text);
    EXPECT_EQ(gto.reals, o.gto.reals);
    EXPECT_EQ(global, o.global);
    EXPECT_EQ(units.factors, o.units.factors);
    EXPECT_EQ(units.offsets, o.units.offsets);
    EXPECT_EQ(units.unitWords, o.units.unitWords);
    EXPECT_EQ(units.setLabels, o.units.setLabels);
    EXPECT_EQ(units.secondLabelText, o.units.secondLabelText);
    EXPECT_EQ(units.settings, o.units.settings);
    EXPECT_EQ(units.settingReals, o.units.settingReals);
    EXPECT_EQ(codes.words, o.codes.words);
    EXPECT_EQ(setCount, o.setCount);
    EXPECT_EQ(settings, o.settings);
    EXPECT_EQ(setNames, o.setNames);
  }
};

class TableLifecycle : public TableDatabase {
 protected:
  // The base set-up fills the descriptions and master images that writeTables uses, so it has to
  // come first.
  void SetUp() override {
    TableDatabase::SetUp();
    writeTables();
  }

  // Group files are numbered from 1, hence the loop bounds. Whole contents are returned, so two
  // calls can be compared for any changed byte.
  std::vector<std::string> files() const {
    std::vector<std::string> contents;
    for (std::size_t k = 1; k <= plan.files.size(); ++k) {
      contents.push_back(
          testing_support::readFile(fixtures::groupFileName(plan, static_cast<std::int32_t>(k))));
    }
    return contents;
  }
};

TEST_F(TableLifecycle, WritersThenReadersGiveTheSameValues) {
  readTables();
  const Loaded first = Loaded::take();
  // The fixture defines three method sets. This check is fatal because the name comparison below
  // would prove little with a wrong count.
  ASSERT_EQ(first.setCount, 3);
  EXPECT_EQ(first.units.currentSet(), 3) << "the problem's current set";

  writeBack();
  // These are the keys of the problem master only; DM1 and VI are written to the support master.
  for (const char* key :
       {"DM2", "TH", "ZN", "GCL", "GDB", "GDP", "GPR", "GSC", "GTI", "GTO", "GLOBAL"}) {
    std::int32_t value = -1;
    storage::DiskPointer pointer{};
    storage::MBGET(kProblemLength, problemMaster, key, value, pointer);
    EXPECT_EQ(storage::dp(pointer, storage::dpword::kBlockType), 3) << key;
  }
  // The writers also give up the core they held, so the second read cannot pass by finding the old
  // indexes.
  EXPECT_EQ(problem::DBHNDL.dm1.labelIndex, NOCORE);
  EXPECT_EQ(problem::THIDX.index, NOCORE);
  EXPECT_EQ(problem::THIDX.paged, NOCORE);
  EXPECT_EQ(problem::DBHNDL.zn.index, NOCORE);

  startRun();
  Loaded::clear();
  readTables();
  Loaded::take().expectSame(first);
  // Set 3 was current, so asking for set 4 needs labels beyond those of the current set. Sets
  // count from 1 and the array from 0, hence element 3.
  problem::UOMLDS(4);
  EXPECT_EQ(services::UOMTAB.codeLabels.view(), description.units.codeLabels[3])
      << "the label index was written back whole";
  release();
}

TEST_F(TableLifecycle, ReleasesWriteNothing) {
  startRun();
  // The baseline is taken before the readers run, so a write made by reading would show up as well
  // as one made by releasing.
  const std::vector<std::string> before = files();
  readTables();
  // Changes in core that any write would carry to the files: a set loaded by the
  // method-set loader, another default set, new names in the indexes, other unit tables.
  problem::THCTL.blockLength = 30;
  // Real core is allocated here, so the release has an area to give back; the NOCORE check on
  // blockArea below depends on it.
  problem::THCTL.blockArea = storage::ICMGTI(problem::THCTL.blockLength, 1);
  // The fixture's default set is 2, so 3 is a real change.
  storage::CORSTO[problem::THMISC.integerSector2 + 6] = 3;
  for (const std::int32_t index : {problem::DBHNDL.vi.index, problem::DBHNDL.zn.index}) {
    std::array<std::int32_t, 11> data{};
    storage::DiskPointer none = storage::emptyDiskPointer();
    std::int32_t entry = 0;
    std::int32_t status = 0;
    storage::FBINAM(2, index, "ADDED", 0, entry, none, data, status);
  }
  services::UOMTAB.factors.fill(2.0F);
  services::UOMTAB.settings.fill(4);
  services::UOMCOD.words.fill(4);

  release();
  EXPECT_EQ(problem::THCTL.blockArea, NOCORE);
  EXPECT_EQ(problem::DBHNDL.dm1.labelIndex, NOCORE);
  EXPECT_FALSE(problem::DBHNDL.dm1.settings.held());
  EXPECT_EQ(problem::DBHNDL.vi.index, NOCORE);
  for (const problem::HeldBlock& block : problem::DBHNDL.dm2.blocks) EXPECT_FALSE(block.held());
  EXPECT_EQ(problem::THIDX.index, NOCORE);
  EXPECT_EQ(problem::THIDX.paged, NOCORE);
  EXPECT_FALSE(problem::THIDX.settings.held());
  EXPECT_EQ(problem::DBHNDL.zn.index, NOCORE);
  EXPECT_FALSE(problem::DBHNDL.zn.block.held());
  // The images stay as read.
  EXPECT_EQ(services::GDPOPT.diagnosticSwitch(services::kTimingSwitch), 5);

  // The group is closed, keeping its files, before they are read again, so a write that only
  // reached them at the close would also be caught.
  storage::FIDTCH(sequence, storage::kCloseKeep);
  sequence = 0;
  EXPECT_EQ(files(), before);
}

TEST_F(TableLifecycle, AbsentKeyIsNotAShortcutBlock) {
  // Both images have the fixture's sizes but no table is entered in them, so each reader looks up
  // a key that is not there.
  std::vector<std::int32_t> problemEmpty = masterImage(40, kProblemLength);
  std::vector<std::int32_t> supportEmpty = masterImage(18, kSupportLength);
  const std::vector<std::pair<std::string, std::function<void()>>> readers = {
      {"DM1", [&] { problem::DM1GET(kSupportLength, supportEmpty, 0); }},
      {"VI", [&] { problem::DBRVI(kSupportLength, supportEmpty, 0); }},
      {"DM2", [&] { problem::DM2GET(kProblemLength, problemEmpty, 0); }},
      {"TH", [&] { problem::DBRTH(kProblemLength, problemEmpty, 0); }},
      {"ZN", [&] { problem::PBDGET(kProblemLength, problemEmpty, 0); }},
      {"GCL", [&] { problem::DBRGCL(kProblemLength, problemEmpty); }},
      {"GDP", [&] { problem::DBRGDP(kProblemLength, problemEmpty); }},
      {"GTO", [&] { problem::DBRGTO(kProblemLength, problemEmpty); }},
      {"GLOBAL",
       [&] {
         problem::DBRGLB(kProblemLength, problemEmpty, problem::kGlobalWords,
                         problem::DBSESS.global);
       }},
  };
  // Each reader must stop by itself with the same message; the trace names the key whose reader
  // did not.
  for (const auto& [key, read] : readers) {
    SCOPED_TRACE(key);
    file_tests::expectAbort(read, "BLOCK IS NOT A SHORTCUT BLOCK", {"BLK TYP 0"});
  }
}

}  // namespace
