// The Gibbs flash's three-phase split: where the best split into two phases is itself unstable
// (a vapour of the feed's hydrocarbons beside water that would drop a hydrocarbon liquid), the
// refuted phase is split in two from the check's trial and the three phases are solved
// together by successive substitution on the fugacity coefficients, the phase amounts at each
// step minimising the convex function
//   Q(beta) = sum_k beta_k - sum_i z_i ln(sum_k beta_k / phi_ik),  beta_k >= 0
// (M. L. Michelsen, Comput. Chem. Eng. 18 (1994) 545), whose minimum holds the balance of every
// component with x_ik = z_i / (phi_ik E_i), E_i = sum_k beta_k / phi_ik. For the Gibbs flash
// a start that gives no answer is followed by one in which a phase may vanish (its amount 0,
// its composition still following the others' fugacities), and by the split with the check's
// trial as a third phase of no amount.
#include "flash/multiphase/gibbs_three_phase.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/named_three_phases.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/stability_verdict.hpp"
#include "flash/multiphase/three_phase_substitution.hpp"
#include "methods/methods.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// A phase whose amount falls below kGibbsVanished of the feed in a substitution that may lose
// a phase has vanished; such a substitution starts again at most kGibbsVanishRounds times.
constexpr double kGibbsVanished = 1.0e-9;
constexpr std::int32_t kGibbsVanishRounds = 3;
constexpr std::int32_t kGibbsThreeLiquidLiquidLevel = 2;
// A three-phase answer is converged again where ln f of a component two of its phases hold
// (each above kThreePhaseTrace: a trace held at a bounded K-value tells nothing) differs by
// more than kThreePhaseSpread, or its phases, normalised, miss the feed's balance by more than
// kThreePhaseBalance: the default flash's K-value loop stops with ln f up to 1e-3 apart, and
// the caller gets each phase normalised. The converged phases stand when they stay more than
// kThreePhaseDistinct apart, each within kThreePhaseMove of where it started, and their Gibbs
// energy (G/RT per mole of feed) lies kThreePhaseLowerSplit below the unsplit feed's, or, a
// split off tiny phases, not above it beyond rounding (kThreePhaseGibbsRounding, relative): a
// split lowers G by some c (share x apart)^2, which for phases of 1e-8 of the feed is 1e-16, the
// rounding of G itself. The vapour of a three-phase answer flashed alone, its words rounded to
// single precision, splits off 1.3e-8 of the liquid and 4e-9 of the water; its phases converged
// so lay 4e-16 above or below the feed's G by the route, and the answer's phases, 1e-4 and
// 4e-7 of it, were left unconverged.
constexpr double kThreePhaseTrace = 1.0e-10;
constexpr double kThreePhaseSpread = 1.0e-5;
constexpr double kThreePhaseBalance = 1.0e-7;
constexpr double kThreePhaseDistinct = 1.0e-3;
constexpr double kThreePhaseMove = 0.05;
constexpr double kThreePhaseLowerSplit = 1.0e-10;
constexpr double kThreePhaseGibbsRounding = 1.0e-13;

using PhaseRows = std::array<std::array<double, kLda>, kGibbsPhases>;

// The largest difference of a mole fraction between the phases A and B of N components.
double threePhaseGap(std::size_t n, const std::array<double, kLda>& a,
                     const std::array<double, kLda>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

// The phase of X (N components) nearest TRIAL (the largest difference of a mole fraction)
// replaced by TRIAL.
void trialInPlaceOfNearestPhase(std::size_t n, std::span<const double> trial, PhaseRows& x) {
  std::size_t nearest = 0;
  double gap = 2.0;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    double d = 0.0;
    for (std::size_t i = 0; i < n; ++i) d = std::max(d, std::abs(x[k][i] - trial[i]));
    if (d < gap) {
      gap = d;
      nearest = k;
    }
  }
  std::copy_n(trial.begin(), n, x[nearest].begin());
}

