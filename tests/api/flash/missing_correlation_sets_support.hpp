// The three-component problem of the flash calls on method sets whose routes read correlation
// sets the problem may lack: its components, feed and correlation data, the method routes and
// the calls made on it (VFLASH type 1, VPROPS of the liquid, UFLSH type 1).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace missing_sets {

inline constexpr std::int32_t kComponents = 3;
inline const std::vector<std::string> kNames = {"PROPANE", "N-BUTANE", "N-PENTANE"};
inline const std::vector<double> kFeed = {0.2, 0.5, 0.3};
inline constexpr double kT = 300.0;  // K

// Inputs of the test, not property data: Antoine constants of the vapour pressures, liquid
// enthalpies H = c1 + c2 T + c3 T^2 (kJ/kmol), heats of vaporisation (kJ/kmol), liquid
// molar densities (kmol/m3).
inline const std::vector<std::vector<double>> kLiquidH = {
    {-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}};
inline const std::vector<std::vector<double>> kVaporisation = {{15000.0}, {20000.0}, {25000.0}};
inline const std::vector<std::vector<double>> kDensities = {{11.0}, {10.0}, {8.7}};
// Vapour entropies (kJ/(kmol K)) of the correlation the vapour entropy route reads beside
// the heats of vaporisation.
inline const std::vector<std::vector<double>> kVapourEntropies = {{170.0}, {190.0}, {210.0}};
// Liquid thermal conductivities (W/(m K)), viscosities (Pa s) and surface tensions (N/m),
// for VPROPS.
inline const std::vector<std::vector<double>> kConductivities = {{0.10}, {0.11}, {0.12}};
inline const std::vector<std::vector<double>> kViscosities = {{2e-4}, {3e-4}, {4e-4}};
inline const std::vector<std::vector<double>> kSurfaceTensions = {{0.010}, {0.012}, {0.014}};
// A per-component K-value correlation that gives no component a value: the K-values stay
// the method's own; likewise the liquid-liquid distribution coefficients.
inline const std::vector<std::vector<double>> kNoComponentK = {{0.0}, {0.0}, {0.0}};

// Wilson energy parameters A(i,j) (K) and molar volumes (m3/kmol), inputs of the test.
inline const double kWilsonA[kComponents][kComponents] = {
    {0.0, 900.0, 1400.0}, {-200.0, 0.0, 700.0}, {600.0, 300.0, 0.0}};
inline const double kVolumes[kComponents] = {0.052, 0.0756, 0.1161};

inline fixtures::MethodBlock wilsonBlock(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  for (std::size_t j = 0; j < kComponents; ++j) {
    for (std::size_t i = 0; i < kComponents; ++i) b.reals.push_back(kWilsonA[i][j]);
  }
  for (double v : kVolumes) b.reals.push_back(v);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * kComponents * kComponents + 1, 0.0);
  return b;
}

// Slots (0-based) and set header words (1-based) the routes are chosen by.
inline constexpr std::size_t kKValueSlot = 0, kLiquidLiquidSlot = 1, kLiquidEnthalpySlot = 5,
                      kVapourEnthalpySlot = 6, kLiquidDensitySlot = 7, kLiquidViscositySlot = 11,
                      kLiquidConductivitySlot = 13, kSurfaceTensionSlot = 15,
                      kVapourFugacitySlot = 16;
inline constexpr std::size_t kPureLiquidWord = 8, kLiquidVolumeWord = 9, kComponentKWord = 20,
                      kDistributionWord = 21;
inline constexpr std::int32_t kWilsonCode = 404, kSegmentCode = 409, kIdealVapourCode = 107,
                       kDistributionOnlyCode = 504;

// Wilson's activity coefficients with an ideal vapour, the pure liquids' fugacities
// corrected by the Poynting factor with molar volumes from the liquid-density correlations.
inline void activityWithPoynting(fixtures::MethodSetSpec& set) {
  set.codes[kKValueSlot] = kWilsonCode;
  set.options[kKValueSlot] = 4;  // the activity-coefficient route
  set.parameterBlocks.push_back(&wilsonBlock);
  set.slotBlock[kKValueSlot] = static_cast<std::int32_t>(set.parameterBlocks.size());
  set.codes[kVapourFugacitySlot] = kIdealVapourCode;
  set.slotBlock[kVapourFugacitySlot] = 0;
  set.header[kPureLiquidWord - 1] = 1;
  set.header[kLiquidVolumeWord - 1] = 1;
}

