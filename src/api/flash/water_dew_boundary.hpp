// The water dew point of a gas as the method set's own fixed-state flashes draw it: the
// temperature (at a given pressure) or the pressure (at a given temperature) where a
// water-rich phase, free water or a liquid that is mostly water, first forms beside the gas.
// Used by the stream-vector flash (UFLSH types 10 and 11, and a dew point searched as a water
// dew point).
//
// Units: K, kPa (set 1). The stream is the temporary stream of the call, current in pointer
// set 2; each probe flashes it at fixed T and P and leaves it flashed there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/flash/stream_vector.hpp"

namespace api_flash {

// The phases a fixed-state flash of a stream leaves in its record: the shares of the feed in
// the vapour, the liquid (both liquids of a split) and the free water, whether the liquid
// split, and the water mole fraction of the liquid. READASGAS: the feed's own fluid was read
// as the gas (FeedFluid::Gas) where the flash labelled it a liquid.
struct SidePhases {
  double vapour = 0.0, liquid = 0.0, water = 0.0, liquidWater = 0.0;
  bool split = false;
  bool readAsGas = false;
};

// How the probes read the fluid of the feed. Near its pseudo-critical state the routes label
// a dense gas by rules of their own: the three-phase flash and the default flash called the
// gas of nitrogen / n-butane / water at 570.74 K and 30,000 kPa, just above its water dew
// point, one liquid where the substitution and Gibbs flashes called it a vapour, and the
// positive and Gibbs flashes reported hydrogen sulphide / n-pentane / water beside the water
// it drops (516 K, 10,000 kPa) as two liquids. The probes of a dew point (types 4, 5) read the
// fluid the search holds as its vapour as the gas whatever the label (Gas): a one-phase answer
// without free water is the gas, and of two liquids without a vapour or free water, the
// lighter (of the larger compressibility factor) is the gas beside the other. AsLabelled takes
// the flash's labels.
enum class FeedFluid : std::int32_t { AsLabelled, Gas };

// The phases of stream N flashed at T and P; false when the flash fails or leaves a share that
// is not a number. WATER: the water component (0 none).
bool fixedStatePhases(std::int32_t stream, double t, double p, std::size_t water, SidePhases& side,
                      FeedFluid fluid = FeedFluid::AsLabelled);

// The water index of the current set whose water a water dew point condenses: the free-water
// component, else the problem's water component; 0 for none or beyond NC.
std::size_t waterIndex(std::size_t nc);

// Whether the current set decants free water from the feed of the stream current in pointer
// set 2: the set decants a water component and the feed holds some of it. A feed without water
// forms no free water and holds none in its phases, and the free-water flash gives it the
// phases of the set's equation on its other components; its dew and bubble points are those of
// a set that decants nothing (the plant's dry gas at 9250 kPa: 236.4820 K on either set).
bool freeWaterInFeed();

// Water's critical temperature (K) as the current set knows it: its water component's, or
// the IAPWS value, 647.096 K, where the component table holds none.
double waterCriticalTemperature(std::size_t water);

// Which side of the water dew point a fixed-state flash of the stream lies on.
enum class WaterSide : std::int32_t {
  NoGas = -1,  // the flash failed or found no gas
  Dry = 0,     // gas without a water-rich phase
  Wet = 1,     // gas beside free water or a liquid that is mostly water, a split whose Gibbs
               // energy lies below the unsplit feed's where the set's equation can tell
};
WaterSide waterSideAt(std::int32_t stream, double t, double p, std::size_t water,
                      FeedFluid fluid = FeedFluid::AsLabelled);

// A water dew point in the varied variable (T or P): DRY the dry end of the narrowed bracket
// between a fixed-state flash without and one with the water-rich phase (the flash shows the
// phase only once it holds about 1e-6 of the feed), INCIPIENT beyond it where the set's own
// model makes the phase incipient: where the gas's tangent-plane trial of nearly pure water
// turns, by the set's equation where its K-values are the equation's, else by its own
// K-values (sum z_i / K_i = 1 for the trial liquid); where the feed's water just fills what
// its other phases hold saturated (the gas's water fugacity that of the pure liquid), in a
// set that decants free water (DRY where none of these shows a boundary near).
struct WaterDewPoint {
  double dry = 0.0;
  double incipient = 0.0;
};

// The water dew point of stream N near the given T and P: FINDSP true varies the pressure at
// T, false the temperature at P. The nearest bracket between a dry and a wet fixed-state flash
// within REACH (relative, tried in the order given) is narrowed by bisection to 1e-8 of the
// value; T or P becomes its dry end, POINT the dry end and the incipient point beyond it.
// False when no bracket lies within reach. FLUID: how the probes read the feed's fluid.
bool nearbyWaterDewPoint(std::int32_t stream, bool findsP, std::size_t water, double& t, double& p,
                         WaterDewPoint& point, FeedFluid fluid = FeedFluid::AsLabelled);

// The water dew point of stream N searched by fixed-state flashes outward from the given T
// and P (the gas's ideal water dew point, say) over a wide range: at a given P the highest
// temperature at which the gas drops its water-rich phase on cooling, at a given T the lowest
// pressure at which it drops it on compression, narrowed as above; a pressure, where the range
// holds no bracket, on up to four times the start (a gas under pressure holds more water than
// its ideal share). False when the flashes show no water-rich phase forming from the gas
// anywhere in the range. FLUID: how the probes read the feed's fluid.
bool scannedWaterDewPoint(std::int32_t stream, bool findsP, std::size_t water, double& t, double& p,
                          WaterDewPoint& point, FeedFluid fluid = FeedFluid::AsLabelled);

// In a set that decants free water, the water dew point of the gas alone beyond a dew or water
// dew point at T and P (the varied variable T when FINDSP is false, else P) whose dry side
// holds free water or a hydrocarbon liquid beside the gas: cooled (compressed), a gas can drop
// free water, then a liquid that takes the water up again, then free water anew, and a search
// can end at the later boundary, or at a given T at the hydrocarbons' upper dew pressure, with
// free water on both sides. Type-1 flashes step outward from the point towards the dry side
// (0.1 % to 40 % of T; twice that of P, then P to a third a step down to the flash's lowest
// pressure) to the first that holds the gas alone; where the phase the gas first forms there
// is free water, the boundary between them narrowed to 1e-6, the water dew point beside it is
// found as nearbyWaterDewPoint finds it (POINT, T or P its dry end). False, T and P as given, where the dry side beside the point is the gas alone already,
// where the gas first forms a hydrocarbon liquid, where no step shows the gas alone, in a set
// that keeps its water in the liquid, or on a failed flash.
bool gasAloneWaterDewPoint(std::int32_t stream, bool findsP, std::size_t water, double& t,
                           double& p, WaterDewPoint& point);

// At the incipient point of a water dew boundary the free-water flash shows the water it
// starts as a trace (3.7e-10 of a condensate's feed with 5 % water): the incipient phase is
// not returned (fraction 0). A water phase WAT of at most 1e-6 of the FEED goes back to the
// vapour VAP it forms from (NC components); a larger one stays.
void dropIncipientFreeWater(StreamVector feed, StreamVector vap, StreamVector wat, std::size_t nc);

// The K-values K (NC of them, the current stream's components) of the water-rich liquid
// incipient beside the gas of the current stream's record at T and P, by the set's equation:
// the water-rich trial of the gas's tangent-plane test at its stationary point, K_i its
// fugacity coefficient over the gas's. For a water dew point whose flash on the boundary gives
// no K-values of its own (one phase: the Gibbs flash gives K = 1). False, K as it was, in a set
// that decants free water or whose K-values are not its equation's, or where the trial ends at
// the feed itself or faults.
bool waterRichKValues(std::size_t water, double t, double p, std::span<float> k);

// A dew point's phases on its dry side, one phase without free water that the flash labelled a
// liquid: reported as the gas it is beside the dew point (in VAP's words, LIQ cleared), as the
// search and the routes that label it a vapour report it.
void oneLiquidAsGas(StreamVector vap, StreamVector liq, StreamVector wat, std::size_t nc);

// Whether T and P lie on the water dew boundary of the feed of the current stream's record
// by the water-rich trial's sum, in a set that keeps water in its liquid: the sum within 1e-7
// of 1 in its logarithm. False in a set that decants free water, or where the trial faults.
bool onWaterTrialBoundary(std::size_t water, double t, double p);

// Where a gas whose water share is W meets water's vapour pressure: the pressure at T0
// (FINDSP) or the temperature at P0; into the record of the current stream with the given
// variable at T0 or P0. False when the point lies outside the flash's range.
bool startAtWaterDewPoint(bool findsP, double w, double t0, double p0);

}  // namespace api_flash