// Which of three phases of identities IDS and compressibility factors ZF is the vapour: the
// lightest of the vapour-like phases, or where none is vapour-like the lightest phase.
std::size_t vapourOfThree(const std::array<PhaseIdentity, kGibbsPhases>& ids,
                          const std::array<double, kGibbsPhases>& zf) {
  std::size_t vapour = kGibbsPhases;
  bool vapourLike = false;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    const bool lighter =
        vapour == kGibbsPhases || lighterPhase(ids[k], zf[k], ids[vapour], zf[vapour]);
    if (ids[k].vapour && (!vapourLike || lighter)) vapour = k;
    vapourLike = vapourLike || ids[k].vapour;
    if (!vapourLike && lighter) vapour = k;
  }
  return vapour;
}

// Three settled phases PHASES (amounts BETA, compressibility factors ZF) of the feed Z left in
// OUT's three phases (the vapour, liquid 1 by firstLiquid, liquid 2; A is not changed), where
// the check lets them stand and one of them is vapour-like (the lightest such phase the
// vapour): None otherwise, SecondLiquid where the set names no liquid-liquid K-values.
// Three phases the check refutes are solved once more with its trial in place of the phase
// nearest it (with AGAIN): the substitution, each phase on its root of lower Gibbs energy, can
// settle on a phase on the other side of the composition where that root changes, and the
// trial is the phase of the equilibrium there (Peng-Robinson nitrogen / ethane / carbon
// dioxide at 125 K and 3000 kPa: a nitrogen-rich liquid of 0.971 nitrogen where the
// equilibrium holds a vapour of 0.9976).
ThreePhaseGibbs reportThreePhases(const flash::IsothermalFlash& a, AnswerCandidate& out,
                                  std::span<const double> z, const PhaseRows& phases,
                                  const std::array<double, kGibbsPhases>& beta,
                                  const std::array<double, kGibbsPhases>& zf, bool again = true) {
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  const double t = a.state->T, p = a.state->P;
  std::array<AnswerPhase, kGibbsPhases> three{};
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    three[k] = {std::span<const double>(phases[k].data(), nn), beta[k]};
  }
  const AnswerCheck c = checkAnswer(n, t, p, three);
  // Three converged phases refuted by a trial distinct from each: a fourth phase beside them.
  if (c.verdict == AnswerVerdict::Unstable &&
      std::all_of(phases.begin(), phases.end(), [&](const std::array<double, kLda>& x) {
        return checkDistance(nn, std::span<const double>(c.trial.data(), nn),
                             std::span<const double>(x.data(), nn)) > kSamePhase;
      })) {
    flash::noteFourthPhase();
  }
  if (c.verdict == AnswerVerdict::Unstable && again) {
    struct Work {
      PhaseRows retried;
    };
    const services::WorkFrame<Work> work;
    PhaseRows& retried = work->retried;
    retried = phases;
    trialInPlaceOfNearestPhase(nn, std::span<const double>(c.trial.data(), nn), retried);
    std::array<double, kGibbsPhases> b = beta, f{};
    if (!solveThreePhases(n, t, p, z, retried, b, f)) return ThreePhaseGibbs::None;
    return reportThreePhases(a, out, z, retried, b, f, false);
  }
  if (c.verdict != AnswerVerdict::Stable) return ThreePhaseGibbs::None;
  // The vapour: the lightest of the vapour-like phases. Where none is vapour-like (a dense
  // nitrogen-rich fluid beside two liquids, nitrogen / ethane / carbon dioxide at 120 K and
  // 3000 kPa) the lightest phase, as the three-phase flash reports it; a set without
  // liquid-liquid K-values cannot report two liquids either way.
  std::array<PhaseIdentity, kGibbsPhases> ids{};
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    ids[k] = identifyPhase(n, t, p, three[k].x);
    if (!ids[k].evaluated) return ThreePhaseGibbs::None;
  }
  const std::size_t vapour = vapourOfThree(ids, zf);
  if (!flash::hasCode(methods::MSPTRS.classes(kGibbsThreeLiquidLiquidLevel).code)) {
    return ThreePhaseGibbs::SecondLiquid;
  }
  const std::size_t la = vapour == 0 ? 1 : 0, lb = vapour == 2 ? 1 : 2;
  const bool aFirst = firstLiquid(three[la].x, three[lb].x, z);
  const std::size_t l1 = aFirst ? la : lb, l2 = aFirst ? lb : la;
  const std::array<std::size_t, kGibbsPhases> order{vapour, l1, l2};
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    std::copy_n(three[order[k]].x.begin(), nn, out.three.x[k].begin());
    out.three.amounts[k] = beta[order[k]];
  }
  out.three.held = true;
  return ThreePhaseGibbs::Reported;
}

