// Saturation points, the enthalpy and entropy searches and VPROPS swept through the exports on
// feeds no other test holds, on every checked route (switch 41 = 2, 3, -1, 1000 and switch 45,
// each with and without the liquid-liquid K-values) and, for the feed with water, on the set
// that decants free water. Judged on the tests' own long-double equation
// (support/peng_robinson_reference.hpp, support/phase_judge.hpp):
//   - a dew or bubble point (types 4-7, water dew points 10 and 11) of status 0 lies within
//     1e-6 of a boundary of its kind, where the incipient phase's tangent-plane distance from
//     the feed crosses zero (bisected to 1e-11 while the incipient phase is tracked, not by a
//     phase count); a refusal is counted where the equation has a point of the kind in range;
//     on the free-water set, whose water is no phase of the equation, the route's own
//     fixed-state flashes 0.1 % to either side of the point differ by the incipient phase;
//   - types 3 and 9, given the enthalpy or entropy of a fixed-state flash, return its
//     temperature within 1e-7 of the state the value names (beside it by the rounding of the
//     words the value is made of: exports_test::searchedStateAllowance);
//   - VPROPS of each phase of those flashes: Z and the enthalpy departure of the equation's
//     root within 1e-6.
//
//   - type 12 at the envelope's pressures, for vapour fractions of 0.02, 0.5 and 0.98: the
//     fraction met within the call's tolerance, the answer balanced and at equilibrium on the
//     equation; a refusal is counted where the equation's feed splits at that pressure;
//   - no call answers with status 0 after printing a line that tells of a failed flash.
//
// The sweep runs when VENDRAKOL_OUTSIDE_SATURATION names a report file (minutes) and writes a
// line per fault and a table of counts there; VENDRAKOL_OUTSIDE_SATURATION_ONLY names the
// systems to run (their names within its text).
//
// Pure-component constants: the fixtures' (tests/fixtures/published_components.cpp). The pair
// coefficients are of the size tabulated for this equation; the answers are judged on the
// tests' equation with the same coefficients, so their exact values do not matter here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace outside_saturation {

using pr_reference::Real;

constexpr std::int32_t kFixedState = 1, kEnthalpyAtP = 3, kDewAtT = 4, kDewAtP = 5, kBubbleAtT = 6,
                       kBubbleAtP = 7, kEntropyAtP = 9, kWaterDewAtT = 10, kWaterDewAtP = 11,
                       kVapourFraction = 12;
constexpr std::int32_t kVapour = 1, kLiquid = 2;
constexpr double kOnBoundary = 1e-6;     // a saturation point's T or P, relative
constexpr double kOnTheEquation = 1e-6;  // VPROPS' Z and enthalpy, relative
constexpr double kIdealPressure = 1e-3;  // kPa: the ideal gas's enthalpy

struct System {
  std::string name;
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;          // packed k(i, j), j < i
  std::vector<double> z;            // normalised
  int water = -1;                   // the water component, when there is one
  double tLo = 120.0, tHi = 650.0;  // K: the range the envelope is traced over
  // Further temperatures and pressures to probe at, where the envelope is too narrow for its
  // tracing to find the critical point (K, kPa).
  std::vector<double> moreT = {}, moreP = {};
  // How many times finer the reference scans step: an envelope only a few kelvin or per cent
  // wide (near a nearly pure component's critical point) slips between the usual steps.
  int scanFactor = 1;
};

// S with the feed Z, normalised, and its water found.
System withFeed(System s, std::vector<double> z) {
  double sum = 0.0;
  for (const double v : z) sum += v;
  for (double& v : z) v /= sum;
  s.z = z;
  for (std::size_t i = 0; i < s.components.size(); ++i) {
    if (s.components[i].name.rfind("WATER", 0) == 0) s.water = static_cast<int>(i);
  }
  return s;
}

template <class Rule>
System make(const std::string& name, std::initializer_list<const char*> names,
            std::vector<double> z, Rule rule) {
  System s{name, fluid_systems::published(names), {}, {}, -1};
  s.kij = fluid_systems::packedPairs(s.components.size(), rule);
  return withFeed(std::move(s), std::move(z));
}

// Nitrogen / methane / ethane / n-pentane: a gas condensate.
System condensate() {
  return make("N2/C1/C2/nC5", {"NITROGEN", "METHANE", "ETHANE", "N-PENTANE"},
              {0.05, 0.75, 0.12, 0.08}, [](std::size_t i, std::size_t j) {
                if (j == 0) return i == 3 ? 0.10 : 0.03;
                return i == 3 && j == 1 ? 0.02 : 0.0;
              });
}

// Carbon dioxide / n-butane, carbon dioxide-rich: its critical point lies near carbon
// dioxide's.
System carbonDioxideButane() {
  System s = make("CO2/nC4", {"CARBON DIOXIDE", "N-BUTANE"}, {0.9, 0.1},
                  [](std::size_t, std::size_t) { return 0.13; });
  s.tLo = 235.0;  // above the equation's liquid-liquid split of the cold liquid
  s.tHi = 360.0;
  // Its critical point lies near 313.88 K and 7281 kPa, its cricondentherm near 315 K.
  s.moreT = {313.0, 313.5, 313.8, 313.95, 314.3, 314.8};
  s.moreP = {7150.0, 7210.0, 7260.0, 7275.0, 7290.0, 7303.0};
  return s;
}

// A lean gas with 0.2 % water.
System leanWetGas() {
  System s = make("C1/C2/C3/nC4/H2O", {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "WATER"},
                  {0.898, 0.05, 0.03, 0.02, 0.002},
                  [](std::size_t i, std::size_t) { return i == 4 ? 0.5 : 0.0; });
  s.tLo = 200.0;  // the equation's water has no root far below its triple point
  s.tHi = 520.0;
  return s;
}

// A volatile oil of eight components.
System volatileOil() {
  return make("volatile oil",
              {"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-HEXANE",
               "N-DECANE"},
              {0.005, 0.02, 0.55, 0.08, 0.06, 0.05, 0.08, 0.155}, [](std::size_t i, std::size_t j) {
                if (j == 0) return i == 1 ? 0.0 : 0.1;
                if (j == 1) return 0.12;
                return i == 7 && j == 2 ? 0.04 : 0.0;
              });
}

// The system F of outside_feeds with its feed Z, traced between TLO and THI K.
System ofFeed(const fluid_systems::FluidSystem& f, std::vector<double> z, double tLo, double tHi) {
  System s = withFeed({f.name, f.components, f.kij, {}, -1}, std::move(z));
  s.tLo = tLo;
  s.tHi = tHi;
  return s;
}

System nitrogenRichGas() {
  return ofFeed(outside_feeds::nitrogenRichGas(), outside_feeds::nitrogenRichGasFeed(), 90.0,
                350.0);
}
System naturalGasLiquid() {
  return ofFeed(outside_feeds::naturalGasLiquid(), outside_feeds::naturalGasLiquidFeed(), 200.0,
                450.0);
}
System carbonDioxidePropaneDecaneWater() {
  return ofFeed(outside_feeds::carbonDioxidePropaneDecaneWater(),
                outside_feeds::carbonDioxidePropaneDecaneWaterFeed(), 230.0, 650.0);
}
System hydrogenMethaneHeptane() {
  return ofFeed(outside_feeds::hydrogenMethaneHeptane(),
                outside_feeds::hydrogenMethaneHeptaneFeed(), 150.0, 560.0);
}

System richSourGas() {
  return ofFeed(outside_feeds::richSourGas(), outside_feeds::richSourGasFeed(), 150.0, 360.0);
}
// The sour gas with 0.5 % water.
System richSourGasWater() {
  std::vector<double> z;
  for (const double v : outside_feeds::richSourGasFeed()) z.push_back(0.995 * v);
  z.push_back(0.005);
  return ofFeed(outside_feeds::richSourGasWater(), z, 200.0, 560.0);
}
System blackOil() {
  return ofFeed(outside_feeds::methanePentaneDecane(), outside_feeds::methanePentaneDecaneFeed(),
                200.0, 720.0);
}
// Beside the carbon dioxide / ethane azeotrope, with a little propane.
System carbonDioxideEthanePropane() {
  return ofFeed(outside_feeds::carbonDioxideEthanePropane(), {0.69, 0.305, 0.005}, 200.0, 330.0);
}
System lightEndsBenzeneWater() {
  return ofFeed(outside_feeds::lightEndsBenzeneWater(), outside_feeds::lightEndsBenzeneWaterFeed(),
                260.0, 660.0);
}

