// FLSMSG, FLSPRT, FLSDIF, FLSCPY, VECGET, SUMDIF and NORML2, and the held failure lines.
#include "flash/flash_notes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "flash/diagnostic_switches.hpp"
#include "flash/empty_calls.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/kept_resets.hpp"
#include "flash/phase_region.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace flash {
namespace {

// The flash K-value array of the flash work space.
constexpr std::size_t kKValueArray = 5;
// The largest component count whose K-values the stored-estimate block holds.
constexpr std::int32_t kStoredKValueLimit = 200;
// Diagnostic switch of the flash message level.

// A note line squeezed and cut after its last non-blank character, in a buffer of its own.
struct NoteLine {
  std::array<char, 256> chars{};
  std::size_t length = 0;
  std::string_view view() const { return {chars.data(), length}; }
};

NoteLine squeezed(std::string_view text) {
  NoteLine line;
  const std::size_t n = std::min(text.size(), line.chars.size());
  std::copy_n(text.begin(), n, line.chars.begin());
  std::span<char> part(line.chars.data(), n);
  services::SQZBLK(part);
  line.length = static_cast<std::size_t>(std::max(services::LENTRM({line.chars.data(), n}), 0));
  return line;
}

// A line to the iteration-history call OTHIST, with its length.
void toHistory(std::string_view line) { OTHIST(0, line, static_cast<std::int32_t>(line.size())); }

void putLine(std::int32_t dest, std::int32_t iout, std::string_view line) {
  if (dest == 1) {
    toHistory(line);
  } else {
    writef(iout, "%.*s", static_cast<int>(line.size()), line.data());
  }
}

}  // namespace

namespace {

// The failure lines held for the call that runs (HeldFailureLines), each once, with its units.
struct HeldLine {
  std::int32_t unit1 = -1, unit2 = -1;
  std::array<char, 120> chars{};
  std::size_t length = 0;
  std::string_view view() const { return {chars.data(), length}; }
};
// The refusal's own line held with them: as long as any line the flashes print.
struct HeldRefusal {
  std::int32_t unit = -1;
  std::array<char, 400> chars{};
  std::size_t length = 0;  // 0: none held
  std::string_view view() const { return {chars.data(), length}; }
};
struct HeldLines {
  std::int32_t depth = 0;  // the HeldFailureLines scopes open
  std::size_t count = 0;
  std::size_t beyond = 0;  // distinct lines that found no room
  std::array<HeldLine, kHeldFailureLines> lines{};
  HeldRefusal refusal;
};
HeldLines held;

void writeFailureLine(std::int32_t unit1, std::int32_t unit2, std::string_view line) {
  for (const std::int32_t unit : {unit1, unit2}) {
    writef(unit, "%.*s", static_cast<int>(line.size()), line.data());
  }
}

void forgetHeldLines() {
  held.count = 0;
  held.beyond = 0;
  held.refusal.length = 0;
}

}  // namespace

void kept_values::heldFailureLines() { forgetHeldLines(); }

void sayFlashFailed(std::int32_t unit1, std::int32_t unit2, std::string_view line) {
  if (held.depth == 0) {
    writeFailureLine(unit1, unit2, line);
    return;
  }
  const std::string_view kept = line.substr(0, held.lines[0].chars.size());
  for (std::size_t i = 0; i < held.count; ++i) {
    const HeldLine& h = held.lines[i];
    if (h.unit1 == unit1 && h.unit2 == unit2 && h.view() == kept) return;
  }
  if (held.count == held.lines.size()) {
    ++held.beyond;
    return;
  }
  HeldLine& h = held.lines[held.count++];
  h.unit1 = unit1;
  h.unit2 = unit2;
  std::copy(kept.begin(), kept.end(), h.chars.begin());
  h.length = kept.size();
}

HeldFailureLines::HeldFailureLines() : outermost_(held.depth == 0) {
  if (outermost_) forgetHeldLines();
  ++held.depth;
}

HeldFailureLines::~HeldFailureLines() {
  settle(true);
  --held.depth;
}