// A substitution that may lose a phase (ThreeSolve's VANISH) from PHASES and BETA, its end left
// in OUT: three phases as reportThreePhases leaves them, two (one fell below kGibbsVanished of
// the feed) that the check lets stand as the Gibbs flash labels a split (putLabelledSplit into
// OUT's pair, the vapour the liquids of a two-liquid split would form from STARTK). Two phases the check
// refutes start the substitution again with its trial as the third phase of no amount, at most
// kGibbsVanishRounds times (a trial that the substitution carries onto a phase of the split
// leaves that split, and the check then finds the phase it lacks from there).
ThreePhaseGibbs settleFromStart(flash::IsothermalFlash& a, AnswerCandidate& out,
                                std::span<const double> z,
                                const PhaseRows& startPhases, std::array<double, kGibbsPhases> beta,
                                std::span<const double> startK) {
  // The phases as they settle and the two a round keeps, held in a frame of the work stack.
  struct Work {
    PhaseRows phases, two;
  };
  const services::WorkFrame<Work> work;
  PhaseRows &phases = work->phases, &two = work->two;
  phases = startPhases;
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  const double t = a.state->T, p = a.state->P;
  for (std::int32_t round = 0; round < kGibbsVanishRounds; ++round) {
    std::array<double, kGibbsPhases> zf{};
    if (!solveThreePhases(n, t, p, z, phases, beta, zf, {.unresolved = true, .vanish = true})) {
      return ThreePhaseGibbs::None;
    }
    std::array<std::size_t, kGibbsPhases> kept{};
    std::size_t held = 0;
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      if (beta[k] >= kGibbsVanished) kept[held++] = k;
    }
    if (held == kGibbsPhases) return reportThreePhases(a, out, z, phases, beta, zf);
    if (held != 2) return ThreePhaseGibbs::None;
    const double frac = beta[kept[1]] / (beta[kept[0]] + beta[kept[1]]);
    two[0] = phases[kept[0]];
    two[1] = phases[kept[1]];
    const std::array<AnswerPhase, 2> split{
        AnswerPhase{std::span<const double>(two[0].data(), nn), 1.0 - frac},
        AnswerPhase{std::span<const double>(two[1].data(), nn), frac}};
    const AnswerCheck c = checkAnswer(n, t, p, split);
    if (c.verdict == AnswerVerdict::Stable) {
      return putLabelledSplit(a, split[0].x, split[1].x, frac, startK, out.pair) ==
                     SplitLabel::SecondLiquid
                 ? ThreePhaseGibbs::SecondLiquid
                 : ThreePhaseGibbs::Reported;
    }
    if (c.verdict != AnswerVerdict::Unstable) return ThreePhaseGibbs::None;
    phases = two;
    std::copy_n(c.trial.begin(), nn, phases[2].begin());
    beta = {1.0 - frac, frac, 0.0};
  }
  return ThreePhaseGibbs::None;
}

}  // namespace

ThreePhaseGibbs reportConvergedThree(const flash::IsothermalFlash& a, AnswerCandidate& out,
                                     std::span<const double> z, const PhaseRows& x,
                                     const std::array<double, kGibbsPhases>& beta,
                                     const std::array<double, kGibbsPhases>& zf) {
  out.clear();
  if (a.NCOMP < 2 || a.NCOMP > kStabilityComponents ||
      z.size() < static_cast<std::size_t>(a.NCOMP)) {
    return ThreePhaseGibbs::None;
  }
  return reportThreePhases(a, out, z, x, beta, zf);
}

