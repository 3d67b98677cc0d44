/*
 * Turns a family and a component list into closures that return a mixture's attraction and
 * covolume terms, with their temperature and composition derivatives, at a given temperature and
 * composition. At each call a closure evaluates the pure-component terms, builds its pair or
 * activity-coefficient data, and lets a kernel fill a fresh Mixture. The two excess-Gibbs-energy
 * models take two kernel calls, the first supplying the activity-coefficient terms that the second
 * turns into a mixing rule. Closures hold copies of their arguments and share only constant
 * tables, so one call leaves nothing behind for the next.
 */
#include <cmath>

#include "pure_test_support.hpp"
#include "thermo/pure/pure.hpp"

namespace eos_test {
namespace {

// A pair parameter p0 + p1/T with its temperature derivatives, per packed pair.
struct PairSet {
  std::vector<double> v, vT, vTT;
};
// The three result arrays stay parallel, one entry per pair. p1 must be at least as long as p0,
// and t must not be zero. With p0 = 0.02, p1 = 3 and t = 300, the value is 0.03 and its first
// derivative -3/90000, about -3.3e-5.
PairSet pairSet(const std::vector<double>& p0, const std::vector<double>& p1, double t) {
  PairSet s;
  for (std::size_t k = 0; k < p0.size(); ++k) {
    s.v.push_back(p0[k] + p1[k] / t);
    s.vT.push_back(-p1[k] / (t * t));
    s.vTT.push_back(2.0 * p1[k] / (t * t * t));
  }
  return s;
}

std::int32_t count(const std::vector<double>& x) { return static_cast<std::int32_t>(x.size()); }

// Pair data of a ternary, packed (1,2), (1,3), (2,3).
const std::vector<double> kK1a = {0.02, 0.05, 0.01};
const std::vector<double> kK1b = {3.0, -4.0, 2.0};
const std::vector<double> kK2a = {-0.03, 0.08, 0.04};
const std::vector<double> kK2b = {-2.0, 5.0, 1.5};
// Unlike the k tables these have no temperature part, so they reach the kernels without derivative
// arrays.
const std::vector<double> kC1 = {1.5, 0.8, 2.0};
const std::vector<double> kC2 = {0.7, 1.2, 0.5};

// EOSMR7 takes K rather than k1, so both derivatives change sign along with the value. The pair
// tables keep three entries whatever the size of x; the root tests also call this model with one
// and two components.
Model classical(const Family& family, const std::vector<Component>& comps) {
  return [family, comps](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const PairSet k1 = pairSet(kK1a, kK1b, t);
    PairSet kij;  // K = 1 - k1
    for (std::size_t i = 0; i < k1.v.size(); ++i) {
      kij.v.push_back(1.0 - k1.v[i]);
      kij.vT.push_back(-k1.vT[i]);
      kij.vTT.push_back(-k1.vTT[i]);
    }
    Mixture m(x.size());
    pure::EOSMR7(p.sqrta, p.aT, p.aTT, p.b, kij.v, kij.vT, kij.vTT, 4, count(x), x, m.a, m.aT,
                 m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar, m.bbarT, m.bbb);
    return m;
  };
}

// Here k1 goes in directly, not as 1 - k1 as in the classical rule, and the kernel also needs the
// temperature itself.
Model flagged(const Family& family, const std::vector<Component>& comps) {
  return [family, comps](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const PairSet k1 = pairSet(kK1a, kK1b, t);
    const std::vector<double> c = {150.0, -80.0, 40.0};
    Mixture m(x.size());
    pure::EOSMR4(p.sqrta, p.aT, p.aTT, p.b, k1.v, k1.vT, k1.vTT, c, 2, 4, count(x), t, 400.0, x,
                 m.a, m.aT, m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar, m.bbarT,
                 m.bbb);
    return m;
  };
}

// Adds a second pair set, k2, with its own temperature derivatives; both sets are passed without
// the 1 - k conversion.
Model asymmetric(const Family& family, const std::vector<Component>& comps) {
  return [family, comps](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const PairSet k1 = pairSet(kK1a, kK1b, t);
    const PairSet k2 = pairSet(kK2a, kK2b, t);
    Mixture m(x.size());
    pure::EOSMR3(p.sqrta, p.aT, p.aTT, p.b, k1.v, k1.vT, k1.vTT, k2.v, k2.vT, k2.vTT, 4, count(x),
                 x, m.a, m.aT, m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar, m.bbarT,
                 m.bbb);
    return m;
  };
}

Model pairFractions(const Family& family, const std::vector<Component>& comps) {
  return [family, comps](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const PairSet k1 = pairSet(kK1a, kK1b, t);
    const PairSet k2 = pairSet(kK2a, kK2b, t);
    Mixture m(x.size());
    pure::EOSMR1(p.sqrta, p.aT, p.aTT, p.b, k1.v, k1.vT, k1.vTT, k2.v, k2.vT, k2.vTT, kC1, kC2, 4,
                 count(x), x, m.a, m.aT, m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar,
                 m.bbarT, m.bbb);
    return m;
  };
}

// Takes the same pair data as the pair-fraction rule, but this kernel is also given t.
Model cubeRoot(const Family& family, const std::vector<Component>& comps) {
  return [family, comps](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const PairSet k1 = pairSet(kK1a, kK1b, t);
    const PairSet k2 = pairSet(kK2a, kK2b, t);
    Mixture m(x.size());
    pure::EOSMR2(p.sqrta, p.aT, p.aTT, p.b, k1.v, k1.vT, k1.vTT, k2.v, k2.vT, k2.vTT, kC1, kC2, 4,
                 count(x), x, t, m.a, m.aT, m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar,
                 m.bbarT, m.bbb);
    return m;
  };
}

}  // namespace

// The classical rule must stay first, because the root tests pick it with front(). Building the
// list evaluates no model, so a list of one or two components is accepted here even though the
// NRTL and group models need three.
std::vector<NamedModel> mixingRules(const Family& family, const std::vector<Component>& comps) {
  return {{"classical", classical(family, comps)},
          {"flagged component", flagged(family, comps)},
          {"asymmetric in x", asymmetric(family, comps)},
          {"pair fractions", pairFractions(family, comps)},
          {"cube root", cubeRoot(family, comps)},
          {"temperature-dependent covolume", temperatureDependentCovolume(family, comps)},
          {"excess Gibbs energy, NRTL", nrtlRule(family, comps)},
          {"excess Gibbs energy, groups 1", groupRule(family, comps, 1)},
          {"excess Gibbs energy, groups 2", groupRule(family, comps, 2)},
          {"excess Gibbs energy, groups 3", groupRule(family, comps, 3)}};
}

Model temperatureDependentCovolume(const Family& family, const std::vector<Component>& comps) {
  const Model base = classical(family, comps);
  return [base, family, comps](double t, const std::vector<double>& x) {
    // The classical result supplies the attraction terms, which stay as they are; every covolume
    // output is overwritten below.
    Mixture m = base(t, x);
    const PureTerms p = pureTerms(family, comps, t);
    const double beta = 4e-4, gamma = -2e-6, dt = t - 300.0;
    const std::size_t n = x.size();
    // The sums must restart from zero, since the base model has already stored its own covolume in
    // them.
    m.b = m.bT = m.bTT = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // The factors 1, 1.3 and 1.6 spread the covolumes further apart. At t = 350, dt is 50 and
      // the temperature factor is 1 + 0.02 - 0.005 = 1.015, with slope 4e-4 - 2e-4 = 2e-4.
      const double b0 = p.b[i] * (1.0 + 0.3 * static_cast<double>(i));
      m.bbar[i] = b0 * (1.0 + beta * dt + gamma * dt * dt);
      m.bbarT[i] = b0 * (beta + 2.0 * gamma * dt);
      m.b += x[i] * m.bbar[i];
      m.bT += x[i] * m.bbarT[i];
      m.bTT += x[i] * b0 * 2.0 * gamma;
      // Row i gets the same value in every column j, as the component covolumes do not depend on
      // composition.
      for (std::size_t j = 0; j < n; ++j) m.bbb[j * n + i] = m.bbar[i];
    }
    return m;
  };
}

