// The work area of the flash layer: the vectors the flashes work in between their arguments
// and their results. One area serves the whole layer (and the multiphase flashes above it).
// The problem open lets the former problem's area go and sizes every part for the new
// problem's stream components (COHDR NCSTRM), so that a flash of the open problem allocates
// nothing, warm or cold. A call of more components than that (a kernel called without a
// problem open, as tests do) grows the part it uses once; nothing ever shrinks.
//
// Each part belongs to one routine, which alone reads and writes it; what a part holds is
// left from the last call of its routine (some routines start from it, e.g. the work arrays
// SFLDRV hands to the general flash). A routine takes its part's vectors as views of the
// call's component count; the views stay valid until the part next grows.
//
//   stream       SFLDRV (sfldrv.cpp): the general flash's feed, phases, K-values, work
//                arrays and presence flags
//   criticals    FLASHG (flashg.cpp): the critical constants handed to the flashes
//   substitution FLASHN (flashn.cpp): feed copy, trial phases, positive K-values
//   pureFit      FLSNPC (single_phase.cpp): the K-value fit of the fixed-fraction flash
//   newton       FLASHC (flashc.cpp): the Newton flash's vectors and matrices
//   liquidSplit  splitLiquid (liquid_split_slot.cpp): flags, distribution coefficients and
//                the work copies of TLSPLT and FLAS3L
//   splitFeed    TLSPLT (tlsplt.cpp): the feed as the split hands it to FLSCMP
//   splitStart   TLSPLT (tlsplt.cpp): where its last first attempt ended without a split,
//                the start of the next one while a LiquidSplitWarmStart lives
//   totals       STOTFL and its kin (flashed_totals.cpp): the stream's phase vectors
//   threePhase   FLAS3P (multiphase/flas3p.cpp): its 17 work arrays
//   freeWater    FLS3W1 (multiphase/fls3w1.cpp): its 12 work arrays and entry copies
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "services/scratch_vectors.hpp"

namespace flash {

struct FlashWorkArea {
  struct Stream {
    std::vector<double> z, x, y, k;
    std::array<std::vector<double>, 7> work;  // A0-A6
    std::vector<std::int32_t> present;
    // Every vector at N elements when shorter: then all start again (0.0; flags 1).
    void fit(std::size_t n);
  };
  struct Criticals {
    std::vector<double> temperatures, pressures, acentricFactors;
  };
  struct Substitution {
    std::vector<double> zx, xt, yt, kpos;
  };
  struct PureFit {
    std::vector<double> intercepts, slopes;
  };
  struct Newton {
    std::vector<double> z, x, y, k, w1, w2, w3, w4, d, f, j, g, work;
    std::vector<std::int32_t> ipiv, flags;
    // The vectors at N elements, D at N x N and J at N x (N + 1), when shorter.
    void size(std::size_t n);
  };
  struct LiquidSplit {
    std::vector<std::int32_t> flags;
    std::vector<double> dcoef, gl1, gl2, work1, work2;
  };
  // The two liquids a first attempt of the split ended with, one of them absent, and what
  // they hold for: the key pair, components, method class, T and P. kept: whether they do.
  struct SplitStart {
    std::vector<double> xl1, xl2;
    std::int32_t l1key = 0, l2key = 0, nc = 0, liquidClass = 0;
    double p = 0.0, t = 0.0;  // kPa, K
    bool kept = false;
  };
  struct Totals {
    std::vector<double> y, x, s;
  };
  // The three-phase flash's arrays. previous and previousK2: the previous pass's two K-value
  // sets of the least-squares split; pairK1 to pairK3: the raw pair K-values of the
  // least-squares split (y/x1, y/x2) and of its Newton refinement (y/x1, y/x2 in pairK2 and
  // pairK3); pairK2 also the combined liquid's K-values of the liquid-liquid substitution.
  struct ThreePhase {
    std::vector<double> feed, k1, k2, previous, previousK2, trial, liquid49, liquid50, phase51,
        phase52, liquid1, vapour, liquid2, pairK1, pairK2, pairK3, saved;
  };
  // The free-water flash's arrays. kLiquid and kWater: the hydrocarbon liquid's and the
  // water's K-values against the vapour; kLiquidPrevious and kWaterPrevious: those of the
  // previous pass. keptX, keptY and keptK: a lone liquid's answer, kept while a split is tried.
  struct FreeWater {
    std::vector<double> zsave, kLiquid, kWater, kLiquidPrevious, kWaterPrevious, kpos, xtwo, ytwo,
        zdry, xest, yest, zwat, keptX, keptY, keptK;
  };
  Stream stream;
  Criticals criticals;
  Substitution substitution;
  PureFit pureFit;
  Newton newton;
  LiquidSplit liquidSplit;
  std::vector<double> splitFeed;
  SplitStart splitStart;
  Totals totals;
  ThreePhase threePhase;
  FreeWater freeWater;

  // Every part for N components, with the values a first call of its routine would find.
  void size(std::size_t n);
};

// The layer's work area.
FlashWorkArea& workArea();

}  // namespace flash
