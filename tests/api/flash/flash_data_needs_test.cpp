// The refusal of a method set whose flashes would read a correlation set the problem lacks,
// for the routes whose flash a fixture cannot run whole (a user-added K-value method needs a
// site's routine, the weak-electrolyte model a block of its own): the set is refused for the
// type its route reads, and not where the route is not taken.
#include "api/flash/flash_data_needs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "flash_support.hpp"
#include "methods/slots.hpp"
#include "services/services.hpp"
#include "services/slots.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {

constexpr std::int32_t kVapourPressure = 1001;
constexpr std::size_t kKValueSlot = 0, kLiquidLiquidSlot = 1, kLiquidEnthalpySlot = 5;
constexpr std::int32_t kUserCode = 901, kElectrolyteCode = 511;
constexpr std::int32_t kWilsonStart = 2, kFullEnthalpy = 3;

// The Peng-Robinson set with METHOD in SLOT, started from Wilson's K-values so that Raoult's
// law is not the start of the flash.
fixtures::MethodSetSpec setWith(std::size_t slot, std::int32_t method, std::int32_t option) {
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("ROUTE", 102);
  set.options[kKValueSlot] = kWilsonStart;
  set.codes[slot] = method;
  set.options[slot] = slot == kKValueSlot ? kWilsonStart : option;
  set.slotBlock[slot] = 0;
  return set;
}

struct Case {
  std::string name;
  fixtures::MethodSetSpec set;
  bool criticalDataComplete;
  std::int32_t refusedFor;  // 0: the set is not refused without the vapour pressures
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"UserMethodShortOfCriticalData", setWith(kKValueSlot, kUserCode, 0), false, kVapourPressure},
      {"UserMethodWithCriticalData", setWith(kKValueSlot, kUserCode, 0), true, 0},
      {"WeakElectrolyteKValues", setWith(kKValueSlot, kElectrolyteCode, 0), true, kVapourPressure},
      {"WeakElectrolyteLiquidLiquidMethod", setWith(kLiquidLiquidSlot, kElectrolyteCode, 0), true,
       kVapourPressure},
      {"WeakElectrolyteLiquidEnthalpy", setWith(kLiquidEnthalpySlot, kElectrolyteCode, 0), true,
       kVapourPressure},
      {"WeakElectrolyteLiquidEnthalpyInFull",
       setWith(kLiquidEnthalpySlot, kElectrolyteCode, kFullEnthalpy), true, 0},
  };
  return table;
}

// The problem of C's set on propane, n-butane and n-pentane with a correlation set of every
// type the routes read, the vapour pressures only when WITH_VAPOUR_PRESSURES.
fixtures::ProblemDescription describe(const Case& c, bool withVapourPressures) {
  fixtures::ProblemDescription d;
  d.name = "needs";
  d.components = flash_test::components({"PROPANE", "N-BUTANE", "N-PENTANE"});
  fixtures::MethodSetSpec set = c.set;
  if (!c.criticalDataComplete) {
    // The equation's block from the published constants; the problem's own constants lack
    // the last component's acentric factor.
    const std::vector<fixtures::ComponentSpec> published = d.components;
    set.parameterBlocks.at(0) = [published](const std::vector<fixtures::ComponentSpec>&) {
      return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, published);
    };
    d.components.back().acentricFactor = services::DMISS;
  }
  d.methodSets = {set};
  // Values that only have to be there.
  const std::vector<std::vector<double>> one = {{1.0}, {1.0}, {1.0}};
  d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
  for (const std::int32_t type : {211, 216, 903, 1231, 1902, 1907}) {
    d.correlationSets.push_back(correlation_testing::polynomialSetBlock(type, one));
  }
  if (withVapourPressures) {
    std::vector<correlation_testing::Record> pressures;
    for (std::int32_t i = 1; i <= 3; ++i) {
      pressures.push_back(correlation_testing::antoineRecord(i, 4.0, 1000.0, -20.0));
    }
    d.correlationSets.push_back(correlation_testing::setBlock(kVapourPressure, pressures));
  }
  return d;
}

class FlashDataNeeds : public ::testing::TestWithParam<Case> {};

// A site's user-added method that answers the set-up query of its set at the open.
std::int32_t siteSetUp(std::int32_t) { return 0; }

TEST_P(FlashDataNeeds, RefusedOnlyForTheTypeTheRouteReads) {
  const Case& c = GetParam();
  testing_support::StopThrows stop;
  const services::ScopedFill<methods::UserKValueSetUp> setUp(&methods::fillUserKValueSetUp,
                                                             &siteSetUp);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "vapour pressures held" : "without vapour pressures");
    const fixtures::ProblemDescription d = describe(c, held);
    testing_support::TempDir dir;
    const flash_test::OpenProblem problem(dir, d);
    flash_test::useSet(1);
    EXPECT_EQ(api_flash::missingFlashData(), held ? 0 : c.refusedFor);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, FlashDataNeeds, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

}  // namespace
