// Two method sets of one problem through VFLASH, their streams' flashes alternated: the same
// Peng-Robinson equation, one set without a liquid-liquid code (stream FEED) and one with it
// (stream FEED-LL). Every answer of either set is bit for bit the answer of the same call in a
// problem opened afresh that flashes that set's stream alone, whichever set's flash ran before
// it; on the default route (switch 41 = 0) and on those that test stability (41 = 2, compare
// mode 3 and the positive flash 1000). The first states are those where a host met a verdict of the
// set without the code that followed the set with it: methane / carbon dioxide / hydrogen sulphide
// at 200 K, whose feed splits into two liquids, answered as one liquid under status 0 after a flash
// of the other set and refused otherwise; and at 210 K, one stable liquid, refused after a flash of
// the other set. Those two are also judged by the tests' own long-double tangent-plane minimisation
// (support/phase_judge.hpp).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

using mixture_maps::MapState;
using mixture_maps::MapSystem;

const char* const kPlain = "FEED";       // the set without a liquid-liquid code
const char* const kLiquids = "FEED-LL";  // the set with one

// Methane / carbon dioxide / hydrogen sulphide (pair coefficients 0.1, 0.083, 0.1): the two
// states hosts met first, then a map around the region where the two sets' verdicts differ.
MapSystem setOrderStates() {
  MapSystem s = mixture_maps::mapSystem(
      fluid_systems::acidGas(),
      {{200.0, 6000.0, {0.5508, 0.0567, 0.3925}}, {210.0, 6000.0, {0.2137, 0.7270, 0.0593}}});
  for (const double t : {170.0, 190.0, 200.0, 210.0, 220.0}) {
    for (const double p : {2000.0, 4000.0, 6000.0, 8000.0}) {
      for (const std::vector<double>& z : mixture_maps::ternaryGrid(6)) {
        s.states.push_back({t, p, z});
      }
    }
  }
  return s;
}

// The problem of S's components with two method sets of its equation, set 1 without the
// liquid-liquid code and set 2 with it, a stream of each, and switch 41 = SWITCH41.
fixtures::ProblemDescription twoSetProblem(const MapSystem& s, std::int32_t switch41) {
  fixtures::ProblemDescription d;
  d.name = "twosets";
  d.components = s.components;
  fixtures::MethodSetSpec liquids = exports_test::threePhaseSet(s.kij);
  fixtures::MethodSetSpec plain = liquids;
  plain.name = "PR-VLE";
  plain.codes[1] = services::IMISS;
  plain.slotBlock[1] = 0;
  d.methodSets = {plain, liquids};
  std::vector<std::vector<double>> enthalpies;
  for (std::size_t i = 0; i < d.components.size(); ++i) {
    enthalpies.push_back({0.0, 30.0 + 10.0 * static_cast<double>(i), 0.01});
  }
  constexpr std::int32_t kIdealGasEnthalpyType = 110;
  d.correlationSets = {correlation_testing::polynomialSetBlock(kIdealGasEnthalpyType, enthalpies)};
  const MapState& st = s.states.front();
  for (const std::int32_t set : {1, 2}) {
    fixtures::StreamSpec feed = exports_test::feedStream(st.t, st.p, st.z);
    feed.name = set == 1 ? kPlain : kLiquids;
    feed.integerWords = {{20, set}};  // the stream's method set
    d.streams.push_back(feed);
  }
  d.gdp[140] = switch41;
  return d;
}

std::string callSummary(const exports_test::VflashCall& a) {
  std::ostringstream o;
  o.precision(17);
  o << "status " << a.ierr << ", V " << a.fv << ", L " << a.fl << ", W " << a.fw;
  return o.str();
}

class MethodSetOrder : public ::testing::TestWithParam<std::int32_t> {
 protected:
  void open(const MapSystem& s) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), twoSetProblem(s, GetParam()));
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "twosets"), 0);
  }
  void TearDown() override { PACLOS(); }

  // Every state of S flashed on STREAM's set alone, in a problem opened afresh.
  std::vector<exports_test::VflashCall> alone(const MapSystem& s, const char* stream) {
    open(s);
    std::vector<exports_test::VflashCall> out;
    for (const MapState& st : s.states)
      out.push_back(exports_test::vflash(1, st.t, st.p, st.z, stream));
    return out;
  }

  testing_support::StopThrows stop_;
  std::unique_ptr<testing_support::TempDir> dir_;
};

// Each state flashed on both sets in turn (the set without the code first, then the other way
// round, in a problem opened afresh each time): every answer is its set's answer alone.
TEST_P(MethodSetOrder, EachSetAnswersAsIfAlone) {
  const MapSystem s = setOrderStates();
  const std::array<const char*, 2> streams{kPlain, kLiquids};
  const std::array<std::vector<exports_test::VflashCall>, 2> reference{alone(s, kPlain),
                                                                       alone(s, kLiquids)};
  for (const std::size_t first : {0U, 1U}) {
    open(s);
    int moved = 0;
    for (std::size_t k = 0; k < s.states.size(); ++k) {
      const MapState& st = s.states[k];
      for (const std::size_t set : {first, 1 - first}) {
        const exports_test::VflashCall a = exports_test::vflash(1, st.t, st.p, st.z, streams[set]);
        const exports_test::VflashCall& r = reference[set][k];
        if (exports_test::answeredAlike(a, r)) continue;
        if (++moved > 10) continue;  // the first few are enough to show the fault
        ADD_FAILURE() << streams[set] << " after " << streams[1 - set] << "'s flashes, " << st.t
                      << " K, " << st.p << " kPa, z " << st.z[0] << " " << st.z[1] << " " << st.z[2]
                      << ": " << callSummary(a) << "; alone: " << callSummary(r);
      }
    }
    EXPECT_EQ(moved, 0) << "answers that depend on the other set's flashes (" << streams[first]
                        << " first)";
  }
}

