// FLWTWO: the two-phase finish of the free-water flash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::IsothermalFlash;
using flash::PhaseRegion;
using flash::writef;

constexpr double kTwoPhaseFinishHuge = 1e30;
constexpr std::int32_t kTwoPhaseFinishIterations = 100;
constexpr double kAllWater = 0.999999;
// The window of the converged fraction; the lower bound is -0.2 held in single precision.
constexpr double kLowest = static_cast<double>(-0.2f);
constexpr double kHighest = 1.2;

enum class Pair { VapourLiquid, VapourWater, LiquidWater };

Pair pairOf(std::int32_t iphtyp) {
  if (iphtyp == static_cast<std::int32_t>(PhaseRegion::VapourLiquid2)) return Pair::VapourWater;
  if (iphtyp == static_cast<std::int32_t>(PhaseRegion::Liquid1Liquid2)) return Pair::LiquidWater;
  return Pair::VapourLiquid;
}

class Finish {
 public:
  Finish(IsothermalFlash& a, FreeWaterPair& w)
      : a_(a),
        w_(w),
        n_(static_cast<std::size_t>(std::max(a.NCOMP, 0))),
        water_(static_cast<std::size_t>(problem::THCTL.idecnt - 1)) {}

  // The iterations; false on failure, with TEXT set.
  bool run();
  const char* text = "";
  char buffer[80] = {};

 private:
  bool hasWater() const { return water_ < n_; }
  void pairKValues(Pair pair);
  void pureWater() {
    std::fill_n(w_.XTWO.begin(), n_, 0.0);
    if (hasWater()) w_.XTWO[water_] = 1.0;
  }
  void fractions(Pair pair);
  void wholeFeed(Pair pair, bool whole);

  IsothermalFlash& a_;
  FreeWaterPair& w_;
  std::size_t n_;
  std::size_t water_;
};

// 3. KPOS of the pair. Against a pure water phase every other component has the K-value
// 1e30; the water's is its vapour fraction over free water, YWD (vapour and water), or the
// hydrocarbon liquid's water fraction (liquid and water).
void Finish::pairKValues(Pair pair) {
  if (pair == Pair::VapourLiquid) {
    std::copy_n(a_.XK.begin(), n_, w_.KPOS.begin());
    return;
  }
  std::fill_n(w_.KPOS.begin(), n_, kTwoPhaseFinishHuge);
  if (!hasWater()) return;
  w_.KPOS[water_] = pair == Pair::VapourWater ? problem::THCTL.ywd : a_.X[water_];
}

