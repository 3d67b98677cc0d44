// FLWPH2: the search on the hydrocarbon-liquid fraction of the free-water flash at fixed
// K-values: a short history of evaluated points, ranked by |GF|, a bracketed step (ROOTBR)
// where the history brackets the root and a clamped secant where it does not.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/free_water_search.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::writef;
using services::FLTOL;
namespace fltol = services::fltol;

constexpr const char* kNewK = " - GET NEW KVALUES";

// One search: the arguments, the history length and the tolerance. Entries are 1-based as
// the caller's cells best1 and best2 count them.
class Search {
 public:
  explicit Search(FractionSearch& s)
      : s_(s),
        nh_(s.NHIST),
        tol_(FLTOL(fltol::kAbsent)),
        split_(s.split ? s.split : &flash::FLSCMP) {}

  void run();

 private:
  double& fl(std::int32_t e) { return s_.fl[index(e)]; }
  double& gf(std::int32_t e) { return s_.gf[index(e)]; }
  double& size(std::int32_t e) { return s_.size[index(e)]; }
  std::int32_t& sign(std::int32_t e) { return s_.signs[index(e)]; }
  std::int32_t& flag(std::int32_t e) { return s_.flags[index(e)]; }
  static std::size_t index(std::int32_t e) { return static_cast<std::size_t>(e - 1); }

  void note(const char* text, bool newK) const {
    if (s_.IDEBUG >= 2) writef(s_.IOUT, " %s%s", text, newK ? kNewK : "");
  }
  bool evaluate();
  bool overrides(double fln, double& v, bool& leave);
  void rankFirstTwo(double& v);
  enum class Ranked { Estimate, Chosen, Leave };
  Ranked rank(std::int32_t i, std::int32_t j, double& v);
  std::int32_t smallest(std::int32_t j, std::int32_t skip1, std::int32_t skip2,
                        std::int32_t wantSign);

  FractionSearch& s_;
  std::int32_t nh_;
  double tol_;
  FractionSplit split_;
};

// 1-2. One evaluation at FLIQHC and the normalisation of the fractions. False when the split
// gave a value that is not a finite number or no fraction at all.
bool Search::evaluate() {
  ++s_.NFW;
  s_.FTOTLQ = 0.0;
  s_.FWATER = 0.0;
  s_.FVAPOR = 0.0;
  split_(s_.NCOMP, s_.NC, s_.mode, s_.ZW, s_.FTOTLQ, s_.FLIQHC, s_.FWATER, s_.FVAPOR, s_.GF, s_.Z,
         s_.X, s_.Y, s_.XK);
  ++s_.NFLASW;
  if (s_.printLevel >= 2) {
    writef(s_.IOUT, " NFLASW%6d KRITIC=%3d KXNEW=%3d FL%14.6E FV%14.6E GF%14.6E", s_.NFLASW,
           s_.KRITIC, s_.KXNEW, s_.FLIQHC, s_.FVAPOR, s_.GF);
  }
  if (s_.IDEBUG >= 2) {
    writef(s_.IOUT, " %4d FL=%14.6E FW=%14.6E FV=%14.6E GF=%14.6E", s_.NFW, s_.FLIQHC, s_.FWATER,
           s_.FVAPOR, s_.GF);
  }
  if (!std::isfinite(s_.GF) || !std::isfinite(s_.FLIQHC) || !std::isfinite(s_.FWATER) ||
      !std::isfinite(s_.FVAPOR)) {
    return false;
  }
  if (s_.FVAPOR < s_.floor) s_.FVAPOR = 0.0;
  if (s_.FLIQHC < s_.floor) s_.FLIQHC = 0.0;
  if (s_.FWATER < s_.floor) s_.FWATER = 0.0;
  const double sum = s_.FVAPOR + s_.FLIQHC + s_.FWATER;
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  s_.FVAPOR /= sum;
  s_.FLIQHC /= sum;
  s_.FWATER /= sum;
  // The total liquid of the normalised split.
  s_.FTOTLQ = s_.FLIQHC + s_.FWATER;
  return true;
}

