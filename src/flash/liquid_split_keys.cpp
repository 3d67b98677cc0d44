// The key pair of the liquid-liquid split and the helpers both split routines share.
#include "flash/liquid_split_keys.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "flash/kept_resets.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/kvalues.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash::liquid_split {
namespace {

constexpr double kSeedEquationOfState = 1e-4;
constexpr double kSeedOther = 0.02;
// The alternative partner: the smallest DCOEF_i / z_i below this value.
constexpr double kAlternativeLimit = 2e6;

bool present(std::span<const double> z, std::int32_t i) {
  return z[static_cast<std::size_t>(i - 1)] > kFeedPresent;
}

bool ownCoefficients(const Liquids& liquids);

// From this many components the seeded pairs give their own coefficients alone: below it
// the last pair's evaluation again in full costs more than the pairs save.
constexpr std::int32_t kPairAloneComponents = 10;

// The evaluations of the seeded pairs of a key search, each reading one or two components'
// coefficients: where the liquids' coefficients are their own, each gives those of its pair
// alone (equilibrium::coefficientsOfPairAlone), the others' exponentials not taken (19,900
// pairs of a scan at 200 components, three exponentials a component of each). finish()
// evaluates the last pair again in full, so that the liquids, their coefficients and what
// KCLLIQ keeps of them are as a search of full evaluations leaves them.
class PairEvaluations {
 public:
  PairEvaluations(Liquids& liquids, double eps)
      : liquids_(liquids),
        eps_(eps),
        alone_(liquids.nc >= kPairAloneComponents && ownCoefficients(liquids)) {}
  PairEvaluations(const PairEvaluations&) = delete;
  PairEvaluations& operator=(const PairEvaluations&) = delete;
  ~PairEvaluations() { equilibrium::coefficientsOfPairAlone(0, 0); }

  // Liquid 1 nearly pure OWN with a trace of OTHER, liquid 2 the reverse, evaluated; false
  // where KCLLIQ failed.
  bool evaluate(std::int32_t own, std::int32_t other) {
    last_ = {own, other};
    if (alone_) equilibrium::coefficientsOfPairAlone(own, other);
    const bool good = seeded(own, other);
    equilibrium::coefficientsOfPairAlone(0, 0);
    partial_ = alone_;
    return good;
  }
  void finish() {
    if (partial_) seeded(last_[0], last_[1]);
    partial_ = false;
  }

