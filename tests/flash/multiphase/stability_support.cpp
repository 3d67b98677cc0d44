// Support of the stability tests: the problem and the reference cubic of its components.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/stability.hpp"
#include "multiphase_test_support.hpp"

namespace stability_test {
namespace {

// Builds the inputs that the stability tests share: a three-component problem with six cubic
// method sets, a long double reference cubic over the same component constants, and a ready
// methane / propane split. Problem and reference both take their components from componentNames(),
// so an index means the same component in each and results can be compared element by element.
fixtures::MethodSetSpec cubicSet(const std::string& name, std::int32_t code,
                                 fixtures::CubicForm form, double k12) {
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet(name, code);
  set.options[0] = 2;
  // The captures are by value because the set keeps this function after cubicSet has returned.
  set.parameterBlocks.at(0) = [code, form, k12](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(code, form, c, {k12, 0.0, 0.0});
  };
  return set;
}

fixtures::ProblemDescription description() {
  fixtures::ProblemDescription d;
  d.name = "stability";
  d.components = flash_test::components(componentNames());
  using fixtures::CubicForm;
  // Position fixes the set number, counted from 1 as in the header's constants, so a new set
  // belongs at the end.
  d.methodSets = {cubicSet("SOAVE", 101, CubicForm::SoaveRedlichKwong, kPairCoefficient),
                  cubicSet("PENG", 102, CubicForm::PengRobinson, 0.0),
                  cubicSet("SHIFTED", 124, CubicForm::PengRobinson, kPairCoefficient),
                  cubicSet("ASYMMETRIC", 111, CubicForm::PengRobinson, kPairCoefficient),
                  cubicSet("ASSOCIATING", 122, CubicForm::PengRobinson, kPairCoefficient),
                  cubicSet("SOAVE-LLE", 101, CubicForm::SoaveRedlichKwong, kPairCoefficient)};
  // The last set also names its equation for the liquid-liquid K-values.
  fixtures::MethodSetSpec& liquids = d.methodSets.back();
  liquids.codes[1] = 101;
  // Both slots point at one parameter block, so the two equations read the same constants and pair
  // coefficients.
  liquids.slotBlock[1] = liquids.slotBlock[0];
  return d;
}

}  // namespace

std::vector<std::string> componentNames() { return {"METHANE", "HYDROGEN SULFIDE", "PROPANE"}; }

StabilityProblem::StabilityProblem(const testing_support::TempDir& dir)
    : problem_(dir, description()) {}

std::vector<long double> widen(const std::vector<double>& v) {
  // Double to long double is exact, so the reference evaluates precisely the numbers under test.
  return std::vector<long double>(v.begin(), v.end());
}

pr_reference::Cubic referenceCubic(bool soave, double t, double p, double pairCoefficient) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& comp : flash_test::components(componentNames())) {
    c.push_back({comp.criticalTemperature, comp.criticalPressure, comp.acentricFactor});
  }
  const pr_reference::Form form =
      soave ? pr_reference::Form::SoaveRedlichKwong : pr_reference::Form::PengRobinson;
  return pr_reference::Cubic(form, c, {pairCoefficient}, t, p);
}

// x and y take their length from z, which must therefore be initialised before them.
MethanePropaneSplit::MethanePropaneSplit(double t, double p) : x(z.size()), y(z.size()) {
  // Starting K-values are 3 for methane, 1 for hydrogen sulphide and 0.2 for propane, passed as
  // logarithms.
  std::vector<double> lnk{std::log(3.0), 0.0, std::log(0.2)};
  std::int32_t ierr = 0;
  multiphase::STABL(static_cast<std::int32_t>(z.size()), t, p, lnk, z, x, y, frac, isplit, 0, ierr);
}

void MethanePropaneSplit::amounts(std::vector<double>& l, std::vector<double>& v) const {
  l.resize(z.size());
  v.resize(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) {
    // With frac 0.4, x 0.3 and y 0.8 this gives 0.18 and 0.32, which add up to a feed of 0.5.
    l[i] = (1.0 - frac) * x[i];
    v[i] = frac * y[i];
  }
}

}  // namespace stability_test
