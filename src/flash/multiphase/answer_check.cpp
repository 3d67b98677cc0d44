// The answer check of the multiphase flashes: the tangent-plane test of every phase of an
// answer from many trials.
#include "flash/multiphase/answer_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "thermo/pure/correlations.hpp"

namespace multiphase {

AnswerCheckCounters answerCheckCounters;

namespace {

}  // namespace

void kept_values::answerCheck() { answerCheckCounters = {}; }

namespace {

constexpr std::int32_t kCheckLiquidLiquidLevel = 2;
// The trace left on the other components of a nearly pure trial.
constexpr double kTrialTrace = 1.0e-3;
// A trial this close to a phase (largest difference of a mole fraction) is that phase.
constexpr double kSamePhase = 1.0e-3;
constexpr double kAbsentPotential = -30.0;
constexpr std::array<double, 3> kTieLine{0.25, 0.5, 0.75};
// Wilson's estimate: ln K = ln(Pc/P) + 5.373 (1 + omega)(1 - Tc/T) (G. M. Wilson, "A modified
// Redlich-Kwong equation of state", AIChE meeting, Cleveland, 1969).
constexpr double kWilsonSlope = 5.373;

std::size_t checkCount(std::int32_t n) {
  return static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
}

// Wilson K-values of the problem's components at T and P; 1 where a constant is missing.
void wilsonKValues(std::size_t n, double t, double p, std::span<double> k) {
  using problem::ComponentReal;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::int32_t>(i + 1);
    const double tc = pure::componentConstant(ComponentReal::CriticalTemperature, c);
    const double pc = pure::componentConstant(ComponentReal::CriticalPressure, c);
    const double w = pure::componentConstant(ComponentReal::AcentricFactor, c);
    const bool known = std::isfinite(tc) && tc > 0.0 && std::isfinite(pc) && pc > 0.0 &&
                       std::isfinite(w) && w > -1.0 && w < 5.0;
    const double lnk =
        known ? std::log(pc / p) + kWilsonSlope * (1.0 + w) * (1.0 - tc / t) : 0.0;
    k[i] = std::exp(std::clamp(lnk, -50.0, 50.0));
  }
}

// Largest difference of the mole fractions of A (normalised here into NORM) from B.
double checkDistance(std::size_t n, std::span<const double> a, std::span<const double> b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += std::max(a[i], 0.0);
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double ai = sum > 0.0 ? std::max(a[i], 0.0) / sum : 0.0;
    d = std::max(d, std::abs(ai - b[i]));
  }
  return d;
}

bool checkNormalised(std::size_t n, std::span<const double> x, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += std::isfinite(x[i]) && x[i] > 0.0 ? x[i] : 0.0;
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < n; ++i) out[i] = std::isfinite(x[i]) && x[i] > 0.0 ? x[i] / sum : 0.0;
  return true;
}

// The phase X as the reference of its test: normalised, with components below kTraceShare
// left out. A flash bounds its K-values (a component of K 1e15 against a liquid is held at
// 1e-15 of its vapour fraction there, where the equation would put 1e-28): the fugacity of
// such a trace is the bound's, not the phase's, and would prove nothing but the bound.
constexpr double kTraceShare = 1.0e-12;

// X normalised into OUT without the component EXCLUDED (-1: none).
bool basisNormalised(std::size_t n, std::span<const double> x, std::span<double> out,
                     std::int32_t excluded) {
  if (!checkNormalised(n, x, out)) return false;
  if (excluded < 0 || static_cast<std::size_t>(excluded) >= n) return true;
  out[static_cast<std::size_t>(excluded)] = 0.0;
  return checkNormalised(n, std::span<const double>(out.data(), n), out);
}

bool checkReference(std::size_t n, std::span<const double> x, std::span<double> out,
                    std::int32_t excluded) {
  if (!basisNormalised(n, x, out, excluded)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (out[i] < kTraceShare) out[i] = 0.0;
  }
  return checkNormalised(n, std::span<const double>(out.data(), n), out);
}

// The trials of one phase, one at a time.
class Trials {
 public:
  Trials(std::size_t n, std::span<const double> ref, std::span<const double> wilson,
         std::span<const AnswerPhase> phases, std::size_t self, std::int32_t excluded)
      : n_(n), ref_(ref), wilson_(wilson), phases_(phases), self_(self), excluded_(excluded) {}

  // The next trial into W; false when none is left.
  bool next(std::span<double> w) {
    for (;;) {
      const std::size_t k = index_++;
      if (k < 2) {
        for (std::size_t i = 0; i < n_; ++i) w[i] = k == 0 ? ref_[i] * wilson_[i] : ref_[i] / wilson_[i];
        return true;
      }
      const std::size_t q = k - 2;
      if (q < phases_.size()) {
        if (q == self_ || phases_[q].x.empty()) continue;
        if (!basisNormalised(n_, phases_[q].x, w, excluded_)) continue;
        return true;
      }
      const std::size_t j = q - phases_.size();
      if (j < n_) {
        if (!(ref_[j] > 0.0)) continue;
        for (std::size_t i = 0; i < n_; ++i) w[i] = ref_[i] > 0.0 ? kTrialTrace : 0.0;
        w[j] = 1.0;
        return true;
      }
      // Points on the tie line to each other phase: a phase between two of the answer's
      // (a second liquid under a vapour-liquid tie line) is found from there.
      const std::size_t m = j - n_;
      const std::size_t other = m / kTieLine.size();
      if (other >= phases_.size()) return false;
      if (other == self_ || phases_[other].x.empty()) continue;
      if (!basisNormalised(n_, phases_[other].x, w, excluded_)) continue;
      const double f = kTieLine[m % kTieLine.size()];
      for (std::size_t i = 0; i < n_; ++i) w[i] = (1.0 - f) * ref_[i] + f * w[i];
      return true;
    }
  }

