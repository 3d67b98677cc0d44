// The state of an enthalpy or entropy flash refined onto the value asked for.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "api/flash/saturation_check.hpp"

namespace api_flash {

// The distance, relative for the temperature and absolute for a phase fraction, within which
// a state of a given enthalpy or entropy at a given pressure answers without further
// refinement: half of 1e-7, so that the temperature returned, rounded to its single-precision
// word, still lies within 1e-7 of the state that meets the value (an answer 9.4e-8 from it came
// back 1.002e-7 away), and well inside the header's 1e-5 with room for the first-order terms
// of the bound that shows it (searchedTemperature). A temperature whose word steps by more
// than 1e-7 of it stands only nearer (a liquid at 87 K stood 1.9e-8 from the value's state
// and its word came back 1.13e-7 away).
inline constexpr double kSearchedStateStands = 5e-8;

// What the flash an enthalpy or entropy search of the temperature (types 3, 9) left the
// current stream in tells of its state. At a given pressure the enthalpy rises with the
// temperature at least as steeply as the phases' own heat capacities weighted by their
// fractions (a phase that grows with T only adds its latent heat), and dS = dH / T, so a
// residual r in H bounds the temperature's distance from the state that meets the value by
// r / Cp, and between two phases the fractions' by r over the enthalpy of one phase less the
// other's. With more phases or two liquids of a split the fractions have no such bound: such a
// state stands only within 1e-10 of the temperature, the width at which the refinement's
// secant steps stop, or, once a trial of the refinement lies across the value's state from it,
// by the fractions' change between the two (refineSpecifiedState). With a heat capacity
// missing, nothing is known.
struct SearchedTemperature {
  // The state lies within kSearchedStateStands of the one that meets the value (1e-10 of the
  // temperature where its fractions have no bound), and its residual within
  // kSpecifiedStateTolerance: it answers as it stands.
  bool stands = false;
  double residual = std::numeric_limits<double>::quiet_NaN();  // as refineSpecifiedState's
  // K, the Newton step -r / slope: the slope the frozen heat capacity's, or the search's own
  // between its last two temperatures where that is steeper (the latent heat of two phases).
  double step = std::numeric_limits<double>::quiet_NaN();
  // The fractions of its vapour, liquid, free water and solid; not known (NaN) where the
  // liquid is split in two, whose shares the record does not hold.
  std::array<double, 4> shares = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0.0};
};
//   entropy  in  true: TARGET is a molar entropy; false: a molar enthalpy (set 1)
//   target   in  the value asked for
// Reads the current stream's record (for an entropy, evaluates its entropy again).
SearchedTemperature searchedTemperature(bool entropy, double target);

// What the flash of a search for the temperature of a given enthalpy or entropy (TYPE 3 or 9,
// run as KIND and to be refined: REFINE) tells of its state; nothing for another search.
SearchedTemperature searchedTemperatureOf(FlashType type, std::int32_t kind, bool refine,
                                          double target);

// The temperature or pressure that an enthalpy or entropy flash of stream N found, refined by
// secant steps on fixed-state flashes of the same stream until the stream's molar enthalpy
// (entropy) meets TARGET to the flashes' own precision: the general flash stops once its
// residual is within its tolerance, which leaves the pressure of a gas, whose enthalpy and
// entropy change little with it, up to 2e-4 off the state that meets the value. Where the
// secant steps stop short, the zero between trials of either sign is narrowed by regula falsi.
// The steps on a temperature stop at a trial that its own flash puts within
// kSearchedStateStands of the value's state: by its heat capacity (SearchedTemperature) or,
// where that leaves its fractions free, by their change from the nearest trial across the
// value's state holding the same phases (the search's own state among them): over so short a
// way each fraction moves one way, so the state between lies no further from either.
//   stream        in      the stream, its feed loaded
//   entropy       in      true: TARGET is a molar entropy (h(13)); false: a molar enthalpy
//                         (h(12)); set 1
//   findsPressure in      true: P is refined at T; false: T at P
//   target        in      the value asked for
//   t, p          in/out  the state the flash found; out the refined one
// Returns true when the refined state meets TARGET closer than the found one, false (T and P
// unchanged) when it does not or a flash fails. The stream is left flashed at the last trial;
// METHERE (where given) is set true when that trial is the state returned and meets TARGET to
// kSpecifiedStateTolerance, so that the caller needs no flash of its own there.
bool refineSpecifiedState(std::int32_t stream, bool entropy, bool findsPressure, double target,
                          double& t, double& p, bool* metThere = nullptr,
                          const SearchedTemperature* searched = nullptr);

