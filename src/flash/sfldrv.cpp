// SFLDRV: the stream flash driver. One stream of the open problem is flashed in place, in its
// own method set, by a flash kind that is turned into the specification code, tolerances and
// start values of the general flash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "flash/diagnostic_switches.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/flashed_totals.hpp"
#include "flash/general_flash.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/stream_flash.hpp"
#include "flash/stream_flash_settings.hpp"
#include "flash/work_area.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/kept_values.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"
#include "thermo/phase/density_drivers.hpp"
#include "thermo/phase/flash_bounds.hpp"

namespace flash {
namespace {

namespace h = totals;
using services::FLTOL;
namespace fltol = services::fltol;
using services::RMISS;
using storage::CORSTO;
using storage::RealView;

// Header words of the stream besides those of the totals.
constexpr std::int32_t kVapourCompressibility = 3;
constexpr std::int32_t kLiquidCompressibility = 4;
using problem::kMethodSetWord;
constexpr std::int32_t kStateWord = 8;       // i(8)
// i(8) of a flashed stream, and the digit added when the liquid split in two.
constexpr std::int32_t kFlashedState = 10002000;
constexpr std::int32_t kSplitDigit = 1000000;

// Component vectors of the main record.
constexpr std::size_t kFeedVector = 0;
constexpr std::size_t kVapourVector = 1;
constexpr std::size_t kLiquidVector = 2;
constexpr std::size_t kSolidVector = 3;

// Secondary record of the liquid-liquid split and its paging modes.
constexpr std::int32_t kSplitRecord = 3;
constexpr std::int32_t kBuild = 0;
constexpr std::int32_t kLoad = 1;
constexpr std::int32_t kWriteBack = 2;

// SRSET modes: 1 locked at level 1 and marked changed; 0 made current only.
constexpr std::int32_t kLocked = 1;
constexpr std::int32_t kPlain = 0;

// FLSTAT words.
constexpr std::size_t kRunning = 1;
constexpr std::size_t kNoFreeWater = 3;
constexpr std::size_t kTemperatureIndex = 9;
constexpr std::size_t kDriceFlag = 11;
constexpr std::size_t kEstimateState = 13;
constexpr std::size_t kEstimatePointer = 14;

// Diagnostic switches.
constexpr int kVlleDumpSwitch = 22;
constexpr int kEstimateResetSwitch = 34;

// The TIMST2 slot of the driver.
constexpr std::size_t kTimingSlotSFLDRV = 18;

// The flash K-value array of the flash work space.
constexpr std::size_t kKValueArray = 5;

constexpr double kNoFlow = 1e-30;
constexpr double kPartlySolid = 1e-6;

constexpr std::int32_t code(StreamFlashStatus s) { return static_cast<std::int32_t>(s); }

std::int32_t& switchWord(int k) { return services::GDPOPT.words(100 + k); }

bool defined(std::int32_t methodCode) {
  return methodCode != 0 && methodCode != services::IMISS;
}

// Whether a K-value method code needs the wide component count (activity models and the
// external methods).
bool wide(std::int32_t methodCode) {
  return methods::MTISB(methodCode) || services::LMCODA(methodCode) == 1;
}

// A header word, 0.0 when missing.
// A header word, 0.0 when missing.
double present(const problem::MainRecord& r, std::int32_t k) { return presentStreamWord(r, k); }

// The vectors handed to the general flash, in the flash work area.
FlashWorkArea::Stream& scratch() { return workArea().stream; }

// The component vector V (0-based: feed, vapour, liquid, solid) of the working stream.
RealView streamVector(std::size_t v, std::int32_t n) {
  return CORSTO.reals(problem::SRPSET.set2.realSectors.at(v) + 1, n);
}

// The flags of the solids scan.
struct Solids {
  bool partly = false;   // a component is partly in the solid
  bool present = false;  // there is solid to keep aside
  bool all = true;       // the whole feed is solid
};

Solids scanSolids(const problem::MainRecord& r, std::int32_t ncs) {
  using problem::COHDR;
  namespace c = problem::cohdr;
  Solids f;
  const RealView z = streamVector(kFeedVector, ncs);
  const RealView s = streamVector(kSolidVector, ncs);
  const double solid = present(r, h::kSolidFraction);
  const auto zOf = [&](std::int32_t i) { return z[static_cast<std::size_t>(i - 1)]; };
  const auto sOf = [&](std::int32_t i) {
    const double v = s[static_cast<std::size_t>(i - 1)];
    return v < RMISS ? 0.0 : v;
  };
  const auto inVector = [ncs](std::int32_t i) { return i >= 1 && i <= ncs; };
  const std::int32_t fluidFirst = COHDR(c::kFirstOfRange + 1), fluidLast = COHDR(c::kLastOfRange + 1);
  const std::int32_t mixedFirst = COHDR(c::kFirstOfRange + 2), mixedLast = COHDR(c::kLastOfRange + 3);
  const std::int32_t partFirst = COHDR(c::kFirstOfRange + 3);
  const std::int32_t solidFirst = COHDR(c::kFirstOfRange + 4), solidLast = COHDR(c::kLastOfRange + 5);
  for (std::int32_t i = mixedFirst; i <= solidLast; ++i) {
    if (!inVector(i)) continue;
    const double zi = zOf(i), ti = solid * sOf(i);
    if (i >= partFirst && i <= mixedLast && zi > 0.0 && std::abs(ti) > 0.0 &&
        std::abs(zi - ti) / zi > kPartlySolid) {
      f.partly = true;
    }
    if (sOf(i) > 0.0 || (i >= solidFirst && zi > 0.0)) f.present = true;
    if (i <= mixedLast && zi > 0.0 && (zi - ti) / zi > kPartlySolid) f.all = false;
  }
  if (COHDR(c::kMolarSolids) == 0 && COHDR(c::kMassSolids) == 0) f.all = false;
  for (std::int32_t i = fluidFirst; i <= fluidLast && f.all; ++i) {
    if (inVector(i) && zOf(i) > 0.0) f.all = false;
  }
  return f;
}

// What the kind table and the specification record make of the call (stream_flash_settings.hpp).
using Settings = StreamFlashSettings;

// The result of a failed flash: the whole feed as vapour at the last T and P, with no phase
// enthalpies.
void failedResult(problem::MainRecord& r, std::int32_t nc) {
  r.integer(kStateWord) = 0;
  for (const std::int32_t k : {h::kWaterFraction, h::kWaterEnthalpy, h::kVapourEnthalpy,
                               h::kLiquidFraction, h::kLiquidEnthalpy}) {
    r.setReal(k, 0.0);
  }
  r.setReal(h::kVapourFraction, 1.0);
  const RealView z = streamVector(kFeedVector, nc), y = streamVector(kVapourVector, nc);
  for (std::size_t i = 0; i < static_cast<std::size_t>(nc); ++i) y.set(i, z[i]);
}

// The liquid-liquid record filled from the flash's answer and written back, and the split
// digit of the state word. Per liquid: its share of the total liquid, its molar enthalpy and
// heat capacity and its compressibility factor as the totals evaluated them, and its mole
// fractions (NCS of them). A flash that failed or did not split the liquid leaves both
// shares 0.0, so that no reader takes an earlier flash's split for this one.
void keepSplit(problem::MainRecord& r, std::int32_t ncs, bool flashed) {
  const bool split = flashed && MPFRC1() > 0.0;
  phase::WKOFFS();
  const equilibrium::LiquidSplitState& state = equilibrium::liquidSplitState;
  const TwoLiquidTotals& totals = twoLiquidTotals;
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& word = phase::WKOFFW.scalars[k];
    CORSTO.setReal(word[0], split ? (k == 0 ? MPFRC1() : MPFRC2()) : 0.0);
    if (!split) continue;
    CORSTO.setReal(word[1], totals.split ? totals.h[k] : 0.0);
    CORSTO.setReal(word[2], totals.split ? totals.cp[k] : 0.0);
    CORSTO.setReal(word[3], totals.split ? totals.z[k] : 0.0);
    const std::vector<double>& x = k == 0 ? state.x1 : state.x2;
    const std::int32_t start = phase::WKOFFW.vectors[k][0];
    for (std::int32_t i = 0; i < ncs; ++i) {
      const auto j = static_cast<std::size_t>(i);
      CORSTO.setReal(start + i + 1, j < x.size() ? x[j] : 0.0);
    }
  }
  std::int32_t istat = 0;
  problem::SRPAGE(kWriteBack, kSplitRecord, 1, istat);
  if (split) r.integer(kStateWord) += kSplitDigit;
}

// The dump of a vapour-liquid-liquid result on the report unit.
void vlleDump(const problem::MainRecord& r, std::int32_t nc) {
  const std::int32_t out = services::IOUNIT.report;
  const double t = r.real(h::kTemperature);
  const RealView z = streamVector(kFeedVector, nc), y = streamVector(kVapourVector, nc),
                 x = streamVector(kLiquidVector, nc);
  if (MPFRC1() < 0.0) {
    writef(out, " VLLE DUMP ");
    writef(out, " LIQUID PHASE DID NOT SPLIT ");
    writef(out, "T = %12.4f K %12.4f C", t, t - 273.15);
    writef(out, "MOLE FRACS ...   FEED          VAPOR         LIQUID");
    for (std::size_t i = 0; i < static_cast<std::size_t>(nc); ++i) {
      writef(out, "%5zu          %12.6e  %12.6e  %12.6e", i + 1, z[i], y[i], x[i]);
    }
    return;
  }
  const double l1 = (1.0 - r.real(h::kVapourFraction)) * MPFRC1();
  const double l2 = 1.0 - r.real(h::kVapourFraction) - l1;
  writef(out, "--- VLLE DUMP ---");
  writef(out, "FRAC L1 = %12.6e FRAC L2 = %12.6e TEMP = %12.4f K %12.4f C", l1, l2, t, t - 273.15);
  phase::WKOFFS();
  const auto liquid = [](std::size_t k, std::size_t i) {
    return CORSTO.real(phase::WKOFFW.vectors[k][0] + static_cast<std::int32_t>(i) + 1);
  };
  writef(out, "      MOLE FRACTION                 VLE KVALUES   DIST'N COEFFS");
  for (std::size_t i = 0; i < static_cast<std::size_t>(nc); ++i) {
    const double x1 = liquid(0, i), x2 = liquid(1, i);
    const double k1 = y[i] / (x1 > 0.0 ? x1 : 1e-30);
    const double d = x2 / (x1 > 0.0 ? x1 : 1e-30);
    writef(out, "%5zu %12.6e %12.6e %12.6e %12.6e FEED %12.6e VAPOR %12.6e LIQUID %12.6e", i + 1,
           x1, x2, k1, d, z[i], y[i], x[i]);
  }
  writef(out, " END OF VLLE DUMP ");
}

// One call of the driver: its arguments and what the steps before the flash found.
struct StreamCall {
  StreamCall(std::int32_t istrm_, std::int32_t itpfix_, std::int32_t kind_, std::int32_t nspec_,
             std::int32_t iflopt_, std::int32_t ipass_, double t_, double p_, std::int32_t& istat_)
      : istrm(istrm_),
        itpfix(itpfix_),
        kind(kind_),
        nspec(nspec_),
        iflopt(iflopt_),
        ipass(ipass_),
        t(t_),
        p(p_),
        istat(istat_) {}

