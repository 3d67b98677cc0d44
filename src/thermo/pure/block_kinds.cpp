// Whether a parameter block is of the kind its method reads: the head of a cubic equation's
// block, the corresponding-states block, the method-110 block and the Rackett and COSTALD
// columns.
#include "thermo/pure/block_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "thermo/pure/bwr_eos.hpp"
#include "thermo/pure/corresponding_states.hpp"
#include "thermo/pure/eos_internal.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace pure {
namespace {

namespace fr = fluidrange;

bool kindWithin(double v, double least, double most) {
  return std::isfinite(v) && v >= least && v <= most;
}

bool heldCriticalTemperature(double v) {
  return kindWithin(v, fr::kLeastCriticalTemperature, fr::kMostCriticalTemperature);
}

bool heldCriticalPressure(double v) {
  return kindWithin(v, fr::kLeastCriticalPressure, fr::kMostCriticalPressure);
}

bool heldAcentricFactor(double v) {
  return kindWithin(v, fr::kLeastAcentricFactor, fr::kMostAcentricFactor);
}

// A method parameter a component may lack: 0, or a value in LEAST..MOST.
bool kindZeroOr(double v, double least, double most) {
  return v == 0.0 || kindWithin(v, least, most);
}

// The column COLUMN (1-based) of NC values in BLOCK, from word FIRST (0-based) on.
std::span<const double> kindColumn(std::span<const double> block, std::size_t first, std::size_t n,
                                   std::size_t column) {
  return block.subspan(first + (column - 1) * n, n);
}

template <typename Rule>
bool kindEvery(std::span<const double> values, Rule rule) {
  return std::all_of(values.begin(), values.end(), rule);
}

// The place of beta and gamma among a fluid's twelve constants (b1-b4, c1-c4, d1, d2, beta,
// gamma), 0-based.
constexpr std::size_t kCsBetaWord = 10;
constexpr std::size_t kCsGammaWord = 11;

// The places of a method-110 component's covolumes B0 and b and its attraction a, 0-based
// among B0, A0, C0, D0, E0, b, a, d, alpha, c, gamma. Each is above 0 for every fluid (the
// generalized correlation's A0, C0 and gamma change sign for the lightest or heaviest).
constexpr std::size_t kBwrB0 = 0, kBwrSmallB = 5, kBwrSmallA = 6;
// a/(R b) is a temperature of the fluid's (about 0.5 to 1.7 times its critical temperature
// over the acentric factors -0.6 to 3), in degrees Rankine: at least 1 K and at most three
// times the hottest critical temperature.
constexpr double kLeastBwrTemperature = 1.0 * kRankinePerKelvin;
constexpr double kMostBwrTemperature = 3.0 * fr::kMostCriticalTemperature * kRankinePerKelvin;

// COSTALD: every component with a zero V* has a zero omega_SRK.
bool costaldPairsHeld(std::span<const double> omegaSrk, std::span<const double> vstar) {
  for (std::size_t i = 0; i < omegaSrk.size() && i < vstar.size(); ++i) {
    if (vstar[i] == 0.0 && omegaSrk[i] != 0.0) return false;
  }
  return true;
}

}  // namespace

bool cubicBlockHeadHeld(std::int32_t nc, std::span<const double> block) {
  const auto n = static_cast<std::size_t>(nc > 0 ? nc : 0);
  const auto word = [](std::int32_t w) { return static_cast<std::size_t>(w - 1); };
  if (block.size() < word(cubicblock::pairs(nc))) return false;
  const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
  // The root solver knows the equation by (u1, u2): van der Waals, Soave-Redlich-Kwong or
  // Peng-Robinson. Any other pair gives it no critical covolume.
  const double u1 = block[word(cubicblock::kU1)], u2 = block[word(cubicblock::kU2)];
  return std::isfinite(u1) && std::isfinite(u2) &&
         eos_internal::recogniseFamily(u1, u2) != eos_internal::Family::Other &&
         kindEvery(block.subspan(word(cubicblock::sqrtAc(nc)), n), positive) &&
         kindEvery(block.subspan(word(cubicblock::covolume(nc)), n), positive) &&
         kindEvery(block.subspan(word(cubicblock::criticalTemperature(nc)), n),
                   heldCriticalTemperature);
}

