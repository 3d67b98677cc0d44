// Support of the tests that call the shared library's exports as a C++ host does: a problem
// opened through PAOPEN, the one VFLASH call of every test, and the natural-gas plant built
// once for a suite and opened for each of its tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace exports_test {

// The Peng-Robinson set of the three-phase problems: one equation (code 102) for the
// vapour-liquid and the liquid-liquid K-values, entropies from the equation, the pair
// coefficients KIJ (packed triangle). With FORM Soave-Redlich-Kwong the same set with the
// Soave equation (code 101).
inline fixtures::MethodSetSpec threePhaseSet(
    std::vector<double> kij, fixtures::CubicForm form = fixtures::CubicForm::PengRobinson) {
  const bool soave = form == fixtures::CubicForm::SoaveRedlichKwong;
  const std::int32_t code = soave ? 101 : 102;
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet(soave ? "SRK-VLLE" : "PR-VLLE", code);
  set.options[0] = 2;
  set.options[9] = set.options[10] = 3;  // entropies from the equation of state
  set.parameterBlocks.at(0) = [kij, code, form](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(code, form, c, kij);
  };
  set.codes[1] = code;  // the liquid-liquid K-values: the same equation
  set.slotBlock[1] = set.slotBlock[0];
  return set;
}

// The stream FEED of one mole at T K, P kPa and composition Z.
inline fixtures::StreamSpec feedStream(double t, double p, std::vector<double> z) {
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = t;
  feed.pressure = p;
  feed.rate = 1.0;
  feed.composition = std::move(z);
  return feed;
}

// SETS streams, SET1 to SETn, each naming the method set of its number, of one mole at T K,
// P kPa and composition Z.
inline void addSetStreams(fixtures::ProblemDescription& d, std::size_t sets, double t, double p,
                          const std::vector<double>& z) {
  for (std::size_t set = 1; set <= sets; ++set) {
    fixtures::StreamSpec s = feedStream(t, p, z);
    s.name = "SET" + std::to_string(set);
    s.integerWords = {{fixtures::kStreamMethodSetWord, static_cast<std::int32_t>(set)}};
    d.streams.push_back(s);
  }
}

// The problem NAME of the published components NAMES in the three-phase set (pair
// coefficients KIJ) with one stream, FEED, at T K, P kPa and composition Z.
inline fixtures::ProblemDescription threePhaseProblem(const std::string& name,
                                                      const std::vector<std::string>& names,
                                                      std::vector<double> kij, double t, double p,
                                                      std::vector<double> z) {
  fixtures::ProblemDescription d;
  d.name = name;
  for (const std::string& n : names) d.components.push_back(fixtures::publishedComponent(n));
  d.methodSets = {threePhaseSet(std::move(kij))};
  d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
  d.streams = {feedStream(t, p, std::move(z))};
  return d;
}

// Opens the problem NAME of DIR through PAOPEN; its status.
inline std::int32_t openThroughExport(const testing_support::TempDir& dir,
                                      const std::string& name) {
  const std::string path = (dir.path() / name).string();
  const std::string dir2 = dir.path().string() + "/";
  std::int32_t iout = 0, ierr = -1;
  PAOPEN(path.data(), static_cast<std::int32_t>(path.size()), dir2.data(),
         static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
  return ierr;
}

// One VFLASH call as a host makes it, every one of its arguments a member: the inputs in the
// host's units (T in K, P in Pa, 1000 x kPa; enthalpy and entropy in the set's), the results
// -9 (the status -999) until the call writes them. A test with its own defaults derives from
// it (SELF: the derived type, which run() returns). run() widens Y, X and W to NCOMP's slots
// first (to at most 200: VFLASH refuses more), never Z. An input named in NULLS is passed as a
// null address, as a careless host might.
enum NullInput : unsigned {
  kNullT = 1U << 0,
  kNullP = 1U << 1,
  kNullVfrac = 1U << 2,
  kNullH = 1U << 3,
  kNullS = 1U << 4,
  kNullHmin = 1U << 5,
  kNullHmax = 1U << 6,
  kNullTol = 1U << 7,
};
template <class Self>
struct VflashCallOf {
  std::string stream = "FEED";
  std::int32_t debug = 0;
  double t = 0.0, p = 0.0, vfrac = 0.0, h = 0.0, s = 0.0;
  std::vector<double> z;
  std::int32_t type = 1;
  std::int32_t ncomp = 0;
  std::int32_t iesti = 0;
  double hmin = 0.0, hmax = 0.0;
  std::int32_t maxit = 60;
  double tol = 1e-6;
  // Out.
  double tOut = -9, pOut = -9, hv = -9, hl = -9, hw = -9, sv = -9, sl = -9, sw = -9, fv = -9,
         fl = -9, fw = -9;
  std::vector<double> y, x, w;
  std::int32_t ierr = -999;
  unsigned nulls = 0;  // NullInput bits

  Self& run() {
    const auto slots = static_cast<std::size_t>(std::clamp(ncomp, 0, 200));
    for (std::vector<double>* v : {&y, &x, &w}) {
      if (v->size() < slots) v->resize(slots, -9.0);
    }
    const auto in = [this](double& v, unsigned bit) { return (nulls & bit) != 0 ? nullptr : &v; };
    VFLASH(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), in(t, kNullT),
           in(p, kNullP), in(vfrac, kNullVfrac), in(h, kNullH), in(s, kNullS), z.data(), &type,
           &ncomp, &iesti, in(hmin, kNullHmin), in(hmax, kNullHmax), &maxit, in(tol, kNullTol),
           &tOut, &pOut, &hv, &hl, &hw, &sv, &sl, &sw, &fv, &fl, &fw, y.data(), x.data(), w.data(),
           &ierr);
    return static_cast<Self&>(*this);
  }
  // The feed's molar enthalpy and entropy, as ENTHIN and ENTRIN take them.
  double enthalpy() const { return fv * hv + fl * hl + fw * hw; }
  double entropy() const { return fv * sv + fl * sl + fw * sw; }
  // The eleven scalar results in the call's order: T, P, HV, HL, HW, SV, SL, SW, FV, FL, FW.
  std::array<double, 11> results() const {
    return {tOut, pOut, hv, hl, hw, sv, sl, sw, fv, fl, fw};
  }
};
struct VflashCall : VflashCallOf<VflashCall> {};

