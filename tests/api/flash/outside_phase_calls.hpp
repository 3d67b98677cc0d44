// The phase calls of the outside sweep (outside_sweep_test.cpp): from each answer of VFLASH at a
// given T and P, what a host asks next of the same state, held against the tests' own
// long-double equation (support/peng_robinson_reference.hpp, support/phase_judge.hpp).
//   - VPROPS of each phase the answer returns (a single phase included), as the word that holds
//     it names it (IPHASE 1 for the V words, 2 for the L and W words): status 0, and Z, the molar
//     enthalpy, the molar entropy and the molar volume (the wet volume flow of one set-5 rate
//     unit) of the equation's root within 1e-6 of each. The enthalpy and entropy are the
//     library's own ideal gas (VPROPS of the phase at 1e-3 kPa, less the equation's residual
//     there) plus the equation's residual at T and P, the entropy less R ln(P / 1e-3 kPa). Where
//     the equation splits the phase at 1e-3 kPa (a liquid of heavy ends at a low temperature,
//     whose dew pressure lies below that), VPROPS' entropy there is that of the vapour its
//     flash finds, as the header says, no ideal gas of the whole phase: the entropy is then not
//     judged (counted apart);
//   - UFLSH of type 1 on the feed's stream vector at the same T and P: status 0, an answer
//     stable and balanced to 1.1e-6 on the equation at the state the vector's words name (on
//     the free-water set the balance alone), each phase in the same word (vapour, liquid, water
//     vector) as VFLASH names it, and each phase's Z (word 7) the equation's within 1e-5 (the
//     words' single precision);
//   - UFLSH of types 3 and 9 from 3 % below that T, given the answer's own total enthalpy (the
//     sum of its vectors' word 4) and the entropy the last VFLASH of type 9 stored (the VFLASH
//     answer's): the temperature within 1e-7 of the state the value names (beside the base
//     state by the rounding of the words the value is made of, over its slope in T);
//   - no call of status 0 prints a line telling of a failed flash or a refusal.
// Pure-component constants and pair coefficients: the sweep's systems'.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "mixture_maps_support.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "vendrakol.h"

namespace outside_phase_calls {

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using pr_reference::Real;

constexpr double kOnTheEquation = 1e-6;     // VPROPS' values, relative
// The vectors' Z, relative: single-precision words of T, P and the amounts, which beside a nearly
// pure component's critical point move Z by over 1e-6 (ethylene 0.985 at 282 K, 5000 kPa: 1.3e-6).
constexpr double kWordTolerance = 1e-5;
constexpr double kIdealPressure = 1e-3;     // kPa: the ideal gas's enthalpy and entropy
constexpr double kGasConstant = 8.314471;   // kJ/(kmol K), the tests' equation's
constexpr double kRateUnit = 0.45359237;    // kmol in one set-5 molar rate unit (lb-mol)
constexpr double kPsia = 6.894757293168361;  // kPa

struct Counts {
  int props = 0, propsOff = 0, entropyUnjudged = 0, vectors = 0, vectorOff = 0, vectorNames = 0,
      vectorSearches = 0, vectorSearchOff = 0, lines = 0;
};

// What one state's phase calls found: the counts and a line per fault.
struct Report {
  Counts c;
  std::vector<std::string> faults;
};

// Whether a call of STATUS 0 printed a line that tells of a failure or a refusal.
inline bool failurePrinted(std::int32_t status, const std::string& printed) {
  return status == 0 && (printed.find("FAILED") != std::string::npos ||
                         printed.find("REFUSED") != std::string::npos);
}

inline std::string oneLine(std::string text) {
  for (char& ch : text) ch = ch == '\n' ? '/' : ch;
  return text;
}

// VPROPS of the composition X at T K and P kPa as PHASE (1 vapour, 2 liquid), on stream FEED.
struct Props {
  std::int32_t ierr = -999;
  std::array<double, 9> w{};
  std::string printed;
};
inline Props vprops(std::vector<double> x, double t, double p, std::int32_t phase) {
  const std::int32_t debug = 0, nprop = 9, ncomp = static_cast<std::int32_t>(x.size());
  const double pHost = p * 1000.0;
  const std::string stream = "FEED";
  Props r;
  ::testing::internal::CaptureStdout();
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &pHost, x.data(),
         &phase, &ncomp, &nprop, r.w.data(), &r.ierr);
  r.printed = ::testing::internal::GetCapturedStdout();
  return r;
}

