// UFLSH's word 7, the compressibility factor of each phase it returns, on every route the
// switches choose: the phase's own Z at the T and P the vectors name, on the tests' own
// long-double equation (support/peng_robinson_reference.hpp) with the phase's own amounts, the
// vapour on the equation's largest root and a liquid on its smallest. The word had been what the
// answering flash left in its record: the Gibbs flash of switch 45 left 1 for a vapour and 0 for
// a liquid, the three-phase flash of a set with liquid-liquid K-values the Z of its last trial
// (0.538 for the ethylene splitter's one-phase feed at 282 K and 4000 kPa, whose own is 0.524),
// and near a critical point the two-phase flashes likewise (0.444 for the same feed at 292 K and
// 5000 kPa, whose own is 0.399; 0.940 for the vapour of methane / n-hexane / water beside its two
// liquids at 170 F and 725 psia, whose own is 0.913), all under status 0.
// And a vector whose amounts do not sum to its rate word: the amounts are the composition's
// shares, scaled to the rate, as the header says.
// Pure-component constants and pair coefficients: outside_feeds.hpp (Poling, Prausnitz and
// O'Connell (2001), Appendix A).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "outside_phase_calls.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace vector_compressibility {

using outside_phase_calls::Vectors;
using pr_reference::Real;

using outside_phase_calls::kWordTolerance;  // single-precision words: 1e-5 of Z

struct Case {
  const char* what;
  const fluid_systems::FluidSystem& (*system)();
  std::vector<double> z;
  double t, p;          // K, kPa
  const char* letters;  // the phases' words: V vapour, L liquid, W the second liquid
  bool liquidLiquid = false;  // a case of two liquids: only on the routes whose set reports them
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      {"ethylene splitter feed, one dense phase", outside_feeds::ethyleneEthane,
       outside_feeds::ethyleneEthaneFeed(), 282.0, 4000.0, "V"},
      {"ethylene splitter feed near its critical point", outside_feeds::ethyleneEthane,
       outside_feeds::ethyleneEthaneFeed(), 292.0, 5000.0, "V"},
      {"refinery off-gas, cold gas and liquid", outside_feeds::refineryOffGas,
       outside_feeds::refineryOffGasFeed(), 130.0, 500.0, "VL"},
      {"butanes and pentanes, one liquid", outside_feeds::butanesPentanes,
       outside_feeds::butanesPentanesFeed(), 300.0, 1000.0, "L"},
      {"methane / n-hexane / water, a vapour and two liquids", fluid_systems::methaneHexaneWater,
       {0.3, 0.3, 0.4}, 350.0, 5000.0, "VLW", true},
  };
  return all;
}

mixture_maps::MapSystem mapOf(const Case& c) { return mixture_maps::mapSystem(c.system()); }

// Builds in DIR the problem NAME of the system S on ROUTE, its feed Z at T (K) and P (kPa), and
// opens it through the export: the open's status.
std::int32_t openOnRoute(const testing_support::TempDir& dir, const char* name,
                         const mixture_maps::MapSystem& s, const exports_test::NamedRoute& route,
                         double t, double p, const std::vector<double>& z) {
  const fixtures::ProblemDescription d = exports_test::routedProblem(
      name, s.components, s.kij, t, p, z, {route.liquidLiquid, route.switch41, route.switch45});
  fixtures::buildProblem(dir.path(), d);
  return exports_test::openThroughExport(dir, name);
}

class VectorCompressibility : public ::testing::TestWithParam<exports_test::NamedRoute> {};

TEST_P(VectorCompressibility, WordSevenIsEachPhasesOwnZ) {
  const exports_test::NamedRoute& route = GetParam();
  testing_support::StopThrows stop;
  for (const Case& c : cases()) {
    if (c.liquidLiquid && !route.liquidLiquid) continue;
    SCOPED_TRACE(std::string(c.what) + " on " + route.name);
    const mixture_maps::MapSystem s = mapOf(c);
    testing_support::TempDir dir;
    ASSERT_EQ(openOnRoute(dir, "vectorz", s, route, c.t, c.p, c.z), 0);
    const Vectors v = outside_phase_calls::uflsh(c.z, c.t, c.p, 1);
    PACLOS();
    ASSERT_EQ(v.ierr, 0) << v.printed;
    std::string letters;
    const std::vector<phase_judge::Phase> phases = outside_phase_calls::vectorPhases(v, letters);
    ASSERT_EQ(letters, c.letters);
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, {v.t, v.p, v.z});
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const std::size_t word = std::string("VLW").find(letters[k]);
      Real z = 0.0L;
      eos.lnPhi(phases[k].x, &z, word == 0 ? 1 : 2);
      EXPECT_NEAR(v.v[word][6], static_cast<double>(z), kWordTolerance * static_cast<double>(z))
          << "the " << letters[k] << " vector";
    }
  }
}

