// The Wilson (404) and UNIQUAC (403) activity models: a published azeotrope and the
// classic binary forms, the pure-liquid limit, Gibbs-Duhem and finite differences in
// composition, Gibbs-Helmholtz and finite differences in temperature, the parameter
// limits, the temperature cache, the refused request and ACCALC reaching both by code.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "equilibrium_test_support.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "storage/storage_test_support.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {

constexpr double kCalPerMolK = 1.98721;  // R in cal/(mol K): energies in cal/mol to K

using activity_test::Model;
using activity_test::Result;

// Wilson: A (K) by rows a[i][j], the volumes v.
Model wilson(const std::vector<std::vector<double>>& a, const std::vector<double>& v,
             std::int32_t mode = 1) {
  Model m;
  m.code = 404;
  m.n = v.size();
  m.param.assign(m.n * m.n + m.n, 0.0);
  for (std::size_t i = 0; i < m.n; ++i) {
    for (std::size_t j = 0; j < m.n; ++j) m.param[j * m.n + i] = a[i][j];
    m.param[m.n * m.n + i] = v[i];
  }
  m.ictl = {0, 0, 0, -1, mode, 0};
  m.cache.assign(2 * m.n * m.n + 1, 0.0);
  m.work.assign(2 * m.n, 0.0);
  return m;
}

// UNIQUAC of FORM: A and B by rows, q, q', r.
Model uniquac(std::int32_t form, const std::vector<std::vector<double>>& a,
              const std::vector<std::vector<double>>& b, const std::vector<double>& q,
              const std::vector<double>& qr, const std::vector<double>& r, std::int32_t mode = 1) {
  Model m;
  m.code = 403;
  m.n = q.size();
  const std::size_t n2 = m.n * m.n;
  m.param.assign(2 * n2 + 3 * m.n, 0.0);
  for (std::size_t i = 0; i < m.n; ++i) {
    for (std::size_t j = 0; j < m.n; ++j) {
      m.param[j * m.n + i] = a[i][j];
      m.param[n2 + j * m.n + i] = b[i][j];
    }
    m.param[2 * n2 + i] = q[i];
    m.param[2 * n2 + m.n + i] = qr[i];
    m.param[2 * n2 + 2 * m.n + i] = r[i];
  }
  m.ictl = {0, form, 0, -1, mode, 0};
  m.cache.assign(2 * n2 + 1, 0.0);
  m.work.assign(2 * m.n, 0.0);
  return m;
}

// G^E/RT and H^E/RT^2 start at 0.0, as a call's outputs do.
Result evaluate(Model& m, const std::vector<double>& x, double t, std::int32_t request = 101) {
  return activity_test::evaluate(m, x, t, request, 0.0);
}

// Acetone (1) - methanol (2), Wilson energies -161.88 and 583.11 cal/mol with molar volumes
// 74.05 and 40.73 cm3/mol, as tabulated for the pair in J. M. Smith, H. C. Van Ness and
// M. M. Abbott, Introduction to Chemical Engineering Thermodynamics (not read for this test:
// unconfirmed).
Model acetoneMethanol(std::int32_t mode = 1) {
  return wilson({{0.0, -161.88 / kCalPerMolK}, {583.11 / kCalPerMolK, 0.0}}, {74.05, 40.73}, mode);
}

// Ethanol (1) - water (2) with the r, q and residual q' of both molecules as published for
// UNIQUAC by T. F. Anderson and J. M. Prausnitz (1978; not read for this test: unconfirmed).
// They are inputs: the tests that use them check the formulas written in the tests.
Model ethanolWater(std::int32_t form = 3, std::int32_t mode = 1) {
  return uniquac(form, {{0.0, -45.0}, {310.0, 0.0}}, {{0.0, 0.4}, {-0.7, 0.0}}, {1.972, 1.40},
                 {0.92, 1.00}, {2.1055, 0.92}, mode);
}

