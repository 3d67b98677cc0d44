// The bubble point on the method set's own equation: the temperature (at a given pressure) or
// the pressure (at a given temperature) where the feed's liquid, or the two liquids it splits
// into, has an incipient vapour on its tangent plane. Used by the stream-vector flash (UFLSH
// types 6 and 7) on the routes that check their answers.
//
// The saturation searches stop where their own residual, the sum of the incipient vapour's
// mole fractions by the K-values of a fixed-state trial flash, is within its tolerance of 1.
// Near the boundary those trial flashes stop their K-value loop before the incipient vapour
// has converged (a liquid beside water, a mixture near its critical point), and the search
// ended up to 1e-3 short of the boundary, where the equation's flash already holds vapour:
// nitrogen / n-butane / water at 370 K, 19,829.23 kPa for 19,848.79; methane / n-butane /
// n-decane (Soave) at 450 K, 11,509.38 kPa for 11,514.04. Carried on from there by the
// equation itself, the point lies on the boundary.
//
// Units: K, kPa (set 1). The stream is the temporary stream of the call, current in pointer
// set 2.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "api/flash/stream_vector.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace api_flash {

// A bubble point on the equation's boundary: the varied T or P where the incipient vapour's
// tangent-plane distance from the liquid is zero (VALUE), the nearest point found on the side
// where no vapour forms (UNSPLITSIDE, within 1e-12 of VALUE: the point answered), and there the
// liquid A (liquid 1), the second liquid B with its share of the feed where the feed splits
// into two liquids, and the incipient vapour, each as mole fractions. A dew point (DEW) is the
// same with the phases' roles turned: the gas, the whole feed, in LIQUIDA, the incipient liquid
// in VAPOUR, UNSPLITSIDE the side where the gas is alone.
struct BubbleBoundary {
  using Fractions = std::array<double, multiphase::kLda>;
  double value = 0.0;
  bool dew = false;
  double unsplitSide = 0.0;
  bool twoLiquids = false;
  double shareB = 0.0;
  Fractions liquidA{}, liquidB{}, vapour{};
};
// A BubbleBoundary as its caller holds it (some 5 kB): a frame of the work stack.
using BubbleBoundaryFrame = services::WorkFrame<BubbleBoundary>;

// The bubble point near the point a search ended at (T, P; FINDSP: the pressure varies, else
// the temperature), from the phases the search left in the record of the current stream: its
// liquid, or its two liquids, and its incipient vapour (NC components). At each trial of the
// varied variable two liquids are split again (successive substitution on the set's equation
// from the last ones), and the vapour's stationary point on the tangent plane of liquid A is
// reached by successive substitution from the last one:
//   w_i = x_i phi_i(x) / phi_i(w / sum w),  f = ln sum w,
// above 0 where the vapour lies below the plane (it forms), below 0 where it does not. The
// zero of f nearest the start is bracketed by relative moves outward (1e-8 to 3 %) and
// narrowed by regula falsi (the Illinois rule) to 1e-12 of the value. Where the record's vapour
// starts no point (beside a mixture's critical point a route's flash at its band's edge can hold
// the vapour as the larger share, within 1e-4 of the feed), the vapour starts again from the
// feed moved along the record's tie line by one, four and sixteen times its length. False where
// the set's K-values are not its equation's, the set decants free water from a feed that holds
// some (freeWaterInFeed, water_dew_boundary.hpp), NC exceeds the equation's arrays, the record
// holds no liquid, an evaluation faults, the vapour falls onto a liquid (the trivial
// solution), no zero lies within reach, or the equation's check finds the liquid side of the
// zero split (another phase, as a denser one just above a critical pressure, formed before).
bool bubblePointBoundary(std::size_t nc, bool findsP, double t, double p, BubbleBoundary& out);

// The bubble point again where the point FIRST was found for one liquid and the fixed-state
// flash now in the record, on its liquid side, holds two: from those two liquids, the
// incipient vapour from FIRST's. A liquid that holds more water than it dissolves is no
// state of the feed, and its bubble point lies short of the feed's (carbon dioxide with 0.3 %
// water, 7599.65 kPa for 7604.69 at 300 K). False where the record holds no two liquids, and
// as bubblePointBoundary.
bool bubblePointOfTwoLiquids(std::size_t nc, bool findsP, double t, double p,
                             const BubbleBoundary& first, BubbleBoundary& out);

// The dew point near the point a search ended at, in the same way: the incipient liquid the
// search left in the record, its stationary point on the tangent plane of the gas (the feed)
// by successive substitution, and the zero of the log of its sum. The dew searches stop where
// the K-values of their trial flashes put the liquid's sum within tolerance of 1, and those
// flashes stop their K-value loop before the liquid has converged: the dew pressures of
// nitrogen / methane / n-pentane at 300 K ended 1.1e-5 to 4.2e-5 short of the lower boundary
// (531.9150 kPa for 531.9375). Its start is the record's own incipient liquid alone (no start
// along the tie line). False as bubblePointBoundary, and where the search left two
// liquids, unless one of them is the feed itself and the other a phase apart from it (beside a
// mixture's critical point a route can name the dense gas and its incipient phase so): that
// other one is then the incipient liquid. False also where the gas side of the zero is no
// stable gas: the answer check splits it, or a phase lighter than the gas forms there (beside a
// mixture's critical point, where the boundary is a bubble point and the denser trial's zero
// lies inside the split into the lighter phase), or, found with the nearer trials, the lighter
// phase forms first a little inside the band.
bool dewPointBoundary(std::size_t nc, bool findsP, double t, double p, BubbleBoundary& out);

// The phase vectors of the bubble point B (FINDSP as above; T or P the given one): at the
// point answered, liquid A in LIQ and liquid B in WAT (in a second liquid's words), each with
// its enthalpy and compressibility factor by the set's liquid drivers, and VAP empty but for
// the state; KVEC the incipient vapour's K-values over liquid A. Of a dew point: the gas in VAP
// by the set's vapour drivers, LIQ empty but for the state, KVEC the gas over the incipient
// liquid. RATE the feed's rate (set 1). False where a driver fails.
bool bubblePointVectors(const BubbleBoundary& b, bool findsP, double t, double p, StreamVector vap,
                        StreamVector liq, StreamVector wat, std::span<float> kvec, std::size_t nc,
                        double rate);

// The limits of a vapour-fraction search (VFLASH type 12) are the enthalpies of its bubble and
// dew points, the ends of a bracket, not answers. On the boundary itself the fixed-state
// flashes of a liquid beside water near its critical point name that liquid the vapour (a
// fraction of 0.64 for ethane / n-heptane / water at 9000 kPa), and a bracket from there
// closed on that jump. While an object of this type lives, a bubble point whose search's own
// point the fixed-state flashes beside it confirm keeps that point; one they refuse is carried
// onto the boundary all the same.
class ScopedBubbleSearchPoint {
 public:
  ScopedBubbleSearchPoint();
  ~ScopedBubbleSearchPoint();
  ScopedBubbleSearchPoint(const ScopedBubbleSearchPoint&) = delete;
  ScopedBubbleSearchPoint& operator=(const ScopedBubbleSearchPoint&) = delete;

 private:
  bool saved_;
};

// Whether a ScopedBubbleSearchPoint lives.
bool bubbleSearchPointFirst();

}  // namespace api_flash
