// The dew or bubble point of a stream found by the route's own fixed-state flashes, where the
// dew and bubble searches end elsewhere: near a mixture's critical point the bubble search of
// the plant's dry gas at 9065 kPa stopped at 225.0 K, 9.8 K short of its boundary, on every
// route and from every start, while the fixed-state flashes there show the liquid alone below
// 234.76 K and vapour beside it above.
//
// Units: K, kPa (set 1). The stream is the temporary stream of the call, current in pointer
// set 2; each probe flashes it at fixed T and P and leaves it flashed there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/flash/water_dew_boundary.hpp"

namespace api_flash {

// The boundary nearest the given T and P (the varied variable P when FINDSP, else T) between
// the one phase a dew point (DEW) or bubble point starts from (the gas alone, or the liquid
// alone without vapour) and two phases, by fixed-state flashes of stream N: stepped outward on
// either side by turns, by 1e-3 of the variable growing to at most 0.5 % of T or 1 % of P, over
// a factor of 2 of T or 20 of P, and beyond that to the end of the range (1-3000 K, 1e-4 to
// 1e10 kPa) by probes whose distance from the start in ln T or ln P grows by a quarter each (a
// factor of 42, 108, 347, 1500 ... of P; some ten to twenty a side), the end itself probed last
// (the 200-component oil's dew pressure at 410 K, 1.06e-4 kPa, lay between the last such probe
// from 1000 kPa and the end), since a start is only a
// first guess (the carbon-dioxide flood's dew pressure at 443.85 K from 300 times its upper dew
// pressure); where two steps find one phase named a vapour on one side and
// a liquid on the other (a band narrower than a step between them, or the fluid's name
// crossing over beside its critical point), bisected for two phases between them (a bubble
// point's probe there that shows two liquids, or that the route refuses for a second liquid,
// lies inside the band: beside a critical point the routes name its vapour so), and where
// both of those phases are ones the point starts from (a dew point's probes read a liquid as the
// gas), each end of the two phases found is tried. Where the steps find nothing, they are taken
// again with the inside of each step whose ends both show the starting phase probed at most
// 5e-4 of the variable apart (a band narrower than a step with one phase named alike on both
// sides, as between a critical pressure and the cricondenbar), each end of the band found
// tried, the nearer first; that pass ends after 400 probes, the steps nearest the start
// probed first, and looks inside no step of the growing distances. The bracket found is
// narrowed by bisection to 1e-7 of the variable (one whose two-phase end holds the incipient
// phase as the larger share, the band's other boundary, is passed over, unless a JUDGE, below,
// decides a bubble point's: beside a critical point a route's flash at its band's edge can hold
// the incipient vapour so at the wanted boundary); T or P becomes its
// two-phase end, and the stream is left flashed there (its liquid and incipient
// phase start the carry onto the equation's boundary, bubble_point_boundary.hpp). A probe whose
// flash fails is stepped over (no bracket ends at it); a side stops after three such probes in a
// row. A probe the route refuses for a reason it names (flash::lastRouterRefusal: a second
// liquid the set cannot report, a fourth phase, a free-water phase the model cannot split) is
// stepped over too, but neither counts towards those three nor breaks their row: its side steps
// on over the refused region, after 40 such probes in a row (20 % of T, a factor of 1.5 of P, in
// the longest steps) by the growing distances from there, and the scan runs from a start so
// refused (the carbon-dioxide
// flood's dew point lies beyond a region its set refuses for the aqueous liquid beside the
// vapour and the oil). The pass inside the steps is taken only where two neighbouring steps
// showed the starting phase; the probes leave the router's refusal cleared or their own.
// False where no step finds such a boundary and where the flash at the start fails outright. Where
// the set decants free water from a feed that holds some (freeWaterInFeed,
// water_dew_boundary.hpp), only a boundary of the hydrocarbons holding all the water is
// found: a probe that shows free water is stepped over as a refused one is (the water's own
// boundary is the water dew point's search). ENDS, where given, gets the bracket's ends: DRY the
// one-phase end, INCIPIENT the two-phase one. WATER: the water component (0 none).
//
// JUDGE, where given, decides whether the point of each bracket found stands (carried onto the
// equation's boundary and confirmed by the flashes beside it); a bracket whose point does not
// stand is passed over and the scan goes on from there, at most kMostJudgedBrackets of them; one
// whose two-phase end holds no more than a trace (1e-6) of the incipient phase is judged once more
// from the first probe 1e-6 to 1e-4 of ln T or ln P further inside the band that holds more.
// A transition of the route's flashes that is no boundary of the feed narrows as one does: going
// up in T at 30,000 kPa methane / propane / toluene 0.6 / 0.2 / 0.2 turns from two liquids to a
// liquid and vapour near 217 K, and from a start of 250 K the scan narrowed onto that turn, whose
// point did not stand, and refused the bubble point at 340.43 K. With a judge the stream is left
// as the judge's last flash left it.
class ScannedBracketJudge {
 public:
  // Whether the point of the bracket whose two-phase end lies at T, P, its ends ENDS, stands.
  virtual bool stands(double t, double p, const WaterDewPoint& ends) = 0;

 protected:
  ScannedBracketJudge() = default;
  ScannedBracketJudge(const ScannedBracketJudge&) = default;
  ScannedBracketJudge& operator=(const ScannedBracketJudge&) = default;
  ~ScannedBracketJudge() = default;
};

// A judge of the callable STANDS (bool(double t, double p, const WaterDewPoint& ends)).
template <class Stands>
class BracketJudgeOf final : public ScannedBracketJudge {
 public:
  explicit BracketJudgeOf(Stands stands) : stands_(stands) {}
  bool stands(double t, double p, const WaterDewPoint& ends) override {
    return stands_(t, p, ends);
  }

 private:
  Stands stands_;
};

// What a scan that found no boundary met instead: the edge of the phase the point starts from,
// alone, where a second liquid forms rather than a vapour (the route's flashes beside it show two
// liquids and no vapour, Shown, or refuse the state for a second liquid the set cannot report,
// Refused). The first such edge met whose probe of that phase lies within the scan's reach of the
// start (a factor of 2 of T, 20 of P) is bisected to 1e-7 of the variable; it counts only where
// every probe there shows that phase alone or the second liquid beside it, and where no bracket
// of two phases the scan met lies nearer the start (a probe of a vapour and a liquid inside the
// edge makes it a bracket of its own, whose point is answered where it stands). Nitrogen /
// n-butane 0.3 / 0.7 (k 0.08) at 52,000 kPa is one dense phase above 147.30 K and two liquids
// below it: its dew temperature, sought there, is that second liquid's boundary, which the set
// without liquid-liquid K-values refuses (-110); methane / propane / toluene at 82,324 kPa is one
// liquid above some 211 K and two liquids below, and has no bubble point there.
enum class SecondLiquidEdge { None, Shown, Refused };

bool scannedSaturationBracket(std::int32_t stream, bool dew, bool findsP, std::size_t water,
                              double& t, double& p, WaterDewPoint* ends = nullptr,
                              ScannedBracketJudge* judge = nullptr,
                              SecondLiquidEdge* secondLiquid = nullptr);

// Whether the last stream-vector flash's dew or bubble point search ended at an edge where a
// second liquid the set reports forms rather than a vapour (SecondLiquidEdge::Shown), its
// refusal's line then saying so; forgotten at the start of each VFLASH and UFLSH call.
bool secondLiquidFormsAtScannedEdge();
void forgetSecondLiquidEdge();
void noteSecondLiquidEdge();

}  // namespace api_flash
