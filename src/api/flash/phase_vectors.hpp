// The phases of a flashed stream as the single-precision vectors of the flash calls, and the
// temporary stream those calls flash, loaded from the feed's vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/flash/saturation_check.hpp"
#include "api/flash/stream_vector.hpp"
#include "problem/problem.hpp"

namespace api_flash {

// The header word of the temporary stream that holds the stored molar entropy, h(13).
inline constexpr std::int32_t kHeaderEntropyWord = 13;

// The temporary stream in the current method set, loaded with the feed FEED (NC components) in
// set-1 units; types 8 and 9 (TYPE.kind) carry the stored molar entropy. Returns the stream's
// number; RATE the feed's rate in set 1.
std::int32_t temporaryStream(const StreamVector feed, std::size_t nc, FlashType type,
                             double& rate);

// The phases of the flashed stream F as vectors: vapour and liquid, the K-values of the split
// (vapour over liquid mole fraction), and the third phase, free water or the second liquid.
// Every word of the three vectors is written: a phase the flash does not give is cleared, so
// that vectors filled by an earlier flash of the stream (a search's trial with a second
// liquid, refined onto a state whose flash gives a vapour and one liquid) keep nothing of it.
//   f              in   the stream's main record, flashed
//   vap, liq, wat  out  the vectors, kHeaderWords + NC words each
//   kvec           out  NC K-values
//   rate           in   the feed's rate (set 1)
void phaseVectors(problem::MainRecord f, StreamVector vap, StreamVector liq, StreamVector wat,
                  std::span<float> kvec, std::size_t nc, double rate);

// A set that decants free water keeps in h(3) the water-free gas's Z at the hydrocarbons'
// partial pressure and in h(4) the water-free liquid's: word 7 of the vapour VAP and of the
// hydrocarbon liquid LIQ becomes the phase's own, its water included (PHPROP kind 3, as
// VPROPS takes it); 0.0 when the density driver fails. Two liquids of a split (WAT the second)
// keep the words of their own record.
void ownPhaseCompressibilities(std::span<float> vap, std::span<float> liq, std::span<float> wat);

// Word 7 of each phase of a host's UFLSH answer in a set that decants no free water (the vapour
// VAP, the liquid LIQ, a second liquid in WAT) becomes the phase's own compressibility factor
// (PHPROP kind 3, as VPROPS takes it), not what the flash that answered left in the record's
// h(3) and h(4); 0.0 when the density driver fails. A phase of no rate keeps its word. Each
// phase evaluated takes a temporary stream, so the flashes inside VFLASH, which return no Z,
// do not call it.
void hostPhaseCompressibilities(std::span<float> vap, std::span<float> liq, std::span<float> wat);

// The K-value K in single precision: one beyond its range is the largest single-precision
// value; one that is no number stays so.
float singlePrecisionK(double k);

}  // namespace api_flash
