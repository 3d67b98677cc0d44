// FLSLKY: the two key components of a liquid-liquid split, found by trial liquid-liquid
// K-values when the caller does not know them.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "flash/liquid_split.hpp"
#include "flash/liquid_split_keys.hpp"
#include "services/services.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash {
namespace {

using liquid_split::kFeedPresent;
using liquid_split::seed;

// The KCLLIQ call of the search: false when its error code is above 1.
struct KeyTrials {
  std::span<std::int32_t> flags;
  std::int32_t liquidClass, nc, ncomp;
  double p, t;
  std::span<double> xl1, xl2, work, k12, phi1, phi2;

  bool evaluate() const {
    double r1 = 0.0, r2 = 0.0;
    std::int32_t ierr = 0;
    constexpr std::int32_t kBothLiquidsChanged = 0;
    equilibrium::KCLLIQ(flags, liquidClass, nc, ncomp, p, t, xl1, xl2, work, k12, phi1, phi2, r1,
                        r2, kBothLiquidsChanged, ierr);
    return ierr <= liquid_split::kLastGoodStatus;
  }
  double k(std::int32_t i) const { return k12[static_cast<std::size_t>(i - 1)]; }
};

// A key found by the search: 0 for none; FAILED when an evaluation failed on the way.
struct Found {
  std::int32_t key = 0;
  bool failed = false;
};

// The searches for the key components by trial liquids seeded with each pair of the
// components present in the feed.
class KeySearch {
 public:
  KeySearch(const KeyTrials& trials, std::span<const double> feed, double tol)
      : trials_(trials), feed_(feed), tol_(tol) {}

  // The key of the pair whose trial liquids part most: K of l, or 1/K of m, largest (above
  // one). The trial liquids start empty.
  Found widestPair() const {
    std::fill(trials_.xl1.begin(), trials_.xl1.end(), 0.0);
    std::fill(trials_.xl2.begin(), trials_.xl2.end(), 0.0);
    Found first;
    double best = 1.0;
    for (std::int32_t m = 2; m <= trials_.nc; ++m) {
      if (!present(m)) continue;
      for (std::int32_t l = 1; l < m; ++l) {
        if (!present(l)) continue;
        if (!trial(l, m)) return {first.key, true};
        if (trials_.k(l) > best) {
          best = trials_.k(l);
          first.key = l;
        }
        if (1.0 / trials_.k(m) > best) {
          best = 1.0 / trials_.k(m);
          first.key = m;
        }
      }
    }
    return first;
  }

  // The partner of the first key: the component that goes most to liquid 2 against it
  // (smallest K, below one).
  Found partnerOf(std::int32_t first) const {
    Found partner;
    double smallest = 1.0;
    for (std::int32_t i = 1; i <= trials_.nc; ++i) {
      if (i == first || !present(i)) continue;
      if (!trial(first, i)) return {partner.key, true};
      if (trials_.k(i) < smallest) {
        smallest = trials_.k(i);
        partner.key = i;
      }
    }
    return partner;
  }

 private:
  bool present(std::int32_t i) const {
    return feed_[static_cast<std::size_t>(i - 1)] > kFeedPresent;
  }
  // The K-values of liquids seeded with OWN against OTHER and the reverse.
  bool trial(std::int32_t own, std::int32_t other) const {
    seed(trials_.xl1, own, other, tol_);
    seed(trials_.xl2, other, own, tol_);
    return trials_.evaluate();
  }

  const KeyTrials& trials_;
  std::span<const double> feed_;
  double tol_;
};

// The keys the caller left at zero: both by the widest pair and its partner, one as the
// partner of the other. False when the search failed or found no key; the keys are then
// left as given.
bool findKeys(const KeySearch& search, std::int32_t& key1, std::int32_t& key2) {
  const Found first = key1 == 0 && key2 == 0 ? search.widestPair() : Found{key2 > 0 ? key2 : key1};
  Found partner;
  if (!first.failed && first.key != 0) partner = search.partnerOf(first.key);
  if (first.failed || partner.failed || first.key == 0) return false;
  if (first.key == key2 && key2 > 0) {
    key1 = partner.key;
  } else {
    key1 = first.key;
    key2 = partner.key;
  }
  return true;
}

// Liquid 1 is the liquid of key 1: judged on the key that is more abundant, the two
// liquids and their fractions change places when the other liquid holds more of it.
void orderLiquids(std::int32_t key1, std::int32_t key2, std::span<double> l1, std::span<double> l2,
                  double& fraction1, double& fraction2) {
  const auto k1 = static_cast<std::size_t>(key1 - 1), k2 = static_cast<std::size_t>(key2 - 1);
  const double m1 = std::max(l1[k1], l2[k1]), m2 = std::max(l1[k2], l2[k2]);
  if ((m1 <= m2 && l1[k2] > l2[k2]) || (m1 > m2 && l1[k1] < l2[k1])) {
    std::swap_ranges(l1.begin(), l1.end(), l2.begin());
    fraction1 = fraction2;
    fraction2 = 1.0 - fraction1;
  }
}

}  // namespace

void FLSLKY(std::span<std::int32_t> flags, std::int32_t& key1, std::int32_t& key2,
            std::int32_t preferredKey2, std::int32_t save, std::int32_t liquidClass,
            std::int32_t nc, std::int32_t ncomp, double p, double t, std::span<const double> feed,
            double& fraction1, double& fraction2, std::int32_t& status, std::span<double> xl1,
            std::span<double> xl2, std::span<double> work, std::span<double> k12,
            std::span<double> phi1, std::span<double> phi2, std::span<double> save1,
            std::span<double> save2) {
  const std::size_t n = static_cast<std::size_t>(std::max(nc, 0));
  if (feed.size() < n || xl1.size() < n || xl2.size() < n || k12.size() < n ||
      (save != 0 && (save1.size() < n || save2.size() < n))) {
    services::ERRITM("NC", nc);
    services::ABTRPT("FL", "FLSLKY", "FLSLKY", "LIQUID ARRAYS SHORTER THAN NC");
  }
  const auto l1 = xl1.first(n), l2 = xl2.first(n);
  fraction2 = 1.0 - fraction1;
  status = 0;
  if (save != 0) {
    std::copy(l1.begin(), l1.end(), save1.begin());
    std::copy(l2.begin(), l2.end(), save2.begin());
  }
  const KeyTrials trials{flags, liquidClass, nc, ncomp, p, t, l1, l2, work, k12, phi1, phi2};
  const bool bothGiven = key1 != 0 && key2 != 0;
  const bool noneGiven = key1 == 0 && key2 == 0;
  bool ordered = true;  // false: the search failed or found no key, the order is left alone
  if (!bothGiven) {
    ordered =
        findKeys(KeySearch(trials, feed, liquid_split::seedFraction(liquidClass)), key1, key2);
    // The trial liquids never go back to the caller: without a key, or after a failed
    // evaluation, the final call runs on the saved liquids too.
    if (save != 0) {
      std::copy_n(save1.begin(), n, l1.begin());
      std::copy_n(save2.begin(), n, l2.begin());
    }
  }
  if (ordered && key1 != 0 && key2 != 0) {
    if (noneGiven && preferredKey2 > 0 && key1 == preferredKey2) std::swap(key1, key2);
    orderLiquids(key1, key2, l1, l2, fraction1, fraction2);
  }
  trials.evaluate();
}

}  // namespace flash
