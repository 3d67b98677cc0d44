// The single-precision stream vector of the flash and property calls: 10 header words
// followed by one molar amount per component of the open problem, in unit set 5 of the
// problem's unit table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/unit_classes.hpp"

namespace api_flash {

namespace strvec {
// Header words (1-based).
inline constexpr std::size_t kRate = 1;             // total molar rate, class 31
inline constexpr std::size_t kTemperature = 2;      // class 1
inline constexpr std::size_t kPressure = 3;         // class 4
inline constexpr std::size_t kEnthalpy = 4;         // rate times molar enthalpy, 1000 x class 26
inline constexpr std::size_t kLiquidFraction = 5;   // vapour 0, liquid 1, free water 1, liquid 2 0
inline constexpr std::size_t kWaterFraction = 6;    // vapour 0, liquid 0, free water 1, liquid 2 1
inline constexpr std::size_t kCompressibility = 7;  // of the phase; 0 for free water
inline constexpr std::size_t kHeaderWords = 10;     // words 8-10 reserved, 0 on output
// Unit classes of the words.
inline constexpr std::int32_t kRateClass = services::kMolarRateClass;
using services::kTemperatureClass;
using services::kPressureClass;
inline constexpr std::int32_t kTotalEnthalpyClass = services::kHeatDutyClass;
using services::kMolarEnthalpyClass;
using services::kMolarEntropyClass;
inline constexpr std::int32_t kHeatCapacityClass = services::kMolarHeatCapacityClass;
// Unit sets: the engine's, the host's and the vectors'.
inline constexpr std::int32_t kInternalSet = 1;
inline constexpr std::int32_t kHostSet = 4;
inline constexpr std::int32_t kVectorSet = 5;
// The factor by which the enthalpy word is scaled.
inline constexpr double kEnthalpyScale = 1000.0;
}  // namespace strvec

// The phase argument of the property calls.
inline constexpr std::int32_t kVapourPhase = 1;
inline constexpr std::int32_t kLiquidPhase = 2;

// The temporary stream the calls create: its kind, its blank name and the set-up mode that
// raises no lock.
inline constexpr std::int32_t kTemporaryKind = 3;
inline constexpr std::string_view kBlankName = "            ";
inline constexpr std::int32_t kPlainMode = 0;

// A view of a stream vector by its 1-based word numbers.
class StreamVector {
 public:
  explicit StreamVector(std::span<float> words) : words_(words) {}
  float& operator()(std::size_t k) { return words_[k - 1]; }
  float operator()(std::size_t k) const { return words_[k - 1]; }
  // Amount of component I (1-based).
  float& amount(std::size_t i) { return words_[strvec::kHeaderWords + i - 1]; }
  float amount(std::size_t i) const { return words_[strvec::kHeaderWords + i - 1]; }
  std::span<float> words() const { return words_; }
  // The number of components the vector has room for.
  std::size_t capacity() const {
    return words_.size() > strvec::kHeaderWords ? words_.size() - strvec::kHeaderWords : 0;
  }

