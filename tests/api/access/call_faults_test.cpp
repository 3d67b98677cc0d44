// Faults a host's process meets in the middle of an exported call: a problem file removed or
// made unreadable between the open's check and its attach, and an allocation the process
// cannot make. Each ended the process (the abort report after the check, an exception through
// the export); now the call is refused with its status and a line, and the same process opens
// the problem again.
//
// The program links the exports on the layers' archives (vendrakol_static), so that the file
// seam it puts in place is the one the library opens its files through; it links the
// allocation counter, which replaces the global operator new so that one allocation can be made
// to fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/exports_test_support.hpp"
#include "fixtures/example_plant.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "platform/direct_files.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace call_faults_test {

using access_tests::joined;
using access_tests::printed;

// A file system that does something to a file (removes it, say) just before its n-th open
// of a name ending in ENDING, then opens it on the host's file system: the race of a process
// that changes the file while the library opens it, at a chosen open.
class ChangingFiles final : public platform::DirectFileSystem {
 public:
  ChangingFiles(std::string ending, int at, void (*change)(const std::string&))
      : ending_(std::move(ending)), at_(at), change_(change) {}

  platform::DirectStatus open(std::string_view name, platform::DirectOpen how,
                              std::unique_ptr<platform::DirectFile>& file) override {
    if (name.ends_with(ending_) && ++opens_ == at_) change_(std::string(name));
    return platform::hostFileSystem().open(name, how, file);
  }
  int opens() const { return opens_; }

 private:
  std::string ending_;
  int at_;
  void (*change_)(const std::string&);
  int opens_ = 0;
};

void removeFile(const std::string& name) { std::filesystem::remove(name); }
void keepFile(const std::string&) {}

// A session: the open, the counts, a stream's temperature, a flash and the close.
struct Session {
  std::int32_t open = -9, counts = -9, request = -9, flash = -9;
  std::string out;
  bool stopped = false;  // the run was stopped: the host's process would have ended
};

Session runSession(const testing_support::TempDir& dir, const std::string& name) {
  Session s;
  s.out = joined(printed([&] {
    s.open = exports_test::openThroughExport(dir, name);
    std::int32_t nc = 0, ns = 0, nu = 0;
    PAMISC(&nc, &ns, &nu, &s.counts);
    float value = 0.0F;
    std::int32_t count = 1, set = 1, ucls = 0;
    PADATR("STREAM", 6, "VapCV", 5, "FEED", 4, &value, &count, &set, &ucls, &s.request);
    s.flash = exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed).ierr;
    PACLOS();
  }));
  return s;
}

// A session on the file system FILES; a stop of the run is kept in the session, and the
// problem forgotten as the ended process would have.
Session runSessionOn(platform::DirectFileSystem& files, const testing_support::TempDir& dir,
                     const std::string& name) {
  Session s;
  try {
    const platform::UseDirectFileSystem use(files);
    s = runSession(dir, name);
  } catch (const platform::RunStopped&) {
    s.stopped = true;
    api_access::forgetProblem();
  }
  return s;
}

// Each problem file removed just before each of the opens a session makes of it after the
// open's check (the check opens each once): no call ends the process; a file removed before
// the open attaches it refuses the open with status 1 and the check's own line naming the
// file, and one removed later refuses the call that opens it.
TEST(CallFaults, AProblemFileRemovedWhileTheProblemIsOpenedIsRefused) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::examplePlant();
  fixtures::buildProblem(dir.path(), d);
  for (const char* ending : {".zn1", ".zn2", ".zn3"}) {
    fixtures::buildProblem(dir.path(), d);
    const std::string file = dir.file(d.name + ending).string();
    ChangingFiles counting(ending, 0, keepFile);
    {
      const platform::UseDirectFileSystem use(counting);
      const Session sound = runSession(dir, d.name);
      ASSERT_EQ(sound.open, 0) << sound.out;
    }
    ASSERT_GE(counting.opens(), 2) << ending;
    for (int k = 2; k <= counting.opens(); ++k) {
      SCOPED_TRACE(std::string(ending) + " removed before open " + std::to_string(k));
      fixtures::buildProblem(dir.path(), d);
      ChangingFiles seam(ending, k, removeFile);
      const Session s = runSessionOn(seam, dir, d.name);
      EXPECT_FALSE(s.stopped) << "the process was ended";
      EXPECT_NE(s.out.find(" FILE NOT FOUND: " + file + "\n"), std::string::npos) << s.out;
      EXPECT_TRUE(s.open == 1 || s.counts == 1 || s.request == 1 || s.flash != 0) << s.out;
      if (k == 2 && std::string_view(ending) == ".zn1") {
        EXPECT_EQ(s.open, 1);
      }
    }
  }
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(runSession(dir, d.name).flash, 0);
}

