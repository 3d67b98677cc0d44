// The flash on method sets whose methods read a parameter block of another kind: for every method
// code whose block the fixture builder writes, a set with that method over each block kind the
// builder writes, at every component count from 1 to 60 and at 200. Over a block of another family
// the set is refused (VFLASH -101, every output 0.0); over a block whose words are its own block's
// it answers bit for bit as over its own. A length check alone took a cubic block for the BWR
// equation's from 17 components on, a corresponding-states block for COSTALD's at 57 and any long
// block for a virial method's, the columns' ranges the virial block (its critical volumes as ZRA,
// its acentric factors as Vc) for the Rackett method's, and the flash answered status 0 from
// another method's words. A refused set leaves nothing that changes the next answer of another set:
// each set's own answer is the same before and after every refusal.
//
// The components: propane, n-butane and n-pentane dealt in turn, each copy a component of its
// own (the kind checks read each component's constants).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {
namespace foreign_method_blocks {

constexpr std::int32_t kFlashFailed = -101;
const char* const kBase[] = {"PROPANE", "N-BUTANE", "N-PENTANE"};
constexpr std::array<double, 3> kFeed = {0.2, 0.5, 0.3};
constexpr double kT = 330.0, kP = 550.0;  // K, kPa

// Inputs of the test, not property data, per base component: Antoine constants B of
// log10(P/bar) = 4 - B/(T - 20), ideal-gas and liquid enthalpy polynomials, heats of
// vaporisation, liquid densities, vapour entropies.
constexpr std::array<double, 3> kAntoineB = {800.0, 950.0, 1100.0};
const std::vector<std::vector<double>> kLiquidH = {
    {-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}};
const std::vector<std::vector<double>> kVaporisation = {{15000.0}, {20000.0}, {25000.0}};
const std::vector<std::vector<double>> kDensities = {{11.0}, {10.0}, {8.7}};
const std::vector<std::vector<double>> kVapourEntropies = {{170.0}, {190.0}, {210.0}};

using Builder = fixtures::MethodBlockBuilder;
using Components = std::vector<fixtures::ComponentSpec>;

// The families of blocks: a method reads the blocks of its own family.
enum class Family { Cubic, Bwr, States, Costald, Rackett, RackettVolumes, Virial, Hoc, Dimer };

struct BlockKind {
  std::int32_t code;  // the method whose block it is
  Family family;
};

const BlockKind kKinds[] = {
    {101, Family::Cubic},   {102, Family::Cubic},
    {111, Family::Cubic},   {124, Family::Cubic},
    {110, Family::Bwr},     {203, Family::States},
    {204, Family::States},  {211, Family::States},
    {212, Family::States},  {213, Family::States},
    {214, Family::States},  {303, Family::Costald},
    {305, Family::Rackett}, {302, Family::RackettVolumes},
    {210, Family::Virial},  {115, Family::Hoc},
    {123, Family::Dimer},
};

// Slots (1-based) and codes of the sets.
constexpr std::size_t kKValueSlot = 1, kLiquidDensitySlot = 8, kVapourDensitySlot = 9,
                      kVapourFugacitySlot = 17;
constexpr std::int32_t kWilson = 404, kWilsonActivityOption = 104;

// Wilson's block with every pair ideal (A = 0) and volumes of 0.1 m3/kmol.
fixtures::MethodBlock idealWilson(const Components& c) {
  fixtures::MethodBlock b;
  const std::size_t n = c.size();
  b.reals.assign(n * n, 0.0);
  b.reals.resize(n * n + n, 0.1);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * n * n + 1, 0.0);
  return b;
}

// A method code in a place of a set, and the set that holds it over the block BLOCK.
struct Placement {
  const char* name;
  std::int32_t code;
  Family family;
  std::function<fixtures::MethodSetSpec(const std::string&, const Builder&)> set;
};

// The whole equation set of CODE, every slot over BLOCK.
Placement equationSet(const char* name, std::int32_t code, Family family) {
  return {name, code, family, [code](const std::string& n, const Builder& block) {
            fixtures::MethodSetSpec s = fixtures::equationOfStateSet(n, code);
            s.parameterBlocks.at(0) = block;
            return s;
          }};
}

