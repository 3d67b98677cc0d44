// The answer check of the multiphase flashes: the tangent-plane test of every phase of an
// answer from many trials.
#include "flash/multiphase/answer_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/multiphase/answer_check_internal.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "thermo/pure/correlations.hpp"

namespace multiphase {

AnswerCheckCounters answerCheckCounters;
bool answerCheckBypassed = false;

void kept_values::answerCheck() {
  answerCheckCounters = {};
  answerCheckBypassed = false;
}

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

}  // namespace

std::size_t checkCount(std::int32_t n) {
  return static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
}

bool checkNormalised(std::size_t n, std::span<const double> x, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += std::isfinite(x[i]) && x[i] > 0.0 ? x[i] : 0.0;
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < n; ++i) out[i] = std::isfinite(x[i]) && x[i] > 0.0 ? x[i] / sum : 0.0;
  return true;
}

namespace {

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
    const double lnk = known ? std::log(pc / p) + kWilsonSlope * (1.0 + w) * (1.0 - tc / t) : 0.0;
    k[i] = std::exp(std::clamp(lnk, -50.0, 50.0));
  }
}

// A as mole fractions into OUT, as checkDistance compares them: its positive amounts over
// their sum (all 0 where none is positive).
void distanceFractions(std::size_t n, std::span<const double> a, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += std::max(a[i], 0.0);
  for (std::size_t i = 0; i < n; ++i) out[i] = sum > 0.0 ? std::max(a[i], 0.0) / sum : 0.0;
}

// Largest difference of the mole fractions AN (from distanceFractions) from B.
double fractionDistance(std::size_t n, std::span<const double> an, std::span<const double> b) {
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) d = std::max(d, std::abs(an[i] - b[i]));
  return d;
}

// Largest difference of the mole fractions of A (normalised here) from B.
double checkDistance(std::size_t n, std::span<const double> a, std::span<const double> b) {
  std::array<double, kLda> an{};
  distanceFractions(n, a, an);
  return fractionDistance(n, an, b);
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

// The trials of one phase, one at a time. Where the phases of the answer share one tangent
// plane (SHARED), the trials of all of them are minimised against that plane once: the other
// phases' own compositions are left out (each lies on the plane), a tie line is walked from
// one end only, and the nearly pure starts are those of the first phase alone (FIRST). SHARED
// marks the phases on the plane (bit q for phase q); 0 tests each phase alone.
class Trials {
 public:
  Trials(std::size_t n, std::span<const double> ref, std::span<const double> wilson,
         std::span<const AnswerPhase> phases, std::size_t self, std::int32_t excluded,
         std::uint32_t shared = 0, bool first = true)
      : n_(n),
        ref_(ref),
        wilson_(wilson),
        phases_(phases),
        self_(self),
        excluded_(excluded),
        shared_(shared),
        first_(first) {}

  // The next trial into W; false when none is left.
  bool next(std::span<double> w) {
    liquidStart_ = false;
    for (;;) {
      const std::size_t k = index_++;
      if (k < 2) {
        for (std::size_t i = 0; i < n_; ++i)
          w[i] = k == 0 ? ref_[i] * wilson_[i] : ref_[i] / wilson_[i];
        return true;
      }
      const std::size_t q = k - 2;
      if (q < phases_.size()) {
        if (q == self_ || phases_[q].x.empty() || tested(q)) continue;
        if (!basisNormalised(n_, phases_[q].x, w, excluded_)) continue;
        return true;
      }
      const std::size_t j = q - phases_.size();
      if (j < n_) {
        if (!first_ || !(ref_[j] > 0.0)) continue;
        nearlyPure(j, w);
        return true;
      }
      // Points on the tie line to each other phase: a phase between two of the answer's
      // (a second liquid under a vapour-liquid tie line) is found from there.
      const std::size_t m = j - n_;
      const std::size_t other = m / kTieLine.size();
      if (other >= phases_.size()) {
        // Last, the starts on the liquid root: each component nearly pure and both Wilson
        // trials, their first step taken with the liquid-like root.
        const std::size_t l = m - phases_.size() * kTieLine.size();
        if (l >= n_ + 2) return false;
        liquidStart_ = true;
        if (l < 2) {
          for (std::size_t i = 0; i < n_; ++i)
            w[i] = l == 0 ? ref_[i] * wilson_[i] : ref_[i] / wilson_[i];
          return true;
        }
        if (!first_ || !(ref_[l - 2] > 0.0)) continue;
        nearlyPure(l - 2, w);
        return true;
      }
      if (other == self_ || phases_[other].x.empty() || (other < self_ && tested(other))) {
        continue;
      }
      if (!basisNormalised(n_, phases_[other].x, w, excluded_)) continue;
      const double f = kTieLine[m % kTieLine.size()];
      for (std::size_t i = 0; i < n_; ++i) w[i] = (1.0 - f) * ref_[i] + f * w[i];
      return true;
    }
  }

  // Whether the trial last given starts on the liquid root.
  bool liquidStart() const { return liquidStart_; }

 private:
  // Whether phase Q lies on the shared plane.
  bool tested(std::size_t q) const { return q < 32 && ((shared_ >> q) & 1U) != 0; }

  void nearlyPure(std::size_t j, std::span<double> w) const {
    for (std::size_t i = 0; i < n_; ++i) w[i] = ref_[i] > 0.0 ? kTrialTrace : 0.0;
    w[j] = 1.0;
  }

  std::size_t n_;
  std::span<const double> ref_, wilson_;
  std::span<const AnswerPhase> phases_;
  std::size_t self_;
  std::int32_t excluded_;
  std::uint32_t shared_;  // bit q: phase q lies on the shared plane; 0: each phase alone
  bool first_;
  std::size_t index_ = 0;
  bool liquidStart_ = false;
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

// Whether the trial W's lower-Gibbs root at P is the vapour's, with ln(phi) of its liquid-like
// root in LNPHI: both roots from one evaluation where one gives them (a mixture of one real
// root told from its cubic alone), else each alone. False
// where the lower-Gibbs root is the liquid's (or the only one) or a value the test uses came
// out not finite.
bool liquidRootOf(std::int32_t n, double t, double p, std::span<const double> w,
                  std::span<double> lnphi) {
  const std::size_t nn = checkCount(n);
  const auto finite = [nn](std::span<const double> v) {
    return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(nn),
                       [](double e) { return std::isfinite(e); });
  };
  std::array<double, kLda> lnphiV;  // written for the first N by the evaluation that uses it
  bool single = false;
  if (BothRoots r; phaseBothRoots(n, t, p, w, lnphiV, lnphi, r, single)) {
    // One real root: the lower-Gibbs root is the liquid-like root.
    if (single) return false;
    const double zg = r.liquid ? r.zl : r.zv;
    return std::isfinite(zg) && finite(r.liquid ? lnphi : lnphiV) && std::isfinite(r.zl) &&
           finite(lnphi) && r.zl != zg;
  }
  std::int32_t ist = 0;
  double zg = 0.0, zl = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zg, w, lnphi, nullptr);
  if (ist != 0) return false;
  STPHSG(n, kLnPhiOnly, kLiquidOnly, ist, t, p, zl, w, lnphi, nullptr);
  return ist == 0 && zl != zg;
}

