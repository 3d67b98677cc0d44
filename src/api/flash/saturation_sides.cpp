// The phases beside a dew or bubble point told apart by their shares and densities.
#include "api/flash/saturation_sides.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "flash/algorithms.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"

namespace api_flash {
namespace {

namespace m = problem::srmain;

constexpr std::int32_t kSideLiquidLiquidRecord = 3;  // the two liquids' results
constexpr std::int32_t kSideLoadPage = 1;
constexpr std::int32_t kSideSplitDigit = 1000000;    // I(8): millions digit, two liquids

using SideFractions = std::array<double, multiphase::kLda>;

// Adds the phase of share SHARE and mole fractions X (N components) at T and P, its Z that
// of the root the set's equation gives the phase (the one of lower Gibbs energy).
bool addSideFluid(SideFluids& out, double share, const SideFractions& x, std::int32_t n, double t,
              double p, double present) {
  if (!std::isfinite(share)) return false;
  if (!(share > present)) return true;
  if (out.count == out.share.size()) return false;
  const multiphase::PhaseIdentity id = multiphase::identifyPhase(n, t, p, x);
  if (!id.evaluated || !std::isfinite(id.z) || !(id.z > 0.0)) return false;
  out.share[out.count] = share;
  out.z[out.count] = id.z;
  out.identity[out.count] = id;
  ++out.count;
  return true;
}

}  // namespace

bool flashedFluids(std::size_t nc, double present, SideFluids& out) {
  out = SideFluids{};
  // Only where the set's own equation gives its phases, without free water (the set's pure
  // water phase, named whatever its density), and on a route whose answers are checked: the
  // default flash's sides may hold a phase split that is no equilibrium.
  if (nc < 1 || nc > multiphase::kLda || problem::THCTL.idecnt >= 1 ||
      !multiphase::answerCheckServes() || !flash::routerChecksAnswers()) {
    return false;
  }
  problem::MainRecord r(problem::SRPSET.set2);
  const double t = r.real(m::kTemperature), p = r.real(m::kPressure);
  const auto n = static_cast<std::int32_t>(nc);
  SideFractions y{}, x{};
  for (std::size_t i = 1; i <= nc; ++i) {
    y[i - 1] = r.vector(m::kVapour, static_cast<std::int32_t>(i));
    x[i - 1] = r.vector(m::kLiquid, static_cast<std::int32_t>(i));
  }
  const double liquid = r.real(m::kLiquidFraction);
  if (!addSideFluid(out, r.real(m::kVapourFraction), y, n, t, p, present)) return false;
  if ((r.integer(m::kFlashWord) / kSideSplitDigit) % 10 < 1) {
    return addSideFluid(out, liquid, x, n, t, p, present);
  }
  std::int32_t istat = 0;
  problem::SRPAGE(kSideLoadPage, kSideLiquidLiquidRecord, 1, istat);
  phase::WKOFFS();
  for (std::size_t k = 0; k < 2; ++k) {
    const std::int32_t xs = phase::WKOFFW.vectors[k][0];
    for (std::size_t i = 1; i <= nc; ++i) {
      x[i - 1] = storage::CORSTO.real(xs + static_cast<std::int32_t>(i));
    }
    const double share = liquid * storage::CORSTO.real(phase::WKOFFW.scalars[k][0]);
    if (!addSideFluid(out, share, x, n, t, p, present)) return false;
  }
  return true;
}

bool oneIncipientFluid(const SideFluids& a, const SideFluids& b, bool bubble, double incipient) {
  const bool aMore = a.count == b.count + 1;
  if (!aMore && b.count != a.count + 1) return false;
  const SideFluids& with = aMore ? a : b;
  if (with.count != 2) return false;
  // The incipient phase: the least share on its side.
  std::size_t least = 0;
  for (std::size_t k = 1; k < with.count; ++k) {
    if (with.share[k] < with.share[least]) least = k;
  }
  if (!(with.share[least] <= incipient)) return false;
  for (std::size_t k = 0; k < with.count; ++k) {
    if (k == least) continue;
    const multiphase::PhaseIdentity &incipientPhase = with.identity[least], &other = with.identity[k];
    if (bubble ? !multiphase::lighterPhase(incipientPhase, other)
               : !multiphase::lighterPhase(other, incipientPhase)) {
      return false;
    }
  }
  return true;
}

bool pointPhasesNamedAsKind(const StreamVector& vap, const StreamVector& liq,
                            const StreamVector& wat, std::span<const float> kvec, std::size_t nc,
                            std::size_t water, double t, double p, bool bubble) {
  constexpr double kWaterRich = 0.5;  // an incipient liquid of more water (mole fraction)
  if (nc < 1 || nc > multiphase::kLda || kvec.size() < nc || problem::THCTL.idecnt >= 1 ||
      wat(strvec::kRate) > 0.0F || !multiphase::answerCheckServes() ||
      !flash::routerChecksAnswers()) {
    return true;
  }
  const StreamVector& own = bubble ? liq : vap;
  const float rate = own(strvec::kRate);
  if (!(rate > 0.0F)) return true;
  SideFractions feedPhase{}, incipient{};
  double sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    const double x = static_cast<double>(own.amount(i + 1)) / rate;
    const double k = kvec[i];
    if (!(x >= 0.0) || !std::isfinite(x)) return true;
    feedPhase[i] = x;
    if (!(x > 0.0)) continue;
    if (!(k > 0.0) || !std::isfinite(k)) return true;
    incipient[i] = bubble ? k * x : x / k;
    sum += incipient[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return true;
  for (std::size_t i = 0; i < nc; ++i) incipient[i] /= sum;
  if (!bubble && water >= 1 && water <= nc && incipient[water - 1] > kWaterRich) return true;
  const auto n = static_cast<std::int32_t>(nc);
  const multiphase::PairName name =
      multiphase::namePair(n, t, p, std::span<const double>(feedPhase.data(), nc),
                           std::span<const double>(incipient.data(), nc));
  if (name == multiphase::PairName::Unnamed) return true;
  return name == (bubble ? multiphase::PairName::SecondVapour : multiphase::PairName::FirstVapour);
}

}  // namespace api_flash
