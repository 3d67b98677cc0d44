// An independent equilibrium calculation with a two-parameter cubic equation in long double, for
// checking the library's multiphase flashes on real thermodynamics: the Peng-Robinson equation
// (the tests' reference) or the Soave-Redlich-Kwong equation with the classical mixing rule,
// Michelsen's tangent-plane stability test and a multiphase flash by successive substitution
// around the convex phase-amount problem. It shares no code with the library.
//
// Sources: D.-Y. Peng, D. B. Robinson, Ind. Eng. Chem. Fundam. 15 (1976) 59 (the equation,
// Omega_a = 0.457235529, Omega_b = 0.077796074, m = 0.37464 + 1.54226 w - 0.26992 w^2) and,
// for w >= 0.39849, their heavy-component slope m = 0.379642 + 1.48503 w - 0.164423 w^2 +
// 0.016666 w^3 (GPA research report RR-28, 1978); G. Soave, Chem. Eng. Sci. 27 (1972) 1197
// (Omega_a = 1 / (9 (2^(1/3) - 1)) = 0.4274802, Omega_b = (2^(1/3) - 1) / 3 = 0.0866404,
// m = 0.480 + 1.574 w - 0.176 w^2); M. L. Michelsen, Fluid Phase Equilib. 9
// (1982) 1 (stability) and 21 (phase split); the phase amounts as the minimum of the convex
// function Q(beta) = sum beta_k - sum z_i ln(sum_k beta_k E_ik) over beta >= 0 (Michelsen
// 1982, part II; R. Okuno, R. T. Johns, K. Sepehrnoori, SPE J. 15 (2010) 4).
//
// Units: K, kPa, R = 8.314471 kJ/(kmol K).
#pragma once

#include <cstddef>
#include <vector>

namespace pr_reference {

using Real = long double;

struct Component {
  Real tc = 0.0L;     // K
  Real pc = 0.0L;     // kPa
  Real omega = 0.0L;  // acentric factor
};

// The form of the cubic P = RT / (v - b) - a / ((v + d1 b) (v + d2 b)).
enum class Form {
  PengRobinson,       // d1, d2 = 1 + sqrt(2), 1 - sqrt(2)
  SoaveRedlichKwong,  // d1, d2 = 1, 0
};

// The cubic of FORM at T and P.
class Cubic {
 public:
  // KIJ packs the pair coefficients k(i, j), j < i, at i (i - 1) / 2 + j (0-based).
  Cubic(Form form, const std::vector<Component>& components, const std::vector<Real>& kij, Real t,
        Real p);
  // ln(phi) of a phase of composition X with the root of least Gibbs energy (ROOT 1: the
  // largest root, 2: the smallest); its compressibility factor into Z when given.
  std::vector<Real> lnPhi(const std::vector<Real>& x, Real* z = nullptr, int root = 0) const;
  // The same into OUT (left empty when no root qualifies), which keeps its storage from call to
  // call: the judge's searches call it thousands of times a phase, and a list made per call
  // cost more than the arithmetic under the sanitizers' allocator.
  void lnPhiInto(const std::vector<Real>& x, std::vector<Real>& out, Real* z = nullptr,
                 int root = 0) const;
  // The reduced Gibbs energy of the amounts N, sum n_i (ln x_i + ln phi_i(x)) over the
  // components present, ln phi on the root of least Gibbs energy.
  Real gibbs(const std::vector<Real>& n) const;
  // The Wilson estimate of K = y/x at the equation's state.
  std::vector<Real> wilson() const;
  // The phase identification parameter of a phase of composition X on the root of least Gibbs
  // energy (ROOT as for lnPhi), PI = V [ (d2P/dV dT) / (dP/dT)_V - (d2P/dV2)_T / (dP/dV)_T ]
  // (G. Venkatarathnam, L. R. Oellrich, Fluid Phase Equilib. 301 (2011) 225): liquid-like
  // above 1, vapour-like below, 1 for an ideal gas. da/dT from the alpha function itself.
  Real phaseIdentification(const std::vector<Real>& x, int root = 0) const;
  // The molar volume of a phase of composition X (ROOT as for lnPhi) in units of its
  // covolume b.
  Real volumeOverCovolume(const std::vector<Real>& x, int root = 0) const;
  // The critical volume of the form's one fluid in units of its covolume, Zc / Omega_b:
  // Peng-Robinson Zc 0.307401 (Peng and Robinson, above), 3.9514; Soave Zc 1/3, 3.8473.
  Real criticalVolumeOverCovolume() const { return criticalVolume_; }
  // The residual enthalpy H - H(ideal gas) of a phase of composition X (kJ/kmol) on the root
  // of least Gibbs energy (ROOT as for lnPhi): H_res = R T (Z - 1) + (T da/dT - a) /
  // ((d1 - d2) b) ln((v + d1 b) / (v + d2 b)), da/dT from the alpha function itself; its
  // compressibility factor into Z when given.
  Real residualEnthalpy(const std::vector<Real>& x, int root = 0, Real* z = nullptr) const;
  // The residual entropy S - S(ideal gas at the same T and P) of a phase of composition X
  // (kJ/(kmol K)) on the root of least Gibbs energy (ROOT as for lnPhi): S_res = R ln(Z - B) +
  // (da/dT) / ((d1 - d2) b) ln((v + d1 b) / (v + d2 b)), B = b P / (R T).
  Real residualEntropy(const std::vector<Real>& x, int root = 0) const;
  std::size_t size() const { return a_.size(); }

