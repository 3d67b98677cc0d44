// The cubic equation of state of the stability test: component parameters (STEOSP), the
// quadratic mixing (STEOSD), the two evaluators STEOSL and STEOSV and the test's own cache
// of the temperature terms.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/flash.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/modelled_sets.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/pure.hpp"

namespace multiphase {

namespace {

using methods::LDSTAT;
using storage::CORSTO;
namespace cb = pure::cubicblock;

constexpr std::int32_t kAlphaRows = 3;
constexpr std::int32_t kCacheOn = 2;
constexpr std::int32_t kActivityOption = 4;
constexpr std::int32_t kLiquidLiquidLevel = 2;
constexpr std::int32_t kLiquidLiquidSlot = 2;

// STBEOS: the temperature terms and the mixture of the last evaluation, with the test's own
// cache record. The block words the terms were formed from are kept, so that a block that
// changed (another set, a written word) is never served from the cache.
struct StabilityTerms {
  std::array<double, kLda> sqrta{}, a{}, b{}, d{};
  std::array<double, kPairs> m{};
  ComponentMatrix aij;
  double amix = 0.0, bmix = 0.0;
  bool valid = false;
  double t = 0.0;
  std::int32_t level = 0;  // the highest level formed: at the composition level AIJ is held
  std::int32_t code = 0, nc = 0;
  std::vector<double> block;  // the block's words the terms came from
  std::vector<double> scratch;
  // Where BLOCK last equalled the block area's words: the vouching scope (0: none), the block
  // loads counted then and the sector's start.
  std::int64_t heldIn = 0, heldLoads = 0;
  std::int32_t heldSector = 0;

