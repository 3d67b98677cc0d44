// Steps of a K-value pass that the two-phase flash with free water (FLASHT) and the
// three-phase outer loops (FLAS3B, FLS3W2) share. Private to the flash layers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash_arguments.hpp"
#include "flash/flash_state.hpp"
#include "flash/pseudo_vapour_pressure.hpp"
#include "flash/search_steps.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"

namespace flash {

// The phases a single-phase split leaves unnormalised are normalised, and the changes of
// x and y since the stored pass become the latest ones, the latest the previous.
inline void shiftChanges(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  if (a.state->FVAPOR <= 0.0) services::NORMLZ(a.NC, a.Y);
  if (a.state->FVAPOR >= 1.0) services::NORMLZ(a.NC, a.X);
  for (std::size_t i = 0; i < n; ++i) {
    a.DXOLD[i] = a.DXNEW[i];
    a.DYOLD[i] = a.DYNEW[i];
    a.DXNEW[i] = a.X[i] - a.XSTOR[i];
    a.DYNEW[i] = a.Y[i] - a.YSTOR[i];
  }
}

// The phases and K-values of the pass become the stored ones.
inline void storePass(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  std::copy_n(a.Y.begin(), n, a.YSTOR.begin());
  std::copy_n(a.X.begin(), n, a.XSTOR.begin());
  std::copy_n(a.XK.begin(), n, a.XKSTOR.begin());
}

// The stored phases set back by the latest change of x and y, the start of an acceleration
// of a late pass.
inline void unstorePass(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  for (std::size_t i = 0; i < n; ++i) {
    a.XSTOR[i] = a.X[i] - a.DXNEW[i];
    a.YSTOR[i] = a.Y[i] - a.DYNEW[i];
  }
}

// The changes of x and y forgotten, so that the next two passes step on without acceleration.
inline void forgetChanges(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  for (const std::span<double> d : {a.DXNEW, a.DYNEW, a.DXOLD, a.DYOLD}) {
    std::fill_n(d.begin(), std::min(n, d.size()), 0.0);
  }
}

// Whether each of the first N values of V is within 1e-6 of the stored one.
inline bool unchangedSince(std::span<const double> v, std::span<const double> stored,
                           std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::abs(v[i] - stored[i]) > 1e-6) return false;
  }
  return true;
}

// What a check of the split at fixed K-values leaves to do: go on with the search, split
// again at the liquid fraction it set, or take the split as it stands.
enum class SplitCheck { Search, Again, Settled };

// After a K-value error: error 1 takes the liquid bound X0, error 2 the all-vapour split,
// each once.
inline SplitCheck afterKValueError(IsothermalFlash& a, std::int32_t kerr, double x0) {
  const double absent = services::FLTOL(services::fltol::kAbsent);
  if (kerr == 1) {
    if (std::abs(x0 - a.state->FLIQHC) <= absent) return SplitCheck::Settled;
    a.state->FLIQHC = x0;
    return SplitCheck::Again;
  }
  if (kerr == 2) {
    if (a.state->FLIQHC <= absent) return SplitCheck::Settled;
    a.state->FLIQHC = 0.0;
    return SplitCheck::Again;
  }
  return SplitCheck::Search;
}

// Phases that are not distinct make a single phase: all vapour when it is vapour-like, else
// the liquid bound X0.
inline SplitCheck singlePhaseSplit(IsothermalFlash& a, double x0) {
  const double absent = services::FLTOL(services::fltol::kAbsent);
  if (vapourLike(a)) {
    if (a.state->FLIQHC > absent) {
      a.state->FLIQHC = 0.0;
      return SplitCheck::Again;
    }
  } else if (std::abs(x0 - a.state->FLIQHC) > absent) {
    a.state->FLIQHC = x0;
    return SplitCheck::Again;
  }
  return SplitCheck::Settled;
}

// A bracket closed short of the tolerance: the split by DRICE's Newton steps from the
// bracket's liquid fraction XB.
inline void closeByDrice(IsothermalFlash& a, double xb) {
  FLSTAT.closedByDrice() = 1;
  DRICE(xb, a.XK, a.Z, a.X, a.Y, a.GTOL, a.NC, a.IDEBUG, a.IOUT);
  const double l = methods::FLCTL2.words(2);
  a.state->FLIQHC = l;
  a.state->FTOTLQ = l;
  a.state->FVAPOR = 1.0 - l;
}

// The compositions of a phase that is not whole stepped on by STEPDM between LO and HI.
inline void stepCompositions(IsothermalFlash& a, double lo, double hi) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  const double whole = services::FLTOL(services::fltol::kWhole);
  double w = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (a.state->FLIQHC < whole) STEPDM(lo, hi, a.DXNEW[i], a.DXOLD[i], a.X[i], w);
    if (a.state->FVAPOR < whole) STEPDM(lo, hi, a.DYNEW[i], a.DYOLD[i], a.Y[i], w);
  }
}

// The compositions averaged with the stored ones: STORED of the stored, LATEST of the pass's.
inline void averageCompositions(IsothermalFlash& a, double stored, double latest) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  for (std::size_t i = 0; i < n; ++i) {
    a.Y[i] = stored * a.YSTOR[i] + latest * a.Y[i];
    a.X[i] = stored * a.XSTOR[i] + latest * a.X[i];
  }
}

}  // namespace flash