  const std::int32_t istrm, itpfix, kind, nspec, iflopt, ipass;
  const double t, p;
  std::int32_t& istat;
  Settings s;
  Solids solids;
  std::int32_t ncs = 0;    // components of the stream vectors
  std::int32_t nc = 0;     // components the flash takes
  std::int32_t ncomp = 0;  // the vapour component count
  std::int32_t vle = 0, lle = 0;
  bool splitCode = false;  // the method set has a liquid-liquid K-value method
  std::int32_t save1 = 0, save2 = 0;
  std::int32_t water = 0;
};

// 4-5. Solids, and the component count of the flash. False when the stream holds solid in
// its liquid components and the method set cannot flash it.
bool flashCounts(const problem::MainRecord& r, StreamCall& c) {
  using problem::COHDR;
  namespace ch = problem::cohdr;
  c.ncs = std::max(COHDR(ch::kStreamComponents), 0);
  c.solids = scanSolids(r, c.ncs);
  c.vle = methods::MSPTRS.classes(1).code;
  c.lle = methods::MSPTRS.classes(2).code;
  const bool wideSet = wide(c.vle) || wide(c.lle);
  std::int32_t nc = wideSet ? COHDR(ch::kLiquidComponents) : COHDR(ch::kVapourComponents);
  if (c.solids.partly) {
    nc = COHDR(ch::kLiquidComponents);
    if (!wideSet && (c.vle < 125 || c.vle > 128)) {
      services::MSGOUT(kMessageSolidInLiquid);
      c.istat = code(StreamFlashStatus::SolidsRefused);
      return false;
    }
  }
  c.nc = std::clamp(nc, 0, c.ncs);
  c.ncomp = std::clamp(COHDR(ch::kVapourComponents), 0, c.ncs);
  return true;
}

// 7-9. Flow, the fixed-variable word and the components present; the phases of an absent
// component are cleared. False when there is nothing to flash.
bool checkFeed(problem::MainRecord& r, StreamCall& c) {
  r.integer(kStateWord) = 0;
  const double rate = r.real(h::kRate);
  const bool solidFlow = r.real(h::kSecondSolidRate) >= kNoFlow &&
                         (c.kind == 1 || c.kind == 2 || c.kind == 4 || c.kind == 12);
  if (!(rate >= kNoFlow) && !solidFlow) {
    c.istat = code(StreamFlashStatus::NoFlow);
    return false;
  }
  if (c.itpfix < 0 || c.itpfix > 2) {
    c.istat = code(StreamFlashStatus::BadFixedWord);
    return false;
  }
  const RealView z = streamVector(kFeedVector, c.ncs), y = streamVector(kVapourVector, c.ncs),
                 x = streamVector(kLiquidVector, c.ncs);
  bool any = false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(c.ncs); ++i) {
    if (z[i] <= 0.0) {
      x.set(i, 0.0);
      y.set(i, 0.0);
    } else {
      any = true;
    }
  }
  FLSTAT.words(kRunning) = 1;
  if (!any && rate >= kNoFlow) {
    c.istat = code(StreamFlashStatus::NoFlow);
    return false;
  }
  return true;
}

