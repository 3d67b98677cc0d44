// The phase property of a stream vector: enthalpy with heat capacity, entropy, or the
// compressibility factor of one phase by the drivers of the current method set.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "api/flash/kept_resets.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "flash/water_values.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"
#include "thermo/phase/phase_drivers.hpp"

namespace api_flash {
namespace {

namespace m = problem::srmain;
using namespace strvec;

// The range the drivers are trusted in (set 1).
constexpr double kMinTemperature = 1.0;     // K
constexpr double kMaxTemperature = 3000.0;  // K
constexpr double kMinPressure = 1e-4;       // kPa
constexpr double kMaxPressure = 1e10;       // kPa

constexpr std::size_t kLiquidEntropySlot = 10;
constexpr std::size_t kVapourEntropySlot = 11;
constexpr std::int32_t kComponentTypeSector = 2;
constexpr std::int32_t kWithHeatCapacity = 1;
constexpr std::int32_t kRePressureEnthalpyFlash = 3;  // UFLSH: P and H given

// The mole fractions and the re-flash vectors, kept between calls so that a warm call
// allocates nothing.
struct Work {
  std::vector<double> x;
  std::vector<float> feed, vap, liq, wat, k;
};
Work work;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::phaseProperty() { work = Work{}; }

namespace {

constexpr std::int32_t code(PhasePropertyStatus s) { return static_cast<std::int32_t>(s); }

void size(std::size_t nc) {
  const std::size_t words = kHeaderWords + nc;
  if (work.x.size() < nc) work.x.resize(nc);
  for (std::vector<float>* v : {&work.feed, &work.vap, &work.liq, &work.wat}) {
    if (v->size() < words) v->resize(words);
  }
  if (work.k.size() < nc) work.k.resize(nc);
}

bool entropyMethod(std::int32_t iphase) {
  const std::size_t slot = iphase == kVapourPhase ? kVapourEntropySlot : kLiquidEntropySlot;
  return methods::MSPTRS.classes(slot).code > 0;
}

// The mole fractions X of the phase IPHASE of a split of the vector VEC, whose phase vector
// is PHASE: by the phase's own amount, since the vector's share of that phase can differ from
// it by a trace the split found, and fractions over the share would then sum to less than
// 1. X keeps the vector's own fractions when the vector gives the phase no share or the split
// found none of it: the whole composition is taken as the phase.
void phaseOfSplit(std::int32_t iphase, const StreamVector vec, const StreamVector phase,
                  std::size_t nc, std::span<double> x) {
  const double rate = vec(kRate);
  const double share = iphase == kVapourPhase ? 1.0 - vec(kLiquidFraction) : vec(kLiquidFraction);
  if (!(share * rate > 0.0)) return;
  const double own = phase(kRate);
  if (!(own > 0.0)) return;
  for (std::size_t i = 1; i <= nc; ++i) x[i - 1] = phase.amount(i) / own;
}

// Kind 2: the phase's composition from a re-flash of the vector at its pressure and
// enthalpy. False when the re-flash failed.
bool reflash(std::int32_t iphase, const StreamVector vec, std::size_t nc, std::span<double> x) {
  const std::size_t words = kHeaderWords + nc;
  std::copy_n(vec.words().begin(), std::min(words, vec.words().size()), work.feed.begin());
  std::int32_t ierr = 0;
  UFLSH(std::span<const float>(work.feed).first(words), std::span(work.vap).first(words),
        std::span(work.liq).first(words), std::span(work.wat).first(words),
        std::span(work.k).first(nc), kRePressureEnthalpyFlash, ierr);
  if (ierr != 0) return false;
  phaseOfSplit(iphase, vec,
               StreamVector(iphase == kVapourPhase ? std::span<float>(work.vap)
                                                   : std::span<float>(work.liq)),
               nc, x);
  return true;
}

// The molar entropy S (set 1) of the phase with mole fractions X at T and P (set 1) by the
// phase's entropy driver; 0.0 when the set has no entropy method for the phase. False when
// the driver failed.
bool molarEntropy(std::int32_t iphase, std::span<const double> x, double t, double p, double& s) {
  s = 0.0;
  if (!entropyMethod(iphase)) return true;
  const auto n = static_cast<std::int32_t>(x.size());
  double dsdt = 0.0, z = 0.0;
  std::int32_t status = 0;
  if (iphase == kVapourPhase) {
    status = phase::SVAPDR(n, t, p, x, s, dsdt, z, 0, status);
  } else {
    const std::int32_t types = problem::COPTRS.integerSector(kComponentTypeSector);
    const std::span<const std::int32_t> codes =
        types == services::NOCORE || n < 1
            ? std::span<const std::int32_t>()
            : std::span<const std::int32_t>(storage::CORSTO.words(types + 1, n));
    status = phase::SLIQDR(n, t, p, x, s, dsdt, z, 0, codes, status);
  }
  return status < 1 && s > services::RMISS;
}

// Whether X, the mole fractions of a liquid, hold the set's water component alone: the free
// water of a set that decants it (none in a set without a water component).
bool waterAlone(std::span<const double> x) {
  const std::int32_t w = problem::THCTL.idecnt;
  if (w < 1 || static_cast<std::size_t>(w) > x.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i + 1 != static_cast<std::size_t>(w) && x[i] > 0.0) return false;
  }
  return x[static_cast<std::size_t>(w - 1)] > 0.0;
}

// Kind 3: Z of the phase from the density driver on a temporary stream. False when the
// driver failed, with its status in IERR.
bool compressibility(std::int32_t iphase, std::size_t nc, std::span<const double> x, double rate,
                     double t, double p, double& z, std::int32_t& ierr) {
  const std::int32_t caller = problem::SRPSET.set2.stream;
  std::int32_t n = 0, istat = 0;
  problem::SRCREA(kTemporaryKind, kBlankName, n, istat);
  problem::MainRecord r(problem::SRPSET.set2);
  const std::int32_t own = iphase == kVapourPhase ? m::kVapour : m::kLiquid;
  const std::int32_t other = iphase == kVapourPhase ? m::kLiquid : m::kVapour;
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    r.setVector(m::kOverall, c, x[i - 1]);
    r.setVector(own, c, x[i - 1]);
    r.setVector(other, c, 0.0);
  }
  r.setReal(m::kRate, rate);
  r.setReal(m::kTemperature, t);
  r.setReal(m::kPressure, p);
  double rho = 0.0;
  ierr = 0;
  if (iphase == kVapourPhase) {
    r.setReal(m::kVapourFraction, 1.0);
    double rhod = 0.0, fdry = 0.0, fvap = 0.0;
    phase::DVAPDR(n, rhod, rho, fdry, fvap, ierr);
  } else {
    r.setReal(m::kWaterFraction, 0.0);
    r.setReal(m::kLiquidFraction, 1.0);
    double rhohc = 0.0, rhohw = 0.0, fhcd = 0.0, fl = 0.0, fhc = 0.0;
    phase::DLIQDR(n, rhohc, rho, rhohw, fhcd, fl, fhc, ierr);
  }
  const bool ok = ierr < 1;
  if (ok) {
    // The water-free partial pressure when the set decants water goes into the K-value
    // state's pressure word. Each phase's density is that of the whole phase, its water
    // included (a liquid of water alone is the water's own), at the total pressure, so
    // Z = P / (rho R T) for both: referred to the partial pressure, the liquid's Z fell short
    // of its own by the water's share (1e-3 of a condensate's liquid at 300 K), and a
    // liquid of water alone had none.
    const std::int32_t w = problem::THCTL.idecnt;
    const double pp = w >= 1 && static_cast<std::size_t>(w) <= nc
                          ? (1.0 - x[static_cast<std::size_t>(w - 1)]) * p
                          : p;
    problem::THCTL.partialPressure = pp;
    z = rho > 0.0 ? p / (rho * phase::kGasConstant * t) : 0.0;
  }
  problem::SRKILL(n);
  problem::SRPSET.set2.stream = 0;
  if (caller > 0) problem::SRSET(caller, kPlainMode);
  return ok;
}

}  // namespace