System nitrogenLeanGasOctane() {
  return ofFeed(outside_feeds::nitrogenLeanGasOctane(), outside_feeds::nitrogenLeanGasOctaneFeed(),
                100.0, 420.0);
}
// The LPG, whose band of two phases near its critical point (393 K, 4,250 kPa) is under a
// kelvin wide: the usual scans trace a cricondentherm near 345 K.
System liquefiedPetroleumGas() {
  System s = ofFeed(outside_feeds::liquefiedPetroleumGas(),
                    outside_feeds::liquefiedPetroleumGasFeed(), 300.0, 410.0);
  s.moreT = {388.0, 390.0, 391.5, 392.5};
  s.moreP = {3900.0, 4100.0, 4200.0, 4240.0};
  s.scanFactor = 10;
  return s;
}
System carbonDioxideFlood() {
  return ofFeed(outside_feeds::carbonDioxideFlood(), outside_feeds::carbonDioxideFloodFeed(), 240.0,
                650.0);
}
// The storage fluid, dry and with 300 ppm water, probed closely about its critical point.
System carbonDioxideStorage() {
  System s = ofFeed(outside_feeds::carbonDioxideStorage(),
                    outside_feeds::carbonDioxideStorageFeed(), 250.0, 320.0);
  s.moreT = {300.0, 300.5, 300.9, 301.2, 301.6, 302.0};
  s.moreP = {7300.0, 7500.0, 7600.0, 7640.0, 7660.0, 7700.0, 7720.0};
  s.scanFactor = 10;
  return s;
}
System carbonDioxideStorageWater() {
  System s = carbonDioxideStorage();
  const System wet = ofFeed(outside_feeds::carbonDioxideStorageWater(),
                            outside_feeds::carbonDioxideStorageWaterFeed(), 250.0, 320.0);
  s.name = wet.name;
  s.components = wet.components;
  s.kij = wet.kij;
  s.z = wet.z;
  s.water = wet.water;
  return s;
}

System richGasCondensate() {
  return ofFeed(outside_feeds::richGasCondensate(), outside_feeds::richGasCondensateFeed(), 150.0,
                650.0);
}
// The acid gas saturated with water: its water dew points and its hydrogen sulphide's
// liquid beside the aqueous phase.
System acidGasWater() {
  return ofFeed(outside_feeds::acidGasWater(), outside_feeds::acidGasWaterFeed(), 250.0, 650.0);
}
// The propylene splitter's feed, whose band of two phases is a few per cent wide in P and
// closes near 367 K and 4,650 kPa.
System propylenePropane() {
  System s = ofFeed(outside_feeds::propylenePropane(), outside_feeds::propylenePropaneFeed(), 240.0,
                    380.0);
  s.moreT = {360.0, 363.0, 365.0, 366.0};
  s.moreP = {4300.0, 4450.0, 4550.0, 4600.0};
  s.scanFactor = 10;
  return s;
}
System heavyOilNitrogen() {
  return ofFeed(outside_feeds::heavyOilNitrogen(), outside_feeds::heavyOilNitrogenFeed(), 250.0,
                800.0);
}

System leanPipelineGas() {
  return ofFeed(outside_feeds::leanPipelineGas(), outside_feeds::leanPipelineGasFeed(), 120.0,
                360.0);
}
System carbonDioxideEthaneWater() {
  return ofFeed(outside_feeds::carbonDioxideEthaneWater(),
                outside_feeds::carbonDioxideEthaneWaterFeed(), 220.0, 600.0);
}
System sourLightOilWater() {
  return ofFeed(outside_feeds::sourLightOilWater(), outside_feeds::sourLightOilWaterFeed(), 250.0,
                700.0);
}
System crackedGas() {
  return ofFeed(outside_feeds::crackedGas(), outside_feeds::crackedGasFeed(), 100.0, 320.0);
}

// The propane refrigerant, whose band of two phases is some 0.15 K wide and closes near
// 370.3 K and 4,285 kPa: the usual scans trace a cricondentherm near 366 K.
System propaneRefrigerant() {
  System s = ofFeed(outside_feeds::propaneRefrigerant(), outside_feeds::propaneRefrigerantFeed(),
                    200.0, 380.0);
  s.moreT = {368.0, 369.0, 369.8, 370.0, 370.2, 370.3};
  s.moreP = {4150.0, 4235.0, 4250.0, 4265.0, 4278.0};
  s.scanFactor = 10;
  return s;
}
System hydrogenSulphideAcidGas() {
  return ofFeed(outside_feeds::hydrogenSulphideAcidGas(),
                outside_feeds::hydrogenSulphideAcidGasFeed(), 170.0, 420.0);
}
// The acid gas rich in hydrogen sulphide with 0.5 % water.
System hydrogenSulphideAcidGasWater() {
  std::vector<double> z;
  for (const double v : outside_feeds::hydrogenSulphideAcidGasFeed()) z.push_back(0.995 * v);
  z.push_back(0.005);
  return ofFeed(outside_feeds::hydrogenSulphideAcidGasWater(), z, 220.0, 600.0);
}
System nitrogenMethaneLng() {
  return ofFeed(outside_feeds::liquefiedNaturalGas(), outside_feeds::nitrogenMethaneLngFeed(), 80.0,
                260.0);
}
System nonaneDecaneCondensate() {
  return ofFeed(outside_feeds::nonaneDecaneCondensate(),
                outside_feeds::nonaneDecaneCondensateFeed(), 150.0, 650.0);
}

System refineryOffGas() {
  return ofFeed(outside_feeds::refineryOffGas(), outside_feeds::refineryOffGasFeed(), 90.0, 400.0);
}
// The ethylene splitter's feed, whose band of two phases is a few per cent wide in P and closes
// near 291 K and 5,000 kPa.
System ethyleneEthane() {
  System s = ofFeed(outside_feeds::ethyleneEthane(), outside_feeds::ethyleneEthaneFeed(), 180.0,
                    310.0);
  s.moreT = {285.0, 288.0, 289.5, 290.5, 291.5};
  s.moreP = {4700.0, 4850.0, 4950.0, 5000.0, 5050.0};
  s.scanFactor = 10;
  return s;
}
System butanesPentanes() {
  return ofFeed(outside_feeds::butanesPentanes(), outside_feeds::butanesPentanesFeed(), 220.0,
                480.0);
}
// Propylene / propane alone, whose band of two phases is a few tenths of a kelvin wide and
// closes near 366 K and 4,500 kPa.
System propylenePropanePair() {
  System s = ofFeed(outside_feeds::propylenePropanePair(),
                    outside_feeds::propylenePropanePairFeed(), 220.0, 380.0);
  s.moreT = {362.0, 364.0, 365.5, 366.2, 366.8};
  s.moreP = {4300.0, 4400.0, 4450.0, 4480.0, 4510.0};
  s.scanFactor = 10;
  return s;
}

System ammoniaSynthesisLoop() {
  return ofFeed(outside_feeds::ammoniaSynthesisLoop(), outside_feeds::ammoniaSynthesisLoopFeed(),
                200.0, 420.0);
}
System shiftedSynthesisGasWater() {
  return ofFeed(outside_feeds::shiftedSynthesisGasWater(),
                outside_feeds::shiftedSynthesisGasWaterFeed(), 200.0, 520.0);
}
System wideBoilingCondensateWater() {
  return ofFeed(outside_feeds::wideBoilingCondensateWater(),
                outside_feeds::wideBoilingCondensateWaterFeed(), 250.0, 720.0);
}

// The gas condensate Y8, its envelope and its critical region (about 250-330 K up to
// 22,000 kPa).
System gasCondensateY8() {
  System s =
      ofFeed(outside_feeds::gasCondensateY8(), outside_feeds::gasCondensateY8Feed(), 150.0, 520.0);
  s.moreT = {250.0, 265.0, 280.0, 290.0, 300.0, 310.0, 320.0, 330.0};
  s.moreP = {15000.0, 18000.0, 19500.0, 20500.0, 21500.0, 22000.0};
  return s;
}
// The oil MY10, its bubble points and its critical region near 570 K.
System oilMY10() {
  System s = ofFeed(outside_feeds::oilMY10(), outside_feeds::oilMY10Feed(), 250.0, 720.0);
  s.moreT = {450.0, 500.0, 540.0, 560.0, 565.0, 570.0, 575.0, 580.0, 600.0};
  s.moreP = {5000.0, 10000.0, 15000.0, 18000.0, 20000.0, 22000.0, 25000.0};
  return s;
}

