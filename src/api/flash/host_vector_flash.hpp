// The stream-vector flash as a host calls it (UFLSH through its export, and VFLASH's flash of
// the vectors): a search's answer whose two phases lie near each other is the host's own flash
// at the state the answer reports.
#pragma once

#include <cstdint>
#include <span>

namespace api_flash {

// Whether flash type IFTYPE searches the state of a given enthalpy or entropy: 2 T,H; 3 P,H;
// 8 T,S; 9 P,S.
bool searchesGivenValue(std::int32_t iftype);

// The answer VAP, LIQ, WAT, KVEC (in/out: stream vectors, UFLSH's outputs) of a search of flash
// type IFTYPE (searchesGivenValue) whose two phases lie near each other (holdsClosePair) flashed
// again at the temperature and pressure the answer's words hold, by UFLSH of type 1 under the
// host's rule (flash::ScopedHostFlash): the pair converged to a whole Newton step within 1e-13
// in ln f, else another candidate or the flash refused. A search's trials take such a pair
// within 1e-10 where rounding stops the steps (up to 8e-4 of the feed off near its closing),
// and its last state lies up to half a place of the single-precision word from the one
// reported, which near the closing moves the amounts by 1e-5 to 1e-4: the answer holds the
// amounts of the state the host reads. Where that flash of a type-3 answer misses the
// enthalpy in FEED's enthalpy word, or that of a type-9 answer the stored entropy (ENTSPC),
// by ten times the flash tolerance, the temperature is found again on the host's own
// flashes, bisected to adjacent temperature words (in a close-boiling band a trial's near
// pair can lie far from the split in its amounts); where none meets it, the flash at the
// reported state stands. FEED (in/out) is the search's feed vector; its
// temperature and pressure words become the answer's. Any other answer, of any other type,
// stands. Returns 0 or the status of the flash that failed (the vectors then cleared).
std::int32_t closePairAtItsState(std::int32_t iftype, std::span<float> feed, std::span<float> vap,
                                 std::span<float> liq, std::span<float> wat,
                                 std::span<float> kvec);

// UFLSH (stream_vector.hpp) as a host calls it: type 1 under the host's rule, a search of a
// given enthalpy or entropy as UFLSH answers it, its close pair then flashed again at the state
// it reports (closePairAtItsState) on a copy of FEED.
void hostUFLSH(std::span<const float> feed, std::span<float> vap, std::span<float> liq,
               std::span<float> wat, std::span<float> kvec, std::int32_t iftype,
               std::int32_t& ierr);

}  // namespace api_flash
