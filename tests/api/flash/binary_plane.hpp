// The tangent plane of a phase of a binary scanned over every composition, on every real root of
// the tests' own equation, and the split of a binary feed settled by that scan. A trial
// minimisation may miss a phase close in composition to one of the answer's (near the
// three-phase line of carbon dioxide / n-decane a liquid of 0.968 carbon dioxide lies some 9e-5
// RT a mole below the plane of a split whose vapour holds 0.987, 0.02 from it); a binary leaves
// one composition to scan, so the scan settles what the searches cannot.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "exact_split.hpp"
#include "support/peng_robinson_reference.hpp"

namespace binary_plane {

using exact_split::Real;
using exact_split::Split;

// The least tangent-plane distance sum_i w_i (ln w_i + ln phi_i(w) - ln x_i - ln phi_i(x)) of
// the phase X (ln phi of X on the root of least Gibbs energy) met at w_1 = k / STEPS, k = 1 ..
// STEPS - 1, on the largest and on the smallest root of the cubic at w, and the w_1 of it.
struct Least {
  Real distance = 0.0L;
  Real at = 0.0L;
};

inline Least leastDistance(const pr_reference::Cubic& eos, const std::vector<Real>& x,
                           int steps = 100000) {
  const std::vector<Real> own = eos.lnPhi(x);
  const Real mu0 = std::log(x[0]) + own[0], mu1 = std::log(x[1]) + own[1];
  Least least{0.0L, x[0]};
  std::vector<Real> w(2), lp;
  for (int k = 1; k < steps; ++k) {
    w[0] = static_cast<Real>(k) / static_cast<Real>(steps);
    w[1] = 1.0L - w[0];
    for (const int root : {1, 2}) {
      eos.lnPhiInto(w, lp, nullptr, root);
      if (lp.size() != 2) continue;
      const Real d = w[0] * (std::log(w[0]) + lp[0] - mu0) + w[1] * (std::log(w[1]) + lp[1] - mu1);
      if (d < least.distance) least = {d, w[0]};
    }
  }
  return least;
}

// A distance of the scan below this marks a phase the split lacks; the grid's points beside
// a phase of the split lie some 1e-13 above its plane.
inline constexpr Real kBelowPlane = 1e-10L;

// The split of the binary feed Z into two phases, converged by exactSplit from START and, while
// the scan finds a composition below the plane of the split, again from that composition and
// the phase on the other side of the feed from it. Empty where a split does not converge or
// three rounds leave it unstable.
inline Split stableSplit(const pr_reference::Cubic& eos, const std::vector<Real>& z,
                         const pr_reference::Phases& start) {
  Split s = exact_split::exactSplit(eos, z, start);
  for (int round = 0; round < 3; ++round) {
    if (s.beta.size() != 2 || !(s.residual < 1e-13L)) return {};
    const Least l = leastDistance(eos, s.x[0]);
    if (!(l.distance < -kBelowPlane)) return s;
    const std::size_t keep = (s.x[0][0] - z[0]) * (l.at - z[0]) < 0.0L ? 0 : 1;
    const Real b = (z[0] - s.x[keep][0]) / (l.at - s.x[keep][0]);
    if (!(b > 0.0L && b < 1.0L)) return {};
    s = exact_split::exactSplit(eos, z, {{1.0L - b, b}, {s.x[keep], {l.at, 1.0L - l.at}}, {}});
  }
  return {};
}

}  // namespace binary_plane