ThreePhaseGibbs gibbsThreePhases(flash::IsothermalFlash& a, AnswerCandidate& out,
                                 std::span<const double> feed, std::span<const double> x,
                                 std::span<const double> y, double frac,
                                 std::span<const double> startK) {
  out.clear();
  const std::int32_t n = a.NCOMP;
  if (n < 2 || n > kStabilityComponents || !(frac > 0.0 && frac < 1.0) ||
      feed.size() < static_cast<std::size_t>(n)) {
    return ThreePhaseGibbs::None;
  }
  const auto nn = static_cast<std::size_t>(n);
  // The feed normalised: the amounts that minimise Q then sum to 1.
  struct Work {
    std::array<double, kLda> zn{}, lnk{}, px{}, py{};
    PhaseRows phases{}, start;
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&zn = work->zn, &lnk = work->lnk, &px = work->px, &py = work->py;
  PhaseRows& phases = work->phases;
  const PhaseRows& start = work->start;
  double total = 0.0;
  for (std::size_t i = 0; i < nn; ++i) total += feed[i] > 0.0 ? feed[i] : 0.0;
  if (!(total > 0.0) || !std::isfinite(total)) return ThreePhaseGibbs::None;
  for (std::size_t i = 0; i < nn; ++i) zn[i] = feed[i] > 0.0 ? feed[i] / total : 0.0;
  const std::span<const double> z(zn.data(), nn);
  const double t = a.state->T, p = a.state->P;
  // The split's refutation: its trial, and the phase it proved unstable.
  const std::array<AnswerPhase, 2> split{AnswerPhase{x.first(nn), 1.0 - frac},
                                         AnswerPhase{y.first(nn), frac}};
  const AnswerCheck c = checkAnswer(n, t, p, split);
  if (c.verdict != AnswerVerdict::Unstable || c.phase > 1) return ThreePhaseGibbs::None;
  const bool moreStarts = startK.size() >= nn;
  // The refuted phase split in two from the trial: the start of the three phases.
  const std::span<const double> refuted = split[c.phase].x;
  splitStart(n, refuted, c, lnk);
  double share = 0.5;
  std::int32_t isplit = 0, ierr = 0;
  STABL(n, t, p, lnk, refuted, px, py, share, isplit, 0, ierr);
  std::array<double, kGibbsPhases> beta{}, zf{};
  ThreePhaseGibbs found = ThreePhaseGibbs::None;
  if (ierr == 0 && isplit == 1 && share > 0.0 && share < 1.0) {
    const std::span<const double> other = split[1 - c.phase].x;
    std::copy_n(other.begin(), nn, phases[0].begin());
    std::copy_n(px.begin(), nn, phases[1].begin());
    std::copy_n(py.begin(), nn, phases[2].begin());
    beta = {split[1 - c.phase].amount, split[c.phase].amount * (1.0 - share),
            split[c.phase].amount * share};
    work->start = phases;
    const std::array<double, kGibbsPhases> startBeta = beta;
    // The three phases must stand the check too. Where the substitution creeps (two of them
    // near their critical point) the Newton steps go on from where it stopped.
    if (solveThreePhases(n, t, p, z, phases, beta, zf) ||
        convergeUnsettledThree(n, t, p, z, phases, beta, zf)) {
      found = reportThreePhases(a, out, z, phases, beta, zf);
    }
    // The same start again where rounding stalled the amounts or a phase fell to nothing.
    if (found == ThreePhaseGibbs::None && moreStarts) {
      found = settleFromStart(a, out, z, start, startBeta, startK);
    }
  }
  if (found != ThreePhaseGibbs::None || !moreStarts) return found;
  // The split with the check's trial beside it as a third phase of no amount, which the
  // amounts take up where it lies below the split's plane: the start of the multiphase
  // flashes that add the phase a stability test finds.
  std::copy_n(x.begin(), nn, phases[0].begin());
  std::copy_n(y.begin(), nn, phases[1].begin());
  std::copy_n(c.trial.begin(), nn, phases[2].begin());
  return settleFromStart(a, out, z, phases, {1.0 - frac, frac, 0.0}, startK);
}

namespace {

// Whether A's amounts are those of a three-phase answer heldThreePhases reads (its phases not
// yet looked at).
bool holdsThreePhaseAmounts(const flash::IsothermalFlash& a) {
  const std::int32_t n = a.NCOMP;
  return n >= 2 && n <= kStabilityComponents && !(a.state->FWATER > 0.0) && a.state->FVAPOR > 0.0 &&
         a.state->FLIQHC > 0.0 && flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0;
}

}  // namespace

bool heldThreePhases(const flash::IsothermalFlash& a, std::array<double, kLda>& z,
                     std::array<std::array<double, kLda>, 3>& x, std::array<double, 3>& beta) {
  if (!holdsThreePhaseAmounts(a)) return false;
  const std::int32_t n = a.NCOMP;
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  const double vapourAmount = a.state->FVAPOR, liquidAmount = a.state->FLIQHC;
  const auto nn = static_cast<std::size_t>(n);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(nn);
  if (!checkNormalised(nn, a.Z.first(nn), z) || !checkNormalised(nn, a.Y.first(nn), x[0]) ||
      !checkNormalised(nn, kept.FWX1.first(nn), x[1]) ||
      !checkNormalised(nn, kept.FWX2.first(nn), x[2])) {
    return false;
  }
  beta = {vapourAmount, liquidAmount * m1, liquidAmount * m2};
  const double total = beta[0] + beta[1] + beta[2];
  for (double& b : beta) b /= total;
  return true;
}

namespace {

// The largest difference of ln f_i between the first phase of X and each of the others over
// the components of the feed Z, from the phases' ln(phi) LNPHI: what splitSpread gives, without
// evaluating the phases again. Infinite where a phase lacks a component of the feed or the
// unknowns of the Newton's rows would not fit (three phases of over kLda / 2 components); not a
// number where a phase holds a component the feed does not, whose phases splitSpread
// evaluates over the feed's components alone.
double wholeSpread(std::size_t nn, std::span<const double> z, const PhaseRows& x,
                   const PhaseRows& lnphi) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  std::size_t present = 0;
  double largest = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(z[i] > 0.0)) {
      for (const auto& row : x) {
        if (row[i] != 0.0) return std::numeric_limits<double>::quiet_NaN();
      }
      continue;
    }
    ++present;
    if (!(x[0][i] > 0.0)) return kInfinite;
    for (std::size_t k = 1; k < kGibbsPhases; ++k) {
      if (!(x[k][i] > 0.0)) return kInfinite;
      largest = std::max(largest,
                         std::abs(std::log(x[k][i] / x[0][i]) + lnphi[k][i] - lnphi[0][i]));
    }
  }
  if (present == 0 || present * (kGibbsPhases - 1) > kLda) return kInfinite;
  return std::isfinite(largest) ? largest : kInfinite;
}