// The first substitution step of the trial W taken on the liquid-like root at P, into W:
// w_i = exp(d_i - ln phi_i(w)). A dense phase of a light component (a methane-rich liquid
// below methane's critical temperature) lies on the liquid root of compositions whose root of
// lower Gibbs energy is the vapour's, and a trial of such a composition minimised on the
// lower-Gibbs root goes to the vapour. False where the trial's lower-Gibbs root is already the
// liquid's (the plain trial covers it) or the evaluation gives no number.
bool liquidRootStep(std::int32_t n, double t, double p, std::span<double> w,
                    std::span<const double> ref, std::span<const double> d,
                    std::span<double> lnphi) {
  const std::size_t nn = checkCount(n);
  if (!liquidRootOf(n, t, p, w, lnphi)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    w[i] = ref[i] > 0.0 ? std::exp(std::clamp(d[i] - lnphi[i], -300.0, 300.0)) : 0.0;
  }
  return std::all_of(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(nn),
                     [](double e) { return std::isfinite(e); });
}

}  // namespace

bool answerCheckServes() {
  const methods::KValueMethods& km = methods::KMCTL;
  // K-values from a routine put in the library's place are not the test's equation.
  if (!flash::ownKValueRoutine() || !ownPairKValueRoutine()) return false;
  return gibbsFlashAccepts(km.kvalue.code, km.kvalue.option) &&
         (km.levelWord != kCheckLiquidLiquidLevel ||
          gibbsFlashAccepts(methods::MSPTRS.classes(kCheckLiquidLiquidLevel).code,
                            km.kvalue.option));
}

