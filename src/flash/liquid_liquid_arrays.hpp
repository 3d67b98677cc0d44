// The arrays of a two-liquid answer that the three-phase flashes keep between calls, and
// that the next flash starts from. Included by flash.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace flash {

// Views of the kept arrays, each over the components of the call (1..NCOMP as 0..n-1):
//   FWX1, FWX2  liquid-1 and liquid-2 mole fractions
//   FWYV        vapour mole fractions
//   FWK1, FWK2  K-values vapour over liquid 1 and vapour over liquid 2
//   DCOEF       distribution coefficients x1/x2 (= K2/K1) between the two liquids; 0 where
//               no split has set one
//   FWG1, FWG2  the liquid terms of the K-value pair routine after the liquid-1 and the
//               liquid-2 evaluation, exponentiated
struct LiquidLiquidArrays {
  std::span<double> FWX1, FWX2, FWYV, FWK1, FWK2, DCOEF, FWG1, FWG2;
};

// The kept arrays over N components: grown to the longest N asked (FWX1 and FWX2 with DMISS,
// the others with zeros), never shrunk, so that a warm call allocates nothing; FWX1, FWX2,
// FWK1 and FWK2 are the liquids and K-value parts of the split the K-value engine keeps (whose
// shares are MPFRC1 and MPFRC2). Cleared by the problem open.
LiquidLiquidArrays liquidLiquidArrays(std::size_t n);

// Forgets every split an earlier flash left: the liquid-liquid state of the K-value engine
// (the two liquids, their shares, K-value parts and compressibility factors), the kept
// arrays above, without giving up their storage, and the split's key components (THDXCH
// L1KEY, L2KEY, by which the least-squares three-phase flash orders the liquids of a pair it
// finds to be one phase: another set's keys made the same call answer with its two liquids
// exchanged), and whether K-values were formed from fugacity coefficients (the K-value
// engine's rigorousEvaluated, by which the liquid-liquid coefficients treat a component the
// phase-type flags leave unmarked: set by any earlier flash, of any set). The stream flash calls it before each flash
// of a set with a liquid-liquid method, so that the answer does not depend on the flashes
// before it: a stored pair of liquids is the start of the next liquid-liquid split, and from
// another start the split may end elsewhere within its tolerance, or split where a fresh
// start does not.
void forgetLiquidSplit();

// Holds a copy of the K-value engine's liquid-liquid state (the two liquids, their shares,
// K-value parts and compressibility factors: the start of the next liquid-liquid split), which
// putBackLiquidSplit puts back whole. One copy is held, a new hold replacing it; its storage
// is kept, so that a warm hold allocates nothing. The router holds the state it was entered
// with, so that FLASHT after the router's own flash (a fallback, or the compare mode) starts
// from that split as the default route's FLASHT does, not from the one the flash before it
// left. (FWYV, DCOEF, FWG1 and FWG2 above are the three-phase flash's own start, which FLASHT
// neither reads nor writes: they stay as that flash left them.)
void holdLiquidSplit();
void putBackLiquidSplit();

// Whether liquid A comes before liquid B of a pair split from feed Z (NC mole fractions each):
// the one order in which every flash reports two liquids, liquid 1 in the L words and liquid 2
// in the W words. By the set's key components (its header words 6 and 7, each a key where the
// feed holds more than 1e-6 of it; the set's water component is key 2 where word 7 names none),
// judged on the key of the larger fraction in either liquid: liquid 1 is the liquid richer in
// key 1, or the poorer in key 2. Without a key, liquid 1 is the liquid richer in the component
// whose fractions in the two differ the most in ratio (A where nothing tells them apart).
bool liquidOneFirst(std::span<const double> a, std::span<const double> b,
                    std::span<const double> z);

// Puts the kept split of an answer of N components (its two liquids and shares, in the
// K-value engine's liquid-liquid state and the arrays above) in that order: where its liquid 2
// comes first, the two liquids exchange places with all that is kept of each (shares, K-value
// parts, ln phi, compressibility factors, liquid terms, the key components) and the
// distribution coefficients x1/x2 turn over. Only a split both of whose shares are positive is
// ordered. True when the liquids were exchanged.
bool orderKeptLiquids(std::size_t n, std::span<const double> z);

}  // namespace flash