// Whether three converged phases of AMOUNTS (each inside (0, 1)) whose Gibbs energy G lies
// less than kThreePhaseLowerSplit below the feed's GFEED are a split off tiny phases: G not
// above GFEED beyond its rounding. Such a split is the equation's own; the answer it converged
// from is not.
bool tinyThreePhaseSplit(double g, double gFeed, const std::array<double, kGibbsPhases>& amounts) {
  const bool inside =
      std::all_of(amounts.begin(), amounts.end(), [](double b) { return b > 0.0 && b < 1.0; });
  return inside && g < gFeed + kThreePhaseGibbsRounding * (1.0 + std::abs(gFeed));
}

}  // namespace

ThreePhaseConvergence convergeThreePhases(const flash::IsothermalFlash& a, ConvergedThree& three) {
  constexpr ThreePhaseConvergence kUnchanged = ThreePhaseConvergence::Unchanged;
  constexpr ThreePhaseConvergence kFailed = ThreePhaseConvergence::Failed;
  struct Work {
    std::array<double, kLda> z{}, lnphiFeed{};
    PhaseRows x{}, lnphi{}, settled;
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&z = work->z, &lnphiFeed = work->lnphiFeed;
  PhaseRows &x = work->x, &lnphi = work->lnphi, &settled = work->settled;
  std::array<double, kGibbsPhases> beta{};
  if (!heldThreePhases(a, z, x, beta)) return kUnchanged;
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  const double t = a.state->T, p = a.state->P;
  // How far the phases are from one another's fugacities, and the normalised phases from the
  // feed's balance.
  std::array<double, kGibbsPhases> zf{};
  if (!phaseTerms(n, t, p, x, lnphi, zf)) return kUnchanged;
  double spread = 0.0, miss = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    miss =
        std::max(miss, std::abs(beta[0] * x[0][i] + beta[1] * x[1][i] + beta[2] * x[2][i] - z[i]));
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      for (std::size_t l = k + 1; l < kGibbsPhases; ++l) {
        if (!(x[k][i] > kThreePhaseTrace && x[l][i] > kThreePhaseTrace)) continue;
        spread =
            std::max(spread, std::abs(std::log(x[k][i] / x[l][i]) + lnphi[k][i] - lnphi[l][i]));
      }
    }
  }
  if (!std::isfinite(spread) || !std::isfinite(miss) || spread > kApartSpread) return kUnchanged;
  // Phases as far apart as the flashes' own stops leave them are first brought near by the
  // substitution; the Newton steps then converge them (from there, or from the answer where it
  // is near already or the substitution does not settle).
  const bool loose = spread > kThreePhaseSpread || miss > kThreePhaseBalance;
  const std::span<const double> feed(z.data(), nn);
  // Converged already over every component of the feed, its traces included: a trace held at
  // a bounded K-value is not at its equal fugacity. (A phase without a component of the feed
  // is judged on the components its phases hold.)
  double whole = wholeSpread(nn, feed, x, lnphi);
  if (std::isnan(whole)) whole = splitSpread(n, t, p, feed, kGibbsPhases, x);
  const double held = std::isfinite(whole) ? whole : spread;
  if (!loose && !(held > convergedSpread(nn, kGibbsPhases, x))) return kUnchanged;
  // Phases near each other within kSplitConverged stand as they are where the steps cannot
  // take them further.
  const ThreePhaseConvergence unconverged = !loose && held <= kSplitConverged ? kUnchanged : kFailed;
  // The answer's phases as the start (their first N fractions, the only ones read).
  const auto startFromAnswer = [&settled, &x, nn] {
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      std::copy_n(x[k].begin(), nn, settled[k].begin());
    }
  };
  startFromAnswer();
  std::array<double, kGibbsPhases> amounts = beta;
  const bool substituted =
      loose && solveThreePhases(n, t, p, feed, settled, amounts, zf, {.unresolved = true});
  if (!substituted) {
    startFromAnswer();
    amounts = beta;
  }
  // Where the Newton steps fail from the substitution's phases they start again from the
  // answer's; an answer they cannot converge is not taken.
  double g = 0.0;
  if (!convergeThreeSplit(n, t, p, feed, settled, amounts, &g)) {
    if (!substituted) return unconverged;
    startFromAnswer();
    amounts = beta;
    if (!convergeThreeSplit(n, t, p, feed, settled, amounts, &g)) return unconverged;
  }
  // The converged phases must stay three, each near the phase it started from, and hold less
  // Gibbs energy than the unsplit feed: else the answer is left to the steps after this (two
  // phases that are one merged, a split above the feed judged as the feed).
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    for (std::size_t l = k + 1; l < kGibbsPhases; ++l) {
      if (!(threePhaseGap(nn, settled[k], settled[l]) > kThreePhaseDistinct)) return kUnchanged;
    }
    if (threePhaseGap(nn, settled[k], x[k]) > kThreePhaseMove) return kUnchanged;
  }
  // G of the converged split (from the Newton's last evaluation) against the feed's.
  std::int32_t ist = 0;
  double zFeed = 0.0, gFeed = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zFeed, std::span<const double>(z.data(), nn),
         std::span<double>(lnphiFeed.data(), nn), nullptr);
  if (ist != 0) return kFailed;
  for (std::size_t i = 0; i < nn; ++i) {
    if (z[i] > 0.0) gFeed += z[i] * (std::log(z[i]) + lnphiFeed[i]);
  }
  const bool lower = g < gFeed - kThreePhaseLowerSplit;
  if (!lower && !tinyThreePhaseSplit(g, gFeed, amounts)) return kUnchanged;
  // Handed on: the caller writes them where it takes them.
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    std::copy_n(settled[k].begin(), nn, three.x[k].begin());
  }
  three.amounts = amounts;
  three.held = true;
  return ThreePhaseConvergence::Converged;
}

