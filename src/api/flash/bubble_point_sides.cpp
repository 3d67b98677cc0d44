// The phases of the fixed-state flashes beside a bubble point, told apart by composition.
#include "api/flash/bubble_point_sides.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "api/flash/water_dew_boundary.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"

namespace api_flash {

namespace {

namespace m = problem::srmain;

constexpr std::int32_t kBubbleSideSplitDigit = 1000000;  // I(8): millions digit, two liquids
constexpr std::int32_t kBubbleSideLiquidRecord = 3;      // the two liquids' record
constexpr std::int32_t kBubbleSideLoad = 1;
constexpr double kBubbleSidePresent = 1e-9;   // a phase fraction above this is a phase
constexpr double kBubbleSideIncipient = 0.5;  // the vapour beside the point is a small share
// The most vapour the flash at a bubble point may hold. Near a mixture's critical point the
// vapour's share grows by several per cent over 0.1 % of the pressure: methane / n-hexane /
// water at 450 K stopped at 11,221.23 kPa, where the equation's flash holds 1.9 % vapour
// (its boundary 11,226.3 kPa), though the flashes 0.1 % beside it differ by the vapour alone.
constexpr double kBubbleSideTrace = 1e-4;

// Adds a phase of SHARE whose mole fractions X(i) gives, when it is present.
template <typename Fractions>
bool addBubbleSidePhase(BubbleSidePhases& side, std::size_t nc, double share, double present,
                        Fractions x) {
  if (!std::isfinite(share)) return false;
  if (!(share > present)) return true;
  if (side.count == BubbleSidePhases::kMostPhases) return false;
  auto& to = side.x[side.count];
  for (std::size_t i = 0; i < nc; ++i) {
    to[i] = x(i + 1);
    if (!std::isfinite(to[i])) return false;
  }
  side.share[side.count++] = share;
  return true;
}

// The sum of the mole fractions' differences between phases A and B.
double bubbleSideDistance(const std::array<double, kBubbleSideComponents>& a,
                          const std::array<double, kBubbleSideComponents>& b, std::size_t nc) {
  double d = 0.0;
  for (std::size_t i = 0; i < nc; ++i) d += std::fabs(a[i] - b[i]);
  return d;
}

// Phases of one flash whose mole fractions differ by less than this in sum are one phase: the
// positive flash answered methane / n-butane / n-decane at 279.72 K and 15,000 kPa with a
// vapour of 0.0964 and a "liquid" of 0.0023 of the vapour's composition (4e-6 apart), and read
// as three phases that side matched the two-phase side beyond the point, vapour to "liquid".
constexpr double kBubbleSideSamePhase = 1e-4;

// SIDE with the phases of one composition taken as one: their shares added, the vapour's
// place kept where either was the vapour.
void mergeBubbleSideDuplicates(BubbleSidePhases& side, std::size_t nc) {
  for (std::size_t j = 0; j < side.count; ++j) {
    for (std::size_t k = j + 1; k < side.count;) {
      if (!(bubbleSideDistance(side.x[j], side.x[k], nc) < kBubbleSideSamePhase)) {
        ++k;
        continue;
      }
      side.share[j] += side.share[k];
      if (side.vapour == k) side.vapour = j;
      for (std::size_t m = k + 1; m < side.count; ++m) {
        side.x[m - 1] = side.x[m];
        side.share[m - 1] = side.share[m];
      }
      if (side.vapour != BubbleSidePhases::kMostPhases && side.vapour > k) --side.vapour;
      --side.count;
    }
  }
}

}  // namespace

bool bubbleSidePhases(std::size_t nc, double present, BubbleSidePhases& side) {
  side.count = 0;
  side.vapour = BubbleSidePhases::kMostPhases;
  if (nc > kBubbleSideComponents) return false;
  problem::MainRecord r(problem::SRPSET.set2);
  const double vapour = r.real(m::kVapourFraction);
  const auto vector = [&](std::int32_t which) {
    return [&r, which](std::size_t i) { return r.vector(which, static_cast<std::int32_t>(i)); };
  };
  if (!addBubbleSidePhase(side, nc, vapour, present, vector(m::kVapour))) return false;
  if (side.count == 1) side.vapour = 0;
  if ((r.integer(m::kFlashWord) / kBubbleSideSplitDigit) % 10 >= 1) {
    std::int32_t istat = 0;
    problem::SRPAGE(kBubbleSideLoad, kBubbleSideLiquidRecord, 1, istat);
    phase::WKOFFS();
    for (std::size_t k = 0; k < 2; ++k) {
      const double share = (1.0 - vapour) * storage::CORSTO.real(phase::WKOFFW.scalars[k][0]);
      const std::int32_t xs = phase::WKOFFW.vectors[k][0];
      const auto liquid = [xs](std::size_t i) {
        return storage::CORSTO.real(xs + static_cast<std::int32_t>(i));
      };
      if (!addBubbleSidePhase(side, nc, share, present, liquid)) return false;
    }
    mergeBubbleSideDuplicates(side, nc);
    return true;
  }
  if (!addBubbleSidePhase(side, nc, r.real(m::kLiquidFraction), present, vector(m::kLiquid))) {
    return false;
  }
  const std::int32_t water = problem::THCTL.idecnt;
  if (water >= 1 && static_cast<std::size_t>(water) <= nc) {
    const auto pure = [water](std::size_t i) {
      return i == static_cast<std::size_t>(water) ? 1.0 : 0.0;
    };
    if (!addBubbleSidePhase(side, nc, r.real(m::kWaterFraction), present, pure)) return false;
  }
  mergeBubbleSideDuplicates(side, nc);
  return true;
}

bool vapourAloneVanishes(const BubbleSidePhases& with, const BubbleSidePhases& without,
                         std::size_t nc) {
  if (with.vapour >= with.count || without.count + 1 != with.count) return false;
  std::array<bool, BubbleSidePhases::kMostPhases> taken{};
  for (std::size_t k = 0; k < without.count; ++k) {
    std::size_t nearest = with.count;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < with.count; ++j) {
      const double d = bubbleSideDistance(without.x[k], with.x[j], nc);
      if (d < least) {
        least = d;
        nearest = j;
      }
    }
    if (nearest == with.count || nearest == with.vapour || taken[nearest]) return false;
    taken[nearest] = true;
  }
  return true;
}

