// The flash calls on a host's worker thread of a small stack. Many hosts run their calls on
// threads of 64 kB to 1 MB; the library keeps its work state in its own areas, never on the
// stack, so that every checked route answers on a thread of 64 kB as it does on the main
// thread. Each system is opened, flashed and closed on such a thread through the exports, and
// every answer is compared bit for bit with the same calls on the main thread; the depth the
// calls reached below the thread's first frame is measured by painting the stack beforehand.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace thread_stack_test {

// The host's thread: 64 kB of stack. The sanitizers' instrumented frames are several times
// larger, and their checks run on the same stack: there the thread gets 1 MB.
using testing_support::kInstrumented;
constexpr std::size_t kHostStack = kInstrumented ? 1024 * 1024 : 64 * 1024;

constexpr unsigned char kPaint = 0xA5;
// The painting stops this far below the painter's own frame (its frame and the calls it
// makes lie there).
constexpr std::size_t kPainterReach = 2048;

// The stack of the calling thread: its lowest usable address (above the guard) and its top.
struct StackBounds {
  unsigned char* low = nullptr;
  unsigned char* top = nullptr;
};

StackBounds ownStack() {
  StackBounds b;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
  void* addr = nullptr;
  std::size_t size = 0, guard = 0;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_getguardsize(&attr, &guard);
  pthread_attr_destroy(&attr);
  b.low = static_cast<unsigned char*>(addr) + guard;
  b.top = static_cast<unsigned char*>(addr) + size;
  return b;
}

// Paints the stack below the caller's frame; the address painted up to.
[[gnu::noinline]] __attribute__((no_sanitize("address", "thread"))) unsigned char* paintBelow(
    const StackBounds& b) {
  auto* const here = static_cast<unsigned char*>(__builtin_frame_address(0));
  unsigned char* const end = here - kPainterReach;
  for (volatile unsigned char* p = b.low; p < end; ++p) *p = kPaint;
  return end;
}

// The lowest address below END that no longer holds the paint.
[[gnu::noinline]] __attribute__((no_sanitize("address", "thread"))) const unsigned char*
deepestTouched(const StackBounds& b, const unsigned char* end) {
  const volatile unsigned char* p = b.low;
  while (p < end && *p == kPaint) ++p;
  return const_cast<const unsigned char*>(p);
}

struct ThreadRun {
  bool started = false;
  std::size_t depth = 0;  // bytes of stack the work reached below the thread's first frame
};

struct ThreadWork {
  const std::function<void()>* work;
  ThreadRun* run;
};

void* runPainted(void* arg) {
  const ThreadWork& w = *static_cast<ThreadWork*>(arg);
  const StackBounds b = ownStack();
  const unsigned char* end = b.low != nullptr ? paintBelow(b) : nullptr;
  (*w.work)();
  if (end != nullptr) {
    const auto* first = static_cast<const unsigned char*>(__builtin_frame_address(0));
    w.run->depth = static_cast<std::size_t>(first - deepestTouched(b, end));
  }
  return nullptr;
}

// WORK on a new thread of STACK bytes of stack (pthread_attr_setstacksize, as a host sets it).
ThreadRun onThreadOf(std::size_t stack, const std::function<void()>& work) {
  ThreadRun run;
  ThreadWork w{&work, &run};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (pthread_attr_setstacksize(&attr, stack) != 0) return run;
  pthread_t thread;
  run.started = pthread_create(&thread, &attr, &runPainted, &w) == 0;
  pthread_attr_destroy(&attr);
  if (run.started) pthread_join(thread, nullptr);
  return run;
}

// The components of a system, each of its published components copied until there are N
// (the copies named apart; copies of one component have no pair coefficient between them, so
// the system's equilibrium is the small system's), with the packed pair coefficients.
struct System {
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;
  std::vector<std::size_t> of;  // the published component each copy copies
  std::int32_t water = 0;       // 1-based component decanted as free water; 0 none
};

