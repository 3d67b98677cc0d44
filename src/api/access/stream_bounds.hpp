// What a stream's stored and evaluated values can be: the checks the stream reader makes of
// a phase's evaluated constants, densities and transport properties and of its entropies
// before it answers them.
#pragma once

#include <cstdint>

#include "problem/problem.hpp"

namespace api_access {

// Positions of a phase's property vector (phaseProperty, stream_evaluation.hpp).
namespace phase_vector {
inline constexpr std::int32_t kMolecularWeight = 5;
inline constexpr std::int32_t kCriticalTemperature = 6;
inline constexpr std::int32_t kCriticalPressure = 7;
inline constexpr std::int32_t kStandardDensity = 11;
inline constexpr std::int32_t kDensity = 12;
inline constexpr std::int32_t kConductivity = 13;
inline constexpr std::int32_t kViscosity = 14;
inline constexpr std::int32_t kSurfaceTension = 15;
}  // namespace phase_vector

// Whether the stream of main record M holds phase PHASE (0 the whole stream, 1 the vapour,
// 2 the liquid): a stream holds itself, its vapour when its vapour fraction is above 0, its
// liquid when its free water and hydrocarbon liquid are.
bool holdsPhase(const problem::MainRecord& m, std::int32_t phase);

// Whether V, the evaluated property at POSITION of the property vector of phase PHASE
// (internal units), is one a fluid holding that phase can have. A molecular weight other than
// 0 and the missing value is at least 1 (the hydrogen atom's, 1.008), whether the stream
// holds the phase or not. Otherwise a phase the stream does not hold is not judged, and the
// missing value is the null rule's but for the molecular weight (every phase has one); else
// the molecular
// weight and the pseudo-critical temperature and pressure lie within a real substance's
// bounds (the flash calls'), the densities above 0 and below the densest fluid's, the
// transport properties within a fluid's (a vapour's, for the vapour) and the surface
// tension within a molten metal's (the bounds of delivery, data_requests.hpp).
bool plausibleVectorProperty(const problem::MainRecord& m, std::int32_t phase,
                             std::int32_t position, double v);

// Whether main-record real WORD of M, the entropy (kJ/(kmol K)) of phase PHASE whose
// molecular weight is MW (kg/kmol; not known when below the lightest species'), is one a
// fluid can have; a missing word, or a phase the stream does not hold, is not judged.
bool plausibleStoredEntropy(const problem::MainRecord& m, std::int32_t word, std::int32_t phase,
                            double mw);

// Whether the phase fractions of main record M add up: a stream that flows is split between
// its vapour, hydrocarbon liquid, free water and solid, so that their fractions sum to 1.
// A record whose stored fractions sum to anything else is not this stream's (another
// record written over it, or a block of zeros or of random words), and none of its words
// is an answer. A record without flow, or one that lacks any of the fractions (a stream
// not flashed), is not judged.
bool phaseFractionsAddUp(const problem::MainRecord& m);

// Whether the stored state a value of phase PHASE (0 the whole stream, 1 the vapour, 2 the
// liquid) of main record M is evaluated from is one the reader answers: with THERMAL, the
// stored temperature and pressure within their bounds (or missing); always, every stored
// mole fraction of the phase's composition within 0 to 1, the whole stream's summing to 1,
// and the constants of every component the phase holds ones the component reader answers
// (storedConstantsHold). A value evaluated from a state or a constant the reader refuses is
// no answer either. A phase the stream does not hold is not judged.
bool storedStateHolds(const problem::MainRecord& m, std::int32_t phase, bool thermal);

}  // namespace api_access
