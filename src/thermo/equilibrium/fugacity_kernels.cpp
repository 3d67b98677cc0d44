// The density-kernel routes of the fugacity routines (methods 110, 204 and 125 to 128), and
// the helpers that copy the held parameter block and fill the flash work arrays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/fugacity_routes.hpp"
#include "thermo/equilibrium/kept_resets.hpp"
#include "thermo/equilibrium/kvalue_pair_internal.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/pure/pure.hpp"

namespace equilibrium::fugacity_internal {
namespace {

using kvalue_internal::kKernelDebugSwitch;
using methods::LDSTAT;
using storage::CORSTO;

// The thermodynamic-kernel debug level handed to method 204 (diagnostic switch 3, word 103).

// The copy of the held block's first real sector and the words it holds. Kept between calls
// so that a warm call allocates nothing; every problem open starts it again.
struct HeldCopy {
  std::vector<double> reals;
  std::size_t words = 0;
};
HeldCopy heldBlockCopy;

// Kept between calls so that a warm call allocates nothing; every problem open starts it
// again.
std::vector<std::vector<double>> scratchArrays;

// Scratch vectors lent to the kernels, grown once.
std::vector<std::vector<double>>& scratchPool() {
  std::vector<std::vector<double>>& pool = scratchArrays;
  return pool;
}

}  // namespace

std::span<const double> heldReals(std::size_t words, std::string_view routine) {
  const auto have = static_cast<std::size_t>(LDSTAT.realLength1 > 0 ? LDSTAT.realLength1 : 0);
  if (have < words) {
    services::ERRITM("NEEDED", static_cast<std::int32_t>(words));
    services::ERRITM("HAVE", static_cast<std::int32_t>(have));
    services::ABTDMG("KC", routine, routine, "PARAMETER BLOCK TOO SHORT");
  }
  // One bitwise comparison with the copy through a checked view of the sector; the words
  // are copied again only when the block was loaded anew or changed in core.
  HeldCopy& held = heldBlockCopy;
  const storage::RealView sector =
      CORSTO.reals(LDSTAT.realSector1 + 1, static_cast<std::int32_t>(words));
  if (held.reals.size() < words) held.reals.resize(words);
  const std::span<double> copy(held.reals.data(), words);
  if (held.words != words || !sector.holdsExactly(copy)) {
    sector.copyTo(copy);
    held.words = words;
  }
  return copy;
}

void storeArray(std::int32_t array, std::span<const double> values, std::string_view routine) {
  const auto k = static_cast<std::size_t>(array);
  const std::int32_t size = problem::FWPART.realSize(k);
  const auto need = static_cast<std::int32_t>(values.size());
  if (size < need) {
    services::ERRITM("ARRAY", array);
    services::ERRITM("SIZE", size);
    services::ERRITM("NEEDED", need);
    services::ABTRPT("KC", routine, routine, "FLASH WORK ARRAY TOO SHORT");
  }
  const std::int32_t offset = problem::FWPART.realOffset(k);
  CORSTO.reals(offset + 1, need).assign(values);
  // A composition-derivative matrix written: the flag of its phase.
  if (array == kVapourArrays.lnphiN) fugacityDerivativeFlags.IDRVV = 1;
  if (array == kLiquidArrays.lnphiN) fugacityDerivativeFlags.IDRVL = 1;
}

void dump(std::string_view heading, std::span<const double> values) {
  constexpr std::size_t kValuesPerLine = 5;
  const int unit = services::IOUNIT.report;
  platform::writeLine(unit, heading);
  char line[16 + 15 * kValuesPerLine];
  for (std::size_t first = 0; first < values.size(); first += kValuesPerLine) {
    int used = std::snprintf(line, sizeof line, "%5d", static_cast<int>(first + 1));
    for (std::size_t k = first; k < values.size() && k < first + kValuesPerLine; ++k) {
      used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), "%15.6E",
                            values[k]);
    }
    platform::writeLine(unit, line);
  }
}

std::span<double> scratch(std::size_t k, std::size_t n) {
  std::vector<std::vector<double>>& pool = scratchPool();
  if (pool.size() <= k) pool.resize(k + 1);
  if (pool[k].size() < n) pool[k].resize(n);
  return std::span<double>(pool[k].data(), n);
}

bool hasDensityKernelRoute(std::int32_t code) {
  return code == 110 || code == 204 || (code >= 125 && code <= 128);
}

std::size_t densityKernelBlockWords(std::int32_t code, std::int32_t nc) {
  const auto n = static_cast<std::size_t>(nc > 0 ? nc : 0);
  const std::size_t ns = n * (n + 1) / 2;
  switch (code) {
    case 110:
      return pure::bwrBlockWords(nc);
    case 204:
      return pure::correspondingStatesBlockWords(code, nc);
    case 125:
    case 127:
      return 2 * ns + 2 * n;
    case 126:
    case 128:
      return 2 * ns + n;
    default:
      return 0;
  }
}

