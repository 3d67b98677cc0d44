// The Peng-Robinson methane / hydrogen sulphide set at 190 K and 4053 kPa, opened and current
// for a test's life (set 1; set 2 the same equation without liquid-liquid K-values), beside the tests' own long-double equation of the same pair: the fixture
// of the tests that judge a converged split of that pair.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flash/flash_state.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash_support.hpp"
#include "multiphase_test_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"

namespace multiphase_test {

class MethaneHydrogenSulphideSet : public ::testing::Test {
 protected:
  static constexpr double kT = 190.0, kP = 4053.0;  // K, kPa

  void SetUp() override {
    const fluid_systems::FluidSystem& s = fluid_systems::methaneHydrogenSulphide();
    fixtures::ProblemDescription d;
    d.name = "ch4h2s";
    d.components = s.components;
    // Set 2: the same equation without liquid-liquid K-values, which cannot report the pair's
    // second liquid.
    fixtures::MethodSetSpec vapourLiquid = flash_test::pengRobinsonSet("PR-VLE");
    vapourLiquid.parameterBlocks = pengRobinsonLiquidLiquidSet("PR-VLLE", s.kij).parameterBlocks;
    d.methodSets = {pengRobinsonLiquidLiquidSet("PR-VLLE", s.kij), vapourLiquid};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    eos_ = referenceEquation(d.components, s.kij, kT, kP);
  }
  void TearDown() override { problem_.reset(); }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  std::unique_ptr<pr_reference::PengRobinson> eos_;
};

// An answer's words over the pair at T and P, as a flash leaves them for the exit's steps: the
// feed 0.5 / 0.5, one liquid, K-values 1 until a test writes its phases.
struct BinaryAnswer {
  std::vector<double> z{0.5, 0.5}, x{0.5, 0.5}, y{0.5, 0.5}, k{1.0, 1.0};
  flash::SplitState state;
  flash::IsothermalFlash a;

  BinaryAnswer(double t, double p) {
    state.T = t;
    state.P = p;
    state.FLIQHC = state.FTOTLQ = 1.0;
    a.NCOMP = a.NC = 2;
    a.Z = z;
    a.X = x;
    a.Y = y;
    a.XK = k;
    a.state = &state;
  }
};

// The words of an answer the exit's steps may write: the phases, the fractions and the kept
// liquids with their shares.
struct WrittenAnswer {
  std::vector<double> x, y, k, fwx1, fwx2;
  double fvapor = 0.0, fliqhc = 0.0, mpfrc1 = 0.0, mpfrc2 = 0.0;

  explicit WrittenAnswer(const BinaryAnswer& w) : x(w.x), y(w.y), k(w.k) {
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(2);
    fwx1.assign(kept.FWX1.begin(), kept.FWX1.end());
    fwx2.assign(kept.FWX2.begin(), kept.FWX2.end());
    fvapor = w.state.FVAPOR;
    fliqhc = w.state.FLIQHC;
    mpfrc1 = flash::MPFRC1();
    mpfrc2 = flash::MPFRC2();
  }
  bool operator==(const WrittenAnswer&) const = default;
};

}  // namespace multiphase_test
