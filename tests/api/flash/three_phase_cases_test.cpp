// Published and mapped three-phase cases through VFLASH on every route that checks its answers:
// the Gibbs flash where the three-phase flash answers, the Soave-Redlich-Kwong acid gas of
// Huron, Dufour and Vidal, and nitrogen / ethane / carbon dioxide near 120 K, each answer judged
// by the tests' own long-double equation (the fixture of published_cases.hpp).
#include "published_cases.hpp"
#include "support/fluid_systems.hpp"

namespace {

using namespace published_cases;

// The feed (methane, carbon dioxide, hydrogen sulphide) of the three-phase measurements of
// Huron, Dufour and Vidal, and the acid gas with the Soave equation at STATES.
const std::vector<double> kHuronFeed{0.4989, 0.0988, 0.4023};
System soaveAcidGas(std::vector<State> states) {
  return systemOf(fluid_systems::huronAcidGas(), std::move(states),
                  pr_reference::Form::SoaveRedlichKwong);
}

// Nitrogen / ethane / carbon dioxide (k 0.08 N2-C2, 0.13 C2-CO2, the sizes of the cold nitrogen
// case above) with the equation FORM, no states yet.
System nitrogenEthaneCarbonDioxide(pr_reference::Form form) {
  const bool soave = form == pr_reference::Form::SoaveRedlichKwong;
  return {soave ? "SRK N2/C2H6/CO2" : "PR N2/C2H6/CO2",
          {"NITROGEN", "ETHANE", "CARBON DIOXIDE"},
          {0.08, 0.0, 0.13},
          {},
          form};
}

// The routes that check their answers besides the Gibbs flash of a set with a liquid-liquid
// method, with and without one.
const std::vector<Route> kSoaveCheckedRoutes{
    {"three-phase (41 = 2)", 2, 0, true, true, true},
    {"41 = -1", -1, 0, true, true, true},
    {"compare mode (41 = 3)", 3, 0, true, true, false},
    {"positive flash (41 = 1000)", 1000, 0, true, true, false},
    {"substitution and Newton (41 = 2)", 2, 0, false, true, false},
    {"41 = -1, no liquid-liquid method", -1, 0, false, true, false},
    {"compare mode, no liquid-liquid method (41 = 3)", 3, 0, false, true, false},
    {"positive flash, no liquid-liquid method (41 = 1000)", 1000, 0, false, true, false},
    {"Gibbs, no liquid-liquid method (45 = 1)", 0, 1, false, true, true},
};

// States where the Gibbs flash (switch 45, a set with a liquid-liquid method) failed (-101) and
// the three-phase flash (switch 41 = 2) answers (all but the wet gas with 0.2 % water at
// 18,865.1 kPa, which it fails): a vapour and two liquids, or two liquids, on
// systems of the multiphase-flash literature (water with light hydrocarbons, carbon dioxide or
// hydrogen sulphide; carbon dioxide with methane and n-hexadecane; the sour gas and the wet gas
// with water), each state inside its three-phase (or two-liquid) region of the test's own
// equation. Its split of the feed into vapour and liquid was refuted, and the three phases from
// the refuted phase split in two either stalled (the Newton steps on the phase amounts stop at
// a gradient of 1e-9 beside a water-rich phase), found that phase stable, or lost the vapour of
// a state whose stable split is two liquids. Each must now be answered with the test's own
// equilibrium: no phase lacking, converged, balanced, its phase amounts and compositions within
// 1e-5 of the test's.
// The Soave-Redlich-Kwong rows, judged on the same equation, are published-case checks (they
// pass on the code that added them): the acid gas's feed of Huron, Dufour and Vidal (Fluid
// Phase Equilib. 1 (1977) 247, whose correlation is the Soave equation), with the pair
// coefficients of the acid-gas case above, in its vapour-liquid-liquid region (205 K and
// 5140 kPa, 208.5 K and 5510 kPa: 14 % and 32 % vapour beside two liquids); and the methane /
// hydrogen sulphide example of M. L. Michelsen (Fluid Phase Equilib. 9 (1982) 1; k 0.083) at
// 190 K and 40.53 bar, two liquids. They go through every route that checks its answers: the
// three-phase flash (41 = 2) and 41 = -1 must answer them; any answer of the compare mode and
// the positive flash is judged; a set without a liquid-liquid method must refuse the feeds
// whose stable state holds two liquids on every checked route (-110).
TEST_F(PublishedCases, GibbsFlashAnswersWhereTheThreePhaseFlashDoes) {
  const Route& gibbs = kRoutes[6];
  ASSERT_EQ(gibbs.switch45, 1);
  ASSERT_TRUE(gibbs.liquidLiquid);
  const auto solved = [](double t, double p, std::vector<double> z) {
    return State{t, p, std::move(z), false, false, true};
  };
  const std::vector<double> gas{0.03357, 0.02819, 0.7585,  0.07934, 0.02636,
                                0.01079, 0.01983, 0.02022, 0.02316};
  // The gas's hydrocarbons in their own ratios beside WATER, normalised (the gas's fractions
  // sum to 0.99996).
  const auto withWater = [&gas](double water) {
    double dry = 0.0;
    for (std::size_t i = 0; i + 1 < gas.size(); ++i) dry += gas[i];
    std::vector<double> z = gas;
    for (std::size_t i = 0; i + 1 < z.size(); ++i) z[i] *= (1.0 - water) / dry;
    z.back() = water;
    return z;
  };
  const std::vector<System> systems{
      {"H2O/C3H8/nC6",
       {"WATER", "PROPANE", "N-HEXANE"},
       {0.5, 0.5, 0.0},
       {solved(320.0, 1000.0, {0.2, 0.4, 0.4})}},
      systemOf(fluid_systems::methanePropaneWater(),
               {solved(300.0, 2000.0, {0.2, 0.4, 0.4}), solved(300.0, 4000.0, {0.4, 0.4, 0.2}),
                solved(320.0, 4000.0, {0.2, 0.4, 0.4})}),
      {"CO2/C3H8/H2O",
       {"CARBON DIOXIDE", "PROPANE", "WATER"},
       {0.12, 0.2, 0.5},
       {solved(280.0, 2000.0, {0.2, 0.4, 0.4}), solved(300.0, 4000.0, {0.4, 0.2, 0.4})}},
      {"CO2/CH4/nC16",
       {"CARBON DIOXIDE", "METHANE", "N-HEXADECANE"},
       {0.12, 0.1, 0.05},
       {solved(280.0, 5000.0, {0.9, 0.05, 0.05}), solved(294.3, 8000.0, {0.8, 0.1, 0.1})}},
      systemOf(fluid_systems::sourGas(), {solved(280.0, 4000.0, {0.4, 0.05, 0.05, 0.05, 0.3, 0.15}),
                                          solved(280.0, 6000.0, {0.2, 0.05, 0.05, 0.1, 0.4, 0.2})}),
      systemOf(fluid_systems::wetGasWaterPairsHalf(),
               {solved(262.677, 18865.1, withWater(0.002)),
                solved(250.0, 15000.0, withWater(0.02316)), solved(300.0, 8000.0, withWater(0.1))}),
      soaveAcidGas({State{205.0, 5140.0, kHuronFeed, false, true, true},
                    State{208.5, 5510.0, kHuronFeed, false, true, true}}),
      systemOf(fluid_systems::methaneHydrogenSulphide(),
               {State{190.0, 4053.0, {0.5, 0.5}, false, true, true}},
               pr_reference::Form::SoaveRedlichKwong),
  };
  for (const System& s : systems) {
    open(s, gibbs);
    for (const State& st : s.states) EXPECT_EQ(judge(s, gibbs, st), Verdict::Trusted);
  }
  for (const System& s : systems) {
    if (s.form != pr_reference::Form::SoaveRedlichKwong) continue;
    for (const Route& r : kSoaveCheckedRoutes) {
      open(s, r);
      for (const State& st : s.states) {
        const Verdict v = judge(s, r, st);
        EXPECT_NE(v, Verdict::Untrusted);
        if (r.tight && r.liquidLiquid) {
          EXPECT_EQ(v, Verdict::Trusted);
        }
      }
    }
  }
}

// The Soave-Redlich-Kwong acid gas above where its stable state holds two liquids: a vapour
// and two liquids at the published 205 K and 5140 kPa and 208.5 K and 5510 kPa, two liquids
// at 201-211 K and 5400-6000 kPa. Every checked route of a set with a liquid-liquid method
// answers each state with an equilibrium the judge accepts, and every checked route of a set
// without one refuses it as a second liquid the set cannot represent (-110; the judge
// confirms the feed splits). The compare mode and the positive flash failed (-101) both
// vapour-liquid-liquid states, and without a liquid-liquid method the substitution and Newton
// flashes (41 = 2), 41 = -1, the compare mode and the positive flash failed the state at
// 205 K and 5140 kPa (-101), until the router's settle tried a refuted split as three phases
// from every start of the Gibbs flash. Without a liquid-liquid method 41 = 2, -1 and 3 still
// failed (-101) the two liquids at 201-211 K, and the positive flash those at 206 and 208 K,
// where the Gibbs flash said -110: their flashes failed outright (the
// substitution flash's single liquid refuted, the default flash after it failing), and a failed
// route gave no reason; now the feed of a failed checked route is refuted and settled as an
// answer would be, only to tell a second liquid.
TEST_F(PublishedCases, SoaveAcidGasSecondLiquidAlikeOnEveryCheckedRoute) {
  const auto twoLiquids = [](double t, double p) {
    return State{t, p, kHuronFeed, false, true, false};
  };
  const System acid = soaveAcidGas({twoLiquids(205.0, 5140.0), twoLiquids(208.5, 5510.0),
                                    twoLiquids(201.0, 5400.0), twoLiquids(206.0, 5800.0),
                                    twoLiquids(208.0, 6000.0), twoLiquids(211.0, 6000.0)});
  std::vector<Route> routes = kSoaveCheckedRoutes;
  routes.push_back(kRoutes[6]);
  for (const Route& r : routes) {
    open(acid, r);
    for (const State& st : acid.states) {
      EXPECT_EQ(judge(acid, r, st), r.liquidLiquid ? Verdict::Trusted : Verdict::Failed)
          << r.name << ", " << st.t << " K, " << st.p << " kPa";
    }
  }
}

// States where a checked route refused what another checked route of the same set answers as
// an equilibrium the judge accepts: each row answers what the other routes answer (judged),
// and none refuses (14 refused when the table was written, with the acid gas's rows of the
// test above). On nitrogen / ethane / carbon dioxide near 120 K the three-phase flash and the
// routes on it failed vapour + two liquids that the Gibbs flash answers (41 = 2 at 120 K and
// 3000 kPa), and the Gibbs flash one that the three-phase flash answers (Peng-Robinson,
// 125 K); every checked route now answers them (NitrogenEthaneCarbonDioxideThreePhasesOnEvery-
// CheckedRoute). A row that comes to refuse again raises the count only with its reason.
TEST_F(PublishedCases, SoaveRefusalsWhereAnotherCheckedRouteAnswersArePinned) {
  constexpr int kSoaveRefusalsPinned = 0;
  const Route gibbs = kRoutes[6];
  struct Row {
    const System* s;
    State st;
    Route r;
    std::int32_t status;
  };
  std::vector<Row> rows;
  // Nitrogen / ethane / carbon dioxide (the system of the next test): the three-phase flash
  // (41 = 2; 41 = 3, 1000 and -1 with it) fails vapour + two liquids that the Gibbs flash
  // answers, and the Gibbs flash one that the three-phase flash answers (Peng-Robinson).
  const System nitrogen = nitrogenEthaneCarbonDioxide(pr_reference::Form::SoaveRedlichKwong);
  const System nitrogenPr = nitrogenEthaneCarbonDioxide(pr_reference::Form::PengRobinson);
  const Route threePhase = kSoaveCheckedRoutes[0];
  rows.push_back({&nitrogen, {105.0, 1500.0, {0.3, 0.6, 0.1}}, threePhase, 0});
  rows.push_back({&nitrogen, {120.0, 3000.0, {0.2, 0.7, 0.1}}, threePhase, 0});
  rows.push_back({&nitrogenPr, {120.0, 4000.0, {0.3, 0.6, 0.1}}, threePhase, 0});
  rows.push_back({&nitrogenPr, {125.0, 3000.0, {0.4, 0.4, 0.2}}, gibbs, 0});
  int refused = 0;
  for (const Row& row : rows) {
    System s = *row.s;
    s.states = {row.st};
    open(s, row.r);
    const Answer a = vflash(row.st);
    const std::string where = std::string(s.name) + ", " + std::string(row.r.name) + ", " +
                              std::to_string(row.st.t) + " K, " + std::to_string(row.st.p) +
                              " kPa";
    if (a.ierr == row.status) {
      if (a.ierr == 0) {
        EXPECT_EQ(judge(s, row.r, row.st), Verdict::Trusted) << where;
      }
      continue;
    }
    EXPECT_EQ(a.ierr, -101) << where << ": neither the other routes' answer nor a refusal";
    ++refused;
  }
  EXPECT_LE(refused, kSoaveRefusalsPinned);
}

// The acid gas above at 213 K and 4500 kPa: a vapour (45 %) and one liquid, which every checked
// route answers. The Gibbs flash (45), in either set, refused it (-101): the test's first split
// (0.2 % vapour) was refuted by a trial on its tie line, the split converged again from it is the
// equilibrium, and a fault met checking that split discarded the whole test. Both sets must
// answer with the three-phase flash's split (itself judged), every answer trusted by the judge.
TEST_F(PublishedCases, GibbsFlashAnswersTheAcidGasVapourAndLiquid) {
  const State st{213.0, 4500.0, kHuronFeed};
  const System acid = soaveAcidGas({st});
  const Route threePhase = kSoaveCheckedRoutes[0];
  open(acid, threePhase);
  const Answer reference = vflash(st);
  ASSERT_EQ(reference.ierr, 0);
  ASSERT_EQ(judge(acid, threePhase, st), Verdict::Trusted);
  for (const Route& r : {kRoutes[6], kRoutes[7]}) {
    SCOPED_TRACE(r.name);
    open(acid, r);
    const Answer a = vflash(st);
    ASSERT_EQ(a.ierr, 0);
    EXPECT_NEAR(a.fv, reference.fv, 1e-5);
    for (std::size_t i = 0; i < st.z.size(); ++i) {
      EXPECT_NEAR(a.y[i], reference.y[i], 1e-5);
      EXPECT_NEAR(a.x[i], reference.x[i], 1e-5);
    }
    EXPECT_EQ(judge(acid, r, st), Verdict::Trusted);
  }
}

// Nitrogen / ethane / carbon dioxide at 120 K and 3000 kPa (k 0.08 N2-C2, 0.13 C2-CO2, the
// sizes of the cold nitrogen case above), from a Soave state map near the mixture's region of
// two liquids: a nitrogen-rich fluid (compressibility factor 0.16) beside an ethane-rich and a
// carbon-dioxide-rich liquid. The three-phase flash, the compare mode, the positive flash and
// 41 = -1 report it with the nitrogen-rich fluid in the vapour's words; the Gibbs flash failed
// (-101) in either equation, Soave or Peng-Robinson, and in a set without a liquid-liquid
// method (where the others refuse the second liquid, -110): it found the three phases and the
// check let them stand, but none of them identified as vapour-like, and it took that for three
// liquids. Now the lightest phase is the vapour, as the three-phase flash has it.
TEST_F(PublishedCases, GibbsFlashAnswersThreePhasesOfWhichNoneIsVapourLike) {
  System soave = nitrogenEthaneCarbonDioxide(pr_reference::Form::SoaveRedlichKwong);
  for (const std::vector<double>& z :
       std::vector<std::vector<double>>{{0.3, 0.6, 0.1}, {0.4, 0.4, 0.2}}) {
    soave.states.push_back({120.0, 3000.0, z, false, true, true});
  }
  System peng = soave;
  peng.name = "PR N2/C2H6/CO2";
  peng.form = pr_reference::Form::PengRobinson;
  for (const System* s : {&soave, &peng}) {
    for (const Route& r : {kRoutes[6], kRoutes[7]}) {
      open(*s, r);
      for (const State& st : s->states) {
        const Verdict v = judge(*s, r, st);
        EXPECT_EQ(v, r.liquidLiquid ? Verdict::Trusted : Verdict::Failed);
        if (r.liquidLiquid) {
          EXPECT_EQ(words_, "VLW") << "vapour and two liquids";
        }
      }
    }
  }
}

// Nitrogen / ethane / carbon dioxide (the set-up of the test above) across its region of a
// nitrogen-rich fluid beside an ethane-rich and a carbon-dioxide-rich liquid, from state maps of
// both equations at 100 to 125 K and 1000 to 5000 kPa. Each state must be answered on every
// checked route of the set with the liquid-liquid method, judged, with the lightest phase in
// the vapour's words and the other two as the liquids. On the code before, each row failed on
// a route:
//   - the three-phase flash (41 = 2, and 41 = -1, 3 and 1000 with it) refused (-101) the
//     first six, which the Gibbs flash answers: its least-squares split dropped the
//     nitrogen-rich phase it was reseeded with, and the router's check of the default flash's
//     fallback (two liquids, or two liquids beside a vapour of nearly pure nitrogen) split the
//     feed again only from the nitrogen-rich trial that refuted it, where the stability test
//     finds the feed stable. The check now solves the three phases from the refuted answer's
//     own, as the Gibbs flash solves its refuted split;
//   - the Gibbs flash (45 = 1) refused (-101) the Peng-Robinson state at 125 K and 3000 kPa:
//     its three phases settled on a nitrogen-rich liquid (0.971 nitrogen) where the
//     equilibrium holds a vapour (0.9976), which the check refuted; the three phases are now
//     solved again from the check's trial;
//   - at 110 K and 2000 kPa, z 0.4 0.5 0.1 (Peng-Robinson), none of the three phases is
//     vapour-like, and the routes on the three-phase flash put the nitrogen-rich liquid, the
//     densest of the three, in the vapour's words with status 0 (the Gibbs flash the lightest).
TEST_F(PublishedCases, NitrogenEthaneCarbonDioxideThreePhasesOnEveryCheckedRoute) {
  System soave = nitrogenEthaneCarbonDioxide(pr_reference::Form::SoaveRedlichKwong);
  System peng = nitrogenEthaneCarbonDioxide(pr_reference::Form::PengRobinson);
  const auto solved = [](double t, double p, std::vector<double> z) {
    return State{t, p, std::move(z), false, false, true};
  };
  soave.states = {solved(120.0, 3000.0, {0.2, 0.7, 0.1}), solved(105.0, 2000.0, {0.2, 0.4, 0.4}),
                  solved(110.0, 4000.0, {0.2, 0.4, 0.4}), solved(120.0, 5000.0, {0.2, 0.6, 0.2})};
  peng.states = {solved(110.0, 2000.0, {0.2, 0.7, 0.1}), solved(115.0, 2000.0, {0.2, 0.7, 0.1}),
                 solved(125.0, 3000.0, {0.4, 0.4, 0.2}), solved(110.0, 2000.0, {0.4, 0.5, 0.1})};
  const std::vector<Route> routes{kSoaveCheckedRoutes[0], kSoaveCheckedRoutes[1],
                                  kSoaveCheckedRoutes[2], kSoaveCheckedRoutes[3], kRoutes[6]};
  for (const System* s : {&soave, &peng}) {
    for (const Route& r : routes) {
      ASSERT_TRUE(r.liquidLiquid && r.checked);
      // Judged as the tight routes are: every state answered.
      const Route held{r.name, r.switch41, r.switch45, true, true, true};
      open(*s, held);
      for (const State& st : s->states) {
        EXPECT_EQ(judge(*s, held, st), Verdict::Trusted);
        EXPECT_EQ(words_, "VLW") << s->name << ", " << r.name << ", " << st.t << " K, " << st.p
                                 << " kPa: a vapour and two liquids";
      }
    }
  }
}

}  // namespace

