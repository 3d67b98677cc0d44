// The octane blending model: group splits from the special-property store and the pair
// interaction sum.
#include "streamprops/octane_numbers.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "problem/component_data.hpp"
#include "services/kept_values.hpp"
#include "services/run_options.hpp"
#include "storage/storage.hpp"
#include "streamprops/kept_resets.hpp"
#include "streamprops/streamprops.hpp"

namespace streamprops {
namespace {

// These columns index GroupFractions and also the rows and columns of the matrices below, so both
// must keep the same order.
constexpr std::size_t kOlefins = 0, kAromatics = 1, kSaturates = 2;
constexpr std::int32_t kVolumeBasis = 3;
constexpr std::int32_t kNotVolume = -3;
constexpr std::int32_t kSpecialSwitch = 53;  // diagnostic switch 153 of GDP

// Interaction coefficients T(k, l) of the groups (olefins, aromatics, saturates): a
// symmetric matrix with zero diagonal, research and motor octane, as the blending model's
// data define them.
using GroupMatrix = std::array<std::array<double, kOctaneGroups>, kOctaneGroups>;
// The coefficient enters as 1 - T, so a positive one weakens the term of two groups and a negative
// one strengthens it: 0.0404 gives a factor of 0.9596, -0.1462 gives 1.1462.
constexpr GroupMatrix kResearch{{{0.0, 0.0404, -0.1462}, {0.0404, 0.0, -0.0485},
                                 {-0.1462, -0.0485, 0.0}}};
constexpr GroupMatrix kMotor{{{0.0, 0.0444, -0.0916}, {0.0444, 0.0, 0.0364},
                              {-0.0916, 0.0364, 0.0}}};

// Work arrays kept so that a warm call allocates nothing; every problem open frees them.
struct Work {
  // RONSIM holds spans into volume and groups while RONSSI grows deinteracted and pairs; keeping
  // the four apart means that growth cannot invalidate a span still in use.
  std::vector<double> volume, groups, deinteracted, pairs;
};
Work work;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::octaneNumbers() { work = Work{}; }

namespace {

// Never shrinks or clears, so values of an earlier, larger call stay behind; each user must set
// every element it reads.
void grow(std::vector<double>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// The last decimal digit of the switch is the print level: 12 gives level 2, and 10 gives level 0
// although the switch is on.
std::int32_t debugLevel() {
  const std::int32_t s = services::GDPOPT.diagnosticSwitch(kSpecialSwitch);
  return s > 0 ? s % 10 : 0;
}

void say(const char* text) { platform::writeLine(services::IOUNIT.report, text); }

}  // namespace

// Works in three steps: strip each component's own group interactions from its octane number,
// derive a coefficient for each pair from the stripped numbers, then sum over the pairs with the
// octane numbers as given. V must hold volume fractions that sum to 1, and X is only printed. Any
// IPROP other than research takes the motor matrix.
void RONSSI(std::int32_t iprop, std::span<const double> x, std::span<const double> v,
            std::span<const double> on, const GroupFractions& groups, std::int32_t debug,
            double& value) {
  const std::size_t n = groups.n;
  const GroupMatrix& t = iprop == kResearchOctane ? kResearch : kMotor;
  value = 0.0;
  char text[200];
  if (debug >= 1) {
    std::snprintf(text, sizeof text, " ENTERED RONSSI - %s CALC. -- NOCLOC=%5zu",
                  iprop == kResearchOctane ? "RON" : "MON", n);
    say(text);
    say(" COMP    MOL FRN        LV  FRN      OCTANE     OLEFINS   AROMATICS   SATURATES");
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, " %4zu %12.6f %12.6f %11.4f %11.6f %11.6f %11.6f", i + 1,
                    x.size() > i ? x[i] : 0.0, v[i], on[i], groups.at(i, kOlefins),
                    groups.at(i, kAromatics), groups.at(i, kSaturates));
      say(text);
    }
  }

  // De-interacted octane numbers: B_i = ON_i / (sum over k, l of g_ik g_il (1 - T_kl)).
  grow(work.deinteracted, n);
  std::span<double> b(work.deinteracted.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = 0.0;
    if (!(v[i] > 0.0)) continue;
    double s = 0.0;
    for (std::size_t k = 0; k < kOctaneGroups; ++k) {
      for (std::size_t l = 0; l < kOctaneGroups; ++l) {
        // A component of one group gives s = 1 and keeps its number. Half olefins and half
        // aromatics give 0.25 + 0.25 + 2 * 0.25 * 0.9596 = 0.9798 for research, so 90 becomes
        // about 91.86.
        s += groups.at(i, k) * groups.at(i, l) * (1.0 - t[k][l]);
      }
    }
    if (s > 0.0) b[i] = on[i] / s;
  }

