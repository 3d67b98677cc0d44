// Support of the flash tests: a problem opened from the fixture builder with its method
// sets, the common argument list of an isothermal flash with arrays of its own, and a
// K-value double of composition-independent K-values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "flash/flash.hpp"
#include "services/run_options.hpp"
#include "support/test_support.hpp"

namespace flash_test {

// An opened problem of the fixture builder; closed again at the end of its life.
class OpenProblem {
 public:
  OpenProblem(const testing_support::TempDir& dir, const fixtures::ProblemDescription& d);
  ~OpenProblem();
  OpenProblem(const OpenProblem&) = delete;
  OpenProblem& operator=(const OpenProblem&) = delete;
};

// Makes method set SET current (FLMSET).
void useSet(std::int32_t set);

// Sets diagnostic switch K (1-100) of the open problem to V: what the problem's table GDP
// holds until the next open.
inline void setSwitch(int k, std::int32_t v) {
  services::GDPOPT.words(services::kDiagnosticSwitchBase + k) = v;
}

// The components by published name, and a Peng-Robinson set (code 102) NAME; with WATER
// (1-based) the set decants free water of that component. A fresh start takes the Wilson
// K-values.
std::vector<fixtures::ComponentSpec> components(const std::vector<std::string>& names);
fixtures::MethodSetSpec pengRobinsonSet(const std::string& name, std::int32_t water = 0);

// The critical temperatures (K) of the open problem's first N components, as stored.
std::vector<double> storedCriticalTemperatures(std::size_t n);

// A natural gas of ten components, nitrogen to n-octane, and its feed (mole fractions).
inline const std::vector<std::string> kNaturalGas{
    "NITROGEN", "CARBON DIOXIDE", "METHANE",  "ETHANE",    "PROPANE",
    "N-BUTANE", "N-PENTANE",      "N-HEXANE", "N-HEPTANE", "N-OCTANE"};
inline const std::vector<double> kNaturalGasFeed{0.01,  0.02,  0.80, 0.07,  0.04,
                                                 0.025, 0.015, 0.01, 0.006, 0.004};

// A test on a problem of its own: stops throw while it runs; openProblem builds the problem
// NAME of the published COMPONENTS with the method SETS in the test's directory, opens it and
// makes set CURRENT current; the problem is closed after the test.
template <class Base = ::testing::Test>
class ProblemTestOf : public Base {
 protected:
  void openProblem(const std::string& name, const std::vector<std::string>& componentNames,
                   std::vector<fixtures::MethodSetSpec> sets, std::int32_t current = 1) {
    fixtures::ProblemDescription d;
    d.name = name;
    d.components = components(componentNames);
    d.methodSets = std::move(sets);
    problem_ = std::make_unique<OpenProblem>(dir_, d);
    useSet(current);
  }
  void TearDown() override { problem_.reset(); }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<OpenProblem> problem_;
};
using ProblemTest = ProblemTestOf<>;

// An ideal-gas enthalpy correlation set (type 110) for components 1..N: H = c2 T + c3 T^2
// (kJ/kmol) with coefficients that rise with the component number. Smooth stand-ins, for
// tests whose checks are identities that hold whatever the coefficients.
fixtures::CorrelationSetBlock idealGasStandIns(std::size_t n);

// SET with its vapour and liquid entropies taken whole from the equation of state and the
// ideal-gas enthalpy correlation (option 3 of both entropy slots), so that no entropy
// correlation set is needed.
fixtures::MethodSetSpec withEquationEntropies(fixtures::MethodSetSpec set);

// The arrays and the split state of a flash of the feed Z: the compositions start at the
// feed, the K-values at one, the stores, steps and critical temperatures at zero; every
// component is present.
struct FeedArrays {
  explicit FeedArrays(const std::vector<double>& feed);
  std::vector<double> z, x, y, k, xstor, ystor, dxnew, dxold, dynew, dyold, tcrit;
  std::vector<std::int32_t> present;
  flash::SplitState state;
};

// Points the flash arguments A (an isothermal or a held-fraction flash) at the arrays and the
// state of W and sets the feed's T and P, at the full temperature step.
template <class Args>
void bindFeed(Args& a, FeedArrays& w, double t, double p) {
  const auto n = static_cast<std::int32_t>(w.z.size());
  a.NCOMP = n;
  a.NC = n;
  a.IPRES = w.present;
  a.Z = w.z;
  a.X = w.x;
  a.Y = w.y;
  a.XK = w.k;
  a.XSTOR = w.xstor;
  a.YSTOR = w.ystor;
  a.DXNEW = w.dxnew;
  a.DXOLD = w.dxold;
  a.DYNEW = w.dynew;
  a.DYOLD = w.dyold;
  a.TCRIT = w.tcrit;
  a.state = &w.state;
  a.state->T = t;
  a.state->P = p;
  a.TRATE = 1.0;
}

// An isothermal flash of the feed Z at T and P with arrays of its own.
struct Flash : FeedArrays {
  Flash(const std::vector<double>& z, double t, double p);
  Flash(const Flash&) = delete;
  Flash& operator=(const Flash&) = delete;
  flash::IsothermalFlash a;
  std::vector<double> kstor;
};

// The natural gas under one Peng-Robinson set, opened as problem NAME in a directory of its
// own with the set current (stops throw while it lives), and the default flash (FLASHT) of
// its feed at kNaturalGasT and kNaturalGasP converged to GTOL 1e-10: the split the other
// isothermal flashes are held against. The caller checks that the reference converged.
inline constexpr double kNaturalGasT = 233.15;  // K
inline constexpr double kNaturalGasP = 5000.0;  // kPa
class NaturalGasSplit {
 public:
  explicit NaturalGasSplit(const std::string& name);

