// KCPAIR: the K-values of one phase pair by the K-value method of the current set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/scratch_vectors.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/correlation_kvalues.hpp"
#include "thermo/equilibrium/henry_kvalues.hpp"
#include "thermo/equilibrium/kept_resets.hpp"
#include "thermo/equilibrium/kvalue_kernels.hpp"
#include "thermo/equilibrium/kvalue_pair_internal.hpp"
#include "thermo/equilibrium/kvalues.hpp"
#include "thermo/equilibrium/liquid_fugacity.hpp"
#include "thermo/equilibrium/slots.hpp"
#include "thermo/equilibrium/sour_water_kvalues.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/equilibrium/water_kvalues.hpp"
#include "thermo/equilibrium/weak_electrolytes.hpp"
#include "thermo/pure/counts.hpp"
#include "thermo/pure/pure.hpp"

namespace equilibrium {

KValueState kvalueState;

namespace kvalue_internal {

double workValue(std::int32_t array, std::size_t i) {
  return storage::CORSTO.real(problem::FWPART.realOffset(static_cast<std::size_t>(array)) +
                              static_cast<std::int32_t>(i) + 1);
}

void setWorkValue(std::int32_t array, std::size_t i, double v) {
  storage::CORSTO.setReal(problem::FWPART.realOffset(static_cast<std::size_t>(array)) +
                              static_cast<std::int32_t>(i) + 1,
                          v);
}

void workTooShort(std::int32_t array, std::size_t need, std::string_view routine) {
  const std::int32_t size = problem::FWPART.realSize(static_cast<std::size_t>(array));
  services::ERRITM("ARRAY", array);
  services::ERRITM("SIZE", size);
  services::ERRITM("NEEDED", static_cast<std::int32_t>(need));
  // The open sizes the arrays by the problem's stored counts: a need beyond them comes from a
  // stored count that disagrees with those (bit flips of file 1 were seen to give one), damage.
  services::ABTDMG("KC", routine, routine, "FLASH WORK ARRAY TOO SHORT");
}

storage::RealView workView(std::int32_t array, std::size_t n, std::string_view routine) {
  requireWork(array, n, routine);
  if (n == 0) return {};
  return storage::CORSTO.reals(problem::FWPART.realOffset(static_cast<std::size_t>(array)) + 1,
                               static_cast<std::int32_t>(n));
}

}  // namespace kvalue_internal

namespace {

using kvalue_internal::kKernelDebugSwitch;
using kvalue_internal::kRaoultHenry;
using kvalue_internal::kWaterDebugSwitch;
using kvalue_internal::requireWork;
using kvalue_internal::setWorkValue;
using kvalue_internal::workValue;
using kvalue_internal::workView;
using pure::countOf;
using storage::CORSTO;

constexpr std::string_view kKcpairName = "KCPAIR";
constexpr std::int32_t kNoComputation = 504;
constexpr std::int32_t kChart = 105;
constexpr std::int32_t kCorrelation120 = 120;
constexpr std::int32_t kSourWater503 = 503;
constexpr std::int32_t kSourWater510 = 510;
constexpr std::int32_t kElectrolyte511 = 511;
constexpr std::int32_t kCornerStates204 = 204;
constexpr std::int32_t kVapourFugacityClass = 17;
// Debug levels: of the water-property routine (free water) and of the water K-value.
constexpr double kPresent = 1e-12;
constexpr double kSourTrace = 1e-9;
constexpr double kMaxFreeWaterExponent = 80.0;
// The per-component K-value derivative start values.
constexpr double kStartDkDt = 0.1;
// The per-component K-value correlation: its correlation type and the word of the set
// header that switches it on.
constexpr std::int32_t kComponentKType = 1902;
constexpr std::int32_t kComponentKSwitchWord = 20;

bool isCorrelation(std::int32_t c) {
  return c == 103 || c == 104 || c == 118 || c == 119 || c == kCorrelation120;
}
bool isUser(std::int32_t c) {
  return c >= methods::kFirstUserMethod && c <= methods::kLastUserMethod;
}

// Where a route sends the call next.
enum class Next { Clamp, Water, Tail, Return };

// The scratch of the routine, kept between calls so that a warm call allocates nothing;
// every problem open starts it again.
struct PairScratch {
  std::vector<double> lnphiV, lnphiL, dkdt, dkdp, base, perturbed, z, psat;
  std::vector<double> tc, pc, omega;
  // 1 for a component whose K-value the per-component correlation gave.
  std::vector<unsigned char> correlated;

