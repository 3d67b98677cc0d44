// Why a vapour-fraction search (type 12) found no answer though it closed on the fraction asked
// for: near a critical point the vapour fraction steps by more than TOL from one temperature
// word to the next, and no word the vectors can hold there gives a fraction within TOL of VFRAC.
#pragma once

#include <string>

namespace api_flash {

// A search's miss: the fractions the words gave beside VFRAC (noteFractionWordMiss).
struct FractionWordMiss {
  bool noted = false;
  bool neighbours = false;
  double below = 0.0, above = 0.0;  // vapour fractions
};

// The last search's miss, and the same put back: a refused search's line stays its own while
// other searches run after it and find nothing.
FractionWordMiss lastFractionWordMiss();
void restoreFractionWordMiss(const FractionWordMiss& miss);

// Forgets the last search's miss: each search (FRACFL) starts so, and so does a problem open.
void forgetFractionWordMiss();

// Notes that the fixed-state flashes at and beside the search's answer found no temperature
// word whose fraction meets VFRAC to TOL. BELOW and ABOVE: the fractions of the two
// neighbouring words either side of VFRAC where NEIGHBOURS (the fraction steps past VFRAC
// between them); else BELOW alone, the nearest fraction the words searched gave.
void noteFractionWordMiss(double below, double above, bool neighbours);

// The line of a search refused for its last miss (without its status), or empty where the last
// search noted none: " THE SEARCH CLOSED ON VFRAC WHERE NO TEMPERATURE WORD MEETS IT TO TOL: ..."
// with the fractions of the neighbouring words, or the nearest fraction found there.
std::string fractionWordMissLine();

}  // namespace api_flash