 private:
  std::size_t n_;
  std::span<const double> ref_, wilson_;
  std::span<const AnswerPhase> phases_;
  std::size_t self_;
  std::int32_t excluded_;
  std::size_t index_ = 0;
};

// The free-water basis's distance of the trial W (normalised) from the phase of fugacities
// ln f = DFULL: W as the model's liquid at P of dry share LIQUIDSHARE or as its vapour at PV,
// by the flashes' own identification of a phase from its water-free pseudo-critical
// constants (FLSPHC); 0 when the evaluation gives no number.
double modelDistance(std::int32_t n, double t, double p, const AnswerBasis& basis,
                     std::span<const double> w, std::span<const double> dfull,
                     std::span<double> lnphi) {
  const std::size_t nn = checkCount(n);
  const bool liquid = !pseudoCriticalVapour(n, t, p, w);
  const double at = liquid ? p : basis.vapourPressure;
  const double term = std::log(liquid ? basis.liquidShare * p : basis.vapourPressure);
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n, kLnPhiOnly, liquid ? kLiquidOnly : kVapourOnly, ist, t, at, z, w, lnphi, nullptr);
  if (ist != 0) return 0.0;
  double tpd = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (w[i] > 0.0) tpd += w[i] * (std::log(w[i]) + lnphi[i] + term - dfull[i]);
  }
  return std::isfinite(tpd) ? tpd : 0.0;
}

}  // namespace

bool answerCheckServes() {
  const methods::KValueMethods& km = methods::KMCTL;
  // K-values from a routine put in the library's place are not the test's equation.
  if (!flash::ownKValueRoutine() || !ownPairKValueRoutine()) return false;
  return gibbsFlashAccepts(km.kvalue.code, km.kvalue.option) &&
         (km.levelWord != kCheckLiquidLiquidLevel ||
          gibbsFlashAccepts(methods::MSPTRS.classes(kCheckLiquidLiquidLevel).code, km.kvalue.option));
}

AnswerCheck checkAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis) {
  AnswerCheck out;
  if (n < 1 || n > kStabilityComponents || !answerCheckServes()) return out;
  const bool freeWater = basis.vapourPressure > 0.0;
  if (!(std::isfinite(t) && t > 0.0 && std::isfinite(p) && p > 0.0) ||
      (freeWater && !(std::isfinite(basis.vapourPressure) && basis.vapourPressure <= p &&
                      basis.liquidShare > 0.0 && basis.liquidShare <= 1.0))) {
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  ++answerCheckCounters.checks;
  const std::size_t nn = checkCount(n);
  // The pressures the trials are minimised at, and the ln P term of each: the answer's P on
  // the plain basis; a vapour's and a liquid's on the free-water basis.
  const std::array<double, 2> trialP{freeWater ? basis.vapourPressure : p, p};
  const std::array<double, 2> trialTerm{std::log(trialP[0]), std::log(basis.liquidShare * p)};
  const std::size_t kinds = freeWater ? 2 : 1;
  std::array<double, kLda> wilson{}, ref{}, dfull{}, d{}, lnphi{}, w{}, wn{}, other{};
  wilsonKValues(nn, t, p, wilson);
  out.verdict = AnswerVerdict::Stable;
  for (std::size_t ph = 0; ph < phases.size(); ++ph) {
    if (!(phases[ph].amount > 0.0)) continue;
    // A phase of nothing the check looks at (a water-free basis of water) is not tested.
    if (!checkReference(nn, phases[ph].x, ref, basis.excluded)) continue;
    std::int32_t ist = 0;
    double zref = 0.0;
    const double pref = phases[ph].pressure > 0.0 ? phases[ph].pressure : p;
    const double share = phases[ph].share;
    STPHSG(n, kLnPhiOnly, phases[ph].root, ist, t, pref, zref, ref, lnphi, nullptr);
    if (ist != 0 || !(pref > 0.0 && std::isfinite(pref)) || !(share > 0.0 && share <= 1.0)) {
      out.verdict = AnswerVerdict::Fault;
      return out;
    }
    // ln f_i = ln x_i + ln phi_i(x, P_x) + ln(s P).
    for (std::size_t i = 0; i < nn; ++i) {
      dfull[i] =
          ref[i] > 0.0 ? std::log(ref[i]) + lnphi[i] + std::log(share * p) : kAbsentPotential;
    }
    for (std::size_t kind = 0; kind < kinds; ++kind) {
      // The potentials at the trials' pressure: d_i = ln f_i - (the trials' ln P term).
      const double pt = trialP[kind];
      for (std::size_t i = 0; i < nn; ++i) {
        d[i] = ref[i] > 0.0 ? dfull[i] - trialTerm[kind] : kAbsentPotential;
      }
      Trials trials(nn, ref, wilson, phases, ph, basis.excluded);
      while (trials.next(w)) {
        if (checkDistance(nn, w, ref) < kSamePhase) continue;
        std::int32_t istat = 0, iflag = 0;
        double tm = 0.0;
        ++answerCheckCounters.minimisations;
        // A trial that met a value out of range proves nothing; the others still can.
        if (STTPDM(n, kStopWhenUnstable, istat, iflag, t, pt, w, ref, d, tm) ==
            StabilityStatus::Fault) {
          continue;
        }
        if (iflag != 1) continue;
        // Proved below the plane: minimised to its end, to see where it lies. A trial that
        // ends on another phase of the answer shows only how closely the answer was converged.
        ++answerCheckCounters.minimisations;
        if (STTPDM(n, kMinimiseFully, istat, iflag, t, pt, w, ref, d, tm) ==
            StabilityStatus::Fault) {
          continue;
        }
        if (!checkNormalised(nn, w, wn)) continue;
        bool distinct = checkDistance(nn, wn, ref) >= kSamePhase;
        for (const AnswerPhase& o : phases) {
          if (!(o.amount > 0.0) || !basisNormalised(nn, o.x, other, basis.excluded)) continue;
          if (checkDistance(nn, other, wn) < kSamePhase) distinct = false;
        }
        // On the free-water basis the end is judged as the model's liquid or vapour.
        if (freeWater && distinct) tm = modelDistance(n, t, p, basis, wn, dfull, lnphi);
        if (tm < kAnswerUnstable && distinct) {
          out.verdict = AnswerVerdict::Unstable;
          out.phase = ph;
          out.tm = tm;
          out.phaseZ = zref;
          std::copy_n(wn.begin(), nn, out.trial.begin());
          STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, pt, out.trialZ, wn, lnphi, nullptr);
          return out;
        }
        out.tm = std::min(out.tm, tm);
      }
    }
  }
  return out;
}