bool lightestPhaseAsVapour(flash::IsothermalFlash& a) {
  if (!holdsThreePhaseAmounts(a)) return false;
  // An answer as this left it last, unchanged since, is named already: its lightest phase is
  // the vapour.
  if (namedThreePhasesAlready(a)) return false;
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  const auto phase = [nn](const std::array<double, kLda>& v) {
    return std::span<const double>(v.data(), nn);
  };
  // The first N of each are written (by checkNormalised, then heldThreePhases), the only ones
  // read.
  std::array<double, kLda> z;
  PhaseRows x;
  std::array<PhaseIdentity, kGibbsPhases> ids{};
  std::array<double, kGibbsPhases> zf{};
  // The vapour normalised here is the one heldThreePhases gives, bit for bit.
  if (!checkNormalised(nn, a.Y.first(nn), x[0])) return false;
  ids[0] = identifyPhase(n, a.state->T, a.state->P, phase(x[0]));
  if (!ids[0].evaluated) return false;
  zf[0] = ids[0].z;
  std::array<double, kGibbsPhases> beta{};
  if (!heldThreePhases(a, z, x, beta)) return false;
  for (std::size_t k = 1; k < kGibbsPhases; ++k) {
    ids[k] = identifyPhase(n, a.state->T, a.state->P, phase(x[k]));
    if (!ids[k].evaluated) return false;
    zf[k] = ids[k].z;
  }
  const std::size_t vapour = vapourOfThree(ids, zf);
  if (vapour == 0) rememberNamedThreePhases(a);
  if (vapour == 0 || vapour >= kGibbsPhases) return false;
  const std::size_t other = vapour == 1 ? 2 : 1;
  const std::span<const double> v(x[vapour].data(), nn), la(x[0].data(), nn),
      lb(x[other].data(), nn), feed(z.data(), nn);
  const bool aFirst = firstLiquid(la, lb, feed);
  const double total = a.state->FVAPOR + a.state->FLIQHC;
  putThreePhases(a, v, aFirst ? la : lb, aFirst ? lb : la,
                      {beta[vapour] * total, (aFirst ? beta[0] : beta[other]) * total,
                       (aFirst ? beta[other] : beta[0]) * total});
  rememberNamedThreePhases(a);
  return true;
}