// The feed as the flash takes it: single-precision amounts, normalised.
std::vector<Real> flashedFeed(const System& s) {
  Real sum = 0.0L;
  for (const double v : s.z) sum += static_cast<float>(v);
  std::vector<Real> out;
  for (const double v : s.z) out.push_back(static_cast<float>(v) / sum);
  return out;
}

pr_reference::PengRobinson equation(const System& s, double t, double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : s.components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  return pr_reference::PengRobinson(c, {s.kij.begin(), s.kij.end()}, t, p);
}

// A boundary of the feed's one-phase region along T (at fixed P) or P (at fixed T): where it
// lies, and whether its incipient phase is the denser (a dew point) and mostly water.
struct Boundary {
  double at = 0.0;
  bool dew = false, water = false;
  bool liquids = false;  // both the feed and its incipient phase dense: a second liquid
};

// The feed's boundaries along one variable at a fixed other, from the equation alone: where
// the least tangent-plane distance of a trial phase from the feed crosses zero.
class Envelope {
 public:
  Envelope(const System& s, bool findsP, double fixed)
      : s_(s), feed_(flashedFeed(s)), findsP_(findsP), fixed_(fixed) {}

  pr_reference::PengRobinson at(double v) const {
    return equation(s_, findsP_ ? fixed_ : v, findsP_ ? v : fixed_);
  }

  // The trial phase of the feed's least distance at V where that is below zero (the feed
  // splits): from HINT first, then from the Wilson estimates either way and each component
  // nearly pure.
  std::optional<std::vector<Real>> incipient(double v, const std::vector<Real>* hint) const {
    const pr_reference::PengRobinson eos = at(v);
    if (eos.lnPhi(feed_).empty()) return std::nullopt;
    phase_judge::TangentPlane plane(eos, feed_, {feed_});
    if (hint != nullptr) {
      const phase_judge::Stationary st = plane.stationary(*hint);
      if (!st.trivial && st.tm < 0.0L) return st.w;
    }
    std::optional<std::vector<Real>> best;
    Real least = -1e-12L;
    for (const std::vector<Real>& start : pr_reference::startingTrials(eos, feed_, 1e-10L)) {
      const phase_judge::Stationary st = plane.stationary(start);
      if (!st.trivial && st.tm < least) {
        least = st.tm;
        best = st.w;
      }
    }
    return best;
  }

  // The boundaries between LO and HI met by a scan of STEPS evenly apart in the logarithm,
  // each bisected to 1e-11 of the value (1e-4 when COARSE, for tracing the envelope) with the
  // incipient phase tracked from step to step.
  std::vector<Boundary> scan(double lo, double hi, int steps, bool coarse = false) const {
    std::vector<Boundary> out;
    double below = lo;
    std::optional<std::vector<Real>> wBelow = incipient(lo, nullptr);
    for (int k = 1; k <= steps; ++k) {
      const double above = lo * std::pow(hi / lo, static_cast<double>(k) / steps);
      const std::optional<std::vector<Real>> wAbove = incipient(above, nullptr);
      if (wBelow.has_value() != wAbove.has_value()) {
        out.push_back(wBelow ? refine(above, below, *wBelow, coarse)
                             : refine(below, above, *wAbove, coarse));
      }
      below = above;
      wBelow = wAbove;
    }
    return out;
  }

 private:
  Boundary refine(double one, double split, std::vector<Real> w, bool coarse) const {
    while (std::fabs(split - one) > (coarse ? 1e-4 : 1e-11) * std::fabs(split)) {
      const double mid = 0.5 * (one + split);
      const std::optional<std::vector<Real>> m = incipient(mid, &w);
      if (m) {
        split = mid;
        w = *m;
      } else {
        one = mid;
      }
    }
    const pr_reference::PengRobinson eos = at(split);
    Real zw = 0.0L, zf = 0.0L;
    eos.lnPhi(w, &zw);
    eos.lnPhi(feed_, &zf);
    // A dew point where the incipient phase is the denser by mass (its molar mass over Z), as
    // the names of a pair have it: by Z alone an oil drop of large molecules beside a dense
    // light gas would read as the lighter.
    Real mw = 0.0L, mf = 0.0L;
    for (std::size_t i = 0; i < w.size(); ++i) {
      mw += w[i] * s_.components[i].molecularWeight;
      mf += feed_[i] * s_.components[i].molecularWeight;
    }
    Boundary b{0.5 * (one + split), mw / zw > mf / zf, false, zw < 0.15L && zf < 0.15L};
    if (s_.water >= 0) b.water = w[static_cast<std::size_t>(s_.water)] > 0.5L;
    return b;
  }

  const System& s_;
  std::vector<Real> feed_;
  bool findsP_;
  double fixed_;
};

// One saturation call: its type, fixed value, start and the equation's points of its kind.
struct Probe {
  std::int32_t type;
  double fixed, start;
  std::vector<double> points;  // the equation's points of the type's kind at FIXED
  std::vector<Boundary> all;   // every boundary at FIXED
  std::string where;           // why this probe (near what)
};

bool findsPressure(std::int32_t type) {
  return type == kDewAtT || type == kBubbleAtT || type == kWaterDewAtT;
}

std::vector<double> ofKind(const std::vector<Boundary>& all, std::int32_t type) {
  std::vector<double> out;
  for (const Boundary& b : all) {
    const bool dew = type == kDewAtT || type == kDewAtP;
    const bool water = type == kWaterDewAtT || type == kWaterDewAtP;
    if (b.liquids) continue;
    if (water ? b.water : dew == b.dew) out.push_back(b.at);
  }
  return out;
}

// The probes of S's saturation points: bubble and dew pressures at temperatures across its
// envelope, beside its critical point and cricondentherm, and temperatures at pressures up to
// and beside its cricondenbar and critical pressure; each from starts 3 % either side of every
// point of its kind (2 % for temperatures), and from two starts where it has none.
struct Reference {
  std::vector<Probe> probes;
  std::vector<std::array<double, 2>> bases;  // T, P of the searches' base states
  std::string notes;
};

constexpr double kPLo = 0.5, kPHi = 60000.0;