  // Everything as constructed, cleared in place (a cleared copy would not fit the stack):
  // the component and pair terms of the N components evaluated since the last clear, which
  // are all that was written.
  void clear(std::size_t n) {
    for (std::array<double, kLda>* v : {&sqrta, &a, &b, &d}) v->fill(0.0);
    std::fill_n(m.begin(), std::min(n * (n - std::min<std::size_t>(n, 1)) / 2, kPairs), 0.0);
    aij.clearLeading(n);
    amix = bmix = t = 0.0;
    valid = false;
    level = code = nc = 0;
    block = {};
    scratch = {};
    heldIn = heldLoads = 0;
    heldSector = 0;
  }
};
StabilityTerms STBEOS;

// The scopes of HeldBlockVouched: how many are alive, and the number of the outermost.
struct VouchingScopes {
  std::int32_t depth = 0;
  std::int64_t serial = 0;
};
VouchingScopes blockVouching;
}  // namespace

HeldBlockVouched::HeldBlockVouched() {
  if (blockVouching.depth++ == 0) ++blockVouching.serial;
}
HeldBlockVouched::~HeldBlockVouched() { --blockVouching.depth; }

void kept_values::stabilityEos() {
  STBEOS.clear(componentsEvaluated());
  blockVouching.serial = 0;  // no scope is alive across an open
  STBFUG.lnphi.fill(0.0);
  STBFUG.m.clearLeading(componentsEvaluated());
  THMISC = {};
}

namespace {

// Level of an option word: hundreds digit 1 gives the composition derivatives.
std::int32_t levelOf(std::int32_t option) {
  return (option / 100) % 10 == 1 ? kCompositionLevel : kValuesLevel;
}

// Reals of the first sector the code reads: the head, the component words and the three
// pair-coefficient runs (NP words for 101, 102, 108 and 124, 2 NP for every other code).
std::size_t runWidth(std::int32_t code, std::size_t np) {
  return cb::groups(code) == 3 ? np : 2 * np;
}

[[noreturn]] void tooShort(std::string_view routine, std::size_t need, std::int32_t have) {
  services::ERRITM("NEEDED", static_cast<std::int32_t>(need));
  services::ERRITM("HAVE", have);
  services::ABTDMG("KC", routine, routine, "PARAMETER BLOCK TOO SHORT");
}

// AIJ (out) = sqrt(a_i a_j) m_ij of the first NN components (m_ii = 1; M packed as STEOSD
// reads it); one component's own a where NN is 1.
void pairMatrix(std::span<const double> sqrta, std::span<const double> m, std::size_t nn,
                ComponentMatrix& aij) {
  if (nn == 1) {
    aij(0, 0) = sqrta[0] * sqrta[0];
    return;
  }
  std::size_t k = 0;
  for (std::size_t j = 0; j < nn; ++j) aij(j, j) = sqrta[j] * sqrta[j];
  for (std::size_t j = 1; j < nn; ++j) {
    for (std::size_t i = 0; i < j; ++i, ++k) {
      const double v = sqrta[i] * sqrta[j] * m[k];
      aij(i, j) = v;
      aij(j, i) = v;
    }
  }
}

// The terms at T from the held block, from the cache when it serves.
void formTerms(std::int32_t code, std::int32_t n, double t, std::int32_t level,
               std::string_view routine) {
  noteComponentsEvaluated(n);
  const std::size_t nn = stabilityCount(n);
  const std::size_t np = n > 1 ? nn * (nn - 1) / 2 : 1;
  const std::size_t width = runWidth(code, np);
  const auto pairStart = static_cast<std::size_t>(cb::pairs(n) - 1);
  const std::size_t words = pairStart + 3 * width;
  if (LDSTAT.realLength1 < 0 || static_cast<std::size_t>(LDSTAT.realLength1) < words) {
    tooShort(routine, words, LDSTAT.realLength1);
  }
  const std::int32_t cache = cb::cacheWords(code, n, LDSTAT.integerLength1);
  if (cache < n + 1 || cache + 2 > LDSTAT.integerLength1) {
    tooShort(routine, nn + 3, LDSTAT.integerLength1);
  }
  const bool caching = CORSTO[LDSTAT.integerSector1 + cache] == kCacheOn;
  const storage::RealView view =
      CORSTO.reals(LDSTAT.realSector1 + 1, static_cast<std::int32_t>(words));
  StabilityTerms& s = STBEOS;
  const std::int64_t loads = pure::methodBlockLoads();
  const bool vouched = blockVouching.depth > 0 && s.heldIn == blockVouching.serial &&
                       s.heldLoads == loads && s.heldSector == LDSTAT.realSector1;
  const bool hit = caching && s.valid && s.code == code && s.nc == n &&
                   s.block.size() == words && (s.t == t || services::RELCMP(s.t, t) == 0) &&
                   (vouched || view.holdsExactly(s.block));
  // From here on BLOCK holds the words (compared equal above, or copied below).
  s.heldIn = blockVouching.depth > 0 ? blockVouching.serial : 0;
  s.heldLoads = loads;
  s.heldSector = LDSTAT.realSector1;
  if (caching && !hit) {
    s.valid = true;
    s.t = t;
  } else if (!caching) {
    s.valid = false;
  }
  if (hit) {
    // The terms serve every level; the pair matrix is formed once, by the first evaluation
    // at the composition level.
    if (level >= kCompositionLevel && s.level < kCompositionLevel) {
      pairMatrix(s.sqrta, s.m, nn, s.aij);
      s.level = level;
    }
    return;
  }

  ++THMISC.termEvaluations;
  if (s.block.size() != words) s.block.resize(words);
  view.copyTo(s.block);
  s.code = code;
  s.nc = n;
  const std::span<const double> blk(s.block);
  const auto at = [](std::int32_t word) { return static_cast<std::size_t>(word - 1); };
  STEOSP(blk.subspan(at(cb::sqrtAc(n)), nn), blk.subspan(at(cb::alpha(n)), 3 * nn),
         CORSTO.words(LDSTAT.integerSector1 + 1, n), n, t,
         blk.subspan(at(cb::criticalTemperature(n)), nn), std::span<double>(s.sqrta.data(), nn),
         std::span<double>(s.a.data(), nn));
  const std::span<const double> cov = blk.subspan(at(cb::covolume(n)), nn);
  std::copy(cov.begin(), cov.end(), s.b.begin());
  // Pair multipliers m = 1 - k, k = A + B/T + C/T^2 from the first NP words of each run.
  if (n > 1) {
    for (std::size_t q = 0; q < np; ++q) {
      const double k = blk[pairStart + q] + blk[pairStart + width + q] / t +
                       blk[pairStart + 2 * width + q] / (t * t);
      s.m[q] = 1.0 - k;
    }
  }
  s.level = level;
  if (level >= kCompositionLevel) pairMatrix(s.sqrta, s.m, nn, s.aij);
}

// The mixture at X with the terms of method CODE at T: a, b and d into STBEOS (with the pair
// terms at the composition level); returns the equation's two constants.
std::pair<double, double> mixAt(std::int32_t code, std::int32_t n, std::span<const double> x,
                                double t, std::int32_t level, std::string_view routine) {
  formTerms(code, n, t, level, routine);
  StabilityTerms& s = STBEOS;
  const std::size_t nn = stabilityCount(n);
  // The pair matrix depends on T alone: formTerms holds it beside the terms.
  STEOSD(std::span<const double>(s.sqrta.data(), nn), std::span<const double>(s.b.data(), nn), s.m,
         kValuesLevel, n, x, s.amix, std::span<double>(s.d.data(), nn), s.bmix, s.aij);
  return {s.block[static_cast<std::size_t>(cb::kU1 - 1)],
          s.block[static_cast<std::size_t>(cb::kU2 - 1)]};
}

// One evaluation at the root SELECTOR with the method code and slot of the K-value entry.
void evaluate(std::int32_t slot, std::int32_t code, std::int32_t n, std::span<const double> x,
              std::span<double> lnphi, double t, double p, double& z, std::int32_t option,
              std::int32_t addlnp, std::int32_t selector, std::string_view routine) {
  const std::int32_t level = levelOf(option);
  pure::MDLODC(slot);
  const auto [s1, s2] = mixAt(code, n, x, t, level, routine);
  const StabilityTerms& s = STBEOS;
  const std::size_t nn = stabilityCount(n);
  STZROT(s.amix, s.bmix, std::span<const double>(s.b.data(), nn),
         std::span<const double>(s.d.data(), nn), s.aij, s1, s2, t, p, selector, level, n, z,
         lnphi);
  if (addlnp == 1) {
    const double lnp = std::log(p);
    for (std::size_t i = 0; i < nn; ++i) lnphi[i] += lnp;
  }
}

// Both roots of one evaluation of the first slot (see eosBothRoots).
// SINGLE (when given): set where the mixture has one real root, which is then not searched.
void evaluateBoth(std::int32_t code, std::int32_t n, std::span<const double> x,
                  std::span<double> lnphiV, std::span<double> lnphiL, double t, double p,
                  std::int32_t option, BothRoots& out, bool* single = nullptr) {
  const std::int32_t level = levelOf(option);
  pure::MDLODC(1);
  const auto [s1, s2] = mixAt(code, n, x, t, level, "STEOSV");
  const StabilityTerms& s = STBEOS;
  const std::size_t nn = stabilityCount(n);
  if (single != nullptr) {
    *single = cubicOneRoot(s.amix, s.bmix, s1, s2, t, p);
    if (*single) return;
  }
  cubicBothRoots(s.amix, s.bmix, std::span<const double>(s.b.data(), nn),
                 std::span<const double>(s.d.data(), nn), s.aij, s1, s2, t, p, level, n, x, lnphiV,
                 lnphiL, out);
}

// T_i = S_i + m(1,i) S_1 + ... + m(i-1,i) S_(i-1) (the pairs with the earlier components, in
// that order), then + m(i,i+1) S_(i+1) + ... + m(i,n) S_n (those with the later ones, in turn):
// the pair multipliers M column by column, column j from word j (j - 1) / 2. Four columns at a
// time over one read of their words: their four sums are chains of additions side by side, and
// each earlier component's T gathers the four columns' terms in column order.
void pairSums(std::span<const double> m, std::size_t nn, const std::array<double, kLda>& s,
              std::array<double, kLda>& t) {
  const auto first = [](std::size_t j) { return j * (j - 1) / 2; };
  std::size_t j = 0;
  for (; j + 4 <= nn; j += 4) {
    const double* m0 = m.data() + (j == 0 ? 0 : first(j));  // no word when j is 0
    const double* m1 = m.data() + first(j + 1);
    const double* m2 = m.data() + first(j + 2);
    const double* m3 = m.data() + first(j + 3);
    const double s0 = s[j], s1 = s[j + 1], s2 = s[j + 2], s3 = s[j + 3];
    double c0 = s0, c1 = s1, c2 = s2, c3 = s3;
    for (std::size_t i = 0; i < j; ++i) {
      const double si = s[i];
      c0 += m0[i] * si;
      c1 += m1[i] * si;
      c2 += m2[i] * si;
      c3 += m3[i] * si;
      double ti = t[i];
      ti += m0[i] * s0;
      ti += m1[i] * s1;
      ti += m2[i] * s2;
      ti += m3[i] * s3;
      t[i] = ti;
    }
    // The four columns among themselves.
    c1 += m1[j] * s0;
    c2 += m2[j] * s0;
    c2 += m2[j + 1] * s1;
    c3 += m3[j] * s0;
    c3 += m3[j + 1] * s1;
    c3 += m3[j + 2] * s2;
    t[j] = ((c0 + m1[j] * s1) + m2[j] * s2) + m3[j] * s3;
    t[j + 1] = (c1 + m2[j + 1] * s2) + m3[j + 1] * s3;
    t[j + 2] = c2 + m3[j + 2] * s3;
    t[j + 3] = c3;
  }
  for (; j < nn; ++j) {
    const double* mj = m.data() + first(j);
    const double sj = s[j];
    double c = sj;
    for (std::size_t i = 0; i < j; ++i) {
      c += mj[i] * s[i];
      t[i] += mj[i] * sj;
    }
    t[j] = c;
  }
}

}  // namespace

void forgetStabilityTerms() { STBEOS.valid = false; }

void STEOSP(std::span<const double> sqrtac, std::span<const double> h,
            std::span<const std::int32_t> forms, std::int32_t n, double t,
            std::span<const double> tc, std::span<double> sqrta, std::span<double> a) {
  const std::size_t nn = stabilityCount(n);
  std::array<double, kLda> at{}, att{};
  pure::EOSTWU(sqrtac, h, forms, kValuesLevel, kAlphaRows, n, t, tc, sqrta.first(nn), a.first(nn),
               std::span<double>(at.data(), nn), std::span<double>(att.data(), nn));
}

void STEOSD(std::span<const double> sqrta, std::span<const double> bi, std::span<const double> m,
            std::int32_t level, std::int32_t n, std::span<const double> x, double& a,
            std::span<double> d, double& b, ComponentMatrix& aij) {
  const std::size_t nn = stabilityCount(n);
  if (nn == 1) {
    a = sqrta[0] * sqrta[0];
    b = bi[0];
    d[0] = a;
    if (level >= kCompositionLevel) aij(0, 0) = a;
    return;
  }
  std::array<double, kLda> s, tt;
  for (std::size_t i = 0; i < nn; ++i) s[i] = sqrta[i] * x[i];
  // t_i = s_i + the pairs' terms of i, each in the order of the pairs (1,2), (1,3), (2,3) ...
  pairSums(m, nn, s, tt);
  // The sums in registers (A and B may alias nothing, but the compiler cannot tell).
  double sa = 0.0, sb = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    sa += s[i] * tt[i];
    sb += x[i] * bi[i];
  }
  a = sa;
  b = sb;
  for (std::size_t i = 0; i < nn; ++i) d[i] = 2.0 * sqrta[i] * tt[i] - sa;
  if (level < kCompositionLevel) return;
  pairMatrix(sqrta, m, nn, aij);
}