// The first two states, alternated, and judged: at 200 K the feed splits into two liquids,
// which the set with the code returns and the set without it refuses (-110, a second liquid it
// cannot represent); at 210 K the feed is one stable liquid, which both sets return. On the
// routes that test stability (the default route tests none by design: it is held to the order
// alone).
class MethodSetOrderJudged : public MethodSetOrder {};

TEST_P(MethodSetOrderJudged, HostStatesJudged) {
  const MapSystem s = setOrderStates();
  open(s);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < 2; ++k) {
      const MapState& st = s.states[k];
      SCOPED_TRACE(std::to_string(st.t) + " K, pass " + std::to_string(pass));
      for (const char* stream : {kLiquids, kPlain}) {
        SCOPED_TRACE(stream);
        const exports_test::VflashCall a = exports_test::vflash(1, st.t, st.p, st.z, stream);
        mixture_maps::MapAnswer m;
        m.flashed = st;
        m.ierr = a.ierr;
        if (a.fv > 0.0) m.phases.push_back({a.fv, {a.y.begin(), a.y.end()}});
        if (a.fl > 0.0) m.phases.push_back({a.fl, {a.x.begin(), a.x.end()}});
        if (a.fw > 0.0) m.phases.push_back({a.fw, {a.w.begin(), a.w.end()}});
        const bool splits = k == 0;
        if (splits && stream == kPlain) {
          EXPECT_EQ(a.ierr, -110) << callSummary(a);
          continue;
        }
        ASSERT_EQ(a.ierr, 0) << callSummary(a);
        const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, m);
        EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
            << v.faults(1e-6L) << phase_judge::describe(m.phases);
        EXPECT_EQ(v.phases, splits ? 2U : 1U) << phase_judge::describe(m.phases);
      }
    }
  }
}

std::string switchName(const ::testing::TestParamInfo<std::int32_t>& i) {
  return "Switch41_" + std::to_string(i.param);
}
INSTANTIATE_TEST_SUITE_P(Switch41, MethodSetOrder, ::testing::Values(0, 2, 3, 1000), switchName);
INSTANTIATE_TEST_SUITE_P(Switch41, MethodSetOrderJudged, ::testing::Values(2, 3, 1000), switchName);

// The Reid vapour pressure of stream ID (the flash of the process stream, method 3), kPa, as a
// host reads it.
float reidPressure(const std::string& id) {
  std::vector<float> v(8, -7.0F);
  std::int32_t count = 0, iunset = 1, iucls = 0, ierr = -1;
  const std::string cls = "STREAM", attr = "ReidVapPres";
  PADATR(cls.data(), static_cast<std::int32_t>(cls.size()), attr.data(),
         static_cast<std::int32_t>(attr.size()), id.data(), static_cast<std::int32_t>(id.size()),
         v.data(), &count, &iunset, &iucls, &ierr);
  EXPECT_EQ(ierr, 0) << id;
  return v[0];
}

// A hexane-rich liquid (methane, hydrogen sulphide and n-hexane) in each set, its Reid vapour
// pressure asked after a flash of the other set's stream at 190 K and 4053 kPa, where the set
// with the liquid-liquid code splits methane and hydrogen sulphide into two liquids: the
// pressure is the one of a problem opened afresh. (It was 465 kPa in place of 168 kPa for the
// set without the code on switch 41 = 2: the apparatus flashes read that split as their own.)
TEST(MethodSetOrderReid, ReidPressureAsIfAlone) {
  testing_support::StopThrows stop;
  const MapSystem s{
      "CH4/H2S/nC6",
      {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("HYDROGEN SULFIDE"),
       fixtures::publishedComponent("N-HEXANE")},
      {0.083, 0.0, 0.0},
      {{300.0, 500.0, {0.02, 0.03, 0.95}}}};
  constexpr std::int32_t kProcessStreamFlash = 3;
  for (const std::int32_t switch41 : {0, 2}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(switch41));
    fixtures::ProblemDescription d = twoSetProblem(s, switch41);
    d.gclIntegers[17] = kProcessStreamFlash;
    d.gclReals[1] = 310.928;  // K, the true vapour pressure's temperature (100 F)
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    const auto open = [&dir] {
      PACLOS();
      ASSERT_EQ(exports_test::openThroughExport(dir, "twosets"), 0);
      std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -1;
      PAMISC(&ncomp, &nstrm, &nunit, &ierr);
      ASSERT_EQ(ierr, 0);
    };
    for (const std::size_t set : {0U, 1U}) {
      const std::array<std::string, 2> ids{kPlain, kLiquids};
      open();
      const float alone = reidPressure(ids[set]);
      open();
      exports_test::vflash(1, 190.0, 4053.0, {0.5, 0.5, 0.0}, ids[1 - set]);
      const float after = reidPressure(ids[set]);
      EXPECT_EQ(std::memcmp(&after, &alone, sizeof after), 0)
          << ids[set] << " after a flash of " << ids[1 - set] << ": " << after << " kPa, alone "
          << alone << " kPa";
    }
    PACLOS();
  }
}

}  // namespace
