// What each verdict of the answer check makes of a VFLASH call, on every route the diagnostic
// switches select. The check's own judges are replaced (ScopedAnswerJudges) by one that gives
// a fixed verdict, so that each verdict reaches the router whatever the state: a verdict the
// real check seldom gives (a fault, a refutation where no other flash answers) must still
// reach the caller as the failure it is. The states are plain: methane / n-hexane split into a
// vapour and a liquid, and the same beside free water in a set that decants it.
//   Stable, Untested  the answer stands (status 0) on every route;
//   Fault, Unstable   no checked route answers (-101, or -110 where the refuting trial is a
//                     liquid beside a liquid of a set without liquid-liquid K-values); the
//                     default route checks nothing and answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash_support.hpp"
#include "services/run_options.hpp"
#include "support/test_support.hpp"

namespace {

constexpr double kVerdictT = 300.0, kVerdictP = 5000.0;  // K, kPa

// Methane / n-hexane / water in a Peng-Robinson set; stream FEED in the plain set, WET in
// the same set decanting water.
fixtures::ProblemDescription verdictProblem() {
  fixtures::ProblemDescription d;
  d.name = "verdicts";
  d.components = flash_test::components({"METHANE", "N-HEXANE", "WATER"});
  d.methodSets = {flash_test::pengRobinsonSet("PR"), flash_test::pengRobinsonSet("PR-FW", 3)};
  for (auto& set : d.methodSets) set.options[9] = set.options[10] = 3;
  d.correlationSets = {flash_test::idealGasStandIns(3)};
  for (const std::int32_t n : {1, 2}) {
    fixtures::StreamSpec feed;
    feed.name = n == 1 ? "FEED" : "WET";
    feed.integerWords = {{20, n}};  // the stream's method set
    feed.temperature = kVerdictT;
    feed.pressure = kVerdictP;
    feed.rate = 1.0;
    feed.composition = {0.5, 0.5, 0.0};
    d.streams.push_back(feed);
  }
  return d;
}

// The fixed verdict the replaced judges give, and for a refutation its trial (methane and
// n-hexane fractions).
multiphase::AnswerVerdict givenVerdict = multiphase::AnswerVerdict::Stable;
double givenTrial[2] = {0.0, 0.0};

multiphase::AnswerCheck fixedVerdict() {
  multiphase::AnswerCheck c;
  c.verdict = givenVerdict;
  if (c.verdict == multiphase::AnswerVerdict::Unstable) {
    c.tm = -1.0e-3;
    c.trial[0] = givenTrial[0];
    c.trial[1] = givenTrial[1];
  }
  return c;
}

multiphase::AnswerCheck fixedPhaseVerdict(std::int32_t, double, double,
                                          std::span<const multiphase::AnswerPhase>,
                                          const multiphase::AnswerBasis&) {
  return fixedVerdict();
}

multiphase::AnswerCheck fixedFreeWaterVerdict(const flash::IsothermalFlash&) {
  return fixedVerdict();
}

std::int32_t flashStream(const char* stream, const std::vector<double>& z) {
  api_flash::FlashRequest in;
  in.tempin = kVerdictT;
  in.presin = kVerdictP * 1000.0;
  in.iftype = 1;
  in.ncomp = 3;
  std::vector<double> comp = z;
  std::vector<double> v(3), l(3), w(3);
  api_flash::FlashResults r;
  r.compV = v;
  r.compL = l;
  r.compW = w;
  std::int32_t ierr = 99;
  api_flash::VFLASH(0, stream, in, comp, r, ierr);
  return ierr;
}

struct VerdictRoute {
  const char* name;
  std::int32_t switch41, switch45;
};

TEST(CheckVerdicts, EachVerdictReachesTheCallerOnEveryRoute) {
  using multiphase::AnswerVerdict;
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  flash_test::OpenProblem problem(dir, verdictProblem());
  multiphase::installSlots();
  const multiphase::ScopedAnswerJudges fixed({&fixedPhaseVerdict, &fixedFreeWaterVerdict});
  const std::vector<VerdictRoute> routes{
      {"41=0", 0, 0}, {"41=2", 2, 0}, {"41=3", 3, 0}, {"41=-1", -1, 0}, {"41=1000", 1000, 0},
      {"45=1", 0, 1}};
  struct Feed {
    const char* stream;
    std::vector<double> z;
  };
  const std::vector<Feed> feeds{{"FEED", {0.5, 0.5, 0.0}}, {"WET", {0.4, 0.3, 0.3}}};
  // The status on a checked route of the plain feed and of the wet one; the default route
  // answers every case (status 0).
  struct Case {
    const char* label;
    AnswerVerdict verdict;
    double trialMethane;
    std::int32_t dry, wet;
  };
  const std::vector<Case> cases{
      {"stable", AnswerVerdict::Stable, 0.0, 0, 0},
      {"untested", AnswerVerdict::Untested, 0.0, 0, 0},
      {"fault", AnswerVerdict::Fault, 0.0, -101, -101},
      // A vapour trial: no split of the feed from it stands (every check refutes it), nor the
      // Gibbs flash's answer.
      {"refuted by a vapour", AnswerVerdict::Unstable, 0.99, -101, -101},
      // A liquid trial beside the answer's liquid: a second liquid the set cannot represent.
      // A free-water answer is never split again from a trial: refused, then the free-water
      // flash, refuted too.
      {"refuted by a liquid", AnswerVerdict::Unstable, 0.5, -110, -101}};
  for (const Case& c : cases) {
    givenVerdict = c.verdict;
    givenTrial[0] = c.trialMethane;
    givenTrial[1] = 1.0 - c.trialMethane;
    for (const Feed& feed : feeds) {
      for (const VerdictRoute& route : routes) {
        SCOPED_TRACE(std::string(c.label) + ", " + feed.stream + ", " + route.name);
        flash_test::setSwitch(41, route.switch41);
        flash_test::setSwitch(45, route.switch45);
        const bool checked = route.switch41 != 0 || route.switch45 != 0;
        const bool wet = feed.z[2] > 0.0;
        EXPECT_EQ(flashStream(feed.stream, feed.z), !checked ? 0 : wet ? c.wet : c.dry);
      }
    }
  }
  givenVerdict = AnswerVerdict::Stable;
}

}  // namespace
