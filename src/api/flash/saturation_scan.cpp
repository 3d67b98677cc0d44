// The dew or bubble point of a stream bracketed by the route's own fixed-state flashes.
#include "api/flash/saturation_scan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "api/flash/stream_vector.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"
#include "problem/problem.hpp"

namespace api_flash {

namespace {

// Whether the last flash's scan ended at an edge where a second liquid it reports forms.
bool gSecondLiquidShown = false;

constexpr double kScanPresent = 1e-9;    // a phase fraction above this is a phase
constexpr double kFirstScanStep = 1e-3;  // of ln T or ln P
constexpr double kScanGrowth = 1.5;      // each step this much longer than the last
constexpr double kLongestTemperatureStep = 5e-3;
constexpr double kLongestPressureStep = 1e-2;
constexpr double kTemperatureReach = 0.6931471805599453;  // ln 2
constexpr double kPressureReach = 2.995732273553991;      // ln 20
// Beyond the reach a side probes on at distances from the start that grow by this much a probe
// (of ln P: a factor of 42, 108, 347, 1500 ... of P) to the end of the range, some ten to twenty
// probes a side: a start is only a first guess. The carbon-dioxide flood's dew pressure at
// 443.85 K went unfound from 300 times its upper dew pressure (17,456 kPa), the storage stream's
// with 300 ppm water at 290 K (5604 kPa) from 100 kPa, and methane / n-hexane / water's at
// 300 K (7.52 kPa) from 20,000 kPa.
constexpr double kFarGrowth = 1.25;
constexpr double kScanWidth = 1e-7;                       // of ln T or ln P: the narrowed bracket
constexpr int kMostScanBisections = 60;
constexpr double kIncipientAtBoundary = 0.5;  // the most incipient phase beside a boundary
// The incipient phase's share at a bracket's two-phase end up to which the judge is asked again
// from further inside the band, and the distances (of ln T or ln P) of those probes.
constexpr double kBracketEndTrace = 1e-6;
constexpr double kDeeperInside[] = {1e-6, 1e-5, 1e-4};
// The most incipient phase at the narrowed bracket's two-phase end where that end answers (a
// free-water set's scan): a point's own flash on the boundary holds no more
// (saturation_point_check.cpp).
constexpr double kIncipientAnswered = 1e-4;
constexpr int kMostFailedProbes = 3;          // failed flashes in a row that close a side
// Probes refused for a reason in a row after which a side probes on at its far distances
// (kFarGrowth) from there: 20 % of T, or a factor of 1.5 of P, in the longest steps. A refused
// flash costs some 40-80 K-value calls; stepped finely over the whole reach (a factor of 20 of
// P) the flood's dew pressure at 380 K from 30,000 kPa took up to 50,000. From 300 times its
// upper dew pressure at 443.85 K the flood is refused down to some 3.3e6 kPa, and a side that
// closed there left its dew point at 72,048 kPa unfound.
constexpr int kMostRefusedProbes = 40;
// Of ln T or ln P: the widest gap between the probes inside a step whose ends both show the phase
// the point starts from, once a scan without them has found nothing.
constexpr double kInsideProbeGap = 5e-4;
// The most probes the pass inside the steps makes in all, the steps nearest the start first. A
// band narrower than a step lies beside a critical point, within some tens of steps of a start
// beside it (the natural-gas liquid's at 394 K from 380 K: about 140 probes); unbounded, the
// pass probed a factor of 20 of P either side 5e-4 apart, some 12,000 flashes, before it
// refused a dew pressure above the gas's cricondentherm (the plant's feed at 848 K).
constexpr int kMostInsideProbes = 400;
// The most brackets a judge passes over before the scan gives up: each costs a carry onto the
// equation and the flashes that confirm it.
constexpr int kMostJudgedBrackets = 8;

// What a fixed-state flash shows: one phase, named a liquid or a vapour (or named a liquid and
// read as the gas by a dew point's probes), two phases, or no answer: a flash that failed, or
// one the router refused for a reason it names (Refused: a second liquid the set cannot report,
// a fourth phase, a free-water phase the model cannot split), a state whose phases an answer
// cannot hold rather than a flash that found none.
enum class Shown { Failed, Refused, Liquid, Vapour, Two, LiquidAsGas };

bool liquidLike(Shown s) { return s == Shown::Liquid || s == Shown::LiquidAsGas; }

// Whether the probe showing S gave phases at all.
bool answered(Shown s) { return s != Shown::Failed && s != Shown::Refused; }

// The bracket of the wanted boundary in ln X: the one-phase end and the two-phase end.
struct ScanBracket {
  double one = 0.0, two = 0.0;
};

// A probe in ln X: what it showed and whether that was a second liquid (two liquids without a
// vapour, or a refusal for a second liquid the set cannot report).
struct Probe {
  double u = 0.0;
  Shown shown = Shown::Failed;
  bool secondLiquid = false;
};

class SaturationScan {
 public:
  SaturationScan(std::int32_t stream, bool dew, bool findsP, std::size_t water, double t, double p,
                 bool dryOnly, ScannedBracketJudge* judge)
      : stream_(stream),
        dew_(dew),
        findsP_(findsP),
        water_(water),
        t_(t),
        p_(p),
        dryOnly_(dryOnly),
        judge_(judge) {}