// The Peng-Robinson set with method CODE in SLOT over BLOCK.
Placement slotOfEquationSet(const char* name, std::size_t slot, std::int32_t code, Family family) {
  return {name, code, family, [slot, code](const std::string& n, const Builder& block) {
            fixtures::MethodSetSpec s = fixtures::equationOfStateSet(n, 102);
            s.codes[slot - 1] = code;
            s.parameterBlocks.push_back(block);
            s.slotBlock[slot - 1] = static_cast<std::int32_t>(s.parameterBlocks.size());
            return s;
          }};
}

// Wilson's K-values with the vapour method CODE over BLOCK.
Placement vapourOfActivitySet(const char* name, std::int32_t code, Family family) {
  return {name, code, family, [code](const std::string& n, const Builder& block) {
            fixtures::MethodSetSpec s = fixtures::equationOfStateSet(n, 102);
            s.codes[kKValueSlot - 1] = kWilson;
            s.options[kKValueSlot - 1] = kWilsonActivityOption;
            s.parameterBlocks.push_back(idealWilson);
            s.slotBlock[kKValueSlot - 1] = static_cast<std::int32_t>(s.parameterBlocks.size());
            s.codes[kVapourFugacitySlot - 1] = code;
            s.parameterBlocks.push_back(block);
            s.slotBlock[kVapourFugacitySlot - 1] =
                static_cast<std::int32_t>(s.parameterBlocks.size());
            return s;
          }};
}

const std::vector<Placement>& placements() {
  static const std::vector<Placement> p = {
      equationSet("Peng-Robinson equation", 102, Family::Cubic),
      equationSet("BWR equation", 110, Family::Bwr),
      equationSet("corresponding-states equation", 204, Family::States),
      slotOfEquationSet("liquid density BWR", kLiquidDensitySlot, 110, Family::Bwr),
      slotOfEquationSet("liquid density corresponding states", kLiquidDensitySlot, 211,
                        Family::States),
      slotOfEquationSet("liquid density COSTALD", kLiquidDensitySlot, 303, Family::Costald),
      slotOfEquationSet("liquid density Rackett", kLiquidDensitySlot, 305, Family::Rackett),
      slotOfEquationSet("liquid density Rackett volumes", kLiquidDensitySlot, 302,
                        Family::RackettVolumes),
      slotOfEquationSet("vapour density Hayden-O'Connell", kVapourDensitySlot, 115, Family::Hoc),
      slotOfEquationSet("vapour density chemical theory", kVapourDensitySlot, 123, Family::Dimer),
      vapourOfActivitySet("vapour of Wilson virial", 210, Family::Virial),
      vapourOfActivitySet("vapour of Wilson Hayden-O'Connell", 115, Family::Hoc),
      vapourOfActivitySet("vapour of Wilson chemical theory", 123, Family::Dimer),
  };
  return p;
}

// What a set over a kind's block must do: answer as over its own block where the block's
// words are its own block's; be refused where the block is of another family. A block of
// the family with other words (another cubic code's, 204's columns under 211) is the data
// of a set of that family, whose answer is not this test's.
enum class Expect { Own, AsOwn, Refused, NotJudged };

struct Case {
  std::size_t placement;
  std::int32_t kind;  // the block's code
  Expect expect;
  std::string stream;
};

Components componentsOf(std::size_t n) {
  Components c;
  for (std::size_t i = 0; i < n; ++i) {
    fixtures::ComponentSpec s = fixtures::publishedComponent(kBase[i % 3]);
    if (n > 3) s.name = s.name.substr(0, 10) + " " + std::to_string(i + 1);
    c.push_back(s);
  }
  return c;
}

std::vector<double> feedOf(std::size_t n) {
  std::array<double, 3> copies{};
  for (std::size_t i = 0; i < n; ++i) copies[i % 3] += 1.0;
  std::vector<double> z;
  for (std::size_t i = 0; i < n; ++i) z.push_back(kFeed[i % 3] / copies[i % 3]);
  double sum = 0.0;
  for (const double v : z) sum += v;
  for (double& v : z) v /= sum;
  return z;
}

std::vector<std::vector<double>> perComponent(const std::vector<std::vector<double>>& base,
                                              std::size_t n) {
  std::vector<std::vector<double>> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(base[i % 3]);
  return out;
}