// Each open of file 1 refused by the system in turn (a file made unreadable since the check):
// no call ends the process; an open refused where the problem is attached refuses PAOPEN with
// the check's line for an unreadable file (an earlier one is the check's own, or the probe of
// whether the file may be written, which leaves the problem open for reading).
TEST(CallFaults, AProblemFileMadeUnreadableWhileTheProblemIsOpenedIsRefused) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::examplePlant();
  fixtures::buildProblem(dir.path(), d);
  const std::string file = dir.file(d.name + ".zn1").string();
  platform::DirectFaults faults;
  faults.nameEnding = ".zn1";
  platform::FaultyFileSystem counting(platform::hostFileSystem(), faults);
  {
    const platform::UseDirectFileSystem use(counting);
    ASSERT_EQ(runSession(dir, d.name).open, 0);
  }
  int refusedAtTheAttach = 0;
  for (int k = 1; k <= counting.opens(); ++k) {
    SCOPED_TRACE("open " + std::to_string(k) + " of file 1 refused");
    faults.failOpen = k;
    platform::FaultyFileSystem seam(platform::hostFileSystem(), faults);
    const Session s = runSessionOn(seam, dir, d.name);
    EXPECT_FALSE(s.stopped) << "the process was ended";
    if (s.open == 1) {
      EXPECT_NE(s.out.find(" FILE CANNOT BE OPENED FOR READING: " + file + "\n"), std::string::npos)
          << s.out;
      ++refusedAtTheAttach;
    }
  }
  EXPECT_GE(refusedAtTheAttach, 2) << "the check's open and the attach's";
  EXPECT_EQ(runSession(dir, d.name).flash, 0);
}

// One allocation of an exported call fails (std::bad_alloc, as a vector sized from a stored
// word the process cannot hold throws), at each of the first allocations of each call of a
// session in turn: the call is refused with its status and " CALL REFUSED: NOT ENOUGH MEMORY
// IN " and its name, no exception reaches the host, and the process opens and flashes again.
TEST(CallFaults, AnAllocationThatFailsInACallIsRefused) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::examplePlant();
  fixtures::buildProblem(dir.path(), d);
  const std::string path = (dir.path() / d.name).string();
  const std::string dir2 = dir.path().string() + "/";

  struct Call {
    const char* name;
    std::int32_t refused;  // the status of the call's refusal
  };
  const Call calls[] = {{"PAOPEN", 1},    {"PAMISC", 1},    {"PADATR", 1},
                        {"VFLASH", -101}, {"VPROPS", -401}, {"PACLOS", 0}};
  for (std::size_t target = 0; target < std::size(calls); ++target) {
    for (const std::size_t k : {1, 2, 3, 5, 8, 13, 40, 100}) {
      SCOPED_TRACE(std::string(calls[target].name) + ", allocation " + std::to_string(k));
      std::int32_t status[std::size(calls)] = {-9, -9, -9, -9, -9, 0};
      const std::size_t failuresBefore = testing_support::allocationFailures();
      // Armed just for the call TARGET; the arguments are formed before.
      const auto run = [&](std::size_t c, auto call) {
        if (c == target) testing_support::failAllocation(k);
        call();
        testing_support::failAllocation(0);
      };
      std::vector<double> z = fixtures::kGasPlantFeed;
      const std::string out = printed([&] {
        std::int32_t iout = 0, nc = 0, ns = 0, nu = 0, count = 1, set = 1, ucls = 0;
        float value = 0.0F;
        run(0, [&] {
          PAOPEN(path.data(), static_cast<std::int32_t>(path.size()), dir2.data(),
                 static_cast<std::int32_t>(dir2.size()), &iout, &status[0]);
        });
        run(1, [&] { PAMISC(&nc, &ns, &nu, &status[1]); });
        run(2, [&] {
          PADATR("STREAM", 6, "Temperature", 11, "FEED", 4, &value, &count, &set, &ucls,
                 &status[2]);
        });
        exports_test::VflashCall flash;
        flash.t = 300.0;
        flash.p = 5000.0e3;
        flash.z = z;
        flash.ncomp = static_cast<std::int32_t>(z.size());
        for (std::vector<double>* v : {&flash.y, &flash.x, &flash.w}) v->resize(z.size());
        run(3, [&] { flash.run(); });
        status[3] = flash.ierr;
        std::vector<double> props(9);
        std::int32_t debug = 0, vapour = 1, n = static_cast<std::int32_t>(z.size()), nprop = 9;
        const double t = 300.0, p = 5000.0e3;
        run(4, [&] {
          VPROPS(&debug, "FEED", 4, &t, &p, z.data(), &vapour, &n, &nprop, props.data(),
                 &status[4]);
        });
        run(5, [] { PACLOS(); });
      });
      if (testing_support::allocationFailures() > failuresBefore) {
        EXPECT_NE(out.find(std::string(" CALL REFUSED: NOT ENOUGH MEMORY IN ") +
                           calls[target].name + "\n"),
                  std::string::npos)
            << out;
        if (target < 5) {
          EXPECT_EQ(status[target], calls[target].refused) << out;
        }
      }
      // The same process opens the problem and flashes.
      ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
      EXPECT_EQ(exports_test::vflash(1, 300.0, 5000.0, z).ierr, 0);
      PACLOS();
    }
  }
}

}  // namespace call_faults_test
}  // namespace