// 10-11. A feed of water alone starts with empty phases; a missing temperature or pressure
// gets a start value.
void startValues(problem::MainRecord& r, const StreamCall& c) {
  const RealView z = streamVector(kFeedVector, c.ncs), y = streamVector(kVapourVector, c.ncs),
                 x = streamVector(kLiquidVector, c.ncs);
  if (c.water > 0 && c.water <= c.ncs &&
      z[static_cast<std::size_t>(c.water - 1)] > FLTOL(fltol::kFeedWaterLimit)) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.nc); ++i) {
      x.set(i, 0.0);
      y.set(i, 0.0);
    }
  }
  if (r.real(h::kTemperature) < RMISS || r.real(h::kPressure) < RMISS) {
    double ts = r.real(h::kTemperature), ps = r.real(h::kPressure);
    scratch().fit(static_cast<std::size_t>(c.ncs));
    z.copyTo(std::span<double>(scratch().z).first(static_cast<std::size_t>(c.ncs)));
    phase::FLCORR(ts, ps, scratch().z, c.nc);
    r.setReal(h::kTemperature, ts);
    r.setReal(h::kPressure, ps);
  }
}

// 15. Defaults of missing header words.
void headerDefaults(problem::MainRecord& r, std::int32_t water) {
  const auto fill = [&r](std::int32_t k, double v) {
    if (r.real(k) < RMISS) r.setReal(k, v);
  };
  fill(kVapourCompressibility, 1.0);
  fill(h::kVapourZ, 1.0);
  fill(kLiquidCompressibility, 0.0);
  fill(h::kLiquidZ, 0.0);
  fill(h::kEnthalpy, 0.0);
  if (water <= 0) {
    fill(h::kWaterFraction, 0.0);
    fill(h::kWaterEnthalpy, 0.0);
    fill(h::kWaterHeatCapacity, 0.0);
  }
}