void STEOSL(std::int32_t n, std::span<const double> x, std::span<double> lnphi, double t, double p,
            double& z, std::int32_t option, std::int32_t addlnp, std::int32_t& status) {
  status = 0;
  methods::KValueMethods& k = methods::KMCTL;
  std::int32_t slot = k.kvalue.slot, code = k.kvalue.code;
  if (k.levelWord == kLiquidLiquidLevel) {
    slot = kLiquidLiquidSlot;
    code = methods::MSPTRS.classes(kLiquidLiquidSlot).code;
  }
  if (k.kvalue.option == kActivityOption) {
    status = 1;
    return;
  }
  const std::int32_t savedCode = k.kvalue.code, savedSlot = k.kvalue.slot;
  k.kvalue.code = code;
  k.kvalue.slot = slot;
  evaluate(slot, code, n, x, lnphi, t, p, z, option, addlnp, kLiquidRoot, "STEOSL");
  k.kvalue.code = savedCode;
  k.kvalue.slot = savedSlot;
}

void STEOSV(std::int32_t n, std::span<const double> x, std::span<double> lnphi, double t, double p,
            double& z, std::int32_t option, std::int32_t addlnp, std::int32_t& status) {
  status = 0;
  const methods::KValueMethods& k = methods::KMCTL;
  evaluate(1, k.kvalue.code, n, x, lnphi, t, p, z, option, addlnp, kVapourRoot, "STEOSV");
}