// Ternaries for the identities: Wilson, and UNIQUAC of each form with q' = q (the form in
// which the composition derivatives are exact).
Model wilsonTernary(std::int32_t mode = 1) {
  return wilson({{0.0, 120.0, -40.0}, {260.0, 0.0, 75.0}, {310.0, -60.0, 0.0}},
                {0.0740, 0.0407, 0.0181}, mode);
}
Model uniquacTernary(std::int32_t form, std::int32_t mode = 1) {
  const std::vector<std::vector<double>> a = {
      {0.0, -45.0, 120.0}, {310.0, 0.0, 60.0}, {-20.0, 180.0, 0.0}};
  const std::vector<std::vector<double>> b =
      form == 2 ? std::vector<std::vector<double>>{{1, 1.3, 0.8}, {0.9, 1, 1.2}, {1.1, 0.7, 1}}
                : std::vector<std::vector<double>>{{0, 0.3, -0.2}, {0.1, 0, 0.25}, {-0.4, 0.2, 0}};
  return uniquac(form, a, b, {1.972, 1.40, 2.336}, {1.972, 1.40, 2.336}, {2.1055, 0.92, 2.5735},
                 mode);
}

std::vector<Model> ternaries() {
  return {wilsonTernary(), uniquacTernary(1), uniquacTernary(2), uniquacTernary(3)};
}
std::string label(const Model& m) {
  return m.code == 404 ? "Wilson" : "UNIQUAC form " + std::to_string(m.ictl[1]);
}

const std::vector<double> kMixture = {0.2, 0.5, 0.3};
constexpr double kT = 330.0;

// ---------------------------------------------------------------------------------------
// Published values and the classic binary forms
// ---------------------------------------------------------------------------------------

// Acetone-methanol at 101.325 kPa with modified Raoult's law and Antoine constants
// (ln P/kPa = A - B/(t/C + C')) as tabulated in the same textbook (unconfirmed; they give
// 100.8 kPa at acetone's normal boiling point, 56.05 C, and 101.33 kPa at methanol's,
// 64.7 C). The exact reference is the azeotrope of the two-component Wilson form written
// here, solved the same way. The measured minimum-boiling azeotrope, 55.5 to 55.7 C at about
// x = 0.80 acetone, as listed in azeotrope compilations such as L. H. Horsley, Azeotropic
// Data (Adv. Chem. Ser. 6, 1952; not read here: unconfirmed), is a plausibility bound: its
// tolerances are what a two-parameter fit can be expected to reach.
TEST(Wilson, AcetoneMethanolAzeotrope) {
  const auto psat = [](double a, double b, double c, double t) {
    return std::exp(a - b / (t - 273.15 + c));
  };
  Model m = acetoneMethanol();
  // ln gamma of both components at x1 and T: the routine's, and the two-component form.
  const activity_test::LnGamma routine = [&](double x1, double t) {
    const Result r = evaluate(m, {x1, 1.0 - x1}, t, 1);
    return std::array<double, 2>{r.lngam[0], r.lngam[1]};
  };
  const activity_test::LnGamma twoComponent = [](double x1, double t) {
    const double l12 = 40.73 / 74.05 * std::exp(161.88 / kCalPerMolK / t);
    const double l21 = 74.05 / 40.73 * std::exp(-583.11 / kCalPerMolK / t);
    const double x2 = 1.0 - x1;
    const double d = l12 / (x1 + l12 * x2) - l21 / (x2 + l21 * x1);
    return std::array<double, 2>{-std::log(x1 + l12 * x2) + x2 * d,
                                 -std::log(x2 + l21 * x1) - x1 * d};
  };
  const activity_test::BinaryVle vle{
      .psat1 = [&](double t) { return psat(14.3145, 2756.22, 228.060, t); },
      .psat2 = [&](double t) { return psat(16.5785, 3638.27, 239.500, t); },
      .p = 101.325,
      .tLow = 300.0,
      .tHigh = 360.0};
  // The azeotrope's composition and temperature (K).
  double t = 0.0;
  const double x = activity_test::sameAzeotrope(vle, routine, twoComponent, 0.5, 0.99, t);
  EXPECT_NEAR(x, 0.80, 0.02);
  EXPECT_NEAR(t - 273.15, 55.6, 0.3);
}

