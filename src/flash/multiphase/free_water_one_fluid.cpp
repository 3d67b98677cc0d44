// A free-water pair whose two hydrocarbon phases are one fluid on the equation, answered as that
// one fluid where the model's check lets it stand.
#include "flash/multiphase/free_water_one_fluid.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/answer_names.hpp"
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/modelled_sets.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/stability.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// The largest difference in a water-free mole fraction between the pair's phases of one fluid.
// The wet liquefied petroleum gas's pairs lay 0.003-0.019 apart (Z 0.36-0.41 beside each other);
// the carbon-dioxide flood's pairs beside its dew point at 13,000 kPa (516-525 K), 0.16-0.21
// apart at Z 0.81 beside 0.65, are two fluids the model holds, and stand as they are.
constexpr double kOneFluidApart = 0.05;

// The answer's words a trial of the one phase overwrites, kept to restore.
struct HeldAnswer {
  std::array<double, kLda> y{}, x{}, xk{}, dryY{}, dryX{}, feed{};
  double fv = 0.0, fl = 0.0, fw = 0.0, ftotlq = 0.0;
};

// The water-free mole fractions of the first N of V (water W left out) into OUT; false where
// the phase holds no hydrocarbons.
bool dryOf(std::span<const double> v, std::size_t n, std::size_t w, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = i == w ? 0.0 : std::max(v[i], 0.0);
    sum += out[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < n; ++i) out[i] /= sum;
  return true;
}

// Whether the library's own free-water judge serves the check of A's N components.
bool ownJudgeServes(std::size_t n) {
  const std::int32_t idecnt = problem::THCTL.idecnt;
  const auto judge = currentAnswerJudges().freeWater;
  return n >= 2 && idecnt >= 1 && static_cast<std::size_t>(idecnt) <= n && answerCheckServes() &&
         problem::THCTL.waterOption != problem::kFreeWaterBesideEquilibrium &&
         (judge == nullptr || judge == &judgeFreeWaterAnswer);
}

}  // namespace

bool pairOfOneFluidAsOnePhase(flash::IsothermalFlash& a) {
  if (a.NCOMP > kStabilityComponents || a.NCOMP < 2) return false;
  const auto n = static_cast<std::size_t>(a.NCOMP);
  if (!ownJudgeServes(n)) return false;
  flash::SplitState& s = *a.state;
  if (!(s.FVAPOR > kFreeWaterNoPhase && s.FLIQHC > kFreeWaterNoPhase) ||
      s.FWATER > kFreeWaterNoPhase) {
    return false;
  }
  const auto w = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  const services::WorkFrame<HeldAnswer> frame;
  HeldAnswer& h = *frame;
  const std::span<double> dryY(h.dryY.data(), n), dryX(h.dryX.data(), n), feed(h.feed.data(), n);
  if (!dryOf(a.Y, n, w, dryY) || !dryOf(a.X, n, w, dryX) || !dryOf(a.Z, n, w, feed)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(std::abs(dryY[i] - dryX[i]) < kOneFluidApart)) return false;
  }
  // The equation tells the two phases apart: the pair is the model's to judge.
  const PhaseIdentity iy = identifyPhase(a.NCOMP, s.T, s.P, dryY);
  const PhaseIdentity ix = identifyPhase(a.NCOMP, s.T, s.P, dryX);
  if (!iy.evaluated || !ix.evaluated || iy.vapour != ix.vapour) return false;
  // The equation splits the water-free feed: the pair may be the model's own split of it.
  AnswerBasis dry;
  dry.excluded = static_cast<std::int32_t>(w);
  const std::array<AnswerPhase, 1> whole{AnswerPhase{feed, 1.0}};
  if (checkAnswer(a.NCOMP, s.T, s.P, whole, dry).verdict != AnswerVerdict::Stable) return false;
  double total = 0.0;
  for (std::size_t i = 0; i < n; ++i) total += std::max(a.Z[i], 0.0);
  if (!(total > 0.0) || !std::isfinite(total)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    h.y[i] = a.Y[i];
    h.x[i] = a.X[i];
    h.xk[i] = a.XK[i];
  }
  h.fv = s.FVAPOR;
  h.fl = s.FLIQHC;
  h.fw = s.FWATER;
  h.ftotlq = s.FTOTLQ;
  // The feed as one phase holding all its water: the vapour, else the liquid.
  for (std::size_t i = 0; i < n; ++i) {
    a.Y[i] = a.X[i] = std::max(a.Z[i], 0.0) / total;
    a.XK[i] = 1.0;
  }
  for (const bool vapour : {true, false}) {
    s.FVAPOR = vapour ? 1.0 : 0.0;
    s.FLIQHC = vapour ? 0.0 : 1.0;
    s.FWATER = 0.0;
    s.FTOTLQ = s.FLIQHC;
    if (checkFreeWaterAnswer(a).verdict == AnswerVerdict::Stable) return true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    a.Y[i] = h.y[i];
    a.X[i] = h.x[i];
    a.XK[i] = h.xk[i];
  }
  s.FVAPOR = h.fv;
  s.FLIQHC = h.fl;
  s.FWATER = h.fw;
  s.FTOTLQ = h.ftotlq;
  return false;
}

bool feedAsOneFluid(flash::IsothermalFlash& a) {
  if (a.IFFAIL != flash::kFlashFailed || a.NCOMP > kStabilityComponents || a.NCOMP < 2) {
    return false;
  }
  const auto n = static_cast<std::size_t>(a.NCOMP);
  if (!ownJudgeServes(n)) return false;
  const auto w = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  const services::WorkFrame<HeldAnswer> frame;
  HeldAnswer& h = *frame;
  double total = 0.0;
  for (std::size_t i = 0; i < n; ++i) total += std::max(a.Z[i], 0.0);
  if (!(total > 0.0) || !std::isfinite(total)) return false;
  const std::span<double> feed(h.feed.data(), n), k(h.xk.data(), n);
  for (std::size_t i = 0; i < n; ++i) feed[i] = std::max(a.Z[i], 0.0) / total;
  flash::SplitState& s = *a.state;
  bool named = false;
  const bool vapour = singlePhaseVapour(a.NCOMP, s.T, s.P, feed, named);
  if (!named) return false;
  const double ywdHeld = problem::THCTL.ywd, xwdHeld = problem::THCTL.xwd;
  const bool called = pairKValues(a.NCOMP, feed, feed, k, s.T, s.P, kPairBothPhases, a.IPRES,
                                  a.KLLE) == 0;
  const double word = vapour ? problem::THCTL.ywd : problem::THCTL.xwd;
  const bool holdsAll =
      called && std::isfinite(word) && (feed[w] <= word || (vapour && word >= 1.0));
  if (!holdsAll) {
    problem::THCTL.ywd = ywdHeld;
    problem::THCTL.xwd = xwdHeld;
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    a.Y[i] = a.X[i] = feed[i];
    a.XK[i] = 1.0;
  }
  s.FVAPOR = vapour ? 1.0 : 0.0;
  s.FLIQHC = vapour ? 0.0 : 1.0;
  s.FWATER = 0.0;
  s.FTOTLQ = s.FLIQHC;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

}  // namespace multiphase
