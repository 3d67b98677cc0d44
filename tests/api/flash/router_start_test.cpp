// What one router call takes over from the calls before it, through VFLASH:
//   - the mark that DRICE closed the split (FLSTAT word 11), which has the general flash rebuild
//     the answer's phases from DRICE's liquid fraction, belongs to the answer of the router call
//     that set it: an answer of any other flash, or of a later call in the same stream flash
//     (a trial of a search), carries none;
//   - FLASHT after the router's own flash (the compare mode, switch 41 = 3, and the fallback
//     after a failed three-phase flash) starts from the liquid-liquid split the router was
//     entered with, as FLASHT on the default route does, and gives the same answer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "flash/algorithms.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {

// The router's problem of COMPONENTS (pair coefficients KIJ, packed triangle; the equation
// named for the liquid-liquid K-values too when LIQUIDS), its feed Z at 300 K and 1000 kPa,
// and the diagnostic switches 41 and 45.
fixtures::ProblemDescription routerStartProblem(const std::vector<std::string>& components,
                                                std::vector<double> kij, bool liquids,
                                                std::int32_t switch41, std::int32_t switch45,
                                                const std::vector<double>& z) {
  return exports_test::routedProblem("rstart", flash_test::components(components), std::move(kij),
                                     300.0, 1000.0, z, {liquids, switch41, switch45});
}

// VFLASH of TYPE of the feed Z at T (K) and P (kPa); type 12 asks for half the feed as vapour.
std::int32_t startVflash(std::int32_t type, double t, double p, std::vector<double> z) {
  api_flash::FlashRequest in;
  in.tempin = t;
  in.presin = p * 1000.0;
  in.vfrac = 0.5;
  in.iftype = type;
  in.ncomp = static_cast<std::int32_t>(z.size());
  std::array<std::vector<double>, 3> phases;
  for (auto& v : phases) v.assign(z.size(), -9.0);
  api_flash::FlashResults r;
  r.compV = phases[0];
  r.compL = phases[1];
  r.compW = phases[2];
  std::int32_t ierr = 99;
  api_flash::VFLASH(0, "FEED", in, z, r, ierr);
  return ierr;
}

std::string startState(double t, double p, const std::vector<double>& z) {
  std::ostringstream o;
  o << t << " K, " << p << " kPa, z";
  for (const double e : z) o << " " << e;
  return o.str();
}

// ---------------------------------------------------------------------------------------
// The DRICE mark
// ---------------------------------------------------------------------------------------

// Every solved answer an algorithm hands back to the router while the mark is set must be the
// split DRICE closed: its liquid fraction DRICE's (FLCTL2 word 2), the vapour the rest. The
// algorithms are the library's own, watched through the algorithm seam.
struct MarkWatch {
  flash::FlashAlgorithms library;
  int marked = 0;     // solved answers handed back with the mark set
  int foreign = 0;    // of those, answers that are not DRICE's split
  std::string first;  // the first foreign one
  std::string state;  // the call being made
};
MarkWatch watch;

void judgeMark(const char* algorithm, const flash::IsothermalFlash& a) {
  if (a.IFFAIL != flash::kFlashSolved || flash::FLSTAT.closedByDrice() != 1) return;
  ++watch.marked;
  const double l = methods::FLCTL2.words(2);
  if (a.state->FLIQHC == l && a.state->FVAPOR == 1.0 - l) return;
  if (watch.foreign++ == 0) {
    std::ostringstream o;
    o << algorithm << " on " << watch.state << ": liquid " << a.state->FLIQHC << ", vapour "
      << a.state->FVAPOR << ", DRICE's liquid " << l;
    watch.first = o.str();
  }
}
void watchedFlasht(flash::IsothermalFlash& a) {
  watch.library.flasht(a);
  judgeMark("FLASHT", a);
}
void watchedFlashn(flash::IsothermalFlash& a, const flash::TwoPhaseWork& w, std::int32_t level) {
  watch.library.flashn(a, w, level);
  judgeMark("FLASHN", a);
}
void watchedFlashc(flash::IsothermalFlash& a, std::int32_t& kxopt, const flash::TwoPhaseWork& w,
                   const flash::NewtonWork& newton, std::int32_t level) {
  watch.library.flashc(a, kxopt, w, newton, level);
  judgeMark("FLASHC", a);
}
void watchedFlas3p(flash::IsothermalFlash& a, const flash::ThreePhaseWork& w, std::int32_t& level) {
  watch.library.flas3p(a, w, level);
  judgeMark("FLAS3P", a);
}
void watchedFls3w1(flash::IsothermalFlash& a, const flash::FreeWaterWork& w, std::int32_t& level) {
  watch.library.fls3w1(a, w, level);
  judgeMark("FLS3W1", a);
}
void watchedFlasgb(flash::IsothermalFlash& a) {
  watch.library.flasgb(a);
  judgeMark("FLASGB", a);
}

