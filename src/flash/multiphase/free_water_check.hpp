// Whether a free-water answer stands on the free-water model's own basis: phases of a
// rounding's share are absent, then the balance, the water side and the hydrocarbon phases'
// tangent planes are tested in turn; the first that fails refutes the answer.
#pragma once

#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_verdict.hpp"

namespace multiphase {

// A phase of a free-water answer holding no more than this share of the feed is no phase: the
// rounding of a phase fraction (1 - the liquids' share) leaves such a "vapour" of 1e-16 beside
// compositions that were never converged.
inline constexpr double kFreeWaterNoPhase = 1.0e-12;

// The check of the free-water answer in A (the flash's T, P, feed Z, fractions FVAPOR,
// FLIQHC, FWATER, vapour Y and hydrocarbon liquid X) on the free-water model's own basis:
// - a phase of no more than kFreeWaterNoPhase of the feed is judged absent (neither tested nor a
//   phase the water side holds to its water word);
// - the balance of every component over the three phases (to 1e-6 of the feed);
// - the water side: with free water, the vapour holds the saturated fraction YWD and the
//   hydrocarbon liquid XWD (the set's water words of the flash's last K-value call, to 1e-3
//   relative); without it, neither holds more, or water would drop out (waterSide, tm the
//   relative excess);
// - each hydrocarbon phase, and a single phase, by checkAnswer on the free-water basis: water
//   left out, the vapour at P (1 - y_w) with its vapour root, the liquid at P with its liquid
//   root, trial vapours at the partial pressure of a vapour beside the answer's water.
// With the water-handling option that keeps water in the equation's phases the hydrocarbon
// phases are not judged (their K-values are not this basis's), and an answer that passes the
// balance and the water side is Untested. Untested where the set has no free-water
// component; where checkAnswer serves no set, only the balance and the water side can refute
// the answer, which is otherwise Untested. Allocates nothing.
// checkFreeWaterAnswer judges through the routine of the current AnswerJudges
// (answer_check.hpp): judgeFreeWaterAnswer, unless a caller put another in its place.
AnswerCheck checkFreeWaterAnswer(const flash::IsothermalFlash& a);
AnswerCheck judgeFreeWaterAnswer(const flash::IsothermalFlash& a);

// Whether the hydrocarbons of the phase X (N components at T, K, and P, kPa; the water W,
// 0-based, left out) split as liquids: on the equation's basis at P, the phase on its liquid
// root and every trial at the same water share (the share cancels from the tangent-plane
// distance), a trial below the phase's plane is a second liquid of the model beside it.
// Allocates nothing.
bool hydrocarbonsSplitAsLiquids(std::int32_t n, double t, double p, std::span<const double> x,
                                std::size_t w);
// The same judgement as a check: Unstable, with the trial of that second liquid, where
// hydrocarbonsSplitAsLiquids holds. Allocates nothing.
AnswerCheck hydrocarbonsAsLiquidsCheck(std::int32_t n, double t, double p,
                                       std::span<const double> x, std::size_t w);

// Drops from the split state S each phase of no more than kFreeWaterNoPhase of the feed beside
// a larger one, its amount going to the largest phase (FTOTLQ kept the liquids' sum): the
// answer a caller gets is the one the check judged. Whether any was dropped.
bool dropFreeWaterTracePhases(flash::SplitState& s);

}  // namespace multiphase
