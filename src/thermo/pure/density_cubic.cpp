// The cubic-equation route of the liquid-density dispatcher: the pure-component and pair
// terms at T (the held block's term cache), the mixing rule of the method code and the
// liquid root.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "methods/methods.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/activity_kernels.hpp"
#include "thermo/pure/cubic_eos.hpp"
#include "thermo/pure/cubic_terms.hpp"
#include "thermo/pure/density_internal.hpp"
#include "thermo/pure/eos_internal.hpp"
#include "thermo/pure/kept_resets.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace pure {

namespace {

using methods::LDSTAT;
using storage::CORSTO;

constexpr const char* kDnliqName = "DNLIQ";
// The smallest mole fraction of the associating component that selects EOSZRA.
constexpr double kAssociatingFraction = 1.0e-12;

// The arrays of the route, kept between calls (the library is single-threaded) so that a
// warm call allocates nothing.
struct CubicDensityWork {
  std::vector<double> abar, bbar, lnphi;
  std::vector<double> lngam, lngamT, sums, nrtl;
  std::vector<std::int32_t> descriptor;
};
// Kept between calls so that a warm call allocates nothing; every problem open starts it
// again.
CubicDensityWork cubicWork;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::densityCubic() { cubicWork = {}; }

namespace {

CubicDensityWork& cubicWorkFor(std::size_t n) {
  CubicDensityWork& w = cubicWork;
  for (auto* v : {&w.abar, &w.bbar, &w.lnphi, &w.lngam, &w.lngamT}) {
    if (v->size() < n) v->resize(n);
  }
  if (w.sums.size() < 4 * n) w.sums.resize(4 * n);
  return w;
}

bool isAsymmetric(std::int32_t code) {
  return code == 111 || code == 114 || code == 116 || code == 117 || code == 121 || code == 122 ||
         code == 502;
}

bool isExcessRule(std::int32_t code) { return code == 109 || code == 112; }

// Integer word K (1-based) of the first integer sector.
std::int32_t& integerWord(std::int32_t k) { return CORSTO[LDSTAT.integerSector1 + k]; }

// The quadratic rule of CODE (level 1) into MIX; false for a code of none. PAIRWORDS are the
// block's words after the three pair groups: the flagged factors or the exponents c1, c2.
bool liquidMixture(std::int32_t code, MixingRequest q, std::span<const double> pairWords,
                   std::span<const double> tc, MixingResult& mix) {
  const std::int32_t nc = q.nc;
  const auto n = static_cast<std::size_t>(nc);
  const std::size_t np = eos_internal::pairCount(nc);
  switch (code) {
    case 101:
    case 102:
    case 124:
      classicalRule(q, mix);
      return true;
    case 108: {
      const std::int32_t flagged = integerWord(nc + 1);
      const double tw =
          flagged >= 1 && flagged <= nc ? tc[static_cast<std::size_t>(flagged - 1)] : 1.0;
      flaggedRule(q, {pairWords.first(n), flagged, tw}, mix);
      return true;
    }
    case 111:
    case 114:
      asymmetricRule(q, mix);
      return true;
    case 116:
    case 117:
    case 502:
    case 121:
    case 122:
      q.pairs.c1 = pairWords.first(np);
      q.pairs.c2 = pairWords.subspan(np, np);
      if (code == 121 || code == 122) {
        cubeRootRule(q, mix);
      } else {
        pairFractionRule(q, mix);
      }
      return true;
    default:
      return false;
  }
}

// The NRTL terms of the excess rules from the block's second sectors, the cached terms
// written back for the next call.
ExcessTerms nrtlExcess(std::span<const double> x, double t, std::int32_t nc, CubicDensityWork& w,
                       double u1, double u2) {
  const auto n = static_cast<std::size_t>(nc);
  const std::size_t np = eos_internal::pairCount(nc);
  const std::size_t n2 = n * n;
  const std::size_t reals = 5 * n2 + 4 * n2 + 1;
  if (w.nrtl.size() < reals) w.nrtl.resize(reals);
  for (std::size_t q = 0; q < reals; ++q) {
    w.nrtl[q] = CORSTO.real(LDSTAT.realSector2 + static_cast<std::int32_t>(q) + 1);
  }
  const std::size_t words = 6 + np;
  if (w.descriptor.size() < words) w.descriptor.resize(words);
  for (std::size_t q = 0; q < words; ++q) {
    w.descriptor[q] = CORSTO[LDSTAT.integerSector2 + static_cast<std::int32_t>(q) + 1];
  }
  double g = 0.0, hE = 0.0, gTT = 0.0;
  const std::span<double> nrtl(w.nrtl.data(), reals);
  VTNRTL(x, t, nc, 0, nrtl.first(5 * n2), std::span<std::int32_t>(w.descriptor.data(), words),
         nrtl.subspan(5 * n2), std::span<double>(w.sums.data(), 4 * n),
         std::span<double>(w.lngam.data(), n), std::span<double>(w.lngamT.data(), n), {}, g, hE,
         gTT);
  for (std::size_t q = 5 * n2; q < reals; ++q) {
    CORSTO.setReal(LDSTAT.realSector2 + static_cast<std::int32_t>(q) + 1, w.nrtl[q]);
  }
  for (std::size_t q = 0; q < words; ++q) {
    CORSTO[LDSTAT.integerSector2 + static_cast<std::int32_t>(q) + 1] = w.descriptor[q];
  }
  return {std::span<const double>(w.lngam.data(), n),
          std::span<const double>(w.lngamT.data(), n),
          {},
          g,
          gTT,
          u1,
          u2};
}

// The associating component of method 122 (1-based) when its mole fraction selects the
// associating root; 0 otherwise.
std::int32_t associatingComponent(std::int32_t code, std::int32_t nc, std::span<const double> x) {
  if (code != cubicblock::kAssociatingCode || integerWord(cubicblock::associatingCount(nc)) < 1) {
    return 0;
  }
  const auto n = static_cast<std::size_t>(nc);
  eos_internal::requireLength(
      std::span<const std::int32_t>(CORSTO.words(LDSTAT.integerSector1 + 1, LDSTAT.integerLength1)),
      n + 5, kDnliqName, "CUBIC INTEGERS");
  const std::int32_t first = integerWord(cubicblock::associatingIndices(nc));
  if (first >= 1 && first <= nc && x[static_cast<std::size_t>(first - 1)] >= kAssociatingFraction) {
    return first;
  }
  return 0;
}

// Real words the cubic route of CODE (GROUPS pair groups) reads for NC components: the
// pure-component words, the pair groups, and the flags of 108 or the shifts of 124.
std::size_t cubicRealWords(std::int32_t code, std::int32_t nc, std::int32_t groups) {
  const auto n = static_cast<std::size_t>(nc);
  std::size_t need = static_cast<std::size_t>(cubicblock::pairs(nc) - 1) +
                     static_cast<std::size_t>(groups) * eos_internal::pairCount(nc);
  if (code == 108) need += n;
  if (code == 124) need += 5 * n;
  return need;
}

}  // namespace

namespace density_internal {

bool cubicLiquidBlockServes(std::int32_t code, std::int32_t nc) {
  const std::int32_t groups = cubicblock::groups(code);
  if (groups == 0 || nc <= 0) return true;
  const auto n = static_cast<std::size_t>(nc);
  if (LDSTAT.realLength1 < 0 ||
      static_cast<std::size_t>(LDSTAT.realLength1) < cubicRealWords(code, nc, groups)) {
    return false;
  }
  const std::int32_t integers = LDSTAT.integerLength1;
  const bool associating = code == cubicblock::kAssociatingCode;
  if (integers < 0 || static_cast<std::size_t>(integers) < n + (associating ? 4 : 3)) return false;
  // The associating root reads the first associating component after the count.
  if (associating && integerWord(cubicblock::associatingCount(nc)) >= 1) {
    return static_cast<std::size_t>(integers) >= n + 5;
  }
  return true;
}

bool cubicLiquid(std::int32_t code, std::int32_t nc, double t, double p, std::span<const double> x,
                 std::span<const double> block, double& z) {
  const std::int32_t groups = cubicblock::groups(code);
  if (groups == 0) return false;
  const auto n = static_cast<std::size_t>(nc);
  const std::size_t np = eos_internal::pairCount(nc);
  const std::size_t width = groups == 3 ? np : 2 * np;
  const auto at = [&](std::int32_t word) { return static_cast<std::size_t>(word - 1); };
  const std::size_t pairStart = at(cubicblock::pairs(nc));
  const std::size_t need = cubicRealWords(code, nc, groups);
  eos_internal::requireLength(block, need, kDnliqName, "CUBIC BLOCK");
  eos_internal::requireLength(
      std::span<const std::int32_t>(CORSTO.words(LDSTAT.integerSector1 + 1, LDSTAT.integerLength1)),
      n + (code == cubicblock::kAssociatingCode ? 4 : 3), kDnliqName, "CUBIC INTEGERS");
  CubicDensityWork& w = cubicWorkFor(n);

  // 1-3. The pure-component and pair terms at T, kept with the block while the temperature
  //      repeats when its cache state asks for it (the state word 2).
  CubicTermsCall termsCall;
  termsCall.code = code;
  termsCall.nc = nc;
  termsCall.t = t;
  termsCall.level = 1;
  termsCall.cacheAllowed = true;
  termsCall.pairTerms = !isExcessRule(code);
  termsCall.storesK = isAsymmetric(code);
  termsCall.groups = groups;
  termsCall.words = need;
  termsCall.routine = kDnliqName;
  const CubicTerms terms = heldCubicTerms(termsCall);
  if (terms.evaluated) DNCNTS.termEvaluations += 1;
  // The terms' copy of the block: the words they were formed from.
  block = terms.block;
  const double u1 = block[at(cubicblock::kU1)];
  const double u2 = block[at(cubicblock::kU2)];
  const std::span<const double> cov = block.subspan(at(cubicblock::covolume(nc)), n);
  const std::span<const double> tc = block.subspan(at(cubicblock::criticalTemperature(nc)), n);
  const std::span<const double> sqrta = terms.sqrta;

  // 4. The mixing rule of the code.
  MixingResult mix;
  mix.abar = std::span<double>(w.abar.data(), n);
  mix.bbar = std::span<double>(w.bbar.data(), n);
  const std::span<const double> pairWords = block.subspan(pairStart + 3 * width);
  const MixingRequest q{sqrta, {}, {}, cov, 1, nc, x, t, {.k1 = terms.k1, .k2 = terms.k2}};
  if (isExcessRule(code)) {
    excessRule({terms.a, {}, {}, cov, 1, nc, x, t, {}}, nrtlExcess(x, t, nc, w, u1, u2), mix);
  } else if (!liquidMixture(code, q, pairWords, tc, mix)) {
    return false;
  }

  // 5. The liquid root; EOSZRA for method 122 with an associating component present.
  const RootRequest request{kLiquidPhase, 1, nc, p, kReferencePressure, u1, u2, t};
  RootResult root;
  root.z = z;
  root.lnphi = std::span<double>(w.lnphi.data(), n);
  const std::int32_t associating = associatingComponent(code, nc, x);
  if (associating > 0) {
    associatingRoot(mix.terms(), request, root, associating,
                    x[static_cast<std::size_t>(associating - 1)], x);
  } else {
    // The liquid's density is a state of the equation: the root of the cubic, never a
    // pseudo-root. The root status stays local: a density between two K-value calls leaves
    // the flash's pseudo-root signal (ISEUDL) as the K-values set it.
    cubicRoot(mix.terms(), request, root, kRootOfCubic);
  }
  z = root.z;

  // 6. The volume shift of method 124.
  if (code == 124) {
    const std::span<const double> shifts = block.subspan(pairStart + 3 * width + 4 * n, n);
    DNVIR(z, t, p, nc, shifts, x, z);
  }
  return true;
}

}  // namespace density_internal
}  // namespace pure