 private:
  bool seeded(std::int32_t own, std::int32_t other) {
    seed(liquids_.xl1, own, other, eps_);
    seed(liquids_.xl2, other, own, eps_);
    return liquids_.evaluate();
  }
  Liquids& liquids_;
  double eps_;
  bool alone_;
  bool partial_ = false;  // the last evaluation gave its pair's coefficients alone
  std::array<std::int32_t, 2> last_{};
};

// The first key k1 over the component pairs; 0 when no ratio exceeds 1. FAILED is set when
// KCLLIQ fails.
std::int32_t firstKeyOfPairs(Liquids& liquids, KeyRule rule, std::span<const double> z, double eps,
                             bool& failed) {
  PairEvaluations pairs(liquids, eps);
  std::int32_t k1 = 0;
  double best = 1.0;
  const auto consider = [&](double ratio, std::int32_t component) {
    if (ratio > best) {
      best = ratio;
      k1 = component;
    }
  };
  for (std::int32_t j = 2; j <= liquids.nc; ++j) {
    if (!present(z, j)) continue;
    for (std::int32_t i = 1; i < j; ++i) {
      if (!present(z, i)) continue;
      if (!pairs.evaluate(i, j)) {
        pairs.finish();
        failed = true;
        return 0;
      }
      const double di = liquids.d(i), dj = liquids.d(j);
      consider(di, i);
      if (rule == KeyRule::Split) consider(1.0 / di, i);
      if (rule == KeyRule::Split) consider(dj, j);
      consider(1.0 / dj, j);
    }
  }
  pairs.finish();
  return k1;
}

// Above this many components present the pair scan's n (n - 1) / 2 evaluations of the seeded
// liquids (each over all n components: n^3 work a K-value pass) are replaced by one
// evaluation per two nearly pure components, so that the scan's cost grows steadily with the
// count, without a step where the pairs give way.
constexpr std::size_t kSeededPairsComponents = 2;

// The coefficients of each present component in a liquid nearly pure in each present
// component (row s: the liquid of component s), kept between scans as scratch.
std::vector<double> solventCoefficients;
// The components present in the feed of a scan, kept as scratch (a warm flash allocates
// nothing).
std::vector<std::int32_t> scanComponents;

// X: 1 - EPS of component HELD[S], EPS shared evenly by the other components of HELD, 0
// elsewhere.
void seedSolvent(std::span<double> x, const std::vector<std::int32_t>& held, std::size_t s,
                 double eps) {
  std::fill(x.begin(), x.end(), 0.0);
  const double trace = eps / static_cast<double>(held.size() - 1);
  for (const std::int32_t c : held) x[static_cast<std::size_t>(c - 1)] = trace;
  x[static_cast<std::size_t>(held[s] - 1)] = 1.0 - eps;
}

enum class SolventScan { Found, Failed, NotSeparable };

// The slots of the liquids' mixing sums, none again on every exit of the scan.
class KeptSeedMixing {
 public:
  KeptSeedMixing() = default;
  ~KeptSeedMixing() { equilibrium::keepLiquidMixing(-1, -1); }
  KeptSeedMixing(const KeptSeedMixing&) = delete;
  KeptSeedMixing& operator=(const KeptSeedMixing&) = delete;
};

// The distribution coefficient of two liquids' coefficients A and B, B / A, held within the
// bounds the evaluation holds it to (ln within +-kMaxLnK): beside a nearly pure water the
// heaviest cuts of a 200-component oil reach some 4e30, beyond exp(70), and read unbounded the
// scan found the coefficients not the ratio of the liquids' own and fell back on every pair,
// 19,900 evaluations of the liquids at each T and P of a search.
double boundedRatio(double b, double a) {
  const double most = std::exp(equilibrium::kMaxLnK);
  return std::clamp(b / a, 1.0 / most, most);
}

// The first key k1 as firstKeyOfPairs finds it, from the HELD components' coefficients in
// liquids each nearly pure in one of them (two liquids an evaluation): the pair (i, j) takes
// D_i = phi_i(j) / phi_i(i) and D_j = phi_j(j) / phi_j(i), which the pair's own seeds give to
// within their traces. NotSeparable where the distribution coefficients of an evaluation are
// not the ratio of the two liquids' own coefficients (a correlation, a user-added method or
// a correction by the stored split), where only the pairs themselves serve.
SolventScan firstKeyOfSolvents(Liquids& liquids, KeyRule rule,
                               const std::vector<std::int32_t>& held, double eps,
                               std::int32_t& k1) {
  const std::size_t h = held.size();
  std::vector<double>& phi = solventCoefficients;
  if (phi.size() < h * h) phi.resize(h * h);
  // The liquids' mixing sums depend on the temperature and the seeds alone: each seed keeps
  // them under its own slot for the scans at the other pressures of a search.
  const KeptSeedMixing keptMixing;
  for (std::size_t s = 0; s < h; s += 2) {
    const std::size_t s2 = std::min(s + 1, h - 1);
    seedSolvent(liquids.xl1, held, s, eps);
    seedSolvent(liquids.xl2, held, s2, eps);
    equilibrium::keepLiquidMixing(static_cast<std::int32_t>(s), static_cast<std::int32_t>(s2));
    if (!liquids.evaluate()) return SolventScan::Failed;
    for (std::size_t k = 0; k < h; ++k) {
      const std::size_t c = static_cast<std::size_t>(held[k] - 1);
      const double a = liquids.gl1[c], b = liquids.gl2[c], d = liquids.dcoef[c];
      if (!(a > 0.0 && b > 0.0) || std::abs(d - boundedRatio(b, a)) > 1e-9 * std::abs(d)) {
        return SolventScan::NotSeparable;
      }
      phi[s * h + k] = a;
      phi[s2 * h + k] = b;
    }
  }
  // Ratios within rounding of the best so far leave it: the pairs' own seeds give copies of
  // one component the same ratio to the last bit, and the first of them the key.
  constexpr double kSameRatio = 1e-9;
  k1 = 0;
  double best = 1.0;
  const auto consider = [&](double ratio, std::int32_t component) {
    if (ratio > best * (1.0 + kSameRatio)) {
      best = ratio;
      k1 = component;
    }
  };
  for (std::size_t b = 1; b < h; ++b) {
    for (std::size_t a = 0; a < b; ++a) {
      const double di = boundedRatio(phi[b * h + a], phi[a * h + a]),
                   dj = boundedRatio(phi[b * h + b], phi[a * h + b]);
      consider(di, held[a]);
      if (rule == KeyRule::Split) consider(1.0 / di, held[a]);
      if (rule == KeyRule::Split) consider(dj, held[b]);
      consider(1.0 / dj, held[b]);
    }
  }
  return SolventScan::Found;
}

// The liquid-liquid methods that correct the coefficients by the stored split and the vapour.
constexpr std::array<std::int32_t, 3> kSplitCorrectedMethods = {503, 510, 511};

// Whether each of LIQUIDS takes coefficients of its own composition alone (fugacity or
// activity coefficients), which the nearly pure liquids' scan reads: not those of a user-added
// method or of the distribution-coefficient correlation (liquid A's 1, B's the distribution
// coefficient, whatever B holds), whether as the liquids' class or by the set's switch beside
// it, nor those of a method corrected by the stored split.
bool ownCoefficients(const Liquids& liquids) {
  using equilibrium::DistributionMode;
  constexpr std::int32_t kDistributionSwitchWord = 21;  // set header word: correlation 1907 too
  constexpr std::int32_t kLiquidLiquidSlot = 2;
  const auto mode = static_cast<DistributionMode>(liquids.liquidClass);
  if (mode != DistributionMode::Fugacity && mode != DistributionMode::Activity) return false;
  const std::int32_t header = methods::MSPTRS.integerSectors(1);
  if (header > 0 && storage::CORSTO[header + kDistributionSwitchWord] > 0) return false;
  const std::int32_t code = methods::MSPTRS.classes(kLiquidLiquidSlot).code;
  return std::find(kSplitCorrectedMethods.begin(), kSplitCorrectedMethods.end(), code) ==
         kSplitCorrectedMethods.end();
}

// The first key over the pairs: by the pair itself for two components present, by the nearly
// pure liquids for more where each liquid's coefficients are its own (by the pairs where they
// are not, or where the scan finds them otherwise).
std::int32_t firstKeyOfFeed(Liquids& liquids, KeyRule rule, std::span<const double> z, double eps,
                            bool& failed) {
  std::vector<std::int32_t>& held = scanComponents;
  held.clear();
  for (std::int32_t i = 1; i <= liquids.nc; ++i) {
    if (present(z, i)) held.push_back(i);
  }
  if (held.size() > kSeededPairsComponents && ownCoefficients(liquids)) {
    std::int32_t k1 = 0;
    switch (firstKeyOfSolvents(liquids, rule, held, eps, k1)) {
      case SolventScan::Found:
        return k1;
      case SolventScan::Failed:
        failed = true;
        return 0;
      case SolventScan::NotSeparable:
        break;
    }
  }
  return firstKeyOfPairs(liquids, rule, z, eps, failed);
}

// The first key of the last pair scan and what it was found from. The scan seeds every pair
// of the feed's components (n (n - 1) / 2 evaluations of the two liquids, each over all n
// components), and the K-value passes of one flash ask for it again and again at one T and P:
// a scan whose inputs are all those of the last one takes its key. Its inputs: T and P, the
// method set's classes (codes, options and parameter blocks), the rule, the liquids' class,
// the counts, the components present, the phase-type flags and whether a rigorous K-value
// evaluation has run. Only a scan that found a key is kept, and only with more than two
// components, where the partner search evaluates the liquids again after it, so that what
// the scan's own evaluations left in the liquids is written over either way. The last scan of
// each rule is kept: the K-value passes of a three-phase flash ask for both rules at one T
// and P, one after the other.
struct PairScanOfKeys {
  bool held = false;
  double t = 0.0, p = 0.0;
  std::array<methods::MethodClass, methods::kMethodClasses> classes{};
  KeyRule rule = KeyRule::Split;
  std::int32_t liquidClass = 0, nc = 0, nck = 0, rigorous = 0;
  std::vector<unsigned char> present;
  std::vector<std::int32_t> flags;
  std::int32_t firstKey = 0;
};
std::array<PairScanOfKeys, 2> lastPairScans;
// The inputs of the scan asked for, formed in place (its vectors keep their room: a warm
// flash allocates nothing).
PairScanOfKeys askedPairScan;

// The place of RULE's in the kept scans and searches.
std::size_t ruleSlot(KeyRule rule) { return rule == KeyRule::Split ? 0 : 1; }

bool sameClass(const methods::MethodClass& a, const methods::MethodClass& b) {
  return a.code == b.code && a.optionWord == b.optionWord && a.integerWork == b.integerWork &&
         a.realWork == b.realWork && a.blockAddress == b.blockAddress &&
         a.blockLength == b.blockLength;
}

// The inputs of a pair scan of LIQUIDS by RULE over the feed Z into SCAN (its key aside).
void pairScanInputs(const Liquids& liquids, KeyRule rule, std::span<const double> z,
                    PairScanOfKeys& scan) {
  scan.t = liquids.t;
  scan.p = liquids.p;
  for (std::size_t c = 0; c < methods::kMethodClasses; ++c) {
    scan.classes[c] = methods::MSPTRS.classes(static_cast<std::int32_t>(c + 1));
  }
  scan.rule = rule;
  scan.liquidClass = liquids.liquidClass;
  scan.nc = liquids.nc;
  scan.nck = liquids.nck;
  scan.rigorous = equilibrium::kvalueState.rigorousEvaluated;
  scan.present.assign(z.size(), 0);
  for (std::size_t i = 0; i < z.size(); ++i) scan.present[i] = z[i] > kFeedPresent ? 1 : 0;
  scan.flags.assign(liquids.flags.begin(), liquids.flags.end());
}

bool sameScan(const PairScanOfKeys& a, const PairScanOfKeys& b) {
  for (std::size_t c = 0; c < methods::kMethodClasses; ++c) {
    if (!sameClass(a.classes[c], b.classes[c])) return false;
  }
  return a.t == b.t && a.p == b.p && a.rule == b.rule && a.liquidClass == b.liquidClass &&
         a.nc == b.nc && a.nck == b.nck && a.rigorous == b.rigorous && a.present == b.present &&
         a.flags == b.flags;
}

// Whether the key scans and partner searches of LIQUIDS may be kept: more than two components
// (see PairScanOfKeys), no user-added liquid-liquid method (the host's routine, which may
// answer otherwise from one call to the next), and no sour-water or electrolyte method, which
// corrects the coefficients by the stored split and the vapour that the passes change.
bool keptKeySearches(const Liquids& liquids) {
  constexpr std::int32_t kPartnerEvaluatesAfter = 3;  // components
  constexpr std::int32_t kLiquidLiquidSlot = 2;
  const std::int32_t liquidLiquidCode = methods::MSPTRS.classes(kLiquidLiquidSlot).code;
  return liquids.nc >= kPartnerEvaluatesAfter &&
         liquids.liquidClass != static_cast<std::int32_t>(equilibrium::DistributionMode::User) &&
         std::find(kSplitCorrectedMethods.begin(), kSplitCorrectedMethods.end(),
                   liquidLiquidCode) == kSplitCorrectedMethods.end();
}

// The first key over the pairs, from the last scan where its inputs are this one's.
std::int32_t firstKeyOfPairsKept(Liquids& liquids, KeyRule rule, std::span<const double> z,
                                 double eps, bool& failed) {
  if (!keptKeySearches(liquids)) return firstKeyOfFeed(liquids, rule, z, eps, failed);
  PairScanOfKeys& now = askedPairScan;
  pairScanInputs(liquids, rule, z, now);
  PairScanOfKeys& kept = lastPairScans[ruleSlot(rule)];
  if (kept.held && sameScan(now, kept)) return kept.firstKey;
  const std::int32_t k1 = firstKeyOfFeed(liquids, rule, z, eps, failed);
  kept.held = false;
  if (!failed && k1 != 0) {
    now.held = true;
    now.firstKey = k1;
    kept = now;
  }
  return k1;
}

// The partner search of the last key choice and what it found. The search seeds the first key
// against every other component present (n - 1 evaluations of the two liquids, each over all n
// components), and the K-value passes of one flash, and the trial flashes of a search at one T
// or P, ask for it again and again: the liquid split changes from pass to pass, but the
// coefficients of the seeds depend only on the inputs of the key scan (PairScanOfKeys, the
// components present among them), the K-value descriptor and the first key. A search whose
// inputs are all those of the last one takes the kept coefficients D_i of each component
// seeded and judges them on its own feed as the search does, and its last evaluation (the
// first key seeded against the last component present) is made again, so that the liquids,
// their coefficients and what KCLLIQ keeps of them are as the whole search leaves them. The
// same scope as the key scan's: more than two components, and no method that corrects the
// coefficients by the stored split. The last search of each rule is kept.
struct PartnerSearch {
  bool held = false;
  PairScanOfKeys inputs;
  methods::KValueMethods descriptor{};
  std::int32_t k1 = 0;
  std::vector<double> d;  // D_i of the seeds of the components present (others unused)
  std::int32_t last = 0;  // the last component seeded
};
std::array<PartnerSearch, 2> lastPartnerSearches;
// The inputs of the search asked for, formed in place (a warm flash allocates nothing).
PartnerSearch askedPartnerSearch;

bool sameEntry(const methods::MethodEntry& a, const methods::MethodEntry& b) {
  return a.code == b.code && a.option == b.option && a.slot == b.slot &&
         a.blockAddress == b.blockAddress && a.blockLength == b.blockLength;
}

bool sameDescriptor(const methods::KValueMethods& a, const methods::KValueMethods& b) {
  return sameEntry(a.liquidFugacity, b.liquidFugacity) && a.words6to8 == b.words6to8 &&
         sameEntry(a.kvalue, b.kvalue) && a.henryFlag == b.henryFlag &&
         a.levelWord == b.levelWord;
}

// Whether the partner search of LIQUIDS by RULE for the first key K1 over the feed Z may be
// kept (and its inputs then formed in askedPartnerSearch).
bool partnerSearchKeepable(const Liquids& liquids, KeyRule rule, std::span<const double> z,
                           std::int32_t k1) {
  if (!keptKeySearches(liquids)) return false;
  PartnerSearch& now = askedPartnerSearch;
  pairScanInputs(liquids, rule, z, now.inputs);
  now.descriptor = methods::KMCTL;
  now.k1 = k1;
  return true;
}

// The partner of the first key K1 (step 2 of chooseKeys) into CHOICE: each other component
// present seeded against it, the smallest DCOEF_i below 1.0 the partner, the smallest
// DCOEF_i / z_i the alternative. False where KCLLIQ failed.
bool partnerOf(Liquids& liquids, KeyRule rule, std::span<const double> z, std::int32_t k1,
               double eps, KeyChoice& choice) {
  const bool keepable = partnerSearchKeepable(liquids, rule, z, k1);
  PartnerSearch& now = askedPartnerSearch;
  PartnerSearch& kept = lastPartnerSearches[ruleSlot(rule)];
  const bool known = keepable && kept.held && kept.k1 == k1 && sameScan(now.inputs, kept.inputs) &&
                     sameDescriptor(now.descriptor, kept.descriptor);
  if (keepable && !known) now.d.assign(z.size(), 0.0);
  double smallest = 1.0;
  double smallestPerFeed = kAlternativeLimit;
  std::int32_t last = 0;
  PairEvaluations pairs(liquids, eps);
  for (std::int32_t i = 1; i <= liquids.nc; ++i) {
    if (i == k1 || !present(z, i)) continue;
    double di = 0.0;
    if (known) {
      di = kept.d[static_cast<std::size_t>(i - 1)];
    } else {
      seed(liquids.xl1, k1, i, eps);
      seed(liquids.xl2, i, k1, eps);
      if (rule == KeyRule::Split && liquids.nc == 2) {
        choice.partner = i;
        break;
      }
      if (!pairs.evaluate(k1, i)) {
        pairs.finish();
        return false;
      }
      last = i;
      di = liquids.d(i);
      if (keepable) now.d[static_cast<std::size_t>(i - 1)] = di;
    }
    if (di < smallest) {
      smallest = di;
      choice.partner = i;
    }
    const double perFeed = di / z[static_cast<std::size_t>(i - 1)];
    if (rule == KeyRule::Split && perFeed < smallestPerFeed) {
      smallestPerFeed = perFeed;
      choice.alternative = i;
    }
  }
  if (known) {
    if (kept.last == 0) return true;
    seed(liquids.xl1, k1, kept.last, eps);
    seed(liquids.xl2, kept.last, k1, eps);
    return liquids.evaluate();
  }
  pairs.finish();
  kept.held = false;
  if (keepable) {
    now.held = true;
    now.last = last;
    kept = now;  // copied: both keep their room, so that a warm search allocates nothing
  }
  return true;
}

}  // namespace

