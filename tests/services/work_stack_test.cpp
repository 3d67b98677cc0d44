// The work stack: frames taken and given back in call order, each nesting level its own,
// a frame that no longer fits allocated apart, and the open's reset clearing what the frames
// left without touching a live one.
#include "services/work_stack.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/kept_resets.hpp"

namespace {
namespace work_stack_test {

struct Block {
  std::array<double, 100> v;
  double set = 1.0;  // initialised by the frame
};

// A routine that runs inside itself DEPTH times, each level writing its level into its frame
// and checking, once the inner levels are done, that they left its frame as it was.
bool nested(int depth) {
  const services::WorkFrame<Block> frame;
  if (frame->set != 1.0) return false;
  frame->v.fill(static_cast<double>(depth));
  const bool inner = depth == 0 || nested(depth - 1);
  for (const double x : frame->v) {
    if (x != static_cast<double>(depth)) return false;
  }
  return inner;
}

TEST(WorkStack, NestedFramesAreDistinctAndGivenBackInOrder) {
  const std::size_t before = services::workStackUse().live;
  EXPECT_TRUE(nested(20));
  EXPECT_EQ(services::workStackUse().live, before);
  EXPECT_GE(services::workStackUse().most, before + 21 * sizeof(Block));
  {
    const services::WorkFrame<Block> a;
    const services::WorkFrame<std::array<std::int32_t, 3>> b;
    EXPECT_NE(static_cast<const void*>(&*a), static_cast<const void*>(&*b));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&*b) % alignof(std::int32_t), 0U);
  }
  EXPECT_EQ(services::workStackUse().live, before);
}

// A frame larger than what is left of the area runs all the same, allocated apart, and the
// frames after it come from the area again.
TEST(WorkStack, FrameBeyondTheAreaIsAllocatedApart) {
  using Large = std::array<std::byte, services::kWorkStackBytes + 1>;
  const services::WorkStackUse before = services::workStackUse();
  {
    const services::WorkFrame<Large> large;
    (*large)[services::kWorkStackBytes] = std::byte{7};
    EXPECT_EQ(services::workStackUse().apart, before.apart + 1);
    EXPECT_EQ(services::workStackUse().live, before.live);
    const services::WorkFrame<Block> next;
    EXPECT_EQ(services::workStackUse().live, before.live + sizeof(Block));
  }
  EXPECT_EQ(services::workStackUse().live, before.live);
}

// The open's reset clears what given-back frames left, and leaves a live frame as it is.
TEST(WorkStack, ResetClearsWhatFramesLeftAndKeepsLiveOnes) {
  const services::WorkFrame<Block> live;
  live->v.fill(3.0);
  {
    const services::WorkFrame<Block> left;
    left->v.fill(5.0);
  }
  services::kept_values::workStack();
  EXPECT_EQ(services::workStackUse().most, services::workStackUse().live);
  EXPECT_EQ(live->v[99], 3.0);
  struct Unset {
    std::array<double, 100> v;
  };
  const services::WorkFrame<Unset> again;  // where LEFT was: cleared
  EXPECT_EQ(again->v[0], 0.0);
  EXPECT_EQ(again->v[99], 0.0);
}

}  // namespace work_stack_test
}  // namespace
