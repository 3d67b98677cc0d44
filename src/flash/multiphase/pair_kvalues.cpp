// The pair K-value seam of the three-phase flashes.
#include "flash/multiphase/pair_kvalues.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/kept_resets.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace multiphase {
namespace {

// The routine behind pairKValues, replaced for a while by ScopedPairKValueRoutine.
PairKValueRoutine current = &equilibrium::KCPAIR;
std::int64_t calls = 0;
}  // namespace

// Clears the call count only; a substituted routine stays in place.
void kept_values::pairKValues() { calls = 0; }

namespace {

// The flash work array that holds ln phi of the liquid of the last K-value call.
constexpr std::size_t kLiquidLnPhiArray = 9;

}  // namespace

// Only the routine's last output, ifugst, reaches the caller; ierr and the two values zv and zl
// are dropped.
std::int32_t pairKValues(std::int32_t ncomp, std::span<const double> y, std::span<const double> x,
                         std::span<double> k, double t, double p, std::int32_t kphase,
                         std::span<std::int32_t> flags, std::int32_t klle) {
  ++calls;
  double zv = 0.0, zl = 0.0;
  std::int32_t ierr = 0, ifugst = 0;
  current(ncomp, ncomp, y, x, k, t, p, zv, zl, kphase, 0, 1, ierr, 1.0, 1.0, flags, klle, ifugst);
  return ifugst;
}

std::int64_t pairKValueCalls() { return calls; }

// Turns the stored ln phi into phi. If the work array is shorter than G, all of G becomes 1.0,
// with no partial copy.
void liquidTerms(std::span<double> g) {
  const std::int32_t size = problem::FWPART.realSize(kLiquidLnPhiArray);
  if (size < static_cast<std::int32_t>(g.size()) || size <= 0) {
    std::fill(g.begin(), g.end(), 1.0);
    return;
  }
  const std::int32_t offset = problem::FWPART.realOffset(kLiquidLnPhiArray);
  const storage::RealView v =
      storage::CORSTO.reals(offset + 1, static_cast<std::int32_t>(g.size()));
  for (std::size_t i = 0; i < g.size(); ++i) {
    // The clamp keeps the result finite and above zero: exp(700) is about 1e304, while exp(710)
    // would overflow a double.
    g[i] = std::exp(std::clamp(v[i], -700.0, 700.0));
  }
}

bool ownPairKValueRoutine() { return current == &equilibrium::KCPAIR; }

// A substituted routine gives no promise about the stored liquid, so only KCPAIR can qualify. The
// option here must stay equal to the one pairKValues passes.
bool pairLiquidReusable() {
  constexpr std::int32_t kKOption = 1;  // the K option word pairKValues passes
  return ownPairKValueRoutine() && equilibrium::pairKeepsLiquidExactly(kKOption);
}

// Copies the logarithms themselves, unlike liquidTerms. On false, LNPHI is left untouched.
bool takeLiquidLnPhi(std::span<double> lnphi) {
  const std::int32_t size = problem::FWPART.realSize(kLiquidLnPhiArray);
  if (lnphi.empty() || size < static_cast<std::int32_t>(lnphi.size())) return false;
  const std::int32_t offset = problem::FWPART.realOffset(kLiquidLnPhiArray);
  storage::CORSTO.reals(offset + 1, static_cast<std::int32_t>(lnphi.size())).copyTo(lnphi);
  return true;
}

// The length is not tested here: the array must already hold at least that many values, as it does
// after a successful takeLiquidLnPhi of the same size.
void putLiquidLnPhi(std::span<const double> lnphi) {
  const std::int32_t offset = problem::FWPART.realOffset(kLiquidLnPhiArray);
  storage::CORSTO.reals(offset + 1, static_cast<std::int32_t>(lnphi.size())).assign(lnphi);
}

// Each object remembers the routine it displaced, so nested scopes work as long as they end in
// reverse order.
ScopedPairKValueRoutine::ScopedPairKValueRoutine(PairKValueRoutine routine) : previous_(current) {
  current = routine;
}
ScopedPairKValueRoutine::~ScopedPairKValueRoutine() { current = previous_; }

}  // namespace multiphase
