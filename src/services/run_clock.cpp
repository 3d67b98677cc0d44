// The run clock, stopwatches and timing statistics.
#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/platform.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"

namespace services {

TimingStatistics TIMST1;
TimingStatistics TIMST2;

namespace {

// Elapsed times below this count as none.
constexpr double kShortestElapsed = 0.000999999;

RunClock gRunClock;
OpenProblemText gOpenProblemText;

}  // namespace

RunClock& runClock() { return gRunClock; }

OpenProblemText& openProblemText() { return gOpenProblemText; }

// The reading carries no date: 01:02:03.45 gives 3723.45, and the value falls back to 0 at
// midnight, so users of a difference must handle the wrap.
void CLKSEC(double& t) {
  const platform::ClockReading now = platform::readClock();
  t = 3600.0 * now.hour + 60.0 * now.minute + now.second + now.hundredths / 100.0;
}

void TIMELP(std::int32_t mode, double start, double& now, double& dt) {
  if (mode != 1) CLKSEC(now);
  dt = now - start;
  // Readings step by hundredths, so a positive difference this small is only rounding noise and
  // becomes exactly 0. A start of 86399.50 and a reading of 0.25 give -86399.25, which the wrap
  // turns into 0.75. Whole days are lost.
  if (dt < kShortestElapsed) {
    if (dt > 0.0) {
      dt = 0.0;
    } else if (dt < 0.0) {
      dt += kSecondsPerDay;  // the clock passed midnight
    }
  }
}

void TIMACC(double start, float& acc) {
  double now = 0.0;
  double dt = 0.0;
  TIMELP(0, start, now, dt);
  if (dt > 0.0) acc += static_cast<float>(dt);
}

void TIMAC2(double start, float& acc) {
  double now = 0.0;
  double dt = 0.0;
  TIMELP(0, start, now, dt);
  acc += static_cast<float>(dt);
}

void DATTIM(std::span<char> time, std::span<char> date) {
  const platform::ClockReading now = platform::readClock();
  char text[32];
  // The remainders hold each field to two digits, so the text fits the 8-character clock fields; a
  // year 2024 prints as 24.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                now.second % 100);
  assignText(time, text);
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month % 100, now.day % 100,
                now.year % 100);
  assignText(date, text);
}

void RUNDAT() {
  // Clearing the whole clock also frees all ten stopwatches, so numbers handed out earlier by
  // RUNLST no longer count.
  gRunClock = RunClock{};
  CLKSEC(gRunClock.start[0]);
  DATTIM(gRunClock.runTime, gRunClock.runDate);
}

void RUNLST(std::int32_t& n, std::int32_t mode) {
  for (std::size_t k = 1; k <= kStopwatches; ++k) {
    if (gRunClock.mode[k] == StopwatchMode::Free) {
      // An entry is taken only while its mode is not Free, so callers pass 1 to 3.
      gRunClock.mode[k] = static_cast<StopwatchMode>(mode);
      CLKSEC(gRunClock.start[k]);
      n = static_cast<std::int32_t>(k);
      return;
    }
  }
  n = -1;
}

void RUNCLK(std::int32_t n, double& dt) {
  dt = 0.0;
  if (n < 0 || n > kStopwatches) return;
  double now = 0.0;
  CLKSEC(now);
  const auto k = static_cast<std::size_t>(n);
  if (n == 0) {
    dt = now - gRunClock.start[0];
  } else {
    switch (gRunClock.mode[k]) {
      case StopwatchMode::OneShot:
        dt = now - gRunClock.start[k];
        // A second read of this number gives 0 until RUNLST hands it out again.
        gRunClock.mode[k] = StopwatchMode::Free;
        break;
      case StopwatchMode::Running:
        dt = now - gRunClock.start[k];
        break;
      case StopwatchMode::Lap:
        dt = now - gRunClock.start[k];
        // The same reading ends one lap and starts the next, so no time falls between them.
        gRunClock.start[k] = now;
        break;
      default:
        dt = 0.0;
        break;
    }
  }
  // Wraps at midnight like TIMELP, but keeps tiny positive differences.
  if (dt < 0.0) dt += kSecondsPerDay;
}

void CLRTXT() {
  gOpenProblemText.text.blank();
  gOpenProblemText.flag = 0;
}

namespace {

TimingStatistics& area(TimingArea a) { return a == TimingArea::First ? TIMST1 : TIMST2; }

bool clockOn(TimingClock clock) {
  switch (clock) {
    case TimingClock::RoutineClock:
      return GDPOPT.diagnosticSwitch(kRoutineClockSwitch) > 0;
    case TimingClock::Timing:
      return GDPOPT.diagnosticSwitch(kTimingSwitch) > 0;
    case TimingClock::TimingAboveThree:
      return GDPOPT.diagnosticSwitch(kTimingSwitch) > 3;
  }
  return false;
}

}  // namespace

void RoutineTimer::start(std::size_t slot, TimingPlan plan) {
  // Counting and clocking are tested separately: with only the timing switch on, the default plan
  // counts calls but adds no seconds.
  if (GDPOPT.diagnosticSwitch(kTimingSwitch) > 0) area(plan.calls).calls(slot) += 1;
  if (clockOn(plan.clock)) {
    // Setting this pointer is what makes the destructor call stop.
    seconds_ = &area(plan.seconds).seconds(slot);
    CLKSEC(start_);
  }
}

void RoutineTimer::stop() { TIMACC(start_, *seconds_); }

}  // namespace services