  // What the fixed-state flash at ln X = U shows. With DRYONLY a flash that holds free water
  // shows no boundary of the hydrocarbons alone, and is stepped over as a refused one is
  // (Refused): counted as failed, three in a row closed the side, and carbon dioxide for storage
  // with 300 ppm water at 290 K from 1e6 kPa, free water down to some 6300 kPa, had its dew
  // pressure (5603.6 kPa) refused.
  Shown at(double u) {
    SidePhases s;
    // The ends of the range as they are, not as ln and exp round them.
    const double x = findsP_ ? std::clamp(std::exp(u), kLowestPressure, kHighestPressure)
                             : std::clamp(std::exp(u), kLowestTemperature, kHighestTemperature);
    flash::clearRouterRefusal();
    if (!fixedStatePhases(stream_, findsP_ ? t_ : x, findsP_ ? x : p_, water_, s,
                          dew_ ? FeedFluid::Gas : FeedFluid::AsLabelled)) {
      const flash::RouterRefusal why = flash::lastRouterRefusal();
      liquidsSplit_ = why == flash::RouterRefusal::SecondLiquid;
      return why == flash::RouterRefusal::None ? Shown::Failed : Shown::Refused;
    }
    liquidsSplit_ = false;
    if (dryOnly_ && s.water > kScanPresent) return Shown::Refused;
    const bool vapour = s.vapour > kScanPresent, liquid = s.liquid > kScanPresent;
    incipient_ = dew_ ? s.liquid : s.vapour;
    liquidsSplit_ = !vapour && liquid && s.split;
    if (vapour && liquid) return Shown::Two;
    if (vapour) return s.readAsGas ? Shown::LiquidAsGas : Shown::Vapour;
    return liquid ? Shown::Liquid : Shown::Failed;
  }

  // Whether S is the one phase the point starts from: the gas of a dew point, however the
  // flash names it, or the liquid of a bubble point.
  bool starts(Shown s) const {
    return dew_ ? s == Shown::Vapour || s == Shown::LiquidAsGas : s == Shown::Liquid;
  }

  // The brackets of the wanted boundary between the flashes at A and B, neighbours showing SA
  // and SB, into OUT, the likelier first; their count (0 to 2). One phase named a liquid on one
  // side and a vapour on the other (a liquid a dew point's probes read as the gas included) is
  // bisected for two phases between them: a band narrower than a step, or the fluid's name
  // crossing over. Where the phases at both ends are ones the point starts from (a dew point's
  // liquid read as the gas below the band, its vapour above), either end of the band can hold
  // the point: A's first, then B's. From 300 K the carbon-dioxide-rich fluid at 7700 kPa
  // stepped over its band (301.45-302.09 K) and narrowed onto the bubble end alone, and the dew
  // point went unfound.
  int brackets(double a, Shown sa, double b, Shown sb, std::array<ScanBracket, 2>& out) {
    startingPair_ = startingPair_ || (!farStep_ && starts(sa) && starts(sb));
    if (starts(sa) && sb == Shown::Two) return out[0] = {a, b}, 1;
    if (starts(sb) && sa == Shown::Two) return out[0] = {b, a}, 1;
    const bool oneEach =
        (liquidLike(sa) && sb == Shown::Vapour) || (sa == Shown::Vapour && liquidLike(sb));
    for (int k = 0; oneEach && k < kMostScanBisections && std::abs(a - b) > kScanWidth; ++k) {
      const double mid = 0.5 * (a + b);
      const Shown sm = at(mid);
      if (!answered(sm) && !insideTheBand()) return 0;
      if (sm == Shown::Two) {
        out[0] = starts(sa) ? ScanBracket{a, mid} : ScanBracket{b, mid};
        out[1] = {b, mid};
        return starts(sa) && starts(sb) ? 2 : 1;
      }
      (besideTheLiquid(sm) == liquidLike(sa) ? a : b) = mid;
    }
    return probesInside_ && !farStep_ && starts(sa) && starts(sb) ? bandInside(a, b, out) : 0;
  }