namespace {

// At most this many phases are tested against one shared plane (more: each alone).
constexpr std::size_t kPlanePhases = 8;
// Phases whose ln f_i all agree to this share one tangent plane: an answer converged to its
// flash's tolerance. Their trials are minimised once, against the lower of their planes.
constexpr double kSharedPlane = 1.0e-4;
// Phases of an answer whose ln f of a component they both hold differ by more than this may be
// off their equilibrium, and are tested for it: the loosest K-value tolerance of the routes (the
// default flash stops at a change of 1e-3 a pass; the three-phase flashes and the Gibbs
// minimisation converge to about 1e-7).
constexpr double kEquilibriumSpread = 1.0e-3;
// A component is compared only where it holds this much of both phases, and its share of one
// over the other lies inside kBoundedRatio: the flashes bound their K-values (1e-10 to 1e10),
// and a trace held at the bound is not at its equilibrium fraction, at no cost to the answer.
constexpr double kEquilibriumTrace = 1.0e-10;
constexpr double kBoundedRatio = 1.0e9;
// A trial from one phase of such an answer that ends this far below the other's tangent plane
// proves the answer off its equilibrium. The default flash stops at a K-value change of 1e-3 a
// pass, and near a phase boundary leaves a phase's trace of water up to 3e-3 off in ln f, its
// trial 1e-5 below the plane (a wet gas at 270 K, 769 kPa); an answer whose phase share is
// off in the fourth figure has a trial 1e-3 below it.
constexpr double kOffEquilibrium = 1.0e-4;
// A trial that comes this close (largest mole-fraction difference) to a phase of the answer
// or to the converged end of an earlier trial of the same plane (a local minimum above it)
// is bound for it: it proves nothing more. A phase of the answer may be a saddle of the
// distance that trials pass close by on their way to a phase below the plane (a near-critical
// liquid at 340 K and 15 MPa of the water state map was missed with a reach of 0.005), so the
// reach is small.
constexpr double kBoundRadius = 0.002;

// On the free-water basis, the largest ln(P / P_v) and -ln s_L (the water of the answer's
// vapour and of its liquid) at which the vapour's and the liquid's trials are minimised as one
// (see kindsAlike).
constexpr double kKindsAlike = 1.0e-2;

// One tested phase: its reference composition, ln f of each component and its Z. TWIN: the
// equation's other root at the phase's composition lies so near it in Gibbs energy that a
// phase on that root within a stop's reach may lie below the plane (a nearly pure feed at its
// saturation, whose equilibrium liquid differs from its vapour by less than the reach in
// composition); ZOTHER is that root's Z.
struct PlanePhase {
  std::array<double, kLda> ref{}, dfull{};
  double z = 0.0, zOther = 0.0;
  std::size_t index = 0;
  bool twin = false;
};

class AnswerChecker {
 public:
  AnswerChecker(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                const AnswerBasis& basis, AnswerCheck& out)
      : n_(n),
        nn_(checkCount(n)),
        t_(t),
        p_(p),
        phases_(phases),
        basis_(basis),
        freeWater_(basis.vapourPressure > 0.0),
        out_(out) {}

  // The phases' planes; false (a fault) when one cannot be evaluated.
  bool prepare();
  void run();

 private:
  enum class Found { None, Unstable, Unproven };

  Found testPlane(const std::array<double, kLda>& dfull, std::size_t self, std::uint32_t shared);
  Found trialsOf(std::size_t self, std::uint32_t shared, bool first, std::size_t kind);
  Found judgeEnd(double tm, std::uint32_t shared);
  bool offEquilibrium();
  bool refuteFrom(const PlanePhase& x, const PlanePhase& w);
  double sharedDistance(const PlanePhase& ph);
  // Whether the trial W starts within reach of a stop (a phase or an earlier end).
  bool boundForStop(std::span<const double> w) const {
    if (stops_.count == 0) return false;
    std::array<double, kLda> wf;
    distanceFractions(nn_, w, wf);
    return fractionsBoundForStop(wf);
  }
  // The same for W as mole fractions from distanceFractions.
  bool fractionsBoundForStop(std::span<const double> wf) const {
    for (std::size_t s = 0; s < stops_.count; ++s) {
      if (fractionDistance(nn_, wf, std::span<const double>(stops_.x[s], nn_)) < stops_.radius) {
        return true;
      }
    }
    return false;
  }
  // Whether W lies within reach of a phase with a twin root: neither a stop nor an end there.
  bool nearTwin(std::span<const double> w) const {
    for (std::size_t k = 0; k < planeCount_; ++k) {
      if (planes_[k].twin && checkDistance(nn_, w, std::span<const double>(planes_[k].ref.data(),
                                                                           nn_)) < kBoundRadius) {
        return true;
      }
    }
    return false;
  }
  bool evaluatePlane(PlanePhase& pl, std::int32_t root, double pref);
  void findTwin(PlanePhase& pl, double pref);
  void twinFrom(PlanePhase& pl, const std::array<double, kLda>& own,
                const std::array<double, kLda>& other, double zo);
  bool sameRootPhase(std::size_t index, std::span<const double> w);
  bool sharesPlane() const;
  bool kindsAlike() const;
  bool distinctEnd(std::span<const double> ref);