namespace {

// Where the entropy takes the phase's composition from: a re-flash of the vector, the vector
// as it stands, or a split of the vector already known.
enum class EntropyPhase { Reflash, AsGiven, FromSplit };

// The state a compressibility factor is evaluated at where the caller holds it to more than
// the vector's single-precision words (K, kPa), and the Z found there.
struct HeldState {
  double t = 0.0, p = 0.0;
  double z = 0.0;
};

// PHPROP's work; the entropy's phase composition as HOW says, SPLIT the phase vector of the
// known split; the compressibility factor at HELD's state where given (its Z into HELD).
void evaluate(std::int32_t kind, std::int32_t iphase, std::span<const float> words,
              EntropyPhase how, std::span<const float> split, float& res, float& res2,
              std::int32_t& ierr, HeldState* held = nullptr) {
  // 1. Arguments.
  res = 0.0F;
  res2 = 0.0F;
  ierr = code(PhasePropertyStatus::Ok);
  if (kind < kEnthalpyProperty || kind > kCompressibilityProperty) {
    ierr = code(PhasePropertyStatus::BadKind);
    return;
  }
  if (iphase != kVapourPhase && iphase != kLiquidPhase) {
    ierr = code(PhasePropertyStatus::BadPhase);
    return;
  }
  const auto nc = static_cast<std::size_t>(streamVectorComponents());
  if (words.size() < kHeaderWords + nc) {
    ierr = code(PhasePropertyStatus::OutOfRange);
    return;
  }
  const StreamVector vec(std::span<float>(const_cast<float*>(words.data()), words.size()));

  // 2-3. The range check in set 1 (a zero rate is taken before it).
  const double t = convertUnits(vec(kTemperature), kTemperatureClass, kVectorSet, kInternalSet);
  const double p = convertUnits(vec(kPressure), kPressureClass, kVectorSet, kInternalSet);
  const double rateIn = vec(kRate);
  // 4. No rate, nothing to evaluate, whatever the state words hold.
  if (rateIn == 0.0) return;
  const bool outside = !(rateIn >= 0.0) || !(t >= kMinTemperature && t <= kMaxTemperature) ||
                       !(p >= kMinPressure && p <= kMaxPressure);
  bool negative = false;
  for (std::size_t i = 1; i <= nc; ++i) negative = negative || !(vec.amount(i) >= 0.0F);
  if (outside || negative) {
    ierr = code(PhasePropertyStatus::OutOfRange);
    return;
  }
  // 5. Mole fractions in set 1.
  size(nc);
  const std::span<double> x = std::span(work.x).first(nc);
  const double rate = convertUnits(rateIn, kRateClass, kVectorSet, kInternalSet);
  for (std::size_t i = 1; i <= nc; ++i) x[i - 1] = vec.amount(i) / rateIn;
  const auto n = static_cast<std::int32_t>(nc);

  if (kind == kEnthalpyProperty) {
    // 7. Enthalpy and heat capacity.
    double h = 0.0, cp = 0.0, hw = 0.0, cpw = 0.0, z = 0.0, residual = 0.0;
    std::int32_t status = 0, noComposition = 0;
    const std::int32_t returned = (iphase == kVapourPhase ? phase::HVAPDR : phase::HLIQDR)(
        n, t, p, x, h, cp, hw, cpw, z, kWithHeatCapacity, status, noComposition, residual);
    if (status >= 1 || returned >= 1) {
      ierr = code(PhasePropertyStatus::DriverFailed);
      return;
    }
    res = static_cast<float>(kEnthalpyScale *
                             convertUnits(rate * h, kTotalEnthalpyClass, kInternalSet, kVectorSet));
    res2 = static_cast<float>(convertUnits(cp, kHeatCapacityClass, kInternalSet, kVectorSet));
  } else if (kind == kEntropyProperty) {
    // 6, 8. The entropy of the phase that a re-flash finds.
    if (how == EntropyPhase::Reflash && !reflash(iphase, vec, nc, x)) {
      ierr = code(PhasePropertyStatus::OutOfRange);
      return;
    }
    if (how == EntropyPhase::FromSplit) {
      if (split.size() < kHeaderWords + nc) {
        ierr = code(PhasePropertyStatus::OutOfRange);
        return;
      }
      phaseOfSplit(iphase, vec,
                   StreamVector(std::span<float>(const_cast<float*>(split.data()), split.size())),
                   nc, x);
    }
    if (iphase == kLiquidPhase && waterAlone(x)) {
      // A liquid of water alone: the entropy of the set's water model, as the flash gives
      // its free water (the liquid driver takes only the liquid's other components and
      // gives 0.0 for none).
      float sw = 0.0F, slope = 0.0F;
      flash::VFWATR(static_cast<std::int32_t>(flash::WaterOption::Entropy), kLiquidPhase,
                    vec(kTemperature), vec(kPressure), sw, slope);
      res = static_cast<float>(static_cast<double>(sw) * rateIn);
    } else {
      double s = 0.0;
      if (!molarEntropy(iphase, x, t, p, s)) {
        ierr = code(PhasePropertyStatus::DriverFailed);
        return;
      }
      res = static_cast<float>(convertUnits(s, kMolarEntropyClass, kInternalSet, kVectorSet) *
                               rateIn);
    }
  } else {
    // 9. The compressibility factor.
    double z = 0.0;
    std::int32_t driver = 0;
    const double tz = held != nullptr ? held->t : t, pz = held != nullptr ? held->p : p;
    if (!compressibility(iphase, nc, x, rate, tz, pz, z, driver)) {
      ierr = code(driver == phase::kNoWaterVapour ? PhasePropertyStatus::NoWaterVapour
                                                  : PhasePropertyStatus::DensityFailed);
      return;
    }
    res = static_cast<float>(z);
    if (held != nullptr) held->z = z;
  }
  // 10. A result that is no finite number, or a negative compressibility factor, comes from
  // constants the drivers could not use (a damaged stored value): the driver's failure,
  // never a value.
  if (!std::isfinite(res) || !std::isfinite(res2) ||
      (kind == kCompressibilityProperty && res < 0.0F)) {
    res = 0.0F;
    res2 = 0.0F;
    ierr = code(kind == kCompressibilityProperty ? PhasePropertyStatus::DensityFailed
                                                 : PhasePropertyStatus::DriverFailed);
  }
}

}  // namespace

