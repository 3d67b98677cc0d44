// The bubble point on the method set's own equation.
#include "api/flash/bubble_point_boundary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "api/flash/phase_vectors.hpp"
#include "api/flash/unit_conversions.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/rachford_rice.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"

namespace api_flash {

namespace {

// Whether a ScopedBubbleSearchPoint lives: set and restored by its objects only.
bool searchPointFirst = false;

}  // namespace

ScopedBubbleSearchPoint::ScopedBubbleSearchPoint() : saved_(searchPointFirst) {
  searchPointFirst = true;
}
ScopedBubbleSearchPoint::~ScopedBubbleSearchPoint() { searchPointFirst = saved_; }
bool bubbleSearchPointFirst() { return searchPointFirst; }

namespace {

namespace m = problem::srmain;
using namespace strvec;
using BubbleFractions = BubbleBoundary::Fractions;

constexpr std::int32_t kBubbleSplitDigit = 1000000;  // I(8): millions digit, two liquids
constexpr std::int32_t kBubbleLiquidRecord = 3;      // the two liquids' record
constexpr std::int32_t kBubbleLoad = 1;
// A liquid share above this is a liquid of the point.
constexpr double kBubbleLiquidPresent = 1e-9;
// The split of two liquids: the most substitutions, the tolerance of the shares' balance, and
// the largest change of a mole fraction that ends them.
constexpr int kBubbleSplitSteps = 500;
constexpr double kBubbleShareTolerance = 1e-15;
constexpr double kBubbleSplitTolerance = 1e-13;
// The vapour's stationary point: the most substitutions, the largest change of its amounts
// that ends them, and how near a liquid (largest mole-fraction difference) it is that liquid.
// Near a critical point of the mixture the substitution converges slowly (each step closes
// about 1 % of the gap at 1e-4 of the pressure from the boundary of methane / n-butane /
// n-decane at 450 K).
constexpr int kBubbleTrialSteps = 5000;
constexpr double kBubbleTrialTolerance = 1e-13;
constexpr double kBubbleTrialTrivial = 1e-4;
// How near the gas a dew point's trial is that gas where the point is sought again beside a
// mixture's critical point (incipientPhaseBoundary), and the nearness in force.
constexpr double kBubbleTrialTrivialNearCritical = 1e-5;
double trialTrivial = kBubbleTrialTrivial;
// How far (relative) inside the band a bubble point so found is judged by the phase that forms
// first there (denserPhaseFormsFirst).
constexpr double kFirstPhaseInside = 1e-7;
// The tangent-plane distance that the rounding of its own sum leaves at a stationary point
// (some 1e-15): a trial no deeper below the plane shows no phase forming.
constexpr double kTrialDistanceNoise = 1e-14;
// The moves (relative) outward from the start that bracket the zero, and the relative width
// to which the bracket is narrowed.
constexpr double kBubbleReaches[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 3e-3, 1e-2, 3e-2};
constexpr double kBubbleWidth = 1e-12;
constexpr int kBubbleNarrowings = 200;
// The f that the substitution's own rounding leaves at a point (its amounts to 1e-13).
constexpr double kBubbleResidualNoise = 1e-10;
// The multiples of the record's tie line by which the incipient phase's start is moved from the
// feed where the record's own incipient phase starts no point (moveAlongTieLine).
constexpr double kTieLineReaches[] = {1.0, 4.0, 16.0};

// The liquids of the point and the vapour's last stationary amounts, carried from one trial of
// the varied variable to the next.
struct BubbleState {
  std::int32_t n = 0;
  bool twoLiquids = false;
  double shareB = 0.0;  // liquid B's share of the feed
  BubbleFractions z{}, xa{}, xb{}, w{};
  bool fromTwoLiquids = false;  // a dew point's incipient phase read from two liquids
};

// ln(phi) of the phase X at T and P on the root of lower Gibbs energy; false on a fault.
bool bubbleLnPhi(std::int32_t n, double t, double p, std::span<const double> x,
                 BubbleFractions& lnphi) {
  std::int32_t ist = 0;
  double z = 0.0;
  multiphase::STPHSG(n, multiphase::kLnPhiOnly, multiphase::kLowerGibbs, ist, t, p, z, x, lnphi,
                     nullptr);
  if (ist != 0) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    if (x[i] > 0.0 && !std::isfinite(lnphi[i])) return false;
  }
  return true;
}

void normaliseBubblePhase(BubbleFractions& x, std::size_t n) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += x[i];
  if (!(sum > 0.0)) return;
  for (std::size_t i = 0; i < n; ++i) x[i] /= sum;
}

