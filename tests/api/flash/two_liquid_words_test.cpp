// The words a two-liquid answer of the three-phase flash (switch 41 = 2) leaves beside the host's
// results, as VFLASH leaves them: methane / hydrogen sulphide with the Peng-Robinson equation
// (k = 0.083), whose stable state at 190 K and 4053 kPa is two liquids. The next flash
// starts from them, so each must be the equation's: the liquids (FWX1, FWX2), the vapour they
// would form (FWYV), the K-values of that vapour against each liquid (FWK1, FWK2) and their
// ratio (DCOEF), all checked against the tests' long-double equation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "exports_test_support.hpp"
#include "flash/flash.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"

namespace {

using pr_reference::Real;

constexpr double kP = 4053.0;  // kPa

fixtures::ProblemDescription problemAt(double t, const std::vector<double>& z) {
  const fluid_systems::FluidSystem& s = fluid_systems::methaneHydrogenSulphide();
  fixtures::ProblemDescription d;
  d.name = "words";
  d.components = s.components;
  d.methodSets = {exports_test::threePhaseSet(s.kij)};
  d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
  d.streams = {exports_test::feedStream(t, kP, z)};
  d.gdp[140] = 2;  // switch 41: the three-phase flash
  return d;
}

// VFLASH of type 1 of the stream FEED at T and P: its status.
std::int32_t vflash(double t, const std::vector<double>& z, api_flash::FlashResults& r,
                    std::array<std::vector<double>, 3>& phases) {
  api_flash::FlashRequest in;
  in.tempin = t;
  in.presin = kP * 1000.0;
  in.iftype = 1;
  in.ncomp = 2;
  std::vector<double> comp = z;
  for (auto& p : phases) p.assign(2, -9.0);
  r.compV = phases[0];
  r.compL = phases[1];
  r.compW = phases[2];
  std::int32_t ierr = 99;
  api_flash::VFLASH(0, "FEED", in, comp, r, ierr);
  return ierr;
}

TEST(TwoLiquidWords, AreTheEquationsLiquidsVapourAndKValues) {
  struct Case {
    double t, z1;
  };
  // At 190 K the vapour the liquids would form has a vapour root of its own (at 180 K, below
  // methane's saturation pressure there, it has none, and its K-values are the evaluation's).
  const Case cases[] = {{190.0, 0.5}, {190.0, 0.3}, {190.0, 0.7}};
  const fluid_systems::FluidSystem& s = fluid_systems::methaneHydrogenSulphide();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " K, methane " + std::to_string(c.z1));
    testing_support::StopThrows stop;
    testing_support::TempDir dir;
    const std::vector<double> z{c.z1, 1.0 - c.z1};
    flash_test::OpenProblem problem(dir, problemAt(c.t, z));
    multiphase::installSlots();
    api_flash::FlashResults r;
    std::array<std::vector<double>, 3> phases;
    ASSERT_EQ(vflash(c.t, z, r, phases), 0);
    ASSERT_EQ(r.fracv, 0.0) << "two liquids, no vapour";
    ASSERT_GT(flash::MPFRC1(), 0.0);
    ASSERT_GT(flash::MPFRC2(), 0.0);
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(2);

    std::vector<pr_reference::Component> comps;
    for (const fixtures::ComponentSpec& cs : s.components) {
      comps.push_back({cs.criticalTemperature, cs.criticalPressure, cs.acentricFactor});
    }
    const pr_reference::PengRobinson eos(comps, {s.kij.begin(), s.kij.end()}, c.t, kP);
    // The reference's pair of liquids at T, from the feed (0.7, 0.3), whose answer it confirms
    // stable (from 0.5 / 0.5 it ends on a vapour and a liquid that are not); a binary at fixed
    // T and P has one pair for every feed between them. Liquid 1 is the richer in hydrogen
    // sulphide, as the liquid-liquid split orders this pair.
    Real tm = -1.0L;
    const pr_reference::Phases ref = pr_reference::equilibrium(eos, {0.7L, 0.3L}, &tm);
    EXPECT_GE(tm, -1e-12L) << "the reference answer is stable";
    ASSERT_EQ(ref.beta.size(), 2u);
    const std::size_t one = ref.x[0][1] > ref.x[1][1] ? 0 : 1;
    const double a = static_cast<double>(ref.x[one][0]), b = static_cast<double>(ref.x[1 - one][0]);
    const std::vector<Real> x1{kept.FWX1[0], kept.FWX1[1]}, x2{kept.FWX2[0], kept.FWX2[1]};
    const std::vector<Real> y{kept.FWYV[0], kept.FWYV[1]};
    EXPECT_NEAR(flash::MPFRC1(), (c.z1 - b) / (a - b), 1e-7);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(kept.FWX1[i], static_cast<double>(ref.x[one][i]), 1e-7);
      EXPECT_NEAR(kept.FWX2[i], static_cast<double>(ref.x[1 - one][i]), 1e-7);
    }
    // The vapour: y_i = K1_i x1_i / sum_j K1_j x1_j = K2_i x2_i / sum_j K2_j x2_j, with the
    // equation's K-values of y against each liquid, K_i = phi_i(liquid) / phi_i(y).
    const std::vector<Real> lnV = eos.lnPhi(y, nullptr, 1);
    const std::vector<Real> ln1 = eos.lnPhi(x1, nullptr, 2), ln2 = eos.lnPhi(x2, nullptr, 2);
    Real sum1 = 0.0L, sum2 = 0.0L;
    std::array<Real, 2> k1{}, k2{};
    for (std::size_t i = 0; i < 2; ++i) {
      k1[i] = std::exp(ln1[i] - lnV[i]);
      k2[i] = std::exp(ln2[i] - lnV[i]);
      sum1 += k1[i] * x1[i];
      sum2 += k2[i] * x2[i];
    }
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(kept.FWK1[i] / static_cast<double>(k1[i]), 1.0, 1e-7);
      EXPECT_NEAR(kept.FWK2[i] / static_cast<double>(k2[i]), 1.0, 1e-7);
      EXPECT_NEAR(kept.DCOEF[i], kept.FWK2[i] / kept.FWK1[i], 1e-12 * kept.DCOEF[i]);
      EXPECT_NEAR(kept.FWYV[i], static_cast<double>(k1[i] * x1[i] / sum1), 1e-7);
      EXPECT_NEAR(kept.FWYV[i], static_cast<double>(k2[i] * x2[i] / sum2), 1e-7);
    }
  }
}

}  // namespace