  // The brackets of a band lying wholly inside the step from A to B, both of whose ends show the
  // phase the point starts from, probed at most kInsideProbeGap apart from A; their count (0 or
  // 2), the end nearer A first. Between the critical pressure and the cricondenbar the natural-
  // gas liquid at 5222 kPa holds two phases over 0.3 K about 394 K, named a liquid on both sides,
  // and steps of 2 K passed over it.
  int bandInside(double a, double b, std::array<ScanBracket, 2>& out) {
    const int parts = static_cast<int>(std::ceil(std::abs(b - a) / kInsideProbeGap));
    double before = a;
    for (int k = 1; k < parts; ++k) {
      if (insideProbesLeft_ == 0) return 0;
      --insideProbesLeft_;
      const double u = a + (b - a) * k / parts;
      const Shown s = at(u);
      if (s == Shown::Two) return out[0] = {before, u}, out[1] = {b, u}, 2;
      if (!answered(s)) continue;
      if (!starts(s)) return 0;
      before = u;
    }
    return 0;
  }

  // Whether the probe that showed S, met while a liquid is bisected from a vapour, lies on the
  // liquid's side of the band. A bubble point's probe of two liquids there lies inside the band:
  // beside a mixture's critical point the route names the vapour of the band's dew end a second
  // liquid (ethylene / ethane 0.4 / 0.6 at 4950 kPa: liquid below 295.5729 K, vapour and liquid
  // to about 295.70 K, two liquids to 295.796 K, vapour above), and read as the liquid the
  // bisection passed the bubble end and narrowed onto the dew end, where no vapour forms.
  // A set without liquid-liquid K-values refuses those states for the second liquid, and the
  // bisection stopped there: such a probe lies inside the band too.
  bool besideTheLiquid(Shown s) const { return liquidLike(s) && !insideTheBand(); }
  bool insideTheBand() const { return !dew_ && liquidsSplit_; }

  // Whether a step whose ends both show the starting phase is probed inside (bandInside).
  void probeInside() { probesInside_ = true; }

  // Whether the steps that follow are ones beyond the reach (scanFrom): a band narrower than a
  // step lies beside a critical point near the start, and no probe looks inside those steps.
  // Probed inside, they took the flood's dew pressure at 500 K from 5e6 kPa, refused above 3.5e6
  // kPa, to 24,000 K-value calls.
  void stepFar(bool far) { farStep_ = far; }

  // Whether two neighbouring steps have both shown the phase the point starts from: without
  // such a pair the pass inside the steps probes nothing the steps did not.
  bool sawStartingPair() const { return startingPair_; }

  // Whether the probes inside the steps are spent: the pass ends there.
  bool spent() const { return probesInside_ && insideProbesLeft_ == 0; }

  // Whether one of the brackets between A and B (brackets) narrows onto the wanted boundary
  // whose point the judge, where there is one, lets stand; into OUT.
  bool boundaryBetween(double a, Shown sa, double b, Shown sb, ScanBracket& out) {
    std::array<ScanBracket, 2> found;
    const int n = brackets(a, sa, b, sb, found);
    if (n > 0) nearestBracket_ = std::min({nearestBracket_, fromStart(a), fromStart(b)});
    for (int k = 0; k < n; ++k) {
      if (narrow(found[k]) && judged(found[k])) return out = found[k], true;
    }
    return false;
  }

  // The distance of U from the start in ln X.
  double fromStart(double u) const { return std::abs(u - std::log(findsP_ ? p_ : t_)); }

  // Whether the last probe showed a second liquid (Probe::secondLiquid).
  bool secondLiquidShown() const { return liquidsSplit_; }

  // Notes the neighbouring probes BEFORE and NOW of a side where the first edge of the starting
  // phase alone beside a second liquid is not yet met (SecondLiquidEdge), the probe of that phase
  // within the scan's reach of the start (a factor of 2 of T, 20 of P): far beyond it the
  // equation is no fluid's, and light alkanes split into two liquids below 5 K (the natural-gas
  // liquid at 5225 kPa, which has no bubble point there).
  void noteEdge(const Probe& before, const Probe& now) {
    if (edgeMet_) return;
    const double reach = findsP_ ? kPressureReach : kTemperatureReach;
    const auto alone = [&](const Probe& q) {
      return starts(q.shown) && !q.secondLiquid && fromStart(q.u) <= reach;
    };
    if (alone(before) && now.secondLiquid) {
      edge_ = {before, now};
    } else if (alone(now) && before.secondLiquid) {
      edge_ = {now, before};
    } else {
      return;
    }
    edgeMet_ = true;
  }

