// A hydrotreater's effluent (outside_feeds::hydrotreaterEffluent: hydrogen, hydrogen sulphide,
// methane, propane, n-decane, water) in a set that decants free water, on every free-water
// route. Near where its vapour and liquid close the model's check lets the lone liquid stand
// and the dry equation splits the feed: the routes answer that split on one footing. Past the
// dry equation's dew point the lone phase, holding all the water, was answered as the flash's
// liquid, its water counted as liquid water: the hydrogen-rich feed (Z 1.08, phase
// identification parameter 1.35, some four times its pseudo-critical temperature) fell from
// 22,166 kJ/kmol at 519.1 K (V 0.9994) to 20,431 at 519.2 K, and the searches of a given
// enthalpy or entropy landed 17-30 K from their base state under status 0; the heavier feed's
// lone liquid at 561.8 K lay below the split beside it, and its searches landed 2-4 K off.
// Inside the heavier feed's split on one footing (561-561.75 K) its vapour falls fast and its
// enthalpy and entropy fall a little with it, the water moving from steam into liquid water:
// its isobar here steps over that band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "free_water_opened.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_effluent_test {

constexpr std::int32_t kEnthalpyGiven = 3, kEntropyGiven = 9;

// An isobar of one feed, its temperatures rising, each either side of where the split closes.
struct Isobar {
  const char* name;
  std::vector<double> z;
  double p;  // kPa
  std::vector<double> temperatures;
};

const std::vector<Isobar>& isobars() {
  static const std::vector<Isobar> lines{
      // The hydrogen-rich feed: the dry equation's dew point near 519.15 K.
      {"rich", {0.665, 0.0285, 0.076, 0.038, 0.095, 0.05}, 35583.76,
       {511.7336, 518.0, 519.0, 519.1, 519.2, 520.0, 527.1}},
      // The heavier feed: the split on one footing ends near 561.75 K with V 0.14.
      {"heavy", {0.49, 0.049, 0.098, 0.049, 0.294, 0.02}, 20094.526,
       {558.0, 560.0, 560.5, 561.8, 562.0, 563.0}},
      // The hydrogen-rich feed one phase all along at 90 MPa.
      {"rich, 90 MPa", {0.665, 0.0285, 0.076, 0.038, 0.095, 0.05}, 90762.23,
       {468.0, 472.0, 476.0, 480.0}}};
  return lines;
}

// A search of a given enthalpy or entropy (TYPES): from START on isobar LINE, the value that of
// the state at the isobar's temperature BASE (an index), the state just above it BESIDE.
struct Search {
  std::size_t line, base, beside;
  double start;
  std::vector<std::int32_t> types;
};

// Every free-water route answers each state with status 0 and no line, the enthalpy and
// entropy rising with T along each isobar (a jump only upward where the split closes), the
// routes alike within 1e-9; and the searches of a given enthalpy (type 3) or entropy (type 9)
// from starts either side return the state that gave the value, within the header's 1e-7 of T
// and the rounding of the words the value is made of.
TEST(FreeWaterEffluent, EnthalpyAndEntropyRiseWhereTheSplitCloses) {
  testing_support::StopThrows stop;
  const std::vector<Search> searches{{0, 0, 1, 496.4, {kEnthalpyGiven, kEntropyGiven}},
                                     {0, 0, 1, 527.1, {kEnthalpyGiven, kEntropyGiven}},
                                     {0, 5, 6, 511.7, {kEnthalpyGiven, kEntropyGiven}},
                                     {1, 1, 2, 543.2, {kEnthalpyGiven, kEntropyGiven}},
                                     {1, 0, 1, 543.2, {kEntropyGiven}},
                                     {1, 4, 5, 566.0, {kEnthalpyGiven, kEntropyGiven}}};
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<std::vector<exports_test::VflashCall>>> got;
  struct Found {
    std::string what;
    exports_test::VflashCall call;
    double base, allowance;
  };
  std::vector<Found> found;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const free_water_opened::Opened route(r, outside_feeds::hydrotreaterEffluent(), 520.0,
                                          35583.76, isobars()[0].z, "fwhyd");
    ASSERT_TRUE(route.opened()) << r.name;
    SCOPED_TRACE(r.name);
    got.emplace_back();
    for (const Isobar& line : isobars()) {
      got.back().emplace_back();
      for (const double t : line.temperatures) {
        got.back().back().push_back(exports_test::vflash(1, t, line.p, line.z));
      }
    }
    if (testing_support::kInstrumented && &r != &routes[0]) continue;
    for (const Search& s : searches) {
      const Isobar& line = isobars()[s.line];
      const exports_test::VflashCall& base = got.back()[s.line][s.base];
      const exports_test::VflashCall& beside = got.back()[s.line][s.beside];
      for (const std::int32_t type : s.types) {
        const bool entropy = type == kEntropyGiven;
        exports_test::VflashCall c;
        c.type = type;
        c.t = s.start;
        c.p = line.p * 1000.0;
        (entropy ? c.s : c.h) = entropy ? base.entropy() : base.enthalpy();
        c.z = line.z;
        c.ncomp = static_cast<std::int32_t>(line.z.size());
        c.run();
        found.push_back({std::string(r.name) + ", " + line.name + ", type " +
                             std::to_string(type) + " from " + std::to_string(s.start) + " K",
                         c, base.tOut,
                         exports_test::searchedStateAllowance(base, beside, entropy)});
      }
    }
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  for (const Found& f : found) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(f.call.ierr, 0);
    EXPECT_NEAR(f.call.tOut, f.base, f.allowance);
  }
  for (std::size_t k = 0; k < isobars().size(); ++k) {
    const Isobar& line = isobars()[k];
    for (std::size_t r = 0; r < routes.size(); ++r) {
      for (std::size_t j = 0; j < line.temperatures.size(); ++j) {
        const exports_test::VflashCall& c = got[r][k][j];
        SCOPED_TRACE(std::string(routes[r].name) + ", " + line.name + " at " +
                     std::to_string(line.temperatures[j]) + " K");
        ASSERT_EQ(c.ierr, 0);
        EXPECT_NEAR(c.fv, got[0][k][j].fv, 1e-9);
        EXPECT_NEAR(c.enthalpy(), got[0][k][j].enthalpy(), 1e-9 * std::fabs(c.enthalpy()));
        if (j == 0) continue;
        const exports_test::VflashCall& below = got[r][k][j - 1];
        EXPECT_GT(c.enthalpy(), below.enthalpy());
        EXPECT_GT(c.entropy(), below.entropy());
      }
    }
  }
}

}  // namespace free_water_effluent_test
}  // namespace