  const std::int32_t n_;
  const std::size_t nn_;
  const double t_, p_;
  const std::span<const AnswerPhase> phases_;
  const AnswerBasis& basis_;
  const bool freeWater_;
  AnswerCheck& out_;
  std::array<PlanePhase, kPlanePhases> planes_{};
  std::size_t planeCount_ = 0;
  bool overflow_ = false;  // more phases than one plane holds
  // The plane under test: its ln f, its potentials at the trials' pressure, the phase the
  // trials start from.
  std::array<double, kLda> dfull_{}, dt_{}, dl_{};
  const PlanePhase* self_ = nullptr;
  std::array<double, kLda> wilson_{}, lnphi_{}, w_{}, wn_{}, wf_{}, other_{};
  std::array<std::array<double, kLda>, TrialStops::kMost> ends_{};
  TrialStops stops_;
};

bool AnswerChecker::prepare() {
  wilsonKValues(nn_, t_, p_, wilson_);
  std::array<double, kLda> ref{};
  for (std::size_t ph = 0; ph < phases_.size(); ++ph) {
    if (!(phases_[ph].amount > 0.0)) continue;
    // A phase of nothing the check looks at (a water-free basis of water) is not tested.
    if (!checkReference(nn_, phases_[ph].x, ref, basis_.excluded)) continue;
    if (planeCount_ == kPlanePhases) {
      overflow_ = true;
      return true;
    }
    PlanePhase& pl = planes_[planeCount_++];
    pl.ref = ref;
    pl.index = ph;
    const double pref = phases_[ph].pressure > 0.0 ? phases_[ph].pressure : p_;
    const double share = phases_[ph].share;
    if (!(pref > 0.0 && std::isfinite(pref)) || !(share > 0.0 && share <= 1.0) ||
        !evaluatePlane(pl, phases_[ph].root, pref)) {
      return false;
    }
    // ln f_i = ln x_i + ln phi_i(x, P_x) + ln(s P).
    for (std::size_t i = 0; i < nn_; ++i) {
      pl.dfull[i] = pl.ref[i] > 0.0 ? std::log(pl.ref[i]) + lnphi_[i] + std::log(share * p_)
                                    : kAbsentPotential;
    }
  }
  return true;
}

// The phase PL on its ROOT at PREF: its Z, ln phi in lnphi_ and whether it has a twin root
// (findTwin). Both roots come from one evaluation where one gives them; a mixture whose cubic
// has one real root has no twin. False (a fault) where the phase's values are not finite.
bool AnswerChecker::evaluatePlane(PlanePhase& pl, std::int32_t root, double pref) {
  const std::span<const double> ref(pl.ref.data(), nn_);
  std::array<double, kLda> lnphiV{}, lnphiL{};
  bool single = false;
  BothRoots r;
  std::int32_t ist = 0;
  if (!phaseBothRoots(n_, t_, pref, ref, lnphiV, lnphiL, r, single)) {
    STPHSG(n_, kLnPhiOnly, root, ist, t_, pref, pl.z, pl.ref, lnphi_, nullptr);
    if (ist != 0) return false;
    findTwin(pl, pref);
    return true;
  }
  if (single) {
    STPHSG(n_, kLnPhiOnly, root, ist, t_, pref, pl.z, pl.ref, lnphi_, nullptr);
    return ist == 0;
  }
  // The phase's own root, as STPHSG chooses it (ties to the liquid-like root), and the other.
  const bool liquid = root == kLiquidOnly || (root == kLowerGibbs && r.liquid);
  pl.z = liquid ? r.zl : r.zv;
  std::copy_n((liquid ? lnphiL : lnphiV).begin(), nn_, lnphi_.begin());
  const auto finite = [this](const std::array<double, kLda>& v) {
    return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(nn_),
                       [](double e) { return std::isfinite(e); });
  };
  if (!std::isfinite(pl.z) || !finite(lnphi_)) return false;
  // The other root: the liquid-like one where it differs from the phase's, else the
  // vapour-like one.
  const bool otherLiquid = r.zl != pl.z;
  const double zo = otherLiquid ? r.zl : r.zv;
  const std::array<double, kLda>& other = otherLiquid ? lnphiL : lnphiV;
  if (!std::isfinite(zo) || !finite(other) || zo == pl.z) return true;
  twinFrom(pl, lnphi_, other, zo);
  return true;
}

// Whether the phase PL (its ln phi in lnphi_, at PREF) has a twin root: the other root's
// distance from the phase's plane at the phase's own composition, less the most its slope
// can take off within a stop's reach (each mole fraction moved by kBoundRadius), is not above
// the plane. Elsewhere a trial bound for the phase's composition is bound for the phase
// whatever root it is on.
void AnswerChecker::findTwin(PlanePhase& pl, double pref) {
  std::array<double, kLda> own{};
  std::copy_n(lnphi_.begin(), nn_, own.begin());
  std::int32_t ist = 0;
  double zo = 0.0;
  STPHSG(n_, kLnPhiOnly, kLiquidOnly, ist, t_, pref, zo, pl.ref, lnphi_, nullptr);
  if (ist == 0 && zo == pl.z) {
    STPHSG(n_, kLnPhiOnly, kVapourOnly, ist, t_, pref, zo, pl.ref, lnphi_, nullptr);
  }
  if (ist == 0 && zo != pl.z) twinFrom(pl, own, lnphi_, zo);
  std::copy_n(own.begin(), nn_, lnphi_.begin());
}