double largestDifference(const BubbleFractions& a, const BubbleFractions& b, std::size_t n) {
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// The two liquids of the feed at T and P, by successive substitution on the set's equation from
// the last ones: x_b = K x_a with K_i = phi_ai / phi_bi, the shares from the material balance at
// those K-values. False on a fault, where the split leaves a liquid no share or the liquids
// fall together.
bool splitLiquids(BubbleState& s, double t, double p) {
  const auto n = static_cast<std::size_t>(s.n);
  struct Work {
    BubbleFractions la{}, lb{}, k{}, xa{}, xb{};
  };
  const services::WorkFrame<Work> work;
  BubbleFractions &la = work->la, &lb = work->lb, &k = work->k, &xa = work->xa, &xb = work->xb;
  for (int step = 0; step < kBubbleSplitSteps; ++step) {
    if (!bubbleLnPhi(s.n, t, p, s.xa, la) || !bubbleLnPhi(s.n, t, p, s.xb, lb)) return false;
    for (std::size_t i = 0; i < n; ++i) k[i] = s.z[i] > 0.0 ? std::exp(la[i] - lb[i]) : 1.0;
    double share = s.shareB;
    std::int32_t iter = 0, ierr = 0;
    flash::FLASHK(s.n, std::span<const double>(s.z).first(n), std::span<const double>(k).first(n),
                  kBubbleShareTolerance, std::span<double>(xa).first(n),
                  std::span<double>(xb).first(n), share, iter, ierr);
    if (ierr != static_cast<std::int32_t>(flash::RachfordRiceResult::Solved) ||
        !(share > 0.0 && share < 1.0)) {
      return false;
    }
    normaliseBubblePhase(xa, n);
    normaliseBubblePhase(xb, n);
    const double change = std::max(largestDifference(xa, s.xa, n), largestDifference(xb, s.xb, n));
    s.xa = xa;
    s.xb = xb;
    s.shareB = share;
    if (!std::isfinite(change)) return false;
    if (change < kBubbleSplitTolerance) break;
  }
  return largestDifference(s.xa, s.xb, n) > kBubbleTrialTrivial;
}

// Newton steps on the vapour's stationary amounts W for the tangent plane of potentials D
// (d_i = ln x_i + ln phi_i(x) of liquid A), in beta_i = 2 sqrt(W_i), where the modified
// tangent-plane distance tm = 1 + sum W_i (ln W_i + ln phi_i(W) - d_i - 1) has the gradient
//   G_i = sqrt(W_i) g_i,  g_i = ln W_i + ln phi_i(W) - d_i,
// and the Hessian H_ij = delta_ij (1 + g_i / 2) + sqrt(W_i W_j) dln phi_i / dW_j. Near a
// critical point of the mixture the substitution's rate of convergence tends to 1; these steps
// converge at a second-order rate from where it stopped. Ends where the largest |G_i| is below
// kBubbleNewtonConverged: true; false (W as the substitution left it) where a step is not
// finite, the Hessian is not positive definite (the trial is no minimum) or the steps do not
// converge.
bool vapourTrialNewton(BubbleState& s, double t, double p, const BubbleFractions& d) {
  constexpr int kSteps = 30;
  constexpr double kBubbleNewtonConverged = 1e-13;
  const auto n = static_cast<std::size_t>(s.n);
  multiphase::ComponentMatrix& dlnphi = multiphase::STBPHS.vapour.m;
  multiphase::ComponentMatrix& h = multiphase::STBPHS.hessian;
  BubbleFractions w = s.w, y{}, lnphi{}, g{}, step{};
  for (int k = 0; k < kSteps; ++k) {
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) total += w[i];
    if (!(total > 0.0) || !std::isfinite(total)) return false;
    for (std::size_t i = 0; i < n; ++i) y[i] = w[i] / total;
    std::int32_t ist = 0;
    double z = 0.0;
    multiphase::STPHSG(s.n, multiphase::kWithDerivatives, multiphase::kLowerGibbs, ist, t, p, z, y,
                       lnphi, &dlnphi);
    if (ist != 0) return false;
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      g[i] = w[i] > 0.0 ? std::log(w[i]) + lnphi[i] - d[i] : 0.0;
      step[i] = -std::sqrt(w[i]) * g[i];
      largest = std::max(largest, std::fabs(step[i]));
    }
    if (!std::isfinite(largest)) return false;
    if (largest < kBubbleNewtonConverged) {
      s.w = w;
      return true;
    }
    // dln phi_i / dW_j = M_ij / sum W for the matrix M of one mole.
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = j; i < n; ++i) {
        h(i, j) = std::sqrt(w[i] * w[j]) * dlnphi(i, j) / total;
        h(j, i) = h(i, j);
      }
      h(j, j) += 1.0 + 0.5 * g[j];
    }
    if (!multiphase::STLUSV(s.n, h, step, 3)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(w[i] > 0.0)) continue;
      const double beta = 2.0 * std::sqrt(w[i]) + step[i];
      if (!(beta > 0.0) || !std::isfinite(beta)) return false;
      w[i] = 0.25 * beta * beta;
    }
  }
  return false;
}