  // The four vectors of every call (ln phi of both phases, dK/dT, dK/dP) grown to N elements
  // when one is shorter: one test on the warm path instead of a call per vector.
  void sizeForCall(std::size_t n) {
    if (lnphiV.size() >= n && lnphiL.size() >= n && dkdt.size() >= n && dkdp.size() >= n)
        [[likely]] {
      return;
    }
    for (std::vector<double>* v : {&lnphiV, &lnphiL, &dkdt, &dkdp}) {
      if (v->size() < n) v->resize(n);
    }
  }
};
PairScratch pairScratch;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::kvaluePair() {
  kvalueState = {};
  pairScratch = {};
}

namespace {

// The state of one KCPAIR call.
struct Pair {
  std::size_t nck = 0, ncomp = 0;
  std::span<const double> y, x;
  std::span<double> k, dkdt, dkdp;
  double t = 0.0, p = 0.0;
  double fy = 0.0, fx = 0.0;
  std::int32_t code = 0, option = 0, w = 0;
  KOption d{};
  KDerivatives der{};
  std::int32_t o3 = 0, o4 = 0;
  bool fugacityForm = false;
  bool sour = false;
  bool fugacitiesOnly = false;  // digit 5 stopped the call before any K-value was formed
  std::span<std::int32_t> iflag;
};

// Flash work array ARRAY (N elements) as a view; KCPAIR checked its size at entry.
storage::RealView checkedWork(std::int32_t array, std::size_t n) {
  if (n == 0) return {};
  return CORSTO.reals(problem::FWPART.realOffset(static_cast<std::size_t>(array)) + 1,
                      static_cast<std::int32_t>(n));
}

double& pressureCell() { return problem::THCTL.partialPressure; }

// Raoult's law K = Psat/P with dK/dT = (dPsat/dT)/P for components 1..N.
void raoult(Pair& s, std::size_t n) {
  TPCACH(s.der.u, s.t, s.p);
  for (std::size_t i = 0; i < n; ++i) {
    s.k[i] = workValue(kVapourPressureArray, i) / s.p;
    if (s.der.u > 0) s.dkdt[i] = workValue(kVapourPressureSlopeArray, i) / s.p;
  }
}

// The Wilson estimate from the critical constants of COPTRS.
void wilson(Pair& s) {
  PairScratch& w = pairScratch;
  const auto column = [&](std::vector<double>& v, problem::ComponentReal sector) {
    const std::span<double> out = services::sized(v, s.nck);
    for (std::size_t i = 0; i < s.nck; ++i) {
      out[i] = pure::componentConstant(sector, static_cast<std::int32_t>(i + 1));
    }
    return std::span<const double>(out);
  };
  KCWEST(static_cast<std::int32_t>(s.nck), s.der.u, s.t, s.p, s.k, s.dkdt,
         column(w.tc, problem::ComponentReal::CriticalTemperature),
         column(w.pc, problem::ComponentReal::CriticalPressure),
         column(w.omega, problem::ComponentReal::AcentricFactor));
  kvalueState.wilsonUsed = true;
}

bool criticalDataComplete(std::size_t n) {
  using problem::ComponentReal;
  for (std::size_t i = 1; i <= n; ++i) {
    for (ComponentReal r : {ComponentReal::CriticalTemperature, ComponentReal::CriticalPressure,
                            ComponentReal::AcentricFactor}) {
      if (pure::componentConstant(r, static_cast<std::int32_t>(i)) < services::RMISS) return false;
    }
  }
  return true;
}

// The user-added method through its slot; returns its answer flag.
std::int32_t user(Pair& s, double& zl, double& zv) {
  pure::MDLODC(1);
  pressureCell() = s.p * s.fy;
  UserKValueRequest r;
  r.code = s.code;
  r.rigorous = s.d.rigorous;
  r.ncomp = static_cast<std::int32_t>(s.ncomp);
  r.y = s.y;
  r.x = s.x;
  r.t = s.t;
  r.p = s.p;
  r.derivatives = s.der.u;
  r.composition = s.der.c;
  const std::int32_t answered = callUserKValues(r, s.k, s.dkdt, zl, zv);
  if (answered != 0) {
    for (std::size_t i = s.nck; i < s.ncomp; ++i) s.k[i] = s.dkdt[i] = 0.0;
  }
  return answered;
}

// The composition derivatives of ln K from the correlation route: 29 = 28, 30 = -25.
void correlationMatrices(const Pair& s) {
  const std::size_t n = s.nck;
  for (std::size_t kk = 0; kk < n; ++kk) {
    for (std::size_t i = 0; i < n; ++i) {
      setWorkValue(kLnKxArray, kk * n + i, workValue(kLnGammaXArray, kk * n + i));
      setWorkValue(kLnKyArray, kk * n + i, -workValue(kVapourLnPhiNArray, kk * n + i));
    }
    setWorkValue(kLnKxDiagonalArray, kk, workValue(kLnKxArray, kk * n + kk));
    setWorkValue(kLnKyDiagonalArray, kk, workValue(kLnKyArray, kk * n + kk));
  }
}

// 3. The simplified route.
Next simplified(Pair& s, double& zl, double& zv) {
  const bool estimates = s.code == kCorrelation120 || s.option == 2 || s.option == 3;
  if (!estimates) {
    raoult(s, s.nck);
    for (std::size_t i = 0; i < s.nck; ++i) s.dkdp[i] = -s.k[i] / s.p;
    return Next::Return;
  }
  if (isCorrelation(s.code)) {
    pure::MDLODC(1);
    KCCORR(static_cast<std::int32_t>(s.nck), s.t, s.p, s.p, s.k, s.dkdt, s.dkdp, s.der.u,
           s.d.rigorous, s.x, s.y, zv, s.code, problem::THCTL.waterComponent, s.w);
    return Next::Clamp;
  }
  if (s.code == kChart) {
    pure::MDLODC(1);
    KCCHRT(static_cast<std::int32_t>(s.nck), s.t, s.p, s.k, s.dkdt, s.der.u);
    return Next::Clamp;
  }
  if (isUser(s.code) && user(s, zl, zv) != 0) return Next::Clamp;
  if (isUser(s.code) && !criticalDataComplete(s.nck)) {
    raoult(s, s.nck);
    for (std::size_t i = 0; i < s.nck; ++i) s.dkdp[i] = -s.k[i] / s.p;
    return Next::Return;
  }
  wilson(s);
  return Next::Clamp;
}

// The integer word I(k) of the block's data after the NCK per-component words.
std::int32_t blockWord(const Pair& s, std::int32_t k) {
  const std::int32_t at = static_cast<std::int32_t>(s.nck) + k;
  if (at > methods::LDSTAT.integerLength1) return 0;
  return CORSTO[methods::LDSTAT.integerSector1 + at];
}
double fractionOf(const Pair& s, std::int32_t comp) {
  return comp >= 1 && static_cast<std::size_t>(comp) <= s.ncomp
             ? s.x[static_cast<std::size_t>(comp - 1)]
             : 0.0;
}

// 6.2. Whether the sour-water model answers without fugacities.
bool sourPreCheck(const Pair& s) {
  const auto nck = static_cast<std::int32_t>(s.nck);
  if (s.code == kSourWater510) {
    if (blockWord(s, 1) != nck || blockWord(s, 2) <= 0 || fractionOf(s, blockWord(s, 2)) <= 0.5) {
      return false;
    }
    return fractionOf(s, blockWord(s, 3)) > kSourTrace &&
           (fractionOf(s, blockWord(s, 4)) > kSourTrace ||
            fractionOf(s, blockWord(s, 5)) > kSourTrace);
  }
  if (s.code == kSourWater503) {
    if (blockWord(s, 11) != nck || blockWord(s, 4) <= 0 || fractionOf(s, blockWord(s, 4)) <= 0.7) {
      return false;
    }
    return fractionOf(s, blockWord(s, 1)) > kSourTrace ||
           fractionOf(s, blockWord(s, 2)) > kSourTrace ||
           fractionOf(s, blockWord(s, 3)) > kSourTrace;
  }
  if (s.code == kElectrolyte511) return blockWord(s, 1) == static_cast<std::int32_t>(s.nck);
  return false;
}

using FugacityRoutine = void (*)(std::int32_t, std::span<const double>, std::span<double>, double,
                                 double, double&, std::int32_t, std::int32_t,
                                 std::span<const std::int32_t>, std::int32_t, std::int32_t&,
                                 std::int32_t&);

// 6.5. n dln(phi_i)/dn_k by differences: h moles of k added to one mole (h = 0.01 z_k, at
// least 1e-8), the phase evaluated again at level 1 so that the derivative arrays of the
// base point stay as they are.
void numericalPass(FugacityRoutine routine, std::size_t n, std::span<const double> z,
                   std::span<const double> lnphi, double t, double p, std::int32_t fugacity,
                   std::span<const std::int32_t> iflag, std::int32_t matrix) {
  PairScratch& w = pairScratch;
  const std::span<double> zz = services::sized(w.z, n);
  const std::span<double> out = services::sized(w.perturbed, n);
  const std::span<double> base = services::sized(w.base, n);
  std::copy_n(lnphi.begin(), n, base.begin());
  requireWork(matrix, n * n, kKcpairName);
  for (std::size_t kk = 0; kk < n; ++kk) {
    std::copy_n(z.begin(), n, zz.begin());
    const double h = std::max(0.01 * z[kk], 1e-8);
    for (double& v : zz) v /= 1.0 + h;
    zz[kk] = (z[kk] + h) / (1.0 + h);
    double zdummy = 0.0;
    std::int32_t status = 0, numerical = 1;
    routine(static_cast<std::int32_t>(n), zz, out, t, p, zdummy, 0, 0, iflag, fugacity, status,
            numerical);
    for (std::size_t i = 0; i < n; ++i) setWorkValue(matrix, kk * n + i, (out[i] - base[i]) / h);
  }
}

// Steps 3-4 of the fugacity route: ln phi of the vapour and of the liquid (each unless the
// call option word skips it) into the work arrays, then this call's values, or the previous
// call's for a skipped phase, into LNPHIV and LNPHIL.
void phaseFugacities(Pair& s, double& zv, double& zl, std::int32_t& ifugst,
                     std::span<double> lnphiV, std::span<double> lnphiL,
                     const storage::RealView& vapourWork, const storage::RealView& liquidWork) {
  const std::int32_t level = s.der.level();
  const std::int32_t form = s.fugacityForm ? 1 : 0;
  const bool waterOut = s.w > 0 && problem::THCTL.waterOption != kFreeWaterBesideEquilibrium;
  const auto dropWaterFlag = [&] {
    if (waterOut && static_cast<std::size_t>(s.w) <= s.iflag.size()) {
      s.iflag[static_cast<std::size_t>(s.w - 1)] = 0;
    }
  };
  bool vapourFresh = false, liquidFresh = false;
  // 3. The vapour.
  if (s.sour || (s.d.liquidLiquid == 0 && s.o4 == 0)) {
    pressureCell() = s.p * s.fy;
    dropWaterFlag();
    if (s.fy > 0.0) {
      std::int32_t numerical = 0;
      FVCALC(static_cast<std::int32_t>(s.nck), s.y, lnphiV, s.t, pressureCell(), zv, level, 0,
             s.iflag, form, ifugst, numerical);
      vapourWork.assign(lnphiV.first(s.nck));
      checkedWork(kVapourLnPhiCopyArray, s.nck).assign(lnphiV.first(s.nck));
      vapourFresh = true;
      if (s.der.c == 1 && (numerical == 1 || s.code == kCornerStates204)) {
        numericalPass(FVCALC, s.nck, s.y, lnphiV, s.t, pressureCell(), form, s.iflag,
                      kVapourLnPhiNArray);
      }
    }
  }
  // 4. The liquid.
  if (s.o3 == 0) {
    pressureCell() = s.p * s.fx;
    dropWaterFlag();
    if (s.fx > 0.0) {
      std::int32_t numerical = 0;
      FLCALC(static_cast<std::int32_t>(s.ncomp), s.x, lnphiL, s.t, s.p, zl, level, 0, s.iflag, form,
             ifugst, numerical);
      liquidWork.assign(lnphiL);
      liquidFresh = true;
      if (s.der.c == 1 && (numerical == 1 || s.code == kCornerStates204)) {
        numericalPass(FLCALC, s.ncomp, s.x, lnphiL, s.t, s.p, form, s.iflag, kLiquidLnPhiNArray);
      }
    }
  }
  // A phase not evaluated now takes what the work arrays hold from an earlier call; one
  // evaluated now already holds the values it stored there.
  if (!vapourFresh) vapourWork.copyTo(lnphiV.first(s.nck));
  if (!liquidFresh) liquidWork.copyTo(lnphiL);
}

// Steps 7-9 of the fugacity route: K = phiL/phiV (ln K limited to +-70), the components
// beyond NCK, and dK/dT.
void kvaluesFromFugacities(Pair& s, std::span<const double> lnphiV, std::span<const double> lnphiL,
                           const storage::RealView& liquidWork) {
  // 7. ln K = ln phiL - ln phiV, limited to +-70.
  kvalueState.rigorousEvaluated = 1;
  for (std::size_t i = 0; i < s.nck; ++i) {
    const double d = std::clamp(lnphiL[i] - lnphiV[i], -kMaxLnK, kMaxLnK);
    s.k[i] = std::exp(d);
  }
  // 8. Components beyond NCK: K = 0 when present, else a neutral liquid term.
  const double lnP = s.fugacityForm && s.ncomp > s.nck ? std::log(s.p) : 0.0;
  for (std::size_t i = s.nck; i < s.ncomp; ++i) {
    if (i < s.iflag.size() && s.iflag[i] > 0) {
      s.k[i] = 0.0;
    } else {
      liquidWork.set(i, s.fugacityForm ? lnP : 0.0);
    }
  }
  // 9. dK/dT.
  if (s.der.u > 0) {
    const storage::RealView liquidT = checkedWork(kLiquidLnPhiTArray, s.nck);
    const storage::RealView vapourT = checkedWork(kVapourLnPhiTArray, s.nck);
    for (std::size_t i = 0; i < s.nck; ++i) {
      s.dkdt[i] = (liquidT[i] - vapourT[i]) * s.k[i];
    }
    for (std::size_t i = s.nck; i < s.ncomp; ++i) {
      if (i < s.iflag.size() && s.iflag[i] > 0) s.dkdt[i] = 0.0;
    }
  }
}

// Step 10 of the fugacity route: the composition derivatives of ln K, the liquid matrix by
// its own leading dimension (NCOMP; the activity matrix 28 by NCK), the vapour matrix by NCK.
void lnKCompositionDerivatives(const Pair& s) {
  const std::size_t n = s.nck;
  const bool activity = s.option == kActivityOptionDigit;
  const bool idealVapour = methods::MSPTRS.classes(kVapourFugacityClass).code == kIdealVapourCode;
  for (std::size_t kk = 0; kk < n; ++kk) {
    for (std::size_t i = 0; i < n; ++i) {
      const double lx = activity ? workValue(kLnGammaXArray, kk * n + i)
                                 : workValue(kLiquidLnPhiNArray, kk * s.ncomp + i);
      const double ly = idealVapour ? 0.0 : -workValue(kVapourLnPhiNArray, kk * n + i);
      setWorkValue(kLnKxArray, kk * n + i, lx);
      setWorkValue(kLnKyArray, kk * n + i, ly);
    }
    setWorkValue(kLnKxDiagonalArray, kk, workValue(kLnKxArray, kk * n + kk));
    setWorkValue(kLnKyDiagonalArray, kk, workValue(kLnKyArray, kk * n + kk));
  }
}

// 6. The fugacity route; returns whether the pre-check of the sour-water model held.
Next fugacityRoute(Pair& s, double& zv, double& zl, std::int32_t& ifugst, bool& preCheck) {
  PairScratch& w = pairScratch;
  if (!services::LMCODA(s.code)) pure::MDLODC(1);
  preCheck = services::LMCODB(s.code) && sourPreCheck(s);
  if (preCheck) return Next::Water;

  // 3-4. The vapour and the liquid.
  // KCPAIR sized both for NCOMP at entry.
  const std::span<double> lnphiV(w.lnphiV.data(), s.ncomp);
  const std::span<double> lnphiL(w.lnphiL.data(), s.ncomp);
  const storage::RealView vapourWork = checkedWork(kVapourLnPhiArray, s.ncomp);
  const storage::RealView liquidWork = checkedWork(kLiquidLnPhiArray, s.ncomp);
  phaseFugacities(s, zv, zl, ifugst, lnphiV, lnphiL, vapourWork, liquidWork);

  // 6. Only the fugacity coefficients were wanted.
  if (!s.sour && s.d.fugacityOnly == 1) {
    s.fugacitiesOnly = true;
    return Next::Return;
  }

  // 7-9. The K-values and their slopes; 10. their composition derivatives.
  kvaluesFromFugacities(s, lnphiV, lnphiL, liquidWork);
  if (s.der.c == 1) lnKCompositionDerivatives(s);
  return Next::Water;
}

// 7. Sour-water, back-substitution and Henry's law.
void sourAndHenry(Pair& s, bool preCheck) {
  if (s.code == kSourWater503 || s.code == kSourWater510) {
    methods::LoadedBlock& b = methods::LDSTAT;
    const auto n = static_cast<std::int32_t>(s.nck);
    const std::int32_t realShift = 7 * n + 8 * ((n * (n - 1)) / 2) + 2;
    b.integerSector1 += n;
    b.realSector1 += realShift;
    KCSOUR(static_cast<std::int32_t>(s.ncomp), s.t, s.p, 0.0, s.x, s.y, s.k, s.code, s.dkdt,
           s.der.u == 1 ? 1 : 0);
    b.integerSector1 -= n;
    b.realSector1 -= realShift;
  }
  if (s.code == kElectrolyte511) {
    // The amines and the water component of the electrolyte part.
    const std::int32_t amines = blockWord(s, 2);
    const std::int32_t water = amines >= 0 ? blockWord(s, amines + 4) : 0;
    if (amines > 0 && water > 0) {
      methods::LoadedBlock& b = methods::LDSTAT;
      const auto n = static_cast<std::int32_t>(s.nck);
      const std::int32_t realShift = 7 * n + 8 * ((n * (n - 1)) / 2) + 2;
      b.integerSector1 += n;
      b.realSector1 += realShift;
      double heat = 0.0;
      AQELDR(static_cast<std::int32_t>(s.ncomp), s.t, s.p, s.x, s.y, s.k, s.dkdt, s.der.u,
             s.der.u == 1 ? 2 : 1, heat);
      b.integerSector1 -= n;
      b.realSector1 -= realShift;
    }
  }
  if (s.sour && !preCheck) {
    for (std::size_t i = 0; i < s.nck; ++i) {
      const double v = workValue(kVapourLnPhiArray, i);
      if (s.k[i] <= 0.0 || v <= services::RMISS) continue;
      setWorkValue(kLiquidLnPhiArray, i, std::log(s.k[i]) + v);
      if (s.der.u > 0) {
        setWorkValue(kLiquidLnPhiTArray, i, s.dkdt[i] / s.k[i] + workValue(kVapourLnPhiTArray, i));
      }
    }
  }
  if (methods::KMCTL.henryFlag != 0) {
    KCHENR(static_cast<std::int32_t>(s.nck), static_cast<std::int32_t>(s.ncomp), s.t, s.p, s.x, s.k,
           s.dkdt, s.der.u, 1, s.fugacityForm ? 1 : 0);
  }
}

// 8. The water K-value.
void waterKValue(Pair& s) {
  if (s.w <= 0 || static_cast<std::size_t>(s.w) > s.ncomp) return;
  const auto wi = static_cast<std::size_t>(s.w - 1);
  problem::MethodSetControl& wh = problem::THCTL;
  const std::int32_t unit = services::IOUNIT.report;
  if (wh.waterOption == kFreeWaterBesideEquilibrium && s.d.rigorous > 0) {
    // Free water beside the equilibrium water: the rigorous K(w) stays; YWD = Pw/P/phi,
    // XWD = YWD/K(w).
    double pw = 0.0, dpwdt = 0.0;
    pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::VapourPressure),
                wh.waterPropertyMethod, s.t, s.p, pw, dpwdt,
                static_cast<std::int32_t>(pure::WaterPhase::Liquid), wh.waterPropertyCorrection,
                services::GDPOPT.diagnosticSwitch(kWaterDebugSwitch), unit, pressureCell());
    const double v =
        std::clamp(workValue(kVapourLnPhiArray, wi), -kMaxFreeWaterExponent, kMaxFreeWaterExponent);
    wh.ywd = (pw / s.p) / std::exp(v);
    wh.xwd = s.k[wi] != 0.0 ? wh.ywd / s.k[wi] : 0.0;
    wh.waterVapourPressure = pw;
    wh.waterVapourPressureSlope = dpwdt;
    s.dkdp[wi] = (workValue(kLiquidLnPhiPArray, wi) - workValue(kVapourLnPhiPArray, wi)) * s.k[wi];
  } else {
    double kw = 0.0, dkwdt = 0.0, dkwdp = 0.0, dpwdt = 0.0, pw = 0.0;
    KCWATR(static_cast<std::int32_t>(s.ncomp), s.x, kw, s.der.u, dkwdt, dkwdp, dpwdt, s.d.rigorous,
           0, s.t, s.p, unit, services::GDPOPT.diagnosticSwitch(kKernelDebugSwitch), pw,
           s.d.unnormalised);
    s.k[wi] = kw;
    s.dkdp[wi] = dkwdp;
    if (s.der.u > 0) s.dkdt[wi] = dkwdt;
    wh.waterVapourPressure = pw;
    wh.waterVapourPressureSlope = dpwdt;
  }
  s.k[wi] = std::clamp(s.k[wi], kMinK, kMaxK);
}

// 9.1. The per-component K-value correlation (set header word 20 positive): a component
// whose correlation value v is positive gets K = F2 v/P, dK/dT = F2 (dv/dT)/P, F2 the second
// real of its correlation record, and no composition dependence (its column of the ln K
// matrices and its diagonal elements 0). A component without one keeps its K-value.
// CORRELATED marks the components served (their dK/dP is -K/P whatever the route); returns
// false, CORRELATED untouched, when the set has no such correlation.
bool componentCorrelation(Pair& s, std::span<unsigned char> correlated) {
  const std::int32_t header = methods::MSPTRS.integerSectors(1);
  if (header <= 0 || CORSTO[header + kComponentKSwitchWord] <= 0) return false;
  std::fill(correlated.begin(), correlated.end(), 0);
  const std::int32_t set = methods::MTSETN(kComponentKType);
  const std::size_t n = s.nck;
  for (std::size_t k = 0; k < s.ncomp; ++k) {
    double value[1] = {0.0}, slope[1] = {0.0};
    pure::XPCALC(kComponentKType, set, 1, static_cast<std::int32_t>(k + 1), 1,
                 static_cast<std::int32_t>(pure::Extrapolation::TypeDefault), s.t, s.p, value,
                 slope);
    if (value[0] <= 0.0) continue;
    const double f2 = pure::XPCAUX;
    correlated[k] = 1;
    s.k[k] = f2 * value[0] / s.p;
    s.dkdt[k] = f2 * slope[0] / s.p;
    if (k < n && s.der.c == 1) {
      for (std::size_t i = 0; i < n; ++i) {
        setWorkValue(kLnKxArray, k * n + i, 0.0);
        setWorkValue(kLnKyArray, k * n + i, 0.0);
      }
      setWorkValue(kLnKxDiagonalArray, k, 0.0);
      setWorkValue(kLnKyDiagonalArray, k, 0.0);
    }
  }
  return true;
}

// 9.2. The pressure derivatives. A K-value of the per-component correlation, F2 v(T)/P, has
// dK/dP = -K/P on every route. CORRELATED is empty when no component has that correlation.
void pressureDerivatives(Pair& s, std::span<const unsigned char> correlated) {
  const auto correlatedOnes = [&] {
    for (std::size_t i = 0; i < correlated.size(); ++i) {
      if (correlated[i] != 0) s.dkdp[i] = -s.k[i] / s.p;
    }
  };
  if (isCorrelation(s.code)) {
    correlatedOnes();
    return;
  }
  const bool activity = methods::MTISB(s.code);
  const bool fromFugacity = methods::MTISA(s.code) && !kvalueState.wilsonUsed && s.der.u != 0;
  // Water keeps the pressure derivative of its own K-value except under an activity method.
  const bool waterKept = !activity && s.w > 0 && static_cast<std::size_t>(s.w) <= s.ncomp;
  const std::size_t wi = waterKept ? static_cast<std::size_t>(s.w - 1) : 0;
  const double waterSlope = waterKept ? s.dkdp[wi] : 0.0;
  const std::size_t fugacityCount = fromFugacity ? s.nck : 0;
  if (fugacityCount > 0) {
    const storage::RealView liquidP = checkedWork(kLiquidLnPhiPArray, fugacityCount);
    const storage::RealView vapourP = checkedWork(kVapourLnPhiPArray, fugacityCount);
    for (std::size_t i = 0; i < fugacityCount; ++i) {
      s.dkdp[i] = (liquidP[i] - vapourP[i]) * s.k[i];
    }
  }
  for (std::size_t i = fugacityCount; i < s.ncomp; ++i) s.dkdp[i] = -s.k[i] / s.p;
  if (waterKept) s.dkdp[wi] = waterSlope;
  // A component of the per-component correlation has -K/P whatever the route.
  correlatedOnes();
}

}  // namespace