// The twin test of the phase PL from ln phi of its own root (OWN) and of its other root
// (OTHER, of Z ZO).
void AnswerChecker::twinFrom(PlanePhase& pl, const std::array<double, kLda>& own,
                             const std::array<double, kLda>& other, double zo) {
  double gap = 0.0, slope = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    if (!(pl.ref[i] > 0.0)) continue;
    const double g = other[i] - own[i];
    gap += pl.ref[i] * g;
    slope += std::abs(g);
  }
  pl.zOther = zo;
  pl.twin = std::isfinite(gap) && std::isfinite(slope) && gap - kBoundRadius * slope <= 0.0;
}

// Whether W, near the composition of the phase INDEX, lies on that phase's root: no phase
// with a twin root is that phase on its other root (nearer the other root's Z).
bool AnswerChecker::sameRootPhase(std::size_t index, std::span<const double> w) {
  const PlanePhase* pl = nullptr;
  for (std::size_t k = 0; k < planeCount_; ++k) {
    if (planes_[k].index == index) pl = &planes_[k];
  }
  if (pl == nullptr || !pl->twin) return true;
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, p_, z, w, lnphi_, nullptr);
  return ist != 0 || std::abs(z - pl->z) <= std::abs(z - pl->zOther);
}

// Whether the tested phases share one plane: every component's ln f agrees over the phases
// that hold it (a phase without a component is not tested towards it).
bool AnswerChecker::sharesPlane() const {
  if (overflow_ || planeCount_ < 2 || planes_[planeCount_ - 1].index >= 32) return false;
  for (std::size_t i = 0; i < nn_; ++i) {
    double lo = 0.0, hi = 0.0;
    bool seen = false;
    for (std::size_t k = 0; k < planeCount_; ++k) {
      if (!(planes_[k].ref[i] > 0.0)) continue;
      const double v = planes_[k].dfull[i];
      lo = seen ? std::min(lo, v) : v;
      hi = seen ? std::max(hi, v) : v;
      seen = true;
    }
    if (seen && !(hi - lo <= kSharedPlane)) return false;
  }
  return true;
}

void AnswerChecker::run() {
  out_.verdict = AnswerVerdict::Stable;
  if (offEquilibrium()) return;
  if (!overflow_ && sharesPlane()) {
    // The lower envelope of the phases' planes over the phases that hold each component: a
    // trial's distance from it is at least its distance from each plane, so a trial
    // below it is below every plane, and one above it lies at most the planes' spread
    // (kSharedPlane) below any of them.
    std::array<double, kLda> dmin{};
    dmin.fill(kAbsentPotential);
    for (std::size_t i = 0; i < nn_; ++i) {
      bool seen = false;
      for (std::size_t k = 0; k < planeCount_; ++k) {
        if (!(planes_[k].ref[i] > 0.0)) continue;
        dmin[i] = seen ? std::min(dmin[i], planes_[k].dfull[i]) : planes_[k].dfull[i];
        seen = true;
      }
    }
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < planeCount_; ++k) mask |= 1U << planes_[k].index;
    const Found f = testPlane(dmin, 0, mask);
    if (f != Found::Unproven) return;
    // A trial below the envelope but above each phase's own plane: each phase alone.
    out_ = AnswerCheck{};
    out_.verdict = AnswerVerdict::Stable;
  }
  for (std::size_t k = 0; k < planeCount_; ++k) {
    if (testPlane(planes_[k].dfull, k, 0) == Found::Unstable) return;
  }
  if (!overflow_) return;
  // More phases than one plane holds: the rest one at a time, as planes of their own.
  std::size_t seen = 0;
  std::array<double, kLda> ref{};
  for (std::size_t ph = 0; ph < phases_.size(); ++ph) {
    if (!(phases_[ph].amount > 0.0) || !checkReference(nn_, phases_[ph].x, ref, basis_.excluded)) {
      continue;
    }
    if (seen++ < planeCount_) continue;
    planes_[0] = PlanePhase{};
    planes_[0].ref = ref;
    planes_[0].index = ph;
    std::int32_t ist = 0;
    const double pref = phases_[ph].pressure > 0.0 ? phases_[ph].pressure : p_;
    STPHSG(n_, kLnPhiOnly, phases_[ph].root, ist, t_, pref, planes_[0].z, ref, lnphi_, nullptr);
    if (ist != 0) {
      out_.verdict = AnswerVerdict::Fault;
      return;
    }
    for (std::size_t i = 0; i < nn_; ++i) {
      planes_[0].dfull[i] = ref[i] > 0.0
                                ? std::log(ref[i]) + lnphi_[i] + std::log(phases_[ph].share * p_)
                                : kAbsentPotential;
    }
    if (testPlane(planes_[0].dfull, 0, 0) == Found::Unstable) return;
  }
}

