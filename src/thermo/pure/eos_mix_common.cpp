// The assembly shared by the mixing rules of the cubic equations of state.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/services.hpp"
#include "thermo/pure/eos_mixing.hpp"
#include "thermo/pure/kept_resets.hpp"

namespace pure::eos_internal {

namespace {

// Kept between calls so that a warm call allocates nothing; every problem open starts it
// again.
AttractionSums keptSums;

}  // namespace

AttractionSums& attractionSums(std::size_t n, bool hessian) {
  AttractionSums& sums = keptSums;
  sums.n = n;
  sums.value = Jet{};
  sums.gradient.assign(n, Jet{});
  if (hessian || !sums.hessian.empty()) sums.hessian.assign(hessian ? n * n : 0, 0.0);
  // Every rule writes all roots and pairs before it reads them: sized, not cleared.
  if (sums.roots.size() != n) sums.roots.resize(n);
  const std::size_t pairs = pairCount(static_cast<std::int32_t>(n));
  if (sums.pairs.size() != pairs) sums.pairs.resize(pairs);
  return sums;
}

AttractionSums& valueSums(std::size_t n) {
  AttractionSums& sums = keptSums;
  sums.n = n;
  sums.value = Jet{};
  if (sums.gradient.size() != n) sums.gradient.resize(n);
  sums.hessian.clear();
  if (sums.roots.size() != n) sums.roots.resize(n);
  const std::size_t pairs = pairCount(static_cast<std::int32_t>(n));
  if (sums.pairs.size() != pairs) sums.pairs.resize(pairs);
  return sums;
}

void checkMixtureArrays(std::string_view routine, std::int32_t level, std::size_t n,
                        const MixingRequest& q, const MixingResult& out) {
  requireLength(q.a, n, routine, "SQRT(A)");
  requireLength(q.b, n, routine, "B");
  requireLength(q.x, n, routine, "X");
  requireLength(out.abar, n, routine, "ABAR");
  requireLength(out.bbar, n, routine, "BBAR");
  if (level >= 2) {
    requireLength(q.aT, n, routine, "DA/DT");
    requireLength(out.abarT, n, routine, "ABART");
    requireLength(out.bbarT, n, routine, "BBART");
  }
  if (level >= 3) requireLength(q.aTT, n, routine, "D2A/DT2");
  if (level >= 4) {
    requireLength(out.abb, n * n, routine, "ABB");
    requireLength(out.bbb, n * n, routine, "BBB");
  }
}

namespace {

// The value assembly over the components present alone (HELD, ascending): a term of a
// component absent adds s_i K_ij = 0 to its row and leaves it as it was, so the sums are those
// of the full assembly to the last bit, at a cost of N times the components present. The
// liquid-liquid split's key search seeds two components at a time.
void addHeldQuadraticValues(AttractionSums& sums, std::span<const double> sqrta,
                            std::span<const double> k, std::span<const std::size_t> held) {
  const std::size_t n = sums.n;
  const std::vector<double>& s = sums.hx;
  double value = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double row = s[j];
    const std::size_t rowStart = j >= 1 ? (j - 1) * j / 2 : 0;  // pairs (i, j), i < j
    for (const std::size_t i : held) {
      if (i < j) {
        row = row + s[i] * k[rowStart + i];
      } else if (i > j) {
        row = row + s[i] * k[(i - 1) * i / 2 + j];  // pair (i, j), i > j
      }
    }
    value = value + s[j] * row;
    sums.gradient[j] = Jet{0.0 + 2.0 * sqrta[j] * row, 0.0, 0.0};
  }
  sums.value.v = sums.value.v + value;
}

// Rows J to J+3 of the dense assembly (J + 3 < N): row j is s_j plus the terms s_i K_ij of
// every other component i in ascending order, the pair (i, j) of i < j at j (j - 1) / 2 + i and
// of i > j at i (i - 1) / 2 + j. The four rows go side by side (four chains of additions, each
// in its own order): the components before J, then those among the four, then those after,
// whose four pairs with the rows lie next to one another.
std::array<double, 4> fourRows(const std::vector<double>& s, std::span<const double> k,
                               std::size_t n, std::size_t j) {
  const auto rowStart = [](std::size_t r) { return r >= 1 ? (r - 1) * r / 2 : 0; };
  const double* k0 = k.data() + rowStart(j);
  const double* k1 = k.data() + rowStart(j + 1);
  const double* k2 = k.data() + rowStart(j + 2);
  const double* k3 = k.data() + rowStart(j + 3);
  double r0 = s[j], r1 = s[j + 1], r2 = s[j + 2], r3 = s[j + 3];
  for (std::size_t i = 0; i < j; ++i) {
    const double si = s[i];
    r0 = r0 + si * k0[i];
    r1 = r1 + si * k1[i];
    r2 = r2 + si * k2[i];
    r3 = r3 + si * k3[i];
  }
  r0 = r0 + s[j + 1] * k1[j];
  r0 = r0 + s[j + 2] * k2[j];
  r0 = r0 + s[j + 3] * k3[j];
  r1 = r1 + s[j] * k1[j];
  r1 = r1 + s[j + 2] * k2[j + 1];
  r1 = r1 + s[j + 3] * k3[j + 1];
  r2 = r2 + s[j] * k2[j];
  r2 = r2 + s[j + 1] * k2[j + 1];
  r2 = r2 + s[j + 3] * k3[j + 2];
  r3 = r3 + s[j] * k3[j];
  r3 = r3 + s[j + 1] * k3[j + 1];
  r3 = r3 + s[j + 2] * k3[j + 2];
  for (std::size_t i = j + 4; i < n; ++i) {
    const double* ki = k.data() + (i - 1) * i / 2 + j;  // pairs (i, j) to (i, j + 3)
    const double si = s[i];
    r0 = r0 + si * ki[0];
    r1 = r1 + si * ki[1];
    r2 = r2 + si * ki[2];
    r3 = r3 + si * ki[3];
  }
  return {r0, r1, r2, r3};
}

}  // namespace