bool holdRefusalLine(std::int32_t unit, std::string_view line) {
  if (held.depth == 0) return false;
  HeldRefusal& r = held.refusal;
  r.unit = unit;
  r.length = std::min(line.size(), r.chars.size());
  std::copy_n(line.begin(), r.length, r.chars.begin());
  return true;
}

void sayHeldFailureLines() {
  for (std::size_t i = 0; i < held.count; ++i) {
    const HeldLine& h = held.lines[i];
    writeFailureLine(h.unit1, h.unit2, h.view());
  }
  if (held.beyond > 0 && held.count > 0) {
    const HeldLine& last = held.lines[held.count - 1];
    writef(last.unit1, " **** AND %zu MORE FLASH FAILURES ****", held.beyond);
  }
  if (held.refusal.length > 0) {
    const std::string_view line = held.refusal.view();
    writef(held.refusal.unit, "%.*s", static_cast<int>(line.size()), line.data());
  }
  forgetHeldLines();
}

void HeldFailureLines::settle(bool refused) {
  if (settled_) return;
  settled_ = true;
  if (!outermost_) return;
  if (refused) sayHeldFailureLines();
  forgetHeldLines();
}

void FLSMSG(std::int32_t level, std::int32_t idebug, std::int32_t iout, std::string_view text) {
  if (!(idebug > 0 || level <= idebug)) return;
  const NoteLine line = squeezed(text);
  if (idebug > 0) writef(iout, " %.*s", static_cast<int>(line.length), line.chars.data());
  if (level <= idebug) toHistory(line.view());
}

void FLSPRT(std::int32_t mode, std::int32_t dest, std::int32_t iout, double t, double p,
            std::int32_t n, std::span<const double> z) {
  const std::int32_t units = mode % 10, tens = (mode / 10) % 10, hundreds = (mode / 100) % 10;
  const bool router = units == 1;
  const char* tag = tens == 1 ? "VAP" : tens == 2 ? "LIQ" : "";
  char text[160];
  std::snprintf(text, sizeof text, "XPROP STREAM=%s%lld %s ,*", router ? "NNFLST" : "NNFLSG",
                static_cast<long long>(router ? flashCalls.NNFLST : flashCalls.NNFLSG), tag);
  NoteLine first = squeezed(text);
  // The first line starts with a blank.
  std::array<char, 258> head{};
  head[0] = ' ';
  std::copy_n(first.chars.begin(), first.length, head.begin() + 1);
  putLine(dest, iout, {head.data(), first.length + 1});
  if (n == 1) return;
  std::snprintf(text, sizeof text, "XXTEMP(K)=%.6f, PRES(KPA)=%.6f , *", t, p);
  putLine(dest, iout, text);
  // K-values: from the stored-estimate block while it may be used, else the work array.
  const bool withK = hundreds != 1;
  const bool stored = FLSTAT.IHVDAT() == 2 &&
                      problem::COHDR(problem::cohdr::kVapourComponents) <= kStoredKValueLimit;
  const auto kOf = [&](std::int32_t i) {
    if (stored) return storage::CORSTO.real(FLSTAT.IKVPNT() + 10 + i);
    return storage::CORSTO.real(problem::FWPART.realOffset(kKValueArray) + i);
  };
  for (std::int32_t i = 1; i <= n; ++i) {
    const bool last = i == n;
    if (i != 1 && !last && !(z[static_cast<std::size_t>(i - 1)] > 0.0)) continue;
    std::int32_t number = 0;
    problem::SLTIDX(i, 1, number);
    const double zi = z[static_cast<std::size_t>(i - 1)];
    char kv[40] = "";
    if (withK) std::snprintf(kv, sizeof kv, "  $ KV=%.6E", kOf(i));
    std::snprintf(text, sizeof text, "%s%d, %.8E%s%s", i == 1 ? "  COMP=" : "       ", number, zi,
                  last ? "" : " / *", kv);
    putLine(dest, iout, text);
  }
}

