// FLCALC: ln(phi) and Z of a liquid by the K-value method of the current set, through the
// shared equation-of-state routes or the activity-coefficient route.
#include "thermo/equilibrium/liquid_fugacity.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/scratch_vectors.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/activity_dispatcher.hpp"
#include "thermo/equilibrium/fugacity_routes.hpp"
#include "thermo/equilibrium/kept_resets.hpp"
#include "thermo/equilibrium/kvalue_pair_internal.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/pure/counts.hpp"
#include "thermo/pure/pure.hpp"

namespace equilibrium {
namespace {

using fugacity_internal::dump;
using fugacity_internal::kCubeRootAssociating;
using fugacity_internal::kFugacityDebugSwitch;
using fugacity_internal::kFugacityDumpLevel;
using fugacity_internal::RouteCall;
using fugacity_internal::storeArray;
using kvalue_internal::kLiquidLiquidLevel;
using kvalue_internal::kRaoultHenry;
using methods::LDSTAT;
using pure::countOf;
using storage::CORSTO;

constexpr std::string_view kFlcalcName = "FLCALC";
constexpr std::int32_t kLiquidLiquidSlot = 2;
constexpr std::int32_t kRegularSolutionCorrelation = 120;
constexpr std::int32_t kRegularSolutionControlWords = 6;

// The K-value slot word and method code, switched to the liquid-liquid method for a call at
// the liquid-liquid level and restored when the call ends (aborts included).
class LevelSwitch {
 public:
  LevelSwitch() : code_(methods::KMCTL.kvalue.code), slot_(methods::KMCTL.kvalue.slot) {
    if (methods::KMCTL.levelWord == kLiquidLiquidLevel) {
      methods::KMCTL.kvalue.slot = kLiquidLiquidSlot;
      methods::KMCTL.kvalue.code = methods::MSPTRS.classes(kLiquidLiquidSlot).code;
    }
  }
  ~LevelSwitch() {
    methods::KMCTL.kvalue.code = code_;
    methods::KMCTL.kvalue.slot = slot_;
  }
  LevelSwitch(const LevelSwitch&) = delete;
  LevelSwitch& operator=(const LevelSwitch&) = delete;

