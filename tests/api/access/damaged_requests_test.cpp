// Damage that only a data request meets: a stream's or unit's record whose stored pointer leads
// past its file, to another block, or claims a length no store holds. The open reads only the
// indexes, so it takes the problem; the request that reads the record refuses it (status 1,
// " DATABASE DAMAGED: " and the fault), delivers nothing, and drops the problem without
// writing anything back. The calls after it answer as with no problem open, and the files,
// once whole, open again.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/access.hpp"
#include "fixtures/problem_builder.hpp"
#include "problem/database.hpp"
#include "problem/problem.hpp"
#include "services/markers.hpp"
#include "storage/storage.hpp"
#include "stored_pointers.hpp"
#include "support/test_support.hpp"

namespace {

using access_tests::indexPointer;
using access_tests::integerRequest;
using access_tests::printed;
using access_tests::putFile;
using access_tests::realRequest;
using access_tests::storedWords;
using access_tests::textRequest;

constexpr std::int32_t kShortcutColumn = 110001;

fixtures::ProblemDescription damagedRequestsProblem(bool composite = false) {
  fixtures::ProblemDescription d;
  d.name = "request-damage";
  for (const char* name : {"METHANE", "ETHANE"}) {
    d.components.push_back(fixtures::publishedComponent(name));
  }
  d.methodSets = {fixtures::equationOfStateSet("PR", 102)};
  for (const char* name : {"FEED", "TOP"}) {
    fixtures::StreamSpec stream;
    stream.name = name;
    stream.temperature = 250.0;
    stream.pressure = 3000.0;
    stream.rate = 10.0;
    stream.composition = {0.7, 0.3};
    d.streams.push_back(stream);
  }
  for (const char* id : {"COL-1", "COL-2"}) {
    fixtures::UnitSpec unit;
    unit.identifier = id;
    unit.type = kShortcutColumn;
    unit.status = 2;
    unit.record = fixtures::unitRecord({1, 2});
    d.flowsheet.units.push_back(unit);
  }
  if (composite) {
    fixtures::CompositeSpec spec;
    spec.sections = {fixtures::compositeSection("TOP", 3, 2, 1),
                     fixtures::compositeSection("BOTTOM", 4, 0, 2)};
    d.flowsheet.composite = spec;
  }
  return d;
}

class DamagedRequests : public ::testing::Test {
 protected:
  void SetUp() override { build(false); }

  void build(bool composite) {
    intact.clear();
    fixtures::buildProblem(dir.path(), damagedRequestsProblem(composite));
    name = dir.file("request-damage").string();
    files = {name + ".zn1", name + ".zn2", name + ".zn3"};
    for (const std::string& file : files) intact.push_back(testing_support::readFile(file));
    // The stored pointers of the first stream's and the first unit's records.
    ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir, "request-damage"));
    streamRecord = indexPointer(problem::SLOTC2.sr.index, 1);
    unitRecord = indexPointer(problem::UNSLTC.un.index, 1);
    // The data block of the composite unit, which the open loads to lay out its sections.
    for (std::int32_t n = 1; composite && n <= problem::IUNNOU(); ++n) {
      if (problem::KUNTYC(n) == problem::kCompositeUnitType) {
        storage::FBPPNT(1, problem::UNSLTC.un.dataBlocks, n, compositeBlock);
      }
    }
    api_access::PACLOS();
    restore();
  }
  ~DamagedRequests() override { api_access::PACLOS(); }

  void restore() {
    for (std::size_t k = 0; k < files.size(); ++k) putFile(files[k], intact[k]);
  }

  // Sets word WORD (kAddress or kTotalLength) of every stored copy of POINTER in the problem
  // files to VALUE; how many copies there were.
  int rewrite(const storage::DiskPointer& pointer, std::int32_t word, std::int32_t value) {
    return access_tests::rewriteStoredPointer(files, pointer, word, value);
  }

  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  std::string name;
  std::vector<std::string> files;
  std::vector<std::string> intact;
  storage::DiskPointer streamRecord{};
  storage::DiskPointer unitRecord{};
  storage::DiskPointer compositeBlock{};
};