// The set's equation for the liquid-liquid K-values too, the split's distribution
// coefficients from their correlations beside it.
inline void distributionCorrelations(fixtures::MethodSetSpec& set) {
  set.codes[kLiquidLiquidSlot] = set.codes[kKValueSlot];
  set.slotBlock[kLiquidLiquidSlot] = set.slotBlock[kKValueSlot];
  set.header[kDistributionWord - 1] = 1;
}

// The segment-fraction activity model: no pair parameters, segment factors of the test.
inline fixtures::MethodBlock segmentBlock(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  b.reals.assign(3 * kComponents * kComponents, 0.0);
  for (double r : {1.0, 1.3, 1.6}) b.reals.push_back(r);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * kComponents * kComponents + 1, 0.0);
  return b;
}

// An activity-coefficient K-value method with an ideal vapour; the fixed-K digit of its option
// word keeps Raoult's law out of the flash's start.
inline void activityMethod(fixtures::MethodSetSpec& set, std::int32_t code,
                    fixtures::MethodBlockBuilder block) {
  set.codes[kKValueSlot] = code;
  set.options[kKValueSlot] = 104;
  set.parameterBlocks.push_back(std::move(block));
  set.slotBlock[kKValueSlot] = static_cast<std::int32_t>(set.parameterBlocks.size());
  set.codes[kVapourFugacitySlot] = kIdealVapourCode;
  set.slotBlock[kVapourFugacitySlot] = 0;
}

// Raoult's law (code 1) for the K-values at OPTION, with an ideal vapour.
inline void raoultsLaw(fixtures::MethodSetSpec& set, std::int32_t option) {
  set.codes[kKValueSlot] = 1;
  set.options[kKValueSlot] = option;
  set.slotBlock[kKValueSlot] = 0;
  set.codes[kVapourFugacitySlot] = kIdealVapourCode;
  set.slotBlock[kVapourFugacitySlot] = 0;
}

inline void libraryMethod(fixtures::MethodSetSpec& set, std::size_t slot) {
  set.codes[slot] = 1;
  set.slotBlock[slot] = 0;
}

// One route of a Peng-Robinson set, the correlation type the route reads, and a pressure
// (kPa) at which the flash takes the route: the liquid routes where the feed is all liquid,
// the vapour and activity routes where it splits.
struct Route {
  std::string name;
  std::function<void(fixtures::MethodSetSpec&)> configure;
  std::int32_t reads;
  double pressure;
};

inline void PrintTo(const Route& route, std::ostream* os) { *os << route.name; }

inline void build(const testing_support::TempDir& dir, const Route& route, std::int32_t missing,
           const std::vector<std::pair<std::size_t, std::int32_t>>& switches = {}) {
  fixtures::ProblemDescription d;
  d.name = "route";
  for (const std::string& n : kNames) d.components.push_back(fixtures::publishedComponent(n));
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("ROUTE", 102);
  route.configure(set);
  // The liquid's transport properties from the library correlations.
  for (std::size_t slot : {kLiquidViscositySlot, kLiquidConductivitySlot, kSurfaceTensionSlot}) {
    libraryMethod(set, slot);
  }

  d.methodSets = {set};
  std::vector<correlation_testing::Record> pressures;
  for (std::int32_t i = 1; i <= kComponents; ++i) {
    pressures.push_back(correlation_testing::antoineRecord(i, 4.0, 650.0 + 150.0 * i, -20.0));
  }
  const std::vector<fixtures::CorrelationSetBlock> all = {
      fixtures::idealGasEnthalpySet(d.components),
      correlation_testing::setBlock(1001, pressures),
      correlation_testing::polynomialSetBlock(211, kLiquidH),
      correlation_testing::polynomialSetBlock(903, kVaporisation),
      correlation_testing::polynomialSetBlock(1231, kDensities),
      correlation_testing::polynomialSetBlock(216, kVapourEntropies),
      correlation_testing::polynomialSetBlock(1221, kConductivities),
      correlation_testing::polynomialSetBlock(1222, kViscosities),
      correlation_testing::polynomialSetBlock(1223, kSurfaceTensions),
      correlation_testing::polynomialSetBlock(1902, kNoComponentK),
      correlation_testing::polynomialSetBlock(1907, kNoComponentK)};
  for (const fixtures::CorrelationSetBlock& b : all) {
    if (b.type != missing) d.correlationSets.push_back(b);
  }
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = kT;
  feed.pressure = route.pressure;
  feed.rate = 1.0;
  feed.composition = kFeed;
  d.streams = {feed};
  for (const auto& [number, value] : switches) d.gdp[100 + number - 1] = value;
  fixtures::buildProblem(dir.path(), d);
}

