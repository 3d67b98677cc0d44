// TRCORS: the vapour molar density of the density-based transport methods (code 124), from
// the method-124 equation of state of the current set's vapour-density entry.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "methods/methods.hpp"
#include "services/kept_values.hpp"
#include "services/markers.hpp"
#include "services/numeric.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/kept_resets.hpp"
#include "thermo/phase/transport.hpp"
#include "thermo/pure/cubic_eos.hpp"
#include "thermo/pure/liquid_density.hpp"
#include "thermo/pure/method_coefficient_blocks.hpp"

namespace phase {
namespace {

using methods::LDSTAT;
using storage::CORSTO;
namespace cubicblock = pure::cubicblock;

constexpr std::int32_t kDensityMethod = 124;
constexpr double kTraceThreshold = 1e-10;

// Work arrays of the evaluation, kept between calls.
struct DensityWork {
  // Vectors may be longer than the current component count after a larger case, so users must take
  // spans of explicit length and never rely on size().
  std::vector<double> block, x, sqrta, a, k, abar, bbar, lnphi;
  std::vector<std::int32_t> forms, counts;
};
DensityWork densityWork;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::transportDensity() { densityWork = {}; }

namespace {

// Grows the per-component arrays to n and the pair array to np, keeping old contents. It has to
// run before any span is taken, since a resize may move the storage. The block array is sized
// separately in TRCORS.
void size(std::size_t n, std::size_t np) {
  for (std::vector<double>* v : {&densityWork.x, &densityWork.sqrta, &densityWork.a,
                                 &densityWork.abar, &densityWork.bbar, &densityWork.lnphi}) {
    if (v->size() < n) v->resize(n);
  }
  if (densityWork.k.size() < np) densityWork.k.resize(np);
  if (densityWork.forms.size() < n) densityWork.forms.resize(n);
  if (densityWork.counts.size() < n) densityWork.counts.resize(n);
}

}  // namespace

// Copies the method's coefficient block, evaluates the mixed equation of state and turns the
// vapour root into a density. If the current method is not 124 it returns with rho and ierr
// untouched. Past that test rho holds DMISS until success, and ierr is only ever set to 1, never
// cleared, so callers must zero it first.
void TRCORS(std::int32_t n, double t, double p, std::span<const double> y, double& rho,
            std::int32_t& ierr) {
  if (methods::PMCTL1.vapourDensity.code != kDensityMethod) return;
  pure::MDLOD6();
  rho = services::DMISS;
  if (n < 1 || t <= 0.0 || p <= 0.0) {
    ierr = 1;
    return;
  }
  const auto nc = static_cast<std::size_t>(n);
  // Unlike pairs: 4 components give 6. A single component still reserves one slot, so the pair
  // array is never empty.
  const std::size_t np = nc > 1 ? nc * (nc - 1) / 2 : 1;
  // The block must hold the per-component arrays, the pairs and the five arrays after them.
  const std::size_t need = static_cast<std::size_t>(cubicblock::pairs(n) - 1) + 3 * np + 5 * nc;
  // Rejects an absent block, or one too short for n, before anything is copied; the subspans taken
  // later rely on these lengths.
  if (LDSTAT.address <= 0 || LDSTAT.address == services::NODISK ||
      static_cast<std::size_t>(LDSTAT.realLength1) < need ||
      static_cast<std::size_t>(LDSTAT.integerLength1) < nc) {
    ierr = 1;
    return;
  }
  size(nc, np);
  const auto words = static_cast<std::size_t>(LDSTAT.realLength1);
  if (densityWork.block.size() < words) densityWork.block.resize(words);
  for (std::size_t k = 0; k < words; ++k) {
    // Stored words are 1-based behind the sector pointer, hence the + 1, while the local copy
    // starts at 0.
    densityWork.block[k] = CORSTO.real(LDSTAT.realSector1 + static_cast<std::int32_t>(k) + 1);
  }
  const std::span<const double> block(densityWork.block.data(), words);
  // Converts the 1-based word positions of cubicblock into indexes of the copied block, so word 1
  // becomes index 0.
  const auto at = [](std::int32_t word) { return static_cast<std::size_t>(word - 1); };

  // 1. The composition without the free-water component.
  double frac = 0.0, sum = 0.0;
  const std::span<double> x(densityWork.x.data(), nc);
  // From here on the calculation uses x, not the caller's y. The call takes the first n entries of
  // y, so y must have at least that many.
  services::NRMCNT(n, y.first(nc), x, std::span<std::int32_t>(densityWork.counts.data(), nc), 0,
                   problem::THCTL.idecnt, kTraceThreshold, frac, sum);

  // 2. Pure-component terms and the pair values 1 - (a + b/T + c/T^2).
  for (std::size_t i = 0; i < nc; ++i) {
    densityWork.forms[i] = CORSTO[LDSTAT.integerSector1 + static_cast<std::int32_t>(i) + 1];
  }
  const std::span<const double> tc = block.subspan(at(cubicblock::criticalTemperature(n)), nc);
  pure::EOSTWU(block.subspan(at(cubicblock::sqrtAc(n)), nc),
               block.subspan(at(cubicblock::alpha(n)), 3 * nc),
               std::span<const std::int32_t>(densityWork.forms.data(), nc), 1, 3, n, t, tc,
               std::span<double>(densityWork.sqrta.data(), nc),
               std::span<double>(densityWork.a.data(), nc), {}, {});
  const std::size_t pairs = at(cubicblock::pairs(n));
  // The block holds three consecutive tables of np values: all a, then all b, then all c. With a =
  // 0.02, b = 3, c = 0 and t = 300 the factor is 1 - (0.02 + 0.01) = 0.97. A single component has
  // no pairs, so its factor is simply 1.
  for (std::size_t q = 0; q < np; ++q) {
    densityWork.k[q] = nc > 1 ? 1.0 - (block[pairs + q] + block[pairs + np + q] / t +
                                       block[pairs + 2 * np + q] / (t * t))
                              : 1.0;
  }

  // 3. The mixing rule, the vapour root and the volume shift.
  pure::MixingResult mix;
  // These spans point into the kept work arrays and must be attached before the mixing rule runs;
  // resizing those arrays would leave them dangling.
  mix.abar = std::span<double>(densityWork.abar.data(), nc);
  mix.bbar = std::span<double>(densityWork.bbar.data(), nc);
  pure::classicalRule({.a = std::span<const double>(densityWork.sqrta.data(), nc),
                       .b = block.subspan(at(cubicblock::covolume(n)), nc),
                       .level = 1,
                       .nc = n,
                       .x = x,
                       .pairs = {.k1 = std::span<const double>(densityWork.k.data(), np)}},
                      mix);
  const pure::RootRequest request{
      pure::kVapourPhase,         1, n, p, pure::kReferencePressure, block[at(cubicblock::kU1)],
      block[at(cubicblock::kU2)], t};
  pure::RootResult root;
  root.lnphi = std::span<double>(densityWork.lnphi.data(), nc);
  const std::int32_t status = pure::cubicRoot(mix.terms(), request, root, pure::kRootOfCubic);
  double z = root.z;
  // The shifts are the fifth per-component array behind the pair tables. For n = 3 they start 9 +
  // 12 = 21 words after the first pair value and end at 24, exactly the length the check on need
  // guarantees.
  const std::span<const double> shifts = block.subspan(pairs + 3 * np + 4 * nc, nc);
  // z is both the first and the last argument, so the test and the density below work with the
  // shifted value.
  pure::DNVIR(z, t, p, n, shifts, x, z);
  // Writing !(z > 0.0) also catches NaN, which z <= 0.0 would let through; the finite test removes
  // infinity. On failure rho keeps the DMISS set at the start.
  if (status == pure::kNoRoot || !(z > 0.0) || !std::isfinite(z)) {
    ierr = 1;
    return;
  }
  rho = p / (t * services::kGasConstant * z);
}

}  // namespace phase