ThreePhaseGibbs gibbsThreePhasesFrom(flash::IsothermalFlash& a, AnswerCandidate& out,
                                     std::span<const double> feed,
                                     const std::array<std::span<const double>, 3>& x,
                                     const std::array<double, 3>& amounts,
                                     std::span<const double> trial,
                                     std::span<const double> startK) {
  out.clear();
  const std::int32_t n = a.NCOMP;
  if (n < 2 || n > kStabilityComponents) return ThreePhaseGibbs::None;
  const auto nn = static_cast<std::size_t>(n);
  struct Work {
    std::array<double, kLda> zn{};
    PhaseRows phases{}, start;
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>& zn = work->zn;
  PhaseRows& phases = work->phases;
  const PhaseRows& start = work->start;
  if (!checkNormalised(nn, feed, zn)) return ThreePhaseGibbs::None;
  std::array<double, kGibbsPhases> beta{}, zf{};
  double total = 0.0;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    if (x[k].size() < nn || !(amounts[k] > 0.0) || !checkNormalised(nn, x[k], phases[k])) {
      return ThreePhaseGibbs::None;
    }
    total += amounts[k];
  }
  for (std::size_t k = 0; k < kGibbsPhases; ++k) beta[k] = amounts[k] / total;
  if (trial.size() >= nn) trialInPlaceOfNearestPhase(nn, trial.first(nn), phases);
  const std::span<const double> z(zn.data(), nn);
  work->start = phases;
  const std::array<double, kGibbsPhases> startBeta = beta;
  ThreePhaseGibbs found = ThreePhaseGibbs::None;
  if (solveThreePhases(n, a.state->T, a.state->P, z, phases, beta, zf)) {
    found = reportThreePhases(a, out, z, phases, beta, zf);
  }
  // The same start again where rounding stalled the amounts or a phase fell to nothing.
  if (found == ThreePhaseGibbs::None && startK.size() >= nn) {
    found = settleFromStart(a, out, z, start, startBeta, startK);
  }
  return found;
}

}  // namespace multiphase
