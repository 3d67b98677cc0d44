// The cubic route of the fugacity routines: the pure-component and pair terms at T (kept while
// the temperature repeats when the block asks for it), the mixing rule of the method code and
// the root of the phase with ln(phi) and its derivatives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/fugacity_routes.hpp"
#include "thermo/equilibrium/kept_resets.hpp"
#include "thermo/equilibrium/method_words.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/pure/pure.hpp"

namespace equilibrium::fugacity_internal {
namespace {

using methods::LDSTAT;
using storage::CORSTO;
namespace cb = pure::cubicblock;

// The smallest mole fraction of the associating component of method 122 that selects EOSZRA.
constexpr double kAssociatingFraction = 1.0e-12;

enum class Rule { None, Classical, Flagged, Asymmetric, CubeRoot, PairFraction, Nrtl, Groups };

bool isSourOrElectrolyte(std::int32_t code) { return services::LMCODB(code); }

Rule ruleOf(std::int32_t code) {
  switch (code) {
    case 101:
    case 102:
    case 124:
      return Rule::Classical;
    case 108:
      return Rule::Flagged;
    case 111:
    case 114:
      return Rule::Asymmetric;
    case 121:
    case 122:
      return Rule::CubeRoot;
    case 116:
    case 117:
    case 502:
      return Rule::PairFraction;
    case 109:
    case 112:
      return Rule::Nrtl;
    case 113:
      return Rule::Groups;
    default:
      return isSourOrElectrolyte(code) ? Rule::PairFraction : Rule::None;
  }
}

// Groups of pair coefficients in the block: 3 (A, B, C of one k), 6 (two k's), 8 (two k's
// and the exponents c1, c2).
std::int32_t groupsOf(std::int32_t code) {
  const std::int32_t g = cb::groups(code);
  if (g > 0) return g;
  return isSourOrElectrolyte(code) ? 8 : 1;
}

// Codes whose stored pair term is k itself rather than 1 - k.
bool storesK(Rule rule) {
  return rule == Rule::Asymmetric || rule == Rule::CubeRoot || rule == Rule::PairFraction;
}

// The route's own arrays, kept between calls (single-threaded library) so that a warm call
// allocates nothing; the pure-component and pair terms are the held block's (pure::
// heldCubicTerms).
struct CubicFugacityTerms {
  std::vector<double> abar, abarT, bbar, bbarT, abb, bbb;
  std::vector<double> lnphiT, lnphiP, lnphiN, hrn, zdn;
  std::vector<double> lngam, lngamT, dlngdx, sums, nrtl, groups, groupWork, diagonal;
  std::vector<std::int32_t> descriptor, groupIntegers;
  std::size_t sizedFor = 0;  // the component count the arrays hold at least
  pure::RootResult root;     // the root solver's results, pointed at the arrays each call
};

// Kept between calls so that a warm call allocates nothing; every problem open starts it
// again.
CubicFugacityTerms cubicTerms;

CubicFugacityTerms& cubicTermsFor(std::size_t n) {
  CubicFugacityTerms& w = cubicTerms;
  if (n <= w.sizedFor) return w;
  w.sizedFor = n;
  for (auto* v : {&w.abar, &w.abarT, &w.bbar, &w.bbarT, &w.lnphiT, &w.lnphiP, &w.hrn, &w.zdn,
                  &w.lngam, &w.lngamT}) {
    if (v->size() < n) v->resize(n);
  }
  for (auto* v : {&w.abb, &w.bbb, &w.lnphiN, &w.dlngdx}) {
    if (v->size() < n * n) v->resize(n * n);
  }
  if (w.sums.size() < 4 * n) w.sums.resize(4 * n);
  return w;
}

// The classical mixing sums (values only) of the liquids KCLLIQ evaluates under a slot
// (keepMixingUnder), each with what it was formed from. The sums are those the rule forms
// from these inputs, so a slot served again gives them to the last bit. Every problem open
// forgets them: the terms' value forms are counted from it again.
struct KeptMixing {
  bool held = false;
  std::int64_t termValueForms = 0;
  std::int32_t code = 0, nc = 0;
  std::vector<double> x, sqrta, b;  // the inputs
  double a = 0.0, bm = 0.0;
  std::vector<double> abar, bbar;  // the sums
};
std::vector<KeptMixing> keptMixings;
std::int32_t keptMixingSlot = -1;

[[noreturn]] void shortIntegers(std::string_view routine, std::int32_t need) {
  services::ERRITM("NEEDED", need);
  services::ERRITM("HAVE", LDSTAT.integerLength1);
  services::ABTDMG("KC", routine, routine, "PARAMETER BLOCK TOO SHORT");
}

// The NRTL terms of 109 and 112 from the block's second sectors (parameters 5 N^2, work
// 4 N^2 + 1; descriptor 6 + NP words), written back for the model's own cache.
void nrtlTerms(CubicFugacityTerms& w, const RouteCall& c, std::size_t np, double& g, double& hE,
               double& gTT) {
  const auto n = static_cast<std::size_t>(c.nc);
  const std::size_t n2 = n * n;
  const std::size_t reals = 9 * n2 + 1;
  if (w.nrtl.size() < reals) w.nrtl.resize(reals);
  const std::size_t words = 6 + np;
  if (w.descriptor.size() < words) w.descriptor.resize(words);
  const storage::RealView parameters =
      CORSTO.reals(LDSTAT.realSector2 + 1, static_cast<std::int32_t>(reals));
  const std::span<std::int32_t> descriptorWords =
      CORSTO.words(LDSTAT.integerSector2 + 1, static_cast<std::int32_t>(words));
  const std::span<double> nrtl(w.nrtl.data(), reals);
  parameters.copyTo(nrtl);
  std::copy(descriptorWords.begin(), descriptorWords.end(), w.descriptor.begin());
  const std::int32_t option = c.level >= kCompositionLevel ? 100 : 0;
  pure::VTNRTL(c.x, c.t, c.nc, option, nrtl.first(5 * n2),
               std::span<std::int32_t>(w.descriptor.data(), words), nrtl.subspan(5 * n2),
               std::span<double>(w.sums.data(), 4 * n), std::span<double>(w.lngam.data(), n),
               std::span<double>(w.lngamT.data(), n), std::span<double>(w.dlngdx.data(), n2), g, hE,
               gTT);
  for (std::size_t q = 5 * n2; q < reals; ++q) parameters.set(q, w.nrtl[q]);
  std::copy(w.descriptor.begin(), w.descriptor.begin() + static_cast<std::ptrdiff_t>(words),
            descriptorWords.begin());
}

// The extent of a group model's descriptor (INTEGERS words from INTEGERSECTOR + 1) and of its
// parameters (REALWORDS words) for N components, each count read from the descriptor checked
// against the sectors before it sizes anything: a block of another method holds other words
// there, and its counts could ask for any amount of memory.
struct GroupExtent {
  std::size_t m = 0, ng = 0, words = 0, reals = 0;
  bool held = false;  // every word the model reads lies in the sectors
};

GroupExtent groupExtent(std::size_t n, std::int32_t integerSector, std::int32_t integerWords,
                        std::int32_t realWords) {
  namespace pu = pure;
  GroupExtent e;
  const auto integers = static_cast<std::size_t>(std::max(integerWords, 0));
  const auto reals = static_cast<std::size_t>(std::max(realWords, 0));
  if (integerSector <= 0) return e;
  const auto word = [integerSector](std::size_t k) {
    return CORSTO[integerSector + static_cast<std::int32_t>(k)];
  };
  const auto count = [](std::int32_t v) { return static_cast<std::size_t>(v > 0 ? v : 0); };
  const std::size_t lists = pu::kGroupListsWord - 1;
  if (integers < lists) return e;
  e.m = count(word(pu::kGroupSubgroupsWord));
  e.ng = count(word(pu::kGroupMainGroupsWord));
  if (e.m > integers || e.ng > reals || lists + e.m + n > integers) return e;
  e.words = lists + e.m + n;
  for (std::size_t i = 0; i < n; ++i) {
    e.words += count(word(lists + e.m + i + 1));
    if (e.words > integers) return e;
  }
  const std::size_t ng2 = e.ng * e.ng;
  const auto blockEnd = [&](std::size_t w, std::size_t length) {
    return count(word(w) - 1) + length;
  };
  e.reals = std::max({3 * n + e.m, blockEnd(pu::kGroupBlockAWord, ng2),
                      blockEnd(pu::kGroupBlockBWord, ng2), blockEnd(pu::kGroupBlockCWord, 3 * ng2)});
  e.held = e.reals <= reals;
  return e;
}

// The group model of 113 in the held block's second sectors.
GroupExtent heldGroupExtent(std::size_t n) {
  if (LDSTAT.realSector2 <= 0) return {};
  return groupExtent(n, LDSTAT.integerSector2, LDSTAT.integerLength2, LDSTAT.realLength2);
}

// The group-contribution terms of 113 from the block's second sectors: the model's
// descriptor (integer sector 2) and parameters (real sector 2, with room for psi and dpsi
// after block c), both sized from the descriptor. The component data give the molar masses
// and standard liquid densities of the free-volume variant.
void groupTerms(CubicFugacityTerms& w, const RouteCall& c, double& g, double& hE, double& gTT,
                std::int32_t& status) {
  namespace pu = pure;
  const auto n = static_cast<std::size_t>(c.nc);
  const auto descriptorWord = [](std::size_t k) {
    return CORSTO[LDSTAT.integerSector2 + static_cast<std::int32_t>(k)];
  };
  // The descriptor: its fixed words, the main group of each subgroup, the entry count of
  // each component and the entries; then the parameters up to dpsi.
  const GroupExtent e = heldGroupExtent(n);
  if (!e.held) {
    services::ERRITM("NEEDED", static_cast<std::int32_t>(std::min<std::size_t>(e.reals, INT32_MAX)));
    services::ERRITM("HAVE", LDSTAT.realLength2);
    services::ABTDMG("KC", c.routine, c.routine, "PARAMETER BLOCK TOO SHORT");
  }
  const std::size_t m = e.m, words = e.words, reals = e.reals;
  if (w.descriptor.size() < words) w.descriptor.resize(words);
  for (std::size_t k = 0; k < words; ++k) w.descriptor[k] = descriptorWord(k + 1);
  if (w.groups.size() < reals) w.groups.resize(reals);
  CORSTO.reals(LDSTAT.realSector2 + 1, static_cast<std::int32_t>(reals))
      .copyTo(std::span<double>(w.groups.data(), reals));
  const std::size_t integerWork = 2 * m + m * n, realWork = n + 9 * m;
  if (w.groupIntegers.size() < integerWork) w.groupIntegers.resize(integerWork);
  if (w.groupWork.size() < realWork) w.groupWork.resize(realWork);
  if (w.diagonal.size() < n) w.diagonal.resize(n);
  // The free-volume variant reads the component data.
  std::span<const double> molarMass, liquidDensity;
  constexpr std::int32_t kFreeVolumeVariant = 4;
  if (descriptorWord(pu::kGroupVariantWord) == kFreeVolumeVariant) {
    const auto column = [&](problem::ComponentReal sector, std::size_t k) {
      std::span<double> v = scratch(k, n);
      const std::int32_t start = problem::COPTRS.realSector(sector);
      for (std::size_t i = 0; i < n; ++i)
        v[i] = CORSTO.real(start + static_cast<std::int32_t>(i) + 1);
      return std::span<const double>(v);
    };
    molarMass = column(problem::ComponentReal::MolecularWeight, 20);
    liquidDensity = column(problem::ComponentReal::StandardLiquidDensity, 21);
  }
  const std::int32_t option = c.level >= kCompositionLevel ? 10 : 0;
  pu::EOSMR5(c.x, c.t, c.nc, option, std::span<double>(w.groups.data(), reals),
             std::span<const std::int32_t>(w.descriptor.data(), words),
             static_cast<std::int32_t>(integerWork),
             std::span<std::int32_t>(w.groupIntegers.data(), integerWork),
             static_cast<std::int32_t>(realWork), std::span<double>(w.groupWork.data(), realWork),
             std::span<double>(w.lngam.data(), n), std::span<double>(w.lngamT.data(), n),
             std::span<double>(w.diagonal.data(), n), std::span<double>(w.dlngdx.data(), n * n), g,
             hE, gTT, status, molarMass, liquidDensity);
}

// Where the route's words lie in the held block: the pair start and width of the pair
// groups, and the words the route reads.
struct BlockLayout {
  std::size_t n = 0, np = 0, groups = 0, width = 0, pairStart = 0, need = 0;
};

std::size_t wordIndex(std::int32_t word) { return static_cast<std::size_t>(word - 1); }

BlockLayout layoutOf(const RouteCall& c, Rule rule) {
  BlockLayout l;
  l.n = static_cast<std::size_t>(c.nc);
  l.np = l.n > 1 ? l.n * (l.n - 1) / 2 : 1;
  l.groups = static_cast<std::size_t>(groupsOf(c.code));
  l.width = l.groups == 3 ? l.np : 2 * l.np;
  l.pairStart = wordIndex(cb::pairs(c.nc));
  l.need = l.pairStart + l.groups * l.np;
  if (rule == Rule::Flagged) l.need += l.n;
  return l;
}

// 1-3. The pure-component and pair terms at T from the held block's term cache: kept for the
//      equation-of-state K-value methods other than 109, 112, 113 and the sour-water and
//      electrolyte codes while the block's switch is on. 113 forms its pure-component terms
//      after its activity model (step 4); the NRTL rules carry their own pair terms.
pure::CubicTerms heldTerms(const RouteCall& c, Rule rule, const BlockLayout& l) {
  pure::CubicTermsCall call;
  call.code = c.code;
  call.nc = c.nc;
  call.t = c.t;
  call.level = c.level;
  call.cacheAllowed =
      c.cacheAllowed && rule != Rule::Nrtl && rule != Rule::Groups && !isSourOrElectrolyte(c.code);
  call.pureTerms = rule != Rule::Groups;
  call.pairTerms = rule != Rule::Nrtl && rule != Rule::Groups;
  call.storesK = storesK(rule);
  call.groups = static_cast<std::int32_t>(l.groups);
  call.words = l.need;
  call.routine = c.routine;
  return pure::heldCubicTerms(call);
}

// The excess-energy rule of the NRTL codes (their own activity model) and of 113 (the group
// model, after which its pure-component terms are formed).
void excessMixture(const RouteCall& c, Rule rule, const BlockLayout& l, CubicFugacityTerms& w,
                   const pure::CubicTerms& held, pure::MixingResult& r) {
  const std::span<const double> block = held.block;
  const std::size_t n = l.n;
  const double u1 = block[wordIndex(cb::kU1)], u2 = block[wordIndex(cb::kU2)];
  double g = 0.0, hE = 0.0, gTT = 0.0;
  if (rule == Rule::Nrtl) {
    nrtlTerms(w, c, l.np, g, hE, gTT);
  } else {
    std::int32_t status = 0;
    groupTerms(w, c, g, hE, gTT, status);
    pure::EOSTWU(block.subspan(wordIndex(cb::sqrtAc(c.nc)), n),
                 block.subspan(wordIndex(cb::alpha(c.nc)), 3 * n),
                 CORSTO.words(LDSTAT.integerSector1 + 1, c.nc), c.level, 3, c.nc, c.t,
                 block.subspan(wordIndex(cb::criticalTemperature(c.nc)), n), held.sqrta, held.a,
                 held.aT, held.aTT);
  }
  const std::span<const double> cov = block.subspan(wordIndex(cb::covolume(c.nc)), n);
  const pure::MixingRequest q{held.a, held.aT, held.aTT, cov, c.level, c.nc, c.x, c.t, {}};
  const pure::ExcessTerms e{std::span<const double>(w.lngam.data(), n),
                            std::span<const double>(w.lngamT.data(), n),
                            std::span<const double>(w.dlngdx.data(), n * n),
                            g,
                            gTT,
                            u1,
                            u2};
  pure::excessRule(q, e, r);
}

// The classical rule's values into R from the slot keptMixingSlot where it holds them for
// the same inputs, else formed by the rule and kept there.
void keptClassicalValues(const RouteCall& c, const pure::CubicTerms& held,
                         std::span<const double> cov, const pure::MixingRequest& q,
                         pure::MixingResult& r) {
  const auto slot = static_cast<std::size_t>(keptMixingSlot);
  if (keptMixings.size() <= slot) keptMixings.resize(slot + 1);
  KeptMixing& m = keptMixings[slot];
  const std::size_t n = static_cast<std::size_t>(c.nc);
  const std::int64_t forms = pure::heldCubicTermValueForms();
  const auto same = [n](const std::vector<double>& kept, std::span<const double> now) {
    return kept.size() == n && std::equal(kept.begin(), kept.end(), now.begin());
  };
  if (m.held && m.termValueForms == forms && m.code == c.code && m.nc == c.nc &&
      same(m.x, c.x) && same(m.sqrta, held.sqrta) && same(m.b, cov)) {
    r.a = m.a;
    r.b = m.bm;
    std::copy(m.abar.begin(), m.abar.end(), r.abar.begin());
    std::copy(m.bbar.begin(), m.bbar.end(), r.bbar.begin());
    return;
  }
  pure::classicalRule(q, r);
  m.held = true;
  m.termValueForms = forms;
  m.code = c.code;
  m.nc = c.nc;
  m.x.assign(c.x.begin(), c.x.begin() + static_cast<std::ptrdiff_t>(n));
  m.sqrta.assign(held.sqrta.begin(), held.sqrta.begin() + static_cast<std::ptrdiff_t>(n));
  m.b.assign(cov.begin(), cov.begin() + static_cast<std::ptrdiff_t>(n));
  m.a = r.a;
  m.bm = r.b;
  m.abar.assign(r.abar.begin(), r.abar.begin() + static_cast<std::ptrdiff_t>(n));
  m.bbar.assign(r.bbar.begin(), r.bbar.begin() + static_cast<std::ptrdiff_t>(n));
}

// 4. The mixing rule of the code, into the route's kept arrays.
void mixRule(const RouteCall& c, Rule rule, const BlockLayout& l, CubicFugacityTerms& w,
             const pure::CubicTerms& held, pure::MixingResult& r) {
  const std::span<const double> block = held.block;
  const std::size_t n = l.n;
  const std::span<const double> cov = block.subspan(wordIndex(cb::covolume(c.nc)), n);
  const std::size_t exponents = l.groups == 8 ? l.np : 0;
  const std::span<const double> c1 = block.subspan(l.pairStart + 3 * l.width, exponents);
  const std::span<const double> c2 =
      block.subspan(l.pairStart + 3 * l.width + exponents, exponents);
  const pure::MixingPairs k1{held.k1, held.k1T, held.k1TT};
  const pure::MixingPairs k12{held.k1, held.k1T, held.k1TT, held.k2, held.k2T, held.k2TT};
  const pure::MixingPairs k12c{held.k1, held.k1T, held.k1TT, held.k2, held.k2T, held.k2TT, c1, c2};
  const auto quadratic = [&](double t, const pure::MixingPairs& pairs) {
    return pure::MixingRequest{held.sqrta, held.aT, held.aTT, cov, c.level, c.nc, c.x, t, pairs};
  };
  switch (rule) {
    case Rule::Classical:
      if (c.level == 1 && keptMixingSlot >= 0) {
        keptClassicalValues(c, held, cov, quadratic(0.0, k1), r);
        return;
      }
      pure::classicalRule(quadratic(0.0, k1), r);
      return;
    case Rule::Flagged: {
      const std::int32_t flagged = loadedIntegerWord(c.nc + 1);
      const std::span<const double> tc = block.subspan(wordIndex(cb::criticalTemperature(c.nc)), n);
      const double tw =
          flagged >= 1 && flagged <= c.nc ? tc[static_cast<std::size_t>(flagged - 1)] : 1.0;
      pure::flaggedRule(quadratic(c.t, k1),
                        {block.subspan(l.pairStart + 3 * l.width, n), flagged, tw}, r);
      return;
    }
    case Rule::Asymmetric:
      pure::asymmetricRule(quadratic(0.0, k12), r);
      return;
    case Rule::CubeRoot:
      pure::cubeRootRule(quadratic(c.t, k12c), r);
      return;
    case Rule::PairFraction:
      pure::pairFractionRule(quadratic(0.0, k12c), r);
      return;
    case Rule::Nrtl:
    case Rule::Groups:
      excessMixture(c, rule, l, w, held, r);
      return;
    case Rule::None:
      return;
  }
}

// The associating component of method 122 that selects EOSZRA (1-based), or 0.
std::int32_t associatingComponent(const RouteCall& c, std::int32_t needInts) {
  if (c.code != cb::kAssociatingCode || loadedIntegerWord(cb::associatingCount(c.nc)) < 1) return 0;
  if (LDSTAT.integerLength1 < needInts + 1) shortIntegers(c.routine, needInts + 1);
  const std::int32_t first = loadedIntegerWord(cb::associatingIndices(c.nc));
  if (first >= 1 && first <= c.nc &&
      c.x[static_cast<std::size_t>(first - 1)] >= kAssociatingFraction) {
    return first;
  }
  return 0;
}

// 5. The root of the phase with ln(phi); EOSZRA for 122 with its associating component.
void solveRoot(const RouteCall& c, const pure::MixtureTerms& mixture, double u1, double u2,
               std::int32_t associating, pure::RootResult& root, double& z) {
  const pure::RootRequest request{c.phase, c.level, c.nc, c.p, pure::kReferencePressure,
                                  u1,      u2,      c.t};
  if (associating > 0) {
    pure::associatingRoot(mixture, request, root, associating,
                          c.x[static_cast<std::size_t>(associating - 1)], c.x);
    z = root.z;
    // EOSZRA reports no status: a root it could not give is the property drivers' failure.
    bool finite = z > 0.0 && std::isfinite(z);
    for (std::size_t i = 0; finite && i < static_cast<std::size_t>(c.nc); ++i) {
      finite = std::isfinite(root.lnphi[i]);
    }
    if (!finite && c.rootStatus != nullptr) *c.rootStatus = pure::kNoRoot;
    return;
  }
  const std::int32_t option = c.rootOfCubic ? pure::kRootOfCubic : methods::PMCTL2.ISEUDI;
  const std::int32_t status = pure::cubicRoot(mixture, request, root, option);
  z = root.z;
  if (c.rootStatus != nullptr) {
    *c.rootStatus = status;
  } else {
    (c.phase == pure::kVapourPhase ? methods::PMCTL2.ISEUDV : methods::PMCTL2.ISEUDL) = status;
  }
}

// 6. The derivative arrays of the level (EOSZRA gives no pressure or composition terms).
void storeDerivatives(const RouteCall& c, const pure::RootResult& root, bool associating) {
  if (c.level >= kTemperatureLevel && c.writeArrays) {
    storeArray(c.arrays.lnphiT, root.lnphiT, c.routine);
    if (!associating) storeArray(c.arrays.lnphiP, root.lnphiP, c.routine);
  }
  if (c.level >= kCompositionLevel && !associating) {
    if (c.writeArrays) storeArray(c.arrays.lnphiN, root.lnphiN, c.routine);
    storeArray(kPartialResidualArray, root.hrn, c.routine);
  }
}

}  // namespace

bool hasCubicRoute(std::int32_t code) { return ruleOf(code) != Rule::None; }

void keepMixingUnder(std::int32_t slot) { keptMixingSlot = slot; }

bool cubicRoute(const RouteCall& c, std::span<double> lnphi, double& z) {
  const Rule rule = ruleOf(c.code);
  if (rule == Rule::None) return false;
  const BlockLayout l = layoutOf(c, rule);
  const bool associatingCode = c.code == cb::kAssociatingCode;
  const auto needInts =
      static_cast<std::int32_t>(l.n + 3 + (rule == Rule::Flagged || associatingCode ? 1 : 0));
  if (LDSTAT.integerLength1 < needInts) shortIntegers(c.routine, needInts);
  CubicFugacityTerms& w = cubicTermsFor(l.n);
  const pure::CubicTerms held = heldTerms(c, rule, l);
  const double u1 = held.block[wordIndex(cb::kU1)], u2 = held.block[wordIndex(cb::kU2)];

  const auto span1 = [&](std::vector<double>& v) { return std::span<double>(v.data(), l.n); };
  const auto spanN = [&](std::vector<double>& v) { return std::span<double>(v.data(), l.n * l.n); };
  pure::MixingResult mixture{0.0, 0.0, 0.0, span1(w.abar), span1(w.abarT), spanN(w.abb),
                             0.0, 0.0, 0.0, span1(w.bbar), span1(w.bbarT), spanN(w.bbb)};
  mixRule(c, rule, l, w, held, mixture);

  const std::int32_t associating = associatingComponent(c, needInts);
  // The kept result struct, pointed at this call's arrays: a fresh one would be cleared in
  // full on every call. The departures start at 0 for the levels that leave them.
  pure::RootResult& root = w.root;
  root.lnphi = lnphi;
  root.lnphiT = span1(w.lnphiT);
  root.lnphiP = span1(w.lnphiP);
  root.lnphiN = spanN(w.lnphiN);
  root.hrn = span1(w.hrn);
  root.zdn = span1(w.zdn);
  root.hr = 0.0;
  root.sr = 0.0;
  root.cpr = 0.0;
  solveRoot(c, mixture.terms(), u1, u2, associating, root, z);
  if (c.departures != nullptr) *c.departures = {root.hr, root.sr, root.cpr};
  storeDerivatives(c, root, associating > 0);
  return true;
}

// The extent the route reads of the held block, as cubicRoute, heldCubicTerms and the NRTL
// terms check it before reading.
bool heldBlockServesCubicRoute(std::int32_t code, std::int32_t nc) {
  const Rule rule = ruleOf(code);
  if (rule == Rule::None || nc <= 0) return true;
  RouteCall c;
  c.code = code;
  c.nc = nc;
  const BlockLayout l = layoutOf(c, rule);
  const std::int32_t integers = LDSTAT.integerLength1;
  const auto needInts = static_cast<std::int32_t>(
      l.n + 3 + (rule == Rule::Flagged || code == cb::kAssociatingCode ? 1 : 0));
  if (LDSTAT.realLength1 < 0 || static_cast<std::size_t>(LDSTAT.realLength1) < l.need ||
      integers < needInts) {
    return false;
  }
  const std::int32_t cache = cb::cacheWords(code, nc, integers);
  if (cache < nc + 1 || cache + 2 > integers) return false;
  // Another method's block long enough for the reads: its words are no equation's constants.
  if (!pure::cubicBlockHeadHeld(nc, heldReals(l.need, "KVBLOCK"))) return false;
  if (code == cb::kAssociatingCode && loadedIntegerWord(cb::associatingCount(nc)) >= 1 &&
      integers < needInts + 1) {
    return false;
  }
  if (rule == Rule::Groups) return heldGroupExtent(l.n).held;
  if (rule == Rule::Nrtl) {
    const std::size_t n2 = l.n * l.n;
    return LDSTAT.realLength2 >= 0 && static_cast<std::size_t>(LDSTAT.realLength2) >= 9 * n2 + 1 &&
           LDSTAT.integerLength2 >= 0 &&
           static_cast<std::size_t>(LDSTAT.integerLength2) >= 6 + l.np;
  }
  return true;
}

}  // namespace equilibrium::fugacity_internal

namespace equilibrium {

bool cubicBlockServes(std::int32_t code, std::int32_t nc) {
  return fugacity_internal::heldBlockServesCubicRoute(code, nc);
}

bool groupModelWordsHeld(std::int32_t nc, std::int32_t integerSector, std::int32_t integerWords,
                         std::int32_t realWords) {
  if (nc <= 0) return true;
  return fugacity_internal::groupExtent(static_cast<std::size_t>(nc), integerSector, integerWords,
                                        realWords)
      .held;
}

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::fugacityCubic() {
  fugacity_internal::cubicTerms = {};
  fugacity_internal::keptMixings.clear();
  fugacity_internal::keptMixingSlot = -1;
}

}  // namespace equilibrium
