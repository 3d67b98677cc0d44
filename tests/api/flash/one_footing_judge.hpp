// The judge of an answer of a set that decants free water whose hydrocarbons are split on one
// footing: where the free-water model holds no vapour and liquid (its vapour at the
// hydrocarbons' partial pressure, its liquid at P), the routes answer the split of the dry
// hydrocarbons at P, both phases the equation's, the lighter named the vapour. Judged on the
// tests' own equation (support/peng_robinson_reference.hpp), the water last.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "exports_test_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"

namespace one_footing_judge {

using pr_reference::Real;

// The water-free fractions of the first N of V, normalised.
inline std::vector<Real> dryOf(const std::vector<double>& v, std::size_t n) {
  Real sum = 0.0L;
  for (std::size_t i = 0; i < n; ++i) sum += v[i];
  std::vector<Real> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(v[i] / sum);
  return out;
}

// The answer C of the feed Z of the system S (its water last), judged at the temperature and
// pressure it reports (near a critical point the split moves far faster than ln f): status 0, a
// vapour and a liquid, each component balanced to 1e-6 of the feed (normalised); their dry fractions at
// equal fugacity on the equation at P (to 1e-6: the single-precision words VFLASH answers in
// move ln f by some 1e-7), the vapour's share of the hydrocarbons within AMOUNTS of the dry
// feed's exact split, the vapour the lighter phase by mass density.
inline void expectSplitOnOneFooting(const exports_test::VflashCall& c,
                                    const fluid_systems::FluidSystem& s,
                                    const std::vector<double>& z, double amounts = 1e-6) {
  const std::size_t w = s.components.size() - 1;
  const double t = c.tOut, p = c.pOut / 1000.0;
  ASSERT_EQ(c.ierr, 0);
  ASSERT_GT(c.fv, 0.0);
  ASSERT_GT(c.fl, 0.0);
  double total = 0.0;
  for (const double e : z) total += e;
  for (std::size_t i = 0; i <= w; ++i) {
    EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i] + c.fw * c.w[i], z[i] / total, 1e-6) << i;
  }
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, w);
  const pr_reference::PengRobinson eos(dry.components, dry.kij, t, p);
  const std::vector<Real> y = dryOf(c.y, w), x = dryOf(c.x, w);
  Real zy = 0.0L, zx = 0.0L;
  const std::vector<Real> fy = eos.lnPhi(y, &zy), fx = eos.lnPhi(x, &zx);
  ASSERT_EQ(fy.size(), w);
  ASSERT_EQ(fx.size(), w);
  for (std::size_t i = 0; i < w; ++i) {
    if (y[i] > 0.0L && x[i] > 0.0L) {
      EXPECT_NEAR(std::log(y[i]) + fy[i], std::log(x[i]) + fx[i], 1e-6L) << i;
    }
  }
  Real my = 0.0L, mx = 0.0L;
  for (std::size_t i = 0; i < w; ++i) {
    my += y[i] * s.components[i].molecularWeight;
    mx += x[i] * s.components[i].molecularWeight;
  }
  EXPECT_LT(my / zy, mx / zx) << "the vapour is the lighter phase";
  const pr_reference::Phases exact = pr_reference::equilibrium(eos, dryOf(z, w));
  ASSERT_EQ(exact.beta.size(), 2U);
  // The exact phase nearer the answer's vapour.
  const auto apart = [&](const std::vector<Real>& u) {
    Real d = 0.0L;
    for (std::size_t i = 0; i < w; ++i) d = std::max(d, std::fabs(u[i] - y[i]));
    return d;
  };
  const std::size_t v = apart(exact.x[0]) < apart(exact.x[1]) ? 0 : 1;
  const double dryVapour = c.fv * (1.0 - c.y[w]) / (1.0 - z[w] / total);
  EXPECT_NEAR(dryVapour, static_cast<double>(exact.beta[v]), amounts);
}

}  // namespace one_footing_judge