// ln of the sum of the vapour's stationary amounts on the tangent plane of liquid A at T and
// P, from the last stationary amounts; not finite on a fault or where the vapour falls onto a
// liquid.
double vapourTrialLnSum(BubbleState& s, double t, double p) {
  const auto n = static_cast<std::size_t>(s.n);
  struct Work {
    BubbleFractions la{}, lv{}, y{};
  };
  const services::WorkFrame<Work> work;
  BubbleFractions &la = work->la, &lv = work->lv, &y = work->y;
  if (!bubbleLnPhi(s.n, t, p, s.xa, la)) return std::nan("");
  bool converged = false;
  for (int step = 0; step < kBubbleTrialSteps && !converged; ++step) {
    y = s.w;
    normaliseBubblePhase(y, n);
    if (!bubbleLnPhi(s.n, t, p, y, lv)) return std::nan("");
    double change = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double next = s.xa[i] > 0.0 ? s.xa[i] * std::exp(la[i] - lv[i]) : 0.0;
      change = std::max(change, std::fabs(next - s.w[i]));
      s.w[i] = next;
    }
    if (!std::isfinite(change)) return std::nan("");
    converged = change < kBubbleTrialTolerance;
  }
  // Where the substitution ran out of steps (near a critical point of the mixture), Newton
  // steps from where it stopped; a trial they do not converge gives no residual.
  if (!converged) {
    BubbleFractions d{};
    for (std::size_t i = 0; i < n; ++i) d[i] = s.xa[i] > 0.0 ? std::log(s.xa[i]) + la[i] : 0.0;
    if (!vapourTrialNewton(s, t, p, d)) return std::nan("");
  }
  y = s.w;
  normaliseBubblePhase(y, n);
  if (largestDifference(y, s.xa, n) < trialTrivial) return std::nan("");
  if (s.twoLiquids && largestDifference(y, s.xb, n) < trialTrivial) return std::nan("");
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += s.w[i];
  return sum > 0.0 ? std::log(sum) : std::nan("");
}

// f at X of the varied variable, from the liquids and vapour of S, which it moves to X.
double bubbleResidual(BubbleState& s, bool findsP, double t, double p, double x) {
  const double tt = findsP ? t : x, pp = findsP ? x : p;
  if (s.twoLiquids && !splitLiquids(s, tt, pp)) return std::nan("");
  return vapourTrialLnSum(s, tt, pp);
}

// A dew point's record that holds two liquids (S's XA and XB, of shares SHARE): beside a
// mixture's critical point a route with liquid-liquid K-values can name the dense gas and the
// phase it drops two liquids, the gas the feed itself and the incipient phase a trace beside
// it. The lean pipeline gas at 210.8646 K (1.003 of its critical temperature) split so from
// 6630.3 kPa to its dew pressure, 6630.5876 kPa, a share of 1.5e-4 of the incipient phase at
// 5e-7 below it; read as no dew point's phases, no dew point was carried on from the bracket
// of the route's own flashes (-101 from every start above it on those routes). The liquid
// apart from the feed is the incipient phase where the other one is the feed (to the trivial
// width) and holds the larger share: into S's W; false where the liquids are not so.
bool incipientOfTwoLiquids(std::size_t nc, BubbleState& s, const std::array<double, 2>& share) {
  const bool aMajor = share[0] >= share[1];
  BubbleFractions& major = aMajor ? s.xa : s.xb;
  const BubbleFractions& minor = aMajor ? s.xb : s.xa;
  if (!(share[aMajor ? 1 : 0] > kBubbleLiquidPresent)) return false;
  normaliseBubblePhase(major, nc);
  BubbleFractions z = s.z, incipient = minor;
  normaliseBubblePhase(z, nc);
  normaliseBubblePhase(incipient, nc);
  if (!(largestDifference(major, z, nc) <= kBubbleTrialTrivial &&
        largestDifference(incipient, z, nc) > kBubbleTrialTrivial)) {
    return false;
  }
  s.w = incipient;
  s.fromTwoLiquids = true;
  return true;
}

// The incipient phase's start moved to the feed plus REACH times the tie line of the record's
// phases (for a bubble point the vapour less the liquid, for a dew point the other way round):
// beside a mixture's critical point a route's flash just inside the boundary can hold the
// incipient phase as the larger share, and that phase then lies within 1e-4 of the feed, read
// as the trivial solution (nitrogen / n-butane 0.3 / 0.7 at 9170 kPa, 5e-4 K below its bubble
// point at 407.34607 K: 54 % vapour, 6e-4 apart from the liquid in mole fraction, where the
// incipient vapour on the boundary lies 1.5e-3 from the feed). A start as near the feed as the
// tie line is long creeps away from it too slowly; the reaches tried grow (kTieLineReaches).
// False where the record holds no such two phases.
bool moveAlongTieLine(std::size_t nc, bool dew, const problem::MainRecord& r, BubbleState& s,
                      double reach) {
  BubbleFractions y{}, x{};
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    y[i - 1] = r.vector(m::kVapour, c);
    x[i - 1] = r.vector(m::kLiquid, c);
  }
  for (BubbleFractions* v : {&y, &x}) {
    double sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      if (!std::isfinite((*v)[i]) || (*v)[i] < 0.0) return false;
      sum += (*v)[i];
    }
    if (!(sum > 0.0)) return false;
    normaliseBubblePhase(*v, nc);
  }
  double zsum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) zsum += s.z[i];
  if (!(zsum > 0.0)) return false;
  for (std::size_t i = 0; i < nc; ++i) {
    const double step = reach * (dew ? x[i] - y[i] : y[i] - x[i]);
    s.w[i] = std::max(0.0, s.z[i] / zsum + step);
  }
  return true;
}

