// The seam through which the three-phase flashes ask for the K-values of one phase pair,
// and the liquid terms that the pair routine leaves behind.
#pragma once

#include <cstdint>
#include <span>

namespace multiphase {

// The routine the three-phase flashes call for the K-values of a vapour against one liquid:
// the K-value engine's KCPAIR unless a test has put a double in its place. Same arguments as
// KCPAIR; IFUGST (the last) above 0 means that the fugacity evaluation failed.
using PairKValueRoutine = void (*)(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
                                   std::span<const double> x, std::span<double> k, double t,
                                   double p, double& zv, double& zl, std::int32_t kccall,
                                   std::int32_t kcdrv, std::int32_t kcopt, std::int32_t& ierr,
                                   double fy, double fx, std::span<std::int32_t> iflag,
                                   std::int32_t reserved, std::int32_t& ifugst);

// Call option words of a pair K-value call: both phases evaluated; the liquid of the previous
// call kept (its terms reused); the vapour of the previous call kept.
inline constexpr std::int32_t kPairBothPhases = 12;
inline constexpr std::int32_t kPairKeepLiquid = 112;
inline constexpr std::int32_t kPairKeepVapour = 1012;
// Both the vapour and the liquid of the previous call kept.
inline constexpr std::int32_t kPairKeepBoth = 1112;

// The K-values y/x of the pair at T, P as the three-phase flashes ask for them: both counts
// NCOMP, derivative request 0, K option word 1, pressure factors 1.0. KPHASE one of the call
// option words above. Returns the
// fugacity status (above 0: the evaluation failed). Counts the call.
std::int32_t pairKValues(std::int32_t ncomp, std::span<const double> y, std::span<const double> x,
                         std::span<double> k, double t, double p, std::int32_t kphase,
                         std::span<std::int32_t> flags, std::int32_t klle);

// The pair calls made since the problem open.
std::int64_t pairKValueCalls();

// Whether the three-phase flashes call the library's own pair K-value routine.
bool ownPairKValueRoutine();

// exp of the liquid terms (ln phi of the liquid) that the last pair call left in the flash
// work space, into G; 1.0 where the work space does not hold them.
void liquidTerms(std::span<double> g);

// Whether a pair call that keeps its liquid (kPairKeepLiquid, kPairKeepBoth) gives exactly
// what a call evaluating that liquid again gives, once putLiquidLnPhi has put back the ln phi
// an evaluation of the liquid left (saved by takeLiquidLnPhi): the library's own routine, on
// a route that reads the liquid only through those terms.
bool pairLiquidReusable();

// ln phi of the liquid of the last pair call, from the flash work space into LNPHI (false,
// nothing copied, where the work space holds fewer values), and put back from LNPHI.
bool takeLiquidLnPhi(std::span<double> lnphi);
void putLiquidLnPhi(std::span<const double> lnphi);

// While alive, the three-phase flashes call ROUTINE for their pair K-values.
class ScopedPairKValueRoutine {
 public:
  explicit ScopedPairKValueRoutine(PairKValueRoutine routine);
  ~ScopedPairKValueRoutine();
  ScopedPairKValueRoutine(const ScopedPairKValueRoutine&) = delete;
  ScopedPairKValueRoutine& operator=(const ScopedPairKValueRoutine&) = delete;

 private:
  PairKValueRoutine previous_;
};

}  // namespace multiphase