namespace {

// The fractions of the feed in liquid 1 (x), the vapour (y) and liquid 2, the free water (z).
struct Fractions {
  double x, y, z;
};

// The fractions of a flash result, traces below 1e-12 taken as absent. With a liquid-liquid
// code the shares M1, M2 of the two liquids in the total liquid give their fractions of the
// feed; else liquid 2 is the free water, when the feed has water.
Fractions phaseFractions(bool liquidLiquid, bool water, double liq, double wat, double vap,
                         double m1, double m2) {
  Fractions f{};
  if (liquidLiquid) {
    f.y = vap;
    if (m1 > 0.0) {
      f.x = (1.0 - vap) * m1;
      f.z = (1.0 - vap) * m2;
    } else {
      f.x = 1.0 - vap;
      f.z = 0.0;
    }
  } else {
    f.y = vap;
    f.x = liq;
    f.z = water ? wat : 0.0;
  }
  if (f.y < 1e-12) f.y = 0.0;
  if (f.x < 1e-12) f.x = 0.0;
  if (f.z < 1e-12) f.z = 0.0;
  return f;
}

// Whether two results of the same phase region agree within 0.1 per cent in the fractions
// that matter: without liquid 2 the larger of liquid 1 and vapour; with all three phases
// all three; with liquid 2 and one other phase that phase while both hold under 0.4 of
// liquid 2, else liquid 2. Results whose phases are all absent or whole in both agree too.
bool samePhases(const Fractions& old, const Fractions& now, bool sameRegion) {
  const auto agree = [](double a1, double a2) { return std::abs(a2 - a1) <= 0.001 * a2; };
  const auto present = [](double a1, double a2) { return a1 >= 1e-6 || a2 >= 1e-6; };
  const auto extreme = [](double a1, double a2) {
    return (a1 <= 1e-5 && a2 <= 1e-5) || (a1 > 0.99999 && a2 > 0.99999);
  };
  if (extreme(old.x, now.x) && extreme(old.y, now.y) && extreme(old.z, now.z)) return true;
  if (!sameRegion) return false;
  const bool pz = present(old.z, now.z), px = present(old.x, now.x), py = present(old.y, now.y);
  const bool lowWater = old.z < 0.4 && now.z < 0.4;
  if (!pz) return (old.x > 0.4 || now.x > 0.4) ? agree(old.x, now.x) : agree(old.y, now.y);
  if (px && py) return agree(old.x, now.x) && agree(old.y, now.y) && agree(old.z, now.z);
  if (px) return lowWater ? agree(old.x, now.x) : agree(old.z, now.z);
  return lowWater ? agree(old.y, now.y) : agree(old.z, now.z);
}

// The message of a phase change, with its parameter, counted in FLCNTR word 1.
void notePhaseChange(std::int32_t family, std::int32_t idebug, std::int32_t iout, double t,
                     double p) {
  const char* label = family == 3 ? "3 PH" : family == 2 ? "WATER" : "NEG.WATER";
  char text[160];
  std::snprintf(text, sizeof text, "FLASH (%lld) %s DIFF PHASES %.2f K, %.3f KPA",
                static_cast<long long>(flashCalls.NNFLST), label, t, p);
  auto& parameter = services::MSGPAR.composition;
  parameter.assign(text);
  if (idebug > 0) {
    const NoteLine line = squeezed(text);
    writef(iout, " ** ERROR ** %.*s", static_cast<int>(line.length), line.chars.data());
  }
  services::MSGOUT(kRouterNote);
  ++FLCNTR.words(1);
}

// A history line of the fractions of the old or new result: V and the two liquids, or V,
// the liquid and (with a water component in the set) the water.
void fractionLine(const char* which, bool liquidLiquid, bool waterComponent, double v, double a,
                  double b) {
  char text[160];
  if (liquidLiquid) {
    std::snprintf(text, sizeof text, "%s FLASH V=%.6f L1=%.6f L2=%.6f", which, v, a, b);
  } else if (waterComponent) {
    std::snprintf(text, sizeof text, "%s FLASH V=%.6f L=%.6f W=%.6f", which, v, a, b);
  } else {
    std::snprintf(text, sizeof text, "%s FLASH V=%.6f L=%.6f", which, v, a);
  }
  toHistory(text);
}

}  // namespace