 private:
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  OpenProblem problem_;

 public:
  Flash reference;
};

// The K-value double: K = kvalues (composition-independent); a water component (1-based
// waterComponent, 0 none) also sets the water words of THCTL: YWD = ywd, XWD = xwd.
struct KDouble {
  std::vector<double> kvalues;
  std::int32_t waterComponent = 0;
  double ywd = 0.0, xwd = 0.0;
};
extern KDouble kDouble;
void constantKValues(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
                     std::span<const double> x, std::span<double> k, double t, double p, double& zv,
                     double& zl, std::int32_t& kccall, std::int32_t kcdrv, std::int32_t kcopt,
                     std::int32_t& ierr, std::int32_t reserved, std::int32_t& ifugst);

// A problem test on the K-value double: openTernary opens the problem NAME of methane, propane
// and n-pentane with the one Peng-Robinson set SET and clears the double's K-values.
class ConstantKTest : public ProblemTest {
 protected:
  void openTernary(const std::string& name, const std::string& set = "DRY") {
    openProblem(name, {"METHANE", "PROPANE", "N-PENTANE"}, {pengRobinsonSet(set)});
    kDouble = {};
  }

  flash::ScopedKValueRoutine double_{&constantKValues};
};

// Feeds of three components with K-values for the double that hold a NaN or an infinity:
// all NaN, one NaN beside K on both sides of one, beside K all above one and all below,
// an infinite K, and a NaN K of an absent component. A flash handed them must fail, not
// return compositions that are not numbers.
struct KValueCase {
  const char* label;
  std::vector<double> z, k;
};
std::vector<KValueCase> nonFiniteKValues();

// Antoine vapour pressure, kPa: log10(P/bar) = A - B/(T + C), T in K.
struct Antoine {
  double a, b, c;
  double kpa(double t) const;
};

// The vapour fraction of the exact Rachford-Rice solution at K, by bisection between the
// asymptotes in extended precision; clamped to 0..1 (a single phase).
double exactVapourFraction(const std::vector<double>& z, const std::vector<double>& k);

}  // namespace flash_test
