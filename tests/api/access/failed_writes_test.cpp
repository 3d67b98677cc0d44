// A session on a disk that fails a write or a close of the problem's files (a full disk, a
// file system gone read-only, a network share that dropped): the exported calls return their
// statuses and the process goes on; the same process opens the problem again afterwards.
//
// The program links the exports on the layers' archives (vendrakol_static): the test builds the
// problem before the first exported call.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "platform/direct_files.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using access_tests::printed;

// What one session asks: the counts, a stream's evaluated properties (stored in its record),
// a flash (on a temporary stream) and the close. Returns whether the calls kept to their
// statuses; what they printed goes to OUT.
struct Session {
  std::int32_t open = -9, counts = -9, request = -9, flash = -9;
  std::string out;
};

Session runSession(const testing_support::TempDir& dir, const std::string& name) {
  Session s;
  s.out = printed([&] {
    s.open = exports_test::openThroughExport(dir, name);
    std::int32_t nc = 0, ns = 0, nu = 0;
    PAMISC(&nc, &ns, &nu, &s.counts);
    const std::string cls = "STREAM", attr = "TotalMolarEntropy", id = "FEED";
    float value = 0.0F;
    std::int32_t count = 1, set = 1, ucls = 0;
    PADATR(cls.data(), static_cast<std::int32_t>(cls.size()), attr.data(),
           static_cast<std::int32_t>(attr.size()), id.data(), static_cast<std::int32_t>(id.size()),
           &value, &count, &set, &ucls, &s.request);
    s.flash = exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed).ierr;
    PACLOS();
  });
  return s;
}

// Every write of a session, and each of its first closes, failed in turn: no call ends the
// process (the abort report was the end of the run: "FORTRAN ERROR WRITING FILE"), the call
// that met a failed write says so in a line, and the process opens the problem again once the
// disk is sound.
TEST(FailedWrites, AWriteOrCloseTheDiskRefusesEndsNoCallAndTheProcessGoesOn) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  fixtures::buildProblem(dir.path(), d);

  // A sound session: how many writes and closes it makes.
  platform::FaultyFileSystem counting(platform::hostFileSystem());
  Session sound;
  {
    const platform::UseDirectFileSystem use(counting);
    sound = runSession(dir, d.name);
  }
  ASSERT_EQ(sound.open, 0);
  ASSERT_EQ(sound.flash, 0);
  const int writes = counting.writes();
  ASSERT_GT(writes, 0);

  for (const bool closes : {false, true}) {
    for (int k = 1; k <= (closes ? 6 : writes); ++k) {
      SCOPED_TRACE((closes ? "close " : "write ") + std::to_string(k));
      fixtures::buildProblem(dir.path(), d);
      platform::DirectFaults faults;
      (closes ? faults.failClose : faults.failWrite) = k;
      platform::FaultyFileSystem seam(platform::hostFileSystem(), faults);
      Session s;
      bool stopped = false;
      {
        const platform::UseDirectFileSystem use(seam);
        try {
          s = runSession(dir, d.name);
        } catch (const platform::RunStopped&) {
          stopped = true;
        }
      }
      if (stopped) api_access::forgetProblem();
      EXPECT_FALSE(stopped) << "the run was stopped";
      if (stopped) continue;
      // A failed write is said; a failed close of a file only read loses nothing.
      if (!closes) {
        EXPECT_NE(s.out.find(" FILE CANNOT BE WRITTEN: "), std::string::npos) << s.out;
      }
      // The disk sound again, the problem (built anew: the failed session may have left its
      // files half written) opens and answers.
      fixtures::buildProblem(dir.path(), d);
      EXPECT_EQ(exports_test::openThroughExport(dir, d.name), 0);
      EXPECT_EQ(exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed).ierr, 0);
      PACLOS();
    }
  }
}

}  // namespace