bool Finish::run() {
  // 2.
  if (w_.IPHTYP == static_cast<std::int32_t>(PhaseRegion::VapourLiquid1) && hasWater() &&
      w_.XTWO[water_] >= kAllWater) {
    w_.IPHTYP = static_cast<std::int32_t>(PhaseRegion::VapourLiquid2);
    if (a_.IDEBUG > 1) writef(a_.IOUT, " RESET PHASE REGION TO VAPOR AND WATER");
  }
  const Pair pair = pairOf(w_.IPHTYP);
  pairKValues(pair);
  double tolerance = w_.TOLK;
  for (std::int32_t iteration = 1; iteration <= kTwoPhaseFinishIterations; ++iteration) {
    if (a_.IDEBUG > 2) writef(a_.IOUT, " TOP OF LOOP - ITERK=%4d", iteration);
    // 4. K-values at the current compositions.
    std::copy_n(w_.KPOS.begin(), n_, w_.KOLD.begin());
    services::NORMLZ(a_.NCOMP, a_.Y);
    services::NORMLZ(a_.NCOMP, a_.X);
    std::int32_t kccall = kPairBothPhases, ierr = 0, ifugst = 0;
    flash::flashKValues(a_.NCOMP, a_.NC, a_.Y, a_.X, a_.XK, a_.state->T, a_.state->P, a_.ZV, a_.ZL,
                        kccall, a_.KCDRV, freeWaterKOption(1), ierr, a_.KLLE, ifugst);
    bool finite = std::isfinite(problem::THCTL.ywd);
    for (std::size_t i = 0; i < n_; ++i) {
      finite = finite && (!(w_.ZSAVE[i] > 0.0) || std::isfinite(a_.XK[i]));
    }
    if (ifugst > 0 || !finite) {
      text = "FLWTWO - WATER FLASH KVALUE CALCS FAILED";
      return false;
    }
    pairKValues(pair);
    double teta = w_.TETA;
    std::int32_t iterations = 0, code = 0;
    flash::FLASHK(a_.NCOMP, w_.ZSAVE, w_.KPOS, w_.tolerance, w_.XTWO, w_.YTWO, teta, iterations,
                  code);
    w_.TETA = teta;
    if (code == static_cast<std::int32_t>(flash::RachfordRiceResult::StepLimit) ||
        !std::isfinite(teta)) {
      text = "FLWTWO - TWO PHASE SYSTEM - FLASHK FAILED";
      return false;
    }
    if (a_.IDEBUG > 3) {
      writef(a_.IOUT, "  AFTER FLASHK ITERK=%4d TETA=%14.6E IERR=%3d", iterations, teta, code);
    }
    // New compositions.
    for (std::size_t i = 0; i < n_; ++i) {
      switch (pair) {
        case Pair::VapourLiquid:
          a_.Y[i] = w_.YTWO[i];
          a_.X[i] = w_.XTWO[i];
          break;
        case Pair::VapourWater:
          a_.Y[i] = w_.YTWO[i];
          a_.X[i] = a_.Y[i] > 0.0 && a_.XK[i] > 0.0 ? a_.Y[i] / a_.XK[i] : 0.0;
          break;
        case Pair::LiquidWater:
          a_.X[i] = w_.YTWO[i];
          a_.Y[i] = a_.XK[i] * a_.X[i];
          break;
      }
    }
    if (pair != Pair::VapourLiquid) pureWater();
    if (iteration == 1) continue;
    // The largest relative change of KPOS over the feed components.
    double dkmax = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!(w_.ZSAVE[i] > w_.TOLZ)) continue;
      const double c = std::abs(w_.KPOS[i] - w_.KOLD[i]) / w_.KPOS[i];
      dkmax = std::max(dkmax, std::isfinite(c) ? c : HUGE_VAL);
    }
    w_.DKMAX = dkmax;
    if (iteration == 41 || iteration == 61) tolerance *= 10.0;
    if (a_.IDEBUG > 3) writef(a_.IOUT, " ITERK=%4d DKMAX=%14.6E", iteration, dkmax);
    if (dkmax < tolerance) {
      // 5. The converged fraction must lie in its window.
      if (teta < kLowest || teta > kHighest) {
        std::snprintf(buffer, sizeof buffer, "FLWTWO FAILED - TETA=%14.6E IS %s", teta,
                      teta <= 1.1 ? "BELOW -0.20" : "ABOVE 1.20");
        text = buffer;
        return false;
      }
      w_.TETA = std::clamp(teta, 0.0, 1.0);
      // A fraction held at 0 or 1 leaves one side: it is the whole feed, and the other side
      // its incipient phase (the split's compositions would miss the balance by the excess).
      if (w_.TETA != teta) wholeFeed(pair, w_.TETA == 1.0);
      fractions(pair);
      return true;
    }
  }
  if (a_.IDEBUG > 0) {
    writef(a_.IOUT, " FLWTWO - FINAL ITERK=%4d TETA=%14.6E DKMAX=%14.6E", kTwoPhaseFinishIterations,
           w_.TETA, w_.DKMAX);
  }
  text = "FLWTWO - WATER FLASH NOT CONVERGED AFTER 100 ITER";
  return false;
}