// The problem of N components with a set, and a stream naming it, for every placement over
// every block kind; CASES gets what each must do.
fixtures::ProblemDescription problemOf(std::size_t n, std::vector<Case>& cases) {
  fixtures::ProblemDescription d;
  d.name = "foreign";
  d.components = componentsOf(n);
  const std::vector<double> z = feedOf(n);
  const Components c = d.components;
  for (std::size_t p = 0; p < placements().size(); ++p) {
    const Placement& place = placements()[p];
    const std::vector<double> own = fixtures::parameterBlockFor(place.code)(c).reals;
    for (const BlockKind& k : kKinds) {
      Expect e = Expect::Refused;
      if (k.code == place.code) {
        e = Expect::Own;
      } else if (k.family == place.family) {
        e = fixtures::parameterBlockFor(k.code)(c).reals == own ? Expect::AsOwn : Expect::NotJudged;
      }
      if (e == Expect::NotJudged) continue;
      const std::string name = "S" + std::to_string(d.methodSets.size() + 1);
      d.methodSets.push_back(place.set(name, fixtures::parameterBlockFor(k.code)));
      fixtures::StreamSpec s = exports_test::feedStream(kT, kP, z);
      s.name = name;
      s.integerWords.push_back(
          {fixtures::kStreamMethodSetWord, static_cast<std::int32_t>(d.methodSets.size())});
      d.streams.push_back(s);
      cases.push_back({p, k.code, e, name});
    }
  }
  std::vector<correlation_testing::Record> pressures;
  std::vector<std::vector<double>> idealGas;
  for (std::size_t i = 0; i < n; ++i) {
    pressures.push_back(correlation_testing::antoineRecord(static_cast<std::int32_t>(i + 1), 4.0,
                                                           kAntoineB[i % 3], -20.0));
    idealGas.push_back({0.0, 60.0 + 20.0 * static_cast<double>(i % 3), 0.02});
  }
  d.correlationSets = {
      correlation_testing::polynomialSetBlock(110, idealGas),
      correlation_testing::setBlock(1001, pressures),
      correlation_testing::polynomialSetBlock(211, perComponent(kLiquidH, n)),
      correlation_testing::polynomialSetBlock(903, perComponent(kVaporisation, n)),
      correlation_testing::polynomialSetBlock(1231, perComponent(kDensities, n)),
      correlation_testing::polynomialSetBlock(216, perComponent(kVapourEntropies, n))};
  return d;
}

std::vector<std::size_t> counts() {
  std::vector<std::size_t> c;
  for (std::size_t n = 1; n <= 60; ++n) c.push_back(n);
  c.push_back(200);
  return c;
}

class ForeignMethodBlocks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ForeignMethodBlocks, RefusedOverAnotherFamilyAnsweredOverItsOwnWords) {
  const std::size_t n = GetParam();
  testing_support::TempDir dir;
  std::vector<Case> cases;
  const fixtures::ProblemDescription d = problemOf(n, cases);
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
  const std::vector<double> z = feedOf(n);
  const auto flash = [&](const std::string& stream) {
    return exports_test::vflash(1, kT, kP, z, stream);
  };
  // Each set over its own block, before any refusal.
  std::vector<exports_test::VflashCall> own(placements().size());
  for (const Case& c : cases) {
    if (c.expect != Expect::Own) continue;
    SCOPED_TRACE(std::string(placements()[c.placement].name) + " over its own block");
    own[c.placement] = flash(c.stream);
    ASSERT_EQ(own[c.placement].ierr, 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(n) + " components, " + placements()[c.placement].name +
                 " over the block of " + std::to_string(c.kind));
    const exports_test::VflashCall a = flash(c.stream);
    if (c.expect == Expect::Refused) {
      EXPECT_EQ(a.ierr, kFlashFailed);
      for (const double v : a.results()) EXPECT_EQ(v, 0.0);
    } else {
      EXPECT_TRUE(exports_test::answeredAlike(a, own[c.placement]));
    }
  }
  // After every refusal each set answers as it did first.
  for (const Case& c : cases) {
    if (c.expect != Expect::Own) continue;
    SCOPED_TRACE(std::string(placements()[c.placement].name) + " again");
    EXPECT_TRUE(exports_test::answeredAlike(flash(c.stream), own[c.placement]));
  }
  PACLOS();
}

std::string countName(const ::testing::TestParamInfo<std::size_t>& param) {
  return std::to_string(param.param) + "Components";
}

INSTANTIATE_TEST_SUITE_P(Counts, ForeignMethodBlocks, ::testing::ValuesIn(counts()), countName);

}  // namespace foreign_method_blocks
}  // namespace
