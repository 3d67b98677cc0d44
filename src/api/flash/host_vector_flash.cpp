// The stream-vector flash as a host calls it: a search's close pair flashed again, under the
// host's rule, at the state its answer reports.
#include "api/flash/host_vector_flash.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "api/flash/kept_resets.hpp"
#include "api/flash/phase_vector_checks.hpp"
#include "api/flash/phase_vectors.hpp"
#include "api/flash/pure_fluid_state.hpp"
#include "api/flash/stream_vector.hpp"
#include "flash/host_flash.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kGivenState = 1;
constexpr std::int32_t kPressureOfEnthalpy = 2, kTemperatureOfEnthalpy = 3;
constexpr std::int32_t kPressureOfEntropy = 8, kTemperatureOfEntropy = 9;

// The copy of a host's feed vector that the flash at the answer's state reads; grown to the
// largest vector met, so that a warm call allocates nothing.
std::vector<float> hostFeed;

}  // namespace

// The copy holds no feed of the problem closed; its capacity stays warm.
void kept_values::hostVectorFlash() { std::fill(hostFeed.begin(), hostFeed.end(), 0.0F); }

bool searchesGivenValue(std::int32_t iftype) {
  return iftype == kPressureOfEnthalpy || iftype == kTemperatureOfEnthalpy ||
         iftype == kPressureOfEntropy || iftype == kTemperatureOfEntropy;
}

std::int32_t closePairAtItsState(std::int32_t iftype, std::span<float> feed, std::span<float> vap,
                                 std::span<float> liq, std::span<float> wat,
                                 std::span<float> kvec) {
  using strvec::kPressure;
  using strvec::kTemperature;
  const StreamVector v(vap), l(liq), w(wat);
  const std::size_t nc =
      std::min({v.capacity(), l.capacity(), w.capacity(), StreamVector(feed).capacity()});
  // The two phases of a fluid of one component share its composition whatever their distance:
  // they are the saturated liquid and vapour, no pair that a flash at the state would close.
  if (!searchesGivenValue(iftype) || soleComponent(StreamVector(feed), nc) != 0 ||
      !holdsClosePair(v, l, w, nc)) {
    return 0;
  }
  StreamVector state(feed);
  state(kTemperature) = l(kTemperature);
  state(kPressure) = l(kPressure);
  const flash::ScopedHostFlash host(true);
  std::int32_t e = 0;
  UFLSH(feed, vap, liq, wat, kvec, kGivenState, e);
  return e;
}

void hostUFLSH(std::span<const float> feed, std::span<float> vap, std::span<float> liq,
               std::span<float> wat, std::span<float> kvec, std::int32_t iftype,
               std::int32_t& ierr) {
  {
    const flash::ScopedHostFlash host(iftype == kGivenState);
    UFLSH(feed, vap, liq, wat, kvec, iftype, ierr);
  }
  if (ierr == 0 && searchesGivenValue(iftype)) {
    if (hostFeed.size() < feed.size()) hostFeed.resize(feed.size());
    const std::span<float> copy(hostFeed.data(), feed.size());
    std::copy(feed.begin(), feed.end(), copy.begin());
    ierr = closePairAtItsState(iftype, copy, vap, liq, wat, kvec);
  }
  // Each phase's own Z in word 7, whichever flash answered.
  if (ierr == 0) hostPhaseCompressibilities(vap, liq, wat);
}

}  // namespace api_flash
