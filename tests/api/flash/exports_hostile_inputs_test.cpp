// What a host may pass to VFLASH by mistake, on the natural-gas plant of the fixtures: hostile
// values of every input a flash type reads, null addresses, starts that are no number or lie
// beyond the phase boundary's reach, and enthalpy and entropy requests the feed cannot meet.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "gas_plant_call.hpp"
#include "vendrakol.h"

namespace {
namespace exports_hostile_inputs {
namespace {

using namespace exports_test::gas_plant_call;

// The values a host may pass by mistake, for every input a flash type reads.
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::vector<std::pair<const char*, double>> kHostileValues{
    {"+inf", kInf},    {"-inf", -kInf},    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"+1e308", 1e308}, {"-1e308", -1e308}, {"0", 0.0},
    {"-1", -1.0}};

// Every type refuses each hostile value of each input it reads with -101 and every output
// 0.0, unless the value is a request it can honour (an enthalpy or entropy of 0 or -1, a
// vapour fraction or tolerance of 0, limits of 0 or -1): then it answers that request or
// fails, and never answers another. The attack that found this saw type 1 with TEMPIN -inf
// return 202.5 K, type 2 with ENTHIN +inf return the type-1 answer and type 9 ignore an
// ENTRIN of 1e308, each with status 0.
TEST_F(FlashExports, HostileInputsOfEveryTypeAreRefusedOrAnsweredAsAsked) {
  Call base;
  base.run();
  ASSERT_EQ(base.ierr, 0);
  enum Input { kT, kP, kH, kS, kVfrac, kTol, kHmin, kHmax };
  const std::vector<std::vector<Input>> reads{
      {kT, kP}, {kT, kH}, {kP, kH}, {kT}, {kP}, {kT},
      {kP},     {kT, kS}, {kP, kS}, {kT}, {kP}, {kP, kVfrac, kTol, kHmin, kHmax}};
  const char* names[] = {"TEMPIN", "PRESIN", "ENTHIN", "ENTRIN", "VFRAC", "TOL", "HMIN", "HMAX"};
  for (std::int32_t type = 1; type <= 12; ++type) {
    for (Input input : reads[static_cast<std::size_t>(type - 1)]) {
      for (const auto& [label, value] : kHostileValues) {
        SCOPED_TRACE("type " + std::to_string(type) + " " + names[input] + " " + label);
        Call c;
        c.type = type;
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.vfrac = 0.5;
        if (input == kHmin || input == kHmax) {
          c.iesti = 1;
          c.hmin = base.enthalpy() - 5e6;
          c.hmax = base.enthalpy() + 5e6;
        }
        double* const field[] = {&c.t, &c.p, &c.h, &c.s, &c.vfrac, &c.tol, &c.hmin, &c.hmax};
        *field[input] = value;
        c.run();
        EXPECT_TRUE(c.allFinite());
        const bool finiteValue = std::isfinite(value) && std::abs(value) < 1e300;
        const bool honourable =
            finiteValue && ((input == kH || input == kS || input == kHmin || input == kHmax) ||
                            ((input == kVfrac || input == kTol) && value >= 0.0));
        if (!honourable) {
          EXPECT_EQ(c.ierr, -101);
        }
        if (c.ierr != 0) {
          for (double v : c.scalars()) EXPECT_EQ(v, 0.0);
          continue;
        }
        if (input == kH) {
          EXPECT_TRUE(meetsEnthalpy(c, value)) << c.enthalpy();
        }
        if (input == kS) {
          EXPECT_TRUE(meetsEntropy(c, value)) << c.entropy();
        }
      }
    }
  }
  // A hostile value in an input the type does not read is not looked at (TEMPIN is type 3's
  // start: see StartInputThatIsNoNumberIsRefused).
  Call unread;
  unread.type = 3;
  unread.h = base.enthalpy();
  unread.vfrac = std::numeric_limits<double>::quiet_NaN();
  unread.s = -kInf;
  unread.run();
  EXPECT_EQ(unread.ierr, 0);
  EXPECT_TRUE(meetsEnthalpy(unread, base.enthalpy()));
  // A negative amount is no composition, whatever the sum.
  Call negative;
  negative.z[4] = -0.01;
  negative.run();
  EXPECT_EQ(negative.ierr, -1);
}

// A dew or bubble point whose search starts beyond the reach of the phase boundary (a
// pressure of 1e9 kPa, a temperature of 2900 K) can end at the trivial solution, every
// K-value 1 and the incipient phase the feed itself, which is no saturation point: that is
// refused (-101). The bubble point at 233.15 K from 1e9 kPa used to come back at 1e9 kPa, the
// start itself, with status 0 and the feed as one liquid.
TEST_F(FlashExports, SaturationSearchesFromAFarStartNeverReturnTheStart) {
  struct Case {
    const char* name;
    std::int32_t type;
    double t, p;  // the far start
  };
  const Case cases[] = {
      {"dew point at T", 4, kKelvin, 1e9 * 1000.0},
      {"dew point at P", 5, 2900.0, kPascal},
      {"bubble point at T", 6, kKelvin, 1e9 * 1000.0},
      {"bubble point at P", 7, 2900.0, kPascal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call point;
    point.type = c.type;
    point.t = c.t;
    point.p = c.p;
    point.run();
    EXPECT_TRUE(point.allFinite());
    if (point.ierr != 0) {
      EXPECT_TRUE(point.ierr == -101 || point.ierr / 100 == -2 || point.ierr / 100 == -3)
          << point.ierr;
      continue;
    }
    const bool atT = c.type == 4 || c.type == 6;  // the pressure is found
    if (atT) {
      EXPECT_LT(point.pOut, 0.99 * c.p);
    } else {
      EXPECT_LT(point.tOut, 0.99 * c.t);
    }
  }
}

// Types 2, 3, 8 and 9 either return a state whose phase enthalpies (entropies), weighted by
// the fractions, give the value asked for, or fail with -101 and every output cleared: an
// entropy of the smallest denormal on the separator gas, the enthalpy a fuzzer asked of the
// feed at 1250 kPa, and requests far below and far above what the feed reaches (a hundred
// times the feed's own value either side of it, still within single precision).
TEST_F(FlashExports, EnthalpyAndEntropyRequestsAreMetOrRefused) {
  Call base;
  base.run();
  ASSERT_EQ(base.ierr, 0);
  struct Row {
    const char* name;
    std::int32_t type;
    std::string stream;
    double p, value;
  };
  const double h = base.enthalpy(), s = base.entropy();
  const double farH = 100.0 * std::max(std::abs(h), 1e6), farS = 100.0 * std::max(std::abs(s), 1e5);
  const Row rows[] = {
      {"type 9, denormal entropy", 9, "SEP-GAS", kPascal,
       std::numeric_limits<double>::denorm_min()},
      {"type 9, zero entropy", 9, "FEED", kPascal, 0.0},
      {"type 3, fuzzed enthalpy", 3, "FEED", 1250.0 * 1000.0, -1788327.0},
      {"type 3, zero enthalpy", 3, "FEED", 1250.0 * 1000.0, 0.0},
      {"type 2, far below", 2, "FEED", kPascal, h - farH},
      {"type 2, far above", 2, "FEED", kPascal, h + farH},
      {"type 3, far below", 3, "FEED", kPascal, h - farH},
      {"type 3, far above", 3, "FEED", kPascal, h + farH},
      {"type 8, far below", 8, "FEED", kPascal, s - farS},
      {"type 8, far above", 8, "FEED", kPascal, s + farS},
      {"type 9, far below", 9, "FEED", kPascal, s - farS},
      {"type 9, far above", 9, "FEED", kPascal, s + farS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call c;
    c.type = row.type;
    c.stream = row.stream;
    c.p = row.p;
    (row.type <= 3 ? c.h : c.s) = row.value;
    c.run();
    ASSERT_TRUE(c.allFinite());
    if (c.ierr == 0) {
      if (row.type <= 3) {
        EXPECT_TRUE(meetsEnthalpy(c, c.h)) << c.enthalpy() << " for " << c.h;
      } else {
        EXPECT_TRUE(meetsEntropy(c, c.s)) << c.entropy() << " for " << c.s;
      }
    } else {
      EXPECT_EQ(c.ierr, -101);
      for (double v : c.scalars()) EXPECT_EQ(v, 0.0);
    }
  }
}

// A type that reads an enthalpy, entropy, temperature or pressure given at a null address is
// refused with -101 and every output 0.0; it never flashes to 0.0 in its place (a fuzzer saw
// type 3 with a null ENTHIN answer the enthalpy 0.0 with status 0).
TEST_F(FlashExports, NullAddressOfAnInputTheTypeReadsIsRefused) {
  struct Row {
    std::int32_t type;
    unsigned input;  // the null one
  };
  using namespace exports_test;
  const Row rows[] = {{1, kNullT}, {1, kNullP}, {2, kNullH}, {3, kNullP},     {3, kNullH},
                      {8, kNullS}, {9, kNullS}, {9, kNullP}, {12, kNullVfrac}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + ", input " + std::to_string(row.input));
    Call c;
    c.type = row.type;
    c.vfrac = 0.5;
    c.nulls = row.input;
    c.run();
    EXPECT_EQ(c.ierr, -101);
    for (double v : c.scalars()) EXPECT_EQ(v, 0.0);
  }
  // A null address of an input the type does not read is not looked at.
  Call c;
  c.nulls = kNullVfrac | kNullH | kNullS | kNullHmin | kNullHmax | kNullTol;
  c.run();
  EXPECT_EQ(c.ierr, 0);
  EXPECT_NEAR(c.tOut, kKelvin, 1e-3);
}

// The start input of each type (PRESIN for those that find the pressure, TEMPIN for those
// that find the temperature) must be a number the flash's vectors hold: an infinity, a NaN,
// a magnitude beyond single precision or a null address is refused before any flash (an
// infinite or null start was taken as a start of 0.0 F, a fine one, and answered with
// status 0). A start of 0 or below is none a search starts from: -101, though a search that
// does not need its start would answer (the water dew point at T, type 10, answered from 0 Pa
// and -1 Pa with status 0); type 11 alone finds its temperature from any finite start, and
// type 12 fails first in the bubble-point flash of its limits (-151). VPROPS reads a null
// TEMPIN as 0.0, which its flash refuses, and a null IPHASE as 0.
TEST_F(FlashExports, StartInputThatIsNoNumberIsRefused) {
  Call base;
  base.run();
  ASSERT_EQ(base.ierr, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<const char*, double> starts[] = {
      {"+inf", kInf},      {"-inf", -kInf}, {"NaN", nan}, {"1e300", 1e300},
      {"-1e300", -1e300}, {"0", 0.0},      {"-1", -1.0}};
  for (std::int32_t type = 2; type <= 12; ++type) {
    const bool findsPressure = type == 2 || type == 4 || type == 6 || type == 8 || type == 10;
    for (const auto& [label, value] : starts) {
      for (const bool null : {false, true}) {
        if (null && label != starts[0].first) continue;
        SCOPED_TRACE("type " + std::to_string(type) + (null ? " null" : std::string(" ") + label));
        Call c;
        c.type = type;
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.vfrac = 0.5;
        (findsPressure ? c.p : c.t) = value;
        if (null) c.nulls = findsPressure ? exports_test::kNullP : exports_test::kNullT;
        c.run();
        const bool finiteStart = !null && std::isfinite(value) && std::abs(value) < 1e300;
        if (finiteStart && type == 11) {
          EXPECT_EQ(c.ierr, 0);
          continue;
        }
        EXPECT_EQ(c.ierr, finiteStart && type == 12 ? -151 : -101);
        for (double v : c.scalars()) EXPECT_EQ(v, 0.0);
      }
    }
  }
  const std::string stream = "FEED";
  const std::int32_t debug = 0, nprop = 9, liquid = 2;
  std::array<double, 9> props{};
  std::vector<double> z = Call{}.z;
  std::int32_t ierr = -999, ncomp = kComponents;
  const double t = kKelvin, p = base.p;
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), nullptr, &p, z.data(),
         &liquid, &ncomp, &nprop, props.data(), &ierr);
  EXPECT_EQ(ierr, -401);
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, z.data(), nullptr,
         &ncomp, &nprop, props.data(), &ierr);
  EXPECT_EQ(ierr, -23);
}

// Every refused call says why on standard output, one line at least, each beginning with a
// blank; a call that succeeds prints nothing. Before, a count, a type, an input, a stream or
// a vector a call could not take was refused in silence (only "NO PROBLEM IS OPEN" and the
// method-set refusals had a line). A stream name holding a line feed was quoted as it was,
// so that its rest came out as a line of its own, not beginning with a blank.
TEST_F(FlashExports, EveryRefusedCallSaysWhy) {
  const auto said = [](const std::function<std::int32_t()>& call) {
    ::testing::internal::CaptureStdout();
    const std::int32_t status = call();
    return std::make_pair(status, ::testing::internal::GetCapturedStdout());
  };
  const auto vflashWith = [](const std::function<void(Call&)>& change) {
    return [change] {
      Call c;
      change(c);
      return c.run().ierr;
    };
  };
  const auto vprops = [](std::string stream, std::int32_t ncomp, std::int32_t iphase,
                         std::vector<double> z) {
    return [=]() mutable {
      const std::int32_t debug = 0, nprop = 9;
      std::array<double, 9> props{};
      std::int32_t ierr = -999;
      const double t = kKelvin, p = kPascal;
      VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, z.data(),
             &iphase, &ncomp, &nprop, props.data(), &ierr);
      return ierr;
    };
  };
  const auto uflsh = [](float rate, std::int32_t type, bool nullVapour) {
    return [=] {
      std::array<float, 10 + kComponents> feed{}, vap{}, liq{}, wat{};
      std::array<float, kComponents> k{};
      feed[0] = rate;
      feed[1] = 80.0F;
      feed[2] = 700.0F;
      for (std::size_t i = 0; i < kGas.size(); ++i) feed[10 + i] = static_cast<float>(kGas[i]);
      std::int32_t status = -1;
      UFLSH(feed.data(), nullVapour ? nullptr : vap.data(), liq.data(), wat.data(), k.data(),
            &type, &status);
      return status;
    };
  };
  const std::vector<double> none(kComponents, 0.0);
  const std::vector<std::pair<const char*, std::function<std::int32_t()>>> refused{
      {"VFLASH NCOMP one short", vflashWith([](Call& c) { c.ncomp = kComponents - 1; })},
      {"VFLASH NCOMP 201", vflashWith([](Call& c) { c.ncomp = 201; })},
      {"VFLASH type 13", vflashWith([](Call& c) { c.type = 13; })},
      {"VFLASH type 0", vflashWith([](Call& c) { c.type = 0; })},
      {"VFLASH TEMPIN NaN",
       vflashWith([](Call& c) { c.t = std::numeric_limits<double>::quiet_NaN(); })},
      {"VFLASH no amount", vflashWith([&](Call& c) { c.z = none; })},
      {"VFLASH unknown stream", vflashWith([](Call& c) { c.stream = "NO-SUCH"; })},
      {"VFLASH blank stream", vflashWith([](Call& c) { c.stream = "   "; })},
      {"VFLASH stream name with a line feed",
       vflashWith([](Call& c) { c.stream = "X\nFORGED LINE"; })},
      {"VFLASH stream name with a carriage return and an escape",
       vflashWith([](Call& c) { c.stream = "X\r\x1b[2K"; })},
      {"VPROPS NCOMP 0", vprops("FEED", 0, 1, kGas)},
      {"VPROPS unknown stream", vprops("NO-SUCH", kComponents, 1, kGas)},
      {"VPROPS stream name with a line feed", vprops("FE\nED", kComponents, 1, kGas)},
      {"VPROPS IPHASE 3", vprops("FEED", kComponents, 3, kGas)},
      {"VPROPS no amount", vprops("FEED", kComponents, 1, none)},
      {"UFLSH type 0", uflsh(1.0F, 0, false)},
      {"UFLSH type 12", uflsh(1.0F, 12, false)},
      {"UFLSH rate 0", uflsh(0.0F, 1, false)},
      {"UFLSH null vapour vector", uflsh(1.0F, 1, true)},
  };
  for (const auto& [name, call] : refused) {
    SCOPED_TRACE(name);
    const auto [status, out] = said(call);
    EXPECT_NE(status, 0);
    ASSERT_FALSE(out.empty()) << "refused in silence";
    EXPECT_EQ(out.back(), '\n') << out;
    // Each line begins with a blank and holds no control character, whatever the host's
    // text quoted in it holds.
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_EQ(line.substr(0, 1), " ") << out;
      for (const char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << out;
    }
  }
  // Answered calls print nothing.
  const auto [status, out] = said(vflashWith([](Call&) {}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
}

// The ends of the range a flash takes its state in (1 and 3000 K, 1e-4 and 1e10 kPa) are
// inside it. The feed's state reaches the range check through the stream vector's
// single-precision words in their own units, so an end given exactly used to come back a
// rounding outside and was refused as a state the flash cannot take, while a state a hair
// inside was flashed (and, at 1 K, refused by the flash with its own line).
TEST_F(FlashExports, TheEndsOfTheStateRangeAreInsideIt) {
  const std::vector<std::pair<double, double>> ends{
      {1.0, kPascal}, {3000.0, kPascal}, {kKelvin, 1e-4 * 1000.0}, {kKelvin, 1e10 * 1000.0}};
  for (const auto& [t, p] : ends) {
    SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(p) + " Pa");
    ::testing::internal::CaptureStdout();
    Call c;
    c.t = t;
    c.p = p;
    c.run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("CANNOT TAKE"), std::string::npos) << out;
    EXPECT_TRUE(c.allFinite());
  }
}

}  // namespace
}  // namespace exports_hostile_inputs
}  // namespace