// The feed as the YTWO side of the pair (WHOLE) or as its XTWO side, the other side at its
// K-values from it. A water side of pure water stays pure water.
void Finish::wholeFeed(Pair pair, bool whole) {
  for (std::size_t i = 0; i < n_; ++i) {
    const double z = w_.ZSAVE[i], k = w_.KPOS[i];
    const double y = whole ? z : z * k, x = whole ? (k > 0.0 ? z / k : 0.0) : z;
    switch (pair) {
      case Pair::VapourLiquid:
        a_.Y[i] = y;
        a_.X[i] = x;
        break;
      case Pair::VapourWater:
        if (whole) a_.Y[i] = z;
        break;
      case Pair::LiquidWater:
        if (whole) a_.X[i] = z;
        break;
    }
  }
  if (pair == Pair::VapourWater && whole) {
    for (std::size_t i = 0; i < n_; ++i) {
      a_.X[i] = a_.Y[i] > 0.0 && a_.XK[i] > 0.0 ? a_.Y[i] / a_.XK[i] : 0.0;
    }
  }
  if (pair == Pair::LiquidWater && whole) {
    for (std::size_t i = 0; i < n_; ++i) a_.Y[i] = a_.XK[i] * a_.X[i];
    for (std::size_t i = 0; i < n_; ++i) w_.YTWO[i] = a_.X[i];
  }
  services::NORMLZ(a_.NCOMP, a_.X);
}

// 5. The fractions of the converged pair.
void Finish::fractions(Pair pair) {
  const double t = w_.TETA;
  if (a_.IDEBUG > 1) writef(a_.IOUT, " SOLVED - TWO PHASES - IPHTYP=%3d", w_.IPHTYP);
  switch (pair) {
    case Pair::VapourLiquid:
      a_.state->FVAPOR = t;
      a_.state->FLIQHC = 1.0 - t;
      a_.state->FWATER = 0.0;
      a_.state->FTOTLQ = 1.0 - t;
      break;
    case Pair::VapourWater:
      services::NORMLZ(a_.NCOMP, a_.X);
      a_.state->FVAPOR = t;
      a_.state->FLIQHC = 0.0;
      a_.state->FWATER = 1.0 - t;
      a_.state->FTOTLQ = 1.0 - t;
      break;
    case Pair::LiquidWater: {
      a_.state->FVAPOR = 0.0;
      a_.state->FLIQHC = t;
      a_.state->FWATER = 1.0 - t;
      a_.state->FTOTLQ = 1.0;
      // The hydrocarbons must be in the liquid; if they are not, the sides were switched.
      double s1 = 0.0, s2 = 0.0;
      for (std::size_t i = 0; i < n_; ++i) {
        if (i == water_) continue;
        s1 += w_.ZSAVE[i];
        s2 += t * w_.YTWO[i];
      }
      if (std::abs(s1 - s2) > 1e-5 * std::abs(s1)) {
        if (a_.IDEBUG > 0) writef(a_.IOUT, " LIQUID AND WATER PHASES ARE SWITCHED ********");
        flash::NORML2(a_.NCOMP, w_.XTWO);
        for (std::size_t i = 0; i < n_; ++i) {
          a_.X[i] = w_.XTWO[i];
          a_.Y[i] = a_.XK[i] * w_.XTWO[i];
        }
      }
      break;
    }
  }
  services::NORMLZ(a_.NCOMP, a_.Y);
}

}  // namespace

void FLWTWO(IsothermalFlash& a, FreeWaterPair& w) {
  if (a.IDEBUG > 0) writef(a.IOUT, " ENTERED FLWTWO");
  if (a.IDEBUG > 1) {
    const Pair pair = pairOf(w.IPHTYP);
    writef(a.IOUT, " %s",
           pair == Pair::VapourLiquid  ? "VAPOR AND LIQUID"
           : pair == Pair::VapourWater ? "VAPOR AND WATER"
                                       : "LIQUID AND WATER");
  }
  Finish f(a, w);
  if (f.run()) {
    w.NXTSTP = kResultComplete;
  } else if (a.IDEBUG >= w.LEVEL) {
    services::MSGPAR.composition.assign(f.text);
    w.NXTSTP = kFailedWithText;
  } else {
    w.NXTSTP = kFailedQuietly;
    a.state->FVAPOR = a.state->FLIQHC = a.state->FWATER = a.state->FTOTLQ = 0.0;
  }
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " LEAVING FLWTWO - FV,FHC,FW=%14.6E%14.6E%14.6E", a.state->FVAPOR,
           a.state->FLIQHC, a.state->FWATER);
  }
}

}  // namespace multiphase
