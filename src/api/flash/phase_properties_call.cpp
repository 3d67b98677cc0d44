// The phase properties call of the host.
#include "api/flash/phase_properties_call.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/flash/debug_listing.hpp"
#include "api/flash/flash_data_needs.hpp"
#include "api/flash/kept_resets.hpp"
#include "api/flash/property_bounds.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "flash/flash.hpp"
#include "flash/host_flash.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"
#include "thermo/phase/transport.hpp"

namespace api_flash {
namespace {

using namespace strvec;

constexpr std::int32_t kIsothermal = 1;
constexpr std::int32_t kConductivityClass = services::kThermalConductivityClass;
using services::kLiquidVolumeClass;
using services::kSurfaceTensionClass;
using services::kVapourVolumeClass;
using services::kViscosityClass;
constexpr double kMolarEntropyScale = 1000.0;
constexpr std::int32_t kMostComponents = 200;
constexpr const char* kPropsListingName = "VProps.txt";

// The vectors of the call, sized from the problem and cleared on every call.
struct PropsVectors {
  std::vector<float> feed, vap, liq, wat, k;
};
PropsVectors propsVectors;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::phasePropertiesCall() { propsVectors = PropsVectors{}; }

namespace {

void preparePropsVectors(std::size_t nc) {
  const std::size_t words = kHeaderWords + nc;
  for (std::vector<float>* v :
       {&propsVectors.feed, &propsVectors.vap, &propsVectors.liq, &propsVectors.wat}) {
    v->resize(words);
    std::fill(v->begin(), v->end(), 0.0F);
  }
  propsVectors.k.assign(nc, 0.0F);
}

double toHost(double v, std::int32_t cls) { return convertUnits(v, cls, kVectorSet, kHostSet); }
double toInternal(double v, std::int32_t cls) {
  return convertUnits(v, cls, kVectorSet, kInternalSet);
}

// Every return after the listing opened writes the error line first.
std::int32_t failedProps(int unit, std::int32_t status) {
  listAfter(unit, " ***Error exit with code: ", status);
  return status;
}

// What the step of STATUS forms, for the line of a refusal.
std::string_view stepName(std::int32_t status) {
  switch (status) {
    case kPropsTransport:
      return "CONDUCTIVITY, VISCOSITY OR SURFACE TENSION";
    case kPropsEnthalpy:
      return "ENTHALPY OR HEAT CAPACITY";
    case kPropsEntropy:
      return "ENTROPY";
    case kPropsCompressibility:
      return "COMPRESSIBILITY FACTOR";
    default:
      return "VOLUME FLOW";
  }
}

// Whether the conductivity and the viscosity of PROPS (host units) are values a fluid
// phase can have, and a vapour's when the phase IPHASE is the vapour.
bool plausibleTransport(std::span<const double> props, std::int32_t iphase) {
  const double conductivity = convertUnits(props[0], kConductivityClass, kHostSet, kInternalSet);
  const double viscosity = convertUnits(props[1], kViscosityClass, kHostSet, kInternalSet);
  const bool vapour = iphase == kVapourPhase;
  return plausibleConductivity(conductivity, vapour) && plausibleViscosity(viscosity, vapour);
}

// The status of the first property in PROPS that is no finite number, a negative magnitude
// (all but the enthalpy and the entropy), an enthalpy or a compressibility factor no fluid
// of molar mass M (kg/kmol, 0.0 when not known) has at T (K) and P (kPa), or a transport
// property no fluid (no vapour, for the phase IPHASE of the vapour) has, by the step that
// forms it; 0 when all are plausible.
std::int32_t implausibleProperty(std::span<const double> props, std::int32_t iphase, double t,
                                 double p, double m) {
  constexpr std::int32_t kStepOf[kPropsWords] = {
      kPropsTransport, kPropsTransport,       kPropsTransport,   kPropsEnthalpy,   kPropsEntropy,
      kPropsEnthalpy,  kPropsCompressibility, kPropsVolumeFlows, kPropsVolumeFlows};
  constexpr std::size_t kEnthalpyWord = 3, kEntropyWord = 4, kCompressibilityWord = 6;
  for (std::size_t k = 0; k < kPropsWords; ++k) {
    const bool hasSign = k == kEnthalpyWord || k == kEntropyWord;
    if (!std::isfinite(props[k]) || (!hasSign && props[k] < 0.0)) return kStepOf[k];
  }
  if (!plausibleMolarEnthalpy(props[kEnthalpyWord], m)) return kPropsEnthalpy;
  if (!plausibleMolarEntropy(props[kEntropyWord], m)) return kPropsEntropy;
  if (!plausibleCompressibility(props[kCompressibilityWord], t, p, m)) {
    return kPropsCompressibility;
  }
  return plausibleTransport(props, iphase) ? 0 : kPropsTransport;
}

// The state of the call as the host gave it, in set 1 (K, kPa); the feed vector's words hold
// it to single precision.
struct HostState {
  double t = 0.0, p = 0.0;
};

// One step of the phase properties: the words of PROPS it forms from the feed vector of the
// call at the host's state HOST, for the phase IPHASE; the status of the call when it fails,
// 0 otherwise.
using VpropsStep = std::int32_t (*)(int unit, std::int32_t iphase, const HostState& host,
                                    std::span<double> props);

// A first liquid below this share of the second is a trace beside it.
constexpr float kTraceLiquid = 1.0e-3F;

// The phase of the flash just made whose composition the entropy of the phase IPHASE takes:
// the vapour, or the liquid; the second liquid where the first is only a trace beside it. The
// flash of a liquid's own composition can split off a trace of another liquid and report the
// liquid itself as the second (the water-rich liquid of a sour gas beside its water under
// switch 45: 2.7e-11 of a hydrocarbon liquid beside it, whose entropy, 240 kJ/(kmol K) below
// the water's, was given). Two liquids of some size keep the first's, as ever. Where the phase
// asked for is itself only a trace beside the rest, the flash put the composition in another
// phase's words, and that phase is the composition: the carbon dioxide / hydrogen sulphide
// liquid beside water at 335 K and 10,000 kPa, flashed alone, is the lighter of itself and
// 2e-9 of a water-rich liquid, so in the vapour's words, and its entropy as a liquid was that
// trace's, 31 kJ/(kmol K) too high.
std::span<const float> entropyPhase(std::int32_t iphase) {
  const StreamVector vap(propsVectors.vap), liq(propsVectors.liq), wat(propsVectors.wat);
  const bool secondLiquid = wat(kLiquidFraction) == 0.0F && wat(kWaterFraction) == 1.0F;
  const StreamVector* own = &liq;
  if (iphase == kVapourPhase) {
    own = &vap;
  } else if (secondLiquid && liq(kRate) < kTraceLiquid * wat(kRate)) {
    own = &wat;
  }
  // A phase the flash gave no share takes the whole composition (phaseOfSplit); free water
  // is no phase of the composition's own.
  const float second = secondLiquid ? wat(kRate) : 0.0F;
  const float rest = vap(kRate) + liq(kRate) + second - (*own)(kRate);
  if ((*own)(kRate) > 0.0F && (*own)(kRate) < kTraceLiquid * rest) {
    own = vap(kRate) >= liq(kRate) && vap(kRate) >= second ? &vap
          : liq(kRate) >= second                           ? &liq
                                                           : &wat;
  }
  return own->words();
}

// Enthalpy with heat capacity, entropy and Z of the whole composition as the phase; Z at the
// host's own T and P, not at their single-precision words: beside a critical point Z moves by
// some hundred times the relative step of P, and the words' rounding (up to 6e-8 of P) moved
// it by up to 3e-6 from the equation's at the state asked for.
std::int32_t vpropsThermalStep(int unit, std::int32_t iphase, const HostState& host,
                               std::span<double> props) {
  const StreamVector feed(propsVectors.feed);
  std::int32_t e = 0;
  float res = 0.0F, res2 = 0.0F;
  PHPROP(1, iphase, propsVectors.feed, res, res2, e);
  if (e != 0) return kPropsEnthalpy;
  props[3] = toInternal(res, kMolarEnthalpyClass) * kMolarEnthalpyScale;
  props[5] = toInternal(res2, kHeatCapacityClass) * kMolarEntropyScale;
  const double enthalpy[] = {static_cast<double>(res), static_cast<double>(res2)};
  listValues(unit, " ENTH, CP (input units) =  ", enthalpy);
  const double enthalpySI[] = {props[3], props[5]};
  listValues(unit, " ENTH, CP (SI units) = ", enthalpySI);
  // The entropy of the phase is that of the phase at the state asked for: its composition
  // in the flash just made at that T and P, not in a second flash at the enthalpy that flash
  // gave. That second flash can find another split (a trace of a third phase the two-phase
  // flash does not look for) and with it another temperature, whose phase composition taken
  // at this T is no phase of this state; and it costs a flash of its own.
  splitPhaseEntropy(iphase, propsVectors.feed, entropyPhase(iphase), res, e);
  if (e != 0) return kPropsEntropy;
  props[4] = toInternal(res, kMolarEntropyClass) * kMolarEntropyScale;
  listAfter(unit, " ENTR (input units) =  ", static_cast<double>(res));
  listAfter(unit, " ENTR (SI units) = ", props[4]);
  double z = 0.0;
  phaseCompressibilityAt(iphase, propsVectors.feed, host.t, host.p, z, e);
  if (e == static_cast<std::int32_t>(PhasePropertyStatus::NoWaterVapour)) {
    sayRefused(
        "THE SET'S WATER MODEL HOLDS THE WATER OF THE PHASE AS NO VAPOUR AT ITS PARTIAL "
        "PRESSURE: THE PROPERTIES ARE REFUSED");
  }
  if (e != 0) return kPropsCompressibility;
  props[6] = z;
  listAfter(unit, " Compressibility = ", props[6]);
  for (std::size_t i = 1; i <= kHeaderWords; ++i) {
    const double word[] = {static_cast<double>(i), static_cast<double>(feed(i))};
    listValues(unit, " STRM( i ) = ", word);
  }
  return 0;
}

// The volume flows; a failed density is reported, never divided by.
std::int32_t vpropsVolumeStep(int unit, std::int32_t iphase, const HostState& /*host*/,
                              std::span<double> props) {
  std::int32_t e = 0;
  float dry = 0.0F, wet = 0.0F;
  VPASSM(iphase, propsVectors.feed, dry, wet, e);
  if (e != 0) return kPropsVolumeFlows;
  const std::int32_t volumeClass = iphase == kVapourPhase ? kVapourVolumeClass : kLiquidVolumeClass;
  props[7] = toInternal(dry, volumeClass);
  props[8] = toInternal(wet, volumeClass);
  const double flows[] = {static_cast<double>(dry), static_cast<double>(wet)};
  listValues(unit, " Dry/Wet Vol (input units) =  ", flows);
  listAfter(unit, " Dry volume flow = ", props[7]);
  listAfter(unit, " Wet volume flow = ", props[8]);
  return 0;
}

// The transport properties.
std::int32_t vpropsTransportStep(int unit, std::int32_t iphase, const HostState& /*host*/,
                                 std::span<double> props) {
  std::int32_t e = 0;
  std::array<float, phase::kTransportResults> transport{};
  phase::PHTRAN(static_cast<std::int32_t>(phase::VectorKind::AllTransport), iphase, transport,
                propsVectors.feed, e);
  if (e != 0) return kPropsTransport;
  if (iphase == kVapourPhase) {
    props[0] = toHost(transport[4], kConductivityClass);
    props[1] = toHost(transport[3], kViscosityClass);
    props[2] = 0.0;
  } else {
    props[0] = toHost(transport[2], kConductivityClass);
    props[1] = toHost(transport[1], kViscosityClass);
    props[2] = toHost(transport[0], kSurfaceTensionClass);
  }
  listValues(unit, " PROPRS (SI units) =  ", std::span<const double>(props.data(), kPropsWords));
  return 0;
}

}  // namespace

void VPROPS(std::int32_t idebug, std::string_view strmid, double tempin, double presin,
            std::span<double> compin, std::int32_t iphase, std::int32_t ncomp, std::int32_t nprop,
            std::span<double> props, std::int32_t& ierr) {
  // 1. The listing, when asked for.
  const DebugListing listing(idebug, kPropsListingName, ierr);
  if (ierr != 0) return;
  const int unit = listing.unit();
  listText(unit, "Debug from VProps for file", kPropsListingName);
  listText(unit, "Stream ID", strmid);
  listValue(unit, "TEMPIN", tempin);
  listValue(unit, "PRESIN", presin);
  listValue(unit, "NCOMP", ncomp);
  listValue(unit, "IPHASE", iphase);

  // 2. Clear what the caller asked for.
  const auto cleared =
      std::min(props.size(), static_cast<std::size_t>(std::max<std::int32_t>(nprop, 0)));
  std::fill_n(props.begin(), cleared, 0.0);
  ierr = 0;

  // 3. The stream and its method set. The component count and the composition are refused
  // before the set is made current, so that a refused call leaves the set the next UFLSH
  // flashes in as it was.
  std::int32_t iset = 0;
  std::int32_t lookup = flash::SRBYNM(strmid, iset);
  const bool held = lookup == static_cast<std::int32_t>(flash::StreamLookup::Found) &&
                    methods::methodSetHeld(iset);
  if (held) listAfter(unit, " Thermo set number ", iset);
  const std::int32_t nc = streamVectorComponents();
  const auto n = static_cast<std::size_t>(std::max(nc, 0));
  if (held &&
      (ncomp != nc || nc > kMostComponents || compin.size() < n || props.size() < kPropsWords)) {
    ierr = failedProps(unit, kPropsComponentCount);
    return;
  }
  double sum = 0.0;
  for (std::size_t i = 0; held && i < n; ++i) sum += compin[i];
  if (held && (!(sum > 0.0) || !std::isfinite(sum))) {
    ierr = failedProps(unit, kPropsNoAmount);
    return;
  }
  // 4. Normalise the composition in place. 5. One unit of rate at the state, in set 5: an
  // amount or a state the flash refuses before flashing is refused here, as the flash refuses
  // it, before the set is made current.
  StreamVector feed(propsVectors.feed);
  if (held) {
    for (std::size_t i = 0; i < n; ++i) compin[i] /= sum;
    preparePropsVectors(n);
    feed = StreamVector(propsVectors.feed);
    feed(kRate) = 1.0F;
    feed(kTemperature) =
        static_cast<float>(convertUnits(tempin, kTemperatureClass, kHostSet, kVectorSet));
    feed(kPressure) =
        static_cast<float>(convertUnits(presin / 1000.0, kPressureClass, kHostSet, kVectorSet));
    for (std::size_t i = 1; i <= n; ++i) feed.amount(i) = static_cast<float>(compin[i - 1]);
    listValue(unit, "DTEMP  (Input units)", static_cast<double>(feed(kTemperature)));
    listValue(unit, "DPRES  (Input units)", static_cast<double>(feed(kPressure)));
    if (!isothermalFeedUsable(feed, n)) {
      sayRefused(kUnusableFeedLine);
      constexpr auto kFailed = static_cast<std::int32_t>(VectorFlashStatus::Failed);
      ierr = failedProps(unit, kPropsFlashBase - kFailed);
      return;
    }
  }
  // The stream found is current still: only its set is made current now.
  if (lookup == static_cast<std::int32_t>(flash::StreamLookup::Found)) {
    lookup = flash::takeStreamSet(iset);
  }
  if (lookup == static_cast<std::int32_t>(flash::StreamLookup::NoMethodSet)) {
    sayNoMethodSet(strmid, iset);
    constexpr auto kFailed = static_cast<std::int32_t>(VectorFlashStatus::Failed);
    ierr = failedProps(unit, kPropsFlashBase - kFailed);
    return;
  }
  if (lookup != static_cast<std::int32_t>(flash::StreamLookup::Found)) {
    if (!problemIsOpen()) sayRefused("NO PROBLEM IS OPEN");
    ierr = failedProps(unit, kPropsUnknownStream);
    return;
  }

  if (!held) {
    ierr = failedProps(unit, kPropsUnknownStream);
    return;
  }

  // 6. The flash at T and P for the liquid and water shares and the enthalpy: the host's own,
  // of the phase as given (a lone liquid of the free-water model stays that liquid).
  std::int32_t e = 0;
  const flash::ScopedHostFlash host(true);
  const flash::ScopedPhaseFlash phase;
  UFLSH(propsVectors.feed, propsVectors.vap, propsVectors.liq, propsVectors.wat, propsVectors.k,
        kIsothermal, e);
  if (e != 0) {
    ierr = failedProps(unit, kPropsFlashBase - e);
    return;
  }
  const StreamVector vap(propsVectors.vap), liq(propsVectors.liq), wat(propsVectors.wat);
  feed(kEnthalpy) = vap(kEnthalpy) + liq(kEnthalpy) + wat(kEnthalpy);
  feed(kLiquidFraction) = (liq(kRate) + wat(kRate)) / feed(kRate);
  feed(kWaterFraction) = wat(kRate) / feed(kRate);

  // 7-11. The properties of the phase, step by step.
  const double t = convertUnits(tempin, kTemperatureClass, kHostSet, kInternalSet);
  const double p = convertUnits(presin / 1000.0, kPressureClass, kHostSet, kInternalSet);
  for (const VpropsStep step : {vpropsThermalStep, vpropsVolumeStep, vpropsTransportStep}) {
    if (const std::int32_t status = step(unit, iphase, {t, p}, props); status != 0) {
      ierr = failedProps(unit, status);
      return;
    }
  }

  // 12. Every property formed is a finite number, those that are magnitudes are not
  // negative, and the enthalpy, the compressibility factor and the transport properties are
  // a fluid's; otherwise the step that formed it failed (constants the drivers could not
  // use), and its words are cleared.
  const double m = molarMass(std::span<const double>(compin.data(), n));
  if (const std::int32_t status = implausibleProperty(props, iphase, t, p, m); status != 0) {
    sayRefused("THE " + std::string(stepName(status)) +
               " OF THE PHASE IS NO FLUID'S: THE PROPERTIES ARE REFUSED");
    std::fill_n(props.begin(), kPropsWords, 0.0);
    ierr = failedProps(unit, status);
  }
}

}  // namespace api_flash
