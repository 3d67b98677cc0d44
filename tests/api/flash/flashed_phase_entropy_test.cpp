// VPROPS of each phase a flash returns, at the flash's own temperature and pressure: the
// entropy is that phase's own. Checked against the tests' own long-double equation: the
// entropy departure S(T, P) - S(T, P0) + R ln(P / P0), with P0 so low that the phase there is
// an ideal gas, equals (H_res - G_res) / T, where G_res / RT = sum x ln(phi) and H_res =
// -R T^2 d(G_res / RT)/dT by central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

constexpr Real kR = 8.314471L;  // kJ/(kmol K), the reference's gas constant
constexpr double kP0 = 1e-3;    // kPa

// VPROPS's entropy (kJ/(kmol K)) and enthalpy of X taken as PHASE (1 vapour, 2 liquid) at T K and P kPa.
struct Entropy {
  std::int32_t ierr = -999;
  double s = 0.0;
  double h = 0.0;  // the enthalpy, kJ/kmol
};
Entropy entropy(std::vector<double> x, double t, double p, std::int32_t phase) {
  const std::int32_t debug = 0, nprop = 9, ncomp = static_cast<std::int32_t>(x.size());
  const double pHost = p * 1000.0;
  const std::string stream = "FEED";
  std::array<double, 9> out{};
  Entropy e;
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &pHost, x.data(),
         &phase, &ncomp, &nprop, out.data(), &e.ierr);
  e.s = out[4] / 1000.0;
  e.h = out[3] / 1000.0;
  return e;
}

// G_res / RT of X at T and P on the equation of S, the root of least Gibbs energy.
Real residualGibbs(const mixture_maps::MapSystem& s, double t, double p,
                   const std::vector<Real>& x) {
  const std::vector<Real> lnPhi = mixture_maps::equationOf(s, {t, p, {}}).lnPhi(x);
  Real g = 0.0L;
  for (std::size_t i = 0; i < x.size(); ++i) g += x[i] * lnPhi[i];
  return g;
}

// The entropy departure of X at T and P (kJ/(kmol K)).
Real entropyDeparture(const mixture_maps::MapSystem& s, double t, double p,
                      const std::vector<Real>& x) {
  constexpr double kStep = 1e-3;  // K
  const Real g = residualGibbs(s, t, p, x);
  const Real slope =
      (residualGibbs(s, t + kStep, p, x) - residualGibbs(s, t - kStep, p, x)) / (2.0L * kStep);
  const Real hRes = -kR * t * t * slope;
  return (hRes - kR * t * g) / t;
}

// A sour gas with water: hydrogen sulphide, carbon dioxide, methane, ethane, n-heptane,
// n-decane, water (k 0.5 of water with the hydrocarbons, 0.2 with carbon dioxide, 0.04 with
// hydrogen sulphide).
mixture_maps::MapSystem sourGasWithWater() {
  mixture_maps::MapSystem s{"sour", {}, {}, {}};
  for (const char* name : {"HYDROGEN SULFIDE", "CARBON DIOXIDE", "METHANE", "ETHANE", "N-HEPTANE",
                           "N-DECANE", "WATER"}) {
    s.components.push_back(fixtures::publishedComponent(name));
  }
  s.kij = mixture_maps::packedPairs(s.components.size(), [](std::size_t i, std::size_t j) {
    if (i == 6) return j == 0 ? 0.04 : (j == 1 ? 0.2 : 0.5);
    if (j == 0) return i == 1 ? 0.1 : 0.07;
    return j == 1 ? 0.12 : 0.0;
  });
  return s;
}

// A condensate with its water: nitrogen, carbon dioxide, hydrogen sulphide, methane to
// n-decane, n-hexadecane and water (k 0.5 of water with the hydrocarbons, 0.04 with hydrogen
// sulphide; 0.03 with nitrogen, 0.12 with carbon dioxide, 0.1 of carbon dioxide with hydrogen
// sulphide, 0.07 with hydrogen sulphide). Its water-rich liquid holds 1e-14 to 1e-30 of each
// heavier hydrocarbon.
mixture_maps::MapSystem sixteenComponentCondensate() {
  mixture_maps::MapSystem s{"condensate", {}, {}, {}};
  for (const char* name :
       {"NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE", "ETHANE", "PROPANE",
        "N-BUTANE", "ISOPENTANE", "N-PENTANE", "N-HEXANE", "N-HEPTANE", "N-OCTANE", "N-NONANE",
        "N-DECANE", "N-HEXADECANE", "WATER"}) {
    s.components.push_back(std::string(name) == "N-HEXADECANE"
                               ? exports_test::hexadecane()
                               : fixtures::publishedComponent(name));
  }
  s.kij = mixture_maps::packedPairs(s.components.size(), [](std::size_t i, std::size_t j) {
    if (i == 15) return j == 2 ? 0.04 : 0.5;
    if (j == 0) return 0.03;
    if (j == 1) return i == 2 ? 0.1 : 0.12;
    return j == 2 ? 0.07 : 0.0;
  });
  return s;
}

// Carbon dioxide, hydrogen sulphide and water (k 0.1 of the two gases, 0.19 and 0.04 of each
// with water).
mixture_maps::MapSystem acidGasWithWater() {
  mixture_maps::MapSystem s{"acid water", {}, {0.1, 0.19, 0.04}, {}};
  for (const char* name : {"CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"}) {
    s.components.push_back(fixtures::publishedComponent(name));
  }
  return s;
}