// The scratch vectors of a flash of N components: the stream's feed and phases (a missing
// phase fraction read as 0.0) and the flash's work arrays.
struct FlashVectors {
  std::span<double> z, x, y, k;
};
FlashVectors flashVectors(const StreamCall& c, std::size_t n) {
  FlashWorkArea::Stream& s = scratch();
  const FlashVectors v{std::span<double>(s.z).first(n), std::span<double>(s.x).first(n),
                       std::span<double>(s.y).first(n), std::span<double>(s.k).first(n)};
  streamVector(kFeedVector, c.ncs).copyTo(v.z);
  streamVector(kLiquidVector, c.ncs).copyTo(v.x);
  streamVector(kVapourVector, c.ncs).copyTo(v.y);
  for (std::size_t i = 0; i < n; ++i) {
    if (v.x[i] < RMISS) v.x[i] = 0.0;
    if (v.y[i] < RMISS) v.y[i] = 0.0;
  }
  return v;
}

// The arguments of the general flash for the stream W of the call.
GeneralFlash generalFlashArguments(const StreamCall& c, const problem::MainRecord& w,
                                   const FlashVectors& v) {
  const std::size_t n = v.z.size();
  const auto work = [n](std::size_t k) { return std::span<double>(scratch().work[k]).first(n); };
  return GeneralFlash{
      .KFTYPE = c.s.kind,
      .IOUT1 = services::IOUNIT.report,
      .IOUT2 = services::IOUNIT.output,
      .NC = c.nc,
      .NCOMP = c.ncomp,
      .KOPT2 = (c.iflopt / 10) % 10,
      .IDEBUG = switchWord(kFlashDebugSwitch),
      .IEOS = FLSTAT.words(6),
      .IOPT7 = FLSTAT.words(7),
      .KXFLAG = FLSTAT.words(5),
      .ISNO = c.istrm,
      .ISAVE1 = c.save1,
      .ISAVE2 = c.save2,
      .MSGOFF = services::IOUNIT.input,
      .ITPFIX = c.itpfix,
      .IPRES = std::span<std::int32_t>(scratch().present).first(n),
      .JERR = 0,
      .ISPEC = c.s.ispec,
      .ISPCOD = c.s.ispcod,
      .KOPT1 = c.iflopt % 10,
      .IPASS = c.ipass,
      .Z = v.z,
      .X = v.x,
      .Y = v.y,
      .XK = v.k,
      .XSTOR = work(0),
      .YSTOR = work(1),
      .state = {.T = w.real(h::kTemperature),
                .P = w.real(h::kPressure),
                .GFLSH = 0.0,
                .FTOTLQ = c.s.ftotlq,
                .FLIQHC = present(w, h::kLiquidFraction),
                .FWATER = present(w, h::kWaterFraction),
                .FVAPOR = present(w, h::kVapourFraction)},
      .GTOL = c.s.gtol,
      .DXNEW = work(2),
      .DXOLD = work(3),
      .DYNEW = work(4),
      .DYOLD = work(5),
      .XKSTOR = work(6),
      .SPVALU = c.s.spvalu,
      .SPTOL = c.s.sptol,
      .ISOLID = c.solids.partly ? 1 : 0,
      .TSTART = c.t,
      .PSTART = c.p,
  };
}

