// Damage a flash call meets in what the problem's files hold: the record of the stream it names
// (read for the stream's method set) whose stored pointer leads past its file or to another
// block. The open reads only the indexes, so it takes the problem; the call that reads the
// record fails with its status, prints " DATABASE DAMAGED: " and the fault, writes no value,
// and drops the problem without writing anything back, as a data request does. The calls
// after it answer as with no problem open, and the files, once whole, open again.
//
// The program links the exports on the layers' archives (vendrakol_static): the test reads the
// index the exported open filled. The problem is built before the first exported call.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/flash/exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "stored_pointers.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using access_tests::indexPointer;

// What CALL prints on standard output.
std::string printedBy(testing_support::TempDir& dir, const std::function<void()>& call) {
  const std::string file = dir.file("stdout.txt").string();
  EXPECT_EQ(platform::redirectStandardUnit(6, file), platform::IoResult::Ok);
  call();
  platform::restoreStandardUnit(6);
  return testing_support::readFile(file);
}

struct VpropsCall {
  std::int32_t ierr = -9;
  std::array<double, 9> props{};
};
VpropsCall vprops() {
  VpropsCall c;
  c.props.fill(-9.0);
  const std::string stream = "FEED";
  double t = 250.0, p = 3000.0 * 1000.0;
  std::vector<double> z{0.7, 0.3};
  const std::int32_t debug = 0, phase = 1, ncomp = 2, nprop = 9;
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, z.data(),
         &phase, &ncomp, &nprop, c.props.data(), &c.ierr);
  return c;
}

// Each damaged record of the stream a flash call names ended the process in that call (the
// abort report, exit 15). Now the call fails (VFLASH -101, VPROPS -401), every output 0.0,
// with the damage line; no problem is left open (VFLASH -2, VPROPS -3, UFLSH 4, PAMISC 1);
// the files keep their bytes, and once whole they open and flash.
TEST(DamagedFlashCalls, StreamRecordPastItsFileOrOfAnotherBlockFailsTheCallAndDropsTheProblem) {
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = exports_test::threePhaseProblem(
      "flashed", fluid_systems::methaneEthane().componentNames(),
      fluid_systems::methaneEthane().kij, 250.0, 3000.0, {0.7, 0.3});
  fixtures::UnitSpec unit;
  unit.identifier = "COL-1";
  unit.type = 110001;
  unit.status = 2;
  unit.record = fixtures::unitRecord({1, 2, 3});
  d.flowsheet.units = {unit};
  fixtures::buildProblem(dir.path(), d);
  const std::string name = dir.file("flashed").string();
  const std::vector<std::string> files{name + ".zn1", name + ".zn2", name + ".zn3"};
  std::vector<std::string> intact;
  for (const std::string& file : files) intact.push_back(testing_support::readFile(file));
  const auto restore = [&] {
    for (std::size_t k = 0; k < files.size(); ++k) access_tests::putFile(files[k], intact[k]);
  };

  // The stored pointers of the stream's and the unit's records.
  ASSERT_EQ(exports_test::openThroughExport(dir, "flashed"), 0);
  const storage::DiskPointer streamRecord = indexPointer(problem::SLOTC2.sr.index, 1);
  const storage::DiskPointer unitRecord = indexPointer(problem::UNSLTC.un.index, 1);
  PACLOS();
  restore();

  using storage::dpword::kAddress;
  const std::int32_t pastTheFile = streamRecord[kAddress - 1] + 100000;
  const std::int32_t theUnitsRecord = unitRecord[kAddress - 1];
  struct Case {
    const char* what;
    std::int32_t address;  // the stream record's new address
    std::function<std::int32_t()> call;  // the call's status; its outputs checked inside
    std::int32_t status;
    std::string line;  // what the call prints begins with it
  };
  const auto flash = [] {
    const exports_test::VflashCall c = exports_test::vflash(1, 250.0, 3000.0, {0.7, 0.3});
    for (const double v : c.results()) EXPECT_EQ(v, 0.0);
    for (const double v : c.y) EXPECT_EQ(v, 0.0);
    return c.ierr;
  };
  const auto properties = [] {
    const VpropsCall c = vprops();
    for (const double v : c.props) EXPECT_EQ(v, 0.0);
    return c.ierr;
  };
  const std::vector<Case> cases{
      {"VFLASH, the stream's record past its file", pastTheFile, flash, -101,
       " DATABASE DAMAGED: FORTRAN ERROR READING FILE - \""},
      {"VFLASH, the stream's record naming the unit's", theUnitsRecord, flash, -101,
       " DATABASE DAMAGED: DISK BLOCK DOES NOT MATCH ITS POINTER (SBRDC)\n"},
      {"VPROPS, the stream's record past its file", pastTheFile, properties, -401,
       " DATABASE DAMAGED: FORTRAN ERROR READING FILE - \""},
      {"VPROPS, the stream's record naming the unit's", theUnitsRecord, properties, -401,
       " DATABASE DAMAGED: DISK BLOCK DOES NOT MATCH ITS POINTER (SBRDC)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(access_tests::rewriteStoredPointer(files, streamRecord, kAddress, c.address), 1);
    std::vector<std::string> spoiled;
    for (const std::string& file : files) spoiled.push_back(testing_support::readFile(file));

    ASSERT_EQ(exports_test::openThroughExport(dir, "flashed"), 0);
    std::int32_t status = 0;
    const std::string out = printedBy(dir, [&] { status = c.call(); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.rfind(c.line, 0), 0U) << out;

    EXPECT_EQ(exports_test::vflash(1, 250.0, 3000.0, {0.7, 0.3}).ierr, -2);
    EXPECT_EQ(vprops().ierr, -3);
    EXPECT_EQ(exports_test::vectorFlash({0.7, 0.3}, -10.0F, 435.0F, 1).status, 4);
    std::int32_t ncomp = -1, nstrm = -1, nunit = -1, ierr = -1;
    EXPECT_EQ(printedBy(dir, [&] { PAMISC(&ncomp, &nstrm, &nunit, &ierr); }),
              " NO PROBLEM IS OPEN\n");
    EXPECT_EQ(ierr, 1);
    PACLOS();
    for (std::size_t k = 0; k < files.size(); ++k) {
      EXPECT_EQ(testing_support::readFile(files[k]), spoiled[k]) << files[k];
    }

    restore();
    ASSERT_EQ(exports_test::openThroughExport(dir, "flashed"), 0);
    EXPECT_EQ(exports_test::vflash(1, 250.0, 3000.0, {0.7, 0.3}).ierr, 0);
    PACLOS();
    restore();
  }
}

}  // namespace