  // Pair coefficients over the six groups of a pair (the first component's three, then the
  // second's), the 3 x 3 matrix in all four blocks.
  const std::size_t np = std::max<std::size_t>(n, 2);
  // Rows of the pair matrix are np wide, not n, so every index into it must use np.
  grow(work.pairs, np * np);
  std::span<double> kxy(work.pairs.data(), np * np);
  std::fill(kxy.begin(), kxy.end(), 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // xx fills only the first three places and yy only the last three, so products of xx with yy
      // pick out terms between the two components.
      std::array<double, 6> xx{}, yy{}, z{};
      for (std::size_t k = 0; k < kOctaneGroups; ++k) {
        xx[k] = groups.at(i, k);
        yy[k + 3] = groups.at(j, k);
        z[k] = b[i];
        z[k + 3] = b[j];
      }
      double numer = 0.0, denom = 0.0;
      for (std::size_t l = 0; l < 6; ++l) {
        for (std::size_t k = 0; k < 6; ++k) {
          const double m = (z[l] + z[k]) / 2.0 * (1.0 - t[l % 3][k % 3]);
          // numer gathers the cross terms and denom the terms within each component. For pure
          // olefins at 90 and pure aromatics at 100 (research), numer is 2 * 95 * 0.9596 = 182.324
          // and denom 90 + 100 = 190, so the pair coefficient is 0.0404, the matrix entry itself.
          numer += m * (xx[k] * yy[l] + xx[l] * yy[k]);
          denom += m * (xx[l] * xx[k] + yy[l] * yy[k]);
        }
      }
      // With a zero denom, as when both components have no volume, the coefficient keeps the 0
      // from the fill.
      if (denom > 0.0) kxy[i * np + j] = 1.0 - numer / denom;
      kxy[j * np + i] = kxy[i * np + j];
      if (debug >= 2) {
        std::snprintf(text, sizeof text, " KXY(%4zu,%4zu) = %14.6e", i + 1, j + 1,
                      kxy[i * np + j]);
        say(text);
      }
    }
  }

  // Blend: sum over all pairs of v_i v_j (ON_i + ON_j) / 2 (1 - KXY_ij).
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // The diagonal coefficients are 0, and each unlike pair is counted twice, so without
      // interaction the sum is the plain volume average. Equal volumes of 90 and 100 with a
      // coefficient of 0.0404 give 22.5 + 25 + 0.5 * 95 * 0.9596, about 93.08.
      value += v[i] * v[j] * (on[i] + on[j]) / 2.0 * (1.0 - kxy[i * np + j]);
    }
  }
  if (debug >= 1) {
    say(" COMPONENT   CALCD OCTANE NUMBER");
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, " %9zu %14.6f", i + 1, b[i]);
      say(text);
    }
    std::snprintf(text, sizeof text, " LEAVING RONSSI - VALUE = %14.6f", value);
    say(text);
  }
}

// Adds to the column instead of setting it, so several properties can build up one group. On an
// error the column stays as it was and IERR tells the caller.
void RONLD2(std::int32_t debug, std::int32_t iprop, std::size_t column, GroupFractions& groups,
            std::int32_t& ierr) {
  PropertyBlend blend;
  SPCMPV(kInspection, iprop, blend, ierr);
  // An entry on another basis is refused like a missing one, which lets RONLD1 turn to its
  // alternative properties.
  if (ierr == 0 && blend.basis != kVolumeBasis) ierr = kNotVolume;
  if (ierr == 0) {
    const storage::RealView values =
        storage::CORSTO.reals(blend.values1 + 1, static_cast<std::int32_t>(groups.n));
    for (std::size_t i = 0; i < groups.n; ++i) groups.at(i, column) += values[i];
  }
  if (debug > 3) {
    char text[80];
    std::snprintf(text, sizeof text, " RONLD2 - IPROP=%4d %s IERR=%3d", iprop,
                  std::string(propertyRow(iprop).key).c_str(), ierr);
    say(text);
  }
}

