// Helpers of the three-phase, free-water and stability tests: independent long-double references (a
// three-phase split at fixed K-values, cubic roots; the reference cubic and its equilibrium, which
// the tests of every layer share, are support/peng_robinson_reference.hpp) sharing no code with
// the library, and the stability tests' problem.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flash/flash_support.hpp"
#include "support/peng_robinson_reference.hpp"

// Support of the three-phase, free-water and stability tests: an independent three-phase split
// at fixed K-values and the real roots of a two-parameter cubic, both in long double; the
// Peng-Robinson set of the three-phase tests beside the tests' own equation of it.
namespace multiphase_test {

// The three-phase split of the feed Z at fixed K-values: the phase amounts
// beta = (vapour, liquid 1, liquid 2) minimise the convex function
//   Q(beta) = sum_k beta_k - sum_i z_i ln(sum_k beta_k e_ik)
// over beta >= 0 (Michelsen's formulation), where e_ik = y_i / (phase k's fraction of i):
// 1 for the vapour, 1/K_ik for a liquid, 0 where the component stays out of the phase. At
// the minimum each present phase's fractions y_i e_ik, y_i = z_i / sum_k beta_k e_ik, add up
// to 1 and each absent one's to at most 1. Safeguarded Newton on the free amounts; components
// absent from the feed take no part.
struct ThreePhaseSplit {
  std::array<long double, 3> beta{};
  std::array<std::vector<long double>, 3> phase;  // vapour, liquid 1, liquid 2
  // The phase region: 1 vapour, 2 vapour + liquid 1, 3 all three, 4 vapour + liquid 2,
  // 5 liquid 1, 6 both liquids, 7 liquid 2.
  std::int32_t region = 0;
};
using PhaseFactor = std::function<long double(std::size_t component, std::size_t phase)>;
ThreePhaseSplit threePhaseSplit(const std::vector<double>& z, const PhaseFactor& e);

// The real roots of Z^3 + c2 Z^2 + c1 Z + c0 = 0, the cubic of (v - s1 b)(v - s2 b) in the
// reduced attraction AA and covolume BB with U = s1 + s2 and W = s1 s2, in long double: the
// trigonometric form for three roots, Cardano's for one, each polished by POLISH Newton steps.
// Roots at or below BB are kept.
std::vector<long double> cubicRoots(long double aa, long double bb, long double u, long double w,
                                    int polish);

// A Peng-Robinson set NAME (code 102) of the pair coefficients KIJ whose liquid-liquid K-values
// are the same equation, for the three-phase flash on real K-values.
inline fixtures::MethodSetSpec pengRobinsonLiquidLiquidSet(const std::string& name,
                                                           const std::vector<double>& kij) {
  fixtures::MethodSetSpec set = flash_test::pengRobinsonSet(name);
  set.parameterBlocks = {[kij](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c, kij);
  }};
  set.codes[1] = 102;  // the liquid-liquid K-values: the same equation
  set.slotBlock[1] = 1;
  return set;
}

// The tests' own Peng-Robinson equation of COMPONENTS with the pair coefficients KIJ at T K and
// P kPa.
inline std::unique_ptr<pr_reference::PengRobinson> referenceEquation(
    const std::vector<fixtures::ComponentSpec>& components, const std::vector<double>& kij,
    double t, double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& s : components) {
    c.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  return std::make_unique<pr_reference::PengRobinson>(
      c, std::vector<pr_reference::Real>(kij.begin(), kij.end()), t, p);
}

}  // namespace multiphase_test

// Support of the stability tests: a problem of methane, hydrogen sulphide and propane with
// Soave and Peng-Robinson sets, and the reference cubic of its components.
namespace stability_test {

// Set numbers of the problem.
inline constexpr std::int32_t kSoaveSet = 1;         // 101, k(CH4, H2S) = 0.083
inline constexpr std::int32_t kPengSet = 2;          // 102, no pair coefficients
inline constexpr std::int32_t kShiftedSet = 3;       // 124, k(CH4, H2S) = 0.083 (runs of NP)
inline constexpr std::int32_t kAsymmetricSet = 4;    // 111, k(CH4, H2S) = 0.083 (runs of 2 NP)
inline constexpr std::int32_t kAssociatingSet = 5;   // 122, k(CH4, H2S) = 0.083
inline constexpr std::int32_t kSoaveLiquidsSet = 6;  // as set 1, also the liquid-liquid K-values

// The pair coefficient of methane and hydrogen sulphide, and the state of the published
// stability example of that pair with the Soave equation: 190 K, 40.53 bar.
inline constexpr double kPairCoefficient = 0.083;
inline constexpr double kExampleT = 190.0;
inline constexpr double kExampleP = 4053.0;

// The problem's components in order.
std::vector<std::string> componentNames();

// Opens the problem in DIR for its life.
class StabilityProblem {
 public:
  explicit StabilityProblem(const testing_support::TempDir& dir);

 private:
  flash_test::OpenProblem problem_;
};

// The tests' reference cubic (support/peng_robinson_reference.hpp) of the problem's components
// with their published constants at T and P: Soave-Redlich-Kwong or Peng-Robinson, with the pair
// coefficient k(CH4, H2S) = PAIRCOEFFICIENT.
pr_reference::Cubic referenceCubic(bool soave, double t, double p, double pairCoefficient);

std::vector<long double> widen(const std::vector<double>& v);

// STABL's split, on the current set at T and P, of a feed of methane and propane (hydrogen
// sulphide absent) from K-values 3 and 0.2: the start of the Gibbs minimisation tests. The
// caller checks that it split (isplit 1).
struct MethanePropaneSplit {
  MethanePropaneSplit(double t, double p);
  // The phase amounts of the split: (1 - frac) x and frac y.
  void amounts(std::vector<double>& l, std::vector<double>& v) const;

  std::vector<double> z{0.6, 0.0, 0.4}, x, y;
  double frac = 0.5;
  std::int32_t isplit = 0;
};

}  // namespace stability_test