// 5-6. The moves that a failed K-value side or the pseudo-critical estimate force. True when
// one of them decided: then LEAVE says whether to leave (with the status set) and V is the
// next point otherwise.
bool Search::overrides(double fln, double& v, bool& leave) {
  leave = false;
  if (s_.kerr == 1) {
    if (std::abs(s_.FLMAX0 - fln) <= tol_) return false;
    note("VAPOR KCALC FAILED, SET FLIQHC=FLMAX", true);
    s_.newK = 1;
    v = s_.FLMAX0;
    return true;
  }
  if (s_.kerr == 2) {
    if (fln <= tol_) return false;
    note("LIQUID KCALC FAILED, SET FLIQHC=0.0", true);
    s_.newK = 1;
    v = 0.0;
    return true;
  }
  if (s_.kerr != 0 || s_.KRITIC == 1 || s_.IEOS == 2 || s_.ZW > FLTOL(fltol::kPseudoCriticalWater))
    return false;
  double unused = 0.0, pr = 0.0, prs = 0.0;
  flash::FLSPHC(1, s_.estimateDebug, s_.IOUT, s_.NCOMP, s_.Z, s_.T, s_.P, s_.windowLow,
                s_.windowHigh, unused, pr, prs);
  note("FLIQHC IS BASED ON TCMIX, PCMIX, PR AND PRS", true);
  const bool liquidLike = pr > prs;
  const bool there = liquidLike ? std::abs(s_.FLMAX0 - fln) <= tol_ : fln <= tol_;
  if (there) {
    s_.status = s_.KXNEW == 1 ? kSearchNewKEstimate : kSearchNewK;
    leave = true;
  } else {
    s_.newK = 1;
    v = liquidLike ? s_.FLMAX0 : 0.0;
  }
  return true;
}

// The entry among 1..J, other than SKIP1 and SKIP2, with the smallest |GF| (the lowest entry
// on ties) and, unless WANTSIGN is 0, the sign WANTSIGN; 0 when there is none.
std::int32_t Search::smallest(std::int32_t j, std::int32_t skip1, std::int32_t skip2,
                              std::int32_t wantSign) {
  std::int32_t found = 0;
  for (std::int32_t e = 1; e <= j; ++e) {
    if (e == skip1 || e == skip2 || (wantSign != 0 && sign(e) != wantSign)) continue;
    if (found == 0 || size(e) < size(found)) found = e;
  }
  return found;
}

// 10. The second iteration: rank the two points and step by ROOTBR between them.
void Search::rankFirstTwo(double& v) {
  const std::int32_t better = size(1) < size(2) ? 1 : 2;
  if (better == 2) {
    std::swap(fl(1), fl(2));
    std::swap(gf(1), gf(2));
    std::swap(size(1), size(2));
    std::swap(sign(1), sign(2));
  }
  flag(1) = 1;
  flag(2) = 2;
  flag(3) = 1;
  fl(3) = fl(1);
  gf(3) = gf(1);
  size(3) = size(1);
  sign(3) = sign(1);
  s_.best1 = 1;
  s_.best2 = 2;
  const std::int32_t lo = fl(1) < fl(2) ? 1 : 2;
  const std::int32_t hi = 3 - lo;
  double x1 = fl(lo), x2 = fl(1), x3 = fl(hi);
  double f1 = gf(lo), f2 = gf(1), f3 = gf(hi);
  services::ROOTBR(x1, x2, x3, f1, f2, f3);
  v = x2;
}