// ln gamma at infinite dilution, 1 - ln Lambda_12 - Lambda_21, and the two-component form
// ln gamma_1 = -ln(x1 + L12 x2) + x2 (L12/(x1 + L12 x2) - L21/(x2 + L21 x1)).
TEST(Wilson, MatchesTheBinaryForm) {
  Model m = acetoneMethanol();
  const double t = 328.0;
  const double l12 = 40.73 / 74.05 * std::exp(161.88 / kCalPerMolK / t);
  const double l21 = 74.05 / 40.73 * std::exp(-583.11 / kCalPerMolK / t);
  for (const double x1 : {0.0, 0.1, 0.45, 0.8, 1.0}) {
    SCOPED_TRACE(x1);
    const double x2 = 1.0 - x1;
    const double d = l12 / (x1 + l12 * x2) - l21 / (x2 + l21 * x1);
    const Result r = evaluate(m, {x1, x2}, t);
    EXPECT_NEAR(r.lngam[0], -std::log(x1 + l12 * x2) + x2 * d, 1e-12);
    EXPECT_NEAR(r.lngam[1], -std::log(x2 + l21 * x1) - x1 * d, 1e-12);
    EXPECT_NEAR(r.gert, -x1 * std::log(x1 + l12 * x2) - x2 * std::log(x2 + l21 * x1), 1e-12);
  }
  EXPECT_NEAR(evaluate(m, {0.0, 1.0}, t).lngam[0], 1.0 - std::log(l12) - l21, 1e-12);
}

// The two-component UNIQUAC form with separate residual surfaces (tau = exp(-A/T)).
TEST(Uniquac, MatchesTheBinaryForm) {
  Model m = ethanolWater(3);
  const double t = 340.0, z = 10.0;
  const double r1 = 2.1055, r2 = 0.92, q1 = 1.972, q2 = 1.40, p1 = 0.92, p2 = 1.00;
  const double t12 = std::exp(45.0 / t), t21 = std::exp(-310.0 / t);
  const double l1 = z / 2 * (r1 - q1) - (r1 - 1), l2 = z / 2 * (r2 - q2) - (r2 - 1);
  for (const double x1 : {0.05, 0.3, 0.7, 0.95}) {
    SCOPED_TRACE(x1);
    const double x2 = 1.0 - x1;
    const double phi1 = x1 * r1 / (x1 * r1 + x2 * r2), phi2 = 1.0 - phi1;
    const double th1 = x1 * q1 / (x1 * q1 + x2 * q2), th2 = 1.0 - th1;
    const double tp1 = x1 * p1 / (x1 * p1 + x2 * p2), tp2 = 1.0 - tp1;
    const double s1 = tp1 + tp2 * t21, s2 = tp2 + tp1 * t12;
    const double g1 = std::log(phi1 / x1) + z / 2 * q1 * std::log(th1 / phi1) +
                      phi2 * (l1 - r1 / r2 * l2) - p1 * std::log(s1) +
                      tp2 * p1 * (t21 / s1 - t12 / s2);
    const double g2 = std::log(phi2 / x2) + z / 2 * q2 * std::log(th2 / phi2) +
                      phi1 * (l2 - r2 / r1 * l1) - p2 * std::log(s2) +
                      tp1 * p2 * (t12 / s2 - t21 / s1);
    const Result r = evaluate(m, {x1, x2}, t);
    EXPECT_NEAR(r.lngam[0], g1, 1e-12);
    EXPECT_NEAR(r.lngam[1], g2, 1e-12);
    EXPECT_NEAR(r.gert, x1 * r.lngam[0] + x2 * r.lngam[1], 1e-12);
  }
}

// ---------------------------------------------------------------------------------------
// Identities
// ---------------------------------------------------------------------------------------

// A pure liquid, alone or as the only component present in a mixture, is ideal.
TEST(ActivityModels, PureLiquidIsIdeal) {
  std::vector<Model> models = ternaries();
  models.push_back(wilson({{0.0}}, {0.05}));
  models.push_back(uniquac(1, {{0.0}}, {{0.0}}, {1.4}, {1.0}, {0.92}));
  for (Model& m : models) {
    for (std::size_t k = 0; k < m.n; ++k) {
      SCOPED_TRACE(label(m) + " n " + std::to_string(m.n) + " component " + std::to_string(k));
      std::vector<double> x(m.n, 0.0);
      x[k] = 1.0;
      const Result r = evaluate(m, x, kT);
      EXPECT_NEAR(r.lngam[k], 0.0, 1e-13);
      EXPECT_NEAR(r.gert, 0.0, 1e-13);
      EXPECT_EQ(r.status, 0);
    }
  }
}