// The equation's properties of the phase X (normalised) on ROOT (1 largest, 2 smallest) at T K
// and P kPa, the enthalpy and entropy on the ideal gas IDEAL (VPROPS at kIdealPressure).
struct Expected {
  double z, h, s, volume;  // -, kJ/kmol, kJ/(kmol K), m3 per set-5 rate unit
  double hScale, sScale;   // what the enthalpy's and entropy's 1e-6 is of
  bool idealSplits;        // the phase splits at kIdealPressure: its entropy has no reference
};
inline Expected expectedProps(const MapSystem& s, const std::vector<Real>& x, double t, double p,
                              int root, const Props& ideal) {
  const pr_reference::PengRobinson at = mixture_maps::equationOf(s, {t, p, {}});
  const pr_reference::PengRobinson low = mixture_maps::equationOf(s, {t, kIdealPressure, {}});
  Real z = 0.0L;
  const Real hRes = at.residualEnthalpy(x, root, &z), hRes0 = low.residualEnthalpy(x, 1);
  const Real sRes = at.residualEntropy(x, root), sRes0 = low.residualEntropy(x, 1);
  const double pressureTerm = kGasConstant * std::log(p / kIdealPressure);
  Expected e;
  e.z = static_cast<double>(z);
  e.h = ideal.w[3] / 1000.0 + static_cast<double>(hRes - hRes0);
  e.s = ideal.w[4] / 1000.0 - pressureTerm + static_cast<double>(sRes - sRes0);
  e.volume = e.z * kGasConstant * t / p * kRateUnit;
  e.hScale = std::max(std::fabs(e.h), std::fabs(static_cast<double>(hRes)));
  e.sScale = std::max({std::fabs(e.s), std::fabs(static_cast<double>(sRes)), pressureTerm});
  e.idealSplits = phase_judge::unstable(low, x);
  return e;
}

inline bool within(double got, double expected, double scale,
                   double tolerance = kOnTheEquation) {
  return std::isfinite(got) && std::fabs(got - expected) <= tolerance * std::fabs(scale);
}

// VPROPS of the phase X in the word LETTER of an answer at T K, P kPa.
inline void checkProps(const MapSystem& s, char letter, const std::vector<double>& x, double t,
                       double p, Report& r) {
  ++r.c.props;
  const std::int32_t phase = letter == 'V' ? 1 : 2;
  double sum = 0.0;
  for (const double v : x) sum += v;
  std::vector<Real> xr;
  for (const double v : x) xr.push_back(v / sum);
  const Props ideal = vprops(x, t, kIdealPressure, 1);
  const Props got = vprops(x, t, p, phase);
  std::ostringstream o;
  o << std::setprecision(10) << "VPROPS of the " << letter << " words (IPHASE " << phase << ")";
  if (failurePrinted(got.ierr, got.printed) || failurePrinted(ideal.ierr, ideal.printed)) {
    ++r.c.lines;
    r.faults.push_back(o.str() + " answered after '" + oneLine(got.printed + ideal.printed) + "'");
  }
  if (got.ierr != 0 || ideal.ierr != 0) {
    ++r.c.propsOff;
    o << " status " << got.ierr << " (at 1e-3 kPa " << ideal.ierr << ")";
    r.faults.push_back(o.str());
    return;
  }
  const Expected e = expectedProps(s, xr, t, p, phase == 1 ? 1 : 2, ideal);
  const double h = got.w[3] / 1000.0, entropy = got.w[4] / 1000.0;
  if (e.idealSplits) ++r.c.entropyUnjudged;
  if (!within(got.w[6], e.z, e.z) || !within(h, e.h, e.hScale) ||
      (!e.idealSplits && !within(entropy, e.s, e.sScale)) ||
      !within(got.w[8], e.volume, e.volume)) {
    ++r.c.propsOff;
    o << ": Z " << got.w[6] << " (equation " << e.z << ") H " << h << " (" << e.h << ") S "
      << entropy << " (" << e.s << ") volume " << got.w[8] << " (" << e.volume << ")";
    r.faults.push_back(o.str());
  }
}

