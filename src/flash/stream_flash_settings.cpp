// The stream flash's kind table and its reading of a specification record.
#include "flash/stream_flash_settings.hpp"

#include <cstdint>

#include "flash/flashed_totals.hpp"
#include "flash/general_flash.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace flash {
namespace {

namespace h = totals;
using services::FLTOL;
namespace fltol = services::fltol;
using storage::CORSTO;

// VSSET mode: made current only.
constexpr std::int32_t kPlainSpecification = 0;

constexpr double kFractionTolerance = 0.01;
constexpr double kWaterDewStart = 400.0;  // K, the start of a water dew point below freezing
constexpr double kFreezing = 273.0;       // K
constexpr std::int32_t kNoLookup = 50;    // the specification number that needs no record

// Specification codes of the general flash.
constexpr std::int32_t kCodeNone = 0;
constexpr std::int32_t kCodeFraction = 11;
constexpr std::int32_t kCodeSpecification = 12;
constexpr std::int32_t kCodeSpecificationValue = 13;
constexpr std::int32_t kCodeAdiabatic = 111;
constexpr std::int32_t kCodeIsentropic = 122;
constexpr std::int32_t kCodeEnthalpy = 123;
constexpr std::int32_t kCodeDew = 104;
constexpr std::int32_t kCodeWaterDew = 105;
constexpr std::int32_t kCodeHydrocarbonDew = 106;
constexpr std::int32_t kCodeBubble = 103;

// Words of a specification record as the driver reads them (SPCUR).
constexpr std::int32_t kToleranceType = 7;  // integer header word
constexpr std::int32_t kSpecValue = 1;      // real words
constexpr std::int32_t kOwnTolerance = 4;
constexpr std::int32_t kOperandType = 1;  // operand words
constexpr std::int32_t kOperandPhase = 10;
constexpr std::int32_t kOperandOptions = 11;
constexpr std::int32_t kOperandCode = 13;
constexpr std::int32_t kStreamProperty = 1;
constexpr std::int32_t kHierarchyProperty = 2;
constexpr std::int32_t kValueOperand = 12;  // word 10 of an operand that is a plain value
constexpr std::int32_t kVapourFractionCode = 219;
constexpr std::int32_t kLiquidFractionCode = 225;

// Reads the current specification: its tolerance type and the tolerance it names.
std::int32_t toleranceType() { return CORSTO[problem::SPCUR.integerSectors[0] + kToleranceType]; }
double ownTolerance() { return CORSTO.real(problem::SPCUR.realSector + kOwnTolerance); }
// Types 1 to 4 count from one, so type 4 reads entry 3 of the global tolerances. Any other type, 0
// included, falls back to the tolerance stored in the record itself.
double namedTolerance() {
  const std::int32_t type = toleranceType();
  if (type >= 1 && type <= 4)
    return problem::SPCUR.globalTolerances.at(static_cast<std::size_t>(type - 1));
  return ownTolerance();
}
// Entry 0 of the sector list is the header that toleranceType reads, so operands are numbered from
// 1. An operand number beyond the list throws through at().
std::int32_t operandWord(std::int32_t operand, std::int32_t k) {
  return CORSTO[problem::SPCUR.integerSectors.at(static_cast<std::size_t>(operand)) + k];
}

// Kind 12: the specification record NSPEC decides the code, and may turn the flash into a
// fraction flash.
void specificationKind(problem::MainRecord& r, std::int32_t nspec, StreamFlashSettings& s) {
  // Returns before any record is made current, so the value and tolerances stay as the caller
  // passed them.
  if (nspec == kNoLookup) {
    s.ispcod = kCodeNone;
    return;
  }
  // Must precede the reads below, because the helpers work on whichever specification is current
  // in SPCUR.
  problem::VSSET(nspec, kPlainSpecification);
  s.sptol = namedTolerance();
  if (s.sptol == 0.0) s.sptol = kFractionTolerance;
  s.spvalu = CORSTO.real(problem::SPCUR.realSector + kSpecValue);
  if (operandWord(1, kOperandPhase) == kValueOperand) {
    s.ispcod = kCodeSpecificationValue;
    return;
  }
  s.ispcod = kCodeSpecification;
  // The option word is read by decimal digits. In 20210 the hundreds digit is 2, the tens digit is
  // 1 and the part above the thousands is 2, which passes the fraction test and also the
  // hydrocarbon-liquid test further down.
  const std::int32_t options = operandWord(1, kOperandOptions);
  const std::int32_t property = operandWord(1, kOperandCode);
  const std::int32_t second = operandWord(2, kOperandType);
  // The first operand stands alone when there is no second one, or when the second is a hierarchy
  // property that merely repeats the same options and property code.
  const bool alone =
      second <= 0 || (second == kHierarchyProperty && operandWord(2, kOperandOptions) == options &&
                      operandWord(2, kOperandCode) == property);
  const bool fraction = operandWord(1, kOperandType) == kStreamProperty && alone &&
                        (options / 100) % 10 == 2 && (options / 10) % 10 == 1;
  // Leaves code 12 and the kind unchanged, so the general flash works on the specification itself.
  if (!fraction) return;
  if (property == kVapourFractionCode) {
    s.kind = static_cast<std::int32_t>(FlashType::VapourFraction);
    r.setReal(h::kVapourFraction, s.spvalu);
    // The two fractions are kept complementary: a specified vapour fraction of 0.3 gives a total
    // liquid of 0.7.
    s.ftotlq = 1.0 - s.spvalu;
  } else if (property == kLiquidFractionCode) {
    // Without a positive idecnt, or with other leading digits, the same property code is taken as
    // the total liquid fraction, whose complement goes into the stream as vapour fraction.
    if (problem::THCTL.idecnt > 0 && options / 10000 == 2) {
      s.kind = static_cast<std::int32_t>(FlashType::HydrocarbonLiquid);
      r.setReal(h::kLiquidFraction, s.spvalu);
    } else {
      s.kind = static_cast<std::int32_t>(FlashType::LiquidFraction);
      s.ftotlq = s.spvalu;
      r.setReal(h::kVapourFraction, 1.0 - s.spvalu);
    }
  } else {
    return;
  }
  // Reached only once one of the three fraction kinds has been chosen; it replaces the code 12 set
  // above.
  s.ispcod = kCodeFraction;
  if (toleranceType() == 4) s.sptol = s.gtol;
}

}  // namespace