// Feeds of a few parts per million or 1e-8 beside the bulk (methane, propane, n-decane,
// hydrogen sulphide, water), where the K-values span many decades and the bracketed split
// closes by DRICE. Before each router call started unmarked, the three-phase flash's answers
// (302 of them on this map under 41 = 2), the substitution flash's (291 under 41 = 3 without a
// liquid-liquid code) and the positive flash's (127 under 41 = 1000) within a search carried
// the mark of an earlier trial, and the general flash rebuilt them from that trial's liquid
// fraction.
TEST(RouterDriceMark, BelongsToTheAnswerOfTheCallThatSetIt) {
  multiphase::installSlots();
  testing_support::StopThrows stop;
  watch = MarkWatch{};
  watch.library = flash::flashAlgorithms();
  flash::FlashAlgorithms watched = watch.library;
  watched.flasht = &watchedFlasht;
  watched.flashn = &watchedFlashn;
  watched.flashc = &watchedFlashc;
  watched.flas3p = &watchedFlas3p;
  watched.fls3w1 = &watchedFls3w1;
  watched.flasgb = &watchedFlasgb;
  const flash::ScopedFlashAlgorithms seam(watched);

  const std::vector<std::string> components = fluid_systems::traceFeedSystem().componentNames();
  const std::vector<double>& kij = fluid_systems::traceFeedSystem().kij;
  const std::vector<std::vector<double>> feeds{{1.0 - 4e-6, 1e-6, 1e-6, 1e-6, 1e-6},
                                               {1e-8, 1e-8, 1.0 - 3e-8, 1e-8, 0.0},
                                               {1e-8, 1e-8, 1e-8, 1e-8, 1.0 - 4e-8},
                                               {2e-6, 0.0, 1e-6, 0.0, 1.0 - 3e-6}};
  struct Route {
    const char* name;
    bool liquids;
    std::int32_t switch41, switch45;
  };
  const std::vector<Route> routes{{"41=0", true, 0, 0},
                                  {"41=2", true, 2, 0},
                                  {"41=3 no LL code", false, 3, 0},
                                  {"41=1000", true, 1000, 0},
                                  {"45=1", true, 0, 1}};
  // Under the sanitizers, where each search costs several times as much, the map's corners.
  const std::vector<double> temperatures = testing_support::kInstrumented
                                               ? std::vector<double>{200.0, 450.0}
                                               : std::vector<double>{200.0, 300.0, 450.0};
  const std::vector<double> pressures = testing_support::kInstrumented
                                            ? std::vector<double>{300.0, 20000.0}
                                            : std::vector<double>{300.0, 8000.0, 20000.0};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    const flash_test::OpenProblem open(
        dir, routerStartProblem(components, kij, r.liquids, r.switch41, r.switch45, feeds[0]));
    for (const double t : temperatures) {
      for (const double p : pressures) {
        for (const std::vector<double>& z : feeds) {
          for (const std::int32_t type : {1, 4, 5, 6, 7, 12}) {
            watch.state = "type " + std::to_string(type) + ", " + startState(t, p, z);
            startVflash(type, t, p, z);
          }
        }
      }
    }
  }
  EXPECT_GT(watch.marked, 0) << "no split on this map closed by DRICE";
  EXPECT_EQ(watch.foreign, 0) << "first: " << watch.first;
}

// ---------------------------------------------------------------------------------------
// FLASHT's start after the router's own flash
// ---------------------------------------------------------------------------------------

