// The phase words of a set that decants free water (the gas plant's Peng-Robinson set with
// switch 41 = 2): the vapour's compressibility factor is its own, water included, and a state
// beyond the free-water model (water at a partial pressure of half its critical pressure or
// more in the vapour or the hydrocarbon liquid) is refused.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

class FreeWaterWords : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    fixtures::ProblemDescription d = fixtures::decantingGasPlant(2);
    fixtures::buildProblem(dir_->path(), d);
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override { ASSERT_EQ(exports_test::openThroughExport(*dir_, "gasplant"), 0); }
  void TearDown() override { PACLOS(); }
  static inline testing_support::TempDir* dir_ = nullptr;
};

// 99 % water, the rest the plant's gas.
const std::vector<double> kSteam{0.0001, 0.0002, 0.00005, 0.0081,  0.0008,
                                 0.0004, 0.0002, 0.0001,  0.00005, 0.99};

struct Call : exports_test::VflashCallOf<Call> {
  double enthalpy() const { return fv * hv + fl * hl + fw * hw; }
};
// VFLASH of TYPE on the steam-rich feed, T in K, P in kPa, H in J/kmol.
Call vflash(std::int32_t type, double t, double kpa, double h = 0.0) {
  Call c;
  c.type = type;
  c.t = t;
  c.p = kpa * 1000.0;
  c.h = h;
  c.z = kSteam;
  c.ncomp = 10;
  return c.run();
}

// Word 7 of the vapour is the vapour's own compressibility factor, as VPROPS gives it for the
// same composition, not the water-free gas's at P (1 - y_w) (1.0004 to 1.0007 for this
// vapour at 10 MPa). Pure steam at 10 MPa has Z = P v M / (R T) = 0.780 at 350 C and 0.851
// at 400 C (v = 0.022440 and 0.026436 m3/kg, IAPWS-IF97 steam tables; M 18.01528 kg/kmol);
// the vapour's 1 % of gas and the set's equation leave it within 0.03 of those.
TEST_F(FreeWaterWords, VapourWordSevenIsTheVapoursOwnCompressibility) {
  constexpr double kR = 8314.462618, kM = 18.01528, kPa = 1e7;  // J/(kmol K), kg/kmol, Pa
  const struct {
    double t, v;  // K, m3/kg
  } rows[] = {{623.15, 0.022440}, {673.15, 0.026436}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.t);
    const float tF = static_cast<float>(row.t * 1.8 - 459.67),
                psia = static_cast<float>(kPa / 1000.0 / 6.894757);
    const exports_test::VectorFlash v = exports_test::vectorFlash(kSteam, tF, psia, 1);
    ASSERT_EQ(v.status, 0);
    ASSERT_NEAR(v.vap[0], 1.0F, 1e-6F);  // all vapour
    const std::string stream = "FEED";
    const std::int32_t debug = 0, phase = 1, nprop = 9, ncomp = 10;
    std::vector<double> x = kSteam;
    std::array<double, 9> props{};
    std::int32_t ierr = -1;
    VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &row.t, &kPa, x.data(),
           &phase, &ncomp, &nprop, props.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(v.vap[6], props[6], 1e-4);
    EXPECT_NEAR(v.vap[6], kPa * row.v * kM / (kR * row.t), 0.03);
  }
}

// Near water's critical point the model's enthalpy fell by 1,188 kJ/kmol from 640 to 642 K at
// 22 MPa, and an enthalpy flash at the 640 K enthalpy came back at 645.70 K with status 0.
// Every state of the feed at 22 MPa is now refused (-109) or lies on an enthalpy that rises
// with the temperature, and an enthalpy flash at an answered state's enthalpy returns that
// state's temperature or is refused.
TEST_F(FreeWaterWords, StatesBeyondTheFreeWaterModelAreRefused) {
  EXPECT_EQ(vflash(1, 640.0, 22000.0).ierr, -109);
  EXPECT_EQ(vflash(1, 655.0, 30000.0).ierr, -109);
  double last = -1e300;
  int answered = 0, answeredBack = 0;
  for (double t = 560.0; t <= 700.0; t += 2.0) {
    SCOPED_TRACE(t);
    const Call c = vflash(1, t, 22000.0);
    if (c.ierr == -109) continue;
    ASSERT_EQ(c.ierr, 0);
    ++answered;
    EXPECT_GT(c.enthalpy(), last);
    last = c.enthalpy();
    const Call back = vflash(3, 500.0, 22000.0, c.enthalpy());
    if (back.ierr == -109) continue;
    ASSERT_EQ(back.ierr, 0);
    ++answeredBack;
    EXPECT_NEAR(back.tOut, t, 0.05);
  }
  // Not a table of refusals: the states with water below half its critical pressure in the
  // vapour are answered, both ways.
  EXPECT_GE(answered, 10);
  EXPECT_GE(answeredBack, 10);
}

}  // namespace