// The general flash of the fluid of the stream, with the solids kept aside in the save
// streams. The general flash leaves its state in the stream; its phases are set once more
// here from its arguments, with the K-values in the flash work array. Returns JERR.
std::int32_t flashFluid(const StreamCall& c) {
  if (c.save1 > 0) {
    problem::SRSCAL();
    FLSTAT.words(kTemperatureIndex) = problem::SRPSET.set2.realSector1 + h::kTemperature;
  }
  const auto n = static_cast<std::size_t>(c.ncs);
  const FlashVectors v = flashVectors(c, n);
  const std::int32_t kArray = problem::FWPART.realOffset(kKValueArray);
  const bool kKept = kArray != services::NOCORE && problem::FWPART.realSize(kKValueArray) >= c.nc;
  if (kKept && c.nc > 0) {
    CORSTO.reals(kArray + 1, c.nc).copyTo(v.k.first(static_cast<std::size_t>(c.nc)));
  }
  GeneralFlash g = generalFlashArguments(c, problem::MainRecord(problem::SRPSET.set2), v);
  FLASHG(g);
  problem::MainRecord f(problem::SRPSET.set2);
  f.setReal(h::kTemperature, g.state.T);
  f.setReal(h::kPressure, g.state.P);
  f.setReal(h::kVapourFraction, g.state.FVAPOR);
  f.setReal(h::kLiquidFraction, g.state.FLIQHC);
  f.setReal(h::kWaterFraction, g.state.FWATER);
  const auto m = static_cast<std::size_t>(c.nc);
  streamVector(kVapourVector, c.nc).assign(v.y.first(m));
  streamVector(kLiquidVector, c.nc).assign(v.x.first(m));
  if (kKept && c.nc > 0) CORSTO.reals(kArray + 1, c.nc).assign(g.XK.first(m));

  // Water alone that came out as liquid is free water.
  if (c.water > 0 && c.water <= c.ncs) {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < n; ++i) count += v.z[i] > 0.0 ? 1 : 0;
    if (count == 1 && v.z[static_cast<std::size_t>(c.water - 1)] > 0.0 &&
        f.real(h::kLiquidFraction) > 0.0 && f.real(h::kWaterFraction) <= 0.0) {
      f.setReal(h::kWaterFraction, f.real(h::kLiquidFraction));
      f.setReal(h::kLiquidFraction, 0.0);
    }
  }
  if (c.save1 > 0) {
    const double tf = CORSTO.real(FLSTAT.words(kTemperatureIndex));
    FLSTAT.words(kTemperatureIndex) = 0;
    const double pf = f.real(h::kPressure);
    problem::SRRSTR(c.istrm, c.save2, c.save1);
    problem::SRCOPY(c.save2, c.istrm);
    problem::MainRecord full(problem::SRPSET.set2);
    full.setReal(h::kTemperature, tf);
    full.setReal(h::kPressure, pf);
  }
  return g.JERR;
}