 private:
  std::span<float> words_;
};

// Whether a problem is open (its stream index exists).
bool problemIsOpen();

// The component count of the stream vectors of the open problem (NCSTRM; 0 without one).
std::int32_t streamVectorComponents();

// Statuses of UFLSH.
enum class VectorFlashStatus : std::int32_t {
  Ok = 0,
  Failed = 1,     // the flash failed, the method set refuses the feed, an amount is
                  // negative or not a finite number, a temperature or pressure word is not
                  // finite, the variable the type gives lies outside the flash's range, a
                  // component of the feed has a constant no substance has, or a phase an
                  // enthalpy or a compressibility factor no fluid has
  BadType = 2,    // IFTYPE outside 1-11
  NoRate = 3,     // feed rate not above 0.0, infinite, or below the flash's flow threshold
  NoProblem = 4,  // no open problem
  TooSmall = 5,   // a vector has no room for the problem's components
  NoEntropy = 6,  // type 8 or 9 with no entropy stored by a VFLASH of type 8 or 9
  AboveWaterCritical = 7,  // types 10 and 11: the temperature given or found lies at or above
                           // water's critical temperature, where water forms no liquid
  NoWaterDewPoint = 8,     // types 10 and 11: the fixed-state flashes find no water-rich phase
                           // forming from the gas anywhere in the searched range
  OutsideFreeWaterModel = 9,  // a set that decants free water: the vapour or the hydrocarbon
                              // liquid holds water at a partial pressure of half water's
                              // critical pressure or more, beyond the free-water model
  SecondLiquid = 10,  // the flash's answer at its T and P was refused: its stable state holds a
                      // second liquid that a set without liquid-liquid K-values cannot report
};

// The range of the state a flash is trusted in (set 1): a type that gives the temperature
// or the pressure must give it inside this range.
inline constexpr double kLowestTemperature = 1.0;      // K
inline constexpr double kHighestTemperature = 3000.0;  // K
inline constexpr double kLowestPressure = 1e-4;        // kPa
inline constexpr double kHighestPressure = 1e10;       // kPa

// ENTSPC: the feed's molar entropy of flash types 8 and 9 (set 5, class 29), as the last
// VFLASH of type 8 or 9 stored it; UFLSH reads it as it is, at any feed rate, and never
// changes it. STORED: a VFLASH of type 8 or 9 put a value there since the problem was opened
// (a flash of type 8 or 9 has no entropy to go to before; the open clears it). The word holds
// single precision; the value it was rounded from is kept beside it, and the flash takes that
// (specified()): rounded, the entropy moved the state that meets it by up to 1.6e-7 of T, beyond
// the 1e-7 within which types 3 and 9 answer it.
struct EntropySpecification {
  float value = 0.0F;
  double exact = 0.0;
  bool stored = false;
  void store(double v) {
    value = static_cast<float>(v);
    exact = v;
    stored = true;
  }
  // The entropy the flash meets: the value stored, to its full precision.
  double specified() const { return static_cast<float>(exact) == value ? exact : value; }
};
extern EntropySpecification ENTSPC;

// ENHSPC: the molar enthalpy (set 1) a VFLASH of type 3 was given, held while that call
// flashes: the feed vector holds it as a single-precision word of set 5, and that word, through
// the total enthalpy's and the rate's conversions, moved the value by up to 1e-7 of it (the
// state that meets it by as much of T, beside the 1e-7 within which types 3 and 9 answer it).
// The flash meets the value held where the feed's word is the one it was rounded to (a vector a
// host gives UFLSH, or a trial of another search, is taken as its word says).
struct EnthalpySpecification {
  float word = 0.0F;
  double exact = 0.0;  // kJ/kmol
  bool held = false;
  double specified(float feedWord, double fromWord) const {
    return held && feedWord == word ? exact : fromWord;
  }
};
extern EnthalpySpecification ENHSPC;

// Holds ENHSPC for one call's flash: WORD the feed's enthalpy word, EXACT the value (set 1)
// it was rounded from; nothing where HOLD is false.
class HeldEnthalpySpecification {
 public:
  HeldEnthalpySpecification(bool hold, float word, double exact) {
    if (hold) ENHSPC = EnthalpySpecification{word, exact, true};
  }
  ~HeldEnthalpySpecification() { ENHSPC = EnthalpySpecification{}; }
  HeldEnthalpySpecification(const HeldEnthalpySpecification&) = delete;
  HeldEnthalpySpecification& operator=(const HeldEnthalpySpecification&) = delete;
};

// Whether UFLSH of type 1 takes FEED (NC amounts): the amounts, the temperature and the
// pressure it refuses before any flash (Failed) are checked alone, as it checks them.
bool isothermalFeedUsable(const StreamVector& feed, std::size_t nc);

// The line printed where the flash refuses a feed for its amounts or its state.
inline constexpr std::string_view kUnusableFeedLine =
    "THE FEED HOLDS AN AMOUNT OR A STATE THE FLASH CANNOT TAKE: THE FLASH IS REFUSED";

// UFLSH: flashes the stream vector FEED by flash type IFTYPE on a temporary stream of the open
// problem in the current method set and returns the phases as stream vectors.
//   feed   in   words 1-4 and the amounts (words 5-10 ignored)
//   vap    out  the vapour; liq out the liquid (liquid 1 of a liquid-liquid split); wat out
//               the free water, or liquid 2 of a split
//   kvec   out  K-values, vapour over liquid mole fraction (NC)
//   iftype in   1 T,P; 2 T,H; 3 P,H; 4 dew at T; 5 dew at P; 6 bubble at T; 7 bubble at P;
//               8 T,S; 9 P,S (S from ENTSPC); 10 water dew at T; 11 water dew at P
//   ierr   out  VectorFlashStatus. Every output is 0.0 unless the status is Ok.
// The feed is refused (Failed, nothing created) for an amount that is negative or not
// finite, a temperature or pressure word that is not finite, a given temperature or pressure
// outside the range above, an enthalpy word of type 2 or 3 that is not finite; types 8 and 9
// need a stored entropy (NoEntropy).
// The caller's current stream of pointer set 2 is current again afterwards; the current
// method set is left as the flash set it.
void UFLSH(std::span<const float> feed, std::span<float> vap, std::span<float> liq,
           std::span<float> wat, std::span<float> kvec, std::int32_t iftype, std::int32_t& ierr);

// The property kinds of PHPROP.
inline constexpr std::int32_t kEnthalpyProperty = 1;
inline constexpr std::int32_t kEntropyProperty = 2;
inline constexpr std::int32_t kCompressibilityProperty = 3;

// Statuses of PHPROP.
enum class PhasePropertyStatus : std::int32_t {
  Ok = 0,
  BadPhase = 1,
  BadKind = 2,
  DriverFailed = 3,   // the enthalpy or entropy driver
  DensityFailed = 4,  // the density driver
  OutOfRange = 5,     // rate < 0, T outside 1-3000 K, P outside 1e-4 to 1e10 kPa, an amount
                      // below 0, or the re-flash of the entropy failed
  NoWaterVapour = 6,  // kind 3 of a vapour in a set with a water component: the set's water
                      // model gives its water no vapour volume at its partial pressure (far
                      // above water's vapour pressure), so the set has no such vapour
};

// PHPROP: one property of one phase given as a stream vector, by the current method set.
//   kind    in   1 enthalpy and heat capacity, 2 entropy, 3 compressibility factor
//   iphase  in   1 vapour, 2 liquid
//   vec     in   words 1-3, 5 (kind 2) and the amounts
//   res     out  kind 1: rate x molar enthalpy, 1000 x set-5 class 26; kind 2: rate x molar
//                entropy, set-5 class 29; kind 3: Z
//   res2    out  kind 1: molar heat capacity, set-5 class 30; else 0.0
//   ierr    out  PhasePropertyStatus
// A zero rate gives 0.0 results with status Ok. Kind 2 re-flashes the vector at its pressure
// and enthalpy and takes the mole fractions of that phase of the re-flash (its amounts over
// its own rate); when the vector's word 5 gives that phase no share, or the re-flash finds
// none of it, the whole composition is taken as the phase.
void PHPROP(std::int32_t kind, std::int32_t iphase, std::span<const float> vec, float& res,
            float& res2, std::int32_t& ierr);

// The entropy of a phase vector on its own composition at its own temperature and pressure,
// without PHPROP's re-flash: for a vector that is already an equilibrium phase, as a flash
// returns it. RES and IERR as PHPROP kind 2 gives them.
void phaseEntropy(std::int32_t iphase, std::span<const float> vec, float& res, std::int32_t& ierr);

// The compressibility factor PHPROP kind 3 gives for the vector VEC, evaluated at T (K) and
// P (kPa), the state the vector's words hold rounded to single precision, as the caller has it:
// beside a critical point Z moves by some hundred times the relative step of P (a pure fluid
// within 0.1 % of its critical point), so the words' rounding of the host's state, up to 6e-8
// of P, moved Z by up to 3e-6. The words still give the range check and the composition. Z
// and IERR as PHPROP gives them (Z in double precision, 0.0 on a failure).
void phaseCompressibilityAt(std::int32_t iphase, std::span<const float> vec, double t, double p,
                            double& z, std::int32_t& ierr);

// The entropy PHPROP kind 2 gives for the vector VEC (words 1-3, 5 and the amounts) whose
// isothermal flash at its own temperature and pressure is already known: the phase IPHASE
// of that flash is PHASE (its amounts and its rate), and the entropy is that of PHASE's mole
// fractions at VEC's temperature and pressure, without a re-flash. A phase the flash gave no
// share takes the whole composition, as PHPROP does. RES and IERR as PHPROP kind 2 gives them.
void splitPhaseEntropy(std::int32_t iphase, std::span<const float> vec,
                       std::span<const float> phase, float& res, std::int32_t& ierr);

}  // namespace api_flash

namespace api_flash {

// Statuses of VPASSM.
enum class VolumeFlowStatus : std::int32_t {
  Ok = 0,
  BadPhase = 1,       // IPHASE neither 1 nor 2
  DensityFailed = 2,  // the density driver failed or gave no positive density
};

// VPASSM: the dry and wet volume flows of the vector taken whole as one phase.
//   iphase in   1 vapour, 2 liquid
//   vec    in   words 1-3, 6 (the liquid's free-water share) and the amounts
//   dry    out  volume flow without water (set 5, class 17 vapour or 16 liquid); 0.0 when the
//               method gives no dry density
//   wet    out  volume flow with water, same unit
//   ierr   out  VolumeFlowStatus; both flows 0.0 unless Ok
// The caller's current stream of pointer set 2 is current again afterwards.
void VPASSM(std::int32_t iphase, std::span<const float> vec, float& dry, float& wet,
            std::int32_t& ierr);

}  // namespace api_flash
