// The refit of an answer's phase fractions on its final compositions' ratios: answers built
// as the general flash builds them (phases rebuilt from fixed ratios at a fraction a little off
// the root, then normalised) for a vapour and a liquid, a vapour, a liquid and free water, and
// a vapour and two liquids, each judged by identities: the phases balance the feed, the
// fractions sum to 1, each phase sums to 1, the ratios between the phases (the K-values) are
// the answer's, and the fractions stay nearer the exact split's than the answer's were.
#include "flash/phase_balance.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using flash::BalancePhase;

// A split: fractions and the ratios of each phase's mole fractions to the first phase's (a
// phase of pure water has none: PURE names its component).
struct StaleSplitCase {
  const char* label;
  std::vector<double> fractions;
  std::vector<std::vector<double>> ratios;  // per phase, per component; empty for pure water
  std::size_t pure;                         // the pure phase's component, or kNotPure
  std::vector<double> reference;            // the first phase's composition
};

// The exact phases of C: the first phase's composition as given, the others' from the ratios
// (pure water alone), and the feed they make.
struct ExactSplit {
  std::vector<std::vector<double>> x;
  std::vector<double> z;
};

ExactSplit exactSplit(const StaleSplitCase& c) {
  const std::size_t n = c.reference.size();
  ExactSplit e;
  e.z.assign(n, 0.0);
  for (std::size_t j = 0; j < c.fractions.size(); ++j) {
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      if (c.ratios[j].empty()) {
        x[i] = i == c.pure ? 1.0 : 0.0;
      } else {
        x[i] = c.ratios[j][i] * c.reference[i];
      }
    }
    double s = 0.0;
    for (const double v : x) s += v;
    for (double& v : x) v /= s;
    for (std::size_t i = 0; i < n; ++i) e.z[i] += c.fractions[j] * x[i];
    e.x.push_back(x);
  }
  return e;
}

// The answer as the general flash leaves it: the phases rebuilt from the exact ratios at
// fractions SHIFT off the exact ones (the second phase's up, the first's down), each phase
// normalised.
std::vector<std::vector<double>> staleAnswer(const StaleSplitCase& c, const ExactSplit& e,
                                             double shift, std::vector<double>& fractions) {
  const std::size_t n = e.z.size(), m = c.fractions.size();
  fractions = c.fractions;
  fractions[0] -= shift;
  fractions[1] += shift;
  std::vector<std::vector<double>> x(m, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    double d = 0.0;
    for (std::size_t j = 0; j < m; ++j) d += fractions[j] * e.x[j][i] / e.x[0][i];
    for (std::size_t j = 0; j < m; ++j) x[j][i] = e.x[j][i] / e.x[0][i] * e.z[i] / d;
  }
  for (std::vector<double>& phase : x) {
    double s = 0.0;
    for (const double v : phase) s += v;
    for (double& v : phase) v /= s;
  }
  return x;
}

const std::vector<StaleSplitCase> kStaleSplits{
    {"vapour and liquid",
     {0.65, 0.35},
     {{1.0, 1.0, 1.0}, {8.0, 0.4, 0.02}},
     BalancePhase::kNotPure,
     {0.2, 0.5, 0.3}},
    {"vapour, liquid and free water",
     {0.3, 0.5, 0.2},
     {{1.0, 1.0, 1.0, 1.0}, {5.0, 1.2, 0.05, 3.0}, {}},
     3,
     {0.1, 0.4, 0.49, 0.01}},
    {"vapour and two liquids",
     {0.25, 0.45, 0.3},
     {{1.0, 1.0, 1.0}, {0.01, 0.3, 20.0}, {1.5, 40.0, 0.2}},
     BalancePhase::kNotPure,
     {0.3, 0.02, 0.68}},
};

// How far off the root the stale answers' fraction is.
constexpr double kStale = 2e-5;

TEST(PhaseBalanceRefit, BalancesAStaleAnswerOnItsOwnRatios) {
  for (const StaleSplitCase& c : kStaleSplits) {
    SCOPED_TRACE(c.label);
    const ExactSplit e = exactSplit(c);
    std::vector<double> fractions;
    std::vector<std::vector<double>> x = staleAnswer(c, e, kStale, fractions);
    const std::vector<std::vector<double>> before = x;
    std::vector<BalancePhase> phases;
    for (std::size_t j = 0; j < x.size(); ++j) {
      if (c.ratios[j].empty()) {
        phases.push_back({fractions[j], {}, c.pure});
      } else {
        phases.push_back({fractions[j], x[j]});
      }
    }
    ASSERT_GT(flash::phaseBalanceMiss(e.z, phases), 1e-6) << "the answer must miss to test";
    ASSERT_TRUE(flash::refitPhaseBalance(e.z, phases, 1e-6, 1e-4));
    EXPECT_LE(flash::phaseBalanceMiss(e.z, phases), 1e-14);
    double sum = 0.0;
    for (std::size_t j = 0; j < phases.size(); ++j) {
      sum += phases[j].fraction;
      // Still the split the answer was near: no farther from it than the stale fraction.
      EXPECT_LT(std::abs(phases[j].fraction - c.fractions[j]), kStale) << "phase " << j;
      if (c.ratios[j].empty()) continue;
      double s = 0.0;
      for (std::size_t i = 0; i < e.z.size(); ++i) {
        s += x[j][i];
        // The K-values against the first phase are the answer's.
        const double kept = x[j][i] / x[0][i], given = before[j][i] / before[0][i];
        EXPECT_NEAR(kept / given, 1.0, 1e-12) << "phase " << j << ", component " << i;
      }
      EXPECT_NEAR(s, 1.0, 1e-14) << "phase " << j;
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

// A refit that would move a mole fraction by more than it may, or one of fewer than two phases,
// leaves the phases as they were.
TEST(PhaseBalanceRefit, LeavesThePhasesWhereItMayNotRefit) {
  const StaleSplitCase& c = kStaleSplits[0];
  const ExactSplit e = exactSplit(c);
  std::vector<double> fractions;
  std::vector<std::vector<double>> x = staleAnswer(c, e, kStale, fractions);
  const std::vector<std::vector<double>> before = x;
  std::vector<BalancePhase> phases{{fractions[0], x[0]}, {fractions[1], x[1]}};
  EXPECT_FALSE(flash::refitPhaseBalance(e.z, phases, 1e-6, 1e-9));
  EXPECT_EQ(x, before);
  EXPECT_EQ(phases[0].fraction, fractions[0]);
  std::vector<BalancePhase> one{{1.0, x[0]}, {0.0, x[1]}};
  EXPECT_FALSE(flash::refitPhaseBalance(e.z, one, 1e-6, 1e-4));
  EXPECT_EQ(x, before);
}

}  // namespace