// 11. Iteration 3 and later: the best, second and third points, and the next estimate.
Search::Ranked Search::rank(std::int32_t i, std::int32_t j, double& v) {
  // 11.1 The best point.
  std::int32_t best = smallest(j, 0, 0, 0);
  // 11.2 The iteration limit.
  if (i >= s_.limit) {
    if (s_.IDEBUG >= 1) writef(s_.IOUT, " MAXIMUM ITERATIONS ON \"FLIQHC\"");
    if (s_.restarted == 0) {
      if (s_.IDEBUG >= 1) {
        writef(s_.IOUT, " START AGAIN WITH SAME KVALUES AND FLIQHC=%.4f", s_.restartValue);
      }
      s_.restarted = 1;
      s_.NFW = 0;
      v = s_.restartValue;
      return Ranked::Chosen;
    }
    if (best == j) {
      note("LAST POINT IS THE \"BEST\"", true);
      return Ranked::Leave;
    }
    note("USE \"BEST FLIQHC\"", false);
    s_.newK = 1;
    v = fl(best);
    return Ranked::Chosen;
  }
  // 11.3 The second point: across the root if the history allows.
  std::int32_t second = smallest(j, best, 0, -sign(best));
  const bool bracket = second != 0;
  if (!bracket) second = smallest(j, best, 0, sign(best));
  // 11.4 Narrow the bracket with the points inside it.
  if (bracket) {
    double lo = std::min(fl(best), fl(second)), hi = std::max(fl(best), fl(second));
    for (std::int32_t e = 1; e <= j; ++e) {
      if (e == best || e == second || !(fl(e) > lo && fl(e) < hi)) continue;
      (sign(e) == sign(best) ? best : second) = e;
      lo = std::min(fl(best), fl(second));
      hi = std::max(fl(best), fl(second));
    }
  }
  // 11.5-11.6 Nothing to step with, or nothing gained: new K-values at the best point.
  if (second == 0) {
    note("DID NOT FIND A \"SECOND BEST\" POINT - GET NEW KVALUES AT THE \"BEST\" POINT", false);
    s_.newK = 1;
    v = fl(best);
    return Ranked::Chosen;
  }
  if (best == s_.best1 && second == s_.best2) {
    note("SAME \"BEST\" POINTS - NO IMPROVEMENT WITH CURRENT FLIQHC - GET NEW KVALUES", false);
    s_.newK = 1;
    v = fl(best);
    return Ranked::Chosen;
  }
  // 11.7 The third point; the three move into entries 1, 2 and 3.
  const std::int32_t third = smallest(j, best, second, 0);
  const std::array<std::int32_t, 3> order{best, second, third};
  std::array<double, 3> f{}, g{}, a{};
  std::array<std::int32_t, 3> sg{};
  for (std::size_t k = 0; k < 3; ++k) {
    f[k] = fl(order[k]);
    g[k] = gf(order[k]);
    a[k] = size(order[k]);
    sg[k] = sign(order[k]);
  }
  for (std::int32_t e = 1; e <= 3; ++e) {
    const auto k = static_cast<std::size_t>(e - 1);
    fl(e) = f[k];
    gf(e) = g[k];
    size(e) = a[k];
    sign(e) = sg[k];
    flag(e) = e;
  }
  s_.best1 = 1;
  s_.best2 = 2;
  if (bracket) {
    // 11.8 ROOTBR through the three points in the order of FL.
    std::array<std::int32_t, 3> byFl{1, 2, 3};
    // An insertion sort, which keeps entries of equal FL in their order and needs no buffer.
    for (std::size_t m = 1; m < byFl.size(); ++m) {
      for (std::size_t q = m; q > 0 && fl(byFl[q]) < fl(byFl[q - 1]); --q) {
        std::swap(byFl[q], byFl[q - 1]);
      }
    }
    double x1 = fl(byFl[0]), x2 = fl(byFl[1]), x3 = fl(byFl[2]);
    double f1 = gf(byFl[0]), f2 = gf(byFl[1]), f3 = gf(byFl[2]);
    services::ROOTBR(x1, x2, x3, f1, f2, f3);
    v = x2;
    return Ranked::Estimate;
  }
  // 11.9 The secant through the best two, kept inside (0, FLMAX0).
  const double df = fl(1) - fl(2);
  double estimate = 0.0;
  if (df != 0.0) {
    const double slope = (gf(1) - gf(2)) / df;
    estimate = slope == 0.0 ? 1.0 : fl(1) - gf(1) / slope;
  }
  if (estimate <= 0.0) {
    estimate = i * 1e-5;
  } else if (estimate >= s_.FLMAX0) {
    estimate = (1.0 - i * 1e-5) * s_.FLMAX0;
  }
  v = estimate;
  return Ranked::Estimate;
}

