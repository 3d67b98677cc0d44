// A scan of the vapour fraction along the temperature at the feed's pressure, by fixed-state
// flashes, for brackets of the vapour-fraction search (VFLASH type 12).
#pragma once

#include <cstdint>
#include <span>

#include "api/flash/stream_vector.hpp"

namespace api_flash {

// Pairs of neighbouring temperatures at the feed's pressure whose fixed-state flashes (UFLSH
// type 1) give vapour fractions on either side of VFRAC, the nearest the start first: the
// bracket of an enthalpy search where the limits from the bubble and dew points hold none.
// Near a critical point the flash names the dense fluid a liquid below the lower dew point and
// the state just above it holds almost all of the feed as vapour: a search between a failed
// bubble point's stand-in and that dew point closes on the jump, and the fraction turns back
// towards 1 inside the retrograde band above it, which the limits do not enclose (a gas of 0.95
// methane with ethane, propane and n-hexane at 6983 kPa: 0.958 at 214 K, 1 at 207 and 291 K).
//
// The scan steps out from TSTART on both sides in turn: 1 K steps to 64 K, 2 K to 128 K, 4 K
// to 256 K, within the temperatures the flash takes. A refused flash breaks the pair it would
// have ended; the scan goes on past it.
class FractionScan {
 public:
  // TSTART the temperature the scan starts from (K); VFRAC the fraction to bracket; TOL the
  // tolerance on it of a flash of the scan that answers (met).
  FractionScan(double tStart, double vfrac, double tol)
      : start_(tStart), vfrac_(vfrac), tol_(tol) {}

  // The next bracket: HA and HB the enthalpies of its two flashes (the feed's enthalpy word
  // times 1e6, the limits of FRACFL), HA < HB. False where the scan has no more. The feed's
  // temperature word is stepped and put back as it was; the vectors hold the last flash.
  bool next(StreamVector feed, std::span<float> vap, std::span<float> liq, std::span<float> wat,
            std::span<float> kvec, double& ha, double& hb);

  // Whether a step from one phase to two is probed inside (bracketAtEdge): taken only where a
  // scan without it has found no bracket that answers.
  void probeInside() { probesInside_ = true; }

  // The fixed-state flashes taken so far.
  std::int32_t flashes() const { return flashes_; }

  // What the temperatures of the last bracket hold (wordMeeting).
  enum class WordOutcome {
    Met,    // a temperature word whose fixed-state flash meets VFRAC to TOL: its flash is left
            // in the vectors
    Words,  // two neighbouring words whose fractions lie on either side of VFRAC, each further
            // than TOL from it (noted as the search's word miss)
    None,   // neither: a flash between them failed or held one phase, or no two-phase flash
            // lies across VFRAC
  };

  // After the enthalpy search in the last bracket found no answer, where a search ended on a
  // jump of the fraction (the caller's rule; a search stopped by MAXIT stays so): the
  // bracket's two fixed-state flashes, their fractions on either side of VFRAC, bisected by
  // fixed-state flashes to neighbouring temperature words (an end of one phase first towards
  // the boundary, to a two-phase flash across VFRAC). Near a critical point the enthalpy
  // flashes in such a bracket can land on a one-phase state of the same enthalpy (carbon
  // dioxide for storage at 7720 kPa, 0.98: every trial between 0.66 and the dew point named
  // the feed a liquid), while the fixed-state flashes hold the fraction between two words
  // 4e-6 K apart near 302.0596 K. TOL the tolerance on the fraction. The feed's temperature
  // word is put back as it was.
  WordOutcome wordMeeting(double tol, StreamVector feed, std::span<float> vap, std::span<float> liq,
                          std::span<float> wat, std::span<float> kvec);

  // Whether a flash of the scan met VFRAC to TOL with two phases, each at least the floor of
  // the feed: next stopped on it, its flash left in the vectors. Where the
  // fraction lies within TOL of VFRAC over a band of temperatures (a gas whose only other
  // phase is a trace of water-rich liquid: 0.9995008 to 1e-6 from about 207 to 216 K at
  // 1108.65 kPa), its pairs are drawn onto neighbouring temperature words of one enthalpy and
  // the search in them finds nothing, though the flashes hold the fraction.
  bool met() const { return met_; }

  // Whether the fraction lies where the route's own flashes are refused for a second liquid the
  // set cannot report: the flash at TSTART was so refused, or on one side the fractions of two
  // answered flashes came closer to VFRAC and the next flash out was so refused. Where the scan
  // finds no bracket, that refusal is the call's (a wet feed in a set without liquid-liquid
  // K-values, whose fraction falls towards VFRAC down to where a dry liquid forms beside the
  // water-rich one).
  bool secondLiquidHoldsFraction() const { return secondLiquidHolds_; }

 private:
  // The last flash on one side of the start.
  struct Side {
    double t = 0.0;           // K
    double f = 0.0, h = 0.0;  // the fraction less VFRAC, the enthalpy (limit units)
    bool answered = false, done = false;
    bool nearing = false;   // F lies closer to 0 than at the answered flash before, same sign
    bool onePhase = false;  // the flash holds the whole feed in one phase
  };
  // The fixed-state flash at T: its UFLSH status (0 answered, with F and H).
  std::int32_t flashAt(double t, StreamVector feed, std::span<float> vap, std::span<float> liq,
                       std::span<float> wat, std::span<float> kvec, double& f, double& h);
  bool pairBrackets(const Side& a, const Side& b, StreamVector feed, std::span<float> vap,
                    std::span<float> liq, std::span<float> wat, std::span<float> kvec, double& ha,
                    double& hb);
  bool bracketBesideRefusal(const Side& side, double t, StreamVector feed, std::span<float> vap,
                            std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                            double& ha, double& hb);
  bool bracketAtEdge(const Side& a, const Side& b, StreamVector feed, std::span<float> vap,
                     std::span<float> liq, std::span<float> wat, std::span<float> kvec, double& ha,
                     double& hb);
  static float wordOf(double t);
  bool twoPhaseAcross(Side& two, Side& one, StreamVector feed, std::span<float> vap,
                      std::span<float> liq, std::span<float> wat, std::span<float> kvec);
  WordOutcome wordsBetween(double tol, Side below, Side above, StreamVector feed,
                           std::span<float> vap, std::span<float> liq, std::span<float> wat,
                           std::span<float> kvec);
  bool lastTwoPhases(StreamVector feed, std::span<const float> vap, std::span<const float> liq,
                     std::span<const float> wat) const;
  bool step(Side& side, double sign, StreamVector feed, std::span<float> vap,
            std::span<float> liq, std::span<float> wat, std::span<float> kvec, double& ha,
            double& hb);

  double start_, vfrac_;
  int level_ = 0;         // the step level the scan stands at (0: the start itself)
  bool upNext_ = true;    // the side of the level still to take
  std::int32_t flashes_ = 0;
  bool secondLiquidHolds_ = false;
  bool probesInside_ = false;
  double tol_;
  bool met_ = false;
  bool lastOnePhase_ = false;  // the last flash of flashAt held the feed in one phase
  Side up_, down_;
  Side bracketA_, bracketB_;  // the two flashes of the last bracket (pairBrackets)
};

}  // namespace api_flash