Liquids splitLiquids(std::span<std::int32_t> flags, std::int32_t liquidClass, std::int32_t nc,
                     std::int32_t nck, double p, double t, std::span<double> xl1,
                     std::span<double> xl2, std::span<const double> y, std::span<double> dcoef,
                     std::span<double> gl1, std::span<double> gl2, double& v1, double& v2) {
  const std::size_t n = static_cast<std::size_t>(std::max(nc, 0));
  return Liquids{flags.first(std::min(n, flags.size())),
                 liquidClass,
                 nc,
                 nck,
                 p,
                 t,
                 xl1.first(n),
                 xl2.first(n),
                 y.first(std::min(n, y.size())),
                 dcoef.first(n),
                 gl1.first(n),
                 gl2.first(n),
                 &v1,
                 &v2};
}

bool Liquids::evaluate(std::int32_t skip) {
  std::int32_t status = 0;
  equilibrium::KCLLIQ(flags, liquidClass, nc, nck, p, t, xl1, xl2, y, dcoef, gl1, gl2, *v1, *v2,
                      skip, status);
  return status <= kLastGoodStatus;
}

double seedFraction(std::int32_t liquidClass) {
  return liquidClass == 0 ? kSeedEquationOfState : kSeedOther;
}

void seed(std::span<double> x, std::int32_t own, std::int32_t other, double eps) {
  std::fill(x.begin(), x.end(), 0.0);
  x[static_cast<std::size_t>(own - 1)] = 1.0 - eps;
  x[static_cast<std::size_t>(other - 1)] = eps;
}