// The phases the search left in the record: false where it holds no liquid or no vapour apart
// from it. For a dew point (DEW) the feed is the gas, and the incipient phase the search's
// liquid: false where the search left two liquids, unless one is the feed and the other its
// incipient phase (incipientOfTwoLiquids).
bool searchPhases(std::size_t nc, bool dew, BubbleState& s, bool readIncipient = true,
                  double alongTieLine = 0.0) {
  problem::MainRecord r(problem::SRPSET.set2);
  s.n = static_cast<std::int32_t>(nc);
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    s.z[i - 1] = r.vector(m::kOverall, c);
    if (readIncipient) s.w[i - 1] = r.vector(dew ? m::kLiquid : m::kVapour, c);
  }
  s.twoLiquids = false;
  s.fromTwoLiquids = false;
  const bool split = (r.integer(m::kFlashWord) / kBubbleSplitDigit) % 10 >= 1;
  if (split) {
    std::int32_t istat = 0;
    problem::SRPAGE(kBubbleLoad, kBubbleLiquidRecord, 1, istat);
    phase::WKOFFS();
    std::array<double, 2> share{};
    for (std::size_t k = 0; k < 2; ++k) {
      share[k] = storage::CORSTO.real(phase::WKOFFW.scalars[k][0]);
      BubbleFractions& x = k == 0 ? s.xa : s.xb;
      for (std::size_t i = 1; i <= nc; ++i) {
        x[i - 1] = storage::CORSTO.real(phase::WKOFFW.vectors[k][0] + static_cast<std::int32_t>(i));
      }
    }
    if (dew && !incipientOfTwoLiquids(nc, s, share)) return false;
    s.twoLiquids = !dew && share[0] > kBubbleLiquidPresent && share[1] > kBubbleLiquidPresent;
    s.shareB = share[1];
  }
  // One liquid: the feed itself.
  if (!s.twoLiquids) s.xa = s.z;
  if (alongTieLine > 0.0 && (split || !moveAlongTieLine(nc, dew, r, s, alongTieLine))) return false;
  for (BubbleFractions* x : {&s.z, &s.xa, &s.xb, &s.w}) {
    double sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      if (!std::isfinite((*x)[i]) || (*x)[i] < 0.0) return false;
      sum += (*x)[i];
    }
    // A record without the incipient phase (a flash that left one phase) starts nothing.
    if (x != &s.xb && !(sum > 0.0)) return false;
    normaliseBubblePhase(*x, nc);
  }
  return largestDifference(s.w, s.xa, nc) > kBubbleTrialTrivial;
}

// A bracket of the zero of f: the end where the vapour forms (f above 0) and the end where it
// does not, each with its f and the state there.
struct BubbleBracket {
  double xv = 0.0, fv = 0.0, xl = 0.0, fl = 0.0;
};

// The nearest change of sign of f outward from X0 (where f is F0 and the state S0), each way
// by the moves kBubbleReaches; a way whose f faults is given up, or with HALVE first searched
// back towards its last point. False where neither way changes sign within reach; else S is
// the state at the bracket's end where the vapour forms.
bool bracketZero(const BubbleState& s0, bool findsP, double t, double p, double x0, double f0,
                 BubbleBracket& b, BubbleState& s, bool halve) {
  std::array<double, 2> last{x0, x0}, lastF{f0, f0};
  std::array<bool, 2> open{true, true};
  struct Work {
    std::array<BubbleState, 2> lastState;
  };
  const services::WorkFrame<Work> work;
  std::array<BubbleState, 2>& lastState = work->lastState;
  lastState[0] = s0;
  lastState[1] = s0;
  for (const double reach : kBubbleReaches) {
    for (std::size_t d = 0; d < 2; ++d) {
      if (!open[d]) continue;
      s = lastState[d];
      double x = x0 * (1.0 + (d == 0 ? reach : -reach));
      double f = bubbleResidual(s, findsP, t, p, x);
      // Near a critical point of the mixture the vapour's stationary point outlives the
      // boundary by less than a move: beyond it the trial falls onto the liquid. The move is
      // halved back towards the last point until the trial stands again, so that the zero
      // between is bracketed (the plant's gas at 8596 kPa: its stationary point ends 1e-4 of
      // T beyond its bubble point, and the search's point lay 1e-4 inside). Only where the
      // moves alone bracket no zero (HALVE).
      for (double far = x;
           halve && !std::isfinite(f) && std::fabs(far - last[d]) > kBubbleWidth * std::fabs(x0);) {
        x = 0.5 * (last[d] + far);
        s = lastState[d];
        f = bubbleResidual(s, findsP, t, p, x);
        if (!std::isfinite(f)) {
          far = x;
        } else if ((f > 0.0) == (lastF[d] > 0.0)) {
          last[d] = x, lastF[d] = f, lastState[d] = s;
          f = std::nan("");
        }
      }
      if (!std::isfinite(f)) {
        open[d] = false;
        continue;
      }
      if ((f > 0.0) != (lastF[d] > 0.0)) {
        const bool forms = f > 0.0;
        b = {forms ? x : last[d], forms ? f : lastF[d], forms ? last[d] : x, forms ? lastF[d] : f};
        if (!forms) s = lastState[d];
        return true;
      }
      last[d] = x, lastF[d] = f, lastState[d] = s;
    }
  }
  return false;
}

}  // namespace