std::vector<double> ternaryNrtl() {
  const std::size_t n = 3;
  std::vector<double> q(5 * n * n, 0.0);
  // Block, i and j count from 1 and each block is stored by columns, while the tau tables are
  // written by rows. Block 4, pair (1,3) lands at 27 + 6 + 0 = 33 and holds 250. Block 3 and all
  // diagonals keep their zeros.
  const auto set = [&](int block, std::size_t i, std::size_t j, double v) {
    q[(block - 1) * n * n + (j - 1) * n + (i - 1)] = v;
  };
  const double tau4[3][3] = {{0, 150, 250}, {-50, 0, 60}, {-80, 20, 0}};
  const double tau5[3][3] = {{0, 0.1, 0.2}, {-0.05, 0, 0.05}, {0.0, -0.02, 0}};
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= n; ++j) {
      if (i == j) continue;
      set(1, i, j, 1e-4);
      set(2, i, j, 0.3);
      set(4, i, j, tau4[i - 1][j - 1]);
      set(5, i, j, tau5[i - 1][j - 1]);
    }
  }
  return q;
}

// The coefficients and work arrays are sized for three components, so x must have three entries.
// VTNRTL has to run first, since EOSMR6 reads its ln gamma, derivatives, g, hE and gTT. EOSMR6
// takes the pure a values, not their square roots.
Model nrtlRule(const Family& family, const std::vector<Component>& comps) {
  return [family, comps](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const std::int32_t n = count(x);
    const std::vector<double> coef = ternaryNrtl();
    std::vector<std::int32_t> descriptor(10, 0);
    descriptor[1] = 3;  // form
    descriptor[4] = 1;  // recompute at every call
    std::vector<double> work(4 * 9 + 1), sums(12), lngam(3), lngamT(3), dlngdx(9);
    double g = 0.0, hE = 0.0, gTT = 0.0;
    pure::VTNRTL(x, t, n, 100, coef, descriptor, work, sums, lngam, lngamT, dlngdx, g, hE, gTT);
    Mixture m(x.size());
    pure::EOSMR6(p.a, p.aT, p.aTT, p.b, lngam, lngamT, dlngdx, g, hE, gTT, t, 4, n, family.u1,
                 family.u2, x, m.a, m.aT, m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar,
                 m.bbarT, m.bbb);
    return m;
  };
}

