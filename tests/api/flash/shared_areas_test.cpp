// The shared areas a test program reads are the ones the exported calls fill: this program links
// the exports on the static archives (vendrakol_static), one copy of every area. Beside the
// shared library a program holds two copies of the areas of each layer it links an archive of,
// the library's own (hidden), which the exports write, and the archive's, which the tests read as
// it stood at the program's start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

// After an open through PAOPEN the test sees the exchange words the open sets (the fixed-
// fraction flashes' temperature step and pressure tolerance, each with its smaller part: 0.9
// and 0.2 of it); after a flash of two liquids through VFLASH, the key components of that
// flash's liquid split, which name the liquids of its answer: liquid 1 (the L words) holds more
// of key 1 than liquid 2 (the W words), liquid 2 more of key 2. A second copy read 0.0 and 0.
TEST(SharedAreas, TheTestReadsTheAreasTheExportsFilled) {
  testing_support::TempDir dir;
  // Methane / carbon dioxide / hydrogen sulphide / water at 190 K and 9000 kPa: about 1 % of
  // the feed a water-rich liquid beside a hydrocarbon liquid.
  const std::vector<double> z{0.8, 0.1, 0.09, 0.01};
  fixtures::ProblemDescription d =
      exports_test::threePhaseProblem("areas", fluid_systems::acidGasWithWater().componentNames(),
                                      fluid_systems::acidGasWithWater().kij, 190.0, 9000.0, z);
  d.gdp[140] = 2;  // switch 41: the three-phase flash
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "areas"), 0);

  const methods::ThermoExchange& words = methods::THDXCH;
  EXPECT_GT(words.temperatureStep, 0.0);
  EXPECT_DOUBLE_EQ(words.temperatureStepSmall, 0.9 * words.temperatureStep);
  EXPECT_GT(words.pressureTolerance, 0.0);
  EXPECT_DOUBLE_EQ(words.pressureToleranceSmall, 0.2 * words.pressureTolerance);

  const exports_test::VflashCall c = exports_test::vflash(1, 190.0, 9000.0, z);
  ASSERT_EQ(c.ierr, 0);
  ASSERT_GT(c.fl, 1e-3);
  ASSERT_GT(c.fw, 1e-3);
  const std::int32_t key1 = words.L1KEY, key2 = words.L2KEY;
  ASSERT_TRUE(key1 >= 1 && key1 <= 4 && key2 >= 1 && key2 <= 4 && key1 != key2)
      << "keys " << key1 << " and " << key2;
  const auto at = [](const std::vector<double>& x, std::int32_t k) {
    return x[static_cast<std::size_t>(k - 1)];
  };
  EXPECT_GT(at(c.x, key1), at(c.w, key1));
  EXPECT_GT(at(c.w, key2), at(c.x, key2));
  PACLOS();
}

}  // namespace