// UFLSH of TYPE on one set-5 rate unit of the feed Z at T K and P kPa (T and P rounded to the
// vector's words), WORD4 its total enthalpy word: the status, the three phase vectors and the
// state the words name.
struct Vectors {
  std::int32_t ierr = -999;
  std::array<std::vector<float>, 3> v;  // vapour, liquid, water
  std::string printed;
  double t = 0.0, p = 0.0, amounts = 0.0;  // K, kPa; the sum of the feed's amount words
  std::vector<double> z;                   // the feed the words name, normalised
};
inline double kelvinOf(float fahrenheit) {
  return static_cast<double>(5.0F / 9.0F) * (static_cast<double>(fahrenheit) + 459.67F);
}
inline Vectors uflsh(const std::vector<double>& z, double t, double p, std::int32_t type,
                     float word4 = 0.0F) {
  std::vector<float> feed(10 + z.size(), 0.0F);
  feed[0] = 1.0F;
  feed[1] = static_cast<float>(t * 1.8 - 459.67);
  feed[2] = static_cast<float>(p / kPsia);
  feed[3] = word4;
  Vectors r;
  for (std::size_t i = 0; i < z.size(); ++i) {
    feed[10 + i] = static_cast<float>(z[i]);
    r.amounts += static_cast<double>(feed[10 + i]);
  }
  for (std::size_t i = 0; i < z.size(); ++i) r.z.push_back(static_cast<double>(feed[10 + i]) / r.amounts);
  r.t = kelvinOf(feed[1]);
  r.p = static_cast<double>(feed[2]) * static_cast<double>(static_cast<float>(kPsia));
  for (std::vector<float>& v : r.v) v.assign(feed.size(), 0.0F);
  std::vector<float> k(z.size(), 0.0F);
  ::testing::internal::CaptureStdout();
  UFLSH(feed.data(), r.v[0].data(), r.v[1].data(), r.v[2].data(), k.data(), &type, &r.ierr);
  r.printed = ::testing::internal::GetCapturedStdout();
  return r;
}

// The phases of the vectors V (amount per unit of feed, mole fractions) and their letters.
inline std::vector<phase_judge::Phase> vectorPhases(const Vectors& v, std::string& letters) {
  std::vector<phase_judge::Phase> out;
  for (std::size_t k = 0; k < 3; ++k) {
    const double rate = static_cast<double>(v.v[k][0]);
    if (!(rate > 0.0)) continue;
    letters += "VLW"[k];
    phase_judge::Phase ph{static_cast<Real>(rate / v.amounts), {}};
    for (std::size_t i = 0; i < v.z.size(); ++i) {
      ph.x.push_back(static_cast<Real>(v.v[k][10 + i]) / static_cast<Real>(rate));
    }
    out.push_back(ph);
  }
  return out;
}

// The total enthalpy word the vectors' phases sum to, and what rounding it carries.
inline double totalEnthalpy(const Vectors& v, double& rounding) {
  double sum = 0.0;
  rounding = 0.0;
  for (const std::vector<float>& w : v.v) {
    sum += static_cast<double>(w[3]);
    rounding += exports_test::halfPlace(static_cast<double>(w[3]));
  }
  rounding += exports_test::halfPlace(sum) + 2.0 * exports_test::kWordPrecision * std::fabs(sum);
  return sum;
}

// The temperature of the vectors of an answer (every phase carries it), K.
inline double vectorTemperature(const Vectors& v) {
  for (const std::vector<float>& w : v.v) {
    if (w[0] > 0.0F) return kelvinOf(w[1]);
  }
  return 0.0;
}

// UFLSH of types 3 and 9 from 3 % below the state of the type-1 vectors ONE, given their total
// enthalpy and the entropy the last VFLASH of type 9 stored (ENTROPY_ASKED: the VFLASH answer
// BASE's, which that call met within ALLOWED_S of BASE's temperature).
inline void checkVectorSearches(const MapState& st, const Vectors& one,
                                const exports_test::VflashCall& base, bool entropyAsked,
                                double allowedS, Report& r) {
  // Half a place of the temperature word given and of the one returned, in degrees Fahrenheit.
  const double words = 2.0 * exports_test::halfPlace(one.t * 1.8 - 459.67) / 1.8;
  double rounding = 0.0, besideRounding = 0.0;
  const double total = totalEnthalpy(one, rounding);
  const Vectors beside = uflsh(st.z, one.t * (1.0 + 1e-5), st.p, 1);
  const double slope = (totalEnthalpy(beside, besideRounding) - total) / (beside.t - one.t);
  const double named =
      beside.ierr == 0 && std::isfinite(slope) && slope != 0.0 ? rounding / std::fabs(slope) : 0.0;
  for (const std::int32_t type : {3, 9}) {
    if (type == 9 && !entropyAsked) continue;
    ++r.c.vectorSearches;
    const Vectors q = uflsh(st.z, one.t * 0.97, st.p, type, static_cast<float>(total));
    const double baseT = type == 3 ? one.t : base.tOut;
    const double allowed = type == 3 ? 1e-7 * one.t + named + words : allowedS + words;
    const double found = vectorTemperature(q);
    std::ostringstream o;
    o << std::setprecision(10) << "UFLSH type " << type << " from " << one.t * 0.97 << " K";
    if (failurePrinted(q.ierr, q.printed)) {
      ++r.c.lines;
      r.faults.push_back(o.str() + " answered after '" + oneLine(q.printed) + "'");
    }
    if (q.ierr != 0 || std::fabs(found - baseT) > allowed) {
      ++r.c.vectorSearchOff;
      o << ": status " << q.ierr << " T " << found << " K (base " << baseT << ", off by "
        << found / baseT - 1.0 << ", allowed " << allowed / baseT << ")";
      r.faults.push_back(o.str());
    }
  }
}

