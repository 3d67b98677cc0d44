// Which phase a checked route calls its vapour where the two phases differ much in molar mass:
// nitrogen / methane / n-octane (Peng-Robinson; k 0.036 nitrogen / methane, 0.1 nitrogen /
// n-octane, 0.04 methane / n-octane, values of the size such pairs take) at 150 and 200 K and
// 10,000 to 20,000 kPa, a dense nitrogen-rich fluid beside an n-octane-rich liquid. The
// liquid's molar volume is the larger, and so is its compressibility factor (0.96 against
// 0.47 at 150 K and 10,000 kPa), but it is the denser by mass (737 against 450 kg/m3): the
// three-phase flash (41 = 2 and -1), which put the phase of larger compressibility factor in
// the vapour's words, reported the liquid of 0.72 n-octane as the vapour under status 0. Each
// route's answer must be the test's own equilibrium with the lighter phase by mass density in
// the vapour's words (the judge of PublishedCases).
#include "published_cases.hpp"
#include "support/fluid_systems.hpp"

namespace {
namespace dense_phase_words {

using namespace published_cases;

TEST_F(PublishedCases, DenseNitrogenIsTheVapourBesideOctane) {
  System s = systemOf(fluid_systems::nitrogenMethaneOctane(), {});
  s.states = {{150.0, 10000.0, {0.25, 0.125, 0.625}}, {150.0, 10000.0, {0.5, 0.25, 0.25}},
              {150.0, 20000.0, {0.375, 0.125, 0.5}},  {150.0, 20000.0, {0.5, 0.375, 0.125}},
              {200.0, 20000.0, {0.125, 0.5, 0.375}},  {200.0, 20000.0, {0.25, 0.5, 0.25}}};
  // The words themselves differ by route (the Gibbs flash and the compare mode call the
  // nitrogen-rich fluid a second liquid, by its pseudo-critical estimate); each answer is
  // judged on its own.
  for (const Route& r : kRoutes) {
    open(s, r);
    for (const State& st : s.states) judge(s, r, st);
  }
}

}  // namespace dense_phase_words
}  // namespace