bool eosBothRoots(std::int32_t n, std::span<const double> x, std::span<double> lnphiV,
                  std::span<double> lnphiL, double t, double p, std::int32_t option,
                  BothRoots& out) {
  const methods::KValueMethods& k = methods::KMCTL;
  if (k.levelWord == kLiquidLiquidLevel || k.kvalue.slot != 1 ||
      k.kvalue.option == kActivityOption) {
    return false;
  }
  evaluateBoth(k.kvalue.code, n, x, lnphiV, lnphiL, t, p, option, out);
  return true;
}

bool eosDistinctRoots(std::int32_t n, std::span<const double> x, std::span<double> lnphiV,
                      std::span<double> lnphiL, double t, double p, BothRoots& out, bool& single) {
  const methods::KValueMethods& k = methods::KMCTL;
  if (k.levelWord == kLiquidLiquidLevel || k.kvalue.slot != 1 ||
      k.kvalue.option == kActivityOption) {
    return false;
  }
  evaluateBoth(k.kvalue.code, n, x, lnphiV, lnphiL, t, p, 0, out, &single);
  return true;
}

namespace {

// V/b at the critical point of a cubic whose attraction term is a / ((V - s1 b)(V - s2 b)):
// with q(v) = (v - s1)(v - s2), the root above 1 of q'^2 (v - 1) - q (v - 1) - q' q = 0, where
// the first and second derivatives of P in V vanish together (3 for van der Waals). Not a
// number where the bracket holds no root.
double criticalReducedVolume(double s1, double s2) {
  const auto f = [s1, s2](double v) {
    const double q = (v - s1) * (v - s2), dq = 2.0 * v - s1 - s2;
    return dq * dq * (v - 1.0) - q * (v - 1.0) - dq * q;
  };
  double lo = 1.0, hi = 100.0;
  if (!(f(lo) < 0.0) || !(f(hi) > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  for (int step = 0; step < 100 && hi - lo > 1e-12 * hi; ++step) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) < 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

bool eosAboveCriticalVolume(std::int32_t n, std::span<const double> x, double t, double p,
                            bool& above) {
  double ratio = 0.0;
  if (!eosVolumeOverCritical(n, x, t, p, ratio)) return false;
  above = ratio > 1.0;
  return true;
}

bool eosVolumeOverCritical(std::int32_t n, std::span<const double> x, double t, double p,
                           double& ratio) {
  const methods::KValueMethods& k = methods::KMCTL;
  if (k.kvalue.option == kActivityOption || !(t > 0.0) || !(p > 0.0)) return false;
  pure::MDLODC(1);
  const auto [s1, s2] = mixAt(k.kvalue.code, n, x, t, 0, "STEOSV");
  const StabilityTerms& s = STBEOS;
  if (!cubicSingleRoot(s.amix, s.bmix, s1, s2, t, p)) return false;
  std::array<double, kLda> lnphi;
  double z = 0.0;
  evaluate(1, k.kvalue.code, n, x, std::span<double>(lnphi.data(), stabilityCount(n)), t, p, z, 0,
           0, kVapourRoot, "STEOSV");
  const double bb = STBEOS.bmix * p / (services::kGasConstant * t);
  const double vc = criticalReducedVolume(s1, s2);
  if (!(bb > 0.0) || !std::isfinite(z) || !std::isfinite(vc)) return false;
  ratio = z / bb / vc;
  return true;
}

// The level of the liquid-liquid K-values in a method set.
constexpr std::int32_t kCheckLiquidLiquidLevel = 2;

// Whether the current method set is this equation (modelled_sets.hpp): the answer check's and
// the Gibbs flash's question before they evaluate it.
bool gibbsFlashAccepts(std::int32_t code, std::int32_t option) {
  if (option == 4) return false;
  switch (code) {
    case 101:
    case 102:
    case 108:
    case 111:
    case 114:
    case 116:
    case 117:
    case 121:
    case 122:
    case 124:
    case 502:
    case 503:
    case 510:
    case 511:
    case 512:
      return true;
    default:
      return false;
  }
}

bool answerCheckServes() {
  // K-values from a routine put in the library's place are not the test's equation.
  if (!flash::ownKValueRoutine() || !ownPairKValueRoutine()) return false;
  return answerCheckModelsMethods();
}

bool answerCheckModelsMethods() {
  const methods::KValueMethods& km = methods::KMCTL;
  return gibbsFlashAccepts(km.kvalue.code, km.kvalue.option) &&
         (km.levelWord != kCheckLiquidLiquidLevel ||
          gibbsFlashAccepts(methods::MSPTRS.classes(kCheckLiquidLiquidLevel).code,
                            km.kvalue.option));
}

namespace {

// The relative step of the temperature in the central difference of the attraction term.
constexpr double kIdentificationStep = 1.0e-4;

}  // namespace

bool eosPhaseIdentification(std::int32_t n, std::span<const double> x, double t, double p,
                            double& pi, bool* above) {
  const methods::KValueMethods& k = methods::KMCTL;
  if (k.kvalue.option == kActivityOption || !(t > 0.0) || !(p > 0.0)) return false;
  pure::MDLODC(1);
  const double h = kIdentificationStep * t;
  mixAt(k.kvalue.code, n, x, t - h, 0, "STEOSV");
  const double aBelow = STBEOS.amix;
  mixAt(k.kvalue.code, n, x, t + h, 0, "STEOSV");
  const double aAbove = STBEOS.amix;
  const auto [s1, s2] = mixAt(k.kvalue.code, n, x, t, 0, "STEOSV");
  const double a = STBEOS.amix, b = STBEOS.bmix, at = (aAbove - aBelow) / (2.0 * h);
  if (!cubicSingleRoot(a, b, s1, s2, t, p)) return false;
  std::array<double, kLda> lnphi;
  double z = 0.0;
  evaluate(1, k.kvalue.code, n, x, std::span<double>(lnphi.data(), stabilityCount(n)), t, p, z, 0,
           0, kVapourRoot, "STEOSV");
  // P = RT/(V - b) - a/D with D = (V - s1 b)(V - s2 b), D' = dD/dV, D'' = 2.
  const double r = services::kGasConstant, v = z * r * t / p;
  const double d = (v - s1 * b) * (v - s2 * b), dd = 2.0 * v - (s1 + s2) * b, vb = v - b;
  const double pT = r / vb - at / d;
  const double pV = -r * t / (vb * vb) + a * dd / (d * d);
  const double pVV = 2.0 * r * t / (vb * vb * vb) + a * (2.0 * d - 2.0 * dd * dd) / (d * d * d);
  const double pVT = -r / (vb * vb) + at * dd / (d * d);
  const double value = v * (pVT / pT - pVV / pV);
  if (!(vb > 0.0) || !std::isfinite(value)) return false;
  if (above != nullptr) {
    const double vc = criticalReducedVolume(s1, s2);
    if (!std::isfinite(vc)) return false;
    *above = v > vc * b;
  }
  pi = value;
  return true;
}

}  // namespace multiphase
