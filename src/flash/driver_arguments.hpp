// The arguments the flashes share with the flashes they call, handed on in one place: from
// the general and fraction flashes to the flash they call by the same names, and from the
// isothermal flash's arguments (IsothermalFlash) to the arguments its drivers share, with
// the drivers' results given back. A driver's argument struct derives from KValueCall or
// IsothermalSplit, so that its routines read these arguments by the flash's names; one built
// by designated initialisers holds a KValueCall as its member `call` instead.
//
// Units: K, kPa; compositions are mole fractions; fractions are moles per mole of feed.
#pragma once

#include <cstdint>
#include <span>
#include <tuple>

#include "flash/flash_arguments.hpp"

namespace flash {

// The arguments of FROM that the general (GeneralFlash), fraction (FractionFlash) and
// isothermal (IsothermalFlash) flashes hand on by the same names to TO, the flash they call:
// the second print unit, the counts, the algorithm option, the K-value mode, the iteration
// variable, the presence flags, the feed, the phases, the K-values and the work arrays of the
// previous pass and of the changes (views of the caller's arrays). The caller sets the rest
// of TO itself.
template <class To, class From>
void handOnShared(To& to, const From& from) {
  std::tie(to.IOUT2, to.NCOMP, to.NC, to.IEOS, to.KXFLAG, to.ITPFIX, to.IPRES) =
      std::tie(from.IOUT2, from.NCOMP, from.NC, from.IEOS, from.KXFLAG, from.ITPFIX, from.IPRES);
  std::tie(to.Z, to.X, to.Y, to.XK) = std::tie(from.Z, from.X, from.Y, from.XK);
  std::tie(to.XSTOR, to.YSTOR, to.DXNEW, to.DXOLD, to.DYNEW, to.DYOLD) =
      std::tie(from.XSTOR, from.YSTOR, from.DXNEW, from.DXOLD, from.DYNEW, from.DYOLD);
}

// The counts and state of a driver's K-value calls, and its trace.
struct KValueCall {
  std::int32_t NC = 0;      // second count of the K-value call; split length
  std::int32_t NCOMP = 0;   // first count of the K-value call; bound of the component loops
  double T = 0.0;           // K
  double P = 0.0;           // kPa
  std::int32_t KCDRV = 0;   // derivative request of the K-value call
  std::int32_t KLLE = 0;    // handed to the K-value call
  std::int32_t IEOS = 0;    // algorithm option: 0, 1 or 2
  std::int32_t IDEBUG = 0;  // debug level
  std::int32_t IOUT = -1;   // trace unit
};

// The four fractions of a split, per mole of feed.
struct PhaseFractions {
  double FTOTLQ = 0.0;  // in/out: total liquid
  double FLIQHC = 0.0;  // in/out: hydrocarbon liquid
  double FWATER = 0.0;  // in/out: free water
  double FVAPOR = 0.0;  // in/out: vapour
};

// A driver that works on the flash's compositions and fractions: the K-value call, the
// fractions, and the flash's arrays (views of the caller's) and compressibility factors.
struct IsothermalSplit : KValueCall, PhaseFractions {
  std::span<double> Z{};            // feed (a split may change its water entry and give it back)
  std::span<double> Y{};            // in/out: vapour
  std::span<double> X{};            // in/out: hydrocarbon liquid
  std::span<double> XK{};           // in/out: K-values y/x
  std::span<std::int32_t> IPRES{};  // per-component presence flags
  double ZV = 0.0;                  // out: vapour compressibility factor
  double ZL = 0.0;                  // out: liquid compressibility factor
};

// The K-value call of the flash A: its counts, T and P, K-value words, option and trace.
inline KValueCall kvalueCall(const IsothermalFlash& a) {
  return {a.NC, a.NCOMP, a.state->T, a.state->P, a.KCDRV, a.KLLE, a.IEOS, a.IDEBUG, a.IOUT};
}

// Fills the K-value call of a driver's arguments C from the flash A.
inline void fillKValueCall(KValueCall& c, const IsothermalFlash& a) { c = kvalueCall(a); }

// The fractions of FROM into TO (the rest of either is left as it is).
inline void takeFractions(PhaseFractions& to, const PhaseFractions& from) { to = from; }

// Fills the shared arguments of a driver's arguments S from the flash A.
inline void fillIsothermalSplit(IsothermalSplit& s, const IsothermalFlash& a) {
  const SplitState& f = *a.state;
  s = {kvalueCall(a), {f.FTOTLQ, f.FLIQHC, f.FWATER, f.FVAPOR}, a.Z, a.Y, a.X, a.XK, a.IPRES, a.ZV,
       a.ZL};
}

// The driver's results in S back into the flash A: the fractions and the compressibility
// factors (the arrays are the flash's own).
inline void giveBack(const IsothermalSplit& s, IsothermalFlash& a) {
  SplitState& f = *a.state;
  std::tie(f.FTOTLQ, f.FLIQHC, f.FWATER, f.FVAPOR, a.ZV, a.ZL) =
      std::tie(s.FTOTLQ, s.FLIQHC, s.FWATER, s.FVAPOR, s.ZV, s.ZL);
}

}  // namespace flash