// sum x_i ln gamma_i = G^E/RT; sum x_i d ln gamma_i/dT = -HERT2; the composition derivatives
// against central differences: Wilson's in x_j with the others held (so sum_i x_i g_ij =
// -1), UNIQUAC's (q' = q) in n_j at one mole (symmetric, sum_i x_i g_ij = 0).
TEST(ActivityModels, CompositionDerivativesObeyGibbsDuhem) {
  for (Model m : ternaries()) {
    SCOPED_TRACE(label(m));
    const Result r = evaluate(m, kMixture, kT);
    double g = 0.0, h = 0.0;
    for (std::size_t i = 0; i < m.n; ++i) {
      g += kMixture[i] * r.lngam[i];
      h += kMixture[i] * r.dlngdt[i];
    }
    EXPECT_NEAR(g, r.gert, 1e-12);
    EXPECT_NEAR(h, -r.hert2, 1e-12);
    const bool wilsonModel = m.code == 404;
    const double e = 1e-6;
    for (std::size_t j = 0; j < m.n; ++j) {
      SCOPED_TRACE(j);
      std::vector<double> up = kMixture, down = kMixture;
      up[j] += e;
      down[j] -= e;
      if (!wilsonModel) {
        for (std::size_t k = 0; k < m.n; ++k) {
          up[k] /= 1.0 + e;
          down[k] /= 1.0 - e;
        }
      }
      const Result ru = evaluate(m, up, kT), rd = evaluate(m, down, kT);
      double sum = 0.0;
      for (std::size_t i = 0; i < m.n; ++i) {
        const double gij = r.dlngdx[j * m.n + i];
        EXPECT_NEAR(gij, (ru.lngam[i] - rd.lngam[i]) / (2 * e), 1e-7) << "i " << i;
        EXPECT_EQ(gij, r.dlngdx[i * m.n + j]);
        sum += kMixture[i] * gij;
      }
      EXPECT_NEAR(sum, wilsonModel ? -1.0 : 0.0, 1e-12);
    }
  }
}

// d ln gamma/dT against central differences, and HERT2 = -d(G^E/RT)/dT (Gibbs-Helmholtz).
TEST(ActivityModels, TemperatureDerivativesObeyGibbsHelmholtz) {
  std::vector<Model> models = ternaries();
  models.push_back(ethanolWater(1));
  for (Model& m : models) {
    SCOPED_TRACE(label(m));
    const std::vector<double> x = m.n == 3 ? kMixture : std::vector<double>{0.35, 0.65};
    const double e = 1e-3;
    const Result r = evaluate(m, x, kT), ru = evaluate(m, x, kT + e), rd = evaluate(m, x, kT - e);
    for (std::size_t i = 0; i < m.n; ++i) {
      EXPECT_NEAR(r.dlngdt[i], (ru.lngam[i] - rd.lngam[i]) / (2 * e), 1e-8) << i;
    }
    EXPECT_NEAR(r.hert2, -(ru.gert - rd.gert) / (2 * e), 1e-8);
    EXPECT_GT(std::abs(r.hert2), 1e-4);
  }
}

// ---------------------------------------------------------------------------------------
// Parameters, cache and request
// ---------------------------------------------------------------------------------------

// Wilson: 1.0E35 is still a parameter (Lambda = 0), above it the pair is ideal; ICTL word 2
// = 1 takes the factors themselves with a unit diagonal and no temperature dependence.
TEST(Wilson, ParameterLimitsAndGivenFactors) {
  Model m = wilson({{0.0, 1.0e35}, {1.1e35, 0.0}}, {0.07, 0.02});
  evaluate(m, {0.4, 0.6}, kT);
  EXPECT_EQ(m.cache[2], 0.0);  // Lambda(1,2)
  EXPECT_EQ(m.cache[1], 1.0);  // Lambda(2,1)
  EXPECT_EQ(m.cache[5], 0.0);

  Model f = wilson({{7.0, 0.6}, {1.3, 9.0}}, {0.07, 0.02});
  f.ictl[1] = 1;
  const Result r = evaluate(f, {0.4, 0.6}, kT);
  EXPECT_EQ(f.cache[0], 1.0);
  EXPECT_EQ(f.cache[3], 1.0);
  EXPECT_EQ(f.cache[2], 0.6);
  EXPECT_EQ(f.cache[1], 1.3);
  EXPECT_EQ(r.dlngdt[0], 0.0);
  EXPECT_EQ(r.dlngdt[1], 0.0);
  EXPECT_EQ(r.hert2, 0.0);
}