// The kind table: the code and the settings of each kind. False for a kind outside 1-12.
bool streamKindSettings(problem::MainRecord& r, std::int32_t nspec, std::int32_t itpfix,
                        bool solids, StreamFlashSettings& s) {
  // Kept aside because several cases overwrite s.spvalu, which arrives holding the value given
  // with the call.
  const double specv = s.spvalu;
  switch (static_cast<FlashType>(s.kind)) {
    case FlashType::Isothermal:
      s.ispcod = kCodeNone;
      s.spvalu = 0.0;
      break;
    case FlashType::Adiabatic:
      s.ispcod = kCodeAdiabatic;
      // With solids the target is a total: enthalpy times rate, plus the duty, plus the second
      // solid's share. Without them it is per unit of rate, so an enthalpy of 100, a rate of 10
      // and a duty of 50 give 105. The rate is a divisor there and must not be zero.
      s.spvalu = solids ? presentStreamWord(r, h::kEnthalpy) * r.real(h::kRate) + specv +
                              presentStreamWord(r, h::kSecondSolidEnthalpy) *
                                  presentStreamWord(r, h::kSecondSolidRate)
                        : presentStreamWord(r, h::kEnthalpy) + specv / r.real(h::kRate);
      break;
    case FlashType::Isentropic:
      s.ispcod = kCodeIsentropic;
      s.spvalu = presentStreamWord(r, h::kEntropy) + specv / r.real(h::kRate);
      break;
    case FlashType::Enthalpy:
      s.ispcod = kCodeEnthalpy;
      break;
    case FlashType::LiquidFraction:
      s.ispcod = kCodeFraction;
      r.setReal(h::kVapourFraction, 1.0 - specv);
      s.ftotlq = specv;
      s.sptol = kFractionTolerance;
      break;
    case FlashType::HydrocarbonLiquid:
      s.ispcod = kCodeFraction;
      r.setReal(h::kLiquidFraction, specv);
      s.sptol = kFractionTolerance;
      break;
    case FlashType::VapourFraction:
      s.ispcod = kCodeFraction;
      r.setReal(h::kVapourFraction, specv);
      s.ftotlq = 1.0 - specv;
      s.sptol = kFractionTolerance;
      break;
    case FlashType::Dew:
      s.ispcod = kCodeDew;
      break;
    case FlashType::WaterDew:
      s.ispcod = kCodeWaterDew;
      // A water dew point is converged to a fifth of the general tolerance, replacing the value
      // that came in.
      s.gtol = FLTOL(fltol::kGeneralTolerance) / 5.0;
      // The stream temperature is only a starting point when the pressure is fixed, so it may be
      // replaced. A start of 250 K becomes 400 K; with the temperature given it is left alone.
      if (itpfix == 1 && r.real(h::kTemperature) < kFreezing) {
        r.setReal(h::kTemperature, kWaterDewStart);
      }
      break;
    case FlashType::HydrocarbonDew:
      s.ispcod = kCodeHydrocarbonDew;
      s.ftotlq = 0.0;
      break;
    case FlashType::Bubble:
      s.ispcod = kCodeBubble;
      break;
    case FlashType::Specification:
      // May change s.kind to one of the fraction kinds, which the test after the switch then picks
      // up.
      specificationKind(r, nspec, s);
      break;
    default:
      // Nothing in the stream or the settings has been written at this point.
      return false;
  }
  // A fraction flash tied to a specification record takes that record's tolerance.
  const bool fractionKind = s.kind >= static_cast<std::int32_t>(FlashType::LiquidFraction) &&
                            s.kind <= static_cast<std::int32_t>(FlashType::VapourFraction);
  // Covers kinds 5-7 as called and a kind 12 that specificationKind turned into one of them. Its
  // tolerance replaces the one chosen earlier, be it the 0.01 of the table or the one named by the
  // record.
  if (fractionKind && nspec > 0) {
    // A kind 12 call has already made the record current, so this normally loads it only for kinds
    // 5-7.
    if (problem::SPCUR.item != nspec) problem::VSSET(nspec, kPlainSpecification);
    s.ispec = 0;
    // Unlike namedTolerance, types 1 to 3 do not reach the global tolerances here; they use the
    // record's own value.
    s.sptol = toleranceType() == 4 ? s.gtol : ownTolerance();
  }
  return true;
}

}  // namespace flash
