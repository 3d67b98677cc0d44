// The flash work area: the problem open sizes every part for the new problem's stream
// components and lets the former problem's values go; a flash of the open problem then works
// in the vectors the open made.
#include "flash/work_area.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace {

using flash::FlashWorkArea;

// A part's vector, the length the open gives it for N components, and the value each of its
// elements starts from.
struct PartVector {
  std::string label;
  std::vector<double>* v;
  std::size_t length;
  double start;
};

std::vector<PartVector> partVectors(FlashWorkArea& w, std::size_t n) {
  std::vector<PartVector> out;
  const auto add = [&](const std::string& label, std::vector<double>& v, double start = 0.0,
                       std::size_t length = 0) {
    out.push_back({label, &v, length == 0 ? n : length, start});
  };
  add("stream.z", w.stream.z);
  add("stream.k", w.stream.k);
  for (std::size_t k = 0; k < w.stream.work.size(); ++k) {
    add("stream.work" + std::to_string(k), w.stream.work[k]);
  }
  add("criticals.temperatures", w.criticals.temperatures);
  add("criticals.acentricFactors", w.criticals.acentricFactors);
  add("substitution.zx", w.substitution.zx);
  add("substitution.kpos", w.substitution.kpos);
  add("pureFit.slopes", w.pureFit.slopes);
  add("newton.z", w.newton.z);
  add("newton.d", w.newton.d, 0.0, n * n);
  add("newton.j", w.newton.j, 0.0, n * (n + 1));
  add("liquidSplit.dcoef", w.liquidSplit.dcoef, 1.0);
  add("liquidSplit.gl2", w.liquidSplit.gl2, 1.0);
  add("liquidSplit.work1", w.liquidSplit.work1);
  add("splitFeed", w.splitFeed);
  add("splitStart.xl2", w.splitStart.xl2);
  add("totals.s", w.totals.s);
  add("threePhase.feed", w.threePhase.feed);
  add("threePhase.saved", w.threePhase.saved);
  add("freeWater.zsave", w.freeWater.zsave);
  return out;
}

std::size_t streamComponents() {
  return static_cast<std::size_t>(problem::COHDR(problem::cohdr::kStreamComponents));
}

class WorkAreaTest : public flash_test::ConstantKTest {};

// Values a flash of one problem left in the area (and a part grown past the problem's size)
// do not reach the next problem: its open starts every part again at that problem's size.
TEST_F(WorkAreaTest, OpenSizesEveryPartForTheProblemAndLetsTheFormerGo) {
  openTernary("first");
  const std::size_t n1 = streamComponents();
  ASSERT_GE(n1, 3u);
  FlashWorkArea& w = flash::workArea();
  for (PartVector& p : partVectors(w, n1)) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(p.v->size(), p.length);
    for (double e : *p.v) EXPECT_EQ(e, p.start);
    p.v->assign(p.length + 4, 7.0);
  }
  w.stream.present.assign(n1 + 4, 0);
  w.liquidSplit.flags.assign(n1 + 4, 0);
  w.splitStart.kept = true;

  problem_.reset();
  openProblem("second", flash_test::kNaturalGas, {flash_test::pengRobinsonSet("DRY")});
  const std::size_t n2 = streamComponents();
  ASSERT_GE(n2, flash_test::kNaturalGas.size());
  for (const PartVector& p : partVectors(w, n2)) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(p.v->size(), p.length);
    for (double e : *p.v) EXPECT_EQ(e, p.start);
  }
  EXPECT_EQ(w.stream.present, std::vector<std::int32_t>(n2, 1));
  EXPECT_EQ(w.liquidSplit.flags, std::vector<std::int32_t>(n2, 1));
  EXPECT_FALSE(w.splitStart.kept);
}

// A component header whose stream-component word is damaged (negative, or far beyond any
// problem the library reads) leaves the area empty at the open's reset instead of taking
// memory for it; a sound word sizes it again.
TEST_F(WorkAreaTest, ADamagedComponentCountSizesNothing) {
  openTernary("damaged");
  const std::int32_t sound = problem::COHDR(problem::cohdr::kStreamComponents);
  FlashWorkArea& w = flash::workArea();
  for (const std::int32_t damaged :
       {-5, 301, 1'649'267'441, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(damaged);
    problem::COHDR(problem::cohdr::kStreamComponents) = damaged;
    services::resetKeptValues();
    EXPECT_TRUE(w.stream.z.empty());
    EXPECT_TRUE(w.newton.d.empty());
    EXPECT_TRUE(w.threePhase.feed.empty());
  }
  problem::COHDR(problem::cohdr::kStreamComponents) = sound;
  services::resetKeptValues();
  EXPECT_EQ(w.stream.z.size(), static_cast<std::size_t>(sound));
}

// The open made the vectors a flash of the problem needs: the successive-substitution and
// Newton flashes of the ternary move none of them.
TEST_F(WorkAreaTest, FlashesOfTheOpenProblemWorkInTheVectorsTheOpenMade) {
  openTernary("flashes");
  FlashWorkArea& w = flash::workArea();
  const std::vector<const double*> before{w.substitution.zx.data(), w.substitution.kpos.data(),
                                          w.newton.z.data(), w.newton.d.data(), w.newton.j.data()};
  flash_test::kDouble.kvalues = {5.0, 1.2, 0.2};
  flash::FLSWKA(static_cast<std::int32_t>(flash::WorkMode::TwoPhase), 3);
  const auto view = [](std::size_t slot) {
    return storage::CORSTO.reals(flash::FLWKTB.slots(slot), 3);
  };
  const flash::TwoPhaseWork work{view(16), view(13), view(15), view(14)};
  flash_test::Flash n({0.5, 0.3, 0.2}, 300.0, 2000.0);
  flash::FLASHN(n.a, work, 1);
  EXPECT_EQ(n.a.IFFAIL, flash::kFlashSolved);
  flash_test::Flash c({0.5, 0.3, 0.2}, 300.0, 2000.0);
  std::int32_t kxopt = 1;
  flash::FLASHC(c.a, kxopt, work, {}, 1);
  const std::vector<const double*> after{w.substitution.zx.data(), w.substitution.kpos.data(),
                                         w.newton.z.data(), w.newton.d.data(), w.newton.j.data()};
  EXPECT_EQ(after, before);
}

}  // namespace
