// The root search of equation-of-state methods inside the own search of FLASHR: trials too
// near a trivial solution (phases alike, K-values close together) walk on until a good point
// is found; good points take extrapolated steps until GFLSH changes sign, and the bracket then
// goes to the main search.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flash/flash_print.hpp"
#include "flash/fraction_search_run.hpp"
#include "flash/phase_split.hpp"
#include "services/services.hpp"
#include "thermo/phase/flash_bounds.hpp"

namespace flash::fraction_search {

using services::FLTOL;
namespace fltol = services::fltol;

// One step of the root search.
Next Search::eosStep() {
  ++iserch_;
  if (iserch_ > kSearchStepLimit) return bestPointsStep();
  return goodPoint() ? onGoodPoint() : badPoint();
}

// The step limit reached: the search goes on between the two best good points, if it has
// two different ones.
Next Search::bestPointsStep() {
  if (!good_ || v1_ == v2_) return Next::fail;
  vs_[0] = v2_;
  gs_[0] = g2_;
  a_.VAR = v2_;
  vnew_ = v1_;
  if (trace_) {
    writef(a_.IOUT, "EOS SEARCH - ISERCH %4d USING V1EOS FOR VNEW", iserch_);
    writef(a_.IOUT, "EOS SEARCH - V1EOS=%14.6E  G1EOS= %14.6E", v1_, g1_);
    writef(a_.IOUT, "EOS SEARCH - V2EOS=%14.6E  G2EOS= %14.6E", v2_, g2_);
  }
  itrial_ = 1;
  iserch_ = 0;
  return Next::top;
}

// Whether the trial is away from a trivial solution: the compressibility factors of the
// phases apart by DZGOOD (smaller for a denser liquid), or else the K-values other than
// water's spread over a factor of 20 at least.
bool Search::goodPoint() const {
  const double dzgood = a_.ZL > 0.4 ? 0.04 : (a_.ZL > 0.25 ? 0.06 : 0.08);
  if (trace_) writef(a_.IOUT, "EOS SEARCH - DZ = ZV-ZL=%14.6E     DZGOOD=%14.6E", dz_, dzgood);
  if (dz_ >= dzgood) return true;
  double kmin = 1e30, kmax = 1e-30;
  for (std::int32_t i = 1; i <= a_.NCOMP; ++i) {
    if (i == water_) continue;
    const double k = a_.XK[static_cast<std::size_t>(i - 1)];
    kmin = std::min(kmin, k);
    kmax = std::max(kmax, k);
  }
  if (trace_) writef(a_.IOUT, "EOS SEARCH - SMALLEST K=%14.6E  LARGEST K=%14.6E", kmin, kmax);
  return kmax >= 20.0 * kmin;
}

// A trial near a trivial solution: halfway back to the last good point when there is one,
// else a further step of the walk.
Next Search::badPoint() {
  if (good_) {
    narrowOnBadPoint();
  } else if (!walkAway()) {
    return Next::fail;
  }
  if (trace_) {
    writef(a_.IOUT, "EOS SEARCH - VMIN=%14.6E VMAX=%14.6E - VAR%14.6E VNEW%14.6E", vmin_, vmax_,
           a_.VAR, vnew_);
  }
  return Next::top;
}

// The bad point becomes a bound of the search on its side of the last good point, and the
// next trial lies halfway between them.
void Search::narrowOnBadPoint() {
  vnew_ = (a_.VAR + vstor_) / 2.0;
  a_.DVARMX = std::fabs(vnew_ - a_.VAR) / 3.0;
  if (a_.VAR > vstor_) vmax_ = a_.VAR;
  if (a_.VAR < vstor_) vmin_ = a_.VAR;
  if (trace_) writef(a_.IOUT, "EOS SEARCH - BAD POINT - NEW %s", a_.VAR > vstor_ ? "VMAX" : "VMIN");
}

// A step of the walk before the first good point, in the direction walkSign gives; the step
// shrinks once the direction has reversed, and at one step of the walk the trial restarts
// from the correlation's estimate. False when the walk has used up its steps.
bool Search::walkAway() {
  const double sgn = walkSign();
  const bool changed = prevSign_ != 0.0 && sgn != prevSign_;
  if (reversal_ == 0) {
    if (changed) {
      reversal_ = iserch_;
      corrStep_ = searchLimit_;
      a_.DVARMX *= 0.5;
    }
  } else {
    a_.DVARMX /= static_cast<double>(iserch_ - reversal_ + 2);
    if (changed) a_.DVARMX *= 0.5;
  }
  prevSign_ = sgn;
  dvar_ = sgn * a_.direction * std::fabs(a_.DVARMX);
  if (iserch_ > searchLimit_) return false;
  vnew_ = a_.VAR + dvar_;
  if (iserch_ == corrStep_ + 1) correlationStart();
  return true;
}

// The direction of the walk: the sign of GFLSH, or, without a held fraction, the sign of the
// hydrocarbon liquid against a target just inside its range.
double Search::walkSign() const {
  if (localFix_ != 0) return positive(a_.state->GFLSH) ? 1.0 : -1.0;
  double fl = lHc_;
  const double absent = FLTOL(fltol::kAbsent);
  if (std::fabs(lW_ + lHc_ - 1.0) >= absent) {
    if (std::fabs(fl) < absent) fl = -0.01;
  } else {
    fl = 1.01 - lW_;
  }
  return a_.state->FLIQHC - fl >= 0.0 ? 1.0 : -1.0;
}

// The trial from the estimate of FLCORR, or, when the walk began at that estimate already,
// five steps back from it; a walk that began elsewhere gets five more steps from the estimate.
void Search::correlationStart() {
  double t = a_.ITPFIX == 1 ? kMissing : a_.state->T;
  double p = a_.ITPFIX == 1 ? a_.state->P : kMissing;
  phase::FLCORR(t, p, a_.Z, a_.NC);
  vnew_ = a_.ITPFIX == 1 ? t : p;
  if (searchStart_ == estimateStart_) {
    if (std::fabs(vnew_ - searchStart_) <= 1e-5 * std::fabs(searchStart_)) {
      vnew_ = searchStart_ - 5.0 * dvar_;
    }
  } else {
    corrStep_ += 5;
    searchLimit_ += 5;
    vnew_ = searchStart_;
    searchStart_ = estimateStart_;
  }
}

// A good point: done when GFLSH is met, else an extrapolated step while GFLSH keeps the sign
// of the last good point, and the bracket once it changes.
Next Search::onGoodPoint() {
  if (trace_) {
    if (!good_) writef(a_.IOUT, "EOS SEARCH - FIRST GOOD POINT ---------");
    writef(a_.IOUT, "EOS SEARCH - GOOD POINT - VAR%14.6E *GFLSH*%14.6E", a_.VAR, a_.state->GFLSH);
  }
  if (iwdis_ == 1) return Next::exit;
  if (a_.GFLABS < a_.GTOL) return Next::complete;
  if (freshFlash_) keepBestPoints();
  if (!good_) {
    good_ = true;
    growth_ = 1.0;
    if (reversal_ > 0) a_.DVARMX /= static_cast<double>(iserch_ - reversal_ + 2);
    return extrapolatedStep();
  }
  if (sameSign(a_.state->GFLSH, gstor_)) return extrapolatedStep();
  return twoGoodPoints();
}

// The two good points of fresh K-values with the smallest GFLSH, the second kept on the
// first one's side while it can be.
void Search::keepBestPoints() {
  if (!good_) {
    v1_ = v2_ = a_.VAR;
    g1_ = g2_ = a_.state->GFLSH;
  } else if (a_.GFLABS < std::fabs(g1_)) {
    if (sameSign(g1_, g2_)) {
      v2_ = v1_;
      g2_ = g1_;
    }
    v1_ = a_.VAR;
    g1_ = a_.state->GFLSH;
  } else if (a_.GFLABS < std::fabs(g2_) && a_.VAR != v1_ && sameSign(g1_, g2_)) {
    v2_ = a_.VAR;
    g2_ = a_.state->GFLSH;
  }
}

// GFLSH changed sign between two good points. With phases well apart (or at the second such
// pair) the bracket goes to the main search; else the point is flashed once more, trivial
// solutions allowed.
Next Search::twoGoodPoints() {
  if (trace_) {
    writef(a_.IOUT, "EOS SEARCH - TWO GOOD POINTS - GSTOR=%14.6E GFLSH=%14.6E", gstor_,
           a_.state->GFLSH);
  }
  if (dz_ >= 0.1 || twoPoint_) {
    vs_[0] = vstor_;
    gs_[0] = gstor_;
    itrial_ = 1;
    iserch_ = 0;
    if (a_.state->FWATER > 0.0 || lW_ <= 0.0 || a_.IFIXLW != 2) return Next::converge;
    a_.JERR = code(FractionFailure::waterUnresolved);
    return Next::complete;
  }
  twoPoint_ = true;
  ktriv_ = 1;
  vnew_ = a_.VAR;
  FLSCMP(a_.NCOMP, a_.NC, localFix_, a_.ZW, lTot_, lHc_, lW_, lV_, a_.state->GFLSH, a_.Z, a_.X,
         a_.Y, a_.XK);
  if (iserch_ == kSearchStepLimit) iserch_ = kSearchStepLimit - 1;
  return Next::step;
}

// An extrapolated step of the root search from a good point.
Next Search::extrapolatedStep() {
  ++iextrp_;
  if (std::fabs(gs_[2]) > 1e15 && a_.GFLABS > 1e15) return Next::fail;
  a_.DVARMX = withSign(a_.DVARMX * growth_, a_.state->GFLSH) * a_.direction;
  services::XEXTRP(iextrp_, a_.state->GFLSH, a_.VAR, gs_, vs_, a_.DVARMX, dvar_);
  if (trace_) writef(a_.IOUT, "EOS SEARCH - XEXTRP - DVARMX=%14.6E DVAR=%14.6E", a_.DVARMX, dvar_);
  if (pass_ == 1 || dvar_ != 0.0) {
    if (dvar_ == 0.0 || a_.DVARMX == 0.0 || sameSign(dvar_, a_.DVARMX)) {
      const double least = 0.05 * iextrp_ * std::fabs(a_.DVARMX);
      dvar_ = withSign(std::max(std::fabs(dvar_), least), dvar_);
    } else {
      if (trace_) writef(a_.IOUT, "EOS SEARCH - XEXTRP DIRECTION IS OPPOSITE - ");
      if (localFix_ != 0 || pass_ == 1) {
        dvar_ = withSign(a_.DVARMX, dvar_);
        if (localFix_ == 0) secondPass_ = true;
      } else {
        dvar_ = a_.DVARMX;
      }
    }
  }
  if (limits_ == 0) {
    if (iextrp_ >= 3 && std::fabs(a_.DVARMX) == std::fabs(dvar_)) growth_ *= 1.5;
    if (iextrp_ >= 6) dvar_ *= 1.0 + 0.15 * iextrp_;
  }
  vstor_ = a_.VAR;
  gstor_ = a_.state->GFLSH;
  vnew_ = a_.VAR + dvar_;
  const double stepSign = a_.DVARMX;
  if (vnew_ > vmax_) {
    boundStep(vmax_, vmaxCount_, "VMAX", stepSign);
  } else if (vnew_ < vmin_) {
    boundStep(vmin_, vminCount_, "VMIN", stepSign);
  }
  limits_ = 0;
  if (trace_) {
    writef(a_.IOUT, "EOS SEARCH - GOOD POINT - IEXTRP%4d  VSTOR%14.6E VNEW%14.6E", iextrp_, vstor_,
           vnew_);
  }
  return Next::top;
}

// A step beyond a bound of the search (a bad point's) ends nine tenths of the way to it;
// after three such steps a tiny step with GFLSH still large turns round.
void Search::boundStep(double bound, std::int32_t& count, const char* name, double stepSign) {
  ++count;
  if (trace_) {
    writef(a_.IOUT, "EOS SEARCH - VNEW=%14.6E VIOLATES %s (%d TIMES)", vnew_, name, count);
  }
  vnew_ = 0.9 * bound + 0.1 * vstor_;
  if (count > 3 && a_.GFLABS > 1e-4 && std::fabs((vnew_ - vstor_) / vstor_) < 0.001) {
    if (trace_) {
      writef(a_.IOUT, "EOS SEARCH - SMALL FRSTEP=%14.6E REVERSING DIRECTION OF STEP",
             vnew_ - vstor_);
    }
    vnew_ = vstor_ - dvar_;
  }
  dvar_ = vnew_ - vstor_;
  a_.DVARMX = withSign(dvar_, stepSign);
}

}  // namespace flash::fraction_search