void RONLD1(std::int32_t debug, GroupFractions& groups) {
  // Needed because the work array is reused and RONLD2 only adds.
  std::fill(groups.g.begin(), groups.g.begin() + static_cast<long>(groups.n * kOctaneGroups), 0.0);
  std::int32_t ierr = 0;
  if (debug > 0) {
    char text[80];
    std::snprintf(text, sizeof text, " ENTERED RONLD1 - NOCLOC=%5zu", groups.n);
    say(text);
  }
  SPPTRG(kInspection, ierr);
  if (ierr == 0) {
    // IERR is not looked at here: a property that fails adds nothing to the olefins.
    for (std::int32_t p : {21, 22, 23}) RONLD2(debug, p, kOlefins, groups, ierr);
    RONLD2(debug, 14, kAromatics, groups, ierr);
    // Property 14 stands for the whole aromatic group; only when it fails are 8 to 13 summed in
    // its place, so nothing is counted twice.
    if (ierr != 0) {
      for (std::int32_t p : {8, 9, 10, 11, 12, 13}) RONLD2(debug, p, kAromatics, groups, ierr);
    }
    RONLD2(debug, 15, kSaturates, groups, ierr);
    RONLD2(debug, 20, kSaturates, groups, ierr);
    // IERR now belongs to property 20, so that one alone decides whether 16 to 19 are added;
    // property 15 counts in both cases.
    if (ierr != 0) {
      for (std::int32_t p : {16, 17, 18, 19}) RONLD2(debug, p, kSaturates, groups, ierr);
    }
  }
  for (std::size_t i = 0; i < groups.n; ++i) {
    const double s = groups.at(i, kOlefins) + groups.at(i, kAromatics) + groups.at(i, kSaturates);
    // Scales each component's groups to sum to 1, whatever their units: 20, 30 and 50 become 0.2,
    // 0.3 and 0.5. A component without group data keeps its zeros.
    if (s > 0.0) {
      for (std::size_t k = 0; k < kOctaneGroups; ++k) groups.at(i, k) /= s;
    }
  }
  if (debug > 2) {
    say(" COMP   OLEFINS       AROMATICS     SATURATES");
    for (std::size_t i = 0; i < groups.n; ++i) {
      char text[100];
      std::snprintf(text, sizeof text, " %4zu %13.6f %13.6f %13.6f", i + 1,
                    groups.at(i, kOlefins), groups.at(i, kAromatics), groups.at(i, kSaturates));
      say(text);
    }
  }
  if (debug > 0) {
    char text[60];
    std::snprintf(text, sizeof text, " LEAVING RONLD1 - JERR =%4d", ierr);
    say(text);
  }
}

// Turns X into liquid volume fractions, has RONLD1 load the group split and passes both to RONSSI.
// The basis is ignored, since the model works on volume. VALUE is zeroed first, so each early
// return leaves 0.0.
void RONSIM(std::int32_t iprop, std::int32_t /*basis*/, std::span<const double> x,
            std::span<const double> v, double& value) {
  value = 0.0;
  const std::size_t n = std::min(x.size(), v.size());
  const auto count = static_cast<std::int32_t>(n);
  using problem::COPTRS;
  using problem::ComponentReal;
  // The liquid volumes need the molecular weights and gravities: without them in core the
  // number is 0.0, as for a composition without liquid volume.
  if (!COPTRS.inCore(ComponentReal::MolecularWeight) ||
      !COPTRS.inCore(ComponentReal::StandardLiquidDensity)) {
    return;
  }
  const storage::RealView mw =
      storage::CORSTO.reals(COPTRS.realSector(ComponentReal::MolecularWeight) + 1, count);
  const storage::RealView sg =
      storage::CORSTO.reals(COPTRS.realSector(ComponentReal::StandardLiquidDensity) + 1, count);
  // Liquid volumes.
  grow(work.volume, n);
  std::span<double> vol(work.volume.data(), n);
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // Moles times molecular weight over gravity: 0.5 at 100 and 0.8 gives 62.5. The units cancel
    // in the division by the total.
    vol[i] = x[i] * mw[i] / sg[i];
    s += vol[i];
  }
  // Written as a negated test so that a NaN total is turned away as well.
  if (!(s > 0.0)) {
    if (services::GDPOPT.diagnosticSwitch(kSpecialSwitch) > 0) {
      say("");
      say(" BAD COMPOSITION - GET OUT OF RONSIM");
      say("");
    }
    return;
  }
  for (double& f : vol) f /= s;
  grow(work.groups, n * kOctaneGroups);
  GroupFractions groups{std::span<double>(work.groups.data(), n * kOctaneGroups), n};
  const std::int32_t debug = debugLevel();
  RONLD1(debug, groups);
  RONSSI(iprop, x, vol, v, groups, debug, value);
}

}  // namespace streamprops
