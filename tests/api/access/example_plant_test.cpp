// The example host's plant: what each stream stores agrees with the library's flash of its
// composition at its temperature and pressure, and the units balance their streams.
#include "fixtures/example_plant.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/phase_properties_call.hpp"
#include "api/flash/composition_flash.hpp"

namespace {

using access_tests::realRequest;

// Stored values come back in single precision (PADATR): fractions agree within 1e-6 once
// read; the flash's own convergence is tighter. 2e-5 leaves room for both and still tells
// a stored state from a neighbouring one (a kelvin moves the feed's vapour fraction by
// about 3e-3).
constexpr double kFractionTolerance = 2e-5;

using ExamplePlant = access_tests::OpenedProblem<&fixtures::examplePlant>;

float one(const std::string& cls, const std::string& attr, const std::string& id) {
  const access_tests::Reals r = realRequest(cls, attr, id);
  EXPECT_EQ(r.ierr, 0) << attr << " of " << id << r.out;
  return r.values.empty() ? 0.0f : r.values.front();
}

std::vector<double> vectorOf(const std::string& attr, const std::string& id) {
  const access_tests::Reals r = realRequest("STREAM", attr, id);
  EXPECT_EQ(r.ierr, 0) << attr << " of " << id << r.out;
  return {r.values.begin(), r.values.end()};
}

TEST_F(ExamplePlant, EachStreamReadsAsTheFlashOfItsCompositionAtItsState) {
  ASSERT_EQ(counts.nstrm, static_cast<std::int32_t>(std::size(fixtures::kExampleStreams)));
  const auto n = static_cast<std::size_t>(counts.ncomp);
  std::vector<double> states;
  for (const char* id : fixtures::kExampleStreams) {
    SCOPED_TRACE(id);
    const double t = one("STREAM", "Temperature", id);
    const double p = one("STREAM", "Pressure", id);
    std::vector<double> z = vectorOf("TotalComposition", id);
    ASSERT_EQ(z.size(), n);
    api_flash::FlashRequest request;
    request.tempin = t;
    request.presin = p * 1000.0;  // set 4 of the shipped table: kPa, taken at 1000 times
    request.iftype = 1;
    request.ncomp = counts.ncomp;
    std::vector<double> y(n), x(n), w(n);
    api_flash::FlashResults out;
    out.compV = y;
    out.compL = x;
    out.compW = w;
    std::int32_t ierr = -99;
    api_flash::VFLASH(0, id, request, z, out, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(one("STREAM", "VaporFraction", id), out.fracv, kFractionTolerance);
    EXPECT_NEAR(one("STREAM", "LiquidFraction", id), out.fracl, kFractionTolerance);
    EXPECT_NEAR(one("STREAM", "WaterFraction", id), out.fracw, kFractionTolerance);
    // A phase the stream holds has the flash's composition.
    const std::vector<double> vapour = vectorOf("VaporComposition", id);
    const std::vector<double> liquid = vectorOf("LiquidComposition", id);
    for (std::size_t i = 0; i < n; ++i) {
      if (out.fracv > 0.0) {
        EXPECT_NEAR(vapour[i], y[i], kFractionTolerance) << "vapour " << i;
      }
      if (out.fracl > 0.0) {
        EXPECT_NEAR(liquid[i], x[i], kFractionTolerance) << "liquid " << i;
      }
    }
    // The stored molar enthalpy is the flash's (kJ/kmol against J/kmol), within 1e-4 of the
    // larger of it and 50 K of the gas constant's heat capacity.
    const double h = out.fracv * out.enthv + out.fracl * out.enthl + out.fracw * out.enthw;
    const double read = one("STREAM", "TotalMolarEnthalpy", id) * 1000.0;
    EXPECT_NEAR(read, h, 1e-4 * std::max(std::abs(h), 50.0 * 8314.0));
    states.push_back(h);
  }
  // The valve keeps the enthalpy of the separator's liquid.
  EXPECT_NEAR(states[4], states[2], 1e-4 * std::abs(states[2]));
}

// The heat capacity at constant volume of a stream's vapour lies below the one at constant
// pressure that VPROPS gives for the same vapour at the stream's state (Cp - Cv = T v
// alpha^2 / kappa_T > 0). (Before: LET-LIQ, mostly liquid, answered a Cv of 82.6 against a
// vapour Cp of 39.0 kJ/(kmol K): its step heated the liquid too.)
TEST_F(ExamplePlant, VapourCvLiesBelowTheVapoursCp) {
  const auto n = static_cast<std::size_t>(counts.ncomp);
  for (const char* id : fixtures::kExampleStreams) {
    SCOPED_TRACE(id);
    if (!(one("STREAM", "VaporFraction", id) > 0.0f)) continue;
    const double cv = one("STREAM", "VapCV", id);
    std::vector<double> y = vectorOf("VaporComposition", id);
    ASSERT_EQ(y.size(), n);
    std::vector<double> props(9, 0.0);
    std::int32_t ierr = -99;
    api_flash::VPROPS(0, id, one("STREAM", "Temperature", id),
                      one("STREAM", "Pressure", id) * 1000.0, y, 1, counts.ncomp, 9, props, ierr);
    ASSERT_EQ(ierr, 0);
    const double cp = props[5] / 1000.0;  // J/(kmol K) to kJ/(kmol K)
    EXPECT_GT(cv, 0.0);
    EXPECT_LT(cv, cp);
  }
}

TEST_F(ExamplePlant, UnitsBalanceTheirStreams) {
  const auto n = static_cast<std::size_t>(counts.ncomp);
  const auto flows = [&](const char* id) {
    const double rate = one("STREAM", "TotalMolarRate", id);
    std::vector<double> f = vectorOf("TotalComposition", id);
    for (double& v : f) v *= rate;
    return f;
  };
  const std::vector<double> feed = flows("FEED"), gas = flows("SEP-GAS"), liquid = flows("SEP-LIQ"),
                            compressed = flows("COMP-OUT"), letDown = flows("LET-LIQ");
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(gas[i] + liquid[i], feed[i], 1e-5 * 100.0);
    EXPECT_NEAR(compressed[i], gas[i], 1e-5 * 100.0);
    EXPECT_NEAR(letDown[i], liquid[i], 1e-5 * 100.0);
  }
  // The units' results are their outlets' states.
  EXPECT_FLOAT_EQ(one("Flash", "TempCalc", "INLET-SEP"), one("STREAM", "Temperature", "SEP-GAS"));
  EXPECT_FLOAT_EQ(one("Compressor", "TempCalc", "COMPRESSOR"),
                  one("STREAM", "Temperature", "COMP-OUT"));
  EXPECT_FLOAT_EQ(one("Compressor", "PresCalc", "COMPRESSOR"),
                  one("STREAM", "Pressure", "COMP-OUT"));
  EXPECT_FLOAT_EQ(one("Valve", "TempCalc", "LETDOWN"), one("STREAM", "Temperature", "LET-LIQ"));
  EXPECT_FLOAT_EQ(one("Valve", "PresCalc", "LETDOWN"), one("STREAM", "Pressure", "LET-LIQ"));
}

// What the README says of the report listing: the open creates it, and a session of data
// requests and flashes on a sound problem without diagnostic switches writes nothing there.
TEST_F(ExamplePlant, ASessionLeavesTheReportListingEmpty) {
  const std::filesystem::path listing = dir->file(problemName + ".zqw");
  ASSERT_TRUE(std::filesystem::exists(listing));
  for (const char* id : fixtures::kExampleStreams) {
    for (const char* attr : {"Temperature", "TotalMolarEnthalpy", "VapDensityAct", "LiqCP"}) {
      realRequest("STREAM", attr, id);
    }
  }
  std::vector<double> z = vectorOf("TotalComposition", "FEED");
  api_flash::FlashRequest request;
  request.presin = 5000.0 * 1000.0;
  request.tempin = 250.0;
  request.iftype = 7;  // a bubble point at the pressure, from 250 K
  request.ncomp = counts.ncomp;
  std::vector<double> y(z.size()), x(z.size()), w(z.size());
  api_flash::FlashResults out;
  out.compV = y;
  out.compL = x;
  out.compW = w;
  std::int32_t ierr = -99;
  api_flash::VFLASH(0, "FEED", request, z, out, ierr);
  EXPECT_EQ(ierr, 0);
  api_access::PACLOS();
  EXPECT_EQ(std::filesystem::file_size(listing), 0U);
}

}  // namespace