 private:
  std::int32_t code_;
  std::int32_t slot_;
};

// The activity route's owned copies of the model's regions and its results, kept between
// calls so that a warm call allocates nothing; every problem open starts them again.
struct ActivityScratch {
  std::vector<double> param, cache, work;
  std::vector<std::int32_t> iaux1;
  std::vector<double> x, flnx, dflnx, lngam, dlngdt, diagonal, dlngdx;
  std::vector<double> lnpoy, dlnpoy, vliq, dvliq, lnphis, dlnphs;
};
ActivityScratch activityScratch;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::liquidFugacity() { activityScratch = {}; }

namespace {

void copyReals(std::int32_t sector, std::span<double> to) {
  for (std::size_t k = 0; k < to.size(); ++k) {
    to[k] = CORSTO.real(sector + static_cast<std::int32_t>(k) + 1);
  }
}

void storeReals(std::int32_t sector, std::span<const double> from) {
  for (std::size_t k = 0; k < from.size(); ++k) {
    CORSTO.setReal(sector + static_cast<std::int32_t>(k) + 1, from[k]);
  }
}

// The integer words first+1 .. first+count of the held block, as a view of the core store.
std::span<std::int32_t> integerRegion(std::int32_t first, std::size_t n) {
  if (n == 0 || first <= 0) return {};
  return CORSTO.words(first + 1, static_cast<std::int32_t>(n));
}

// 5. The activity route: ACCALC on the activity model of the level word's class.
void activityRoute(std::int32_t n, std::span<const double> x, std::span<double> lnphi, double t,
                   double p, std::int32_t request, std::span<const std::int32_t> phaseFlags,
                   std::int32_t& status) {
  methods::KValueMethods& k = methods::KMCTL;
  pure::MDLODE(k.levelWord >= 1 ? k.levelWord : 1);
  const std::int32_t code = k.liquidFugacity.code;
  const std::size_t nl =
      std::max(countOf(n), countOf(problem::COHDR(problem::cohdr::kLiquidComponents)));
  ActivityScratch& s = activityScratch;

  // The model's regions: control words (code 120: after the first N), parameters, cached
  // terms and second integers of the block; the work areas of the method class.
  std::size_t ictlStart = 0;
  std::size_t ictlWords = countOf(LDSTAT.integerLength1);
  if (code == kRegularSolutionCorrelation) {
    ictlStart = countOf(n);
    ictlWords = std::min(countOf(kRegularSolutionControlWords),
                         ictlWords > ictlStart ? ictlWords - ictlStart : 0);
  }
  const std::span<std::int32_t> ictl =
      integerRegion(LDSTAT.integerSector1 + static_cast<std::int32_t>(ictlStart), ictlWords);
  const std::span<std::int32_t> iaux2 =
      integerRegion(LDSTAT.integerSector2, countOf(LDSTAT.integerLength2));
  const std::span<double> param = services::sized(s.param, countOf(LDSTAT.realLength1));
  const std::span<double> cache = services::sized(s.cache, countOf(LDSTAT.realLength2));
  copyReals(LDSTAT.realSector1, param);
  if (!cache.empty()) copyReals(LDSTAT.realSector2, cache);
  const std::int32_t realWork = methods::PMCTL2.realScratchSize;
  const std::int32_t integerWork = methods::PMCTL2.integerScratchSize;
  const std::span<double> work = services::sized(s.work, std::max(countOf(realWork), 4 * nl));
  if (s.iaux1.size() < std::max<std::size_t>(countOf(integerWork), 1)) {
    s.iaux1.resize(std::max<std::size_t>(countOf(integerWork), 1));
  }

  // The request: temperature derivatives for any nonzero units digit.
  const std::int32_t units = request % 10 != 0 ? 1 : 0;
  const std::int32_t ktderv = request - request % 10 + units;
  const bool composition = (request / 100) % 10 != 0;
  const std::span<double> xs = services::sized(s.x, nl);
  std::fill(xs.begin(), xs.end(), 0.0);
  std::copy_n(x.begin(), std::min(x.size(), nl), xs.begin());
  const std::span<double> flnx = services::sized(s.flnx, nl), dflnx = services::sized(s.dflnx, nl);
  const std::span<double> lngam = services::sized(s.lngam, nl),
                          dlngdt = services::sized(s.dlngdt, nl);
  const std::span<double> diagonal = services::sized(s.diagonal, nl);
  const std::span<double> dlngdx = services::sized(s.dlngdx, nl * nl);
  const std::span<double> lnpoy = services::sized(s.lnpoy, nl),
                          dlnpoy = services::sized(s.dlnpoy, nl);
  const std::span<double> vliq = services::sized(s.vliq, nl), dvliq = services::sized(s.dvliq, nl);
  const std::span<double> lnphis = services::sized(s.lnphis, nl),
                          dlnphs = services::sized(s.dlnphs, nl);
  for (auto v : {dflnx, dlngdt, lnpoy, dlnpoy, vliq, dvliq, lnphis, dlnphs}) {
    std::fill(v.begin(), v.end(), 0.0);
  }
  const ActivityRequest activity{.t = t,
                                 .p = p,
                                 .x = xs,
                                 .param = param,
                                 .ictl = ictl,
                                 .iflag = phaseFlags,
                                 .realWork = realWork,
                                 .integerWork = integerWork,
                                 .method = k.liquidFugacity,
                                 .request = ktderv,
                                 .work = work,
                                 .iaux1 = std::span<std::int32_t>(s.iaux1),
                                 .cache = cache,
                                 .iaux2 = iaux2};
  ActivityResult result{flnx,  dflnx,  lngam, dlngdt, diagonal, dlngdx,
                        lnpoy, dlnpoy, vliq,  dvliq,  lnphis,   dlnphs};
  liquidActivity(activity, result);
  status = result.status;

  // The model's own terms go back into the block (the group model writes its parameters).
  storeReals(LDSTAT.realSector1, param);
  if (!cache.empty()) storeReals(LDSTAT.realSector2, cache);

  const std::size_t nc = countOf(n);
  std::copy_n(flnx.begin(), std::min(nc, nl), lnphi.begin());
  storeArray(kLnGammaArray, lngam, kFlcalcName);
  storeArray(kPoyntingArray, lnpoy, kFlcalcName);
  storeArray(kLiquidVolumeArray, vliq, kFlcalcName);
  storeArray(kSaturatedVapourArray, lnphis, kFlcalcName);
  if (units != 0) {
    storeArray(kLiquidLnPhiTArray, dflnx, kFlcalcName);
    storeArray(kLnGammaTArray, dlngdt, kFlcalcName);
    storeArray(kPoyntingTArray, dlnpoy, kFlcalcName);
    storeArray(kLiquidVolumeTArray, dvliq, kFlcalcName);
    storeArray(kSaturatedVapourTArray, dlnphs, kFlcalcName);
  }
  if (composition) storeArray(kLnGammaXArray, dlngdx, kFlcalcName);
}

[[noreturn]] void noLiquidRoute(std::int32_t code) {
  services::ERRITM("CODE", code);
  services::ABTRPT("KC", kFlcalcName, kFlcalcName, "LIQUID METHOD HAS NO FUGACITY ROUTE");
}

bool modelRegionsByLevel(std::int32_t code) { return code == 109 || code == 112 || code == 113; }

}  // namespace

bool liquidLiquidRouteExists() {
  constexpr std::int32_t kCorrelationsAlone = 504;
  const methods::MethodClass& c = methods::MSPTRS.classes(kLiquidLiquidSlot);
  if (c.code == services::IMISS || c.code <= 0 || c.code == kCorrelationsAlone) return true;
  if (c.code >= methods::kFirstUserMethod && c.code <= methods::kLastUserMethod) return true;
  if (c.optionWord % 10 == kActivityOptionDigit) {
    return activityModelAvailable(activityModelOf(c.code));
  }
  return fugacity_internal::hasDensityKernelRoute(c.code) ||
         fugacity_internal::hasCubicRoute(c.code);
}

bool equationKValueRouteExists() {
  constexpr std::array<std::int32_t, 6> kOwnKValueCodes{105, 103, 104, 118, 119, 120};
  const methods::MethodClass& c = methods::MSPTRS.classes(1);
  const std::int32_t code = c.code;
  if (code == services::IMISS || code <= 0 || methods::MTISB(code)) return true;
  if (services::LMCODA(code) != 0) return true;
  if (code >= methods::kFirstUserMethod && code <= methods::kLastUserMethod) return true;
  if (std::ranges::find(kOwnKValueCodes, code) != kOwnKValueCodes.end()) return true;
  // At the activity digit an equation's liquid takes the activity route, which serves only
  // the codes of an activity model.
  if (c.optionWord % 10 == kActivityOptionDigit) {
    return activityModelAvailable(activityModelOf(code));
  }
  return fugacity_internal::hasDensityKernelRoute(code) || fugacity_internal::hasCubicRoute(code);
}

bool activityKValueRouteExists() {
  constexpr std::int32_t kFugacityRouteDigit = 3;
  const methods::MethodClass& c = methods::MSPTRS.classes(1);
  if (!methods::MTISB(c.code)) return true;
  const std::int32_t digit = c.optionWord % 10;
  if (digit == kActivityOptionDigit) return true;
  if (c.code == kRaoultHenry && digit != kFugacityRouteDigit) return true;
  return fugacity_internal::hasDensityKernelRoute(c.code) ||
         fugacity_internal::hasCubicRoute(c.code);
}

void FLCALC(std::int32_t n, std::span<const double> x, std::span<double> lnphi, double t, double p,
            double& z, std::int32_t request, std::int32_t /*unused*/,
            std::span<const std::int32_t> phaseFlags, std::int32_t fugacity, std::int32_t& status,
            std::int32_t& numerical) {
  // 1. Entry: counters, the phase marker of the root routine, the entry dump.
  const services::RoutineTimer timer(kTimingSlotFLCALC);
  pure::EOSDBG.request = pure::kLiquidPhase;
  fugacityDerivativeFlags.IDRVL = 0;
  const std::size_t nc = countOf(n);
  const std::span<const double> xs = x.first(nc);
  const std::span<double> result = lnphi.first(nc);
  const bool dumps = services::GDPOPT.diagnosticSwitch(kFugacityDebugSwitch) >= kFugacityDumpLevel;
  if (dumps) dump(" COMP     MOLE FRNS  IN  FLCALC", xs);

  {
    // 2. The liquid-liquid level computes with the liquid-liquid method.
    const LevelSwitch level;
    methods::KValueMethods& k = methods::KMCTL;

    // 3. Z, the status and the level of the request (method 122 differences the
    //    composition itself).
    z = 1.0;
    status = 0;
    std::int32_t l = fugacityLevel(request);
    const std::int32_t code = k.kvalue.code;
    if (code == kCubeRootAssociating && l == kCompositionLevel) {
      if (numerical == 0) {
        numerical = 1;
        l = kTemperatureLevel;
      } else {
        l = kValuesLevel;
      }
    }

    // 4. The block of the K-value slot.
    pure::MDLODC(k.kvalue.slot);

    if (k.kvalue.option == kActivityOptionDigit) {
      // 5. The activity route: ln(f/x), Z = 1, no ln P.
      activityRoute(n, xs, result, t, p, request, phaseFlags, status);
    } else {
      // 6. The equation-of-state route at the liquid root.
      if (modelRegionsByLevel(code) && k.levelWord < 1) k.levelWord = 1;
      RouteCall call;
      call.code = code;
      call.phase = pure::kLiquidPhase;
      call.level = l;
      call.cacheAllowed = true;
      call.nc = n;
      call.t = t;
      call.p = p;
      call.x = xs;
      call.arrays = fugacity_internal::kLiquidArrays;
      call.routine = kFlcalcName;
      if (!fugacity_internal::densityKernelRoute(call, result, z, status) &&
          !fugacity_internal::cubicRoute(call, result, z)) {
        noLiquidRoute(code);
      }
      // 7. Fugacity mode: ln f = ln(phi) + ln P.
      if (fugacity == 1) {
        const double lnP = std::log(p);
        for (double& v : result) v += lnP;
      }
    }
  }

  // 8. Exit dump.
  if (dumps) dump(" COMP     LN(FL) LEAVING FLCALC", result);
}

}  // namespace equilibrium