  // The edge met (noteEdge) bisected: Shown or Refused as its second-liquid end is, where every
  // probe shows the starting phase alone or the second liquid; a probe of two phases there is a
  // bracket of the boundary (into OUT where its point stands: Point), and anything else leaves
  // no verdict (None), as does an edge no nearer the start than a bracket of two phases the scan
  // met (whose point did not stand: the call's refusal is then that no point was found). Methane
  // / propane / toluene at 82,324 kPa from 350 K meets the edge near 211 K, and a bracket near
  // 13 K, where the equation is far from any fluid.
  enum class EdgeVerdict { None, Point, Shown, Refused };
  EdgeVerdict edgeVerdict(ScanBracket& out) {
    if (!edgeMet_ || std::min(fromStart(edge_[0].u), fromStart(edge_[1].u)) >= nearestBracket_)
      return EdgeVerdict::None;
    Probe alone = edge_[0], second = edge_[1];
    for (int k = 0; k < kMostScanBisections && std::abs(alone.u - second.u) > kScanWidth; ++k) {
      const double mid = 0.5 * (alone.u + second.u);
      const Probe m{mid, at(mid), liquidsSplit_};
      if (m.shown == Shown::Two) {
        return boundaryBetween(alone.u, alone.shown, mid, m.shown, out) ? EdgeVerdict::Point
                                                                        : EdgeVerdict::None;
      }
      if (m.secondLiquid) {
        second = m;
      } else if (starts(m.shown)) {
        alone = m;
      } else {
        return EdgeVerdict::None;
      }
    }
    return second.shown == Shown::Refused ? EdgeVerdict::Refused : EdgeVerdict::Shown;
  }

  // Whether the judge lets the point of the narrowed bracket B stand (true without a judge).
  // Where it does not and the two-phase end holds no more than a trace of the incipient phase
  // (kBracketEndTrace), the judge is asked once more from the first probe further inside the band
  // (kDeeperInside) that holds more: beside a mixture's critical point a route's flash just
  // beyond the boundary can hold a trace of a phase that is the feed itself, no start for the
  // carry onto the equation. Nitrogen / n-butane 0.3 / 0.7 at 9180 kPa from 600 K narrowed onto
  // 407.31289 K, 1.5e-4 K beyond the bubble point, where 41 = 2 and -1 with liquid-liquid
  // K-values held 1.4e-9 of a vapour within 1e-4 of the feed: refused.
  bool judged(const ScanBracket& b) {
    if (judge_ == nullptr) return true;
    if (judgedLeft_ == 0) return false;
    --judgedLeft_;
    const double two = std::exp(b.two);
    if (judge_->stands(findsP_ ? t_ : two, findsP_ ? two : p_, {std::exp(b.one), two})) return true;
    if (dryOnly_ || !(incipient_ <= kBracketEndTrace) || b.two == b.one) return false;
    const double inward = b.two > b.one ? 1.0 : -1.0;
    for (const double depth : kDeeperInside) {
      const double u = b.two + inward * depth;
      if (at(u) != Shown::Two) return false;
      if (incipient_ <= kBracketEndTrace) continue;
      const double x = std::exp(u);
      return judge_->stands(findsP_ ? t_ : x, findsP_ ? x : p_, {std::exp(b.one), x});
    }
    return false;
  }

  // Whether the judge has passed over as many brackets as it may: the scan ends there.
  bool judgedOut() const { return judge_ != nullptr && judgedLeft_ == 0; }

