/*
 * Exercises the core store through CMINIT, CMGET, CMFREE and the typed views of CORSTO: default
 * sizes, rounding and splitting, the search in the free tree, merging, further areas, refusals and
 * a long random mix. Each test starts its own store with CMINIT, since the store is global and
 * would otherwise carry over from the test before. After most changes checkCoreStore confirms that
 * tags and tree still agree, and its census gives the block and word counts to compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core_store_checker.hpp"
#include "platform/core_memory.hpp"
#include "services/services.hpp"
#include "storage/core_store.hpp"
#include "support/test_support.hpp"

namespace {

using storage::CMCTL;
using storage::CORSTO;
using storage_testing::checkCoreStore;
using storage_testing::CoreStoreCensus;

// The request counts the block's four tag words, and the result is the block's base, two below the
// index a typed get returns. With `soft` at 0 a get that cannot be served aborts; with 1 it
// returns 0.
std::int32_t get(std::int32_t n, std::int32_t soft = 0) {
  std::int32_t p = 0;
  storage::CMGET(n, soft, p);
  return p;
}

std::int32_t lengthOf(std::int32_t p) { return CORSTO[p + storage::block::kH2]; }

// An abort arrives as a RunStopped exception while `stop` lives. The core limit outlasts a test,
// so it is lifted afterwards even when the test ends early on a failed assertion.
class CoreStore : public ::testing::Test {
 protected:
  void SetUp() override { services::ERINIT(); }
  void TearDown() override { platform::setCoreLimit(0); }
  testing_support::StopThrows stop;
};

TEST_F(CoreStore, StartsAsOneFreeStaticBlock) {
  // Zeros select the default sizes checked below.
  storage::CMINIT(0, 0, 0);
  EXPECT_EQ(CORSTO.size, 250000);
  EXPECT_EQ(CMCTL.areaCount, 1);
  EXPECT_EQ(CMCTL.newAreaWords, 200000);
  EXPECT_EQ(CMCTL.extraWords, 15000);
  EXPECT_EQ(CORSTO[storage::kTreeHead + 6], 2);
  CoreStoreCensus census;
  EXPECT_EQ(checkCoreStore(&census), "");
  // Four words of the area are its end words and belong to no block.
  EXPECT_EQ(census.freeWords, 250000 - 4);

  storage::CMINIT(101, 5000, 300);
  EXPECT_EQ(CORSTO.size, 102) << "rounded up to even";
  EXPECT_EQ(CMCTL.newAreaWords, 5000);
  // The last two of the 102 words are end words, which leaves 100 as the last usable one.
  EXPECT_EQ(CMCTL.areaLastUsable(1), 100);
}

TEST_F(CoreStore, StaticSizeAboveTheArrayAborts) {
  EXPECT_THROW(storage::CMINIT(250002, 0, 0), platform::RunStopped);
  EXPECT_EQ(services::MSGTXT.lines(1).trimmed(),
            "*** ABORT ***  INSUFFICIENT STORAGE AVAILABLE FOR INITIALIZATION");
  EXPECT_EQ(services::ERITEM.items(1).trimmed(), "REQUEST 250002");
  EXPECT_EQ(services::ERITEM.items(2).trimmed(), "AVAIL 250000");
}

TEST_F(CoreStore, RequestsRoundUpToEvenAndAtLeastTenWords) {
  storage::CMINIT(0, 0, 0);
  for (const auto& [request, length] :
       std::vector<std::pair<int, int>>{{1, 10}, {10, 10}, {11, 12}, {12, 12}, {-4, 10}}) {
    const std::int32_t p = get(request);
    EXPECT_EQ(lengthOf(p), length) << request;
    std::int32_t checked = 0;
    storage::CMCHEK(p, checked);
    EXPECT_EQ(checked, length);
  }
  EXPECT_EQ(checkCoreStore(), "");
}

TEST_F(CoreStore, RestOfMoreThanTenWordsIsSplitOff) {
  struct Case {
    std::int32_t freeLength;
    std::int32_t request;
    std::int32_t allocated;
    std::int32_t restFree;
  };
  // A rest of exactly 10 words stays with the block, so a request of 10 from 20 gets all 20; from
  // 22 the rest is 12 and becomes a free block of its own.
  for (const Case& c : {Case{20, 10, 20, 0}, Case{22, 10, 10, 12}, Case{30, 20, 30, 0},
                        Case{32, 20, 20, 12}}) {
    SCOPED_TRACE(c.freeLength);
    // The 4 extra words are the area's end words, so the single free block has exactly
    // `freeLength` words.
    storage::CMINIT(c.freeLength + 4, 0, 0);
    const std::int32_t p = get(c.request);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(lengthOf(p), c.allocated);
    CoreStoreCensus census;
    EXPECT_EQ(checkCoreStore(&census), "");
    EXPECT_EQ(census.freeWords, c.restFree);
    EXPECT_EQ(CMCTL.areaCount, 1);
  }
}

// Free blocks of lengths 30, 16, 40 and 20 enter an empty tree in that order, each between
// allocated blocks so that none merges.
std::map<int, std::int32_t> freeTreeExample() {
  // 140 less 4 end words is 136, just what the seven gets take (30 + 10 + 16 + 10 + 40 + 10 + 20).
  // No rest is left over to enter the tree as a fifth free block.
  storage::CMINIT(140, 0, 0);
  std::map<int, std::int32_t> base;
  base[30] = get(30);
  get(10);
  base[16] = get(16);
  get(10);
  base[40] = get(40);
  get(10);
  base[20] = get(20);
  // The order of the frees decides the shape of the tree, so it is spelled out rather than taken
  // from the map, which would go by length.
  for (const int length : {30, 16, 40, 20}) storage::CMFREE(base[length]);
  return base;
}

TEST_F(CoreStore, SearchTakesTheFirstFitAlongTheWalk) {
  auto base = freeTreeExample();
  // Root 30 with 16 on its smaller side (20 on 16's larger side) and 40 on its larger side.
  const std::int32_t root = CORSTO[storage::kTreeHead + 6];
  EXPECT_EQ(root, base[30]);
  EXPECT_EQ(CORSTO[root + 5], base[16]);
  EXPECT_EQ(CORSTO[root + 6], base[40]);
  EXPECT_EQ(CORSTO[base[16] + 6], base[20]);
  EXPECT_EQ(checkCoreStore(), "");

  struct Case {
    std::int32_t request;
    int taken;
  };
  // A request of 18 gets the 30 although the 20 would be closer: the 20 hangs below the 16, which
  // is too short itself. A request of 14 does go on from the root to the 16.
  for (const Case& c : {Case{18, 30}, Case{14, 16}, Case{36, 40}, Case{20, 30}}) {
    SCOPED_TRACE(c.request);
    // Built anew for each case, because a get takes a node out of the tree and may put a rest
    // back.
    base = freeTreeExample();
    EXPECT_EQ(get(c.request), base[c.taken]);
    EXPECT_EQ(checkCoreStore(), "");
  }
}

TEST_F(CoreStore, FreeMergesWithBothNeighbours) {
  storage::CMINIT(0, 0, 0);
  const std::int32_t a = get(20);
  const std::int32_t b = get(30);
  const std::int32_t c = get(40);
  // Keeps c apart from the rest of the area, so that freeing c merges nothing yet.
  const std::int32_t guard = get(10);
  storage::CMFREE(a);
  storage::CMFREE(c);
  CoreStoreCensus census;
  ASSERT_EQ(checkCoreStore(&census), "");
  // These are a, c and the rest beyond the guard.
  EXPECT_EQ(census.freeBlocks, 3);
  storage::CMFREE(b);
  ASSERT_EQ(checkCoreStore(&census), "");
  EXPECT_EQ(census.freeBlocks, 2) << "a, b and c are one block beside the rest of the area";
  // 20 + 30 + 40 words, with the base of the lowest block.
  EXPECT_EQ(get(90), a) << "the merged block is taken whole";
  storage::CMFREE(guard);
  storage::CMFREE(a);
  ASSERT_EQ(checkCoreStore(&census), "");
  EXPECT_EQ(census.freeBlocks, 1);
  EXPECT_EQ(census.freeWords, 250000 - 4);
}

TEST_F(CoreStore, FreeingWhatIsNotAnAllocatedBlockAborts) {
  storage::CMINIT(0, 0, 0);
  const std::int32_t p = get(20);
  get(20);
  // The allocated block behind p keeps it from merging with the rest of the area, so its tags
  // still show its own base and length 20 at the second free.
  storage::CMFREE(p);
  EXPECT_THROW(storage::CMFREE(p), platform::RunStopped);
  EXPECT_EQ(services::MSGTXT.lines(1).trimmed(),
            "*** ABORT ***  BAD STARTING ADDRESS POINTER");
  EXPECT_EQ(services::ERITEM.items(1).trimmed(), "POINTER " + std::to_string(p));
  EXPECT_EQ(services::ERITEM.items(2).trimmed(), "H1 (0) " + std::to_string(p));
  EXPECT_EQ(services::ERITEM.items(3).trimmed(), "H2 (LEN) 20");

  services::ERINIT();
  // This is the base that belongs to an index already set to NOCORE by a typed free. No tags can
  // be read there, so the message items for them say MISSING.
  EXPECT_THROW(storage::CMFREE(services::NOCORE - 2), platform::RunStopped);
  for (std::size_t item = 2; item <= 5; ++item) {
    EXPECT_NE(services::ERITEM.items(item).view().find("MISSING"), std::string_view::npos)
        << item;
  }
  EXPECT_EQ(services::MSGTXT.lines(2).view().substr(15, 42),
            "SUBSYSTEM CM         FAILED IN CMCHEK     ");
  EXPECT_EQ(checkCoreStore(), "") << "a refused free changes nothing";
}

TEST_F(CoreStore, FurtherAreasForRequestsThatDoNotFit) {
  storage::CMINIT(1000, 2000, 300);
  const std::int32_t small = get(900);
  EXPECT_EQ(CMCTL.areaCount, 1);
  // The static area has 96 words left of its 996, so this needs a further area, which gets the set
  // size of 2000.
  const std::int32_t p = get(500);
  EXPECT_EQ(CMCTL.areaCount, 2);
  EXPECT_EQ(CMCTL.areaSize(2), 2000);
  EXPECT_GT(p, storage::kTreeHead) << "further areas lie above the static area";
  // 5000 plus the extra 300 is more than 2000, so the request sets the size of this area.
  const std::int32_t big = get(5000);
  EXPECT_EQ(CMCTL.areaCount, 3);
  EXPECT_EQ(CMCTL.areaSize(3), 5300) << "extra size plus the request";
  // Every word of every area can be written and read through its index.
  for (std::int32_t k = big + 3; k <= big + 5000 - 2; ++k) CORSTO[k] = k;
  EXPECT_EQ(CORSTO[big + 4000], big + 4000);
  EXPECT_EQ(checkCoreStore(), "");
  storage::CMFREE(big);
  storage::CMFREE(p);
  storage::CMFREE(small);
  EXPECT_EQ(checkCoreStore(), "");

  // A new run forgets the further areas and gives their memory back.
  const std::size_t committed = platform::coreCommitted();
  storage::CMINIT(0, 0, 0);
  EXPECT_EQ(CMCTL.areaCount, 1);
  EXPECT_LT(platform::coreCommitted(), committed);
  EXPECT_EQ(checkCoreStore(), "");
}

// The pages a run's further areas had may stay with the process for the next run, but that
// run finds nothing of the earlier one in them: its further areas read 0 beyond their tags.
TEST_F(CoreStore, ANewRunSeesNothingOfTheLastRunsAreas) {
  storage::CMINIT(1000, 2000, 300);
  get(900);
  const std::int32_t big = get(20000);
  ASSERT_EQ(CMCTL.areaCount, 2);
  // Leaves out the two tag words at each end of the block; overwriting them would damage the
  // store.
  for (std::int32_t k = big + 3; k <= big + 20000 - 2; ++k) CORSTO[k] = -7;

  storage::CMINIT(1000, 2000, 300);
  get(900);
  const std::int32_t again = get(20000);
  ASSERT_EQ(CMCTL.areaCount, 2);
  // Without the same place the count of stale words below would prove nothing.
  EXPECT_EQ(again, big) << "the new run's area lies where the last one's did";
  std::int32_t stale = 0;
  for (std::int32_t k = again + 3; k <= again + 20000 - 2; ++k) stale += CORSTO[k] == -7 ? 1 : 0;
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(checkCoreStore(), "");
}

TEST_F(CoreStore, SoftFailureLeavesTheStoreUnchanged) {
  storage::CMINIT(1000, 2000, 300);
  get(900);
  // With the limit at what is already committed, no further area can be had, and the static one
  // has just 96 words left.
  platform::setCoreLimit(platform::coreCommitted());
  EXPECT_EQ(get(1500, 1), 0);
  EXPECT_EQ(CMCTL.areaCount, 1);
  CoreStoreCensus census;
  EXPECT_EQ(checkCoreStore(&census), "");
  EXPECT_EQ(census.allocatedBlocks, 1);
  EXPECT_THROW(get(1500, 0), platform::RunStopped);
  EXPECT_EQ(services::MSGTXT.lines(1).trimmed(),
            "*** ABORT ***  INSUFFICIENT STORAGE AVAILABLE FOR GET");
  EXPECT_EQ(services::ERITEM.items(1).trimmed(), "REQUEST 1500");
  platform::setCoreLimit(0);

  // At most 100 areas: the static one and 99 further.
  storage::CMINIT(100, 100, 10);
  // Each area of 100 words has 96 usable ones, and after a get of 60 the remaining 36 cannot serve
  // another. So every get fills one area, and the hundredth uses up the last.
  for (int i = 0; i < 100; ++i) ASSERT_NE(get(60), 0) << i;
  EXPECT_EQ(CMCTL.areaCount, 100);
  EXPECT_EQ(get(60, 1), 0);
  EXPECT_EQ(CMCTL.areaCount, 100);
  EXPECT_EQ(checkCoreStore(), "");
}

TEST_F(CoreStore, ViewsShareTheWords) {
  storage::CMINIT(0, 0, 0);
  // Real k covers the words 2k - 1 and 2k. With base 2 the index is 2, and real 3 lies in words 5
  // and 6, right after the head tags.
  const std::int32_t d = storage::IPITOD(get(20) + 2);
  CORSTO.setReal(d + 1, 1.0);
  // The low half of the double comes first: 1.0 is 0x3FF00000 in the high word and 0 in the low
  // one.
  EXPECT_EQ(CORSTO[2 * (d + 1) - 1], 0);
  EXPECT_EQ(CORSTO[2 * (d + 1)], 0x3FF00000);
  CORSTO.setSingle(2 * (d + 2), -2.5f);
  EXPECT_EQ(CORSTO[2 * (d + 2)], static_cast<std::int32_t>(0xC0200000u));
  EXPECT_EQ(CORSTO.single(2 * (d + 2)), -2.5f);
  EXPECT_EQ(CORSTO.real(d + 1), 1.0);
  EXPECT_THROW(CORSTO[0], platform::RunStopped);
  EXPECT_THROW(CORSTO.words(-5, 3), platform::RunStopped);
  EXPECT_THROW(CORSTO.real(services::NOCORE), platform::RunStopped);
  EXPECT_EQ(services::MSGTXT.lines(1).trimmed(), "*** ABORT ***  CORE INDEX OUT OF RANGE");
}

// A real view shares the words of the reals it was made for, is checked against the
// committed words once when it is made, and never reaches past its own extent, not even
// into words the store has committed.
TEST_F(CoreStore, RealViewsStayInsideTheirReals) {
  storage::CMINIT(0, 0, 0);
  const std::int32_t d = storage::ICMGTR(6, 1);
  const storage::RealView view = CORSTO.reals(d + 1, 4);
  ASSERT_EQ(view.size(), 4u);
  view.set(0, 1.0);
  EXPECT_EQ(CORSTO[2 * (d + 1) - 1], 0);
  EXPECT_EQ(CORSTO[2 * (d + 1)], 0x3FF00000);
  CORSTO.setReal(d + 4, -3.5);
  EXPECT_EQ(view[3], -3.5);
  const std::vector<double> values = {2.0, 4.0, 8.0};
  // Three values into a view of four: the last element keeps its -3.5.
  view.assign(values);
  std::vector<double> back(4);
  view.copyTo(back);
  EXPECT_EQ(back, (std::vector<double>{2.0, 4.0, 8.0, -3.5}));
  EXPECT_TRUE(view.holdsExactly(values));
  EXPECT_FALSE(view.holdsExactly(std::vector<double>{2.0, 4.0, -8.0}));
  // Too many values to compare gives false, whereas too many to assign or copy stops the run.
  EXPECT_FALSE(view.holdsExactly(std::vector<double>(5, 0.0)));
  // Element 4 is W(d + 5), a committed word of the same block: still outside the view.
  EXPECT_THROW(view[4], platform::RunStopped);
  EXPECT_THROW(view.set(4, 0.0), platform::RunStopped);
  EXPECT_THROW(view.assign(std::vector<double>(5, 0.0)), platform::RunStopped);
  std::vector<double> tooLong(5);
  EXPECT_THROW(view.copyTo(tooLong), platform::RunStopped);
  // Still the 0 from the get's fill option, so the refused writes above changed nothing outside
  // the view.
  EXPECT_EQ(CORSTO.real(d + 5), 0.0);
  // Made outside the committed words, or with a negative count.
  const auto committed = static_cast<std::int32_t>(platform::coreCommitted());
  // The first real ends at the last committed word and the second would lie beyond it.
  EXPECT_THROW(CORSTO.reals(committed / 2, 2), platform::RunStopped);
  EXPECT_THROW(CORSTO.reals(0, 1), platform::RunStopped);
  EXPECT_THROW(CORSTO.reals(d + 1, -1), platform::RunStopped);
  EXPECT_EQ(CORSTO.reals(d + 1, 0).size(), 0u);
  EXPECT_EQ(services::MSGTXT.lines(1).trimmed(), "*** ABORT ***  CORE INDEX OUT OF RANGE");
}

// Seeded random gets and frees of mixed sizes, with further areas, keep every invariant and
// never hand out overlapping blocks.
TEST_F(CoreStore, RandomGetsAndFreesKeepTheStoreConsistent) {
  storage::CMINIT(20000, 6000, 500);
  // A fixed seed repeats the same mix on each run with the same standard library, so the step
  // number in a failure message can be reached again.
  std::mt19937 random(20261210);
  std::uniform_int_distribution<int> size(1, 400);
  std::uniform_int_distribution<int> large(5000, 9000);
  std::uniform_int_distribution<int> coin(0, 99);
  std::map<std::int32_t, std::int32_t> live;  // base -> tag value written into its words

  const auto fill = [](std::int32_t base, std::int32_t value) {
    const std::int32_t length = lengthOf(base);
    // Fills the block to its real length, not just to the request, so that an overlap in the
    // rounded-up words shows as well.
    for (std::int32_t k = base + 3; k <= base + length - 2; ++k) CORSTO[k] = value;
  };
  const auto intact = [](std::int32_t base, std::int32_t value) {
    const std::int32_t length = lengthOf(base);
    for (std::int32_t k = base + 3; k <= base + length - 2; ++k) {
      if (CORSTO[k] != value) return false;
    }
    return true;
  };

  for (int step = 1; step <= 10000; ++step) {
    // Gets outweigh frees below 200 live blocks and frees outweigh gets from there on, which keeps
    // the number hovering around 200.
    const bool doGet = live.empty() || coin(random) < (live.size() < 200 ? 60 : 40);
    if (doGet) {
      const int n = coin(random) == 0 ? large(random) : size(random);
      // Soft, so that a failed get is reported with its step instead of as an exception.
      const std::int32_t p = get(n, 1);
      ASSERT_NE(p, 0) << "step " << step;
      ASSERT_GE(lengthOf(p), n);
      ASSERT_EQ(live.count(p), 0u);
      fill(p, step);
      live[p] = step;
    } else {
      auto it = live.begin();
      std::advance(it, std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random));
      // Checked before the free, as the store may then reuse these words for its tree links.
      ASSERT_TRUE(intact(it->first, it->second)) << "block " << it->first << " overwritten";
      storage::CMFREE(it->first);
      live.erase(it);
    }
    if (step % 250 == 0) {
      ASSERT_EQ(checkCoreStore(), "") << "step " << step;
    }
  }
  EXPECT_GT(CMCTL.areaCount, 2) << "the mix reached further areas";
  for (const auto& [base, value] : live) {
    ASSERT_TRUE(intact(base, value));
    storage::CMFREE(base);
  }
  CoreStoreCensus census;
  ASSERT_EQ(checkCoreStore(&census), "");
  EXPECT_EQ(census.allocatedBlocks, 0);
  // Blocks merge within an area but not across areas, so one free block for each area is the
  // fewest possible.
  EXPECT_EQ(census.freeBlocks, CMCTL.areaCount) << "each area is one free block again";
}

}  // namespace