void splitStart(std::int32_t n, std::span<const double> x, const AnswerCheck& c,
                std::span<double> lnk) {
  const std::size_t nn = checkCount(n);
  const bool trialLighter = c.trialZ > c.phaseZ;
  for (std::size_t i = 0; i < nn; ++i) {
    const double light = trialLighter ? c.trial[i] : x[i];
    const double heavy = trialLighter ? x[i] : c.trial[i];
    lnk[i] = light > 0.0 && heavy > 0.0 ? std::log(light / heavy) : 0.0;
  }
}

flash::FeedVerdict feedVerdict(const flash::IsothermalFlash& a) {
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  const std::array<AnswerPhase, 1> feed{AnswerPhase{a.Z.first(n), 1.0}};
  const AnswerCheck c = checkAnswer(a.NCOMP, a.state->T, a.state->P, feed);
  switch (c.verdict) {
    case AnswerVerdict::Stable:
      return flash::FeedVerdict::Stable;
    case AnswerVerdict::Untested:
      return flash::FeedVerdict::Untested;
    default:
      return flash::FeedVerdict::Unstable;
  }
}

void confirmStabilityVerdict(std::int32_t n, double t, double p, std::span<const double> z,
                             std::span<double> x, std::span<double> y, double& frac,
                             std::span<double> k, std::int32_t& isplit, std::int32_t iprint,
                             std::int32_t& ierr) {
  constexpr std::int32_t kRounds = 3;
  const std::size_t nn = checkCount(n);
  std::array<double, kLda> feed{}, lnk{};
  if (ierr != 0 || !checkNormalised(nn, z, feed)) return;
  for (std::int32_t round = 0; round < kRounds; ++round) {
    std::array<AnswerPhase, 2> phases{};
    std::size_t count = 0;
    if (isplit == 1) {
      phases[count++] = {x.first(nn), 1.0 - frac};
      phases[count++] = {y.first(nn), frac};
    } else {
      phases[count++] = {std::span<const double>(feed.data(), nn), 1.0};
    }
    const AnswerCheck c = checkAnswer(n, t, p, std::span<const AnswerPhase>(phases.data(), count));
    if (answerStands(c)) return;
    if (c.verdict != AnswerVerdict::Unstable || isplit == 1 || round + 1 == kRounds) break;
    // A feed the test called stable that the check proves unstable: the split from its trial.
    splitStart(n, std::span<const double>(feed.data(), nn), c, lnk);
    STABL(n, t, p, lnk, std::span<const double>(feed.data(), nn), x, y, frac, isplit, iprint,
          ierr);
    for (std::size_t i = 0; i < nn; ++i) {
      k[i] = isplit == 0 || ierr != 0 || !(x[i] > 0.0) ? 1.0 : y[i] / x[i];
    }
    if (ierr != 0) return;
  }
  ierr = 1;
}

}  // namespace multiphase
