// FLSOSC, FLSKVC and FLSPHC: the oscillation detector, the K-value range test and the
// pseudo-critical single-phase estimate of the successive-substitution flash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "flash/empty_calls.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/substitution.hpp"
#include "flash/work_tables.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace flash {
namespace {

// Gives a flash iteration its tests for repeating values, for the lie of its K-values and for the
// likely single phase. The oscillation detector keeps no state of its own: flag, count and history
// belong to the caller, who must reset them before the first test. The phase estimate averages the
// critical constants, turns the reduced temperature into a pseudo vapour pressure and compares it
// with the reduced pressure. The range test depends on its arguments alone. Debug levels above 0
// add listing lines without changing the results.
constexpr double kEmptyHistory = 1e10;
constexpr double kSameValue = 5e-7;      // relative distance of a repeat
constexpr std::int32_t kOscillationNoteLimit = 51;

// A line of the oscillation note: to the history hook when the note is issued, to the
// listing at a debug level above 0.
void historyLine(bool issue, std::int32_t iout, std::int32_t idebug, const char* line) {
  const std::string_view text(line);
  if (issue) OTHIST(0, text, static_cast<std::int32_t>(text.size()));
  if (idebug > 0) writef(iout, "%s", line);
}

}  // namespace

void FLSOSC(OscillationMode mode, std::string_view name, std::int32_t& iosc, std::int32_t kk100,
            std::int32_t kstart, std::int32_t& nosc, double teta, std::span<double> tetasv,
            std::int32_t iout, std::int32_t idebug, std::int32_t level) {
  // 1. Reset.
  if (mode == OscillationMode::Reset) {
    iosc = 0;
    nosc = 0;
    // The fill value lies so far from a phase fraction that slots not yet used cannot count as
    // repeats.
    std::fill(tetasv.begin(), tetasv.end(), kEmptyHistory);
    return;
  }
  // 2. Look for a saved value equal to TETA.
  if (iosc != 1 && kk100 >= kstart && !tetasv.empty()) {
    // The margin scales with the value: 0.4 allows 2e-7, and 0.0 allows only an exact repeat,
    // which the <= below still accepts.
    const double near = std::abs(teta) * kSameValue;
    std::int32_t same = 0, different = 0;
    std::size_t closest = 0;
    for (std::size_t j = 0; j < tetasv.size(); ++j) {
      const double d = std::abs(tetasv[j] - teta);
      if (d <= near) {
        ++same;
      } else {
        ++different;
      }
      if (d < std::abs(tetasv[closest] - teta)) closest = j;
    }
    if (same == 0) {
      if (idebug > 1 && teta < 100.0) {
        double dif = std::abs(tetasv[closest] - teta);
        // For a value of zero or below, the printed difference stays absolute, which avoids
        // dividing by zero.
        if (teta > 0.0) dif /= teta;
        writef(iout, " CLOSEST  TETASV(%zu)=%14.6E TETA=%14.6E   REL DIF=%14.6E", closest + 1,
               tetasv[closest], teta, dif);
      }
    } else {
      iosc = 1;
      ++nosc;
      auto& notes = FLCNTR.words(kOscillationNoteWord);
      // The count outlives a cleared iosc, so a caller that looks again gets no second note until
      // it resets the detector.
      if (nosc == 1) {
        ++notes;
        const bool allSame = different == 0;
        char text[kNoteLength + 40];
        std::snprintf(text, sizeof text, "%.*s (%lld ) - %s - ITER=%6d",
                      static_cast<int>(name.size()), name.data(),
                      static_cast<long long>(flashCalls.NNFLST),
                      allSame ? "ALL THE SAME" : "OSCILLATION DETECTED", kk100);
        // The counter was raised just before, so the detection that brings it to 50 is still
        // issued and the one that brings it to 51 is not.
        const bool issue = notes < kOscillationNoteLimit && level <= idebug;
        if (idebug > 0) writef(iout, " ** WARNING ** %s", text);
        if (issue) {
          services::MSGPAR.composition.assign(text);
          services::MSGOUT(kFlashWarning);
        }
        if (issue || idebug > 0) {
          // All the same: the last two saved values; otherwise the whole history.
          const std::size_t first = allSame && tetasv.size() > 2 ? tetasv.size() - 2 : 0;
          char line[kNoteLength + 40];
          // With six slots all the same, only TETASV(5) and TETASV(6) are written. The history is
          // still unshifted here, so the current value follows on a line of its own.
          for (std::size_t j = first; j < tetasv.size(); ++j) {
            std::snprintf(line, sizeof line, "   TETASV(%zu)=%14.6E", j + 1, tetasv[j]);
            historyLine(issue, iout, idebug, line);
          }
          std::snprintf(line, sizeof line, "         TETA=%14.6E", teta);
          historyLine(issue, iout, idebug, line);
        }
      }
    }
  }
  // 3. Shift the history and store TETA last.
  if (!tetasv.empty()) {
    // Done after the search, since a value stored earlier would match itself. A history of 0.1,
    // 0.2, 0.3 with a new 0.4 becomes 0.2, 0.3, 0.4.
    std::copy(tetasv.begin() + 1, tetasv.end(), tetasv.begin());
    tetasv.back() = teta;
  }
}

