// The unit conversions the flash calls keep while a problem is open: the numbers of the
// conversion routine itself, bit for bit, and the tables of the next open after it.
#include "api/flash/unit_conversions.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "api/flash/stream_vector.hpp"
#include "fixtures/units_table.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"

namespace {

using api_flash::convertUnits;
using services::UOMCNV;
namespace sv = api_flash::strvec;

// The shipped tables, a problem basis set (so that the rate classes carry a basis factor)
// and nothing kept from before.
class FlashUnitConversions : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::loadUnitTables(fixtures::shippedUnitsTable());
    services::GSCTAB = {};
    services::GSCTAB.reals(3) = 1.0;  // basis value set
    services::GSCTAB.reals(4) = 2.5;  // basis factor
    services::resetKeptValues();
  }
  void TearDown() override { services::resetKeptValues(); }
};

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every kind of conversion the calls make, the first time (looked up) and again (kept), for
// ordinary values, a negative one, a tiny one and the missing marker; also a per-unit class,
// the current set, a unit code and a class that does not exist, which are not kept.
TEST_F(FlashUnitConversions, AgreeWithTheConversionRoutineBitForBit) {
  struct Case {
    std::int32_t cls, from, to;
  };
  const Case cases[] = {
      {sv::kTemperatureClass, sv::kHostSet, sv::kVectorSet},
      {sv::kTemperatureClass, sv::kVectorSet, sv::kInternalSet},
      {sv::kTemperatureClass, sv::kVectorSet, sv::kHostSet},
      {sv::kPressureClass, sv::kHostSet, sv::kInternalSet},
      {sv::kRateClass, sv::kVectorSet, sv::kInternalSet},
      {sv::kTotalEnthalpyClass, sv::kInternalSet, sv::kVectorSet},
      {sv::kMolarEnthalpyClass, sv::kHostSet, sv::kVectorSet},
      {sv::kMolarEntropyClass, sv::kVectorSet, sv::kInternalSet},
      {sv::kHeatCapacityClass, sv::kInternalSet, sv::kVectorSet},
      {-sv::kTemperatureClass, sv::kInternalSet, sv::kHostSet},
      {sv::kTemperatureClass, 0, sv::kInternalSet},
      {services::kUnitClasses + 1, sv::kHostSet, sv::kInternalSet},
      {sv::kTemperatureClass,
       services::UOMCOD.temperatureCode(services::TemperatureUnit::Fahrenheit), sv::kInternalSet},
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      for (const double v : {233.15, -40.0, 1.0e-300, 5000.0, services::DMISS}) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " from " << c.from << " to " << c.to
                                        << " value " << v << " pass " << pass);
        EXPECT_EQ(bits(convertUnits(v, c.cls, c.from, c.to)), bits(UOMCNV(v, c.cls, c.from, c.to)));
      }
    }
  }
}

// A conversion kept for one problem's tables is not used for the next problem's: the open
// forgets what the calls kept.
TEST_F(FlashUnitConversions, TheOpenForgetsThem) {
  const auto kelvin = services::UOMCOD.temperatureCode(services::TemperatureUnit::Kelvin);
  const auto fahrenheit = services::UOMCOD.temperatureCode(services::TemperatureUnit::Fahrenheit);
  services::UOMTAB.defaultUnit(sv::kTemperatureClass, sv::kHostSet) = kelvin;
  const double first = convertUnits(300.0, sv::kTemperatureClass, sv::kInternalSet, sv::kHostSet);
  EXPECT_EQ(bits(first),
            bits(UOMCNV(300.0, sv::kTemperatureClass, sv::kInternalSet, sv::kHostSet)));

  services::UOMTAB.defaultUnit(sv::kTemperatureClass, sv::kHostSet) = fahrenheit;
  services::resetKeptValues();
  const double next = convertUnits(300.0, sv::kTemperatureClass, sv::kInternalSet, sv::kHostSet);
  EXPECT_EQ(bits(next), bits(UOMCNV(300.0, sv::kTemperatureClass, sv::kInternalSet, sv::kHostSet)));
  EXPECT_NE(next, first);
}

}  // namespace
