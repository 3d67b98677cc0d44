// Each allocation of a host's first session failed in turn, each try in a process of its own:
// the call the failure strikes is refused with a line, and the process's next session answers.
// A program of its own, so that no test before it has grown what a process grows once.
//
// The program links the exports on the layers' archives (vendrakol_static) and the allocation
// counter, which replaces the global operator new so that one allocation can be made to fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/exports_test_support.hpp"
#include "fixtures/example_plant.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace first_session_allocations_test {

using access_tests::joined;
using access_tests::printed;

// A host's session whose every exported call is made with the allocations counted, and the
// allocation FAILING of them (1 the first; 0 none) failed: the open, the counts, the heat
// capacity of the feed's vapour, a flash and the close, each call's arguments formed before it.
struct CountedSession {
  std::int32_t open = -9, counts = -9, request = -9, flash = -9;
  std::size_t allocations = 0;
  bool failed = false;
  std::string out;
};

CountedSession countedSession(const testing_support::TempDir& dir, const std::string& name,
                              std::size_t failing) {
  CountedSession s;
  const std::string path = (dir.path() / name).string();
  const std::string dir2 = dir.path().string() + "/";
  exports_test::VflashCall flash;
  flash.t = 300.0;
  flash.p = 5000.0e3;
  flash.z = fixtures::kGasPlantFeed;
  flash.ncomp = static_cast<std::int32_t>(flash.z.size());
  for (std::vector<double>* v : {&flash.y, &flash.x, &flash.w}) v->resize(flash.z.size());
  const std::size_t failuresBefore = testing_support::allocationFailures();
  const auto counted = [&s](auto call) {
    const std::size_t before = testing_support::allocationCount();
    call();
    s.allocations += testing_support::allocationCount() - before;
  };
  s.out = joined(printed([&] {
    std::int32_t iout = 0, nc = 0, ns = 0, nu = 0, count = 1, set = 1, ucls = 0;
    float value = 0.0F;
    testing_support::failAllocation(failing);
    counted([&] {
      PAOPEN(path.data(), static_cast<std::int32_t>(path.size()), dir2.data(),
             static_cast<std::int32_t>(dir2.size()), &iout, &s.open);
    });
    counted([&] { PAMISC(&nc, &ns, &nu, &s.counts); });
    counted([&] {
      PADATR("STREAM", 6, "VapCV", 5, "FEED", 4, &value, &count, &set, &ucls, &s.request);
    });
    counted([&] { flash.run(); });
    counted([] { PACLOS(); });
    testing_support::failAllocation(0);
  }));
  s.flash = flash.ierr;
  s.failed = testing_support::allocationFailures() > failuresBefore;
  return s;
}

// Each allocation of a host's first session failed in turn, from the first to the last: the
// call it strikes is refused with " CALL REFUSED: NOT ENOUGH MEMORY IN " and its name, nothing
// ends the process, and a second session of the same process answers every call. Each try runs
// in a process of its own, forked before any session, so that what a process grows once for
// all its sessions is grown in the session that fails: a failure between the growths of two
// kept vectors read side by side (the ideal-gas values and their derivatives) left them of
// different lengths, and the second session's heat capacity read past the shorter one
// (SIGSEGV).
TEST(CallFaults, EachAllocationOfAFirstSessionFailedInTurnLeavesTheNextSessionSound) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::examplePlant();
  fixtures::buildProblem(dir.path(), d);
  // Exit statuses of a try.
  constexpr int kAnswered = 0, kNotRefused = 1, kNextRefused = 2, kStopped = 3;
  // Runs TRY in a forked process and returns its exit status (-1: it did not exit, as a
  // process killed by a signal does).
  const auto forked = [](const auto& run) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      int status = kStopped;
      try {
        status = run();
      } catch (...) {
      }
      std::_Exit(status);
    }
    int waited = 0;
    if (child < 0 || waitpid(child, &waited, 0) != child || !WIFEXITED(waited)) return -1;
    return WEXITSTATUS(waited);
  };
  // The allocations of a first session, written by a process of its own.
  const std::string countFile = dir.file("allocations.txt").string();
  ASSERT_EQ(forked([&] {
              const CountedSession sound = countedSession(dir, d.name, 0);
              std::ofstream(countFile) << sound.allocations;
              return sound.open == 0 && sound.request == 0 && sound.flash == 0 ? kAnswered
                                                                                : kNextRefused;
            }),
            kAnswered);
  std::size_t allocations = 0;
  std::ifstream(countFile) >> allocations;
  ASSERT_GT(allocations, 0U);
  for (std::size_t k = 1; k <= allocations; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
    const int status = forked([&] {
      const CountedSession failed = countedSession(dir, d.name, k);
      if (failed.failed &&
          failed.out.find(" CALL REFUSED: NOT ENOUGH MEMORY IN ") == std::string::npos) {
        return kNotRefused;
      }
      const CountedSession next = countedSession(dir, d.name, 0);
      const bool answered =
          next.open == 0 && next.counts == 0 && next.request == 0 && next.flash == 0;
      return answered ? kAnswered : kNextRefused;
    });
    EXPECT_EQ(status, kAnswered) << "exit status " << status << " (" << kNotRefused
                                 << ": no refusal line, " << kNextRefused
                                 << ": the next session refused, " << kStopped
                                 << ": the process stopped, -1: ended by a signal)";
  }
}

}  // namespace first_session_allocations_test
}  // namespace
