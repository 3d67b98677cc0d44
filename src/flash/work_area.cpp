// The flash layer's work area, let go and sized again by every problem open.
#include "flash/work_area.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "flash/kept_resets.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace flash {
namespace {

FlashWorkArea area;

template <typename T>
void grow(std::vector<T>& v, std::size_t n, const std::type_identity_t<T>& fill = T{}) {
  if (v.size() < n) v.resize(n, fill);
}

// The most stream components the open sizes the area for: the most a problem the library
// reads can have. A header word beyond it (a damaged component table) leaves the area empty,
// its parts growing at their first use, so that the open never takes memory on such a word.
constexpr std::int32_t kMostSizedComponents = 300;

// The open's start: a fresh area sized for the problem's stream components (none before a
// component table is read).
void startWorkAreaAtOpen() {
  area = FlashWorkArea{};
  const std::int32_t n = problem::COHDR(problem::cohdr::kStreamComponents);
  if (n > 0 && n <= kMostSizedComponents) area.size(static_cast<std::size_t>(n));
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::workArea() { startWorkAreaAtOpen(); }

FlashWorkArea& workArea() { return area; }

void FlashWorkArea::Stream::fit(std::size_t n) {
  if (z.size() >= n) return;
  for (auto* v : {&z, &x, &y, &k}) v->assign(n, 0.0);
  for (auto& v : work) v.assign(n, 0.0);
  present.assign(n, 1);
}

void FlashWorkArea::Newton::size(std::size_t n) {
  for (std::vector<double>* v : {&z, &x, &y, &k, &w1, &w2, &w3, &w4, &f, &g, &work}) grow(*v, n);
  grow(d, n * n);
  grow(j, n * (n + 1));
  grow(ipiv, n);
  grow(flags, n);
}

void FlashWorkArea::size(std::size_t n) {
  if (n == 0) return;
  stream.fit(n);
  for (auto* v : {&criticals.temperatures, &criticals.pressures, &criticals.acentricFactors,
                  &substitution.zx, &substitution.xt, &substitution.yt, &substitution.kpos,
                  &pureFit.intercepts, &pureFit.slopes, &splitFeed, &splitStart.xl1,
                  &splitStart.xl2, &totals.y, &totals.x, &totals.s}) {
    grow(*v, n);
  }
  newton.size(n);
  grow(liquidSplit.flags, n, 1);
  for (auto* v : {&liquidSplit.dcoef, &liquidSplit.gl1, &liquidSplit.gl2}) grow(*v, n, 1.0);
  for (auto* v : {&liquidSplit.work1, &liquidSplit.work2}) grow(*v, n, 0.0);
  ThreePhase& t = threePhase;
  for (auto* v : {&t.feed, &t.k1, &t.k2, &t.previous, &t.previousK2, &t.trial, &t.liquid49,
                  &t.liquid50, &t.phase51, &t.phase52, &t.liquid1, &t.vapour, &t.liquid2, &t.pairK1,
                  &t.pairK2, &t.pairK3, &t.saved}) {
    grow(*v, n);
  }
  FreeWater& w = freeWater;
  for (auto* v :
       {&w.zsave, &w.kLiquid, &w.kWater, &w.kLiquidPrevious, &w.kWaterPrevious, &w.kpos, &w.xtwo,
        &w.ytwo, &w.zdry, &w.xest, &w.yest, &w.zwat, &w.keptX, &w.keptY, &w.keptK}) {
    grow(*v, n);
  }
}

}  // namespace flash
