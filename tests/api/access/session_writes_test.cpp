// What a session writes into the problem files, as include/vendrakol.h states it for the
// example's plant: nothing without a request, the same bytes again for a unit's values, the
// stream's evaluated properties on its first read, the temporary streams' name counter for a
// flash, and nothing new when the same session runs again.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/composition_flash.hpp"
#include "fixtures/example_plant.hpp"

namespace {

using access_tests::realRequest;

// The bytes of the three problem files.
using ProblemFileBytes = std::array<std::string, 3>;

ProblemFileBytes problemFileBytes(const testing_support::TempDir& dir, const std::string& name) {
  ProblemFileBytes b;
  for (std::size_t k = 0; k < b.size(); ++k) {
    b[k] = testing_support::readFile(dir.file(name + ".zn" + std::to_string(k + 1)));
  }
  return b;
}

// The bytes of each file that differ between A and B; -1 when its size changed.
std::array<std::int64_t, 3> differingBytes(const ProblemFileBytes& a, const ProblemFileBytes& b) {
  std::array<std::int64_t, 3> n{};
  for (std::size_t k = 0; k < n.size(); ++k) {
    if (a[k].size() != b[k].size()) {
      n[k] = -1;
      continue;
    }
    for (std::size_t i = 0; i < a[k].size(); ++i) n[k] += a[k][i] != b[k][i];
  }
  return n;
}

// One session on the example's plant: the open and the counts, then what STEPS names ('s'
// the feed's temperature, 'u' the drum's temperature, 'f' a flash of the feed's composition
// at its state), then the close.
void runSession(const testing_support::TempDir& dir, const std::string& name,
                const std::string& steps) {
  const access_tests::ProblemCounts counts = access_tests::openProblem(dir, name);
  if (steps.find('s') != std::string::npos) {
    EXPECT_EQ(realRequest("STREAM", "Temperature", "FEED").ierr, 0);
  }
  if (steps.find('u') != std::string::npos) {
    EXPECT_EQ(realRequest("Flash", "TempCalc", "INLET-SEP").ierr, 0);
  }
  if (steps.find('f') != std::string::npos) {
    const access_tests::Reals feed = realRequest("STREAM", "TotalComposition", "FEED");
    std::vector<double> z(feed.values.begin(), feed.values.end());
    api_flash::FlashRequest request;
    request.tempin = 260.0;
    request.presin = 5000.0 * 1000.0;  // set 4 of the shipped table: kPa, taken at 1000 times
    request.iftype = 1;
    request.ncomp = counts.ncomp;
    std::vector<double> y(z.size()), x(z.size()), w(z.size());
    api_flash::FlashResults out;
    out.compV = y;
    out.compL = x;
    out.compW = w;
    std::int32_t ierr = -99;
    api_flash::VFLASH(0, "FEED", request, z, out, ierr);
    EXPECT_EQ(ierr, 0);
  }
  api_access::PACLOS();
}

TEST(SessionWrites, WhatASessionChangesInTheProblemFiles) {
  const testing_support::StopThrows stop;
  const fixtures::ProblemDescription plant = fixtures::examplePlant();
  struct SessionCase {
    std::string steps;
    std::array<std::int64_t, 3> changed;  // bytes of files 1 to 3
  };
  // Regression values of the library, which the header states: the first read of one
  // stream changes 223 + 16 + 240 bytes, a flash 2 bytes of file 1 more.
  const std::vector<SessionCase> rows{
      {"", {0, 0, 0}},
      {"u", {0, 0, 0}},
      {"s", {223, 16, 240}},
      {"suf", {225, 16, 240}},
  };
  for (const SessionCase& row : rows) {
    SCOPED_TRACE("session '" + row.steps + "'");
    const testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), plant);
    const ProblemFileBytes built = problemFileBytes(dir, plant.name);
    runSession(dir, plant.name, row.steps);
    const ProblemFileBytes first = problemFileBytes(dir, plant.name);
    EXPECT_EQ(differingBytes(built, first), row.changed);
    // The same session again finds the streams' properties stored: only the flash's name
    // counter moves.
    runSession(dir, plant.name, row.steps);
    const std::array<std::int64_t, 3> again =
        differingBytes(first, problemFileBytes(dir, plant.name));
    EXPECT_LE(again[0], row.steps.find('f') != std::string::npos ? 2 : 0);
    EXPECT_GE(again[0], 0);
    EXPECT_EQ(again[1], 0);
    EXPECT_EQ(again[2], 0);
  }
}

}  // namespace