// Type 3 given the enthalpy of a type-1 answer, from 3 % below its temperature, where the route
// refuses the start (three phases a set without liquid-liquid K-values cannot report): the
// search that takes over on fixed-state flashes meets the value, and its answer stands. The
// natural gas with a fifth of water at 300 K and 14,234.3 kPa, just above the temperature where
// its hydrocarbons drop a liquid: from 291.0000221 K under switch 45 the failed start left its
// working vapour Z of 95 in the stream's record, the phase vectors took it into word 7, and the
// answer met at 300.00003 K was refused as implausible (status 1, after
// " **** FLASGB  -  GIBBS FLASH FAILED ****").
TEST_P(VectorCompressibility, SearchFromARefusedStartKeepsItsAnswer) {
  const exports_test::NamedRoute& route = GetParam();
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem s = mixture_maps::mapSystem(outside_feeds::naturalGasTenWater());
  const mixture_maps::MapState st{300.0, 14234.3071371, outside_feeds::naturalGasTenWaterFeed()};
  testing_support::TempDir dir;
  ASSERT_EQ(openOnRoute(dir, "vectors", s, route, st.t, st.p, st.z), 0);
  const Vectors one = outside_phase_calls::uflsh(st.z, st.t, st.p, 1);
  ASSERT_EQ(one.ierr, 0) << one.printed;
  outside_phase_calls::Report r;
  outside_phase_calls::checkVectorSearches(st, one, exports_test::VflashCall{}, false, 0.0, r);
  PACLOS();
  for (const std::string& f : r.faults) ADD_FAILURE() << f;
}

// A host's vector whose amounts sum to 1.1 at a rate of 1: the flash takes the amounts' shares
// and scales them to the rate, so it answers as it does for the same amounts summing to the
// rate. The temporary stream took each amount over the rate word as a mole fraction, a
// composition summing to 1.1: the hydrogen sulphide-rich sour gas, one liquid at 210 K,
// 14,000 kPa and 250 K, 10,000 kPa, was refused on 41 = 2, 3 and -1 with and without the
// liquid-liquid K-values and on switch 45 (status 1, " THE FLASH FAILED WITH UFLSH STATUS 1"),
// and as a gas at 300 K, 2000 kPa on six of those routes, where every route answers the same
// amounts summing to 1.
TEST_P(VectorCompressibility, AmountsAreSharesScaledToTheRate) {
  const exports_test::NamedRoute& route = GetParam();
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem s = mixture_maps::mapSystem(outside_feeds::richSourGas());
  const std::vector<double> z = outside_feeds::richSourGasFeed();
  std::vector<double> more;
  for (const double v : z) more.push_back(1.1 * v);
  // A liquid at two states, a split of gas and liquid (0.62 gas), a gas.
  for (const auto& [t, p] :
       {std::pair{210.0, 14000.0}, {250.0, 10000.0}, {230.0, 3000.0}, {300.0, 2000.0}}) {
    SCOPED_TRACE(std::string(route.name) + " at " + std::to_string(t) + " K, " +
                 std::to_string(p) + " kPa");
    testing_support::TempDir dir;
    ASSERT_EQ(openOnRoute(dir, "shares", s, route, t, p, z), 0);
    const Vectors whole = outside_phase_calls::uflsh(z, t, p, 1);
    const Vectors shares = outside_phase_calls::uflsh(more, t, p, 1);
    PACLOS();
    ASSERT_EQ(whole.ierr, 0) << whole.printed;
    EXPECT_EQ(shares.ierr, 0) << shares.printed;
    if (shares.ierr != 0) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      // The same phases at the same rates and compositions (the feed words' rounding apart).
      EXPECT_NEAR(shares.v[k][0], whole.v[k][0], 1e-6) << "phase vector " << k;
      for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_NEAR(shares.v[k][10 + i], whole.v[k][10 + i], 1e-6)
            << "phase vector " << k << ", component " << i + 1;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, VectorCompressibility,
                         ::testing::ValuesIn(exports_test::everyNamedRoute()),
                         [](const ::testing::TestParamInfo<exports_test::NamedRoute>& route) {
                           std::string name;
                           for (const char ch : std::string(route.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace vector_compressibility
}  // namespace
