/*
 * Checks that a process stop passes its status to a replaceable hook and still ends the process
 * when the hook returns, and that the clock can be fed by a replaceable source.
 */
#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "support/test_support.hpp"

namespace {

TEST(StopHook, TestHookThrowsTheStatusAndIsRestored) {
  {
    testing_support::StopThrows stop;
    try {
      platform::stopProcess(17);
      FAIL() << "the stop returned";
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.status, 17);
    }
  }
  // StopThrows has gone out of scope, so the stop exits with its status again instead of throwing.
  EXPECT_EXIT(platform::stopProcess(12), ::testing::ExitedWithCode(12), "");
}

TEST(StopHook, AHookThatReturnsStillEndsTheProcess) {
  // The hook is set in the death test's child, so the parent process keeps its own.
  EXPECT_EXIT(
      {
        platform::setStopHook([](int) {});
        platform::stopProcess(13);
      },
      ::testing::ExitedWithCode(13), "");
}

platform::ClockReading fixedClock() { return {2026, 12, 10, 23, 59, 58, 75}; }

TEST(Clock, SourceIsReplaceable) {
  {
    const testing_support::ScopedSetting<platform::ClockSource> fixed(&platform::setClockSource,
                                                                     &fixedClock);
    const auto now = platform::readClock();
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.hundredths, 75);
  }
  const auto real = platform::readClock();
  EXPECT_GE(real.year, 2024);
  EXPECT_LE(real.hundredths, 99);
}

}  // namespace
