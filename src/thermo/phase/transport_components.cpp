// The component counts, constants and kept scratch arrays of the transport routines.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "problem/component_data.hpp"
#include "services/kept_values.hpp"
#include "services/markers.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/kept_resets.hpp"
#include "thermo/phase/transport_internal.hpp"
#include "thermo/pure/correlations.hpp"

namespace phase::transport {
namespace {

// Indexed by the enumerator's integer value, so Count has to stay the last enumerator. Contents
// survive from one call to the next until kept_values::transportComponents replaces the whole set
// with empty vectors.
std::array<std::vector<double>, static_cast<std::size_t>(Scratch::Count)> arrays;

// Positions are 1-based: ptr addresses the word just before the first entry, so component 1 is
// read from ptr + 1. A sector without core or an index below 1 yields IMISS. There is no upper
// bound test, so callers must keep i within the component count.
std::int32_t integerConstant(std::int32_t sector, std::int32_t i) {
  const std::int32_t ptr = problem::COPTRS.integerSector(sector);
  if (ptr == services::NOCORE || i < 1) return services::IMISS;
  return storage::CORSTO[ptr + i];
}

}  // namespace

std::int32_t componentCount() { return problem::COHDR(problem::cohdr::kComponents); }
std::int32_t streamCount() { return problem::COHDR(problem::cohdr::kStreamComponents); }
std::int32_t vapourCount() { return problem::COHDR(problem::cohdr::kVapourComponents); }
std::int32_t liquidCount() { return problem::COHDR(problem::cohdr::kLiquidComponents); }

double constant(ComponentReal sector, std::int32_t i) { return pure::componentConstant(sector, i); }

std::int32_t classCode(std::int32_t i) { return integerConstant(3, i); }
std::int32_t libraryNumber(std::int32_t i) { return integerConstant(1, i); }

// Arrays grow but never shrink, and they are not cleared: asking for 5 and then 3 elements returns
// the first 3 with their old values. A larger request for the same enumerator may reallocate,
// which invalidates spans handed out earlier for it.
std::span<double> scratch(Scratch which, std::size_t n) {
  std::vector<double>& a = arrays[static_cast<std::size_t>(which)];
  if (a.size() < n) a.resize(n);
  return std::span<double>(a.data(), n);
}

}  // namespace phase::transport

namespace phase {

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::transportComponents() { transport::arrays = {}; }

}  // namespace phase