bool bwrBlockHeld(std::int32_t nc, std::span<const double> block) {
  const auto n = static_cast<std::size_t>(nc > 0 ? nc : 0);
  const std::size_t words = bwrBlockWords(nc);
  if (block.size() < words) return false;
  const std::size_t firstSet = words - static_cast<std::size_t>(kStarlingParameters) * n;
  const std::span<const double> read = block.first(firstSet);
  if (!kindEvery(read, [](double v) { return std::isfinite(v); })) return false;
  const std::size_t pairs = firstSet - static_cast<std::size_t>(kStarlingParameters) * n;
  const std::span<const double> b0 = kindColumn(read, pairs, n, kBwrB0 + 1);
  const std::span<const double> b = kindColumn(read, pairs, n, kBwrSmallB + 1);
  const std::span<const double> a = kindColumn(read, pairs, n, kBwrSmallA + 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(b0[i] > 0.0) || !(b[i] > 0.0) || !(a[i] > 0.0)) return false;
    if (!kindWithin(a[i] / (kBwrGasConstant * b[i]), kLeastBwrTemperature, kMostBwrTemperature)) {
      return false;
    }
  }
  return true;
}

bool correspondingStatesBlockHeld(std::int32_t code, std::int32_t nc,
                                  std::span<const double> block) {
  const std::size_t words = correspondingStatesBlockWords(code, nc);
  if (block.size() < words) return false;
  const std::span<const double> held = block.first(words);
  if (!kindEvery(held, [](double v) { return std::isfinite(v); })) return false;
  for (const auto fluid : {static_cast<std::size_t>(csblock::kSimpleFluid - 1),
                           static_cast<std::size_t>(csblock::kReferenceFluid - 1)}) {
    if (!(held[fluid + kCsBetaWord] > 0.0) || !(held[fluid + kCsGammaWord] > 0.0)) return false;
  }
  const auto n = static_cast<std::size_t>(nc > 0 ? nc : 0);
  const auto first = static_cast<std::size_t>(csblock::kColumns - 1);
  return kindEvery(kindColumn(held, first, n, 1), heldCriticalTemperature) &&
         kindEvery(kindColumn(held, first, n, 2), heldCriticalPressure) &&
         kindEvery(kindColumn(held, first, n, 3), heldAcentricFactor);
}

bool liquidVolumeBlockHeld(std::int32_t code, std::int32_t nc, std::span<const double> block) {
  const auto n = static_cast<std::size_t>(nc > 0 ? nc : 0);
  const auto zra = [](double v) { return kindZeroOr(v, 0.0, fr::kMostCompressibility); };
  const auto volume = [](double v) { return kindZeroOr(v, 0.0, fr::kMostVolume); };
  const auto omega = [](double v) {
    return kindZeroOr(v, fr::kLeastAcentricFactor, fr::kMostAcentricFactor);
  };
  const auto columns = [&](std::size_t count) { return block.size() >= count * n; };
  switch (code) {
    case 302:
      return columns(3) && kindEvery(kindColumn(block, 0, n, 1), heldCriticalPressure) &&
             kindEvery(kindColumn(block, 0, n, 2), heldCriticalTemperature) &&
             kindEvery(kindColumn(block, 0, n, 3), zra);
    case 303:
      return columns(3) && kindEvery(kindColumn(block, 0, n, 1), omega) &&
             kindEvery(kindColumn(block, 0, n, 2), volume) &&
             kindEvery(kindColumn(block, 0, n, 3), heldCriticalTemperature) &&
             costaldPairsHeld(kindColumn(block, 0, n, 1), kindColumn(block, 0, n, 2));
    case 305:
      // Four columns and no fifth: the virial method's block has the same first four in
      // another order (Vc, Tc, Pc, omega: the critical volumes pass as ZRA, the acentric
      // factors as Vc) and two more, the dipole moments and association parameters.
      return columns(4) && !columns(5) && kindEvery(kindColumn(block, 0, n, 1), zra) &&
             kindEvery(kindColumn(block, 0, n, 2), heldCriticalTemperature) &&
             kindEvery(kindColumn(block, 0, n, 3), heldCriticalPressure) &&
             kindEvery(kindColumn(block, 0, n, 4), volume);
    default:
      return true;
  }
}

}  // namespace pure
