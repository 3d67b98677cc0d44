// Digit 8 of the K option word asks for ln K in place of K. Each route of KCALC, with the
// water, correlation and liquid-liquid steps that finish the K-values, gives with the digit
// set the logarithm of what it gives without it, for every component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "equilibrium_test_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {
namespace kvalue_log_option_cases {

using namespace kvalue_test;

constexpr double kT = 300.0;
constexpr double kP = 2000.0;
const std::vector<double>& kKij = kvalue_test::kTernaryPairs;
// Vapour composition by component; like the liquid below it sums to 1 (0.85 + 0.12 + 0.03).
const std::vector<double> kY = {0.85, 0.12, 0.03};
const std::vector<double> kX = {0.15, 0.35, 0.50};
constexpr std::int32_t kLnK = equilibrium::kLnKDigit;

void useCubic() { useKValueMethod(101, cubicBlock(Cubic::PengRobinson, kKij), 1); }

// A fixed split of the liquid, a quarter of it liquid 1.
void fixedSplit(const equilibrium::LiquidSplitRequest&, equilibrium::LiquidSplitResult& r) {
  // With the weight 0.25 on x1 the halves mix back to about the feed kX: 0.25 * 0.25 + 0.75 * 0.12
  // = 0.1525 against 0.15 for the first component.
  const std::vector<double> x1 = {0.25, 0.60, 0.15}, x2 = {0.12, 0.27, 0.61};
  std::copy(x1.begin(), x1.end(), r.x1.begin());
  std::copy(x2.begin(), x2.end(), r.x2.begin());
  r.theta = 0.25;
  r.za = 0.1;
  r.zb = 0.12;
  r.status = 0;
}

// A stored K-value model of level 1 about (kT, kP).
void storedModel() {
  equilibrium::storedModelSwitches = {1, 1, 1};
  std::int32_t handle = 0, ierr = 0;
  methods::ALDESC(handle, ierr, 1);
  ASSERT_EQ(ierr, 0);
  const methods::StoredModelBlock& b = methods::storedModelBlock;
  // The index k counts from 0 while the block's values start one past its offset, hence the + 1: k
  // = 2 at offset b.k0 lands on b.start + b.k0 + 3.
  const auto put = [&](std::int32_t offset, std::size_t k, double v) {
    storage::CORSTO.setReal(b.start + offset + static_cast<std::int32_t>(k) + 1, v);
  };
  put(0, 0, kT);
  put(0, 1, kP);
  const std::vector<double> k0 = {4.0, 0.8, 0.05}, dkdt0 = {0.01, 0.02, 0.003};
  for (std::size_t i = 0; i < kN; ++i) {
    put(b.k0, i, k0[i]);
    put(b.dkdt0, i, dkdt0[i]);
    // Slope of a K that goes as 1/P, so dK/dP = -K/P; the first component gets -4.0 / 2000 =
    // -0.002.
    put(b.dkdp0, i, -k0[i] / kP);
  }
}

// One way through KCALC: kcopt is the option word without digit 8, and setup runs after
// startKValueRun in both passes.
struct Route {
  std::string name;
  std::int32_t kcopt;
  std::function<void()> setup;
};

TEST(KCALC, DigitEightGivesTheLogarithmOfEveryRoutesKValues) {
  const auto water = [](std::int32_t option) {
    // The returned set-up runs after this outer lambda has ended, so it must hold the option by
    // value.
    return [option] {
      useCubic();
      problem::THCTL.idecnt = 3;
      problem::THCTL.waterComponent = 3;
      problem::THCTL.waterOption = option;
    };
  };
  const std::vector<Route> routes = {
      {"fugacity route", 1, useCubic},
      {"water K-value by the solubility of the temperature", 1,
       water(problem::kWaterFromTemperature)},
      {"water K-value without a solubility correlation", 1,
       water(problem::kNoSolubilityCorrelation)},
      {"per-component correlation", 1,
       [] {
         useCubic();
         storage::CORSTO[methods::MSPTRS.integerSectors(1) + 20] = 1;
         correlation_testing::Record none;
         // Component 1 is marked as having no correlation, so the set mixes a component without
         // one and a component with an Antoine record.
         none.component = 1;
         none.noCorrelation = true;
         correlation_testing::Record propane =
             correlation_testing::antoineRecord(2, kAntoine[1].a, kAntoine[1].b, kAntoine[1].c);
         propane.auxiliary = 2.0;
         correlation_testing::installSet(1902, 1, {none, propane});
       }},
      {"Raoult's law", 0, useCubic},
      {"Wilson estimate", 0,
       [] { useKValueMethod(101, cubicBlock(Cubic::PengRobinson, kKij), 2); }},
      {"two liquids", 1,
       [] {
         useCubic();
         useLiquidLiquidMethod(101);
         equilibrium::fillLiquidSplit(fixedSplit);
       }},
      {"stored model", 1,
       [] {
         useCubic();
         storedModel();
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    std::vector<double> k;
    // The plain pass must come first, since its K-values are the reference for the logarithmic
    // pass.
    for (const bool logarithm : {false, true}) {
      startKValueRun();
      route.setup();
      // Adding works as setting the digit because the route words are 0 or 1 and leave digit 8
      // empty.
      const KResult r = kcalc(kY, kX, kT, kP, route.kcopt + (logarithm ? kLnK : 0));
      ASSERT_EQ(r.ierr, 0);
      if (!logarithm) {
        k = r.k;
        continue;
      }
      for (std::size_t i = 0; i < kN; ++i) {
        ASSERT_GT(k[i], 0.0) << i;
        // The tolerance is absolute up to |ln K| = 1 and relative beyond: K = 0.05 has ln K near
        // -3.0 and is allowed 3e-12.
        EXPECT_NEAR(r.k[i], std::log(k[i]), 1e-12 * std::max(1.0, std::fabs(std::log(k[i]))))
            << "component " << i + 1;
      }
    }
    // The stored-model and water set-ups write these globals, so they are cleared before the next
    // route.
    equilibrium::storedModelSwitches = {};
    problem::THCTL.idecnt = 0;
    problem::THCTL.waterComponent = 0;
  }
}

}  // namespace kvalue_log_option_cases
}  // namespace
