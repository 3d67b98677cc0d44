/*
 * Tests the time services against a clock that the tests set by hand, so elapsed times are exact
 * and nothing waits. The fixture installs fixedClock as the platform's clock source, and a test
 * moves time by calling at() between the calls it measures. Stopwatches and routine timers keep
 * their results in global tables, which is why the tests initialise or clear them before reading.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "support/test_support.hpp"

namespace {

// fixedClock takes no arguments, so the time it returns has to live outside it, where at() can
// change it.
platform::ClockReading gNow;
platform::ClockReading fixedClock() { return gNow; }

class RunClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier source is kept so that TearDown can put it back for tests that follow.
    previous_ = platform::setClockSource(&fixedClock);
    at(2026, 3, 7, 9, 5, 30, 25);
  }
  void TearDown() override { platform::setClockSource(previous_); }
  static void at(int y, int mo, int d, int h, int mi, int s, int hs) {
    gNow = platform::ClockReading{y, mo, d, h, mi, s, hs};
  }

 private:
  platform::ClockSource previous_ = nullptr;
};

TEST_F(RunClockTest, SecondsOfTheDayAndTexts) {
  double t = 0.0;
  services::CLKSEC(t);
  // The last field of the reading is in hundredths, so 25 adds a quarter second: 32400 + 300 +
  // 30.25 = 32730.25.
  EXPECT_DOUBLE_EQ(t, 9 * 3600 + 5 * 60 + 30.25);
  services::FixedText<8> time;
  services::FixedText<8> date;
  services::DATTIM(time, date);
  EXPECT_EQ(time.str(), "09:05:30");
  EXPECT_EQ(date.str(), "03/07/26");

  services::RUNDAT();
  EXPECT_EQ(services::runClock().runTime.str(), "09:05:30");
  EXPECT_EQ(services::runClock().runDate.str(), "03/07/26");
  // RUNDAT stores the start of the run in slot 0, which RUNCLK(0) reads later.
  EXPECT_DOUBLE_EQ(services::runClock().start[0], t);
}

TEST_F(RunClockTest, ElapsedTimeWrapsAtMidnightAndIgnoresTinySteps) {
  struct Case {
    double start;
    double now;
    double dt;
  };
  // In the first case the clock has passed midnight: 0.25 - 86399.5 + 86400 = 0.75. In the second
  // the step of 0.0005 s is too small to count and gives exactly zero.
  for (const Case& c : {Case{86399.5, 0.25, 0.75}, Case{10.0, 10.0005, 0.0},
                        Case{10.0, 10.0, 0.0}, Case{10.0, 12.5, 2.5}}) {
    SCOPED_TRACE(c.start);
    double now = c.now;
    double dt = -1.0;
    // With 1 as first argument the `now` passed in is used; the fixture's clock stands at 09:05:30
    // and would give other differences.
    services::TIMELP(1, c.start, now, dt);
    EXPECT_NEAR(dt, c.dt, 1e-9);
  }

  at(2026, 3, 7, 0, 0, 10, 0);
  float acc = 1.0f;
  services::TIMACC(10.0 - 0.0005, acc);
  EXPECT_FLOAT_EQ(acc, 1.0f) << "a step below a millisecond is not added";
  // The clock reads 10 s, so 2 s are added to the 1 already held. The next call adds 10 + 86400 -
  // 86399 = 11 and reaches 14.
  services::TIMACC(8.0, acc);
  EXPECT_FLOAT_EQ(acc, 3.0f);
  services::TIMAC2(86399.0, acc);
  EXPECT_FLOAT_EQ(acc, 14.0f) << "11 seconds across midnight";
}

TEST_F(RunClockTest, StopwatchesByMode) {
  services::RUNDAT();
  std::int32_t n = 0;
  for (int k = 1; k <= 10; ++k) {
    // Slot 3 is a one-shot (mode 1), slot 4 a lap timer (mode 3), and the others run on (mode 2).
    services::RUNLST(n, k == 3 ? 1 : (k == 4 ? 3 : 2));
    EXPECT_EQ(n, k);
  }
  services::RUNLST(n, 2);
  EXPECT_EQ(n, -1) << "all ten in use";

  at(2026, 3, 7, 9, 5, 40, 25);  // ten seconds later
  double dt = 0.0;
  services::RUNCLK(3, dt);
  EXPECT_DOUBLE_EQ(dt, 10.0);
  services::RUNLST(n, 2);
  EXPECT_EQ(n, 3) << "a read one-shot is free again";

  services::RUNCLK(4, dt);
  EXPECT_DOUBLE_EQ(dt, 10.0);
  at(2026, 3, 7, 9, 5, 45, 25);
  services::RUNCLK(4, dt);
  EXPECT_DOUBLE_EQ(dt, 5.0) << "a lap restarts at each read";
  // Slot 5 keeps its start when read, so it shows the full 15 s since it was handed out.
  services::RUNCLK(5, dt);
  EXPECT_DOUBLE_EQ(dt, 15.0);
  services::RUNCLK(0, dt);
  EXPECT_DOUBLE_EQ(dt, 15.0);

  // Slots outside 0 to 10 must read as zero and leave the start times alone, hence the copy to
  // compare with.
  const auto before = services::runClock().start;
  services::RUNCLK(11, dt);
  EXPECT_DOUBLE_EQ(dt, 0.0);
  services::RUNCLK(-1, dt);
  EXPECT_DOUBLE_EQ(dt, 0.0);
  EXPECT_EQ(services::runClock().start, before);
}

// Each switch on its own and together: the calls are counted only under the timing switch,
// the seconds only under the plan's clock switch, and slot 0 touches nothing.
TEST_F(RunClockTest, RoutineTimerCountsAndClocksByItsSwitches) {
  using services::TimingArea;
  using services::TimingClock;
  constexpr std::size_t kSlot = 7;
  struct Case {
    std::int32_t timing, routineClock;
    services::TimingPlan plan;
    std::size_t slot;
    std::int32_t calls;  // in the plan's calls area
    float seconds;       // in the plan's seconds area
  };
  const services::TimingPlan busy{};
  const services::TimingPlan first{TimingArea::First, TimingArea::First, TimingClock::Timing};
  const services::TimingPlan mixed{TimingArea::Second, TimingArea::First,
                                   TimingClock::TimingAboveThree};
  // The `busy` rows show the switches acting independently. Under `first` the seconds follow the
  // timing switch, so routineClock 1 alone gives none. Under `mixed` timing 3 still counts the
  // call but adds no seconds, and 4 adds them.
  const Case cases[] = {
      {0, 0, busy, kSlot, 0, 0.0F},  {1, 0, busy, kSlot, 1, 0.0F},  {0, 1, busy, kSlot, 0, 0.5F},
      {1, 1, busy, kSlot, 1, 0.5F},  {1, 1, busy, 0, 0, 0.0F},      {0, 1, first, kSlot, 0, 0.0F},
      {2, 0, first, kSlot, 1, 0.5F}, {3, 1, mixed, kSlot, 1, 0.0F}, {4, 0, mixed, kSlot, 1, 0.5F},
  };
  const auto area = [](TimingArea a) -> services::TimingStatistics& {
    return a == TimingArea::First ? services::TIMST1 : services::TIMST2;
  };
  const testing_support::ScopedValue<services::DiagnosticOptions> options(services::GDPOPT,
                                                                          services::GDPOPT);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "timing " << c.timing << ", clock " << c.routineClock << ", slot " << c.slot);
    services::TIMST1 = {};
    services::TIMST2 = {};
    const testing_support::ScopedValue<std::int32_t> timing(
        services::GDPOPT.words(services::kDiagnosticSwitchBase + services::kTimingSwitch),
        c.timing);
    const testing_support::ScopedValue<std::int32_t> routineClock(
        services::GDPOPT.words(services::kDiagnosticSwitchBase + services::kRoutineClockSwitch),
        c.routineClock);
    at(2026, 3, 7, 10, 0, 0, 0);
    {
      // The timer lives only to the end of this block. The clock moves on by 50 hundredths before
      // its destructor runs, which gives the expected 0.5 s.
      const services::RoutineTimer timed(c.slot, c.plan);
      at(2026, 3, 7, 10, 0, 0, 50);
    }
    EXPECT_EQ(area(c.plan.calls).calls(kSlot), c.calls);
    EXPECT_FLOAT_EQ(area(c.plan.seconds).seconds(kSlot), c.seconds);
    // Nothing lands anywhere else.
    std::int32_t calls = 0;
    float seconds = 0.0F;
    // Summing over both areas and all slots gives the single slot's figures only if nothing else
    // was touched; for slot 0 the sums must be zero.
    for (const services::TimingStatistics* s : {&services::TIMST1, &services::TIMST2}) {
      for (std::size_t k = 1; k <= services::kTimingSlots; ++k) {
        calls += s->calls(k);
        seconds += s->seconds(k);
      }
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_FLOAT_EQ(seconds, c.seconds);
  }
  // Clears the global tables so the last case does not leak into other tests.
  services::TIMST1 = {};
  services::TIMST2 = {};
}

TEST(CLRTXT, BlanksTheOpenProblemText) {
  services::openProblemText().text.assign("OLD");
  services::openProblemText().flag = 3;
  services::CLRTXT();
  EXPECT_TRUE(services::openProblemText().text.isBlank());
  EXPECT_EQ(services::openProblemText().flag, 0);
}

}  // namespace
