// The split of a free-water answer's water-free vapour and liquid at given dry shares: ln K' on
// the model's basis, and the split converged on it by Newton steps and substitution.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "flash/multiphase/stability.hpp"

namespace multiphase {

// The water-free phases of the split and their ln K' = ln y'_i - ln x'_i at equal fugacity,
// for the first N components (zero until written); the rest of each array is never read, and
// clearing it would cost every call some 10 kB of stores whatever its N. KV holds the K-values
// of a substitution step, or the Newton steps' scales; V, L and STEP the Newton steps' amounts
// of the dry phases (per mole of dry feed) and their step, by the places PRESENT lists, X0 and
// Y0 the answer's own phases they started from.
struct FreeWaterSplitWork {
  explicit FreeWaterSplitWork(std::size_t n) {
    for (auto* a : {&feed, &x, &y, &lnk, &lnphiV, &lnphiL, &kv, &v, &l, &step, &x0, &y0}) {
      std::fill_n(a->begin(), n, 0.0);
    }
  }
  std::array<double, kLda> feed, x, y, lnk, lnphiV, lnphiL, kv, v, l, step, x0, y0;
  std::array<std::size_t, kLda> present;
};

// ln K'_i of the phases in W (ln phi of the liquid at P and of the vapour at P SV, each
// diluted by its dry share SL, SV) and the largest |ln y'_i - ln x'_i - ln K'_i| over the
// hydrocarbons both hold into SPREAD; false where a phase cannot be evaluated. DERIVATIVES:
// each phase's composition derivatives of ln phi too, the vapour's in STBPHS.vapour.m and the
// liquid's in STBPHS.liquid.m (the stability test's scratch, free between its calls).
bool freeWaterLnK(std::int32_t n, std::size_t w, double t, double p, double sv, double sl,
                  FreeWaterSplitWork& k, double& spread, bool derivatives = false);

// The split in K converged at the dry shares SV, SL: Newton steps first, where they stall
// substitution from the split they reached, BETA and SPREAD as they end; where that ends short,
// both again from the start, the Newton steps standing where they lower the Gibbs energy too
// (near the closing of the hydrocarbons' pair the spread of ln f need not fall along a step
// that goes the right way, and the substitution creeps).
// Converged: SPREAD within TARGET (or the K-values split no feed, K then holding the feed as its
// one phase, BETA 0 or 1); Short: the steps ran out above TARGET; Failed: a phase cannot be
// evaluated, or the split ends at no fraction. Collapsed, only where CLOSESTONCOLLAPSE: the
// substitution's own splits ended at K-values that split no feed, K then holding the split of
// its steps whose ln f lay closest and BETA its share, for the caller to go on from (at shares
// SV, SL that follow that split) rather than answer the feed as one phase. Near the fold of a
// split the substitution passes by the split of the shares the split itself gives, and at the
// shares of a start far off it finds none.
enum class SharesConvergence { Converged, Short, Failed, Collapsed };
SharesConvergence convergeAtShares(std::int32_t n, std::size_t w, double t, double p, double sv,
                                   double sl, FreeWaterSplitWork& k, double target, double& beta,
                                   double& spread, bool closestOnCollapse = false);

// Whether phase A, rather than phase B (mole fractions of N components at T K and P kPa), is
// the vapour of a free-water answer's pair of hydrocarbon phases; none where either cannot be
// evaluated. The phases' identity (identifyPhase) decides where it tells them apart, as every
// split of the multiphase flashes is labelled. Where it calls both the same (two liquids, each
// on the liquid root of its three, or two dense gases) the model still holds one vapour and one
// liquid, and the lighter by mass, molecular weight over compressibility factor at the same T
// and P, is the vapour: by the compressibility factor alone, methane / n-decane / water at
// 200-240 K and 10,000-20,000 kPa put the decane-richer phase (Z 0.73, 522 kg/m3) in the
// vapour's words beside a methane-rich liquid (Z 0.63, 281 kg/m3).
std::optional<bool> vapourOfFreeWaterPair(std::int32_t n, double t, double p,
                                          std::span<const double> a, std::span<const double> b);

}  // namespace multiphase