Reference referenceOf(const System& s) {
  Reference r;
  const int fine = s.scanFactor;
  const auto pScan = [&](double t) { return Envelope(s, true, t).scan(kPLo, kPHi, 48 * fine); };
  const auto tScan = [&](double p) { return Envelope(s, false, p).scan(s.tLo, s.tHi, 64 * fine); };
  // The upper boundary in P at T, traced coarsely between LO and HI kPa (0 where none).
  const auto upper = [&](double t, double lo, double hi, int steps = 24) -> Boundary {
    std::vector<Boundary> b = Envelope(s, true, t).scan(lo, hi, steps * fine, true);
    for (auto it = b.rbegin(); it != b.rend(); ++it) {
      if (!it->liquids) return *it;
    }
    return {};
  };
  // The envelope on a grid of temperatures.
  std::vector<double> ts;
  std::vector<Boundary> ups;
  for (int k = 0; k <= 16; ++k) {
    ts.push_back(s.tLo + (s.tHi - s.tLo) * k / 16.0);
    ups.push_back(upper(ts.back(), kPLo, kPHi));
  }
  // Cricondentherm: bisected between the last grid temperature with a boundary and the next.
  std::size_t last = 0, top = 0;
  for (std::size_t k = 0; k < ts.size(); ++k) {
    if (ups[k].at > 0.0) last = k;
    if (ups[k].at > ups[top].at) top = k;
  }
  double tIn = ts[last], tOut = ts[std::min(last + 1, ts.size() - 1)];
  double pNear = ups[last].at;
  for (int k = 0; k < 12 && pNear > 0.0; ++k) {
    const double mid = 0.5 * (tIn + tOut);
    const Boundary b = upper(mid, pNear / 2.0, pNear * 2.0, 32);
    if (b.at > 0.0) {
      tIn = mid;
      pNear = b.at;
    } else {
      tOut = mid;
    }
  }
  const double cricondentherm = tIn;
  // Cricondenbar: the highest upper boundary, by golden sections about the grid's highest.
  double ga = ts[top > 0 ? top - 1 : 0], gd = ts[std::min(top + 1, ts.size() - 1)];
  const double pTop = ups[top].at;
  const auto pAt = [&](double t) { return upper(t, pTop / 3.0, pTop * 1.5).at; };
  constexpr double kGolden = 0.6180339887498949;
  double gb = gd - kGolden * (gd - ga), gc = ga + kGolden * (gd - ga), pb = pAt(gb), pcg = pAt(gc);
  for (int k = 0; k < 14; ++k) {
    if (pb > pcg) {
      gd = gc, gc = gb, pcg = pb;
      gb = gd - kGolden * (gd - ga), pb = pAt(gb);
    } else {
      ga = gb, gb = gc, pb = pcg;
      gc = ga + kGolden * (gd - ga), pcg = pAt(gc);
    }
  }
  const double cricondenbar = std::max({pb, pcg, pTop});
  // The critical point: where the upper boundary turns from a bubble to a dew point.
  double tc = 0.0, pc = 0.0;
  // Between grid temperatures whose upper boundaries differ in kind, or between the last
  // grid temperature with a bubble point above and the cricondentherm.
  for (std::size_t k = 0; k <= last && tc == 0.0; ++k) {
    const bool turns = k < last
                           ? ups[k].at > 0.0 && !ups[k].dew && ups[k + 1].at > 0.0 && ups[k + 1].dew
                           : ups[k].at > 0.0 && !ups[k].dew;
    if (!turns) continue;
    double lo = ts[k], hi = k < last ? ts[k + 1] : cricondentherm;
    Boundary at = ups[k];
    for (int n = 0; n < 14; ++n) {
      const double mid = 0.5 * (lo + hi);
      const Boundary m = upper(mid, at.at / 2.0, at.at * 2.0, 32);
      if (m.at <= 0.0) {
        hi = mid;
        continue;
      }
      (m.dew ? hi : lo) = mid;
      at = m;
    }
    tc = 0.5 * (lo + hi);
    pc = at.at;
  }
  std::ostringstream notes;
  notes << std::setprecision(8) << "cricondentherm " << cricondentherm << " K, cricondenbar "
        << cricondenbar << " kPa, critical point " << tc << " K " << pc << " kPa";
  r.notes = notes.str();

  std::vector<std::pair<double, std::string>> temperatures{{0.6 * cricondentherm, "0.6 Tct"},
                                                           {0.8 * cricondentherm, "0.8 Tct"},
                                                           {0.97 * cricondentherm, "0.97 Tct"},
                                                           {0.995 * cricondentherm, "0.995 Tct"},
                                                           {1.01 * cricondentherm, "beyond Tct"}};
  std::vector<std::pair<double, std::string>> pressures{
      {0.1 * cricondenbar, "0.1 Pcb"},     {0.4 * cricondenbar, "0.4 Pcb"},
      {0.8 * cricondenbar, "0.8 Pcb"},     {0.97 * cricondenbar, "0.97 Pcb"},
      {0.995 * cricondenbar, "0.995 Pcb"}, {1.01 * cricondenbar, "beyond Pcb"}};
  if (tc > 0.0) {
    for (const double f : {0.99, 0.997, 1.003, 1.01}) {
      temperatures.push_back({f * tc, std::to_string(f) + " Tc"});
    }
    for (const double f : {0.99, 0.997, 1.003}) {
      if (f * pc < cricondenbar) pressures.push_back({f * pc, std::to_string(f) + " Pc"});
    }
  }
  for (const double t : s.moreT) temperatures.push_back({t, "near the critical point"});
  for (const double p : s.moreP) pressures.push_back({p, "near the critical point"});
  const bool wet = s.water >= 0;
  std::vector<std::int32_t> atT{kDewAtT, kBubbleAtT}, atP{kDewAtP, kBubbleAtP};
  if (wet) {
    atT.push_back(kWaterDewAtT);
    atP.push_back(kWaterDewAtP);
  }
  const auto add = [&r](std::int32_t type, double fixed, const std::vector<Boundary>& all,
                        const std::string& where, double spread, double fallback1,
                        double fallback2) {
    const std::vector<double> points = ofKind(all, type);
    std::vector<double> starts;
    for (const double b : points) {
      starts.push_back(b * (1.0 - spread));
      starts.push_back(b * (1.0 + spread));
    }
    if (points.empty()) starts = {fallback1, fallback2};
    for (const double start : starts) r.probes.push_back({type, fixed, start, points, all, where});
  };
  for (const auto& [t, where] : temperatures) {
    const std::vector<Boundary> all = pScan(t);
    for (const std::int32_t type : atT) {
      add(type, t, all, where, 0.03, 0.3 * cricondenbar, 1.05 * cricondenbar);
    }
    for (const Boundary& b : all) {
      for (const double f : {0.995, 1.005}) r.bases.push_back({t, b.at * f});
    }
  }
  for (const auto& [p, where] : pressures) {
    const std::vector<Boundary> all = tScan(p);
    for (const std::int32_t type : atP) {
      add(type, p, all, where, 0.02, 0.7 * cricondentherm, 1.02 * cricondentherm);
    }
    // Vapour fractions between the boundaries (the start holds the fraction asked for).
    std::vector<double> points;
    for (const Boundary& b : all) {
      if (!b.liquids) points.push_back(b.at);
    }
    for (const double f : {0.02, 0.5, 0.98}) {
      r.probes.push_back({kVapourFraction, p, f, points, all, where});
    }
  }
  // One-phase states either side of the envelope.
  r.bases.push_back({1.05 * cricondentherm, 0.5 * cricondenbar});
  r.bases.push_back({0.9 * cricondentherm, 1.1 * cricondenbar});
  if (tc > 0.0) r.bases.push_back({1.002 * tc, 1.002 * pc});
  return r;
}

struct Route {
  std::string name;
  exports_test::ProblemRoute switches;
  bool freeWater;
};

std::vector<Route> routesFor(const System& s) {
  std::vector<Route> out;
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    out.push_back({r.name, {r.liquidLiquid, r.switch41, r.switch45}, false});
  }
  if (s.water >= 0) {
    for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
      out.push_back({r.name, {false, r.switch41, r.switch45}, true});
    }
  }
  return out;
}

struct Counts {
  int calls = 0, answered = 0, offBoundary = 0, wrongKind = 0, refusedWhereExists = 0,
      refusedFar = 0, answeredWhereNone = 0, searches = 0, searchOff = 0, searchRefused = 0,
      props = 0, propsOff = 0, typesDisagree = 0, fractions = 0, fractionOff = 0,
      fractionRefused = 0, failureLines = 0;
};

// The calls whose printed lines a host's user misreads (mixture_maps::heardRun: an answer of
// status 0 after a line telling of a failure, a refusal without its one line, last), since the
// sweep last read them: the call and the lines.
std::string& answersAfterFailureLines() {
  static std::string heard;
  return heard;
}

// Runs C as a host does with standard output held (mixture_maps::heardRun): a call whose lines
// are out of place goes into the report.
exports_test::VflashCall& heardRun(exports_test::VflashCall& c) {
  return mixture_maps::heardRun(c, answersAfterFailureLines());
}

exports_test::VflashCall fixedState(double t, double p, const std::vector<double>& z) {
  exports_test::VflashCall c;
  c.type = kFixedState;
  c.t = t;
  c.p = p * 1000.0;
  c.z = z;
  c.ncomp = static_cast<std::int32_t>(z.size());
  return heardRun(c);
}

exports_test::VflashCall saturationCall(const System& s, std::int32_t type, double fixed,
                                        double start) {
  exports_test::VflashCall c;
  c.type = type;
  c.z = s.z;
  c.ncomp = static_cast<std::int32_t>(s.z.size());
  if (findsPressure(type)) {
    c.t = fixed;
    c.p = start * 1000.0;
  } else {
    c.p = fixed * 1000.0;
    c.t = start;
  }
  return heardRun(c);
}

struct PropsAnswer {
  std::int32_t ierr = -999;
  double h = 0.0, z = 0.0;
};
PropsAnswer vprops(std::vector<double> x, double t, double p, std::int32_t phase) {
  const std::int32_t debug = 0, nprop = 9, ncomp = static_cast<std::int32_t>(x.size());
  const double pHost = p * 1000.0;
  const std::string stream = "FEED";
  std::array<double, 9> out{};
  PropsAnswer r;
  ::testing::internal::CaptureStdout();
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &pHost, x.data(),
         &phase, &ncomp, &nprop, out.data(), &r.ierr);
  ::testing::internal::GetCapturedStdout();
  r.h = out[3] / 1000.0;
  r.z = out[6];
  return r;
}

