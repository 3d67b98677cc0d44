// The substitution of three phases: ln(phi) of each phase from its composition, the phase
// amounts minimising Michelsen's function of the amounts at each pass,
//   Q(beta) = sum_k beta_k - sum_i z_i ln(sum_k beta_k / phi_ik),  beta_k >= 0
// (M. L. Michelsen, Comput. Chem. Eng. 18 (1994) 545), whose minimum holds the balance of every
// component with x_ik = z_i / (phi_ik E_i), E_i = sum_k beta_k / phi_ik; and three phases too
// many components for the Newton steps of convergeSplit converged by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/stability.hpp"

namespace multiphase {

// The phases of a three-phase split.
inline constexpr std::size_t kGibbsPhases = 3;

// How the substitution of the three phases is held (solveThreePhases): UNRESOLVED, the amounts
// may end where rounding stops their Newton steps (a gradient of 1e-9); with VANISH a phase
// may fall to no amount and stay in the substitution at none (its composition following the
// other phases' fugacities, as a trial's does, so that it may come back), at least two phases
// must keep an amount, the amounts settle at a gradient of 1e-7 where rounding stops them, and
// the passes run to 2000 (else 300). SETTLED: the largest change of ln(phi) over the
// components present at which the substitution has settled (kGibbsThreeSettled unless told).
inline constexpr double kGibbsThreeSettled = 1.0e-10;
struct ThreeSolve {
  bool unresolved = false;
  bool vanish = false;
  double settled = kGibbsThreeSettled;
};

// The three phases X (in/out: a row each, N mole fractions) of the feed Z (N mole fractions
// summing to 1) from the starts X and BETA (in/out: amounts per mole of feed), by
// substitution on ln(phi), the amounts minimising Michelsen's function at each pass; ZF (out)
// each phase's compressibility factor. False when they do not settle within HOW's passes into
// three phases of positive amount (two or three with HOW's VANISH). Allocates nothing.
bool solveThreePhases(std::int32_t n, double t, double p, std::span<const double> z,
                      std::array<std::array<double, kLda>, 3>& x, std::array<double, 3>& beta,
                      std::array<double, 3>& zf, const ThreeSolve& how = {});

// ln(phi) of each phase of X (N mole fractions a row; root of lower Gibbs energy) into LNPHI,
// and each phase's compressibility factor into ZF; false on a fault.
bool phaseTerms(std::int32_t n, double t, double p,
                const std::array<std::array<double, kLda>, 3>& x,
                std::array<std::array<double, kLda>, 3>& lnphi, std::array<double, 3>& zf);

// convergeManyComponentThree: three phases X (in/out: rows of N mole fractions) of the feed Z
// (N mole fractions summing to 1) and amounts BETA (in/out) that hold more components than the
// Newton steps' unknowns fit (kLda / 2), converged by the Gibbs flash's substitution
// (solveThreePhases) until no ln(phi) moves by kManyThreeSettled, a hundredth of
// kSplitConverged: its last pass leaves differences of ln f of about its own change, and its
// usual stop (1e-10) left the three phases of a 200-component oil beside water 1.8e-10 apart,
// which the callers could neither take nor converge further. True where every component of the
// feed then has equal fugacities within convergedSpread in the three phases, each holding some
// of it, with GIBBS (out, where given) as convergeSplit gives it; false, X and BETA as they
// came, otherwise. Allocates nothing.
inline constexpr double kManyThreeSettled = 1.0e-12;
bool convergeManyComponentThree(std::int32_t n, double t, double p, std::span<const double> z,
                                std::array<std::array<double, kLda>, 3>& x,
                                std::array<double, 3>& beta, double* gibbs);

// Three phases X of the feed Z (amounts BETA, all in/out) converged to equal fugacities by
// convergeSplit, or by convergeManyComponentThree where more than kLda / 2 components of the
// feed are present; GIBBS as convergeSplit gives it. False, X and BETA as they came, where the
// one that serves fails.
bool convergeThreeSplit(std::int32_t n, double t, double p, std::span<const double> z,
                        std::array<std::array<double, kLda>, 3>& x, std::array<double, 3>& beta,
                        double* gibbs = nullptr);

}  // namespace multiphase