// UNIQUAC: the exponent of forms 1 and 2 is limited to +-80, that of form 3 to 76; a form
// outside 1..3 keeps what the cache holds.
TEST(Uniquac, FactorLimitsAndUnknownForm) {
  const double t = 100.0;
  for (const std::int32_t form : {1, 2, 3}) {
    SCOPED_TRACE(form);
    const double low = form == 2 ? 9000.0 : 0.0;  // A/(T B) = 90 with B = 1
    Model m =
        uniquac(form, {{0.0, -9000.0}, {low, 0.0}}, {{1.0, form == 1 ? 5.0 : 1.0}, {1.0, 1.0}},
                {1.4, 2.0}, {1.4, 2.0}, {0.9, 2.1});
    evaluate(m, {0.5, 0.5}, t);
    EXPECT_DOUBLE_EQ(m.cache[2], std::exp(form == 3 ? 76.0 : 80.0));  // tau(1,2)
    if (form == 2) {
      EXPECT_DOUBLE_EQ(m.cache[1], std::exp(-80.0));
    }
    // The slope of forms 1 and 2 keeps the unlimited expression.
    if (form != 3) {
      EXPECT_DOUBLE_EQ(m.cache[6], m.cache[2] * -9000.0 / (t * t));
    }
  }
  Model m = ethanolWater(7);
  m.cache = {1.0, 2.0, 3.0, 4.0, 0.5, 0.5, 0.5, 0.5, 0.0};
  const Result r = evaluate(m, {0.5, 0.5}, kT);
  EXPECT_EQ(m.cache[1], 2.0);
  EXPECT_EQ(m.cache[4], 0.5);
  EXPECT_EQ(r.status, 0);
}

// Cache mode 2 keeps the factors while the temperature repeats (a changed parameter is not
// seen) and refreshes them at a new temperature; mode 1 refreshes on every call.
TEST(ActivityModels, FactorsAreCachedWhileTheTemperatureRepeats) {
  for (Model m : {wilsonTernary(2), uniquacTernary(1, 2)}) {
    SCOPED_TRACE(label(m));
    const Result first = evaluate(m, kMixture, kT);
    EXPECT_EQ(m.ictl[5], 1);
    EXPECT_EQ(m.cache[2 * m.n * m.n], kT);
    m.param[1] += 50.0;
    EXPECT_EQ(evaluate(m, kMixture, kT).lngam, first.lngam);
    evaluate(m, kMixture, kT + 1.0);
    EXPECT_EQ(m.cache[2 * m.n * m.n], kT + 1.0);
    EXPECT_NE(evaluate(m, kMixture, kT).lngam, first.lngam);
    m.ictl[4] = 1;
    m.param[1] -= 50.0;
    EXPECT_EQ(evaluate(m, kMixture, kT).lngam, first.lngam);
  }
}

// The tens digit of the request is refused with status 100 and one line; the hundreds digit
// 0 leaves the composition derivatives alone.
TEST(ActivityModels, RefusedRequestAndLevelTwo) {
  testing_support::TempDir dir;
  const std::string report = dir.file("report.txt").string();
  ASSERT_EQ(platform::openSequential(33, report, platform::FileStatus::Unknown,
                                     platform::FileAccess::Write),
            platform::IoResult::Ok);
  services::IOUNIT.report = 33;
  Model w = wilsonTernary(), u = uniquacTernary(1);
  EXPECT_EQ(evaluate(w, kMixture, kT, 11).status, equilibrium::kRefusedStatus);
  EXPECT_EQ(evaluate(u, kMixture, kT, 111).status, equilibrium::kRefusedStatus);
  services::IOUNIT.report = -1;
  platform::closeUnit(33, true);
  EXPECT_EQ(testing_support::readFile(report),
            " VTWILS : KTDERV =           1 OPTION NOT AVAILABLE\n"
            " VTUNIQ : KTDERV =           1 OPTION NOT AVAILABLE\n");
  for (Model* m : {&w, &u}) {
    const Result r = evaluate(*m, kMixture, kT, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.dlngdx, std::vector<double>(9, -99.0));
  }
}