// Two phases of an answer are at equilibrium only where each component they both hold has one
// fugacity in both. A phase slightly off it is not refuted by the trials, which stop near every
// phase of the answer (kBoundRadius): the fugacities are compared first, on the plain basis
// (on the free-water basis each hydrocarbon phase has its own pressure and dilution, and the
// water phase is judged apart). Costs no evaluation: the planes hold every ln f already.
bool AnswerChecker::offEquilibrium() {
  if (freeWater_ || overflow_ || planeCount_ < 2) return false;
  double worst = 0.0;
  std::size_t wa = 0, wb = 0;
  for (std::size_t a = 0; a < planeCount_; ++a) {
    for (std::size_t b = a + 1; b < planeCount_; ++b) {
      for (std::size_t i = 0; i < nn_; ++i) {
        const double xa = planes_[a].ref[i], xb = planes_[b].ref[i];
        if (!(xa >= kEquilibriumTrace && xb >= kEquilibriumTrace) || xa > kBoundedRatio * xb ||
            xb > kBoundedRatio * xa) {
          continue;
        }
        const double spread = std::abs(planes_[a].dfull[i] - planes_[b].dfull[i]);
        if (!(spread <= worst)) {
          worst = spread;
          wa = a;
          wb = b;
        }
      }
    }
  }
  if (worst <= kEquilibriumSpread) return false;
  // The proof: a trial minimised from one phase that ends below the other's plane by more than
  // a converged answer leaves (the phase of the lesser amount is tried first).
  const bool aLess = phases_[planes_[wa].index].amount <= phases_[planes_[wb].index].amount;
  const PlanePhase& less = planes_[aLess ? wa : wb];
  const PlanePhase& more = planes_[aLess ? wb : wa];
  if (refuteFrom(less, more) || refuteFrom(more, less)) return true;
  // Fugacities this far apart come from no converged answer on the equation's roots of lower
  // Gibbs energy (a phase converged on its other root): the phase is refuted by them alone,
  // with the other phase as its trial.
  if (worst <= kApartSpread) return false;
  out_.verdict = AnswerVerdict::Unstable;
  out_.phase = less.index;
  out_.tm = 0.0;
  out_.phaseZ = less.z;
  out_.trialZ = more.z;
  out_.trial.fill(0.0);
  std::copy_n(more.ref.begin(), nn_, out_.trial.begin());
  return true;
}

// The trial minimised from the phase W against the plane of the phase X, without stops; true
// (the verdict set) when it ends distinct from X, more than kOffEquilibrium below X's plane.
bool AnswerChecker::refuteFrom(const PlanePhase& x, const PlanePhase& w) {
  const double lnp = std::log(p_);
  for (std::size_t i = 0; i < nn_; ++i) {
    dt_[i] = x.ref[i] > 0.0 ? x.dfull[i] - lnp : kAbsentPotential;
    w_[i] = w.ref[i];
  }
  TrialStops none;
  std::int32_t istat = 0, iflag = 0;
  double tm = 0.0;
  const std::span<const double> ref(x.ref.data(), nn_);
  ++answerCheckCounters.minimisations;
  if (STTPDM(n_, kMinimiseFully, istat, iflag, t_, p_, w_, ref, dt_, tm, none) ==
          StabilityStatus::Fault ||
      iflag != 1 || !(tm < -kOffEquilibrium) || !checkNormalised(nn_, w_, wn_) ||
      checkDistance(nn_, wn_, ref) < kSamePhase) {
    return false;
  }
  out_.verdict = AnswerVerdict::Unstable;
  out_.phase = x.index;
  out_.tm = tm;
  out_.phaseZ = x.z;
  std::copy_n(wn_.begin(), nn_, out_.trial.begin());
  std::int32_t ist = 0;
  STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, p_, out_.trialZ, wn_, lnphi_, nullptr);
  return true;
}

// The trials against the plane of ln f = DFULL: of phase SELF alone (SHARED 0), or of every
// phase on the shared plane.
AnswerChecker::Found AnswerChecker::testPlane(const std::array<double, kLda>& dfull,
                                              std::size_t self, std::uint32_t shared) {
  dfull_ = dfull;
  // The kinds of minimisation: the answer's P on the plain basis; on the free-water basis a
  // vapour's and a liquid's, or the two as one where they differ little (kindsAlike).
  const std::size_t kinds = freeWater_ && !kindsAlike() ? 2 : 1;
  for (std::size_t kind = 0; kind < kinds; ++kind) {
    // The stops: every tested phase, then the ends of this plane's trials as they come.
    stops_ = TrialStops{};
    stops_.radius = kBoundRadius;
    for (std::size_t k = 0; k < planeCount_; ++k) {
      if (!planes_[k].twin) stops_.add(planes_[k].ref.data());
    }
    if (shared == 0) {
      const Found f = trialsOf(self, 0, true, kind);
      if (f != Found::None) return f;
      continue;
    }
    for (std::size_t k = 0; k < planeCount_; ++k) {
      const Found f = trialsOf(k, shared, k == 0, kind);
      if (f != Found::None) return f;
    }
  }
  return Found::None;
}

