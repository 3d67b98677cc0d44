// The shared flash state words, the call counters and the K-value seam of the flashes.
#include "flash/flash_state.hpp"

#include <cstdint>
#include <span>

#include "flash/kept_resets.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace flash {

// Holds the state words and counters the flashes share, and routes their K-value requests through
// one replaceable function pointer. flashKValues counts a request, then calls whichever routine is
// current; ScopedKValueRoutine swaps the pointer and later restores it. A problem open clears
// words and counters but leaves the current routine in place.
FlashState FLSTAT;
FlashCallCounters flashCalls;

namespace {

KValueRoutine currentRoutine = &equilibrium::KCALC;
std::int64_t calls = 0;

// Word offsets of the stored-estimate block.
constexpr std::int32_t kTemperatureWord = 1;
constexpr std::int32_t kPressureWord = 4;
constexpr std::int32_t kFirstFractionWord = 7;
// For a block at 100 the first K-value lands at 111, where FLSCPY and FLSPRT read it; these
// offsets must change together.
constexpr std::int32_t kFirstKValueWord = 11;

void startFlashStateAtOpen() {
  FLSTAT.words.fill(0);
  flashCalls = {};
  calls = 0;
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::flashState() { startFlashStateAtOpen(); }

// A reference into the K-value engine's own state, so assigning through it changes what the engine
// sees.
double& MPFRC1() { return equilibrium::liquidSplitState.theta; }
double& MPFRC2() { return equilibrium::liquidSplitState.thetaRest; }

void storeEstimate(double t, double p, double fliqhc, double fwater, double ftotlq, double fvapor,
                   std::span<const double> k) {
  const std::int32_t at = FLSTAT.IKVPNT();
  // Without a block the estimate is dropped silently. IHVDAT is not changed on either path.
  if (at <= 0) return;
  auto& store = storage::CORSTO;
  store.setReal(at + kTemperatureWord, t);
  store.setReal(at + kPressureWord, p);
  const double fractions[] = {fliqhc, fwater, ftotlq, fvapor};
  for (std::int32_t j = 0; j < 4; ++j) store.setReal(at + kFirstFractionWord + j, fractions[j]);
  for (std::size_t i = 0; i < k.size(); ++i) {
    store.setReal(at + kFirstKValueWord + static_cast<std::int32_t>(i), k[i]);
  }
}

void flashKValues(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
                  std::span<const double> x, std::span<double> k, double t, double p, double& zv,
                  double& zl, std::int32_t& kccall, std::int32_t kcdrv, std::int32_t kcopt,
                  std::int32_t& ierr, std::int32_t reserved, std::int32_t& ifugst) {
  // Counted before the call, so requests that return an error or go to a substituted routine count
  // too.
  ++calls;
  currentRoutine(nck, ncomp, y, x, k, t, p, zv, zl, kccall, kcdrv, kcopt, ierr, reserved, ifugst);
}

std::span<const double> phaseOrFeed(std::int32_t nc, std::span<const double> phase,
                                    std::span<const double> z) {
  return services::SUMPOS(nc, phase) > 0.0 ? phase : z;
}

std::int64_t kvalueCalls() { return calls; }

bool ownKValueRoutine() { return currentRoutine == &equilibrium::KCALC; }

ScopedKValueRoutine::ScopedKValueRoutine(KValueRoutine routine) : previous_(currentRoutine) {
  currentRoutine = routine;
}
// Nested scopes must end in reverse order of creation, or an outdated routine would be put back.
ScopedKValueRoutine::~ScopedKValueRoutine() { currentRoutine = previous_; }

}  // namespace flash