void PHPROP(std::int32_t kind, std::int32_t iphase, std::span<const float> words, float& res,
            float& res2, std::int32_t& ierr) {
  evaluate(kind, iphase, words, EntropyPhase::Reflash, {}, res, res2, ierr);
}

void phaseEntropy(std::int32_t iphase, std::span<const float> words, float& res,
                  std::int32_t& ierr) {
  float res2 = 0.0F;
  evaluate(kEntropyProperty, iphase, words, EntropyPhase::AsGiven, {}, res, res2, ierr);
}

void phaseCompressibilityAt(std::int32_t iphase, std::span<const float> vec, double t, double p,
                            double& z, std::int32_t& ierr) {
  HeldState held{t, p};
  float res = 0.0F, res2 = 0.0F;
  evaluate(kCompressibilityProperty, iphase, vec, EntropyPhase::AsGiven, {}, res, res2, ierr,
           &held);
  z = ierr == 0 ? held.z : 0.0;
}

void splitPhaseEntropy(std::int32_t iphase, std::span<const float> vec,
                       std::span<const float> phase, float& res, std::int32_t& ierr) {
  float res2 = 0.0F;
  evaluate(kEntropyProperty, iphase, vec, EntropyPhase::FromSplit, phase, res, res2, ierr);
}

}  // namespace api_flash