void FLSKVC(std::int32_t idebug, std::int32_t iout, std::int32_t n, double xklo, double xkhi,
            std::span<const double> z, std::span<const double> k, std::int32_t& icrit) {
  // With no present component these start values survive, and a range such as 0.1 to 10 then
  // yields BelowOne.
  double kmin = 1e34, kmax = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i) {
    if (!(z[i] > 0.0)) continue;
    kmin = std::min(kmin, k[i]);
    kmax = std::max(kmax, k[i]);
  }
  KRange range = KRange::Outside;
  if (xklo <= kmin && kmax <= xkhi) {
    // The comparisons with 1 are exact and their order matters: both ends at 1 must be caught
    // before the test for equal ends. K-values all 1.2 give AllEqual rather than AboveOne, and 0.8
    // with 1.0 falls through to EndAtOne.
    if (kmin < 1.0 && 1.0 < kmax) {
      range = KRange::Straddles;
    } else if (kmin == 1.0 && kmax == 1.0) {
      range = KRange::AllOne;
    } else if (kmin == kmax) {
      range = KRange::AllEqual;
    } else if (kmax < 1.0) {
      range = KRange::BelowOne;
    } else if (kmin > 1.0) {
      range = KRange::AboveOne;
    } else {
      range = KRange::EndAtOne;
    }
  }
  icrit = static_cast<std::int32_t>(range);
  if (idebug > 0) {
    writef(iout, " FLSKVC- XKLO  =%14.6E  XKHI  =%14.6E", xklo, xkhi);
    writef(iout, " FLSKVC- XKVMIN=%14.6E  XKVMAX=%14.6E  ICRIT=%3d", kmin, kmax, icrit);
  }
}

PseudoCriticals pseudoCriticals(std::int32_t ncomp, std::span<const double> z) {
  using pure::MixtureBasis;
  const std::int32_t water = problem::THCTL.idecnt;
  // The feed must hold at least ncomp entries; a negative count is taken as an empty span.
  const auto feed = z.first(static_cast<std::size_t>(std::max(ncomp, 0)));
  PseudoCriticals c;
  // These receive the other results of APICNV, which are not used here.
  double wet = 0.0, sdry = 0.0, swet = 0.0;
  pure::APICNV(static_cast<std::int32_t>(MixtureBasis::CriticalTemperature), 1, ncomp, water, feed,
               c.tc, wet, sdry, swet);
  pure::APICNV(static_cast<std::int32_t>(MixtureBasis::CriticalPressure), 1, ncomp, water, feed,
               c.pc, wet, sdry, swet);
  pure::APICNV(static_cast<std::int32_t>(MixtureBasis::AcentricFactor), 1, ncomp, water, feed, c.w,
               wet, sdry, swet);
  return c;
}

// The two branches meet at the critical point: at tr = 1 the logarithm vanishes, f0 is about
// 0.000007 and f1 about 0.00007, so the result is practically 1, and the upper form tends to
// exactly 1. tr must be positive because of the division and the logarithm.
double reducedPseudoVapourPressure(double tr, double w) {
  if (tr <= 1.0) {
    const double f0 = 5.92714 - 6.09648 / tr - 1.28862 * std::log(tr) + 0.169347 * std::pow(tr, 6);
    const double f1 = 15.2518 - 15.6875 / tr - 13.4721 * std::log(tr) + 0.43577 * std::pow(tr, 6);
    const double lnps = f0 + w * f1;
    return lnps > -50.0 ? std::exp(lnps) : 0.0;
  }
  // For tr = 2 and w = 0 the exponent is 4.08 and the result about 59. The cap of 50 keeps the
  // exponential finite at high temperatures.
  return std::exp(std::min(50.0, (1.0 / tr - 1.0) * (-8.16249 - 31.6945 * w)));
}

// Both pressures are relative to the same critical pressure, so comparing them compares p with the
// pseudo vapour pressure. At the pseudo-critical temperature prs is about 1: half the critical
// pressure gives vapour and twice it gives liquid. A tie counts as vapour.
void FLSPHC(std::int32_t mode, std::int32_t idebug, std::int32_t iout, std::int32_t ncomp,
            std::span<const double> z, double t, double p, double liquid, double vapour,
            double& result, double& pr, double& prs) {
  // 1. Water-free pseudo-critical constants.
  const auto [tc, pc, w] = pseudoCriticals(ncomp, z);
  if (idebug > 0) writef(iout, " PHASE CHECKS      TCT=%14.6E  PCT=%14.6E", tc, pc);
  // 2. Reduced pseudo vapour pressure.
  const double tr = t / tc;
  prs = reducedPseudoVapourPressure(tr, w);
  // 3. Reduced pressure.
  pr = p / pc;
  if (idebug > 0) writef(iout, " TR=%14.6E PR=%14.6E  PRS=%14.6E", tr, pr, prs);
  // 4. The decision.
  if (mode == 2) result = pr <= prs ? vapour : liquid;
}

}  // namespace flash