void Search::run() {
  const std::int32_t guard = 2 * std::max(s_.limit, 3) + 8;  // evaluations of one call at most
  double v = s_.FLIQHC;
  for (std::int32_t evaluations = 0;; ++evaluations) {
    if (evaluations >= guard) {
      if (s_.IDEBUG >= 1) writef(s_.IOUT, " FLWPH2 - EVALUATION LIMIT%s", kNewK);
      return;
    }
    s_.FLIQHC = v;
    if (!evaluate()) {
      s_.status = kSearchNotFinite;
      if (s_.IDEBUG >= 1) writef(s_.IOUT, " FLWPH2 - SPLIT NOT FINITE OR NO FRACTIONS");
      return;
    }
    const double fln = s_.FLIQHC;
    // 3. A point chosen for new K-values has been evaluated.
    if (s_.newK == 1) return;
    // 4.
    const std::int32_t i = s_.NFW;
    const std::int32_t j = std::min(i, nh_);
    size(j) = std::abs(s_.GF);
    // 5-6.
    bool leave = false;
    if (overrides(fln, v, leave)) {
      if (leave) return;
      continue;
    }
    // 7. The tests on the point.
    if (std::abs(s_.GF) <= s_.gtol) {
      note("\"GFLSH\" HAS CONVERGED", true);
      return;
    }
    if (s_.GF > 0.0 && fln <= tol_) {
      note("POSITIVE \"GFLSH\", NO HC LIQUID", true);
      return;
    }
    if (s_.GF < 0.0 && s_.FVAPOR <= tol_) {
      note("NEGATIVE \"GFLSH\", NO VAPOR", true);
      return;
    }
    // 8. Record the point.
    fl(j) = fln;
    gf(j) = s_.GF;
    sign(j) = s_.GF < 0.0 ? -1 : 1;
    flag(j) = 0;
    // 9. The first point: the other end of the range next.
    if (i == 1) {
      v = sign(j) > 0 ? 0.0 : s_.FLMAX0;
      continue;
    }
    if (i == 2) {
      // 10.
      if (s_.pass == 1 && sign(1) == sign(2)) {
        note("GF(1) AND GF(2) HAVE THE SAME SIGN", true);
        return;
      }
      if (fl(1) == fl(2)) {
        note("FL(1) AND FL(2) ARE THE SAME", true);
        return;
      }
      rankFirstTwo(v);
    } else {
      const Ranked r = rank(i, j, v);
      if (r == Ranked::Leave) return;
      if (r == Ranked::Chosen) continue;
    }
    if (!std::isfinite(v)) {
      s_.status = kSearchNotFinite;
      if (s_.IDEBUG >= 1) writef(s_.IOUT, " FLWPH2 - ESTIMATE NOT FINITE");
      return;
    }
    // 12. The step test.
    const double d = fln != 0.0 ? (v - fln) / fln : v - fln;
    if (std::abs(d) <= tol_) {
      note("STEP SIZE IS TOO SMALL", true);
      return;
    }
  }
}

}  // namespace

void FLWPH2(FractionSearch& s) {
  const auto need = static_cast<std::size_t>(std::max(s.NHIST, 0));
  if (s.NHIST < 3 || s.signs.size() < need || s.flags.size() < need || s.fl.size() < need ||
      s.gf.size() < need || s.size.size() < need) {
    services::ABTRPT("FL", "FLWPH2", "FLWPH2", "HISTORY SHORTER THAN NHIST OR NHIST BELOW 3");
  }
  if (s.IDEBUG >= 2) {
    writef(s.IOUT, " ");
    writef(s.IOUT, " ENTERED FLWPH2 - KRITIC=%3d KXNEW=%3d", s.KRITIC, s.KXNEW);
  }
  s.status = kSearchNewK;
  s.windowLow = -0.15;
  s.windowHigh = 1.15;
  s.estimateDebug = s.IDEBUG - 1;
  Search(s).run();
  if (s.IDEBUG >= 2) writef(s.IOUT, " LEAVING FLWPH2");
}

}  // namespace multiphase