bool bubblePointBetween(const BubbleSidePhases& with, const BubbleSidePhases& without,
                        const BubbleSidePhases& at, double trace, std::size_t nc) {
  if (at.count == without.count) return vapourAloneVanishes(with, at, nc);
  if (at.count != with.count || with.vapour >= with.count) return false;
  std::size_t nearest = at.count;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < at.count; ++k) {
    const double d = bubbleSideDistance(at.x[k], with.x[with.vapour], nc);
    if (d < least) {
      least = d;
      nearest = k;
    }
  }
  return nearest < at.count && at.share[nearest] <= trace;
}

BubbleSideCheck::BubbleSideCheck(bool bubble, std::int32_t nc)
    : nc_(nc > 0 ? static_cast<std::size_t>(nc) : 0),
      usable_(bubble && nc_ <= kBubbleSideComponents) {}

void BubbleSideCheck::read(std::size_t side) {
  usable_ = usable_ && bubbleSidePhases(nc_, kBubbleSidePresent, sides_[side]);
}

bool BubbleSideCheck::confirms(std::int32_t stream, double t, double p, std::size_t water,
                               const int (&counts)[2], const double (&shares)[2]) const {
  if (!usable_) return false;
  const std::size_t with = counts[0] > counts[1] ? 0 : 1, without = 1 - with;
  if (counts[with] != counts[without] + 1 || !(shares[with] <= kBubbleSideIncipient) ||
      !vapourAloneVanishes(sides_[with], sides_[without], nc_)) {
    return false;
  }
  return pointHoldsTrace(stream, t, p, water, counts);
}

bool BubbleSideCheck::pointHoldsTrace(std::int32_t stream, double t, double p, std::size_t water,
                                      const int (&counts)[2]) const {
  if (!usable_) return false;
  const std::size_t with = counts[0] > counts[1] ? 0 : 1, without = 1 - with;
  if (counts[with] != counts[without] + 1) return false;
  SidePhases probe;
  BubbleSidePhases at;
  return fixedStatePhases(stream, t, p, water, probe) &&
         bubbleSidePhases(nc_, kBubbleSidePresent, at) &&
         bubblePointBetween(sides_[with], sides_[without], at, kBubbleSideTrace, nc_);
}

}  // namespace api_flash