// 17. The flash: the whole feed solid needs only its totals; otherwise the general flash.
// Returns JERR.
std::int32_t flash(StreamCall& c, const problem::MainRecord& r) {
  const auto n = static_cast<std::size_t>(c.ncs);
  scratch().fit(std::max<std::size_t>(n, 1));
  std::fill_n(scratch().present.begin(), n, 1);
  std::fill_n(scratch().work[2].begin(), n, 0.0);
  std::fill_n(scratch().work[4].begin(), n, 0.0);
  problem::THCTL.xwd = 0.0;
  problem::THCTL.ywd = 0.0;
  problem::THCTL.partialPressure = r.real(h::kPressure);
  if (c.solids.present) {
    problem::SRSAVE(c.istrm, c.save1);
    problem::SRSAVE(c.istrm, c.save2);
    problem::SRSET(c.istrm, kLocked);
  }
  if (!c.solids.all) return flashFluid(c);
  problem::MainRecord w(problem::SRPSET.set2);
  w.setReal(h::kVapourFraction, 0.0);
  w.setReal(h::kLiquidFraction, 0.0);
  w.setReal(h::kWaterFraction, 0.0);
  HTOTFL(c.istat);
  return 0;
}

// 18. The result: a failed flash leaves the whole feed as vapour; a flashed stream gets its
// state word and its mixed enthalpy; the liquid-liquid record follows the flash.
void result(StreamCall& c, std::int32_t jerr) {
  problem::MainRecord f(problem::SRPSET.set2);
  if (jerr == 1) {
    c.istat = code(StreamFlashStatus::Failed);
    failedResult(f, c.nc);
  } else {
    f.integer(kStateWord) = kFlashedState;
    f.setReal(h::kEnthalpy, present(f, h::kLiquidFraction) * present(f, h::kLiquidEnthalpy) +
                                present(f, h::kVapourFraction) * present(f, h::kVapourEnthalpy) +
                                present(f, h::kWaterFraction) * present(f, h::kWaterEnthalpy) +
                                present(f, h::kSolidFraction) * present(f, h::kSolidEnthalpy));
  }
  if (c.splitCode) keepSplit(f, c.ncs, jerr != 1);
  methods::FLCTL2.words(5) = 0.0;
  if (c.splitCode && switchWord(kVlleDumpSwitch) > 0) vlleDump(f, c.nc);
}

