// Whether a parameter block is of the kind its method reads: the corresponding-states block and
// the Rackett and COSTALD columns.
#include "thermo/pure/block_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "thermo/pure/corresponding_states.hpp"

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

}  // namespace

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
             kindEvery(kindColumn(block, 0, n, 3), heldCriticalTemperature);
    case 305:
      return columns(4) && kindEvery(kindColumn(block, 0, n, 1), zra) &&
             kindEvery(kindColumn(block, 0, n, 2), heldCriticalTemperature) &&
             kindEvery(kindColumn(block, 0, n, 3), heldCriticalPressure) &&
             kindEvery(kindColumn(block, 0, n, 4), volume);
    default:
      return true;
  }
}

}  // namespace pure