namespace {

// The composition-derivative arrays of a call that asks for them, cleared.
void clearCompositionArrays(const Pair& s) {
  const std::size_t n2 = s.nck * s.nck;
  for (std::int32_t a : {kVapourLnPhiNArray, kLiquidLnPhiNArray, kLnKxArray, kLnKyArray}) {
    requireWork(a, n2, kKcpairName);
    for (std::size_t q = 0; q < n2; ++q) setWorkValue(a, q, 0.0);
  }
  if (methods::MTISB(s.code)) {
    requireWork(kLnGammaXArray, n2, kKcpairName);
    for (std::size_t q = 0; q < n2; ++q) setWorkValue(kLnGammaXArray, q, 0.0);
  }
  for (std::int32_t a : {kLnKxDiagonalArray, kLnKyDiagonalArray}) {
    requireWork(a, s.nck, kKcpairName);
    for (std::size_t q = 0; q < s.nck; ++q) setWorkValue(a, q, 0.0);
  }
}

// The fugacity route with the sour-water and Henry steps that follow it.
Next fugacityAndSour(Pair& s, double& zv, double& zl, std::int32_t& ifugst) {
  bool preCheck = false;
  const Next next = fugacityRoute(s, zv, zl, ifugst, preCheck);
  if (next == Next::Water) sourAndHenry(s, preCheck);
  return next;
}

// Step 2: the route of the method code; returns the step that follows.
Next methodRoute(Pair& s, double& zv, double& zl, std::int32_t& ifugst) {
  const std::int32_t rigorousFlag = optionDigit(methods::MSPTRS.classes(1).optionWord, 3);
  if (rigorousFlag != 1 && s.d.rigorous == 0) return simplified(s, zl, zv);
  if (s.option == 3) return fugacityAndSour(s, zv, zl, ifugst);
  if (s.code == kRaoultHenry) {
    raoult(s, s.nck);
    if (methods::KMCTL.henryFlag != 0) {
      KCHENR(static_cast<std::int32_t>(s.nck), static_cast<std::int32_t>(s.ncomp), s.t, s.p, s.x,
             s.k, s.dkdt, s.der.u, 0, s.fugacityForm ? 1 : 0);
    }
    return Next::Tail;
  }
  if (s.code == kChart) {
    pure::MDLODC(1);
    KCCHRT(static_cast<std::int32_t>(s.ncomp), s.t, s.p, s.k, s.dkdt, s.der.u);
    return Next::Clamp;
  }
  if (isCorrelation(s.code)) {
    pure::MDLODC(1);
    pressureCell() = s.p * s.fy;
    if (pressureCell() > kPresent && s.fx > 0.0) {
      KCCORR(static_cast<std::int32_t>(s.ncomp), s.t, pressureCell(), s.p, s.k, s.dkdt, s.dkdp,
             s.der.level(), s.d.rigorous, s.x, s.y, zv, s.code, problem::THCTL.waterComponent, s.w);
      if (s.der.c == 1) correlationMatrices(s);
    }
    return Next::Clamp;
  }
  if (isUser(s.code)) {
    user(s, zl, zv);
    return Next::Tail;
  }
  return fugacityAndSour(s, zv, zl, ifugst);
}

// Steps 4 on: the clamp of the simplified and correlation routes, water's K-value, the
// component correlations and the pressure derivatives, from the step NEXT.
void finishRoute(Pair& s, Next next) {
  if (next == Next::Clamp) {
    for (std::size_t i = 0; i < s.nck; ++i) s.k[i] = std::clamp(s.k[i], kMinK, kMaxK);
    next = Next::Water;
  }
  if (next == Next::Water) {
    waterKValue(s);
    next = Next::Tail;
  }
  if (next == Next::Tail) {
    std::vector<unsigned char>& marks = pairScratch.correlated;
    if (marks.size() < s.ncomp) marks.resize(s.ncomp);
    const std::span<unsigned char> correlated(marks.data(), s.ncomp);
    const bool any = componentCorrelation(s, correlated);
    pressureDerivatives(s, any ? correlated : std::span<unsigned char>());
  }
}

}  // namespace