// N components copied from NAMES (k(a, b) of the names' pairs in PAIRK, packed), the last
// name kept single as the last component where KEEPLAST.
System copied(const std::vector<const char*>& names, const std::vector<double>& pairK,
              std::size_t n, bool keepLast) {
  System s;
  const std::size_t m = names.size();
  const std::size_t cycled = keepLast ? m - 1 : m;
  for (std::size_t c = 0; c < n; ++c) {
    const std::size_t of = keepLast && c + 1 == n ? m - 1 : c % cycled;
    fixtures::ComponentSpec spec = fixtures::publishedComponent(names[of]);
    if (n > m) spec.name = spec.name.substr(0, 10) + " " + std::to_string(c + 1);
    s.components.push_back(spec);
    s.of.push_back(of);
  }
  const auto k = [&](std::size_t a, std::size_t b) {
    if (a == b) return 0.0;
    if (a < b) std::swap(a, b);
    return pairK[a * (a - 1) / 2 + b];
  };
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) s.kij.push_back(k(s.of[i], s.of[j]));
  }
  if (keepLast) s.water = static_cast<std::int32_t>(n);
  return s;
}

// The feed of the small system's Z shared evenly among each component's copies.
std::vector<double> feedOf(const System& s, const std::vector<double>& z) {
  std::vector<double> copies(z.size(), 0.0), out;
  for (const std::size_t c : s.of) copies[c] += 1.0;
  for (const std::size_t c : s.of) out.push_back(z[c] / copies[c]);
  return out;
}

// One call: VFLASH of TYPE at T (K) and P (kPa; the start of a search), vapour fraction VFRAC,
// on the small system's feed Z.
struct Call {
  const char* name;
  std::int32_t type;
  double t, p, vfrac;
  std::vector<double> z;
};

// Nitrogen, methane and ethane at 120 K (k 0.05 between nitrogen and ethane): two liquids, a
// vapour beside two liquids, a vapour and a liquid, one liquid; and the searches of a bubble
// pressure, a dew point and a vapour fraction, which flash the feed at their trial states.
const std::vector<Call>& nitrogenCalls() {
  static const std::vector<Call> calls{
      {"two liquids", 1, 120.0, 3000.0, 0.0, {0.40, 0.10, 0.50}},
      {"vapour and two liquids", 1, 120.0, 2170.0, 0.0, {0.40, 0.10, 0.50}},
      {"vapour and liquid", 1, 120.0, 1000.0, 0.0, {0.40, 0.10, 0.50}},
      {"one liquid", 1, 120.0, 3000.0, 0.0, {0.10, 0.30, 0.60}},
      {"bubble pressure", 6, 120.0, 1000.0, 0.0, {0.40, 0.10, 0.50}},
      {"dew point", 5, 200.0, 1000.0, 0.0, {0.40, 0.10, 0.50}},
      {"vapour fraction 0.5", 12, 120.0, 1000.0, 0.5, {0.40, 0.10, 0.50}},
  };
  return calls;
}

// Methane, n-decane and water (k 0.5 between water and each hydrocarbon) in a set that decants
// the water: a vapour, a liquid and free water; and the water dew point of the wet gas.
const std::vector<Call>& wetCalls() {
  static const std::vector<Call> calls{
      {"vapour, liquid and water", 1, 350.0, 5000.0, 0.0, {0.6, 0.2, 0.2}},
      {"vapour and water", 1, 350.0, 5000.0, 0.0, {0.9, 0.01, 0.09}},
      {"water dew point", 11, 450.0, 5000.0, 0.0, {0.9, 0.05, 0.05}},
  };
  return calls;
}

using Route = exports_test::NamedRoute;