namespace {

using namespace published_cases;

// Carbon dioxide for storage with 3000 ppm of water (Soave; k 0.19 of carbon dioxide with
// water, 0.04 of hydrogen sulphide with water, 0.5 of nitrogen and methane with water; -0.02 of
// carbon dioxide with nitrogen, 0.1 with methane and with hydrogen sulphide) at 300 K, just
// above the dense fluid's saturation: the fluid beside its water. The three-phase flash (41 = 2
// and -1) answered a vapour and a liquid within 0.015 of one another in every mole fraction
// beside the water under status 0: a stationary point of equal fugacities whose pair lies 5e-6
// to 1.1e-5 (G/RT per mole of the pair) above the two as one phase. The trials of the check,
// and the judge's, stop near the answer's phases, and the judge's least distance there
// (-5.8e-5) is within what it allows a loosely converged answer. Every checked route answers
// the test equation's two phases.
TEST_F(PublishedCases, DenseCarbonDioxideIsOneFluidBesideItsWater) {
  System s =
      systemOf(fluid_systems::storageCarbonDioxide(), {}, pr_reference::Form::SoaveRedlichKwong);
  const std::vector<double> z{0.95712, 0.01994, 0.014955, 0.004985, 0.003};
  s.states = {State{300.0, 7225.0, z, false, false, true},
              State{300.0, 7229.93523, z, false, false, true}};
  const std::vector<Route> routes{kSoaveCheckedRoutes[0], kSoaveCheckedRoutes[1],
                                  kSoaveCheckedRoutes[2], kSoaveCheckedRoutes[3], kRoutes[6]};
  for (const Route& r : routes) {
    const Route held{r.name, r.switch41, r.switch45, true, true, true};
    open(s, held);
    for (const State& st : s.states) {
      const pr_reference::Phases truth =
          pr_reference::equilibrium(s.eos(components_, st.t, st.p), {st.z.begin(), st.z.end()});
      ASSERT_EQ(truth.beta.size(), 2U) << "the test's equilibrium: the fluid and its water";
      EXPECT_EQ(judge(s, held, st), Verdict::Trusted);
      EXPECT_EQ(words_.size(), truth.beta.size()) << r.name << ", " << st.p << " kPa: " << words_;
    }
  }
}

}  // namespace