KeyChoice chooseKeys(Liquids& liquids, KeyRule rule, std::span<const double> z, std::int32_t& l1key,
                     std::int32_t& l2key, std::int32_t start, std::span<const double> work1,
                     std::span<const double> work2) {
  KeyChoice choice;
  if (l1key != 0 && l2key != 0) return choice;
  choice.chosenHere = true;
  choice.bothChosen = l1key == 0 && l2key == 0;
  std::fill(liquids.xl1.begin(), liquids.xl1.end(), 0.0);
  std::fill(liquids.xl2.begin(), liquids.xl2.end(), 0.0);
  const double eps = seedFraction(liquids.liquidClass);

  // 1. The first key.
  const std::int32_t given2 = l2key;
  std::int32_t k1 = l2key != 0 ? l2key : l1key;
  if (choice.bothChosen) k1 = firstKeyOfPairsKept(liquids, rule, z, eps, choice.abandoned);
  if (k1 == 0) choice.abandoned = true;
  if (choice.abandoned) return choice;

  // 2. Its partner: each other component seeded against it.
  if (!partnerOf(liquids, rule, z, k1, eps, choice)) {
    choice.abandoned = true;
    return choice;
  }

  // 3. The keys.
  if (given2 != 0 && k1 == given2) {
    l1key = choice.partner;
  } else {
    l1key = k1;
    l2key = choice.partner;
  }
  if (start != 0) {
    std::copy(work1.begin(), work1.end(), liquids.xl1.begin());
    std::copy(work2.begin(), work2.end(), liquids.xl2.begin());
  }
  return choice;
}