  // The bracket narrowed to kScanWidth; false on a flash without phases, and where the two-phase
  // end holds the incipient phase as the larger share: the band's other boundary. In a free-water
  // set, whose answer is that end itself, false where it holds more than kIncipientAnswered: a
  // jump of the route's flashes, no boundary (carbon dioxide for storage with 300 ppm water at
  // 7500 kPa: one phase above 301.2955 K, a third of the feed liquid below it). A dew point's
  // probes read a one-phase liquid as the gas, and from 290 K the carbon-dioxide-rich fluid at
  // 7652 kPa narrowed onto its bubble point, 300.92 K, 1.1 K below its dew point.
  // Where a judge carries a bubble point onto the equation, such an end goes to the judge all
  // the same: beside a mixture's critical point the phases differ by a trace, their shares follow
  // the lever rule over that trace, and a route's flash at the edge of its band can hold the
  // incipient phase as the larger share. Nitrogen / n-butane 0.3 / 0.7 at 9170 kPa, some 10 kPa
  // above its critical pressure, showed 54 % vapour there, 5e-4 K below its bubble point
  // (407.34607 K), on most routes, and from 350 K the bubble temperature was refused. The
  // judge's carry finds no point at the band's other end (there the wanted incipient phase is
  // the feed itself), and a point it does find stands only once confirmed. A dew point's such end
  // is passed over still: its probes read a liquid as the gas, and the natural-gas liquid at
  // 5225 kPa, above its cricondenbar, had a dew point carried elsewhere from 300 K. Only within
  // the scan's reach of the start (a factor of 2 of T, 20 of P): far beyond it the equation is no
  // fluid's, and methane / propane / toluene at 82,324 kPa from 350 K had a bubble point of two
  // liquids carried and confirmed at 12.3 K.
  bool narrow(ScanBracket& b) {
    for (int k = 0; k < kMostScanBisections && std::abs(b.one - b.two) > kScanWidth; ++k) {
      const double mid = 0.5 * (b.one + b.two);
      const Shown sm = at(mid);
      if (!answered(sm)) return false;
      (sm == Shown::Two ? b.two : b.one) = mid;
    }
    if (at(b.two) != Shown::Two) return false;
    if (dryOnly_) return incipient_ <= kIncipientAnswered;
    const double reach = findsP_ ? kPressureReach : kTemperatureReach;
    return incipient_ <= kIncipientAtBoundary ||
           (judge_ != nullptr && !dew_ && fromStart(b.two) <= reach);
  }