// Component values and group data must be changed together: propane's q is 2 x 0.848 + 0.540 =
// 2.236, from two CH3 and one CH2.
GroupData hydrocarbonGroups(std::int32_t variant) {
  GroupData d;
  // q, r, r'' of methane, propane, n-pentane; Q of CH3, CH2, CH4.
  d.param = {1.124, 2.236, 3.316, 1.1292, 2.4766, 3.8254, 1.095, 1.973, 2.735, 0.848, 0.540, 1.124};
  // Blocks a, b, c (2 x 2 by columns) at positions 13, 17, 21; psi and dpsi follow.
  const std::vector<double> a = {0.0, -10.0, 35.0, 0.0};
  const std::vector<double> b = {0.0, -0.1, 0.2, 0.0};
  // The cubic form of variant 3 gets a smaller c, so that no u = U/T reaches its limit.
  const std::vector<double> c = variant == 3 ? std::vector<double>{0.0, 5e-7, 1e-6, 0.0}
                                             : std::vector<double>{0.0, 0.0005, 0.001, 0.0};
  for (const auto* block : {&a, &b, &c})
    d.param.insert(d.param.end(), block->begin(), block->end());
  // Room for psi and dpsi, two 2 x 2 blocks, which brings the array to 12 + 12 + 8 = 32 values.
  d.param.resize(d.param.size() + 8, 0.0);
  d.descriptor.assign(20, 0);
  d.descriptor[11] = 3;   // subgroups
  d.descriptor[12] = 2;   // main groups
  // Block starts count from 1, so 13 is the element right after the twelve leading values. Adding
  // or removing a value ahead of a block means shifting these three entries.
  d.descriptor[14] = 13;  // a
  d.descriptor[15] = 17;  // b
  d.descriptor[16] = 21;  // c
  d.descriptor[17] = variant;
  // The last five codes are count x 10000 + subgroup, in component order: 10003 is one CH4, and
  // 20001 with 30002 gives n-pentane two CH3 and three CH2. The 1, 2, 2 before them says how many
  // codes each component has.
  const std::vector<std::int32_t> lists = {1, 1, 2, 1, 2, 2, 10003, 20001, 10002, 20001, 30002};
  d.descriptor.insert(d.descriptor.end(), lists.begin(), lists.end());
  return d;
}

// Follows the same two steps as the NRTL rule, with EOSMR5 supplying the excess terms, and
// likewise needs exactly three components. The variant reaches the kernel through the descriptor.
Model groupRule(const Family& family, const std::vector<Component>& comps, std::int32_t variant) {
  return [family, comps, variant](double t, const std::vector<double>& x) {
    const PureTerms p = pureTerms(family, comps, t);
    const std::int32_t n = count(x);
    GroupData d = hydrocarbonGroups(variant);
    // The workspace lengths, 15 integers and 30 reals, are passed along with the arrays, so
    // resizing one here also updates what the kernel is told.
    std::vector<std::int32_t> iwork(2 * 3 + 3 * 3);
    std::vector<double> rwork(3 + 9 * 3), lngam(3), lngamT(3), diagonal(3), dlngdx(9);
    double g = 0.0, hE = 0.0, gTT = 0.0;
    std::int32_t status = -1;
    pure::EOSMR5(x, t, n, 10, d.param, d.descriptor, static_cast<std::int32_t>(iwork.size()), iwork,
                 static_cast<std::int32_t>(rwork.size()), rwork, lngam, lngamT, diagonal, dlngdx, g,
                 hE, gTT, status, {}, {});
    Mixture m(x.size());
    pure::EOSMR6(p.a, p.aT, p.aTT, p.b, lngam, lngamT, dlngdx, g, hE, gTT, t, 4, n, family.u1,
                 family.u2, x, m.a, m.aT, m.aTT, m.abar, m.abarT, m.abb, m.b, m.bT, m.bTT, m.bbar,
                 m.bbarT, m.bbb);
    return m;
  };
}

}  // namespace eos_test