namespace {

// While an object of this type lives, lower() takes only a trial within
// kBubbleTrialTrivialNearCritical of the feed for the feed, not one within kBubbleTrialTrivial.
class NearCriticalTrials {
 public:
  NearCriticalTrials() = default;
  ~NearCriticalTrials() { trialTrivial = kBubbleTrialTrivial; }
  NearCriticalTrials(const NearCriticalTrials&) = delete;
  NearCriticalTrials& operator=(const NearCriticalTrials&) = delete;
  void lower() { trialTrivial = kBubbleTrialTrivialNearCritical; }
  bool lowered() const { return trialTrivial == kBubbleTrialTrivialNearCritical; }
};

// The tangent-plane distance of the liquid S.xa at T and P at the stationary amounts S.w:
// tm = 1 + sum W_i (ln W_i + ln phi_i(W) - ln x_i - ln phi_i(x) - 1), which the amounts' own
// rounding moves only at second order. Not finite on a fault.
double trialDistance(const BubbleState& s, double t, double p) {
  const auto n = static_cast<std::size_t>(s.n);
  BubbleFractions la{}, lw{}, y = s.w;
  normaliseBubblePhase(y, n);
  if (!bubbleLnPhi(s.n, t, p, s.xa, la) || !bubbleLnPhi(s.n, t, p, y, lw)) return std::nan("");
  double tm = 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(s.w[i] > 0.0) || !(s.xa[i] > 0.0)) continue;
    tm += s.w[i] * (std::log(s.w[i]) + lw[i] - std::log(s.xa[i]) - la[i] - 1.0);
  }
  return tm;
}

// Whether a phase denser than the liquid S.xa forms from it at X of the varied variable, and
// farther below its tangent plane than the vapour (S.w's side of it) does. Within a kilopascal of
// a mixture's critical pressure the phases on either side of the feed both form a little inside
// the band, and the one that forms first, the boundary's own, lies the farther below the plane
// there (nitrogen / n-butane 0.3 / 0.7 1e-7 of T inside its boundary: at 9157.25 kPa the
// denser, tm -5e-14 against -3e-14, a dew point; at 9158.25 kPa the lighter, a bubble point). A
// vapour within some 2e-5 of the feed rounds through f = 0 beside a dew point too: a bubble point
// found so where the denser phase forms first is none. Each trial starts 1e-3 from the liquid
// (largest mole-fraction difference) along the tie line, beyond the saddle that a start as near
// as the vapour falls back from onto the liquid; L and D hold their states.
bool denserPhaseFormsFirst(const BubbleState& s, BubbleState& l, BubbleState& d, bool findsP,
                           double t, double p, double x) {
  constexpr double kTrialStart = 1e-3;
  const auto n = static_cast<std::size_t>(s.n);
  BubbleFractions y = s.w;
  normaliseBubblePhase(y, n);
  const double apart = largestDifference(y, s.xa, n);
  if (!(apart > 0.0)) return false;
  const double reach = kTrialStart / apart;
  l = s;
  d = s;
  for (std::size_t i = 0; i < n; ++i) {
    l.w[i] = std::max(0.0, s.xa[i] + reach * (y[i] - s.xa[i]));
    d.w[i] = std::max(0.0, s.xa[i] - reach * (y[i] - s.xa[i]));
  }
  normaliseBubblePhase(l.w, n);
  normaliseBubblePhase(d.w, n);
  const double tt = findsP ? t : x, pp = findsP ? x : p;
  if (!std::isfinite(vapourTrialLnSum(d, tt, pp))) return false;
  BubbleFractions w = d.w;
  normaliseBubblePhase(w, n);
  double along = 0.0;
  for (std::size_t i = 0; i < n; ++i) along += (w[i] - s.xa[i]) * (y[i] - s.xa[i]);
  const double tmD = trialDistance(d, tt, pp);
  if (!(along < 0.0) || !(tmD < 0.0)) return false;
  // A lighter trial that falls onto the liquid or faults: no vapour forms there.
  const double tmL = std::isfinite(vapourTrialLnSum(l, tt, pp)) ? trialDistance(l, tt, pp) : 0.0;
  return !(tmL <= tmD);
}

// Whether the vapour OUT.vapour of a bubble point S found in the bracket B stands: the lighter of
// it and the liquid; found with the nearer trials (NEARER), also the phase that forms first a
// little inside the band (kFirstPhaseInside of SCALE, denserPhaseFormsFirst). L and D hold the
// judging trials' states.
bool vapourFormsFirst(const BubbleState& s, const BubbleBracket& b, bool nearer, bool findsP,
                      double t, double p, double scale, const BubbleBoundary& out, BubbleState& l,
                      BubbleState& d) {
  const double tAt = findsP ? t : b.xl, pAt = findsP ? b.xl : p;
  const multiphase::PhaseIdentity vapour = multiphase::identifyPhase(s.n, tAt, pAt, out.vapour);
  const multiphase::PhaseIdentity liquid = multiphase::identifyPhase(s.n, tAt, pAt, out.liquidA);
  if (!vapour.evaluated || !liquid.evaluated || multiphase::lighterPhase(liquid, vapour)) {
    return false;
  }
  const double inside = b.xl + std::copysign(kFirstPhaseInside * scale, b.xv - b.xl);
  return !nearer || s.twoLiquids || !denserPhaseFormsFirst(s, l, d, findsP, t, p, inside);
}