// The answer of the first FLASHT of a VFLASH call.
struct FlashtAnswer {
  bool ran = false;
  std::int32_t iffail = -1;
  std::array<double, 4> fractions{};
  double mpfrc1 = 0.0, mpfrc2 = 0.0;
  std::vector<double> x, y, k;
  bool operator==(const FlashtAnswer&) const = default;
};
FlashtAnswer firstFlasht;
flash::FlashAlgorithms libraryAlgorithms;

void recordingFlasht(flash::IsothermalFlash& a) {
  libraryAlgorithms.flasht(a);
  if (firstFlasht.ran) return;
  const auto n = static_cast<std::size_t>(a.NCOMP);
  firstFlasht.ran = true;
  firstFlasht.iffail = a.IFFAIL;
  firstFlasht.fractions = {a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ, a.state->FVAPOR};
  firstFlasht.mpfrc1 = flash::MPFRC1();
  firstFlasht.mpfrc2 = flash::MPFRC2();
  firstFlasht.x.assign(a.X.begin(), a.X.begin() + static_cast<std::ptrdiff_t>(n));
  firstFlasht.y.assign(a.Y.begin(), a.Y.begin() + static_cast<std::ptrdiff_t>(n));
  firstFlasht.k.assign(a.XK.begin(), a.XK.begin() + static_cast<std::ptrdiff_t>(n));
}

// FLASHT's answer to VFLASH at T, P and Z right after the problem is opened with switch 41 at
// SWITCH41 (not run: a route that did not reach FLASHT).
FlashtAnswer flashtAfterOpen(std::int32_t switch41, double t, double p,
                             const std::vector<double>& z) {
  testing_support::TempDir dir;
  const flash_test::OpenProblem open(
      dir, routerStartProblem(fluid_systems::huronAcidGas().componentNames(),
                              fluid_systems::huronAcidGas().kij, true, switch41, 0, z));
  firstFlasht = FlashtAnswer{};
  startVflash(1, t, p, z);
  return firstFlasht;
}

// The acid gas in the set that names the equation for the liquid-liquid K-values too. The
// compare mode runs the three-phase flash, then FLASHT; the three-phase route falls back on
// FLASHT where its flash fails. FLASHT started there from the liquids the three-phase flash
// left, and its answer differed from the default route's in 43 of 1,330 states of the acid gas
// map (these among them; at 205 K, 5000 kPa, z 0.6 0.1 0.3 vapour 0.29 for 0.48). Wherever
// FLASHT runs it now gives the default route's answer, word for word.
TEST(RouterFlashtStart, AfterTheRoutersOwnFlashAsOnTheDefaultRoute) {
  multiphase::installSlots();
  testing_support::StopThrows stop;
  libraryAlgorithms = flash::flashAlgorithms();
  flash::FlashAlgorithms recording = libraryAlgorithms;
  recording.flasht = &recordingFlasht;
  const flash::ScopedFlashAlgorithms seam(recording);
  int compared = 0;
  for (const double t : {200.0, 205.0, 210.0}) {
    for (const double p : {5000.0, 6000.0}) {
      for (double z1 = 0.3; z1 < 0.75; z1 += 0.1) {
        for (double z2 = 0.1; z1 + z2 < 0.95; z2 += 0.2) {
          const std::vector<double> z{z1, z2, 1.0 - z1 - z2};
          const FlashtAnswer own = flashtAfterOpen(0, t, p, z);
          ASSERT_TRUE(own.ran);
          for (const std::int32_t switch41 : {2, 3}) {
            SCOPED_TRACE("41=" + std::to_string(switch41) + ", " + startState(t, p, z));
            const FlashtAnswer after = flashtAfterOpen(switch41, t, p, z);
            if (!after.ran) continue;  // the three-phase flash answered alone
            ++compared;
            EXPECT_TRUE(after == own)
                << "vapour " << after.fractions[3] << " against " << own.fractions[3]
                << ", liquid-1 share " << after.mpfrc1 << " against " << own.mpfrc1
                << ", methane in the liquid " << after.x[0] << " against " << own.x[0];
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