// The tolerance of a specified state, relative to the larger of the value asked for and 50 K
// of the gas constant's heat capacity (an enthalpy) or the gas constant (an entropy): the
// fixed-state flash at the state an enthalpy or entropy search answers with meets the value to
// this.
inline constexpr double kSpecifiedStateTolerance = 1e-5;

// The scale of the tolerance on a specification's residual: the value asked for, at least 50 K
// of the gas constant's heat capacity for an enthalpy (as the flash scales its own test) or
// the gas constant for an entropy (set 1: kJ/kmol, kJ/(kmol K)).
double specifiedScale(bool entropy, double target);

// Whether the fixed-state flash of stream N at T and P meets TARGET (as refineSpecifiedState)
// to kSpecifiedStateTolerance. The stream is left flashed there.
bool specifiedStateMet(std::int32_t stream, bool entropy, double target, double t, double p);

// The temperature at pressure P where stream N's molar enthalpy or entropy meets TARGET, found
// on fixed-state flashes alone: steps out from the start T (doubling) to a change of sign of
// the residual, then bisection to 1e-10 of T. The searches of the general flash stop from some
// starts (a liquid beside free water, whose entropy changes little with T, lost its bracket);
// both rise with the temperature at a given pressure, so a bracket holds the answer. Trials
// the route refuses (a second liquid the set cannot report) are stepped over: a start refused
// begins from the nearest trial answered on either side, and steps that went over a refused
// region look for the nearest trial answered beyond it before they give up, so that a band the
// set answers between two such regions is not passed by. The record's working vapour and
// liquid Z are cleared first (what a failed search left there is no start for these trials).
//   stream   in      the stream, its feed loaded
//   entropy  in      true: TARGET is a molar entropy; false: a molar enthalpy (set 1)
//   target   in      the value asked for
//   t        in/out  in the start, out the temperature found
//   p        in      the pressure
// Returns false (T unchanged) when no bracket is found between a quarter and four times the
// start, a flash inside the bracket fails, or the residual steps across the bracket's end.
// The stream is left flashed at the temperature found (at the last trial when none is).
bool searchSpecifiedTemperature(std::int32_t stream, bool entropy, double target, double& t,
                                double p);

// The molar enthalpy or entropy of the current stream's flash as the exported flash reports it
// (set 1; an entropy evaluated again, the free water's taken as the exports give it); not a
// number when the entropy evaluation fails.
double reportedValue(bool entropy);

// While one lives, a fixed-state flash of an enthalpy trial's temperature search that failed is
// noted, and the same flash (stream, temperature and pressure) in a later trial is taken as
// failed without running it again: the trials of one vapour-fraction flash step out from one
// start towards the same region the route refuses. The notes begin empty at the outermost
// scope; nests; one thread.
class ScopedTrialFailures {
 public:
  ScopedTrialFailures();
  ~ScopedTrialFailures();
  ScopedTrialFailures(const ScopedTrialFailures&) = delete;
  ScopedTrialFailures& operator=(const ScopedTrialFailures&) = delete;
};

// While one lives, the temperature of a given enthalpy (type 3) is the trial of a search of
// another variable (the vapour-fraction search's), judged by its vapour fraction alone: the
// state the search found is the trial, not refined onto the enthalpy (where no state meets it,
// between two names of one fluid, refining refused the trial and ended the search; at a dew
// point's enthalpy the refined state kept a trace of liquid). Nests; one thread.
class ScopedEnthalpyTrials {
 public:
  ScopedEnthalpyTrials();
  ~ScopedEnthalpyTrials();
  ScopedEnthalpyTrials(const ScopedEnthalpyTrials&) = delete;
  ScopedEnthalpyTrials& operator=(const ScopedEnthalpyTrials&) = delete;
  static bool active();
};

}  // namespace api_flash