class OutsideSaturation {
 public:
  OutsideSaturation(std::ostream& out, std::map<std::string, Counts>& sums)
      : out_(out), sums_(sums) {}

  void sweep(const System& s) {
    const Reference ref = referenceOf(s);
    out_ << "# " << s.name << ": " << ref.notes << "; " << ref.probes.size() << " probes, "
         << ref.bases.size() << " base states\n"
         << std::flush;
    for (const Route& route : routesFor(s)) {
      fixtures::ProblemDescription d = exports_test::routedProblem(
          "satsweep", s.components, s.kij, 300.0, 5000.0, s.z, route.switches);
      if (s.water >= 0) d.waterComponent = s.water + 1;
      if (route.freeWater) exports_test::decantFreeWater(d, s.water + 1);
      for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      if (exports_test::openThroughExport(dir, "satsweep") != 0) {
        out_ << s.name << " | " << route.name << ": the problem does not open\n";
        continue;
      }
      Counts& c = sums_[s.name + " | " + route.name];
      answersAfterFailureLines().clear();
      for (const Probe& probe : ref.probes) {
        saturation(s, route, probe, c);
        heardWith(head(s, route, probe), c);
      }
      compareWaterDew(s, route, ref, c);
      heardWith(s.name + " | " + route.name + " | types 4, 5 against 10, 11", c);
      for (const auto& [t, p] : ref.bases) {
        searches(s, route, t, p, c);
        std::ostringstream where;
        where << std::setprecision(10) << s.name << " | " << route.name << " | base " << t << " K "
              << p << " kPa";
        heardWith(where.str(), c);
      }
      PACLOS();
      out_ << std::flush;
    }
  }

 private:
  // The answers given after a line telling of a failed flash since the last look, at WHERE.
  void heardWith(const std::string& where, Counts& c) {
    std::string& heard = answersAfterFailureLines();
    if (heard.empty()) return;
    ++c.failureLines;
    out_ << where << ": printed lines out of place:" << heard << "\n";
    heard.clear();
  }

  std::string head(const System& s, const Route& route, const Probe& p, double found = 0.0) {
    std::ostringstream o;
    o << std::setprecision(10) << s.name << " | " << route.name << " | type " << p.type << " at "
      << p.fixed << (findsPressure(p.type) ? " K" : " kPa") << " (" << p.where << ") from "
      << p.start;
    if (found != 0.0) o << ": " << found;
    o << " | boundaries";
    for (const Boundary& b : p.all) {
      o << " " << b.at << (b.water ? "w" : b.dew ? "d" : "b");
    }
    return o.str();
  }

  // The route's own fixed-state flashes 0.1 % to either side of FOUND: the phase counts.
  std::array<int, 2> sides(const System& s, const Probe& p, double found) {
    std::array<int, 2> n{};
    for (int k = 0; k < 2; ++k) {
      const double v = found * (k == 0 ? 0.999 : 1.001);
      const bool byP = findsPressure(p.type);
      const exports_test::VflashCall f = fixedState(byP ? p.fixed : v, byP ? v : p.fixed, s.z);
      n[k] = f.ierr != 0 ? -1 : (f.fv > 0.0) + (f.fl > 0.0) + (f.fw > 0.0);
    }
    return n;
  }

  // Type 12 at the pressure P.fixed for the fraction P.start: where the equation's feed splits
  // between two boundaries at that pressure, an answer of the fraction within its tolerance,
  // balanced and at equilibrium on the equation at the state it names (on the free-water set,
  // the fraction and the balance).
  void vapourFraction(const System& s, const Route& route, const Probe& p, Counts& c) {
    ++c.fractions;
    exports_test::VflashCall a;
    a.type = kVapourFraction;
    a.z = s.z;
    a.ncomp = static_cast<std::int32_t>(s.z.size());
    a.p = p.fixed * 1000.0;
    a.t = 300.0;
    a.vfrac = p.start;
    a.tol = 1e-6;
    heardRun(a);
    if (a.ierr != 0) {
      if (p.points.size() < 2) return;
      ++c.fractionRefused;
      out_ << head(s, route, p) << ": type 12 refused " << a.ierr
           << " where the feed splits at that pressure\n";
      return;
    }
    std::string why;
    if (std::fabs(a.fv - p.start) > 1e-6) why += " the fraction missed;";
    const std::vector<Real> feed = flashedFeed(s);
    const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(a);
    if (!route.freeWater) {
      const phase_judge::Verdict v =
          phase_judge::judge(equation(s, a.tOut, a.pOut / 1000.0), feed, phases);
      if (!v.stable() || !v.balanced(1e-6L)) why += " judge: " + v.faults(1e-6L) + ";";
    } else {
      const Real worst = phase_judge::balanceOff(feed, phases);
      if (worst > 1e-6L) why += " balance off by " + std::to_string(double(worst)) + ";";
    }
    if (!why.empty()) {
      ++c.fractionOff;
      out_ << head(s, route, p) << ": type 12 " << std::setprecision(10) << a.tOut << " K V "
           << a.fv << " L " << a.fl << " W " << a.fw << " |" << why << "\n";
    }
  }

  // Whether the equation's equilibrium of the feed holds a phase of Z above 0.25 (vapour-like)
  // on one side of FOUND (1e-6 either way along the probe's variable) and not on the other,
  // or holds a different number of phases.
  static bool vapourChangesAcross(const System& s, const Probe& p, double found) {
    const std::vector<Real> feed = flashedFeed(s);
    std::array<std::pair<std::size_t, bool>, 2> side{};
    for (int k = 0; k < 2; ++k) {
      const double v = found * (k == 0 ? 1.0 - kOnBoundary : 1.0 + kOnBoundary);
      const bool byP = findsPressure(p.type);
      const pr_reference::Phases e =
          pr_reference::equilibrium(equation(s, byP ? p.fixed : v, byP ? v : p.fixed), feed);
      bool vapour = false;
      for (const Real z : e.z) vapour = vapour || z > 0.25L;
      side[k] = {e.beta.size(), vapour};
    }
    return side[0] != side[1];
  }

  void saturation(const System& s, const Route& route, const Probe& p, Counts& c) {
    if (p.type == kVapourFraction) {
      vapourFraction(s, route, p, c);
      return;
    }
    ++c.calls;
    const exports_test::VflashCall a = saturationCall(s, p.type, p.fixed, p.start);
    if (a.ierr != 0) {
      if (p.points.empty()) return;
      double nearest = 1e300;
      for (const double b : p.points) nearest = std::min(nearest, std::fabs(p.start / b - 1.0));
      (nearest < 0.05 ? c.refusedWhereExists : c.refusedFar) += 1;
      out_ << head(s, route, p) << ": refused " << a.ierr << " where the point exists\n";
      return;
    }
    ++c.answered;
    const double found = findsPressure(p.type) ? a.pOut / 1000.0 : a.tOut;
    if (route.freeWater) {
      // The free water is no phase of the equation: the route's own flashes judge it, one
      // phase more on one side (a wet feed's bubble point has free water on both sides: a
      // hydrocarbon liquid beside it on one, and a vapour too on the other).
      const std::array<int, 2> n = sides(s, p, found);
      if (std::abs(n[0] - n[1]) != 1 || n[0] < 0 || n[1] < 0) {
        ++c.offBoundary;
        out_ << head(s, route, p, found) << ": its own flashes 0.1 % either side hold " << n[0]
             << " and " << n[1] << " phases\n";
      }
      return;
    }
    const auto within = [found](const std::vector<double>& points) {
      double d = 1e300;
      for (const double b : points) d = std::min(d, std::fabs(found / b - 1.0));
      return d;
    };
    double kind = within(p.points);
    if (kind <= kOnBoundary) return;
    // A narrow band the envelope's scan stepped over: the boundaries within 2 % of the answer.
    Probe local = p;
    local.all = localBoundaries(s, findsPressure(p.type), p.fixed, found);
    local.points = ofKind(local.all, p.type);
    kind = within(local.points);
    if (kind <= kOnBoundary) return;
    // A boundary inside the two-phase region, which the scans of the feed's stability do not
    // see (the vapour of a fluid of a liquid and water appearing or gone): the equation's own
    // equilibrium changes within 1e-6 of the answer.
    if (vapourChangesAcross(s, p, found)) return;
    std::vector<double> any;
    for (const Boundary& b : local.all) any.push_back(b.at);
    if (!local.all.empty()) {
      std::ostringstream o;
      o << "; near it";
      for (const Boundary& b : local.all) {
        o << " " << std::setprecision(10) << b.at << (b.water ? "w" : b.dew ? "d" : "b");
      }
      out_ << head(s, route, p, found) << o.str() << "\n";
    }
    if (within(any) <= kOnBoundary) {
      ++c.wrongKind;
      out_ << head(s, route, p, found) << ": a boundary of the other kind\n";
    } else if (p.points.empty() && local.points.empty()) {
      ++c.answeredWhereNone;
      out_ << head(s, route, p, found) << ": answered where the equation has no point\n";
    } else {
      ++c.offBoundary;
      out_ << head(s, route, p, found) << ": off the boundary by " << kind << "\n";
    }
  }