// On the free-water basis, whether the vapour's and the liquid's minimisations are one: the
// distance of the liquid kind (lower-Gibbs root at P, the trial diluted to the share s_L) and
// that of the vapour kind (lower-Gibbs root at the vapour pressure P_v <= P) differ, at every
// trial w, by
//   tpd_L(w) - tpd_V(w) = [g(w, P) + ln P] - [g(w, P_v) + ln P_v] + ln s_L,
// g = sum_i w_i ln phi_i. The bracket is the integral of Z dln P from P_v to P along the root
// of lower Gibbs energy, whose Gibbs energy never falls as P rises (its volume is positive):
// it lies between 0 and Z ln(P / P_v). So tpd_V + ln s_L lies below both kinds at every w,
// and above each by at most -ln s_L + Z ln(P / P_v): where both logarithms are within
// kKindsAlike (an answer whose phases hold little water), one minimisation of
// tpd_V + ln s_L from each start stands for both: every point either kind puts below the
// plane it puts there too, and a trial it proves below the plane is judged by the model's
// own distance (modelDistance) as before.
bool AnswerChecker::kindsAlike() const {
  return freeWater_ && std::log(p_ / basis_.vapourPressure) <= kKindsAlike &&
         -std::log(basis_.liquidShare) <= kKindsAlike;
}

AnswerChecker::Found AnswerChecker::trialsOf(std::size_t self, std::uint32_t shared, bool first,
                                             std::size_t kind) {
  self_ = &planes_[self];
  const std::span<const double> ref(self_->ref.data(), nn_);
  const bool merged = kindsAlike();
  // The potentials at the trials' pressure: d_i = ln f_i - (the trials' ln P term), for the
  // kind's trials (DT at PT) and for the starts on the liquid root (DL at P, the liquid
  // kind's: they are minimised at P alone).
  const double pt = freeWater_ && kind == 0 ? basis_.vapourPressure : p_;
  const double liquidTerm = freeWater_ ? std::log(basis_.liquidShare * p_) : std::log(p_);
  double term = freeWater_ && kind == 1 ? liquidTerm : std::log(pt);
  if (merged) term += std::log(basis_.liquidShare);
  for (std::size_t i = 0; i < nn_; ++i) {
    dt_[i] = ref[i] > 0.0 ? dfull_[i] - term : kAbsentPotential;
    dl_[i] = ref[i] > 0.0 ? dfull_[i] - liquidTerm : kAbsentPotential;
  }
  Trials trials(nn_, ref, wilson_, phases_, self_->index, basis_.excluded, shared, first);
  while (trials.next(w_)) {
    // The liquid-root starts run with the liquid kind: at P, once (merged), or with it.
    const bool liquid = trials.liquidStart();
    if (liquid && ((pt != p_ && !merged) || !liquidRootStep(n_, t_, p_, w_, ref, dl_, lnphi_))) {
      continue;
    }
    const double pw = liquid ? p_ : pt;
    const std::span<const double> d(liquid ? dl_.data() : dt_.data(), nn_);
    // The start near the phase itself or bound for a stop proves nothing (its fractions formed
    // once for every comparison).
    distanceFractions(nn_, w_, wf_);
    if ((fractionDistance(nn_, wf_, ref) < kSamePhase && !self_->twin) ||
        fractionsBoundForStop(wf_)) {
      continue;
    }
    std::int32_t istat = 0, iflag = 0;
    double tm = 0.0;
    ++answerCheckCounters.minimisations;
    // A trial that met a value out of range proves nothing; the others still can. One bound
    // for a phase of the answer or for an earlier end proves nothing new.
    if (STTPDM(n_, kStopWhenUnstable, istat, iflag, t_, pw, w_, ref, d, tm, stops_) ==
            StabilityStatus::Fault ||
        istat == 3) {
      continue;
    }
    if (iflag != 1) {
      // A converged end away from every stop: later trials bound for it end there (not the
      // end of a liquid-root start where the kinds are one: it is the liquid kind's minimum).
      if (stops_.converged && !(merged && liquid) && checkNormalised(nn_, w_, wn_) &&
          !boundForStop(wn_) && !nearTwin(wn_) && stops_.count < TrialStops::kMost) {
        std::array<double, kLda>& e = ends_[stops_.count];
        std::copy_n(wn_.begin(), nn_, e.begin());
        stops_.add(e.data());
      }
      continue;
    }
    // Proved below the plane: minimised to its end, to see where it lies. A trial that ends
    // on another phase of the answer shows only how closely the answer was converged.
    ++answerCheckCounters.minimisations;
    if (STTPDM(n_, kMinimiseFully, istat, iflag, t_, pw, w_, ref, d, tm, stops_) ==
            StabilityStatus::Fault ||
        istat == 3 || !checkNormalised(nn_, w_, wn_)) {
      continue;
    }
    if (!distinctEnd(ref)) continue;
    // On the free-water basis the end is judged as the model's liquid or vapour.
    if (freeWater_) tm = modelDistance(n_, t_, p_, basis_, wn_, dfull_, lnphi_);
    if (merged && !liquid && !(tm < kAnswerUnstable)) {
      // Below the plane of the kinds as one, not below the model's: the liquid kind's own
      // minimum from there (the kinds' minima differ by no more than the kinds do).
      ++answerCheckCounters.minimisations;
      if (STTPDM(n_, kMinimiseFully, istat, iflag, t_, p_, w_, ref, dl_, tm, stops_) ==
              StabilityStatus::Fault ||
          istat == 3 || !checkNormalised(nn_, w_, wn_) || !distinctEnd(ref)) {
        continue;
      }
      tm = modelDistance(n_, t_, p_, basis_, wn_, dfull_, lnphi_);
    }
    const Found f = tm < kAnswerUnstable ? judgeEnd(tm, shared) : Found::None;
    if (f != Found::None) {
      if (f == Found::Unstable) {
        std::int32_t ist = 0;
        std::copy_n(wn_.begin(), nn_, out_.trial.begin());
        STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, pw, out_.trialZ, wn_, lnphi_, nullptr);
      }
      return f;
    }
    out_.tm = std::min(out_.tm, tm);
  }
  return Found::None;
}

