// The evaluated flags and the mixture constants of a stream's phases.
#include "api/access/stream_evaluation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace api_access {
namespace {

using problem::ComponentReal;

using services::kSpecificGravityClass;

// Word (0-based) and digit value of position P.
struct FlagPlace {
  // Index into PhaseFlags, one less than the word number that the position rule gives.
  std::size_t word;
  std::int32_t digit;  // 10^(d - 1)
};

// Returns false for a position outside the vector and leaves PLACE as it was, so the callers must
// test the result before indexing the flags.
bool placeOf(std::int32_t p, FlagPlace& place) {
  if (p < 1 || p > kPhaseProperties) return false;
  // A multiple of ten closes its word instead of opening the next: position 10 gives word 1 and
  // digit 10, position 11 gives word 2 and digit 1.
  const std::int32_t word = p % 10 == 0 ? p / 10 : p / 10 + 1;
  const std::int32_t d = p % 10 == 0 ? 10 : p % 10;
  std::int32_t value = 1;
  // Digit 10 needs 1000000000, and a word with all ten digits at 1 is 1111111111, which still fits
  // 32 bits.
  for (std::int32_t k = 1; k < d; ++k) value *= 10;
  place = {static_cast<std::size_t>(word - 1), value};
  return true;
}

double constantOf(ComponentReal k, std::int32_t i) {
  const std::int32_t start = problem::COPTRS.realSector(k);
  return start == services::NOCORE ? services::RMISS : storage::CORSTO.real(start + i);
}

double& at(PhaseVector& v, std::int32_t p) { return v[static_cast<std::size_t>(p - 1)]; }

}  // namespace

// The division drops the digits below the position and the remainder those above it: with word 1
// at 10000, position 5 gives 1 (evaluated) and position 6 gives 0.
bool SRPDEC(const PhaseFlags& flags, std::int32_t iprop) {
  FlagPlace place{};
  if (!placeOf(iprop, place)) return true;
  return (flags[place.word] / place.digit) % 10 == 0;
}

void SRPPOS(PhaseFlags& flags, std::int32_t iprop) {
  FlagPlace place{};
  if (!placeOf(iprop, place)) return;
  // Adding only to a zero digit makes repeated marking harmless; a second addition would turn the
  // 1 into a 2.
  if ((flags[place.word] / place.digit) % 10 == 0) flags[place.word] += place.digit;
}

void SRPREL(std::int32_t iwater, std::span<const double> x, double rate, double rwater,
            PhaseVector& wet, PhaseVector& dry, PhaseFlags& flags, std::int32_t& ierr) {
  using namespace phaseprop;
  ierr = 0;
  // The water-free share of the phase: rate 10 with water 2 gives 0.8. Water above the rate is
  // held at 0, and a rate of 0 avoids the division.
  const double f = rate > 0.0 ? std::max((rate - rwater) / rate, 0.0) : 0.0;
  const auto n = static_cast<std::int32_t>(x.size());

  // The sums over the components present; a missing constant ends its sum as DMISS.
  const auto mixed = [&](auto term) {
    double sum = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
      const double xi = x[static_cast<std::size_t>(i - 1)];
      // Skipping absent components before their constant is read keeps a gap in their data from
      // spoiling the sum.
      if (!(xi > 0.0)) continue;
      const double t = term(i);
      if (!(t > services::RMISS)) return services::DMISS;
      sum += xi * t;
    }
    return sum;
  };
  const auto constant = [](ComponentReal k) {
    return [k](std::int32_t i) { return constantOf(k, i); };
  };
  const auto molarVolume = [](std::int32_t i) {
    const double mw = constantOf(ComponentReal::MolecularWeight, i);
    const double sg = constantOf(ComponentReal::StandardLiquidDensity, i);
    return mw > services::RMISS && sg > 0.0 ? mw / sg : services::DMISS;
  };

  if (f > 0.0) {
    const double mw = mixed(constant(ComponentReal::MolecularWeight));
    const double volume = mixed(molarVolume);
    at(dry, kMolecularWeight) = mw;
    at(dry, kCriticalTemperature) = mixed(constant(ComponentReal::CriticalTemperature));
    at(dry, kCriticalPressure) = mixed(constant(ComponentReal::CriticalPressure));
    at(dry, kCriticalVolume) = mixed(constant(ComponentReal::CriticalVolume));
    at(dry, kCriticalCompressibility) = mixed(constant(ComponentReal::CriticalCompressibility));
    at(dry, kAcentricFactor) = mixed(constant(ComponentReal::AcentricFactor));
    // Equal parts of MW 40, SG 0.5 and MW 60, SG 0.75 have molar volumes of 80 each, so the
    // density is 50 / 80 = 0.625.
    at(dry, kStandardDensity) =
        volume > 0.0 && mw > services::RMISS ? mw / volume : services::DMISS;

    if (iwater < 1 || !(rwater > 0.0)) {
      for (std::int32_t p = kMolecularWeight; p <= kStandardDensity; ++p) at(wet, p) = at(dry, p);
    } else {
      constexpr std::array<ComponentReal, 6> kMixed{
          ComponentReal::MolecularWeight,      ComponentReal::CriticalTemperature,
          ComponentReal::CriticalPressure,     ComponentReal::CriticalVolume,
          ComponentReal::CriticalCompressibility, ComponentReal::AcentricFactor};
      for (std::size_t k = 0; k < kMixed.size(); ++k) {
        // The order of kMixed must follow positions 5 to 10, since the index alone picks the
        // position.
        const std::int32_t p = kMolecularWeight + static_cast<std::int32_t>(k);
        const double d = at(dry, p);
        if (d > services::RMISS) at(wet, p) = (1.0 - f) * constantOf(kMixed[k], iwater) + f * d;
      }
      const double waterVolume = molarVolume(iwater);
      // Runs after the loop because it needs the wet molecular weight formed there.
      if (volume > 0.0 && waterVolume > 0.0 && at(wet, kMolecularWeight) > services::RMISS) {
        at(wet, kStandardDensity) =
            at(wet, kMolecularWeight) / ((1.0 - f) * waterVolume + f * volume);
      }
    }
    // The standard density from the table's specific-gravity unit to the internal one (only
    // values formed here: a phase without a dry part keeps its vectors unconverted).
    const std::int32_t gravity = services::UOMCOD.specificGravityCode();
    // Conversion comes last: a dry density converted earlier would be copied into the wet vector
    // and converted a second time there.
    for (PhaseVector* v : {&wet, &dry}) {
      at(*v, kStandardDensity) =
          services::UOMCNV(at(*v, kStandardDensity), kSpecificGravityClass, gravity, 1);
    }
  }

  // Marked even when a value is DMISS or no dry part exists, so SRPROP does not form these
  // constants again on its next call.
  for (const std::int32_t p : {kMolecularWeight, kStandardDensity, kAcentricFactor,
                               kCriticalTemperature, kCriticalPressure, kCriticalVolume,
                               kCriticalCompressibility}) {
    SRPPOS(flags, p);
  }
}

}  // namespace api_access