// Each phase vector's Z (word 7) against the equation EOS at its state: a line for
// those off, empty when none is.
inline std::string vectorZOff(const pr_reference::PengRobinson& eos, const Vectors& one,
                              const std::vector<phase_judge::Phase>& phases,
                              const std::string& letters) {
  std::ostringstream o;
  o << std::setprecision(10);
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const std::size_t word = std::string("VLW").find(letters[k]);
    Real z = 0.0L;
    eos.lnPhi(phases[k].x, &z, word == 0 ? 1 : 2);
    const double got = static_cast<double>(one.v[word][6]);
    if (!within(got, static_cast<double>(z), static_cast<double>(z), kWordTolerance)) {
      o << " " << letters[k] << " Z " << got << " (equation " << static_cast<double>(z) << ");";
    }
  }
  return o.str();
}

// UFLSH of the state ST from the VFLASH answer BASE (status 0) on a route of the equation's set
// or (FREE_WATER) of the free-water set.
inline void checkVectors(const MapSystem& s, const MapState& st,
                         const exports_test::VflashCall& base, bool freeWater, bool entropyAsked,
                         double allowedS, Report& r) {
  ++r.c.vectors;
  const Vectors one = uflsh(st.z, st.t, st.p, 1);
  if (failurePrinted(one.ierr, one.printed)) {
    ++r.c.lines;
    r.faults.push_back("UFLSH type 1 answered after '" + oneLine(one.printed) + "'");
  }
  if (one.ierr != 0) {
    ++r.c.vectorOff;
    r.faults.push_back("UFLSH type 1 refused " + std::to_string(one.ierr) +
                       " where VFLASH answers");
    return;
  }
  std::string letters, expected;
  const std::vector<phase_judge::Phase> phases = vectorPhases(one, letters);
  if (base.fv > 0.0) expected += 'V';
  if (base.fl > 0.0) expected += 'L';
  if (base.fw > 0.0) expected += 'W';
  if (letters != expected) {
    ++r.c.vectorNames;
    r.faults.push_back("UFLSH type 1 answers in the words " + letters + " where VFLASH's are " +
                       expected);
  }
  const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, {one.t, one.p, one.z});
  const std::vector<Real> feed(one.z.begin(), one.z.end());
  std::string why;
  if (!freeWater) {
    const phase_judge::Verdict v = phase_judge::judge(eos, feed, phases);
    if (!v.stable() || !v.balanced(1.1e-6L)) why += " judge: " + v.faults(1.1e-6L) + ";";
    if (letters == expected) why += vectorZOff(eos, one, phases, letters);
  } else if (phase_judge::balanceOff(feed, phases) > 1.1e-6L) {
    why += " balance off;";
  }
  if (!why.empty()) {
    ++r.c.vectorOff;
    r.faults.push_back("UFLSH type 1 (" + letters + "):" + why + " " +
                       phase_judge::describe(phases));
  }
  checkVectorSearches(st, one, base, entropyAsked, allowedS, r);
}

// The phase calls of the VFLASH answer BASE (status 0) of the state ST of S.
inline Report phaseCalls(const MapSystem& s, const MapState& st,
                         const exports_test::VflashCall& base, bool freeWater, bool entropyAsked,
                         double allowedS) {
  Report r;
  if (base.ierr != 0) return r;
  // The free-water set's phases are its model's, not the equation's.
  if (!freeWater) {
    const double t = base.tOut, p = base.pOut / 1000.0;
    if (base.fv > 0.0) checkProps(s, 'V', base.y, t, p, r);
    if (base.fl > 0.0) checkProps(s, 'L', base.x, t, p, r);
    if (base.fw > 0.0) checkProps(s, 'W', base.w, t, p, r);
  }
  checkVectors(s, st, base, freeWater, entropyAsked, allowedS, r);
  return r;
}

}  // namespace outside_phase_calls