 private:
  Real kij(std::size_t i, std::size_t j) const;
  // The mixture's a, T da/dT's factor (sum x_i x_j a_ij (dln a_i + dln a_j) / 2) and b at X.
  struct MixedTerms {
    Real a, at, b;
  };
  MixedTerms mixed(const std::vector<Real>& x) const;
  std::vector<Component> c_;
  std::vector<Real> kij_;
  Real t_, p_;
  Real d1_, d2_, spread_;  // d1, d2 of the form and d1 - d2
  Real u_, w_;             // d1 + d2 and d1 d2, exact
  Real criticalVolume_;    // Vc / b of the form
  std::vector<Real> a_, b_;
  std::vector<Real> dlnA_;  // d ln(a_i) / dT
  std::vector<Real> aij_;  // (1 - k(i, j)) sqrt(a_i a_j), row by row
};

// The Peng-Robinson equation, the tests' reference.
class PengRobinson : public Cubic {
 public:
  PengRobinson(const std::vector<Component>& components, const std::vector<Real>& kij, Real t,
               Real p)
      : Cubic(Form::PengRobinson, components, kij, t, p) {}
};

// The Soave-Redlich-Kwong equation, for tests of the library's Soave sets.
class SoaveRedlichKwong : public Cubic {
 public:
  SoaveRedlichKwong(const std::vector<Component>& components, const std::vector<Real>& kij, Real t,
                    Real p)
      : Cubic(Form::SoaveRedlichKwong, components, kij, t, p) {}
};

// The equilibrium phases of a feed: amounts beta (per mole of feed, all positive), mole
// fractions x[k] and compressibility factors z[k], in the order the phases were found.
struct Phases {
  std::vector<Real> beta;
  std::vector<std::vector<Real>> x;
  std::vector<Real> z;
};

// The stable equilibrium of feed Z: from the feed alone, each phase that the stability test
// of the current answer finds is added and the split solved again, until the answer is
// stable; an answer with as many phases as components that is still unstable has the phase
// exchanged for the trial whose exchange lowers its Gibbs energy most. The minimum tangent-plane distance of the final answer goes to TM when given
// (not negative: stable; NaN: the cubic gave the answer's phase no usable root, no verdict).
Phases equilibrium(const Cubic& eos, const std::vector<Real>& z, Real* tm = nullptr);

// The trial phases every stability search here starts from: phase X times and over the
// Wilson K-values, and each component nearly pure (the others at TRACE).
std::vector<std::vector<Real>> startingTrials(const Cubic& eos, const std::vector<Real>& x,
                                              Real trace);

}  // namespace pr_reference
