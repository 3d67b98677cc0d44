// The flash calls, through the exported symbols, on a problem whose method set holds no
// enthalpy correlations (the six-component plant of the benchmarks): a call that needs data
// the method set lacks returns its failure status with the outputs cleared, and the host
// process goes on to the next call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

constexpr std::int32_t kComponents = 6;
const std::string kStream = "S0001";
// The plant's streams: 300 K, 5000 kPa, this composition.
const std::vector<double> kFeed = {0.02, 0.80, 0.10, 0.05, 0.02, 0.01};

class MissingEnthalpySets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), fixtures::gasPlant(3, 2));
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override {
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "plant"), 0);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -1;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(ncomp, kComponents);
  }
  void TearDown() override { PACLOS(); }

  static inline std::unique_ptr<testing_support::TempDir> dir_;
};

// One VFLASH call of TYPE with every output preset to a value no call returns.
struct Flash {
  std::int32_t type = 1;
  double t = 300.0, p = 5000.0 * 1000.0, vfrac = 0.5, h = -1.0e7, s = -1.0e5;
  double scalars[11];
  std::vector<double> y, x, w;
  std::int32_t ierr = -999;

  Flash& run() {
    exports_test::VflashCall c;
    c.stream = kStream;
    c.type = type;
    c.t = t;
    c.p = p;
    c.vfrac = vfrac;
    c.h = h;
    c.s = s;
    c.z = kFeed;
    c.ncomp = kComponents;
    c.run();
    const std::array<double, 11> r = c.results();
    std::copy(r.begin(), r.end(), scalars);
    y = c.y;
    x = c.x;
    w = c.w;
    ierr = c.ierr;
    return *this;
  }
  bool cleared() const {
    for (double v : scalars) {
      if (v != 0.0) return false;
    }
    for (const auto* a : {&y, &x, &w}) {
      for (double v : *a) {
        if (v != 0.0) return false;
      }
    }
    return true;
  }
};

// Every flash weighs its phases by their enthalpies, so every type fails (-101) with every
// output 0.0, twice over; the process lives on, and the problem answers data requests
// afterwards.
TEST_F(MissingEnthalpySets, VflashReturnsItsStatusInsteadOfEndingTheProcess) {
  for (const std::int32_t type : {1, 2, 3, 6, 8}) {
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE("type " + std::to_string(type) + ", pass " + std::to_string(pass));
      Flash f;
      f.type = type;
      f.run();
      EXPECT_EQ(f.ierr, -101);
      EXPECT_TRUE(f.cleared());
    }
  }
  // The stream's stored state is still served; its enthalpy, which the set cannot form, is
  // the missing value with the warning status or a finite answer.
  for (const std::string attr : {"Temperature", "TotalMolarEnthalpy", "VapMolarEnthalpy"}) {
    SCOPED_TRACE(attr);
    std::int32_t count = 1, unitSet = 4, unitClass = 0, ierr = -9;
    float v = -9.0f;
    PADATR("STREAM", 6, attr.data(), static_cast<std::int32_t>(attr.size()), kStream.data(),
           static_cast<std::int32_t>(kStream.size()), &v, &count, &unitSet, &unitClass, &ierr);
    EXPECT_TRUE(std::isfinite(v));
    if (attr == "Temperature") {
      EXPECT_EQ(ierr, 0);
      EXPECT_NEAR(v, 300.0f, 1e-3f);
    } else {
      EXPECT_TRUE(ierr == 0 || (ierr == -1 && v == 0.0f)) << ierr << " " << v;
    }
  }
}

// VPROPS for each phase: its flash fails (-401) and the nine words stay cleared.
TEST_F(MissingEnthalpySets, VpropsReturnsItsStatusInsteadOfEndingTheProcess) {
  for (const std::int32_t phase : {1, 2}) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    const std::int32_t debug = 0, ncomp = kComponents, nprop = 9;
    const double t = 300.0, p = 5000.0 * 1000.0;
    std::vector<double> z = kFeed;
    std::array<double, 9> props;
    props.fill(-9.0);
    std::int32_t ierr = -999;
    VPROPS(&debug, kStream.data(), static_cast<std::int32_t>(kStream.size()), &t, &p, z.data(),
           &phase, &ncomp, &nprop, props.data(), &ierr);
    EXPECT_EQ(ierr, -401);
    for (double v : props) EXPECT_EQ(v, 0.0);
  }
}

// UFLSH of the stream's own state (after a type-8 VFLASH made the plant's method set current
// and stored its entropy) for the types that need an enthalpy or entropy: status 1 with every
// word of the three vectors 0.0.
TEST_F(MissingEnthalpySets, UflshReturnsItsStatusInsteadOfEndingTheProcess) {
  Flash entropy;
  entropy.type = 8;
  entropy.run();
  for (const std::int32_t type : {1, 2, 3, 6, 8}) {
    SCOPED_TRACE("type " + std::to_string(type));
    std::vector<float> feed(10 + kComponents, 0.0f);
    feed[0] = 100.0f;
    // 300 K in F and 5000 kPa in psia (6.894757 kPa, NIST SP 811 Appendix B).
    feed[1] = static_cast<float>(300.0 * 1.8 - 459.67);
    feed[2] = static_cast<float>(5000.0 / 6.894757293168361);
    feed[3] = -1.0e6f;
    for (std::size_t i = 0; i < kFeed.size(); ++i)
      feed[10 + i] = 100.0f * static_cast<float>(kFeed[i]);
    std::vector<float> vap(feed.size(), -9.0f), liq(feed.size(), -9.0f), wat(feed.size(), -9.0f);
    std::vector<float> k(kComponents, -9.0f);
    std::int32_t ierr = -999;
    UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &ierr);
    EXPECT_EQ(ierr, 1);
    for (const auto* v : {&vap, &liq, &wat}) {
      for (float word : *v) EXPECT_EQ(word, 0.0f);
    }
  }
}

// The natural-gas plant whose Peng-Robinson set starts its flashes from Raoult's law, which
// needs the vapour pressures the plant does not hold, while its SRK set keeps Wilson's
// estimate: a flash in the first set fails with its status (after which the second still
// flashes), a flash in the second succeeds.
TEST(RaoultStartWithoutVapourPressures, FlashFailsInThatSetOnly) {
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.methodSets.at(0).options[0] = 0;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "gasplant"), 0);
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, status = -1;
  PAMISC(&ncomp, &nstrm, &nunit, &status);
  ASSERT_EQ(status, 0);
  const struct {
    std::string stream;
    std::int32_t ierr;
  } rows[] = {{"FEED", -101}, {"SRK-FEED", 0}, {"FEED", -101}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stream);
    exports_test::VflashCall c;
    c.stream = row.stream;
    c.t = 300.0;
    c.p = 5000.0 * 1000.0;
    c.vfrac = 0.5;
    c.z = fixtures::kGasPlantFeed;
    c.ncomp = ncomp;
    c.run();
    const double t = c.t;
    const std::array<double, 11> o = c.results();
    const std::vector<double>& y = c.y;
    const std::int32_t ierr = c.ierr;
    EXPECT_EQ(ierr, row.ierr);
    if (ierr != 0) {
      for (double value : o) EXPECT_EQ(value, 0.0);
      for (double value : y) EXPECT_EQ(value, 0.0);
    } else {
      EXPECT_NEAR(o[0], t, 1e-3);  // the stream vector holds single precision
      EXPECT_GT(o[8], 0.0);
    }
  }
  PACLOS();
}

}  // namespace
