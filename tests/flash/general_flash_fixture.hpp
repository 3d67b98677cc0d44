// The fixture of the general flash tests: propane and n-butane with Raoult K-values from
// Antoine vapour pressures and linear phase enthalpies put in the engine's place, in a problem
// of one stream whose method set a derived fixture may change.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "support/allocation_counter.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "thermo/pure/water.hpp"

namespace flashg_fixture {

namespace h = flash::totals;
using flash::FlashType;

// Propane and n-butane, log10(P/bar) = A - B/(T + C): NIST Chemistry WebBook Antoine
// parameters (propane 277.6-360.8 K, n-butane 272.7-425 K).
inline const std::vector<flash_test::Antoine> kAntoine{{4.53678, 1149.36, 24.906},
                                                       {4.35576, 1175.581, -2.071}};

// Raoult K-values at T and P; below 150 K those of 150 K, out of the correlations' reach.
inline void raoult(std::int32_t, std::int32_t ncomp, std::span<const double>,
                   std::span<const double>, std::span<double> k, double t, double p, double& zv,
                   double& zl, std::int32_t& kccall, std::int32_t, std::int32_t, std::int32_t& ierr,
                   std::int32_t, std::int32_t& ifugst) {
  for (std::int32_t i = 0; i < ncomp; ++i) {
    k[static_cast<std::size_t>(i)] =
        kAntoine[static_cast<std::size_t>(i)].kpa(std::max(t, 150.0)) / p;
  }
  zv = 0.95;
  zl = 0.02;
  ++kccall;
  ierr = 0;
  ifugst = 0;
}

// Ideal phase properties per component: vapour H = a + b T, liquid H = a - lambda + c T;
// vapour S = b ln(T/298.15) - R ln(P/101.325), liquid S = c ln(T/298.15) - lambda/298.15.
struct Ideal {
  double a, b, c, lambda;
};
inline constexpr Ideal kIdeal[] = {{1000.0, 75.0, 120.0, 15000.0}, {2000.0, 100.0, 140.0, 21000.0}};
inline constexpr double kR = 8.314471;

template <typename F>
double mix(std::span<const double> x, F f) {
  double s = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * f(kIdeal[i]);
  return s;
}

inline std::int32_t vapourEnthalpy(std::int32_t, double t, double, std::span<const double> x,
                                   double& hv, double& cp, double& hw, double& cpw, double& z,
                                   std::int32_t, std::int32_t& status, std::int32_t&,
                                   double& residual) {
  hv = mix(x, [t](const Ideal& c) { return c.a + c.b * t; });
  cp = mix(x, [](const Ideal& c) { return c.b; });
  hw = cpw = 0.0;
  z = 0.95;
  residual = 0.0;
  status = 0;
  return 0;
}
inline std::int32_t liquidEnthalpy(std::int32_t, double t, double, std::span<const double> x,
                                   double& hl, double& cp, double& hw, double& cpw, double& z,
                                   std::int32_t, std::int32_t& status, std::int32_t&, double&) {
  hl = mix(x, [t](const Ideal& c) { return c.a - c.lambda + c.c * t; });
  cp = mix(x, [](const Ideal& c) { return c.c; });
  hw = cpw = 0.0;
  z = 0.02;
  status = 0;
  return 0;
}
inline std::int32_t vapourEntropy(std::int32_t, double t, double p, std::span<const double> x,
                                  double& s, double&, double&, std::int32_t, std::int32_t&) {
  s = mix(x, [t](const Ideal& c) { return c.b * std::log(t / 298.15); }) -
      kR * std::log(p / 101.325);
  return 0;
}
inline std::int32_t liquidEntropy(std::int32_t, double t, double, std::span<const double> x,
                                  double& s, double&, double&, std::int32_t,
                                  std::span<const std::int32_t>, std::int32_t&) {
  s = mix(x, [t](const Ideal& c) { return c.c * std::log(t / 298.15) - c.lambda / 298.15; });
  return 0;
}

using flash_test::setSwitch;

class GeneralFlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "flashg";
    d.components = flash_test::components(componentNames_);
    d.methodSets = {flash_test::pengRobinsonSet("PR", waterComponent_)};
    // The option digit of the liquid and vapour entropy slots (10, 11).
    d.methodSets[0].options[9] = d.methodSets[0].options[10] = entropyOption_;
    d.flowsheet.specifications = specifications_;
    fixtures::StreamSpec stream;
    stream.name = "S1";
    stream.temperature = 300.0;
    stream.pressure = 500.0;
    stream.rate = 10.0;
    stream.composition = {0.5, 0.5};
    d.streams = {stream};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    problem::SRSET(problem::ISRNO("S1"), 0);
  }
  void TearDown() override { problem_.reset(); }

  // A general flash of the feed 0.5/0.5 with arrays of its own.
  struct Call {
    std::vector<double> z{0.5, 0.5}, x{0.5, 0.5}, y{0.5, 0.5}, k{1.0, 1.0}, w1{0, 0}, w2{0, 0},
        w3{0, 0}, w4{0, 0}, w5{0, 0}, w6{0, 0}, w7{0, 0};
    std::vector<std::int32_t> present{1, 1};
    flash::GeneralFlash g;
    Call(FlashType type, std::int32_t itpfix, double t, double p, double spvalu) {
      g.KFTYPE = static_cast<std::int32_t>(type);
      g.NC = g.NCOMP = 2;
      g.ITPFIX = itpfix;
      g.IPRES = present;
      g.ISPCOD = type == FlashType::Isothermal ? 0 : (type == FlashType::Isentropic ? 122 : 111);
      g.Z = z;
      g.X = x;
      g.Y = y;
      g.XK = k;
      g.XSTOR = w1;
      g.YSTOR = w2;
      g.DXNEW = w3;
      g.DXOLD = w4;
      g.DYNEW = w5;
      g.DYOLD = w6;
      g.XKSTOR = w7;
      g.state.T = t;
      g.state.P = p;
      g.GTOL = 1e-7;
      g.SPVALU = spvalu;
    }
    Call(const Call&) = delete;
  };

  static double header(std::int32_t k) { return problem::MainRecord(problem::SRPSET.set2).real(k); }

  // H and (with ENTROPY) S of the isothermal flash at T and P.
  static std::pair<double, double> state(double t, double p, bool entropy = true) {
    Call c(FlashType::Isothermal, 0, t, p, 0.0);
    flash::FLASHG(c.g);
    EXPECT_EQ(c.g.JERR, 0);
    std::int32_t ierr = 0;
    if (entropy) flash::STOTFL(ierr);
    return {header(h::kEnthalpy), header(h::kEntropy)};
  }

  // What the problem is built with; a derived fixture changes them in its constructor.
  std::vector<std::string> componentNames_{"PROPANE", "N-BUTANE"};
  std::int32_t waterComponent_ = 0;
  std::int32_t entropyOption_ = 0;
  std::vector<fixtures::SpecificationSpec> specifications_;

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  std::unique_ptr<flash::ScopedKValueRoutine> kvalues_ =
      std::make_unique<flash::ScopedKValueRoutine>(&raoult);
  std::unique_ptr<flash::ScopedPhaseTotalRoutines> phases_ =
      std::make_unique<flash::ScopedPhaseTotalRoutines>(flash::PhaseTotalRoutines{
          &vapourEnthalpy, &liquidEnthalpy, &vapourEntropy, &liquidEntropy});
};

}  // namespace flashg_fixture
