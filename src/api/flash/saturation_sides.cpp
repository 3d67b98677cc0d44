// Which phase beside a saturation point is which: the phases of two fixed-state flashes of a
// stream compared by composition.
#include "api/flash/saturation_sides.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "api/flash/phase_vectors.hpp"
#include "api/flash/stream_vector.hpp"
#include "flash/stream_flash.hpp"
#include "problem/problem.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kSidesFixedStateKind = 1;  // ISOT
constexpr std::size_t kSidesMostComponents = 200;

// The phases of one fixed-state flash as vectors on the stack.
struct SidesFlash {
  std::array<std::array<float, strvec::kHeaderWords + kSidesMostComponents>, 3> words{};
  std::array<float, kSidesMostComponents> k{};
  StreamVector phase(std::size_t p) { return StreamVector(words[p]); }
};

// Flashes STREAM at T and P into S; false when the flash fails.
bool sidesFlash(std::int32_t stream, double t, double p, std::size_t nc, SidesFlash& s) {
  std::int32_t status = 0;
  flash::SFLDRV(stream, 0, kSidesFixedStateKind, 0, 0.0, 0, 0, t, p, status);
  if (status != 0) return false;
  phaseVectors(problem::MainRecord(problem::SRPSET.set2), s.phase(0), s.phase(1), s.phase(2),
               std::span<float>(s.k).first(nc), nc, 1.0);
  return true;
}

// The largest difference of the mole fractions of the phases A and B; infinity where either
// holds nothing.
double compositionGap(const StreamVector a, const StreamVector b, std::size_t nc) {
  const float ra = a(strvec::kRate), rb = b(strvec::kRate);
  if (!(ra > 0.0F) || !(rb > 0.0F)) return std::numeric_limits<double>::infinity();
  double gap = 0.0;
  for (std::size_t i = 1; i <= nc; ++i) {
    gap = std::max(gap, std::fabs(static_cast<double>(a.amount(i)) / ra -
                                  static_cast<double>(b.amount(i)) / rb));
  }
  return gap;
}

}  // namespace

bool vapourIsALiquidBeside(std::int32_t stream, double ta, double pa, double tb, double pb) {
  const auto nc = static_cast<std::size_t>(std::max(streamVectorComponents(), 0));
  if (nc == 0 || nc > kSidesMostComponents) return false;
  SidesFlash a, b;
  if (!sidesFlash(stream, ta, pa, nc, a) || !sidesFlash(stream, tb, pb, nc, b)) return false;
  const StreamVector vapour = a.phase(0);
  const double toVapour = compositionGap(vapour, b.phase(0), nc);
  const double toLiquid =
      std::min(compositionGap(vapour, b.phase(1), nc), compositionGap(vapour, b.phase(2), nc));
  return std::isfinite(toVapour) && toLiquid < toVapour;
}

}  // namespace api_flash
