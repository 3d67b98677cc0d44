// Trial-phase evaluation and direct substitution of the stability test: STPHSG, DIRSUB,
// STTRLG and the vector services STCLSV, STNORM and STCOPY.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"

namespace multiphase {

TrialPhaseBlocks STBPHS;

// Cleared in place: the blocks are too large for a cleared copy on the stack. Only the part
// of the matrices the evaluations since the last open can have written.
void kept_values::trialPhase() {
  const std::size_t n = componentsEvaluated();
  for (TrialPhaseSide* side : {&STBPHS.liquid, &STBPHS.vapour}) {
    side->lnphi.fill(0.0);
    side->m.clearLeading(n);
  }
  STBPHS.shifted.clearLeading(n);
  STBPHS.hessian.clearLeading(n);
}

namespace {

constexpr double kTrialSplitTolerance = 1.0e-10;
constexpr std::int32_t kDerivatives = 100;  // option word of level 4

bool finite(std::span<const double> v) {
  return std::all_of(v.begin(), v.end(), [](double e) { return std::isfinite(e); });
}

// The trace of one phase evaluation, on the report unit when the flash print level
// (diagnostic switch 28) or the general flash's debug level (switch 36) is above 2.
constexpr int kFlashPrintSwitch = 28;
constexpr int kGeneralFlashDebugSwitch = 36;

bool tracingPhases() {
  const services::DiagnosticOptions& o = services::GDPOPT;
  return o.diagnosticSwitch(kFlashPrintSwitch) > 2 ||
         o.diagnosticSwitch(kGeneralFlashDebugSwitch) > 2;
}

// The roots of one evaluation as the trace shows them: a root not evaluated has Z 0 and the
// other root's Gibbs energy + 10.
struct RootsShown {
  double zv = 0.0, gv = 0.0, zl = 0.0, gl = 0.0;
  bool liquid = true;
};

void tracePhase(std::int32_t mode, std::int32_t phase, std::size_t nn, std::span<const double> xn,
                std::span<const double> lnphi, double z, const RootsShown& r) {
  using flash::writef;
  const std::int32_t unit = services::IOUNIT.report;
  writef(unit, " *** EOS %8lld***   MTYP=%3d", static_cast<long long>(THMISC.phaseCalls), phase);
  if (mode >= 2) writef(unit, "%40sCALC DERIVATIVES", "");
  if (THMISC.phaseCalls == 1 || nn < 6 || z > 0.98) {
    writef(unit, "  J            X(J)                  FG(J)");
    for (std::size_t j = 0; j < nn; ++j) {
      writef(unit, "%4zu%24.15G%24.15G", j + 1, xn[j], lnphi[j]);
    }
    writef(unit, "%s", "");
  }
  writef(unit, "  ZVAP=%15.7G  GIBV=%23.15G", r.zv, r.gv);
  writef(unit, "  ZLIQ=%15.7G  GIBL=%23.15G", r.zl, r.gl);
  writef(unit, "%s", "");
  writef(unit, " ZFACT=%15.7G  GIBS=%23.15G -- USE %s --", z, r.liquid ? r.gl : r.gv,
         r.liquid ? "LIQUID" : "VAPOR");
  writef(unit, " ***********");
}

}  // namespace

void STPHSG(std::int32_t n, std::int32_t mode, std::int32_t phase, std::int32_t& ist, double t,
            double p, double& z, std::span<const double> x, std::span<double> lnphi,
            ComponentMatrix* dmat) {
  ist = 0;
  const std::size_t nn = stabilityCount(n);
  // Mole fractions of X; a trial of no amount is evaluated at zeros (the evaluation reads the
  // first N only).
  std::array<double, kLda> xn;
  double sum = 0.0;
  if (!STNORM(n, x, xn, sum)) std::fill_n(xn.begin(), nn, 0.0);
  const std::int32_t option = mode >= 2 ? kDerivatives : 0;
  if (mode >= 2) ++THMISC.derivativeCalls;
  ++THMISC.phaseCalls;
  const auto gibbs = [&](std::span<const double> v) {
    double g = 0.0;
    for (std::size_t i = 0; i < nn; ++i) g += xn[i] * v[i];
    return g;
  };
  const auto take = [&] {
    copyFirst(STBFUG.lnphi, nn, lnphi);
    if (mode >= 2 && dmat != nullptr) {
      for (std::size_t j = 0; j < nn; ++j) {
        std::copy_n(STBFUG.m.v.begin() + static_cast<std::ptrdiff_t>(j * kLda), nn,
                    dmat->v.begin() + static_cast<std::ptrdiff_t>(j * kLda));
      }
    }
  };
  std::array<double, kLda> scratch, liquidValues;
  const std::span<double> out(scratch.data(), nn);
  const std::span<double> liquidScratch(liquidValues.data(), nn);
  std::int32_t status = 0;
  RootsShown shown;
  if (phase == kLiquidOnly) {
    STEOSL(n, xn, out, t, p, z, option, 0, status);
    take();
    shown.zl = z;
    shown.gl = gibbs(out);
    shown.gv = shown.gl + 10.0;
  } else if (phase == kVapourOnly) {
    STEOSV(n, xn, out, t, p, z, option, 0, status);
    take();
    shown.zv = z;
    shown.gv = gibbs(out);
    shown.gl = shown.gv + 10.0;
    shown.liquid = false;
  } else if (BothRoots both; eosBothRoots(n, xn, out, liquidScratch, t, p, option, both)) {
    // Both roots of one model from one mixing and one root search.
    shown = {both.zv, both.gv, both.zl, both.gl, both.liquid};
    z = both.liquid ? both.zl : both.zv;
    take();
  } else {
    // Both roots; the vapour-like one stands only when its Gibbs energy is lower.
    double zv = 0.0, zl = 0.0;
    STEOSV(n, xn, out, t, p, zv, option, 0, status);
    const double gv = gibbs(out);
    take();
    std::array<double, kLda> liquid{};
    STEOSL(n, xn, std::span<double>(liquid.data(), nn), t, p, zl, option, 0, status);
    const double gl = gibbs(liquid);
    shown = {zv, gv, zl, gl, !(gv < gl)};
    if (gv < gl) {
      z = zv;  // LNPHI and DMAT already hold the vapour-like root
    } else {
      z = zl;
      take();
    }
  }
  if (tracingPhases()) tracePhase(mode, phase, nn, xn, lnphi.first(nn), z, shown);
  if (status != 0 || !std::isfinite(z) || !finite(lnphi.first(nn))) ist = 1;
}

bool phaseBothRoots(std::int32_t n, double t, double p, std::span<const double> x,
                    std::span<double> lnphiV, std::span<double> lnphiL, BothRoots& out,
                    bool& single) {
  if (tracingPhases()) return false;
  std::array<double, kLda> xn;
  double sum = 0.0;
  if (!STNORM(n, x, xn, sum)) std::fill_n(xn.begin(), stabilityCount(n), 0.0);
  single = false;
  if (!eosDistinctRoots(n, xn, lnphiV, lnphiL, t, p, out, single)) return false;
  if (!single) ++THMISC.phaseCalls;
  return true;
}

bool phaseBothRoots(std::int32_t n, double t, double p, std::span<const double> x,
                    std::span<double> lnphiV, std::span<double> lnphiL, BothRoots& out) {
  if (tracingPhases()) return false;
  std::array<double, kLda> xn;
  double sum = 0.0;
  if (!STNORM(n, x, xn, sum)) std::fill_n(xn.begin(), stabilityCount(n), 0.0);
  if (!eosBothRoots(n, xn, lnphiV, lnphiL, t, p, 0, out)) return false;
  ++THMISC.phaseCalls;
  return true;
}

bool STCLSV(std::int32_t n, std::span<double> x, std::span<double> y, std::span<const double> z,
            std::span<const double> lnk, double& frac) {
  const std::size_t nn = stabilityCount(n);
  std::array<double, kLda> k{};
  for (std::size_t i = 0; i < nn; ++i) k[i] = std::exp(lnk[i]);
  if (!finite(std::span<const double>(k.data(), nn))) return false;
  std::int32_t steps = 0, status = 0;
  flash::CLSOLV(n, z, k, kTrialSplitTolerance, x, y, frac, steps, status);
  using flash::BoundedSplitResult;
  if (status == static_cast<std::int32_t>(BoundedSplitResult::AllKOne) ||
      status == static_cast<std::int32_t>(BoundedSplitResult::StepLimit)) {
    return false;
  }
  return true;
}

bool STNORM(std::int32_t n, std::span<const double> x, std::span<double> xn, double& sum) {
  const std::size_t nn = stabilityCount(n);
  double total = 0.0;
  for (std::size_t i = 0; i < nn; ++i) total += x[i];
  sum = total;
  if (total == 0.0 || !std::isfinite(1.0 / total)) return false;
  for (std::size_t i = 0; i < nn; ++i) xn[i] = x[i] / total;
  return true;
}

void STCOPY(std::int32_t n, std::span<const double> a, std::span<double> b) {
  std::copy_n(a.begin(), stabilityCount(n), b.begin());
}

StabilityStatus DIRSUB(std::int32_t n, double t, double p, std::span<double> x, std::span<double> y,
                       std::span<const double> z, std::span<const double> lnk,
                       std::span<double> lnknew, std::span<double> dlnk, std::span<const double> d,
                       SubstitutionStep& out, std::int32_t iprint) {
  const std::size_t nn = stabilityCount(n);
  // 1. The split with the incoming K-values.
  if (!STCLSV(n, x, y, z, lnk, out.frac)) return StabilityStatus::Fault;
  if (iprint > 0) flash::writef(iprint, " DIRSUB AFTER CLSOLV - FRAC=%17.9G", out.frac);
  // 2. Both phases at their lower-Gibbs roots.
  std::int32_t ist = 0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, out.zl, x, STBPHS.liquid.lnphi, nullptr);
  if (ist != 0) return StabilityStatus::Fault;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, out.zv, y, STBPHS.vapour.lnphi, nullptr);
  if (ist != 0) return StabilityStatus::Fault;
  // 3. New ln K and their change.
  out.gmax = 0.0;
  out.ssq = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double knew = STBPHS.liquid.lnphi[i] - STBPHS.vapour.lnphi[i];
    const double delta = knew - lnk[i];
    out.gmax = std::max(out.gmax, std::abs(delta));
    out.ssq += z[i] * delta * delta;
    dlnk[i] = delta;
    lnknew[i] = knew;
  }
  // 4-5. Tangent-plane distances of both compositions and the Gibbs energy change.
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    sx += x[i];
    sy += y[i];
  }
  out.tpdx = 0.0;
  out.tpdy = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(z[i] > 0.0)) continue;
    const double xi = x[i] / sx, yi = y[i] / sy;
    if (xi > 0.0) out.tpdx += xi * (std::log(xi) + STBPHS.liquid.lnphi[i] - d[i]);
    if (yi > 0.0) out.tpdy += yi * (std::log(yi) + STBPHS.vapour.lnphi[i] - d[i]);
  }
  out.obfun = (1.0 - out.frac) * out.tpdx + out.frac * out.tpdy;
  if (iprint > 0) {
    flash::writef(iprint, " LEAVING DIRSUB - TPDY=%17.9G", out.tpdy);
    flash::writef(iprint, " LEAVING DIRSUB - TPDX=%17.9G  OBFUN=%17.9G", out.tpdx, out.obfun);
  }
  return std::isfinite(out.obfun) && std::isfinite(out.ssq) ? StabilityStatus::Sound
                                                            : StabilityStatus::Fault;
}