// Each damaged record ended the process in the request that read it (the abort report, exit
// 15). Now: the request refuses it with the damage line and status 1, nothing delivered, no
// problem left open; the next request, PAMISC and DBMISC answer as with no problem open and
// PACLOS does nothing; the files keep their bytes, and once whole they open and answer.
TEST_F(DamagedRequests, RecordPastItsFileOrOfAnotherBlockIsRefusedAndTheProblemDropped) {
  const auto addressOf = [](const storage::DiskPointer& p) {
    return p[storage::dpword::kAddress - 1];
  };
  // The address in the record's own file, 100,000 records past its end.
  const auto pastTheFile = [](const storage::DiskPointer& p) {
    return p[storage::dpword::kAddress - 1] + 100000;
  };
  // The read past the file's end fails (the line names the file, cut, and the routine).
  const std::string kPastTheFile = " DATABASE DAMAGED: FORTRAN ERROR READING FILE - \"";
  struct Case {
    const char* what;
    std::int32_t word;                    // the pointer's word changed
    std::function<std::int32_t()> value;  // its new value
    bool unit;                            // the unit's record, else the stream's
    std::function<std::int32_t(std::string&)> request;  // its status, what it printed
    std::string line;  // what the request prints begins with it
  };
  const auto streamTemperature = [](std::string& out) {
    const auto r = realRequest("STREAM", "Temperature", "FEED");
    out = r.out;
    EXPECT_EQ(r.count, 0);
    return r.ierr;
  };
  const auto unitFeeds = [](std::string& out) {
    const auto r = textRequest("UNIT", "FeedData", "COL-1", 12);
    out = r.out;
    EXPECT_TRUE(r.values.empty());
    return r.ierr;
  };
  const auto unitSides = [](std::string& out) {
    const auto r = integerRequest("UNIT", "NumberSides", "COL-1");
    out = r.out;
    EXPECT_TRUE(r.values.empty());
    return r.ierr;
  };
  using storage::dpword::kAddress;
  using storage::dpword::kTotalLength;
  const std::vector<Case> cases{
      {"stream record past its file", kAddress, [&] { return pastTheFile(streamRecord); }, false,
       streamTemperature, kPastTheFile},
      {"stream record naming the unit's record", kAddress, [&] { return addressOf(unitRecord); },
       false, streamTemperature,
       " DATABASE DAMAGED: DISK BLOCK DOES NOT MATCH ITS POINTER (SBRDC)\n"},
      {"unit record past its file, its feeds asked", kAddress,
       [&] { return pastTheFile(unitRecord); }, true, unitFeeds, kPastTheFile},
      {"unit record naming the stream's record, its sides asked", kAddress,
       [&] { return addressOf(streamRecord); }, true, unitSides,
       " DATABASE DAMAGED: DISK BLOCK DOES NOT MATCH ITS POINTER (SBRDC)\n"},
      // A length no store holds, as the problem-open fuzz target met it.
      {"unit record of 1,137,130,723 words", kTotalLength, [] { return 1137130723; }, true,
       unitSides, " DATABASE DAMAGED: NO MEMORY AVAILABLE FOR SLOT (SCFIND)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(rewrite(c.unit ? unitRecord : streamRecord, c.word, c.value()), 1);
    std::vector<std::string> spoiled;
    for (const std::string& file : files) spoiled.push_back(testing_support::readFile(file));

    const access_tests::ProblemCounts counts = access_tests::openProblem(dir, "request-damage");
    EXPECT_EQ(counts.nstrm, 2);
    EXPECT_EQ(counts.nunit, 2);
    std::string out;
    EXPECT_EQ(c.request(out), api_access::kNotOpen);
    EXPECT_EQ(out.rfind(c.line, 0), 0U) << out;
    EXPECT_FALSE(api_access::problemOpen());

    const auto next = realRequest("STREAM", "Temperature", "TOP");
    EXPECT_EQ(next.ierr, api_access::kNotOpen);
    EXPECT_EQ(next.out, " NO PROBLEM IS OPEN\n");
    std::int32_t ncomp = -1, nstrm = -1, nunit = -1, ierr = -1, solved = -1;
    EXPECT_EQ(printed([&] { api_access::PAMISC(ncomp, nstrm, nunit, ierr); }),
              " NO PROBLEM IS OPEN\n");
    EXPECT_EQ(ierr, api_access::kNotOpen);
    api_access::DBMISC(solved, nstrm, ncomp, nunit);
    EXPECT_EQ(solved + nstrm + ncomp + nunit, 0);
    api_access::PACLOS();
    for (std::size_t k = 0; k < files.size(); ++k) {
      EXPECT_EQ(testing_support::readFile(files[k]), spoiled[k]) << files[k];
    }

    restore();
    access_tests::openProblem(dir, "request-damage");
    const auto whole = realRequest("STREAM", "Temperature", "FEED");
    EXPECT_EQ(whole.ierr, api_access::kOk);
    EXPECT_EQ(whole.values, std::vector<float>{250.0F});
    EXPECT_EQ(textRequest("UNIT", "NAME", "COL-1", 40).ierr, api_access::kOk);
    api_access::PACLOS();
    restore();
  }
}

// The same damage met by the open, in the composite unit the open lays out: its data-block
// pointer naming no block on disk ("UNIT DATA BLOCK LENGTH INVALID"), or its record counting
// no integer sector, where its record words sit (the open read the words at the missing
// sector's address: "CORE INDEX OUT OF RANGE"). Both ended the process, as the problem-open
// fuzz target met them; the open now refuses the problem with status 1 and the damage line,
// writing nothing.
TEST_F(DamagedRequests, CompositeDamageIsRefusedByTheOpen) {
  ASSERT_NO_FATAL_FAILURE(build(true));
  // The composite's record: the block its unit-index entry names.
  storage::DiskPointer compositeRecord{};
  ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir, "request-damage"));
  for (std::int32_t n = 1; n <= problem::IUNNOU(); ++n) {
    if (problem::KUNTYC(n) == problem::kCompositeUnitType) {
      compositeRecord = indexPointer(problem::UNSLTC.un.index, n);
    }
  }
  api_access::PACLOS();
  restore();
  // Word WORD of the block at disk address ADDRESS set to VALUE (file k's records hold word
  // 20 + k of the first file's header record).
  const auto setBlockWord = [&](std::int32_t address, std::size_t word, std::int32_t value) {
    const auto file = static_cast<std::size_t>(storage::fileCodeOf(address) % 10);
    const auto recordWords = static_cast<std::size_t>(storedWords(files[0])[19 + file]);
    std::vector<std::int32_t> words = storedWords(files[file - 1]);
    const auto record = static_cast<std::size_t>(storage::recordOf(address));
    words.at((record - 1) * recordWords + word - 1) = value;
    access_tests::putWords(files[file - 1], words);
  };
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string line;
  };
  const std::vector<Case> cases{
      {"data block naming no block",
       [&] {
         ASSERT_NE(compositeBlock[storage::dpword::kAddress - 1], services::NODISK);
         ASSERT_GE(rewrite(compositeBlock, storage::dpword::kAddress, services::NODISK), 1);
       },
       " DATABASE DAMAGED: UNIT DATA BLOCK LENGTH INVALID (DBUBLK)"},
      {"record counting no integer sector",
       [&] {
         const std::int32_t address = compositeRecord[storage::dpword::kAddress - 1];
         ASSERT_NE(address, services::NODISK);
         const std::size_t integerCount =
             storage::sbhead::kFirstCount +
             storage::kindIndex(storage::SectorKind::Integer) - 1;
         setBlockWord(address, integerCount, 0);
       },
       " DATABASE DAMAGED: COMPOSITE RECORD HOLDS NO INTEGER SECTOR (DBUSET)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.spoil());
    std::vector<std::string> spoiled;
    for (const std::string& file : files) spoiled.push_back(testing_support::readFile(file));
    std::int32_t iout = 0, ierr = -1;
    const std::string out = printed(
        [&] { api_access::PAOPEN(name, dir.path().string() + "/", iout, ierr); });
    EXPECT_EQ(ierr, api_access::kFileMissing);
    // The open's line names the file it read last: file 2, where the fixture builder lays the
    // unit's record and data (a regression value of that placement).
    EXPECT_EQ(access_tests::joined(out), c.line + ": " + files[1] + "\n");
    EXPECT_FALSE(api_access::problemOpen());
    for (std::size_t k = 0; k < files.size(); ++k) {
      EXPECT_EQ(testing_support::readFile(files[k]), spoiled[k]) << files[k];
    }
    restore();
    const access_tests::ProblemCounts counts = access_tests::openProblem(dir, "request-damage");
    EXPECT_EQ(counts.nstrm, 2);
    api_access::PACLOS();
    restore();
  }
}

}  // namespace