// 7-18. The stream checked, prepared, flashed and given its result.
void flashStream(problem::MainRecord& r, StreamCall& c) {
  if (!checkFeed(r, c)) return;
  c.water = problem::THCTL.idecnt;
  startValues(r, c);
  // 12-14. The kind's code and settings.
  c.s.gtol = FLTOL(fltol::kGeneralTolerance);
  if (!streamKindSettings(r, c.nspec, c.itpfix, c.solids.present, c.s)) {
    c.istat = code(StreamFlashStatus::BadKind);
    return;
  }
  headerDefaults(r, c.water);
  // 16. A K-value method served outside the library has no flash here: the stream is left
  // as a failed flash leaves it, never marked flashed.
  if (services::LMCODA(c.vle) == 1 && !c.solids.all) {
    c.istat = code(StreamFlashStatus::Failed);
    failedResult(r, c.nc);
    if (c.splitCode) keepSplit(r, c.ncs, false);
    return;
  }
  result(c, flash(c, r));
}

}  // namespace

void SFLDRV(std::int32_t istrm, std::int32_t itpfix, std::int32_t kind, std::int32_t nspec,
            double specv, std::int32_t iflopt, std::int32_t ipass, double t, double p,
            std::int32_t& istat) {
  // 1. Entry.
  const services::RoutineTimer timer(kTimingSlotSFLDRV);
  if (switchWord(kEstimateResetSwitch) > 0) {
    FLSTAT.words(kEstimateState) = 0;
    FLSTAT.words(kEstimatePointer) = 0;
  }
  istat = code(StreamFlashStatus::Flashed);
  FLSTAT.words(kTemperatureIndex) = 0;
  FLSTAT.words(kDriceFlag) = 0;
  StreamCall c(istrm, itpfix, kind, nspec, iflopt, ipass, t, p, istat);
  c.s.kind = kind;
  c.s.ispec = nspec;
  c.s.spvalu = specv < RMISS ? 0.0 : specv;

  // 2. The stream, at the caller's T and P when given.
  problem::SRSET(istrm, kLocked);
  problem::MainRecord r(problem::SRPSET.set2);
  if (p > 0.0) r.setReal(h::kPressure, p);
  if (t > 0.0) r.setReal(h::kTemperature, t);

  // 3. Its method set.
  methods::FLMSET(FLSTAT.words(5), FLSTAT.words(6), FLSTAT.words(7), FLSTAT.words(8),
                  r.integer(kMethodSetWord));
  if (FLSTAT.words(kNoFreeWater) == 1) problem::THCTL.idecnt = 0;

  // 4-5.
  if (!flashCounts(r, c)) {
    problem::SLTRST();
    FLSTAT.words(kEstimateState) = FLSTAT.words(kEstimatePointer) = FLSTAT.words(kRunning) = 0;
    return;
  }

  // 6. No split is known yet, whatever the set: the shares an earlier flash left would be
  // written back as this one's split when this one does not split its liquid, its liquids
  // would start this one's split, and a flash of a set without liquid-liquid K-values would
  // read them as the two liquids of its own answer (the router's check then judges a split
  // this flash never made), so that the answer would depend on the flashes before it.
  forgetLiquidSplit();
  // The liquid-liquid record.
  c.splitCode = defined(c.lle);
  if (c.splitCode) {
    std::int32_t paged = 0;
    problem::SRPAGE(kLoad, kSplitRecord, 1, paged);
    if (paged == 1) problem::SRPAGE(kBuild, kSplitRecord, 1, paged);
    phase::WKOFFS();
  }

  flashStream(r, c);

  // 19. The save streams go; the stream stays current. 20. Exit: its accumulators reset.
  if (c.save1 > 0) problem::SRKILL(c.save1);
  if (c.save2 > 0) problem::SRKILL(c.save2);
  problem::makeCurrentAndResetAccumulators(istrm, kPlain);
  FLSTAT.words(kEstimateState) = 0;
  FLSTAT.words(kEstimatePointer) = 0;
  FLSTAT.words(kRunning) = 0;
}

}  // namespace flash