  // Types 4 and 5 answer the first phase to form: never a dew point beyond the water dew point
  // of types 10 and 11 from the same start (where water forms first, the two agree).
  void compareWaterDew(const System& s, const Route& route, const Reference& ref, Counts& c) {
    if (s.water < 0) return;
    for (const Probe& p : ref.probes) {
      if (p.type != kWaterDewAtT && p.type != kWaterDewAtP) continue;
      const std::int32_t dewType = p.type == kWaterDewAtT ? kDewAtT : kDewAtP;
      const exports_test::VflashCall w = saturationCall(s, p.type, p.fixed, p.start);
      const exports_test::VflashCall d = saturationCall(s, dewType, p.fixed, p.start);
      if (w.ierr != 0 || d.ierr != 0) continue;
      const bool byP = findsPressure(p.type);
      const double fw = byP ? w.pOut : w.tOut, fd = byP ? d.pOut : d.tOut;
      // The first phase to form: the dew point found is at the water dew point or beyond it on
      // the gas's side (a higher T, a lower P is the gas side of a dew temperature and
      // pressure); one on the far side passed the water by.
      const bool first = byP ? fd <= fw * (1.0 + kOnBoundary) : fd >= fw * (1.0 - kOnBoundary);
      if (!first) {
        ++c.typesDisagree;
        out_ << head(s, route, p) << ": type " << dewType << " answers " << (byP ? fd / 1000 : fd)
             << " beyond the water dew point " << (byP ? fw / 1000 : fw) << "\n";
      }
    }
  }

  // Types 3 and 9 from the base state (T, P) and VPROPS of its phases.
  void searches(const System& s, const Route& route, double t, double p, Counts& c) {
    const exports_test::VflashCall base = fixedState(t, p, s.z);
    if (base.ierr != 0) return;
    std::ostringstream where;
    where << std::setprecision(10) << s.name << " | " << route.name << " | base " << t << " K " << p
          << " kPa (V " << base.fv << " L " << base.fl << " W " << base.fw << ")";
    // The value given is made of the answer's single-precision words: the state it names lies
    // up to their rounding over the value's slope in T from the base state.
    const exports_test::VflashCall beside = fixedState(t * (1.0 + 1e-5), p, s.z);
    for (const std::int32_t type : {kEnthalpyAtP, kEntropyAtP}) {
      const double given = type == kEnthalpyAtP ? base.enthalpy() : base.entropy();
      const double allowed =
          exports_test::searchedStateAllowance(base, beside, type == kEntropyAtP);
      for (const double f : {0.97, 1.03}) {
        ++c.searches;
        exports_test::VflashCall q;
        q.type = type;
        q.z = s.z;
        q.ncomp = static_cast<std::int32_t>(s.z.size());
        q.p = p * 1000.0;
        q.t = base.tOut * f;
        (type == kEnthalpyAtP ? q.h : q.s) = given;
        heardRun(q);
        if (q.ierr != 0) {
          ++c.searchRefused;
          out_ << where.str() << ": type " << type << " from " << q.t << " refused " << q.ierr
               << "\n";
        } else if (std::fabs(q.tOut - base.tOut) > allowed) {
          ++c.searchOff;
          out_ << where.str() << ": type " << type << " from " << q.t << " returns " << q.tOut
               << " K (off by " << q.tOut / base.tOut - 1.0 << ", allowed " << allowed / base.tOut
               << ")\n";
        }
      }
    }
    // VPROPS of each phase of the equation's (the free-water set's phases are its model's).
    if (route.freeWater) return;
    const std::vector<std::pair<const std::vector<double>*, std::int32_t>> phases{
        {&base.y, kVapour}, {&base.x, kLiquid}};
    const double amounts[] = {base.fv, base.fl};
    for (std::size_t k = 0; k < phases.size(); ++k) {
      if (!(amounts[k] > 0.0)) continue;
      ++c.props;
      std::vector<double> x = *phases[k].first;
      Real sum = 0.0L;
      for (const double v : x) sum += v;
      std::vector<Real> xr;
      for (const double v : x) xr.push_back(v / sum);
      const int root = phases[k].second == kVapour ? 1 : 2;
      Real z = 0.0L;
      const Real departure =
          equation(s, base.tOut, base.pOut / 1000.0).residualEnthalpy(xr, root, &z) -
          equation(s, base.tOut, kIdealPressure).residualEnthalpy(xr, 1);
      const PropsAnswer ideal = vprops(x, base.tOut, kIdealPressure, kVapour);
      const PropsAnswer at = vprops(x, base.tOut, base.pOut / 1000.0, phases[k].second);
      const double expected = ideal.h + static_cast<double>(departure);
      const double scale = std::max(std::fabs(expected), std::fabs(static_cast<double>(departure)));
      if (ideal.ierr != 0 || at.ierr != 0 || std::fabs(at.h - expected) > kOnTheEquation * scale ||
          std::fabs(at.z - static_cast<double>(z)) > kOnTheEquation * static_cast<double>(z)) {
        ++c.propsOff;
        out_ << where.str() << ": VPROPS of the " << (root == 1 ? "vapour" : "liquid") << " status "
             << at.ierr << " Z " << at.z << " (equation " << double(z) << ") H " << at.h
             << " (equation " << expected << ")\n";
      }
    }
  }

  // The boundaries within 2 % of FOUND along T or P at FIXED, scanned once for every route that
  // answers the same point.
  const std::vector<Boundary>& localBoundaries(const System& s, bool findsP, double fixed,
                                               double found) {
    const auto key = std::make_tuple(s.name, findsP, fixed, found);
    auto at = local_.find(key);
    if (at == local_.end()) {
      at = local_.emplace(key, Envelope(s, findsP, fixed).scan(found * 0.98, found * 1.02, 80))
               .first;
    }
    return at->second;
  }

  std::ostream& out_;
  std::map<std::string, Counts>& sums_;
  std::map<std::tuple<std::string, bool, double, double>, std::vector<Boundary>> local_;
};

// The lean gas's water dew pressure under high pressure, where the gas holds more than twice
// the water of its ideal share: 38.4 MPa at 345 K and 51.4 MPa at 348.245 K, 2.2 and 2.6 times
// the ideal water dew pressure from which the search scans. Type 10 failed there (-108, no
// water-rich phase forming from the gas) on every checked route from every start, while type 4
// answered the point. Both answer it, on the equation's boundary within 1e-6 and on one point
// within 1e-7, on routes with and without the liquid-liquid K-values.
TEST(OutsideSaturation, WaterDewPressureFarAboveTheIdealOneIsTheDewPoint) {
  testing_support::StopThrows stop;
  const System s = leanWetGas();
  const std::vector<double> temperatures{345.0, 348.245};
  std::vector<double> boundaries;
  for (const double t : temperatures) {
    const std::vector<Boundary> b = Envelope(s, true, t).scan(20000.0, 80000.0, 24);
    ASSERT_EQ(b.size(), 1U) << t << " K";
    ASSERT_TRUE(b[0].water && b[0].dew);
    boundaries.push_back(b[0].at);
  }
  for (const exports_test::ProblemRoute& route :
       {exports_test::ProblemRoute{true, 2, 0}, exports_test::ProblemRoute{false, 0, 1}}) {
    fixtures::ProblemDescription d =
        exports_test::routedProblem("leangas", s.components, s.kij, 300.0, 5000.0, s.z, route);
    d.waterComponent = s.water + 1;
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "leangas"), 0);
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
      for (const double start : {5000.0, 70000.0}) {
        SCOPED_TRACE("41 = " + std::to_string(route.switch41) +
                     ", 45 = " + std::to_string(route.switch45) + ", " +
                     std::to_string(temperatures[k]) + " K from " + std::to_string(start) + " kPa");
        const exports_test::VflashCall water =
            saturationCall(s, kWaterDewAtT, temperatures[k], start);
        const exports_test::VflashCall dew = saturationCall(s, kDewAtT, temperatures[k], start);
        ASSERT_EQ(water.ierr, 0);
        ASSERT_EQ(dew.ierr, 0);
        EXPECT_NEAR(water.pOut / 1000.0 / boundaries[k], 1.0, kOnBoundary);
        EXPECT_NEAR(water.pOut / dew.pOut, 1.0, 1e-7) << "the dew point is the water dew point";
        EXPECT_EQ(water.fv, 1.0);
      }
    }
    PACLOS();
  }
}

