// Whether the Gibbs flash's stability verdict stands against the answer check (a stable feed
// the check refutes is split again from its trial, at most twice; a refuted split fails), and
// the K-value start of a split towards a refuting trial.
#pragma once

#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_verdict.hpp"

namespace multiphase {

// The K-value start of a split of the phase X (the unstable phase of a check) towards the
// check's trial: ln K_i = ln(light_i / heavy_i), the lighter of the two (larger
// compressibility factor) on top; components absent from either get ln K 0.
void splitStart(std::int32_t n, std::span<const double> x, const AnswerCheck& c,
                std::span<double> lnk);

// The check of the Gibbs flash's verdict (GBSTAB's outputs, as it leaves them): a stable
// feed's single phase and a split's two phases are checked; a single phase the check proves
// unstable is split again by STABL from the trial the check found (at most twice); an
// unstable split (the flash has no third phase) and a verdict that stays unstable set IERR 1.
// K is y/x of a split, 1 where x is not positive or the feed is stable.
void confirmStabilityVerdict(std::int32_t n, double t, double p, std::span<const double> z,
                             std::span<double> x, std::span<double> y, double& frac,
                             std::span<double> k, std::int32_t& isplit, std::int32_t iprint,
                             std::int32_t& ierr);

}  // namespace multiphase