class FlashedPhaseEntropy : public ::testing::Test {
 protected:
  void open(const mixture_maps::MapSystem& s, const exports_test::ProblemRoute& route,
            const mixture_maps::MapState& st) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::ProblemDescription d =
        exports_test::routedProblem("entropy", s.components, s.kij, st.t, st.p, st.z, route);
    // The built-in transport methods: VPROPS forms every property.
    for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
    fixtures::buildProblem(dir_->path(), d);
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "entropy"), 0);
  }
  void TearDown() override { PACLOS(); }

  testing_support::StopThrows stop_;
  std::unique_ptr<testing_support::TempDir> dir_;
};

// Two fluids beside their water on the substitution and the Gibbs routes: each phase's
// properties are those of its own composition, and its enthalpy is the flash's.
// - The sour gas: the flash of the water-rich liquid's own composition under switch 45 splits
//   off 2.7e-11 of a hydrocarbon liquid and reports the water-rich liquid as the second:
//   VPROPS took the entropy of that trace (240 kJ/(kmol K) below the water's).
// - The condensate: under switch 45 VPROPS of its water-rich liquid was refused (-401). The
//   Gibbs flash's stability test raises the liquid's traces below 1e-12 to 1e-12; that copy
//   splits off a share of 7e-12 (5e-11 at 450 K) that the check refutes, and the liquid as one
//   phase was never judged.
TEST_F(FlashedPhaseEntropy, EachPhaseHasItsOwnEntropy) {
  struct Case {
    mixture_maps::MapSystem system;
    mixture_maps::MapState state;
  };
  const mixture_maps::MapSystem sour = sourGasWithWater();
  const mixture_maps::MapSystem condensate = sixteenComponentCondensate();
  const mixture_maps::MapSystem acid = acidGasWithWater();
  const std::vector<double> wetCondensate{0.009,  0.018,  0.009, 0.594, 0.072, 0.045,
                                          0.027,  0.0135, 0.0135, 0.018, 0.018, 0.018,
                                          0.0135, 0.0135, 0.018, 0.1};
  const std::vector<Case> cases{
      {sour, {280.0, 7536.6, {0.5225, 0.076, 0.2375, 0.0475, 0.038, 0.0285, 0.05}}},
      {sour, {330.0, 11433.5, {0.385, 0.056, 0.175, 0.035, 0.028, 0.021, 0.3}}},
      {condensate, {380.0, 1195.73, wetCondensate}},
      {condensate, {450.0, 21090.98, wetCondensate}},
      {acid, {335.0, 10000.0, {0.2, 0.2, 0.6}}},
      {acid, {310.0, 15000.0, {0.02, 1e-9, 0.98}}},
  };
  for (const exports_test::ProblemRoute& route :
       {exports_test::ProblemRoute{true, 2, 0}, exports_test::ProblemRoute{true, 0, 1}}) {
    for (const Case& k : cases) {
      const mixture_maps::MapState& st = k.state;
      SCOPED_TRACE(k.system.name + ", switch 41 " + std::to_string(route.switch41) +
                   ", switch 45 " + std::to_string(route.switch45) + ", " +
                   std::to_string(st.t) + " K, " + std::to_string(st.p) + " kPa");
      open(k.system, route, st);
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      ASSERT_EQ(c.ierr, 0);
      struct Phase {
        double amount;
        const std::vector<double>* x;
        std::int32_t kind;
        double enthalpy;  // J/kmol
      };
      int phases = 0;
      for (const Phase& ph : {Phase{c.fv, &c.y, 1, c.hv}, Phase{c.fl, &c.x, 2, c.hl},
                              Phase{c.fw, &c.w, 2, c.hw}}) {
        if (!(ph.amount > 1e-6)) continue;
        ++phases;
        const std::vector<double> x(ph.x->begin(), ph.x->begin() + st.z.size());
        const Entropy at = entropy(x, st.t, st.p, ph.kind);
        const Entropy ideal = entropy(x, st.t, kP0, 1);
        ASSERT_EQ(at.ierr, 0) << "phase of " << ph.amount << " in the words of kind " << ph.kind;
        ASSERT_EQ(ideal.ierr, 0);
        // The flash's enthalpy and VPROPS's, each from single-precision words.
        EXPECT_NEAR(at.h, ph.enthalpy / 1000.0, 1e-5 * std::fabs(ph.enthalpy / 1000.0) + 0.5)
            << "phase of " << ph.amount << " in the words of kind " << ph.kind;
        const double departure = at.s - ideal.s + static_cast<double>(kR) * std::log(st.p / kP0);
        const auto expected =
            static_cast<double>(entropyDeparture(k.system, st.t, st.p, {x.begin(), x.end()}));
        // The single-precision words and the difference quotient: 1e-4 of the departure and
        // 2e-3 kJ/(kmol K).
        EXPECT_NEAR(departure, expected, 1e-4 * std::fabs(expected) + 2e-3)
            << "phase of " << ph.amount << " in the words of kind " << ph.kind;
      }
      EXPECT_GE(phases, 2) << "the state splits";
    }
  }
}

}  // namespace