// The problem of S on the free-water route R, built in DIR and opened through the export.
bool openOnFreeWaterRoute(const testing_support::TempDir& dir, const System& s,
                          const exports_test::NamedRoute& r) {
  fixtures::ProblemDescription d = exports_test::routedProblem(
      "lightoil", s.components, s.kij, 300.0, 5000.0, s.z, {false, r.switch41, r.switch45});
  d.waterComponent = s.water + 1;
  exports_test::decantFreeWater(d, s.water + 1);
  fixtures::buildProblem(dir.path(), d);
  return exports_test::openThroughExport(dir, "lightoil") == 0;
}

// The light oil with hydrogen sulphide and 20 % water on the set that decants free water: its dew
// pressures at 352.4958801 and 469.9945068 K (some 22.8 and 1050 kPa) lie below water's vapour
// pressure there (46 and 1450 kPa), where no free water forms and the set's vapour holds its
// water below a saturated share YWD above 1. The convergence of the route's vapour and heavy
// liquid on the free-water basis failed for want of a water word below 1, every type-1 flash on
// the liquid's side of the point was refused, and so was the point (-101 on every free-water
// route, from starts 3 % either side). Each is answered, on the route's own boundary: its
// flash 0.1 % below the point in P holds the gas alone, 0.1 % above it a vapour and a
// hydrocarbon liquid and no free water.
TEST(OutsideSaturation, LightOilsDewPressuresBelowWatersVapourPressureAreAnswered) {
  testing_support::StopThrows stop;
  const System s = sourLightOilWater();
  constexpr double kSide = 1e-3;
  const struct {
    double t, near;  // K; kPa, about the point
  } points[] = {{352.4958801, 22.75}, {469.9945068, 1048.1}};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    testing_support::TempDir dir;
    ASSERT_TRUE(openOnFreeWaterRoute(dir, s, r));
    answersAfterFailureLines().clear();
    for (const auto& point : points) {
      for (const double start : {0.97 * point.near, 1.03 * point.near}) {
        SCOPED_TRACE(std::string(r.name) + ": " + std::to_string(point.t) + " K from " +
                     std::to_string(start) + " kPa");
        const exports_test::VflashCall f = saturationCall(s, kDewAtT, point.t, start);
        ASSERT_EQ(f.ierr, 0);
        EXPECT_EQ(f.fv, 1.0);
        const double p = f.pOut / 1000.0;
        const exports_test::VflashCall below = fixedState(point.t, p * (1.0 - kSide), s.z);
        const exports_test::VflashCall above = fixedState(point.t, p * (1.0 + kSide), s.z);
        ASSERT_EQ(below.ierr, 0);
        ASSERT_EQ(above.ierr, 0);
        EXPECT_EQ(below.fv, 1.0) << p << " kPa";
        EXPECT_GT(above.fl, 0.0) << p << " kPa";
        EXPECT_GT(above.fv, 0.0) << p << " kPa";
        EXPECT_EQ(above.fw, 0.0) << p << " kPa";
      }
    }
    EXPECT_EQ(answersAfterFailureLines(), "") << "no answer after a line telling of a failure";
    PACLOS();
  }
}

// The light oil with hydrogen sulphide and 20 % water on the set that decants free water: cooled
// at a high pressure, its hydrocarbons stay one dense phase, named a liquid, until its water
// reaches the liquid's solubility and free water forms. The set's solubility depends on T
// alone, so the route's own type-1 flashes first hold free water at one temperature at every
// pressure: bisected here to 1e-9 at 50,000 kPa, where types 5 and 11 answer it from starts
// either side. At a dew point the feed is one phase holding all its water, and from 55,160 kPa
// up that water's share of P reaches half water's critical pressure, where the model no longer
// holds: the route's own flashes 0.1 % either side of the point are refused (-109) at 58,000 to
// 77,000 kPa. There types 5 and 11 were refused as a start too far from the point (-101) or as
// no water-rich phase forming (-108); they are refused as beyond the model (-109), with its one
// line.
TEST(OutsideSaturation, LightOilsWaterDewPointBeyondTheFreeWaterModelIsRefusedAsSuch) {
  testing_support::StopThrows stop;
  const System s = sourLightOilWater();
  constexpr double kAnswered = 50000.0, kCold = 480.0, kHot = 540.0;  // kPa, K, K
  const std::vector<double> beyond = testing_support::kInstrumented
                                         ? std::vector<double>{61000.0}
                                         : std::vector<double>{58000.0, 61000.0, 74000.0, 77000.0};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    testing_support::TempDir dir;
    ASSERT_TRUE(openOnFreeWaterRoute(dir, s, r));
    answersAfterFailureLines().clear();
    const auto freeWaterAt = [&](double t, double kpa) {
      const exports_test::VflashCall f = fixedState(t, kpa, s.z);
      EXPECT_EQ(f.ierr, 0) << t << " K, " << kpa << " kPa";
      return f.fw > 0.0;
    };
    ASSERT_TRUE(freeWaterAt(kCold, kAnswered));
    ASSERT_FALSE(freeWaterAt(kHot, kAnswered));
    double wet = kCold, dry = kHot;
    while (dry - wet > 1e-9 * dry) {
      const double mid = 0.5 * (dry + wet);
      (freeWaterAt(mid, kAnswered) ? wet : dry) = mid;
    }
    const double boundary = 0.5 * (dry + wet);
    for (const double kpa : beyond) {
      for (const double side : {0.999, 1.001}) {
        EXPECT_EQ(fixedState(boundary * side, kpa, s.z).ierr, -109) << r.name << ", " << kpa;
      }
    }
    for (const std::int32_t type : {kDewAtP, kWaterDewAtP}) {
      for (const double start : {0.97 * boundary, 1.16 * boundary}) {
        SCOPED_TRACE(std::string(r.name) + ": type " + std::to_string(type) + " from " +
                     std::to_string(start) + " K");
        const exports_test::VflashCall f = saturationCall(s, type, kAnswered, start);
        ASSERT_EQ(f.ierr, 0);
        EXPECT_NEAR(f.tOut / boundary, 1.0, kOnBoundary) << boundary << " K";
        for (const double kpa : beyond) {
          EXPECT_EQ(saturationCall(s, type, kpa, start).ierr, -109) << kpa << " kPa";
        }
      }
    }
    EXPECT_EQ(answersAfterFailureLines(), "") << "each refusal says why in one line";
    PACLOS();
  }
}

// The condensate's bubble pressure above its critical temperature (about 243.5 K on the
// equation): there is none, the boundary above the two-phase region being a dew point, where
// the dense gas drops a denser liquid. On the routes without the liquid-liquid K-values, which
// name that gas a liquid, type 6 answered the upper dew point (13,381.00 kPa at 250 K,
// 14,633.47 kPa at 267.8 K) under status 0 from starts inside and below the two-phase region.
// Every checked route refuses it, and type 4 from within the two-phase region answers one of
// the two dew points at that temperature.
TEST(OutsideSaturation, BubblePressureAboveTheCriticalTemperatureIsRefused) {
  testing_support::StopThrows stop;
  const System s = condensate();
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    if (r.liquidLiquid && r.switch41 != 2) continue;
    fixtures::ProblemDescription d =
        exports_test::routedProblem("condensate", s.components, s.kij, 300.0, 5000.0, s.z,
                                    {r.liquidLiquid, r.switch41, r.switch45});
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "condensate"), 0);
    for (const double t : {250.0, 267.8359375}) {
      const std::vector<Boundary> dews = Envelope(s, true, t).scan(20.0, 20000.0, 40);
      ASSERT_EQ(dews.size(), 2U);
      ASSERT_TRUE(dews[0].dew && dews[1].dew);
      for (const double start : {1000.0, 4500.0, 12000.0}) {
        SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(t) + " K from " +
                     std::to_string(start) + " kPa");
        EXPECT_EQ(saturationCall(s, kBubbleAtT, t, start).ierr, -101);
        if (start < 12000.0) continue;
        const exports_test::VflashCall dew = saturationCall(s, kDewAtT, t, start);
        ASSERT_EQ(dew.ierr, 0);
        const double found = dew.pOut / 1000.0;
        EXPECT_LE(
            std::min(std::fabs(found / dews[0].at - 1.0), std::fabs(found / dews[1].at - 1.0)),
            kOnBoundary)
            << found << " kPa for " << dews[0].at << " or " << dews[1].at;
      }
    }
    PACLOS();
  }
}

