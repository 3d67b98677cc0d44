// Which tangent planes the answer check tests: each phase's plane and twin root evaluated,
// and whether the phases share one plane (their lower envelope).
#include "flash/multiphase/check_planes.hpp"

#include <algorithm>
#include <cmath>

#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// The twin test of the phase PL from ln phi of its own root (OWN) and of its other root
// (OTHER, of Z ZO).
void twinFrom(const CheckState& s, PlanePhase& pl, const std::array<double, kLda>& own,
              const std::array<double, kLda>& other, double zo) {
  double gap = 0.0, slope = 0.0;
  for (std::size_t i = 0; i < s.nn; ++i) {
    if (!(pl.ref[i] > 0.0)) continue;
    const double g = other[i] - own[i];
    gap += pl.ref[i] * g;
    slope += std::abs(g);
  }
  pl.zOther = zo;
  pl.twin = std::isfinite(gap) && std::isfinite(slope) && gap - kBoundRadius * slope <= 0.0;
}

// Whether the phase PL (its ln phi in s.lnphi, at PREF) has a twin root: the other root's
// distance from the phase's plane at the phase's own composition, less the most its slope
// can take off within a stop's reach (each mole fraction moved by kBoundRadius), is not above
// the plane. Elsewhere a trial bound for the phase's composition is bound for the phase
// whatever root it is on.
void findTwin(CheckState& s, PlanePhase& pl, double pref) {
  struct Work {
    std::array<double, kLda> own{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>& own = work->own;
  std::copy_n(s.lnphi.begin(), s.nn, own.begin());
  std::int32_t ist = 0;
  double zo = 0.0;
  STPHSG(s.n, kLnPhiOnly, kLiquidOnly, ist, s.t, pref, zo, pl.ref, s.lnphi, nullptr);
  if (ist == 0 && zo == pl.z) {
    STPHSG(s.n, kLnPhiOnly, kVapourOnly, ist, s.t, pref, zo, pl.ref, s.lnphi, nullptr);
  }
  if (ist == 0 && zo != pl.z) twinFrom(s, pl, own, s.lnphi, zo);
  std::copy_n(own.begin(), s.nn, s.lnphi.begin());
}

// The phase PL on its ROOT at PREF: its Z, ln phi in s.lnphi and whether it has a twin root
// (findTwin). Both roots come from one evaluation where one gives them; a mixture whose cubic
// has one real root has no twin. False (a fault) where the phase's values are not finite.
bool evaluatePlane(CheckState& s, PlanePhase& pl, std::int32_t root, double pref) {
  const std::span<const double> ref(pl.ref.data(), s.nn);
  struct Work {
    std::array<double, kLda> lnphiV{}, lnphiL{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&lnphiV = work->lnphiV, &lnphiL = work->lnphiL;
  bool single = false;
  BothRoots r;
  std::int32_t ist = 0;
  if (!phaseBothRoots(s.n, s.t, pref, ref, lnphiV, lnphiL, r, single)) {
    STPHSG(s.n, kLnPhiOnly, root, ist, s.t, pref, pl.z, pl.ref, s.lnphi, nullptr);
    if (ist != 0) return false;
    findTwin(s, pl, pref);
    return true;
  }
  if (single) {
    STPHSG(s.n, kLnPhiOnly, root, ist, s.t, pref, pl.z, pl.ref, s.lnphi, nullptr);
    return ist == 0;
  }
  // The phase's own root, as STPHSG chooses it (ties to the liquid-like root), and the other.
  const bool liquid = root == kLiquidOnly || (root == kLowerGibbs && r.liquid);
  pl.z = liquid ? r.zl : r.zv;
  std::copy_n((liquid ? lnphiL : lnphiV).begin(), s.nn, s.lnphi.begin());
  const auto finite = [&s](const std::array<double, kLda>& v) {
    return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(s.nn),
                       [](double e) { return std::isfinite(e); });
  };
  if (!std::isfinite(pl.z) || !finite(s.lnphi)) return false;
  // The other root: the liquid-like one where it differs from the phase's, else the
  // vapour-like one.
  const bool otherLiquid = r.zl != pl.z;
  const double zo = otherLiquid ? r.zl : r.zv;
  const std::array<double, kLda>& other = otherLiquid ? lnphiL : lnphiV;
  if (!std::isfinite(zo) || !finite(other) || zo == pl.z) return true;
  twinFrom(s, pl, s.lnphi, other, zo);
  return true;
}

// ln f_i = ln x_i + ln phi_i(x, P_x) + ln(s P) of the plane PL of a phase of dry SHARE, from
// ln phi in s.lnphi.
void planeFugacities(CheckState& s, PlanePhase& pl, double share) {
  for (std::size_t i = 0; i < s.nn; ++i) {
    pl.lnf[i] = pl.ref[i] > 0.0 ? std::log(pl.ref[i]) + s.lnphi[i] + std::log(share * s.p)
                                : kAbsentPotential;
  }
}

}  // namespace

bool preparePlanes(CheckState& s) {
  struct Work {
    std::array<double, kLda> ref{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>& ref = work->ref;
  for (std::size_t ph = 0; ph < s.phases.size(); ++ph) {
    if (!(s.phases[ph].amount > 0.0)) continue;
    // A phase of nothing the check looks at (a water-free basis of water) is not tested.
    if (!checkReference(s.nn, s.phases[ph].x, ref, s.basis.excluded)) continue;
    if (s.planeCount == kPlanePhases) {
      s.overflow = true;
      return true;
    }
    PlanePhase& pl = s.planes[s.planeCount++];
    pl.ref = ref;
    pl.index = ph;
    const double pref = s.phases[ph].pressure > 0.0 ? s.phases[ph].pressure : s.p;
    const double share = s.phases[ph].share;
    if (!(pref > 0.0 && std::isfinite(pref)) || !(share > 0.0 && share <= 1.0) ||
        !evaluatePlane(s, pl, s.phases[ph].root, pref)) {
      return false;
    }
    planeFugacities(s, pl, share);
  }
  return true;
}

bool evaluateLonePlane(CheckState& s, PlanePhase& pl, std::size_t ph,
                       const std::array<double, kLda>& ref) {
  pl = PlanePhase{};
  pl.ref = ref;
  pl.index = ph;
  std::int32_t ist = 0;
  const double pref = s.phases[ph].pressure > 0.0 ? s.phases[ph].pressure : s.p;
  STPHSG(s.n, kLnPhiOnly, s.phases[ph].root, ist, s.t, pref, pl.z, ref, s.lnphi, nullptr);
  if (ist != 0) return false;
  planeFugacities(s, pl, s.phases[ph].share);
  return true;
}

bool sameRootPhase(CheckState& s, std::size_t index, std::span<const double> w) {
  const PlanePhase* pl = nullptr;
  for (std::size_t k = 0; k < s.planeCount; ++k) {
    if (s.planes[k].index == index) pl = &s.planes[k];
  }
  if (pl == nullptr || !pl->twin) return true;
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(s.n, kLnPhiOnly, kLowerGibbs, ist, s.t, s.p, z, w, s.lnphi, nullptr);
  return ist != 0 || std::abs(z - pl->z) <= std::abs(z - pl->zOther);
}

bool nearTwin(const CheckState& s, std::span<const double> w) {
  for (std::size_t k = 0; k < s.planeCount; ++k) {
    if (s.planes[k].twin &&
        checkDistance(s.nn, w, std::span<const double>(s.planes[k].ref.data(), s.nn)) <
            kBoundRadius) {
      return true;
    }
  }
  return false;
}

bool sharesPlane(const CheckState& s) {
  if (s.overflow || s.planeCount < 2 || s.planes[s.planeCount - 1].index >= 32) return false;
  for (std::size_t i = 0; i < s.nn; ++i) {
    double lo = 0.0, hi = 0.0;
    bool seen = false;
    for (std::size_t k = 0; k < s.planeCount; ++k) {
      if (!(s.planes[k].ref[i] > 0.0)) continue;
      const double v = s.planes[k].lnf[i];
      lo = seen ? std::min(lo, v) : v;
      hi = seen ? std::max(hi, v) : v;
      seen = true;
    }
    if (seen && !(hi - lo <= kSharedPlane)) return false;
  }
  return true;
}

std::array<double, kLda> lowerEnvelope(const CheckState& s) {
  std::array<double, kLda> dmin{};
  dmin.fill(kAbsentPotential);
  for (std::size_t i = 0; i < s.nn; ++i) {
    bool seen = false;
    for (std::size_t k = 0; k < s.planeCount; ++k) {
      if (!(s.planes[k].ref[i] > 0.0)) continue;
      dmin[i] = seen ? std::min(dmin[i], s.planes[k].lnf[i]) : s.planes[k].lnf[i];
      seen = true;
    }
  }
  return dmin;
}

}  // namespace multiphase