bool pairKeepsLiquidExactly(std::int32_t kcopt) {
  const std::int32_t code = methods::KMCTL.kvalue.code;
  const std::int32_t rigorousFlag = optionDigit(methods::MSPTRS.classes(1).optionWord, 3);
  if (code == kNoComputation) return false;
  if (rigorousFlag != 1 && decodeKOption(kcopt).rigorous == 0) return false;
  const bool otherRoute =
      code == kRaoultHenry || code == kChart || isCorrelation(code) || isUser(code);
  const bool fugacity = methods::KMCTL.kvalue.option == 3 || !otherRoute;
  // The sour-water, electrolyte and Henry steps reread or rewrite the liquid's terms, and the
  // free water beside the equilibrium one reads the liquid's pressure slope.
  return fugacity && !services::LMCODB(code) && methods::KMCTL.henryFlag == 0 &&
         problem::THCTL.waterOption != kFreeWaterBesideEquilibrium;
}

void KCPAIR(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
            std::span<const double> x, std::span<double> k, double t, double p, double& zv,
            double& zl, std::int32_t kccall, std::int32_t kcdrv, std::int32_t kcopt,
            std::int32_t& ierr, double fy, double fx, std::span<std::int32_t> iflag,
            std::int32_t /*reserved*/, std::int32_t& ifugst) {
  // 1. Entry.
  ierr = 0;
  pressureCell() = p;
  const std::size_t n = countOf(ncomp);
  for (std::int32_t a : {kDkDtArray, kDkDpArray, kVapourLnPhiArray, kLiquidLnPhiArray,
                         kVapourLnPhiCopyArray, kLiquidLnPhiTArray, kVapourLnPhiTArray}) {
    requireWork(a, n, kKcpairName);
  }
  pairScratch.sizeForCall(n);
  // Every field named, so that the state is built field by field and not cleared first.
  Pair s{.nck = std::min(countOf(nck), n),
         .ncomp = n,
         .y = y.first(n),
         .x = x.first(n),
         .k = k.first(n),
         .dkdt = std::span<double>(pairScratch.dkdt.data(), n),
         .dkdp = std::span<double>(pairScratch.dkdp.data(), n),
         .t = t,
         .p = p,
         .fy = fy,
         .fx = fx,
         .code = methods::KMCTL.kvalue.code,
         .option = methods::KMCTL.kvalue.option,
         .w = problem::THCTL.idecnt,
         .d = decodeKOption(kcopt),
         .der = {0, 0},
         .o3 = 0,
         .o4 = 0,
         .fugacityForm = false,
         .sour = false,
         .fugacitiesOnly = false,
         .iflag = iflag.first(std::min(iflag.size(), n))};
  kvalueState.wilsonUsed = false;
  std::fill_n(s.k.begin(), s.nck, 1.0);
  std::fill_n(s.dkdt.begin(), s.nck, kStartDkDt);
  std::fill_n(s.dkdp.begin(), s.nck, -1.0 / p);
  std::fill(s.k.begin() + static_cast<std::ptrdiff_t>(s.nck), s.k.end(), 0.0);
  std::fill(s.dkdt.begin() + static_cast<std::ptrdiff_t>(s.nck), s.dkdt.end(), 0.0);
  std::fill(s.dkdp.begin() + static_cast<std::ptrdiff_t>(s.nck), s.dkdp.end(), 0.0);

  Next next = Next::Tail;
  if (s.code != kNoComputation) {
    problem::THCTL.liquidNonWaterFraction = fx;
    s.der = decodeKDerivatives(kcdrv);
    s.o3 = optionDigit(kccall, 3);
    s.o4 = optionDigit(kccall, 4);
    if (s.der.c == 1) clearCompositionArrays(s);
    s.sour = services::LMCODB(s.code) && s.d.rigorous == 1 &&
             services::SUMPOS(static_cast<std::int32_t>(s.nck), s.y) > kPresent;
    s.fugacityForm = s.option == kActivityOptionDigit && services::LMCODA(s.code) == 0;

    // 2. The route.
    next = methodRoute(s, zv, zl, ifugst);
  }

  // 4. The clamp of the simplified and correlation routes, then the common tail.
  finishRoute(s, next);

  // Digit 8: ln K in place of K, once every step has formed its K-value.
  if (!s.fugacitiesOnly && s.d.lnK == 1) toLnK(s.k);

  // 10. Exit: the water flag, the derivative arrays.
  if (s.w > 0 && static_cast<std::size_t>(s.w) <= s.iflag.size()) {
    s.iflag[static_cast<std::size_t>(s.w - 1)] = 1;
  }
  checkedWork(kDkDtArray, s.ncomp).assign(s.dkdt);
  checkedWork(kDkDpArray, s.ncomp).assign(s.dkdp);
  ierr = 0;
}

}  // namespace equilibrium