// The lean gas on the set that decants free water, at 29-37 MPa: cooled, the dense gas stays one
// phase, which the routes name a liquid below some 414-485 K, until the set's own type-1 flashes
// first hold free water beside it (a vapour then). The water dew probes read the gas named a
// liquid as no gas, and type 11 was refused (-108) on every checked route, type 5 (-101) on
// 41 = 3, 1000 and switch 45. The reference is independent of the searches: the route's own
// type-1 flashes, stepped down from 520 K and bisected to 1e-9 between the last without free
// water and the first with it. Type 11 answers that boundary within 1e-6 from starts below,
// near and far above it, gas alone; where the flashes show no other phase beside the gas above
// it, free water is the first phase to form and type 5 answers the same point (on 41 = 2 and -1
// they show a vapour beside a liquid of the gas's own hydrocarbons, the two some 2e-3 apart in
// water, over about 0.5 K where the flash's own name for the gas changes, and type 5 answers
// there: on the edge of that band, which the 2 K steps can pass over).
TEST(OutsideSaturation, DenseGasFirstDropsFreeWaterWhereTheRoutesOwnFlashesShowIt) {
  testing_support::StopThrows stop;
  const System s = leanWetGas();
  constexpr double kHottest = 520.0, kColdest = 290.0, kStep = 2.0, kFineStep = 0.02;  // K
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "leangas", s.components, s.kij, 300.0, 5000.0, s.z, {false, r.switch41, r.switch45});
    d.waterComponent = s.water + 1;
    exports_test::decantFreeWater(d, s.water + 1);
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "leangas"), 0);
    for (const double kpa : {29000.0, 31000.0, 33000.0, 35000.0, 37000.0}) {
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(kpa) + " kPa");
      // The type-1 flash at T: its phases (vapour, liquid, free water) present.
      const auto flashAt = [&](double t) {
        const exports_test::VflashCall f = exports_test::vflash(kFixedState, t, kpa, s.z);
        EXPECT_EQ(f.ierr, 0) << t << " K";
        return std::array<bool, 3>{f.fv > 0.0, f.fl > 0.0, f.fw > 0.0};
      };
      // Stepped down to the first free water; where the gas's name changes between two steps,
      // the interval between them is stepped finely for a vapour and liquid beside each other.
      double dry = kHottest, wet = 0.0;
      bool gasAloneAbove = true;
      std::array<bool, 3> above = flashAt(kHottest);
      for (double t = kHottest - kStep; t >= kColdest; t -= kStep) {
        const std::array<bool, 3> at = flashAt(t);
        if (at[2]) {
          wet = t;
          break;
        }
        for (double u = t + kFineStep; at != above && u < t + kStep; u += kFineStep) {
          const std::array<bool, 3> between = flashAt(u);
          gasAloneAbove = gasAloneAbove && !(between[0] && between[1]);
        }
        gasAloneAbove = gasAloneAbove && !(at[0] && at[1]);
        dry = t;
        above = at;
      }
      ASSERT_GT(wet, 0.0) << "the route's flashes hold free water by " << kColdest << " K";
      while (dry - wet > 1e-9 * dry) {
        const double mid = 0.5 * (dry + wet);
        (flashAt(mid)[2] ? wet : dry) = mid;
      }
      const double boundary = 0.5 * (dry + wet);
      std::vector<std::int32_t> types{kWaterDewAtP};
      if (gasAloneAbove) types.push_back(kDewAtP);
      for (const std::int32_t type : types) {
        for (const double start : {250.0, 300.0, 330.0, 400.0, 450.0}) {
          SCOPED_TRACE("type " + std::to_string(type) + " from " + std::to_string(start) + " K");
          const exports_test::VflashCall f = saturationCall(s, type, kpa, start);
          ASSERT_EQ(f.ierr, 0);
          EXPECT_EQ(f.fv, 1.0);
          if (type == kDewAtP && f.tOut > boundary * (1.0 + kOnBoundary)) {
            // Above the free water: only beside a band where the route's own flashes hold a
            // vapour beside a liquid, which the 2 K steps passed over. Where the answer lies on
            // that band's edge is not judged here (it can miss it by some 1e-4 of T).
            bool band = false;
            for (double u = f.tOut - 1.0; u <= f.tOut + 1.0 && !band; u += kFineStep) {
              const std::array<bool, 3> at = flashAt(u);
              band = at[0] && at[1];
            }
            EXPECT_TRUE(band) << f.tOut << " K";
            continue;
          }
          EXPECT_NEAR(f.tOut / boundary, 1.0, kOnBoundary) << boundary << " K";
        }
      }
    }
    PACLOS();
  }
}

TEST(OutsideSaturation, EveryRouteAgainstTheEquation) {
  const char* file = std::getenv("VENDRAKOL_OUTSIDE_SATURATION");
  if (file == nullptr) GTEST_SKIP() << "VENDRAKOL_OUTSIDE_SATURATION names the report file";
  testing_support::StopThrows stop;
  std::ofstream out(file);
  std::map<std::string, Counts> sums;
  const char* only = std::getenv("VENDRAKOL_OUTSIDE_SATURATION_ONLY");
  for (System (*system)() :
       {condensate, carbonDioxideButane, leanWetGas, volatileOil, nitrogenRichGas, naturalGasLiquid,
        carbonDioxidePropaneDecaneWater, hydrogenMethaneHeptane, richSourGas, richSourGasWater,
        blackOil, carbonDioxideEthanePropane, lightEndsBenzeneWater, nitrogenLeanGasOctane,
        liquefiedPetroleumGas, carbonDioxideFlood, carbonDioxideStorage,
        carbonDioxideStorageWater, richGasCondensate, acidGasWater, propylenePropane,
        heavyOilNitrogen, leanPipelineGas, carbonDioxideEthaneWater, sourLightOilWater,
        crackedGas, propaneRefrigerant, hydrogenSulphideAcidGas, hydrogenSulphideAcidGasWater,
        nitrogenMethaneLng, nonaneDecaneCondensate, refineryOffGas, ethyleneEthane,
        butanesPentanes, propylenePropanePair, ammoniaSynthesisLoop, shiftedSynthesisGasWater,
        wideBoilingCondensateWater, gasCondensateY8, oilMY10}) {
    const System s = system();
    if (only != nullptr && std::string(only).find(s.name) == std::string::npos) continue;
    OutsideSaturation(out, sums).sweep(s);
  }
  out << "\n"
      << std::left << std::setw(34) << "system | route" << std::right << std::setw(6) << "calls"
      << std::setw(6) << "ans" << std::setw(6) << "off" << std::setw(6) << "kind" << std::setw(8)
      << "refNear" << std::setw(7) << "refFar" << std::setw(6) << "none" << std::setw(6) << "s39"
      << std::setw(7) << "s39off" << std::setw(7) << "s39ref" << std::setw(6) << "prop"
      << std::setw(7) << "propOf" << std::setw(5) << "4v10" << std::setw(5) << "t12" << std::setw(7)
      << "t12off" << std::setw(7) << "t12ref" << std::setw(7) << "failLn\n";
  for (const auto& [key, c] : sums) {
    out << std::left << std::setw(34) << key << std::right << std::setw(6) << c.calls
        << std::setw(6) << c.answered << std::setw(6) << c.offBoundary << std::setw(6)
        << c.wrongKind << std::setw(8) << c.refusedWhereExists << std::setw(7) << c.refusedFar
        << std::setw(6) << c.answeredWhereNone << std::setw(6) << c.searches << std::setw(7)
        << c.searchOff << std::setw(7) << c.searchRefused << std::setw(6) << c.props << std::setw(7)
        << c.propsOff << std::setw(5) << c.typesDisagree << std::setw(5) << c.fractions
        << std::setw(7) << c.fractionOff << std::setw(7) << c.fractionRefused << std::setw(7)
        << c.failureLines << "\n";
  }
}

}  // namespace outside_saturation
}  // namespace