// Whether the liquid side of the bubble point OUT at T, P (liquid A alone, or beside liquid B)
// is the feed's stable state on the set's equation, since a zero of the vapour's distance inside a
// split of the liquid into another phase is no boundary. Just above a mixture's critical
// pressure a denser phase forms first, and the lighter trial's zero lay 0.036 K beyond it
// inside that split (a natural gas at 6074.99 kPa: the denser phase at 205.8798 K, the zero at
// 205.9161 K, answered as the liquid alone).
bool liquidSideStands(std::int32_t n, double t, double p, const BubbleBoundary& out) {
  const auto nc = static_cast<std::size_t>(n);
  const std::array<multiphase::AnswerPhase, 2> liquids{
      multiphase::AnswerPhase{std::span<const double>(out.liquidA.data(), nc), 1.0 - out.shareB},
      multiphase::AnswerPhase{std::span<const double>(out.liquidB.data(), nc), out.shareB}};
  const multiphase::AnswerCheck check = multiphase::checkAnswer(
      n, t, p, std::span<const multiphase::AnswerPhase>(liquids.data(), out.twoLiquids ? 2 : 1));
  return check.verdict != multiphase::AnswerVerdict::Unstable;
}

// Whether a phase lighter than the gas S.xa forms from it at X of the varied variable: a trial
// started on the far side of the gas from its incipient liquid S.w (by kReaches of the largest
// mole-fraction difference) reaches a stationary point on that side, apart from the gas and
// below its tangent plane. L holds the trial's state.
bool lighterPhaseForms(const BubbleState& s, BubbleState& l, bool findsP, double t, double p,
                       double x) {
  constexpr double kReaches[] = {1e-3, 1e-2, 1e-1};
  const auto n = static_cast<std::size_t>(s.n);
  BubbleFractions y = s.w;
  normaliseBubblePhase(y, n);
  const double apart = largestDifference(y, s.xa, n);
  if (!(apart > 0.0)) return false;
  const double tt = findsP ? t : x, pp = findsP ? x : p;
  for (const double reach : kReaches) {
    l = s;
    for (std::size_t i = 0; i < n; ++i) {
      l.w[i] = std::max(0.0, s.xa[i] - reach / apart * (y[i] - s.xa[i]));
    }
    normaliseBubblePhase(l.w, n);
    // A trial that falls onto the gas or faults shows no phase.
    if (!std::isfinite(vapourTrialLnSum(l, tt, pp))) continue;
    BubbleFractions w = l.w;
    normaliseBubblePhase(w, n);
    double along = 0.0;
    for (std::size_t i = 0; i < n; ++i) along += (w[i] - s.xa[i]) * (y[i] - s.xa[i]);
    if (along < 0.0 && trialDistance(l, tt, pp) < -kTrialDistanceNoise) return true;
  }
  return false;
}

// Whether the gas side of the dew point OUT of S found at X of the varied variable (the feed
// alone there) is the feed's stable state: the answer check lets it stand, and no phase lighter
// than the gas forms from it. Just above a mixture's critical pressure where the lighter phase
// forms first (a bubble point), the denser trial's zero lay inside the split into that lighter
// phase, too near the boundary for the answer check to see (ethane / n-heptane 0.75 / 0.25 at
// 8784.52 kPa: the denser trial's zero at 430.3402 K, where a lighter phase still forms 2.7e-10
// below the plane up to 430.3485 K, the boundary, a bubble point; no dew point lies there). L
// holds the judging trial's state.
bool gasSideStands(const BubbleState& s, const BubbleBracket& b, bool nearer, bool findsP, double t,
                   double p, double scale, const BubbleBoundary& out, BubbleState& l,
                   BubbleState& d) {
  const double tAt = findsP ? t : b.xl, pAt = findsP ? b.xl : p;
  const double inside = b.xl + std::copysign(kFirstPhaseInside * scale, b.xv - b.xl);
  return liquidSideStands(s.n, tAt, pAt, out) && !lighterPhaseForms(s, l, findsP, t, p, b.xl) &&
         !(nearer && denserPhaseFormsFirst(s, l, d, findsP, t, p, inside));
}

