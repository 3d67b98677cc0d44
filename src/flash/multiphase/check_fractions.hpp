// The compositions the answer check compares: the components a check handles, a composition
// normalised over its positive fractions (with a component left out, or its traces dropped),
// and the largest difference of a mole fraction between two compositions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace multiphase {

// The components a check handles: N held to 0 .. kStabilityComponents.
std::size_t checkCount(std::int32_t n);

// X normalised over its finite positive fractions into OUT (the others 0); false where none.
bool checkNormalised(std::size_t n, std::span<const double> x, std::span<double> out);

// X normalised into OUT without the component EXCLUDED (-1: none); false where nothing is left.
bool basisNormalised(std::size_t n, std::span<const double> x, std::span<double> out,
                     std::int32_t excluded);

// The phase X as the reference of its test: normalised without the component EXCLUDED, with
// components below kTraceShare left out. A flash bounds its K-values (a component of K 1e15
// against a liquid is held at 1e-15 of its vapour fraction there, where the equation would put
// 1e-28): the fugacity of such a trace is the bound's, not the phase's, and would prove nothing
// but the bound. False where nothing is left.
inline constexpr double kTraceShare = 1.0e-12;
bool checkReference(std::size_t n, std::span<const double> x, std::span<double> out,
                    std::int32_t excluded);

// A as mole fractions into OUT, as checkDistance compares them: its positive amounts over
// their sum (all 0 where none is positive).
void distanceFractions(std::size_t n, std::span<const double> a, std::span<double> out);

// The summed differences of two compositions count in their distance at this share: the
// largest difference of one mole fraction alone shrinks with the number of components a
// fluid's amount is spread over (the nitrogen of a liquid and of a vapour of 0.87 and 0.98,
// spread over 67 like components, differ by 0.0017 in each, within every reach of the check,
// so that a trial on its way to the vapour stopped at the liquid and a two-liquid answer
// stood where the vapour forms). Normalised fractions differ in sum by at most twice the
// largest difference times half their count, so up to 11 components the largest difference
// alone decides.
inline constexpr double kSummedDistanceShare = 10.0;

// The distance of the mole fractions AN (from distanceFractions) from B: the largest
// difference of one, or the sum of the differences over kSummedDistanceShare where larger.
double fractionDistance(std::size_t n, std::span<const double> an, std::span<const double> b);

// Whether fractionDistance(N, AN, B) < RADIUS, decided as soon as one mole fraction differs by
// RADIUS or more (the distance is at least that difference): a stop test of a trial far from
// the stop reads a component or two instead of every one.
bool withinDistance(std::size_t n, std::span<const double> an, std::span<const double> b,
                    double radius);

// The distance (fractionDistance) of the mole fractions of A (normalised here) from B.
double checkDistance(std::size_t n, std::span<const double> a, std::span<const double> b);

}  // namespace multiphase