// CALLS on SYSTEM's problem built in DIR: opened, flashed and closed through the
// exports, the answers into OUT (the open's status first, as a call's status).
void callsOnRoute(const testing_support::TempDir& dir, const System& system,
                  const std::vector<Call>& calls, std::vector<exports_test::VflashCall>& out) {
  out.clear();
  exports_test::VflashCall open;
  open.ierr = exports_test::openThroughExport(dir, "stack");
  out.push_back(open);
  if (open.ierr != 0) return;
  for (const Call& c : calls) {
    exports_test::VflashCall v;
    v.type = c.type;
    v.t = c.t;
    v.p = 1000.0 * c.p;
    v.vfrac = c.vfrac;
    v.z = feedOf(system, c.z);
    v.ncomp = static_cast<std::int32_t>(v.z.size());
    out.push_back(v.run());
  }
  PACLOS();
}

// SYSTEM's CALLS on a thread of kHostStack, on every STRIDE-th checked route from the FROM-th:
// the thread ends, and every answer is the main thread's bit for bit. The deepest reach of any
// route.
std::size_t everyRouteOnSmallStack(const char* label, const System& system,
                                   const std::vector<Call>& calls, std::size_t stride = 1,
                                   std::size_t from = 0) {
  std::size_t deepest = 0;
  const std::span<const Route> routes = exports_test::checkedNamedRoutes();
  for (std::size_t at = from; at < routes.size(); at += stride) {
    const Route& r = routes[at];
    const std::string where = std::string(label) + ", " + r.name;
    testing_support::TempDir dir;
    const Call& first = calls.front();
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "stack", system.components, system.kij, first.t, first.p, feedOf(system, first.z),
        {r.liquidLiquid, r.switch41, r.switch45});
    if (system.water > 0) exports_test::decantFreeWater(d, system.water);
    fixtures::buildProblem(dir.path(), d);

    std::vector<exports_test::VflashCall> onMain, onSmall;
    callsOnRoute(dir, system, calls, onMain);
    const ThreadRun run =
        onThreadOf(kHostStack, [&] { callsOnRoute(dir, system, calls, onSmall); });
    EXPECT_TRUE(run.started) << where << ": no thread";
    EXPECT_EQ(onMain.front().ierr, 0) << where << ": the open";
    if (!run.started || onSmall.size() != onMain.size()) continue;
    for (std::size_t k = 1; k < onMain.size(); ++k) {
      EXPECT_TRUE(exports_test::answeredAlike(onSmall[k], onMain[k]))
          << where << ", " << calls[k - 1].name << ": status " << onSmall[k].ierr << " against "
          << onMain[k].ierr << " on the main thread";
    }
    deepest = std::max(deepest, run.depth);
  }
  return deepest;
}

class SmallThreadStack : public ::testing::TestWithParam<std::size_t> {};

// At 3 and at 200 components.
TEST_P(SmallThreadStack, EveryCheckedRouteAnswersAsOnTheMainThread) {
  const std::size_t n = GetParam();
  const System nitrogen =
      copied({"NITROGEN", "METHANE", "ETHANE"}, {0.0, 0.05, 0.0}, n, /*keepLast=*/false);
  const System wet = copied({"METHANE", "N-DECANE", "WATER"},
                            fluid_systems::methaneDecaneWater().kij, n, /*keepLast=*/true);
  // Under the sanitizers (where the thread's stack is larger) the 200 components run every
  // other route, the two systems taking them in turn.
  const std::size_t stride = kInstrumented && n == 200 ? 2 : 1;
  const std::size_t depth =
      std::max(everyRouteOnSmallStack("N2 C1 C2", nitrogen, nitrogenCalls(), stride, 0),
               everyRouteOnSmallStack("C1 C10 H2O", wet, wetCalls(), stride, stride - 1));
  RecordProperty("stack_bytes", std::to_string(depth));
  std::printf("deepest stack of a call at %zu components: %zu bytes\n", n, depth);
}

INSTANTIATE_TEST_SUITE_P(Components, SmallThreadStack, ::testing::Values(3, 200));

}  // namespace thread_stack_test
}  // namespace