// The point of bubblePointBoundary (DEW false) or dewPointBoundary (DEW true).
bool incipientPhaseBoundary(std::size_t nc, bool dew, bool findsP, double t, double p,
                            BubbleBoundary& out, const BubbleBoundary* first = nullptr,
                            double alongTieLine = 0.0) {
  if (nc < 1 || nc > multiphase::kLda || freeWaterInFeed() || !multiphase::answerCheckServes()) {
    return false;
  }
  struct Work {
    BubbleState s, atStart, formsEnd, lighter, denser;
  };
  const services::WorkFrame<Work> work;
  BubbleState& s = work->s;
  if (first != nullptr) {
    // The liquids of the record, the vapour of the first point.
    s.w = first->vapour;
    if (!searchPhases(nc, dew, s, false) || !s.twoLiquids) return false;
  } else if (!searchPhases(nc, dew, s, true, alongTieLine)) {
    return false;
  }
  const double x0 = findsP ? p : t;
  const double f0 = bubbleResidual(s, findsP, t, p, x0);
  if (!std::isfinite(f0)) return false;
  BubbleBracket b;
  NearCriticalTrials nearer;
  if (f0 == 0.0) {
    b = {x0, f0, x0, f0};
  } else {
    work->atStart = s;
    const BubbleState& atStart = work->atStart;
    // A point within a kilopascal of a mixture's critical pressure: the phase that forms at the
    // boundary lies within 1e-4 of the feed, f falls to some 1e-15 and the trial is taken for
    // the feed before f changes sign, so that no zero is bracketed (nitrogen / n-butane
    // 0.3 / 0.7 at 9157.125 kPa: the liquid forming at 407.38865 K lies 4.6e-5 from the gas,
    // and the dew temperature was refused from most starts; at 9158.25 kPa the vapour forming
    // at 407.38494 K lies 4e-5 from the liquid, and the bubble temperature was refused from
    // some). The search back is taken once more, and the narrowing after it, with only a trial
    // within kBubbleTrialTrivialNearCritical of the feed taken for it. Beside a dew point below
    // the critical pressure a lighter trial 1e-5 from the feed changes sign by the rounding of
    // f alone: a bubble point found so is judged by the phase that forms first inside it
    // (denserPhaseFormsFirst, below).
    if (!bracketZero(atStart, findsP, t, p, x0, f0, b, s, false) &&
        !bracketZero(atStart, findsP, t, p, x0, f0, b, s, true)) {
      nearer.lower();
      if (!bracketZero(atStart, findsP, t, p, x0, f0, b, s, true)) return false;
    }
  }
  // Regula falsi, halving the f of an end kept twice running (Illinois). Each trial starts from
  // the stationary point at the end where the vapour forms (FORMSEND), which lies farther from
  // the liquid than the trial's own. Beside a mixture's critical point the vapour's minimum of
  // the tangent plane lies close to a saddle between it and the liquid, which it meets a little
  // beyond the boundary; from the minimum of a point beyond the wanted one the start lies between
  // the two, where the Hessian is not positive definite, and the Newton steps gave up
  // (nitrogen / n-butane 0.3 / 0.7 at 9175 kPa: the stationary point 8e-5 K beyond the bubble
  // point at 407.32943 K started no trial 7e-6 K beyond it).
  BubbleState& formsEnd = work->formsEnd;
  formsEnd = s;
  int moved = 0;  // the end the last step moved: 1 where the vapour forms, -1 the other
  for (int step = 0; step < kBubbleNarrowings && b.fl != 0.0 &&
                     std::fabs(b.xv - b.xl) > kBubbleWidth * std::fabs(x0);
       ++step) {
    const double x = b.xv - b.fv * (b.xl - b.xv) / (b.fl - b.fv);
    s = formsEnd;
    const double f = bubbleResidual(s, findsP, t, p, x);
    if (!std::isfinite(f)) return false;
    if (f > 0.0) {
      b.xv = x, b.fv = f;
      formsEnd = s;
      if (moved == 1) b.fl *= 0.5;
      moved = 1;
    } else {
      b.xl = x, b.fl = f;
      if (moved == -1) b.fv *= 0.5;
      moved = -1;
    }
  }
  // The phases on the liquid side's end. The zero is found to where f is below the rounding of
  // the substitution, and the phases there again can give f a trace above 0.
  s = formsEnd;
  const double fl = bubbleResidual(s, findsP, t, p, b.xl);
  if (!std::isfinite(fl) || fl > kBubbleResidualNoise) return false;
  out.value = b.fl == 0.0 ? b.xl : b.xv - b.fv * (b.xl - b.xv) / (b.fl - b.fv);
  out.dew = dew;
  out.unsplitSide = b.xl;
  out.twoLiquids = s.twoLiquids;
  out.shareB = s.twoLiquids ? s.shareB : 0.0;
  out.liquidA = s.xa;
  out.liquidB = s.xb;
  out.vapour = s.w;
  normaliseBubblePhase(out.vapour, nc);
  // A bubble point's incipient vapour is the lighter of it and the liquid. Above a mixture's
  // critical temperature the boundary above the two-phase region is a dew point, where the
  // feed, a dense gas that a route may name a liquid, drops a denser liquid: a bubble-point
  // search carried there (nitrogen / methane / ethane / n-pentane at 267.8 K, 14,633 kPa,
  // answered under status 0) found no bubble point.
  // A dew point read from two liquids drops a phase denser than the feed: a trace of a second
  // liquid beside a liquid feed that is the lighter of the two is no dew point (the recorded
  // three-phase set's hydrocarbon feed, half and half, split so at 4.2 K and 20,000 kPa, and
  // its dew temperature, refused there, was answered at 4.2 K).
  if (dew && s.fromTwoLiquids) {
    const double tAt = findsP ? t : b.xl, pAt = findsP ? b.xl : p;
    const multiphase::PhaseIdentity gas = multiphase::identifyPhase(s.n, tAt, pAt, out.liquidA);
    const multiphase::PhaseIdentity drop = multiphase::identifyPhase(s.n, tAt, pAt, out.vapour);
    if (!gas.evaluated || !drop.evaluated || !multiphase::lighterPhase(gas, drop)) return false;
  }
  if (dew) {
    return gasSideStands(s, b, nearer.lowered(), findsP, t, p, std::fabs(x0), out, work->lighter,
                         work->denser);
  }
  const double tAt = findsP ? t : b.xl, pAt = findsP ? b.xl : p;
  return vapourFormsFirst(s, b, nearer.lowered(), findsP, t, p, std::fabs(x0), out, work->lighter,
                          work->denser) &&
         liquidSideStands(s.n, tAt, pAt, out);
}