Presence presenceOf(std::int32_t n, std::span<const double> z) {
  Presence present{};
  for (std::size_t i = 0; i < stabilityCount(n); ++i) present[i] = services::RELCM2(z[i], 0.0) != 0;
  return present;
}

StabilityStatus STTRLG(std::int32_t n, double t, double p, std::span<const double> z,
                       std::span<const double> lnw, std::span<double> w, std::span<double> lnwnew,
                       std::span<double> del, double& ssq, double& gmax, std::span<const double> d,
                       double& tm) {
  return trialStep(n, t, p, presenceOf(n, z), lnw, w, false, lnwnew, del, ssq, gmax, d, tm);
}

StabilityStatus trialStep(std::int32_t n, double t, double p, const Presence& present,
                          std::span<const double> lnw, std::span<double> w, bool formed,
                          std::span<double> lnwnew, std::span<double> del, double& ssq,
                          double& gmax, std::span<const double> d, double& tm) {
  const std::size_t nn = stabilityCount(n);
  if (!formed) {
    for (std::size_t i = 0; i < nn; ++i) w[i] = present[i] ? std::exp(lnw[i]) : 0.0;
  }
  double zt = 0.0;
  std::int32_t ist = 0;
  double sum = 0.0;
  for (std::size_t i = 0; i < nn; ++i) sum += w[i];
  tm = 1.0;
  ssq = 0.0;
  gmax = 0.0;
  // A trial that has lost every amount cannot be evaluated: it ends as not unstable (tm 1,
  // no change, so that the minimisation stops there).
  if (sum == 0.0 || !std::isfinite(1.0 / sum)) {
    for (std::size_t i = 0; i < nn; ++i) {
      del[i] = 0.0;
      lnwnew[i] = lnw[i];
    }
    return StabilityStatus::Sound;
  }
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zt, w, STBPHS.vapour.lnphi, nullptr);
  if (ist != 0) return StabilityStatus::Fault;
  // The sums in registers, stored once at the end.
  double sq = 0.0, gm = 0.0, dist = 1.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double v = present[i] ? d[i] - STBPHS.vapour.lnphi[i] : 0.0;
    const double delta = v - lnw[i];
    del[i] = delta;
    lnwnew[i] = v;
    sq += delta * delta * w[i];
    gm = std::max(gm, std::abs(delta));
    dist -= (delta + 1.0) * w[i];
  }
  ssq = sq;
  gmax = gm;
  tm = dist;
  return std::isfinite(tm) && std::isfinite(ssq) ? StabilityStatus::Sound : StabilityStatus::Fault;
}

}  // namespace multiphase