// Whether the trial's end (WN) is a phase apart from the phase REF and every phase of the
// answer.
bool AnswerChecker::distinctEnd(std::span<const double> ref) {
  // An end as near a phase in composition is that phase, unless it lies on the other root of
  // a phase with a twin root.
  const std::span<const double> w(wn_.data(), nn_);
  if (checkDistance(nn_, wn_, ref) < kSamePhase && sameRootPhase(self_->index, w)) return false;
  for (std::size_t q = 0; q < phases_.size(); ++q) {
    const AnswerPhase& o = phases_[q];
    if (!(o.amount > 0.0) || !basisNormalised(nn_, o.x, other_, basis_.excluded)) continue;
    if (checkDistance(nn_, other_, wn_) < kSamePhase && sameRootPhase(q, w)) return false;
  }
  return true;
}

// A distinct end of distance TM below the plane under test: on a phase's own plane, the proof
// of its instability; on the shared plane, of the first phase whose own plane it lies below.
AnswerChecker::Found AnswerChecker::judgeEnd(double tm, std::uint32_t shared) {
  const PlanePhase* proved = shared == 0 ? self_ : nullptr;
  if (shared != 0) {
    for (std::size_t k = 0; k < planeCount_ && proved == nullptr; ++k) {
      const double own = sharedDistance(planes_[k]);
      if (own < kAnswerUnstable) {
        proved = &planes_[k];
        tm = own;
      }
    }
    if (proved == nullptr) return Found::Unproven;
  }
  out_.verdict = AnswerVerdict::Unstable;
  out_.phase = proved->index;
  out_.tm = tm;
  out_.phaseZ = proved->z;
  return Found::Unstable;
}

// The distance of the trial's end (WN) from the own plane of the phase PH.
double AnswerChecker::sharedDistance(const PlanePhase& ph) {
  if (freeWater_) return modelDistance(n_, t_, p_, basis_, wn_, ph.dfull, lnphi_);
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, p_, z, wn_, lnphi_, nullptr);
  if (ist != 0) return 0.0;
  const double lnp = std::log(p_);
  double tpd = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    if (wn_[i] > 0.0) tpd += wn_[i] * (std::log(wn_[i]) + lnphi_[i] + lnp - ph.dfull[i]);
  }
  return std::isfinite(tpd) ? tpd : 0.0;
}

}  // namespace

AnswerCheck checkAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis) {
  AnswerCheck out;
  if (n < 1 || answerCheckBypassed || !answerCheckServes()) return out;
  if (n > kStabilityComponents) {  // more than a problem may hold: refuted, never untested
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  const bool freeWater = basis.vapourPressure > 0.0;
  if (!(std::isfinite(t) && t > 0.0 && std::isfinite(p) && p > 0.0) ||
      (freeWater && !(std::isfinite(basis.vapourPressure) && basis.vapourPressure <= p &&
                      basis.liquidShare > 0.0 && basis.liquidShare <= 1.0))) {
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  ++answerCheckCounters.checks;
  AnswerChecker checker(n, t, p, phases, basis, out);
  if (!checker.prepare()) {
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  checker.run();
  return out;
}

}  // namespace multiphase
