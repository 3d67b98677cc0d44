// The three-phase answer named last (namedThreePhasesAlready, rememberNamedThreePhases).
#include "flash/multiphase/named_three_phases.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash_state.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"

namespace multiphase {

namespace {

// The words naming a three-phase answer reads (the state, the feed, the phases and their
// shares) and writes (the liquid, the K-values and the kept split's).
enum Row : std::size_t { kZ, kY, kX, kXK, kX1, kX2, kYV, kK1, kK2, kDcoef, kRows };
enum Scalar : std::size_t { kT, kP, kVapour, kLiquid, kTotalLiquid, kWater, kShare1, kShare2,
                            kScalars };

// The K-value method whose equation named the phases: its code, option and parameter block.
using MethodKey = std::array<std::int32_t, 3>;

MethodKey methodKey() {
  const methods::MethodEntry& k = methods::KMCTL.kvalue;
  return {k.code, k.option, k.blockAddress};
}

struct NamedAnswer {
  std::int32_t n = 0;  // 0: none kept
  MethodKey method{};
  std::array<double, kScalars> scalars{};
  std::array<std::array<double, kLda>, kRows> rows{};
};
NamedAnswer named;

std::array<double, kScalars> scalarsOf(const flash::IsothermalFlash& a) {
  return {a.state->T,      a.state->P,      a.state->FVAPOR, a.state->FLIQHC,
          a.state->FTOTLQ, a.state->FWATER, flash::MPFRC1(), flash::MPFRC2()};
}

// The rows of A over its N components, in Row order.
std::array<std::span<const double>, kRows> rowsOf(const flash::IsothermalFlash& a,
                                                  std::size_t n) {
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
  return {a.Z.first(n),      a.Y.first(n),      a.X.first(n),      a.XK.first(n),
          kept.FWX1.first(n), kept.FWX2.first(n), kept.FWYV.first(n), kept.FWK1.first(n),
          kept.FWK2.first(n), kept.DCOEF.first(n)};
}

}  // namespace

bool namedThreePhasesAlready(const flash::IsothermalFlash& a) {
  if (named.n < 1 || a.NCOMP != named.n || methodKey() != named.method ||
      scalarsOf(a) != named.scalars) {
    return false;
  }
  const auto n = static_cast<std::size_t>(named.n);
  const std::array<std::span<const double>, kRows> rows = rowsOf(a, n);
  for (std::size_t r = 0; r < kRows; ++r) {
    if (!std::equal(rows[r].begin(), rows[r].end(), named.rows[r].begin())) return false;
  }
  return true;
}

void rememberNamedThreePhases(const flash::IsothermalFlash& a) {
  named.n = 0;
  if (a.NCOMP < 1 || a.NCOMP > static_cast<std::int32_t>(kLda)) return;
  const auto n = static_cast<std::size_t>(a.NCOMP);
  const std::array<std::span<const double>, kRows> rows = rowsOf(a, n);
  for (std::size_t r = 0; r < kRows; ++r) {
    std::copy(rows[r].begin(), rows[r].end(), named.rows[r].begin());
  }
  named.scalars = scalarsOf(a);
  named.method = methodKey();
  named.n = a.NCOMP;
}

// Cleared in place: the rows are too large for a cleared copy on the stack.
void kept_values::namedThreePhases() {
  named.n = 0;
  named.method.fill(0);
  named.scalars.fill(0.0);
  for (auto& row : named.rows) row.fill(0.0);
}

}  // namespace multiphase