void FLSDIF(std::int32_t mode, std::int32_t family, std::int32_t idebug, std::int32_t iout,
            std::int32_t limit, std::int32_t klle, std::int32_t /*nc*/, std::int32_t /*ncomp*/,
            std::span<const double> z, double t, double p, double fliqhc, double fwater,
            double fvapor, double mpfrc1, double mpfrc2, RecordedResult& rec) {
  const bool liquidLiquid = klle != services::IMISS && klle != 0;
  if (mode == 1) {
    rec = {fliqhc, fwater, fvapor, liquidLiquid ? mpfrc1 : 0.0, liquidLiquid ? mpfrc2 : 0.0};
    return;
  }
  if (mode != 2) return;
  const std::int32_t w = methods::THCTL.idecnt;
  const bool water = w > 0 && z[static_cast<std::size_t>(w - 1)] > 0.0;
  const Fractions old = phaseFractions(liquidLiquid, water, rec.s1, rec.s2, rec.s3, rec.s4, rec.s5);
  Fractions oldRegion = old;
  std::int32_t codeOld = 0, codeNew = 0;
  FLS3RG(iout, 0, oldRegion.x, oldRegion.y, oldRegion.z, codeOld);
  Fractions now = phaseFractions(liquidLiquid, water, fliqhc, fwater, fvapor, mpfrc1, mpfrc2);
  FLS3RG(iout, 0, now.x, now.y, now.z, codeNew);
  if (idebug > 0) writef(iout, " LEAVING FLSDIF - IPTYPO=%2d  IPTYPN=%2d", codeOld, codeNew);
  if (samePhases(old, now, codeOld == codeNew)) return;
  const bool unlimited = services::GDPOPT.diagnosticSwitch(kMessageLevelSwitch) > 0;
  if (!(unlimited || FLCNTR.words(1) < limit)) return;
  notePhaseChange(family, idebug, iout, t, p);
  fractionLine("OLD", liquidLiquid, w > 0, old.y, liquidLiquid ? old.x : rec.s1,
               liquidLiquid ? old.z : rec.s2);
  fractionLine("NEW", liquidLiquid, w > 0, now.y, liquidLiquid ? now.x : fliqhc,
               liquidLiquid ? now.z : fwater);
  FLSPRT(1, 1, 1, t, p, static_cast<std::int32_t>(z.size()), z);
}

void FLSCPY(double& fliqhc, double& fwater, double& ftotlq, double& fvapor, std::int32_t n,
            std::span<double> k) {
  const std::int32_t at = FLSTAT.IKVPNT();
  auto& store = storage::CORSTO;
  fliqhc = store.real(at + 7);
  fwater = store.real(at + 8);
  ftotlq = store.real(at + 9);
  fvapor = store.real(at + 10);
  if (n > 0) store.reals(at + 11, n).copyTo(k.first(static_cast<std::size_t>(n)));
}

void VECGET(std::int32_t n, std::span<double> v) {
  if (n <= 0) return;
  storage::CORSTO.reals(problem::FWPART.realOffset(kKValueArray) + 1, n)
      .copyTo(v.first(static_cast<std::size_t>(n)));
}

void SUMDIF(std::int32_t n, std::span<const double> a, std::span<const double> b, double& sa,
            double& sb, double& d) {
  sa = 0.0;
  sb = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i) {
    sa += a[i];
    sb += b[i];
  }
  d = sb - sa;
}

void NORML2(std::int32_t n, std::span<double> v) {
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  double s = 0.0;
  for (std::size_t i = 0; i < count; ++i) s += v[i];
  if (std::abs(s) > 0.0) {
    for (std::size_t i = 0; i < count; ++i) v[i] /= s;
  }
}

}  // namespace flash
