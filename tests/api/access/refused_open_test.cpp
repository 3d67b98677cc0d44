// After a refused PAOPEN nothing of the problem open before answers: every call, through the
// exports as a host makes it, returns its "no problem is open" status and leaves its outputs
// without a value of that problem, whether the open found a file missing or the database
// damaged; and the same process then opens a whole problem and is answered again.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "api/flash/exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

// What every call a host makes answers, through the exports, on the problem open now.
struct Answers {
  std::int32_t pamisc = -9, ncomp = -9, nstrm = -9, nunit = -9;
  std::int32_t solved = -9, dbNstrm = -9, dbNcomp = -9, dbNunit = -9;
  std::int32_t padatc = -9, padati = -9, padatr = -9, pauom1 = -9;
  std::string componentId;
  std::int32_t unitCount = -9;
  float temperature = -9.0F;
  std::string label;
  exports_test::VflashCall flash;
  std::int32_t vprops = -9;
  std::array<double, 9> props{};
  std::int32_t uflsh = -9;
  std::vector<float> vapour;  // UFLSH's vapour vector
};

Answers askEverything() {
  Answers a;
  PAMISC(&a.ncomp, &a.nstrm, &a.nunit, &a.pamisc);
  DBMISC(&a.solved, &a.dbNstrm, &a.dbNcomp, &a.dbNunit);
  std::string ids(16 * 4, '#');
  std::int32_t elen = -9, count = -9;
  PADATC("COMPS", 5, "IDS", 3, "", 0, ids.data(), 16, &elen, &count, &a.padatc);
  a.componentId = ids.substr(0, 16);
  std::array<std::int32_t, 4> counts{-9, -9, -9, -9};
  PADATI("UNIT", 4, "UnitSolutionFlags", 17, "", 0, counts.data(), &count, &a.padati);
  a.unitCount = counts[0];
  std::array<float, 4> reals{-9.0F, -9.0F, -9.0F, -9.0F};
  std::int32_t set = 1, unitClass = -9;
  PADATR("STREAM", 6, "Temperature", 11, "FEED", 4, reals.data(), &count, &set, &unitClass,
         &a.padatr);
  a.temperature = reals[0];
  const std::int32_t code = 1, labelSet = 1;
  std::string label(30, '#');
  PAUOM1(&code, &labelSet, &a.pauom1, label.data(), 30);
  a.label = label;

  a.flash = exports_test::vflash(1, 250.0, 3000.0, {0.7, 0.3});

  const std::string stream = "FEED";
  double t = 250.0, p = 3000.0 * 1000.0;
  std::vector<double> z{0.7, 0.3};
  const std::int32_t debug = 0, phase = 1, ncomp = 2, nprop = 9;
  a.props.fill(-9.0);
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, z.data(), &phase,
         &ncomp, &nprop, a.props.data(), &a.vprops);

  // A stream vector of one unit of the feed at -10 F and 435 psia (near 250 K, 3000 kPa).
  const exports_test::VectorFlash vector =
      exports_test::vectorFlash({0.7, 0.3}, -10.0F, 435.0F, 1);
  a.uflsh = vector.status;
  a.vapour.assign(vector.vap.begin(), vector.vap.end());
  return a;
}

class RefusedOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"whole", "refused"}) {
      fixtures::ProblemDescription d = exports_test::threePhaseProblem(
          name, fluid_systems::methaneEthane().componentNames(), fluid_systems::methaneEthane().kij,
          250.0, 3000.0, {0.7, 0.3});
      fixtures::UnitSpec unit;
      unit.identifier = "COL-1";
      unit.type = 110001;
      unit.status = 2;
      unit.record = fixtures::unitRecord({1, 2, 3});
      d.flowsheet.units = {unit};
      fixtures::buildProblem(dir.path(), d);
    }
  }
  ~RefusedOpen() override { PACLOS(); }

  std::string file(const std::string& name) const { return dir.file(name).string(); }

  testing_support::TempDir dir;
};

// Each way an open is refused, after a session of every call on another problem.
TEST_F(RefusedOpen, NoCallAnswersFromTheProblemOpenBefore) {
  // Word K (1-based, 4 bytes least significant first) of FILE set to VALUE.
  const auto setWord = [](const std::string& path, std::size_t k, std::int32_t value) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(4 * (k - 1)));
    for (std::size_t b = 0; b < 4; ++b) {
      f.put(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * b)) & 0xFF));
    }
  };
  struct Case {
    const char* what;
    std::function<void()> spoil;  // the refused problem's files
  };
  const std::vector<Case> cases{
      {"a file missing", [&] { std::filesystem::remove(file("refused.zn3")); }},
      {"the header naming another program", [&] { setWord(file("refused.zn1"), 31, 0x41424344); }},
      {"the header counting 99 files", [&] { setWord(file("refused.zn1"), 2, 99); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    ASSERT_EQ(exports_test::openThroughExport(dir, "whole"), 0);
    const Answers open = askEverything();
    // Every call answered on the whole problem, so that a value left from it would show.
    ASSERT_EQ(open.pamisc, 0);
    ASSERT_EQ(open.padatc + open.padati + open.padatr + open.pauom1, 0);
    ASSERT_EQ(open.componentId.substr(0, 7), "METHANE");
    ASSERT_EQ(open.temperature, 250.0F);
    ASSERT_EQ(open.flash.ierr, 0);
    // (The fixture's set has no transport methods: -13, the other properties evaluated.)
    ASSERT_EQ(open.vprops, -13);
    ASSERT_GT(open.props[6], 0.5);  // Z
    ASSERT_EQ(open.uflsh, 0);

    ASSERT_EQ(exports_test::openThroughExport(dir, "refused"), 1);
    const Answers refused = askEverything();
    EXPECT_EQ(refused.pamisc, 1);
    EXPECT_EQ(refused.ncomp + refused.nstrm + refused.nunit, 0);
    EXPECT_EQ(refused.solved + refused.dbNstrm + refused.dbNcomp + refused.dbNunit, 0);
    EXPECT_EQ(refused.padatc, 1);
    EXPECT_EQ(refused.componentId, std::string(16, '#'));
    EXPECT_EQ(refused.padati, 1);
    EXPECT_EQ(refused.unitCount, -9);
    EXPECT_EQ(refused.padatr, 1);
    EXPECT_EQ(refused.temperature, -9.0F);
    EXPECT_EQ(refused.pauom1, 1);
    EXPECT_EQ(refused.label, std::string(30, ' '));
    EXPECT_EQ(refused.flash.ierr, -2);
    for (const double v : refused.flash.results()) EXPECT_TRUE(v == -9.0 || v == 0.0) << v;
    EXPECT_EQ(refused.vprops, -3);
    for (const double v : refused.props) EXPECT_TRUE(v == -9.0 || v == 0.0) << v;
    EXPECT_EQ(refused.uflsh, 4);
    for (const float v : refused.vapour) EXPECT_EQ(v, 0.0F);

    // The refused problem's files rebuilt whole, the same process opens it.
    fixtures::ProblemDescription d = exports_test::threePhaseProblem(
        "refused", fluid_systems::methaneEthane().componentNames(),
        fluid_systems::methaneEthane().kij, 250.0, 3000.0, {0.7, 0.3});
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "refused"), 0);
    EXPECT_EQ(askEverything().flash.ierr, 0);
    PACLOS();
  }
}

}  // namespace
