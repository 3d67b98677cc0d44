// The free-water model in the tests' own terms, for judging the answers of a set that decants
// free water: the water phase is pure water; the vapour and the hydrocarbon liquid hold the
// water fractions y_w and x_w (the set's water correlations, read off the answer's phases) and
// their hydrocarbons are on the water-free basis, the vapour's fractions y' at the hydrocarbons'
// partial pressure P (1 - y_w) on the equation's largest root, the liquid's x' at P on its
// smallest, each diluted by its dry share:
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds).
// The equation is the tests' own (support/peng_robinson_reference.hpp), Peng-Robinson unless a
// set of the Soave form is judged; nothing here calls the library it judges.
//
// Units: K, kPa.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"

namespace free_water_model {

using Real = pr_reference::Real;

// The kinds of hydrocarbon phase, by the root of the equation each lies on (the roots'
// numbering of pr_reference::Cubic::lnPhi).
inline constexpr int kVapour = 1;
inline constexpr int kLiquid = 2;

// The water-free hydrocarbons of a system: their constants and the pair coefficients among
// them, packed k(i, j), j < i, at i (i - 1) / 2 + j.
struct DryHydrocarbons {
  std::vector<pr_reference::Component> components;
  std::vector<Real> kij;
};

// The first N of COMPONENTS, the water after them, with their pair coefficients: the first
// N (N - 1) / 2 of the packed list KIJ (a component's row holds only those before it).
inline DryHydrocarbons dryHydrocarbons(const std::vector<fixtures::ComponentSpec>& components,
                                       const std::vector<double>& kij, std::size_t n) {
  DryHydrocarbons d;
  for (std::size_t i = 0; i < n; ++i) {
    const fixtures::ComponentSpec& c = components[i];
    d.components.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
  }
  d.kij.assign(kij.begin(), kij.begin() + static_cast<std::ptrdiff_t>(n * (n - 1) / 2));
  return d;
}

// The model of the hydrocarbons DRY at T and P, the vapour holding the water fraction YW and the
// liquid XW, on the equation of FORM. Compositions W are water-free mole fractions of the
// hydrocarbons, normalised.
class FreeWaterModel {
 public:
  FreeWaterModel(const DryHydrocarbons& dry, Real t, Real p, Real yw, Real xw,
                 pr_reference::Form form = pr_reference::Form::PengRobinson)
      : yw_(yw),
        xw_(xw),
        vapour_(form, dry.components, dry.kij, t, p * (1.0L - yw)),
        liquid_(form, dry.components, dry.kij, t, p) {}

  // ln phi_i(w', P_w) + ln(1 - w_w) of a phase of KIND (ln P left out): empty where the
  // equation has no root of that kind.
  std::vector<Real> lnPhi(const std::vector<Real>& w, int kind) const {
    std::vector<Real> r =
        kind == kVapour ? vapour_.lnPhi(w, nullptr, kVapour) : liquid_.lnPhi(w, nullptr, kLiquid);
    const Real dilution = std::log(1.0L - (kind == kVapour ? yw_ : xw_));
    for (Real& e : r) e += dilution;
    return r;
  }

  // ln f_i of a phase of KIND: lnPhi plus ln w'_i.
  std::vector<Real> lnF(const std::vector<Real>& w, int kind) const {
    std::vector<Real> r = lnPhi(w, kind);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] += std::log(w[i]);
    return r;
  }

  // G/RT per mole of hydrocarbons of a phase of KIND, sum_i w'_i ln f_i (ln P left out); NaN
  // where the equation has no root of that kind.
  Real g(const std::vector<Real>& w, int kind) const {
    const std::vector<Real> lf = lnF(w, kind);
    if (lf.empty()) return std::nanl("");
    Real s = 0.0L;
    for (std::size_t i = 0; i < lf.size(); ++i) s += w[i] * lf[i];
    return s;
  }

  // The phases of KIND for the tests' tangent-plane judge, whatever root it asks for. The
  // model must outlive it.
  phase_judge::LnPhi asKind(int kind) const {
    return [this, kind](const std::vector<Real>& w, int) { return lnPhi(w, kind); };
  }

 private:
  Real yw_, xw_;
  pr_reference::Cubic vapour_, liquid_;
};

}  // namespace free_water_model
