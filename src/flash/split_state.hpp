// The state a flash hands back to its caller and the caller hands on to the next flash.
// Included by the argument headers of the general, isothermal and fraction flashes.
//
// Units: K, kPa; fractions are moles per mole of feed.
#pragma once

namespace flash {

// Temperature, pressure, the phase-fraction function and the four fractions of one split.
// The general flash owns one; the isothermal and fraction flashes it calls work on that same
// object through their `state` pointer, so what one flash leaves is what the next one starts
// from.
struct SplitState {
  double T = 0.0;       // in/out: K
  double P = 0.0;       // in/out: kPa
  double GFLSH = 0.0;   // out: the phase-fraction function at the last split
  double FTOTLQ = 0.0;  // in/out: total liquid fraction
  double FLIQHC = 0.0;  // in/out: hydrocarbon-liquid fraction
  double FWATER = 0.0;  // in/out: free-water fraction
  double FVAPOR = 0.0;  // in/out: vapour fraction
};

}  // namespace flash