void addQuadraticValues(AttractionSums& sums, std::span<const double> sqrta,
                        std::span<const double> k, std::span<const double> x) {
  const std::size_t n = sums.n;
  // s_i = sqrt(a_i) x_i, in the scratch of the assembly; the sums keep the order of the
  // general path term by term, so that both give the same values to the last bit.
  std::vector<double>& s = sums.hx;
  s.resize(n);
  std::size_t present = 0;
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = sqrta[i] * x[i];
    present += s[i] != 0.0 ? 1 : 0;
  }
  // Few components present: their terms alone. (Only a pair factor that is not a finite
  // number, of a damaged block, would have made an absent component's term other than 0.)
  if (4 * present < n) {
    std::vector<std::size_t>& held = sums.held;
    held.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (s[i] != 0.0) held.push_back(i);
    }
    addHeldQuadraticValues(sums, sqrta, k, held);
    return;
  }
  double value = 0.0;
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const std::array<double, 4> rows = fourRows(s, k, n, j);
    for (std::size_t r = 0; r < 4; ++r) {
      value = value + s[j + r] * rows[r];
      sums.gradient[j + r] = Jet{0.0 + 2.0 * sqrta[j + r] * rows[r], 0.0, 0.0};
    }
  }
  for (; j < n; ++j) {
    const double rj = sqrta[j];
    double row = s[j];
    const std::size_t rowStart = j >= 1 ? (j - 1) * j / 2 : 0;  // pairs (i, j), i < j
    for (std::size_t i = 0; i < j; ++i) row = row + s[i] * k[rowStart + i];
    std::size_t q = j * (j + 1) / 2 + j;  // pair (j + 1, j), then (i, j) at q += i
    for (std::size_t i = j + 1; i < n; q += i, ++i) row = row + s[i] * k[q];
    value = value + s[j] * row;
    // From a cleared gradient word, as the general path adds to one.
    sums.gradient[j] = Jet{0.0 + 2.0 * rj * row, 0.0, 0.0};
  }
  sums.value.v = sums.value.v + value;
}

void addQuadratic(AttractionSums& sums, std::span<const double> x, bool hessian) {
  const std::size_t n = sums.n;
  for (std::size_t j = 0; j < n; ++j) {
    const Jet& rj = sums.roots[j];
    // Row sums t_j = sum_i s_i K_ij, starting with the diagonal term.
    Jet row = rj * x[j];
    for (std::size_t i = 0; i < n; ++i) {
      if (i == j) continue;
      const Jet& k =
          sums.pairs[pairIndex(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1))];
      row = row + sums.roots[i] * x[i] * k;
      if (hessian) sums.h(i, j) += 2.0 * sums.roots[i].v * rj.v * k.v;
    }
    if (hessian) sums.h(j, j) += 2.0 * rj.v * rj.v;
    sums.value = sums.value + rj * x[j] * row;
    sums.gradient[j] = sums.gradient[j] + 2.0 * rj * row;
  }
}

void finishMixture(std::int32_t level, std::span<const double> x, std::span<const double> b,
                   AttractionSums& sums, MixingResult& out) {
  const std::size_t n = sums.n;
  double bm = 0.0;
  if (level == 1) {
    // Values only: the value lanes of the general assembly, term by term.
    double weighted = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      weighted = weighted + x[k] * sums.gradient[k].v;
      bm += x[k] * b[k];
    }
    out.a = sums.value.v;
    out.b = bm;
    for (std::size_t i = 0; i < n; ++i) {
      out.abar[i] = sums.value.v + sums.gradient[i].v - weighted;
      out.bbar[i] = b[i];
    }
    return;
  }
  Jet weighted{};
  for (std::size_t k = 0; k < n; ++k) {
    weighted = weighted + x[k] * sums.gradient[k];
    bm += x[k] * b[k];
  }
  out.a = sums.value.v;
  out.b = bm;
  for (std::size_t i = 0; i < n; ++i) {
    out.abar[i] = sums.value.v + sums.gradient[i].v - weighted.v;
    out.bbar[i] = b[i];
  }
  if (level >= 2) {
    out.aT = sums.value.d;
    out.bT = 0.0;
    out.bTT = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      out.abarT[i] = sums.value.d + sums.gradient[i].d - weighted.d;
      out.bbarT[i] = 0.0;
    }
  }
  if (level >= 3) out.aTT = sums.value.dd;
  if (level >= 4) {
    // Hx and x'Hx, then abb_ij = H_ij - (Hx)_i - (Hx)_j + x'Hx + abar_i.
    std::vector<double>& hx = sums.hx;
    hx.assign(n, 0.0);
    double xhx = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) hx[i] += sums.hessian[j * n + i] * x[j];
      xhx += x[i] * hx[i];
    }
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < n; ++i) {
        out.abb[j * n + i] = sums.hessian[j * n + i] - hx[i] - hx[j] + xhx + out.abar[i];
        out.bbb[j * n + i] = b[i];
      }
    }
  }
}

}  // namespace pure::eos_internal

namespace pure {

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::eosMixCommon() { eos_internal::keptSums = {}; }

}  // namespace pure