// The three calls on the open problem: VFLASH type 1, VPROPS of the liquid, UFLSH type 1;
// each status, and whether every output of a failed call is 0.0.
struct Answers {
  std::int32_t vflash = -999, vprops = -999, uflsh = -999;
  bool cleared = true;
  std::string printed;  // the lines the three calls printed on the standard output
  float vapourRate = -9.0f, liquidRate = -9.0f;        // word 1 of UFLSH's VAP and LIQ
  double vapourFraction = -9.0, vapourEntropy = -9.0;  // FRACV and ENTRV of VFLASH
};

// UFLSH type 1 of the feed at PRESSURE (kPa): its status, the vapour and liquid rates, and
// whether every output of a failed call is 0.0 (into A).
inline void flashVector(double pressure, Answers& a) {
  const std::int32_t type = 1;
  std::vector<float> f(10 + kComponents, 0.0f);
  f[0] = 100.0f;
  // 300 K in F, the pressure in psia (6.894757 kPa, NIST SP 811 Appendix B).
  f[1] = static_cast<float>(kT * 1.8 - 459.67);
  f[2] = static_cast<float>(pressure / 6.894757293168361);
  for (std::size_t i = 0; i < kFeed.size(); ++i) f[10 + i] = 100.0f * static_cast<float>(kFeed[i]);
  std::vector<float> vap(f.size(), -9.0f), liq(f.size(), -9.0f), wat(f.size(), -9.0f);
  std::vector<float> k(kComponents, -9.0f);
  UFLSH(f.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &a.uflsh);
  a.vapourRate = vap[0];
  a.liquidRate = liq[0];
  if (a.uflsh != 0) {
    const auto zero = [&a](float v) { a.cleared = a.cleared && v == 0.0f; };
    for (const auto* v : {&vap, &liq, &wat}) {
      for (float e : *v) zero(e);
    }
    for (float e : k) zero(e);
  }
}

// What the process prints on its standard output (where the library's output unit writes)
// while CALL runs.
inline std::string printedBy(const std::function<void()>& call) {
  const testing_support::TempDir dir;
  const std::string file = dir.file("printed.txt").string();
  std::fflush(stdout);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int saved = ::dup(1);
  ::dup2(fd, 1);
  ::close(fd);
  call();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  return testing_support::readFile(file);
}

// The lines of TEXT that hold WHAT.
inline int linesHolding(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0, end = 0; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.substr(at, end - at).find(what) != std::string::npos) ++n;
  }
  return n;
}

// The three calls at PRESSURE (kPa), their answers into A.
inline void callEach(double pressure, Answers& a) {
  const std::string stream = "FEED";
  const auto len = static_cast<std::int32_t>(stream.size());
  const std::int32_t debug = 0, ncomp = kComponents;
  const double t = kT, p = pressure * 1000.0;
  std::vector<double> z = kFeed;
  exports_test::VflashCall c;
  c.stream = stream;
  c.t = t;
  c.p = p;
  c.vfrac = 0.5;
  c.z = kFeed;
  c.ncomp = ncomp;
  c.run();
  a.vflash = c.ierr;
  const std::array<double, 11> o = c.results();
  a.vapourFraction = o[8];
  a.vapourEntropy = o[5];
  const auto zero = [&a](double v) { a.cleared = a.cleared && v == 0.0; };
  if (a.vflash != 0) {
    for (double v : o) zero(v);
    for (const auto* v : {&c.y, &c.x, &c.w}) {
      for (double e : *v) zero(e);
    }
  }

  const std::int32_t liquid = 2, nprop = 9;
  std::array<double, 9> props;
  props.fill(-9.0);
  VPROPS(&debug, stream.data(), len, &t, &p, z.data(), &liquid, &ncomp, &nprop, props.data(),
         &a.vprops);
  if (a.vprops != 0) {
    for (double v : props) zero(v);
  }

  flashVector(pressure, a);
}

// The three calls at PRESSURE (kPa): their answers and what they printed.
inline Answers callAll(double pressure) {
  Answers a;
  a.printed = printedBy([&a, pressure] { callEach(pressure, a); });
  return a;
}

}  // namespace missing_sets