 private:
  std::int32_t stream_;
  bool dew_, findsP_;
  std::size_t water_;
  double t_, p_;
  bool dryOnly_;
  double incipient_ = 0.0;  // the incipient phase's share at the last probe
  // Whether the last probe showed two liquids and no vapour, or was refused for a second liquid.
  bool liquidsSplit_ = false;
  bool probesInside_ = false;
  bool startingPair_ = false;
  bool farStep_ = false;
  int insideProbesLeft_ = kMostInsideProbes;
  ScannedBracketJudge* judge_;
  int judgedLeft_ = kMostJudgedBrackets;
  // The distance in ln X from the start of the nearest bracket of two phases met.
  double nearestBracket_ = std::numeric_limits<double>::infinity();
  bool edgeMet_ = false;
  std::array<Probe, 2> edge_;  // the starting phase alone, and the second liquid beside it
};

// One scan from U0, whose flash shows S0, outward by turns below and above; into FOUND.
bool scanFrom(SaturationScan& scan, const Probe& start, bool findsP, ScanBracket& found) {
  const double u0 = start.u;
  const double lowest = std::log(findsP ? kLowestPressure : kLowestTemperature);
  const double highest = std::log(findsP ? kHighestPressure : kHighestTemperature);
  const double reach = findsP ? kPressureReach : kTemperatureReach;
  const double longest = findsP ? kLongestPressureStep : kLongestTemperatureStep;
  // Two cursors, below and above the start, stepped by turns. A probe that shows no phases is
  // stepped over, and no bracket ends at it: where a fluid's light phase turns from a vapour
  // into a second liquid, the route's flash can fail over a band narrower than a step (the wet
  // gas at 195 K, 5211 kPa, between its three-phase region and its bubble point at 5569.6 kPa).
  // A side closes after kMostFailedProbes failures in a row, and at the end of the range; a
  // probe refused for a reason neither counts nor breaks that row, and the side steps on over
  // the refused region, at its far distances after kMostRefusedProbes such probes in a row.
  // Past the reach, or such a run, a side's probes lie kFarGrowth farther from the start each
  // (far), whatever they show. The carbon-dioxide flood with water at
  // 17,456.2 kPa holds a vapour, an oil and water from about 380.5 to 421.6 K, which a set
  // without liquid-liquid K-values refuses (-110), and from 368.6 K, in the two-phase band
  // below, the side closed 4 K into that region, 59 K short of the dew point at 443.85 K.
  double last[2] = {u0, u0}, step[2] = {kFirstScanStep, kFirstScanStep};
  double far[2] = {0.0, 0.0};  // the distance of a side's last far probe from the start, or 0
  Shown shown[2] = {start.shown, start.shown};
  bool secondLiquid[2] = {start.secondLiquid, start.secondLiquid};
  int failures[2] = {0, 0}, refusals[2] = {0, 0};
  bool open[2] = {true, true};
  bool any = false;
  while (!any && (open[0] || open[1]) && !scan.spent() && !scan.judgedOut()) {
    for (int k = 0; k < 2 && !any; ++k) {
      if (!open[k]) continue;
      double u = last[k] + (k == 0 ? -step[k] : step[k]);
      if (far[k] > 0.0 || std::abs(u - u0) > reach || refusals[k] >= kMostRefusedProbes) {
        far[k] = kFarGrowth * (far[k] > 0.0 ? far[k] : std::min(reach, std::abs(last[k] - u0)));
        u = k == 0 ? u0 - far[k] : u0 + far[k];
      }
      // The end of the range is probed itself before the side closes: the far probes pass it
      // by up to a quarter of their distance, and the 200-component oil with water had its dew
      // pressure at 410 K (1.063e-4 kPa) between the last far probe from 1000 kPa (6.4e-4 kPa)
      // and the range's end, unfound.
      if (u < lowest || u > highest) {
        const double end = k == 0 ? lowest : highest;
        if (last[k] == end) {
          open[k] = false;
          continue;
        }
        u = end;
      }
      scan.stepFar(far[k] > 0.0);
      const Shown s = scan.at(u);
      const Probe now{u, s, scan.secondLiquidShown()};
      scan.noteEdge({last[k], shown[k], secondLiquid[k]}, now);
      secondLiquid[k] = now.secondLiquid;
      if (s != Shown::Refused) failures[k] = s == Shown::Failed ? failures[k] + 1 : 0;
      refusals[k] = s == Shown::Refused ? refusals[k] + 1 : 0;
      if (failures[k] >= kMostFailedProbes) open[k] = false;
      // A bracket that narrows onto another boundary is passed over.
      any =
          answered(s) && answered(shown[k]) && scan.boundaryBetween(last[k], shown[k], u, s, found);
      last[k] = u, shown[k] = s;
      step[k] = std::min(longest, kScanGrowth * step[k]);
    }
  }
  return any;
}

}  // namespace

bool scannedSaturationBracket(std::int32_t stream, bool dew, bool findsP, std::size_t water,
                              double& t, double& p, WaterDewPoint* ends, ScannedBracketJudge* judge,
                              SecondLiquidEdge* secondLiquid) {
  if (secondLiquid != nullptr) *secondLiquid = SecondLiquidEdge::None;
  const double x0 = findsP ? p : t;
  if (!(x0 > 0.0)) return false;
  const double u0 = std::log(x0);
  SaturationScan scan(stream, dew, findsP, water, t, p, freeWaterInFeed(), judge);
  // A start the route refuses for a reason lies inside a region of more phases than an answer
  // holds; the point can lie beyond its edge (the flood from 340 K).
  const Shown s0 = scan.at(u0);
  if (s0 == Shown::Failed) return false;
  const Probe start{u0, s0, scan.secondLiquidShown()};
  ScanBracket found;
  // A band narrower than a step, one phase the point starts from on both sides of it, shows at
  // neither end: where the steps alone find nothing, the scan is run again probing inside them,
  // if any two neighbouring steps showed that phase.
  bool any = scanFrom(scan, start, findsP, found);
  if (!any && scan.sawStartingPair() && !scan.judgedOut()) {
    scan.probeInside();
    any = scanFrom(scan, start, findsP, found);
  }
  if (!any && !scan.judgedOut()) {
    using V = SaturationScan::EdgeVerdict;
    const V v = scan.edgeVerdict(found);
    any = v == V::Point;
    if (secondLiquid != nullptr && (v == V::Shown || v == V::Refused)) {
      *secondLiquid = v == V::Shown ? SecondLiquidEdge::Shown : SecondLiquidEdge::Refused;
    }
  }
  if (!any) return false;
  (findsP ? p : t) = std::exp(found.two);
  if (ends != nullptr) *ends = {std::exp(found.one), std::exp(found.two)};
  return true;
}

bool secondLiquidFormsAtScannedEdge() { return gSecondLiquidShown; }
void forgetSecondLiquidEdge() { gSecondLiquidShown = false; }
void noteSecondLiquidEdge() { gSecondLiquidShown = true; }

}  // namespace api_flash
