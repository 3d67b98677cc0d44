// The own search of FLASHR: the state of one search and its steps. Private to the flash
// layer: phase_fraction_search.cpp holds the trials, the march, the bracketed search and the
// water handling, eos_root_search.cpp the root search of equation-of-state methods that walks
// away from trivial solutions first.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "flash/flash_arguments.hpp"
#include "flash/phase_fraction.hpp"
#include "flash/phase_fraction_search.hpp"

namespace flash::fraction_search {

inline constexpr double kBig = 1e30;
inline constexpr double kMissing = -1.5e35;
inline constexpr std::int32_t kSearchStepLimit = 20;

// Signs as the search reads them: zero counts as positive, and so does -0.0.
inline bool positive(double v) { return !std::signbit(v) || v == 0.0; }
inline bool sameSign(double a, double b) { return positive(a) == positive(b); }
inline double withSign(double magnitude, double s) {
  return positive(s) ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Where the search goes after a step: a new trial from the held fractions (top), the trial
// at VNEW (step), the convergence test, the next step of the march or bracketed search, the
// failure or water completion, or the end.
enum class Next { top, step, converge, mainStep, fail, complete, exit };

class Search {
 public:
  Search(FractionFlash& a, const SearchSetting& s) : a_(a), s_(s) { iso_.state = &isoState_; }
  Search(const Search&) = delete;  // iso_ points at this object's own state
  Search& operator=(const Search&) = delete;
  void run();

 private:
  // The pass and its trials.
  void setUp();
  void mapFlash();
  void waterStartEstimate();
  Next trial();
  void chooseKStart();
  void flashAtTrial();
  void evaluateTrial();
  Next afterTrial();
  void waterCheck();
  Next converge();
  Next settlingStep();
  // The march and the bracketed search.
  Next mainStep();
  void capFirstSteps();
  Next marchStep();
  Next bracketStep();
  bool newFlashStepTooSmall() const;
  Next closingDewStep();
  Next closedBracket(std::int32_t mark);
  bool waterBubbleClosed() const;
  bool pureWaterDew() const;
  bool waterVapourOverWetLiquid() const;
  Next finalStep(std::size_t far);
  Next takeStep();
  Next failure();
  Next complete();
  // The root search of equation-of-state methods.
  Next eosStep();
  Next bestPointsStep();
  bool goodPoint() const;
  Next badPoint();
  void narrowOnBadPoint();
  bool walkAway();
  double walkSign() const;
  void correlationStart();
  Next onGoodPoint();
  void keepBestPoints();
  Next twoGoodPoints();
  Next extrapolatedStep();
  void boundStep(double bound, std::int32_t& count, const char* name, double stepSign);
  double& varied() { return a_.ITPFIX == 1 ? a_.state->T : a_.state->P; }

  FractionFlash& a_;
  const SearchSetting& s_;
  // The flashes at fixed T and P keep their own split; the search reads the fractions it
  // wants from it.
  SplitState isoState_;
  IsothermalFlash iso_;
  bool trace_ = false;
  std::int32_t water_ = 0;
  double heldLiquid_ = 0.0;

  // Pass state.
  std::int32_t pass_ = 1;
  bool secondPass_ = false;
  double passT_ = 0.0, passP_ = 0.0;
  double tolT_ = 1e-5, tolP_ = 1e-4, dtolsp_ = 5e-5;
  double vnew_ = 0.0, dvar_ = 0.0, dvarmn_ = 0.0, dz_ = 1.0;
  std::int32_t itrial_ = 0, limits_ = 0, capCount_ = 0;
  std::array<double, 3> vs_{}, gs_{};
  double bestV_ = 0.0, bestG_ = kBig, bestSigned_ = 0.0;
  // The last trial on either side of the root (GFLSH below 0 and at or above it), and the
  // halvings of the bracket between them taken after the trial limit.
  struct Side {
    bool held = false;
    double v = 0.0, g = 0.0;
  };
  Side lastBelow_, lastAbove_;
  std::int32_t settling_ = 0;
  bool forcedFresh_ = false, finalStep_ = false, freshFlash_ = false;
  std::int32_t mark_ = 0;
  double arerr_ = 0.0;
  // The fractions of the last flash, the local held-fraction word and the flash words.
  double lTot_ = 0.0, lHc_ = 0.0, lW_ = 0.0, lV_ = 0.0;
  std::int32_t localFix_ = 0, ktriv_ = 0, kxnew_ = 1;
  // Water words.
  std::int32_t iwprop_ = 0, iwdis_ = 0;
  bool checked_ = false;
  double saturation_ = 0.0, t1_ = 0.0;
  // Equation-of-state search words; iserch_ also counts the march.
  std::int32_t iserch_ = 0, iextrp_ = 0, reversal_ = 0, corrStep_ = 5, searchLimit_ = 10;
  bool good_ = false, twoPoint_ = false;
  double v1_ = 0.0, g1_ = kBig, v2_ = 0.0, g2_ = kBig, vstor_ = 0.0, gstor_ = 0.0;
  double prevSign_ = 0.0, growth_ = 1.0, vmin_ = -kBig, vmax_ = kBig;
  std::int32_t vminCount_ = 0, vmaxCount_ = 0;
  double searchStart_ = 0.0, estimateStart_ = 0.0;
};

}  // namespace flash::fraction_search
