// An answer of two phases one of which is a near-critical pair merged into one phase: that
// phase split along its least curvature, and the three phases converged, weighed against the
// answer and judged.
#include "flash/multiphase/near_critical_pair.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/near_critical_split.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/substitution.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// Three phases must lie this far below the answer (G/RT per mole of feed) to be taken: the
// rounding of the sums that weigh them.
constexpr double kBelowAnswer = 1.0e-13;

// A phase this far below its pseudo-critical temperature or pressure (T/Tc, P/Pc of the
// mole-fraction averages) lies far from any critical point of its own: a mixture's critical
// temperature and pressure lie above those averages, or a little below them where its pair
// forms an azeotrope (carbon dioxide / ethane: some 292 K against 304 K), never by a fifth or a
// half. No bound lies on the other side: the wet gas's pair (methane with a little n-decane)
// closes beside water at 240 K and 17,050 kPa, 1.05 times its pseudo-critical temperature and
// 3.7 times its pressure, and the injection gas's at 405 K and 27,850 kPa, 1.31 and 4.6 times,
// where the estimate's line between gas-like and liquid-like states named the one a liquid and
// the other a gas beyond doubt. The curvature of every other phase is formed.
constexpr double kFarBelowCriticalTemperature = 0.8;
constexpr double kFarBelowCriticalPressure = 0.5;

// Whether the phase X (N mole fractions) at T and P lies far below its pseudo-critical point.
bool farBelowCritical(std::int32_t n, double t, double p, std::span<const double> x) {
  const flash::PseudoCriticals c = flash::pseudoCriticals(n, x);
  return t < kFarBelowCriticalTemperature * c.tc || p < kFarBelowCriticalPressure * c.pc;
}

struct PairWork {
  std::array<double, kLda> x{}, y{}, plane{}, lnphi{};
  SplitRows rows{};
};

// ln f_i / f_i^0 less ln P of the phase X (N components) into PLANE: ln x_i + ln phi_i. False
// where the evaluation fails or X lacks a component of the feed Z.
bool phasePlane(std::int32_t n, double t, double p, std::span<const double> z,
                std::span<const double> x, std::span<double> plane) {
  const auto nn = static_cast<std::size_t>(n);
  std::int32_t ist = 0;
  double zf = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, x.first(nn), plane, nullptr);
  if (ist != 0) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(z[i] > 0.0)) continue;
    if (!(x[i] > 0.0)) return false;
    plane[i] += std::log(x[i]);
  }
  return true;
}

// The distance of the phase X (N mole fractions) from the tangent plane PLANE over the feed
// Z's components: sum_i x_i (ln x_i + ln phi_i - plane_i). NaN where the evaluation fails.
double phaseAbovePlane(std::int32_t n, double t, double p, std::span<const double> z,
                       std::span<const double> x, std::span<const double> plane,
                       std::span<double> lnphi) {
  const auto nn = static_cast<std::size_t>(n);
  std::int32_t ist = 0;
  double zf = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, x.first(nn), lnphi, nullptr);
  if (ist != 0) return std::nan("");
  double tpd = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (z[i] > 0.0 && x[i] > 0.0) tpd += x[i] * (std::log(x[i]) + lnphi[i] - plane[i]);
  }
  return tpd;
}

// G/RT per mole of feed of the three phases ROWS (amounts BETA) over the tangent plane PLANE
// of the feed Z's components: sum_k beta_k tpd_k. NaN where an evaluation fails.
double aboveThePlane(std::int32_t n, double t, double p, std::span<const double> z,
                     const SplitRows& rows, const std::array<double, kSplitPhases>& beta,
                     std::span<const double> plane, std::span<double> lnphi) {
  const auto nn = static_cast<std::size_t>(n);
  double g = 0.0;
  for (std::size_t k = 0; k < kSplitPhases; ++k) {
    g += beta[k] * phaseAbovePlane(n, t, p, z, std::span<const double>(rows[k].data(), nn),
                                   plane, lnphi);
  }
  return g;
}

}  // namespace

NearPhaseSplit splitNearCriticalPhase(const flash::IsothermalFlash& a,
                                      std::span<const double> feed,
                                      std::span<const AnswerPhase> phases, AnswerCandidate& out) {
  out.clear();
  const std::int32_t n = a.NCOMP;
  if (n < 2 || n > kStabilityComponents || phases.size() != 2) return NearPhaseSplit::None;
  const auto nn = static_cast<std::size_t>(n);
  if (feed.size() < nn) return NearPhaseSplit::None;
  for (const AnswerPhase& ph : phases) {
    if (!(ph.amount > 0.0) || ph.x.size() < nn) return NearPhaseSplit::None;
  }
  const double t = a.state->T, p = a.state->P;
  // The phases that may be near a critical point: not far below their pseudo-critical point,
  // and of small curvature. Both so, they are a near-critical pair themselves, the split the
  // answer already is.
  std::array<bool, 2> near{};
  for (std::size_t k = 0; k < near.size(); ++k) {
    near[k] = !farBelowCritical(n, t, p, phases[k].x) && nearCriticalPhase(n, t, p, phases[k].x);
  }
  if (near[0] == near[1]) return NearPhaseSplit::None;
  const services::WorkFrame<PairWork> work;
  PairWork& w = *work;
  const std::span<double> x(w.x.data(), nn), y(w.y.data(), nn);
  for (std::size_t k = 0; k < phases.size(); ++k) {
    if (!near[k]) continue;
    const AnswerPhase &split = phases[k], &other = phases[1 - k];
    double frac = 0.0;
    if (!nearCriticalPhaseSplit(n, t, p, split.x, x, y, frac)) continue;
    // The other phase beside the split one's two: the start of three phases of the feed.
    const double total = split.amount + other.amount;
    std::array<double, kSplitPhases> beta{other.amount / total,
                                          split.amount * (1.0 - frac) / total,
                                          split.amount * frac / total};
    std::copy_n(other.x.begin(), nn, w.rows[0].begin());
    std::copy_n(x.begin(), nn, w.rows[1].begin());
    std::copy_n(y.begin(), nn, w.rows[2].begin());
    std::array<double, kSplitPhases> zf{};
    if (!convergeUnsettledThree(n, t, p, feed.first(nn), w.rows, beta, zf)) continue;
    // G of the three phases against the answer's, both over the split phase's tangent plane.
    // The answer's other phase lies on that plane only as far as the answer converged: beside
    // the injection gas's merged pair (0.315 of water, its small phase 0.0024 of the feed, the
    // split 3e-12 RT a mole below the answer) the water lay some 6e-11 off it, and the three
    // phases weighed from 4e-12 below to 1.8e-11 above the plane, route by route.
    const std::span<double> plane(w.plane.data(), nn), lnphi(w.lnphi.data(), nn);
    if (!phasePlane(n, t, p, feed, split.x, plane)) continue;
    const double answer =
        other.amount / total * phaseAbovePlane(n, t, p, feed, other.x, plane, lnphi);
    const double below = aboveThePlane(n, t, p, feed, w.rows, beta, plane, lnphi) - answer;
    if (!(below < -kBelowAnswer)) continue;
    switch (reportConvergedThree(a, out, feed.first(nn), w.rows, beta, zf)) {
      case ThreePhaseGibbs::Reported:
        return NearPhaseSplit::Reported;
      case ThreePhaseGibbs::SecondLiquid:
        return NearPhaseSplit::SecondLiquid;
      case ThreePhaseGibbs::None:
        return NearPhaseSplit::Refuted;
    }
  }
  return NearPhaseSplit::None;
}

}  // namespace multiphase