// The relative precision of a single-precision word: half its last place.
constexpr double kWordPrecision = 0.5 / (1 << 23);

// Half the last place of the single-precision word X.
inline double halfPlace(double x) {
  const auto word = static_cast<float>(std::fabs(x));
  return 0.5 * (static_cast<double>(std::nextafter(word, 2.0F * word + 1.0F)) -
                static_cast<double>(word));
}

// The rounding of the single-precision words a reported enthalpy (ENTROPY false) or entropy of
// C is made of: each phase's fraction (a word of its own: half its last place) and the phase's
// value times that fraction (a word in the vectors' units: up to 2^-24 of it), so that the
// sum can lie this far from the state's own value. A rich gas condensate of 88 % vapour at
// 400 K, 6000 kPa had its vapour's fraction and entropy each rounded by about 0.9 of that the
// same way: 2.8e-5 kJ/(kmol K) in all, 2.7e-7 of T over the slope of its entropy.
inline double reportedRounding(const VflashCall& c, bool entropy) {
  const double v[] = {entropy ? c.sv : c.hv, entropy ? c.sl : c.hl, entropy ? c.sw : c.hw};
  const double f[] = {c.fv, c.fl, c.fw};
  double r = 0.0;
  for (int k = 0; k < 3; ++k) {
    r += std::fabs(v[k]) * halfPlace(f[k]) + std::fabs(f[k] * v[k]) * kWordPrecision;
  }
  return r;
}

// K: what a type-3 (ENTROPY false) or type-9 answer given the value BASE reported may miss
// BASE's temperature by. 1e-7 of T from the state the value names; that state lies from BASE's
// by the rounding of the words the value is made of (reportedRounding) over the value's slope
// in T, the slope from BESIDE, a fixed-state flash just above BASE (none known: no allowance);
// an enthalpy is held in a word of the vectors' units too, which with the unit conversions to
// and from it moved the acid gas's at 285 K by 9.7e-8 of it: twice a word's precision. And half
// the place of the temperature word returned, in degrees Fahrenheit.
inline double searchedStateAllowance(const VflashCall& base, const VflashCall& beside,
                                     bool entropy) {
  const double given = entropy ? base.entropy() : base.enthalpy();
  const double slope =
      ((entropy ? beside.entropy() : beside.enthalpy()) - given) / (beside.tOut - base.tOut);
  double rounding = reportedRounding(base, entropy);
  if (!entropy) rounding += 2.0 * kWordPrecision * std::fabs(given);
  const double named =
      beside.ierr == 0 && std::isfinite(slope) && slope != 0.0 ? rounding / std::fabs(slope) : 0.0;
  return 1e-7 * base.tOut + named + halfPlace(base.tOut * 1.8 - 459.67) / 1.8;
}

// Whether two calls answered alike bit for bit: the status, the eleven scalar results and the
// three phase vectors.
inline bool answeredAlike(const VflashCall& a, const VflashCall& b) {
  const auto same = [](const auto& u, const auto& v) {
    return u.size() == v.size() && std::memcmp(u.data(), v.data(), sizeof(u[0]) * u.size()) == 0;
  };
  return a.ierr == b.ierr && same(a.results(), b.results()) && same(a.y, b.y) && same(a.x, b.x) &&
         same(a.w, b.w);
}

// VFLASH of TYPE on the feed Z of the stream STREAM at T K and P kPa (the host's P is 1000 x
// that).
inline VflashCall vflash(std::int32_t type, double t, double p, const std::vector<double>& z,
                         const std::string& stream = "FEED") {
  VflashCall c;
  c.stream = stream;
  c.type = type;
  c.t = t;
  c.p = p * 1000.0;
  c.z = z;
  c.ncomp = static_cast<std::int32_t>(z.size());
  return c.run();
}

// UFLSH by TYPE of a stream vector of one unit of the feed Z (ten components at most) at T in
// F and P in psia: its status, the vapour vector and the K-values.
struct VectorFlash {
  std::int32_t status = -1;
  std::array<float, 20> vap{};
  std::array<float, 10> k{};
};
inline VectorFlash vectorFlash(const std::vector<double>& z, float t, float p, std::int32_t type) {
  std::array<float, 20> feed{1.0F, t, p};
  for (std::size_t i = 0; i < z.size() && i < 10; ++i) feed[10 + i] = static_cast<float>(z[i]);
  VectorFlash r;
  std::array<float, 20> liq{}, wat{};
  UFLSH(feed.data(), r.vap.data(), liq.data(), wat.data(), r.k.data(), &type, &r.status);
  return r;
}

// The natural-gas plant of fixtures::naturalGasPlant, built once for the suite, opened through
// PAOPEN for each test and closed by PACLOS after it.
class GasPlantTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), fixtures::naturalGasPlant());
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override { ASSERT_EQ(openThroughExport(*dir_, "gasplant"), 0); }
  void TearDown() override { PACLOS(); }

  static inline std::unique_ptr<testing_support::TempDir> dir_;
};

}  // namespace exports_test