TEST(ActivityModels, ShortCacheStops) {
  Model m = wilsonTernary();
  m.cache.resize(10);
  file_tests::expectAbort([&] { evaluate(m, kMixture, kT); }, "ACTIVITY ARRAY TOO SHORT",
                          {"ARRAY 18", "SIZE 10", "NEEDED 19"});
}

// ---------------------------------------------------------------------------------------
// ACCALC
// ---------------------------------------------------------------------------------------

// ACCALC reaches each model by its code: ln(f/x) = ln Psat + ln gamma of the model and
// the model's excess terms in PMCTL2; warm calls allocate nothing.
TEST(ActivityModels, AccalcReachesBothByCode) {
  using namespace fugacity_test;
  // Antoine constants (log10 P/bar, T in K) of methane, propane and n-pentane as listed in
  // the NIST Chemistry WebBook (unconfirmed); inputs: the check is the formula below.
  constexpr double kA[3][3] = {
      {3.9895, 443.028, -0.49}, {3.92828, 803.997, -26.11}, {3.9892, 1070.617, -40.454}};
  startFugacityRun();
  problem::COHDR(problem::cohdr::kLiquidComponents) = 3;
  std::vector<correlation_testing::Record> records;
  for (std::int32_t i = 0; i < 3; ++i) {
    records.push_back(correlation_testing::antoineRecord(i + 1, kA[i][0], kA[i][1], kA[i][2]));
  }
  correlation_testing::installSet(1001, 1, records);
  equilibrium::resetVapourPressureCache();
  problem::THCTL.currentSet = 1;
  const std::int32_t header = storage::ICMGTI(24, 1);
  for (std::int32_t k = 1; k <= 24; ++k) storage::CORSTO[header + k] = 0;
  methods::MSPTRS.integerSectors(1) = header;

  for (Model m : {wilsonTernary(), uniquacTernary(2)}) {
    SCOPED_TRACE(label(m));
    Model direct = m;
    const Result expect = evaluate(direct, kMixture, kT);
    std::vector<double> flnx(3), dflnx(3), lngam(3), dlngdt(3), diagonal(3), dlngdx(9);
    std::vector<double> lnpoy(3), dlnpoy(3), vliq(3), dvliq(3), lnphis(3), dlnphs(3);
    std::vector<std::int32_t> iaux1(1), iaux2(1);
    const methods::MethodEntry entry{m.code, 0, 1, services::NODISK, 0};
    std::int32_t istat = 77;
    equilibrium::ACCALC(kT, 500.0, kMixture, m.param, m.ictl, {}, 3, 6, 1, 0, 6, 1, 1, entry, 101,
                        m.work, iaux1, m.cache, iaux2, flnx, dflnx, lngam, dlngdt, diagonal, dlngdx,
                        lnpoy, dlnpoy, vliq, dvliq, lnphis, dlnphs, istat);
    // Warm calls at new temperatures allocate nothing.
    const std::size_t before = testing_support::allocationCount();
    for (const double t : {kT + 1.0, kT}) {
      equilibrium::ACCALC(t, 500.0, kMixture, m.param, m.ictl, {}, 3, 6, 1, 0, 6, 1, 1, entry, 101,
                          m.work, iaux1, m.cache, iaux2, flnx, dflnx, lngam, dlngdt, diagonal,
                          dlngdx, lnpoy, dlnpoy, vliq, dvliq, lnphis, dlnphs, istat);
    }
    EXPECT_EQ(testing_support::allocationCount(), before);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(lngam, expect.lngam);
    EXPECT_EQ(dlngdx, expect.dlngdx);
    EXPECT_EQ(methods::PMCTL2.excessGibbs, expect.gert);
    EXPECT_EQ(methods::PMCTL2.excessEnthalpy, expect.hert2);
    // The records hold the constants in single precision.
    for (std::size_t i = 0; i < 3; ++i) {
      const double psat =
          100.0 * std::pow(10.0, kA[i][0] - kA[i][1] / (kT + kA[i][2]));  // bar to kPa
      EXPECT_NEAR(flnx[i], std::log(psat) + expect.lngam[i], 1e-6);
      EXPECT_NEAR(dflnx[i] - expect.dlngdt[i],
                  std::log(10.0) * kA[i][1] / ((kT + kA[i][2]) * (kT + kA[i][2])), 1e-8);
    }
  }
}

}  // namespace