void traceLine(std::int32_t unit, std::string_view text) { platform::writeLine(unit, text); }

void traceKeys(std::int32_t unit, std::string_view opening, double p, double t, std::int32_t l1key,
               std::int32_t l2key, std::span<const double> z) {
  char line[160];
  std::snprintf(line, sizeof line,
                " %.*s PRESSURE =%12.4f KPA, TEMPERATURE =%10.3f DEG. K, L1KEY =%4d L2KEY =%4d",
                static_cast<int>(opening.size()), opening.data(), p, t, l1key, l2key);
  traceLine(unit, line);
  traceLine(unit, " COMP   ... FEED ...");
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (!(z[i] > kFeedPresent)) continue;
    std::snprintf(line, sizeof line, " %4zu %14.6E", i + 1, z[i]);
    traceLine(unit, line);
  }
}

void traceKeyChange(std::int32_t unit, std::int32_t l1key, std::int32_t l2key) {
  char line[80];
  std::snprintf(line, sizeof line, " CHANGING KEYS, L1KEY =%4d, L2KEY =%4d", l1key, l2key);
  traceLine(unit, line);
}

void traceLiquids(std::int32_t unit, std::string_view header, const Liquids& liquids,
                  std::span<const double> z) {
  traceLine(unit, header);
  char line[160];
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (!(z[i] > kFeedPresent)) continue;
    std::snprintf(line, sizeof line, " %4zu %14.6E %14.6E %14.6E %14.6E %14.6E", i + 1,
                  liquids.xl1[i], liquids.xl2[i], liquids.gl1[i], liquids.gl2[i], liquids.dcoef[i]);
    traceLine(unit, line);
  }
}

bool inverted(const Liquids& liquids, std::int32_t l1key, std::int32_t l2key) {
  const auto at = [](std::span<const double> x, std::int32_t k) {
    return x[static_cast<std::size_t>(k - 1)];
  };
  const double m1 = std::max(at(liquids.xl1, l1key), at(liquids.xl2, l1key));
  const double m2 = std::max(at(liquids.xl1, l2key), at(liquids.xl2, l2key));
  if (m1 > m2) return at(liquids.xl2, l1key) > at(liquids.xl1, l1key);
  return at(liquids.xl1, l2key) > at(liquids.xl2, l2key);
}

}  // namespace flash::liquid_split

namespace flash {

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::liquidSplitKeys() {
  liquid_split::lastPairScans = {};
  liquid_split::askedPairScan = {};
  liquid_split::lastPartnerSearches = {};
  liquid_split::askedPartnerSearch = {};
  liquid_split::scanComponents.clear();
  liquid_split::solventCoefficients.clear();
}

}  // namespace flash
