// The heat capacities of the stream reader: the stored Cp of the vapour and of the liquid,
// and the vapour's Cv, with one status and one set of lines for each situation.
#include "api/access/stream_heat_capacities.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "api/access/stream_attributes.hpp"
#include "services/services.hpp"

namespace api_access {
namespace {

namespace cpw = problem::srmain;

constexpr std::size_t kCpStreamColumns = 12;
constexpr std::size_t kCpAttrColumns = 5;

// Main-record reals of the heat capacities (kJ/(kmol K)).
constexpr std::int32_t kWaterCpWord = 17;
constexpr std::int32_t kVapourCpWord = 22;
constexpr std::int32_t kVapourCvWord = 24;
constexpr std::int32_t kLiquidCpWord = 28;

// A part of a phase: its fraction of the stream and the main-record word of its Cp.
struct HeatCapacityPart {
  std::int32_t fraction;
  std::int32_t cp;
};
constexpr std::array<HeatCapacityPart, 1> kVapourCpParts{{{cpw::kVapourFraction, kVapourCpWord}}};
constexpr std::array<HeatCapacityPart, 2> kLiquidCpParts{
    {{cpw::kLiquidFraction, kLiquidCpWord}, {cpw::kWaterFraction, kWaterCpWord}}};

std::span<const HeatCapacityPart> heatCapacityParts(bool vapour) {
  return vapour ? std::span<const HeatCapacityPart>(kVapourCpParts)
                : std::span<const HeatCapacityPart>(kLiquidCpParts);
}

// The fraction of the stream in the vapour or the liquid.
double heatCapacityPhaseFraction(const problem::MainRecord& record, bool vapour) {
  double f = 0.0;
  for (const HeatCapacityPart& p : heatCapacityParts(vapour)) f += record.real(p.fraction);
  return f;
}

// A stored heat capacity that is none: the missing word or 0.0.
bool noHeatCapacityStored(double cp) { return cp <= services::RMISS || cp == 0.0; }

// The phase is absent: the two lines and the refusal.
double refuseAbsentPhase(Request& request, bool vapour) {
  printLine(std::string(" *** WARNING *** A ") + (vapour ? "VAPOR" : "LIQUID") +
            " PHASE IS NOT PRESENT IN STREAM '" + columns(request.id, kCpStreamColumns) + "'");
  printLine("                 WHICH IS NEEDED FOR " + columns(request.attr, kCpAttrColumns) +
            " CALCULATIONS");
  request.ierr = kRefused;
  return 0.0;
}

// No value to answer: the line naming why (WHY: "NOT STORED", "NOT EVALUATED") and the
// refusal.
double refuseNoHeatCapacity(Request& request, std::string_view why) {
  printLine(" WARNING: " + columns(request.attr, kCpAttrColumns) + " " + std::string(why) +
            " FOR STREAM " + columns(request.id, kCpStreamColumns));
  request.ierr = kRefused;
  return 0.0;
}

}  // namespace

double storedHeatCapacity(Request& request, const problem::MainRecord& record, bool vapour,
                          std::int32_t cls) {
  const double fraction = heatCapacityPhaseFraction(record, vapour);
  if (!(fraction >= kLeastHeatCapacityPhase)) return refuseAbsentPhase(request, vapour);
  // Cp = sum of f_k Cp_k / sum of f_k over the parts the stream holds.
  double sum = 0.0;
  for (const HeatCapacityPart& p : heatCapacityParts(vapour)) {
    const double f = record.real(p.fraction);
    if (!(f > 0.0)) continue;
    const double cp = record.real(p.cp);
    if (noHeatCapacityStored(cp)) return refuseNoHeatCapacity(request, "NOT STORED");
    sum += f * cp;
  }
  return services::UOMCNV(sum / fraction, cls, 1, request.iunset);
}

bool plausibleStoredHeatCapacity(const problem::MainRecord& record, bool vapour) {
  for (const HeatCapacityPart& p : heatCapacityParts(vapour)) {
    if (!(record.real(p.fraction) > 0.0)) continue;
    const double cp = record.real(p.cp);
    if (!noHeatCapacityStored(cp) && !(cp > 0.0)) return false;
  }
  return true;
}

double vapourCv(Request& request, std::int32_t n, std::int32_t cls) {
  const problem::MainRecord record(problem::SRPSET.set2);
  if (!(heatCapacityPhaseFraction(record, true) >= kLeastHeatCapacityPhase)) {
    return refuseAbsentPhase(request, true);
  }
  const double stored = record.real(kVapourCvWord);
  if (!noHeatCapacityStored(stored)) return services::UOMCNV(stored, cls, 1, request.iunset);
  std::int32_t copy = 0;
  problem::SRSAVE(n, copy);
  if (copy == 0) return refuseNoHeatCapacity(request, "NOT EVALUATED");
  // The copy is the stream's vapour alone, whatever liquid the stream holds besides: the
  // step of a two-phase copy would heat its liquid too and give the mixture's heat, above
  // the vapour's Cp.
  problem::MainRecord c(problem::SRPSET.set2);
  c.setReal(cpw::kVapourFraction, 1.0);
  c.setReal(cpw::kWaterFraction, 0.0);
  c.setReal(cpw::kLiquidFraction, 0.0);
  const std::int32_t ncstr = problem::COHDR(problem::cohdr::kStreamComponents);
  for (std::int32_t i = 1; i <= ncstr; ++i) {
    c.setVector(cpw::kOverall, i, c.vector(cpw::kVapour, i));
    c.setVector(cpw::kLiquid, i, 0.0);
  }
  double cv = 0.0;
  std::int32_t ierr = 0;
  PAVCV(copy, cv, ierr);
  problem::SRKILL(copy);
  problem::SRSET(n, 0);
  if (ierr != 0) return refuseNoHeatCapacity(request, "NOT EVALUATED");
  return services::UOMCNV(cv, cls, 1, request.iunset);
}

}  // namespace api_access