bool densityKernelRoute(const RouteCall& c, std::span<double> lnphi, double& z,
                        std::int32_t& status) {
  const auto n = static_cast<std::size_t>(c.nc);
  const bool derivatives = c.level >= kTemperatureLevel;
  if (!hasDensityKernelRoute(c.code)) return false;
  const std::span<double> lnphiT = scratch(0, n);
  const std::span<double> lnphiP = scratch(1, n);
  switch (c.code) {
    case 110: {
      // BWR-type equation through its density routine.
      const std::size_t words = densityKernelBlockWords(c.code, c.nc);
      pure::WRAPA3(c.t, c.p, c.x, heldReals(words, c.routine), c.nc, z, c.phase,
                   derivatives ? 1 : 0, lnphi, lnphiT, lnphiP);
      if (derivatives) {
        storeArray(c.arrays.lnphiT, lnphiT, c.routine);
        storeArray(c.arrays.lnphiP, lnphiP, c.routine);
      }
      return true;
    }
    case 204: {
      // Corresponding states with the stored Lee-Kesler pair columns.
      const auto words = static_cast<std::size_t>(LDSTAT.realLength1 > 0 ? LDSTAT.realLength1 : 0);
      const std::int32_t debug = services::GDPOPT.diagnosticSwitch(kKernelDebugSwitch);
      pure::WRAPB3(c.t, c.p, c.x, lnphi, lnphiT, heldReals(words, c.routine), c.nc, c.phase,
                   derivatives ? 1 : 0, debug, status, scratch(2, pure::cswork::kWords), z);
      if (derivatives) storeArray(c.arrays.lnphiT, lnphiT, c.routine);
      return true;
    }
    case 125:
    case 126:
    case 127:
    case 128: {
      // Perturbed hard chain: eps and sigma per pair (NS), segment numbers and, for 125 and
      // 127, the kappa of each component.
      const bool squareWell = c.code == 125 || c.code == 127;
      const std::size_t ns = n * (n + 1) / 2;
      const std::span<const double> block =
          heldReals(densityKernelBlockWords(c.code, c.nc), c.routine);
      pure::HardChainResults out;
      out.lnphi = lnphi;
      out.lnphiT = lnphiT;
      out.lnphiP = lnphiP;
      out.lnphiN = scratch(3, n * n);
      out.hrn = scratch(4, n);
      out.zdn = scratch(5, n);
      out.muT = scratch(6, n);
      out.murho = scratch(7, n);
      out.q = scratch(8, n);
      out.b = scratch(9, ns);
      out.bT = scratch(10, ns);
      out.bTT = scratch(11, ns);
      out.e = scratch(12, ns);
      out.eT = scratch(13, ns);
      out.eTT = scratch(14, ns);
      const pure::HardChainParameters parameters{
          block.first(ns), block.subspan(ns, ns), block.subspan(2 * ns, n),
          squareWell ? block.subspan(2 * ns + n, n) : std::span<const double>()};
      const pure::HardChainState state{c.t,     c.p,    pure::kReferencePressure,
                                       c.x,     c.nc,   static_cast<std::int32_t>(ns),
                                       c.phase, c.level};
      pure::hardChain(
          squareWell ? pure::HardChainKernel::SquareWell : pure::HardChainKernel::Attraction,
          parameters, state, out, scratch(15, 4 + 2 * n + 3 * ns));
      z = out.z;
      if (!pure::HCSTAT.lastIsRoot) status = kNoRootStatus;
      if (derivatives) {
        storeArray(c.arrays.lnphiT, lnphiT, c.routine);
        storeArray(c.arrays.lnphiP, lnphiP, c.routine);
      }
      if (c.level >= kCompositionLevel) storeArray(c.arrays.lnphiN, out.lnphiN, c.routine);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace equilibrium::fugacity_internal

namespace equilibrium {

bool densityKernelBlockServes(std::int32_t code, std::int32_t nc) {
  if (!fugacity_internal::hasDensityKernelRoute(code) || nc <= 0) return true;
  const std::size_t words = fugacity_internal::densityKernelBlockWords(code, nc);
  if (methods::LDSTAT.realLength1 < 0 ||
      static_cast<std::size_t>(methods::LDSTAT.realLength1) < words) {
    return false;
  }
  // The corresponding-states method takes its critical constants from the block: another
  // method's block long enough passes its words off as them.
  if (code == 204) {
    return pure::correspondingStatesBlockHeld(code, nc,
                                              fugacity_internal::heldReals(words, "KVBLOCK"));
  }
  // So does the BWR equation its parameters: a cubic block is long enough from 17
  // components on.
  if (code == 110) return pure::bwrBlockHeld(nc, fugacity_internal::heldReals(words, "KVBLOCK"));
  return true;
}

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::fugacityKernels() {
  fugacity_internal::heldBlockCopy = {};
  fugacity_internal::scratchArrays = {};
}

}  // namespace equilibrium