// The point from the record's own incipient phase, else from starts moved along the record's tie
// line (moveAlongTieLine).
bool incipientPhaseBoundaryFromAnyStart(std::size_t nc, bool dew, bool findsP, double t, double p,
                                        BubbleBoundary& out) {
  if (incipientPhaseBoundary(nc, dew, findsP, t, p, out)) return true;
  for (const double reach : kTieLineReaches) {
    if (incipientPhaseBoundary(nc, dew, findsP, t, p, out, nullptr, reach)) return true;
  }
  return false;
}

}  // namespace

bool bubblePointBoundary(std::size_t nc, bool findsP, double t, double p, BubbleBoundary& out) {
  return incipientPhaseBoundaryFromAnyStart(nc, false, findsP, t, p, out);
}

bool dewPointBoundary(std::size_t nc, bool findsP, double t, double p, BubbleBoundary& out) {
  return incipientPhaseBoundary(nc, true, findsP, t, p, out);
}

bool bubblePointOfTwoLiquids(std::size_t nc, bool findsP, double t, double p,
                             const BubbleBoundary& first, BubbleBoundary& out) {
  return !first.dew && !first.twoLiquids &&
         incipientPhaseBoundary(nc, false, findsP, t, p, out, &first);
}

namespace {

float bubbleVectorWord(double v, std::int32_t cls) {
  return static_cast<float>(convertUnits(v, cls, kInternalSet, kVectorSet));
}

// A phase of rate AMOUNT (set 1) with the mole fractions X at T and P in V: its enthalpy and
// compressibility factor by the set's drivers of PHASE. False where a driver fails.
bool phaseVector(StreamVector v, double amount, double t, double p, const BubbleFractions& x,
                 std::size_t nc, std::int32_t phase) {
  v(kRate) = bubbleVectorWord(amount, kRateClass);
  v(kTemperature) = bubbleVectorWord(t, kTemperatureClass);
  v(kPressure) = bubbleVectorWord(p, kPressureClass);
  for (std::size_t i = 1; i <= nc; ++i) v.amount(i) = v(kRate) * static_cast<float>(x[i - 1]);
  float h = 0.0F, cp = 0.0F, z = 0.0F;
  std::int32_t he = 0, ze = 0;
  PHPROP(kEnthalpyProperty, phase, v.words(), h, cp, he);
  PHPROP(kCompressibilityProperty, phase, v.words(), z, cp, ze);
  v(kEnthalpy) = h;
  v(kCompressibility) = z;
  return he == 0 && ze == 0;
}

// The liquid of a bubble point: words 5 and 6 those of liquid 1, or of liquid 2 (SECOND).
bool bubbleLiquidVector(StreamVector v, double amount, double t, double p, const BubbleFractions& x,
                        std::size_t nc, bool second) {
  const bool ok = phaseVector(v, amount, t, p, x, nc, kLiquidPhase);
  v(kLiquidFraction) = second ? 0.0F : 1.0F;
  v(kWaterFraction) = second ? 1.0F : 0.0F;
  return ok;
}

// The gas of a dew point: the whole feed (mole fractions X, rate AMOUNT).
bool dewGasVector(StreamVector v, double amount, double t, double p, const BubbleFractions& x,
                  std::size_t nc) {
  return phaseVector(v, amount, t, p, x, nc, kVapourPhase);
}

}  // namespace

bool bubblePointVectors(const BubbleBoundary& b, bool findsP, double t, double p, StreamVector vap,
                        StreamVector liq, StreamVector wat, std::span<float> kvec, std::size_t nc,
                        double rate) {
  const std::size_t words = kHeaderWords + nc;
  for (StreamVector* v : {&vap, &liq, &wat}) {
    std::fill_n(v->words().begin(), std::min(words, v->words().size()), 0.0F);
  }
  const double tb = findsP ? t : b.unsplitSide, pb = findsP ? b.unsplitSide : p;
  if (b.dew) {
    // The gas alone; the incipient liquid (the trial, in b.vapour) only in its K-values.
    liq(kTemperature) = bubbleVectorWord(tb, kTemperatureClass);
    liq(kPressure) = bubbleVectorWord(pb, kPressureClass);
    if (!dewGasVector(vap, rate, tb, pb, b.liquidA, nc)) return false;
    for (std::size_t i = 0; i < nc; ++i) {
      kvec[i] = b.vapour[i] > 0.0 ? singlePrecisionK(b.liquidA[i] / b.vapour[i]) : 0.0F;
    }
    return true;
  }
  vap(kTemperature) = bubbleVectorWord(tb, kTemperatureClass);
  vap(kPressure) = bubbleVectorWord(pb, kPressureClass);
  if (!bubbleLiquidVector(liq, rate * (1.0 - b.shareB), tb, pb, b.liquidA, nc, false)) return false;
  if (b.twoLiquids && !bubbleLiquidVector(wat, rate * b.shareB, tb, pb, b.liquidB, nc, true)) {
    return false;
  }
  for (std::size_t i = 0; i < nc; ++i) {
    kvec[i] = b.liquidA[i] > 0.0 ? singlePrecisionK(b.vapour[i] / b.liquidA[i]) : 0.0F;
  }
  return true;
}

}  // namespace api_flash
