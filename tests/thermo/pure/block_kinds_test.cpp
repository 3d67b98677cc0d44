// The kind checks of the corresponding-states, Rackett, COSTALD, BWR and cubic blocks: each
// method's own block, built from published constants for 1 to 60 (and 200) components, is
// held; every other kind the fixture builder writes (the cubic equations' blocks, the BWR
// block, the corresponding-states, liquid-volume and vapour-only blocks) is refused wherever
// it is long enough for the method's reads, at every size; and a block of the right layout
// whose constants no fluid has is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "thermo/pure/pure.hpp"

namespace {
namespace block_kinds_cases {

struct Kind {
  const char* name;
  std::function<fixtures::MethodBlock(const std::vector<fixtures::ComponentSpec>&)> build;
};

fixtures::MethodBlock cubic(std::int32_t code, const std::vector<fixtures::ComponentSpec>& c) {
  // Pair coefficients as a real data set has them: small, positive and negative.
  std::vector<double> kij;
  for (std::size_t q = 0; q < c.size() * c.size(); ++q) kij.push_back(0.01 * ((q % 7) - 2.0));
  return fixtures::cubicParameterBlock(code, fixtures::cubicFormOf(code), c, kij);
}

const Kind kForeignKinds[] = {
    {"Soave cubic", [](const auto& c) { return cubic(101, c); }},
    {"Peng-Robinson cubic", [](const auto& c) { return cubic(102, c); }},
    {"shifted cubic", [](const auto& c) { return cubic(124, c); }},
    {"two-pair cubic", [](const auto& c) { return cubic(111, c); }},
    {"BWR",
     [](const auto& c) {
       return fixtures::starlingBlock(c, std::vector<double>(c.size() * c.size(), 0.02));
     }},
    {"BWR without pair coefficients", [](const auto& c) { return fixtures::starlingBlock(c); }},
};

// One word of a sound block set to a value, and whether the kind check still holds the block.
struct Damage {
  const char* what;
  std::size_t word;
  double value;
  bool held;
};

// HELD holds the block SOUND, and each of DAMAGES done to it alone is held as the row says.
void expectDamagesJudged(const std::vector<double>& sound, std::span<const Damage> damages,
                         const std::function<bool(const std::vector<double>&)>& held) {
  EXPECT_TRUE(held(sound));
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<double> b = sound;
    b[d.word] = d.value;
    EXPECT_EQ(held(b), d.held);
  }
}

constexpr std::int32_t kStatesCodes[] = {203, 204, 211, 212, 213, 214};
constexpr std::size_t kMostComponents = 60;

TEST(BlockKinds, CorrespondingStatesBlocksAreTheirOwnKindOnly) {
  std::size_t foreignLongEnough = 0;
  for (std::size_t n = 1; n <= kMostComponents; ++n) {
    const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(n);
    const auto nc = static_cast<std::int32_t>(n);
    for (const std::int32_t code : kStatesCodes) {
      SCOPED_TRACE(std::to_string(n) + " components, code " + std::to_string(code));
      EXPECT_TRUE(pure::correspondingStatesBlockHeld(
          code, nc, fixtures::correspondingStatesBlock(code, c).reals));
      for (const Kind& k : kForeignKinds) {
        SCOPED_TRACE(k.name);
        const std::vector<double> block = k.build(c).reals;
        if (block.size() >= pure::correspondingStatesBlockWords(code, nc)) ++foreignLongEnough;
        EXPECT_FALSE(pure::correspondingStatesBlockHeld(code, nc, block));
      }
      // Another corresponding-states code's block is of the kind (204's columns differ from
      // 4 on, which no check reads): long enough, it is held.
    }
  }
  // Most of the foreign blocks above are long enough: the refusals are the kind check's.
  EXPECT_GT(foreignLongEnough, 1000U);
}

TEST(BlockKinds, CorrespondingStatesConstantsNoFluidHas) {
  const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(3);
  const std::vector<double> sound = fixtures::correspondingStatesBlock(211, c).reals;
  const std::size_t tc = 114, pc = 117, omega = 120;  // the columns' first words (0-based)
  const Damage damages[] = {
      {"simple fluid's gamma 0", 11, 0.0, false},
      {"reference fluid's beta negative", 22, -1.226, false},
      {"a bracket word not a number", 30, std::nan(""), false},
      {"critical temperature 0", tc + 1, 0.0, false},
      {"critical temperature 1 K", tc + 2, 1.0, false},
      {"critical temperature 6000 K", tc, 6000.0, false},
      {"critical pressure 0.05 kPa (a covolume)", pc + 1, 0.05, false},
      {"critical pressure infinite", pc, std::numeric_limits<double>::infinity(), false},
      {"acentric factor 7", omega + 2, 7.0, false},
      {"helium's critical temperature", tc, 5.19, true},
      {"hydrogen's acentric factor", omega, -0.216, true},
      {"a heavy residue's constants", tc + 2, 1400.0, true},
  };
  expectDamagesJudged(sound, damages, [](const std::vector<double>& b) {
    return pure::correspondingStatesBlockHeld(211, 3, b);
  });
  EXPECT_FALSE(pure::correspondingStatesBlockHeld(
      211, 3, std::vector<double>(sound.begin(), sound.end() - 1)));
}

TEST(BlockKinds, RackettAndCostaldColumnsAreTheirOwnKindOnly) {
  struct Method {
    std::int32_t code;
    fixtures::MethodBlock (*build)(const std::vector<fixtures::ComponentSpec>&);
  };
  const Method methods[] = {{302, fixtures::rackettVolumesBlock},
                            {303, fixtures::costaldBlock},
                            {305, fixtures::rackettBlock}};
  for (std::size_t n = 1; n <= kMostComponents; ++n) {
    const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(n);
    const auto nc = static_cast<std::int32_t>(n);
    for (const Method& m : methods) {
      SCOPED_TRACE(std::to_string(n) + " components, code " + std::to_string(m.code));
      EXPECT_TRUE(pure::liquidVolumeBlockHeld(m.code, nc, m.build(c).reals));
      // Components without the method's own parameters (0) are what the method was always
      // handed for them.
      std::vector<fixtures::ComponentSpec> bare = c;
      for (fixtures::ComponentSpec& s : bare) {
        s.rackettCompressibility = s.costaldVolume = s.costaldAcentricFactor = 0.0;
      }
      EXPECT_TRUE(pure::liquidVolumeBlockHeld(m.code, nc, m.build(bare).reals));
      // Words short of a further column (a padded sector) leave every column in its place.
      std::vector<double> padded = m.build(c).reals;
      padded.resize(padded.size() + n - 1, 0.0);
      EXPECT_TRUE(pure::liquidVolumeBlockHeld(m.code, nc, padded));
      for (const Method& other : methods) {
        if (other.code == m.code) continue;
        SCOPED_TRACE("over the block of " + std::to_string(other.code));
        EXPECT_FALSE(pure::liquidVolumeBlockHeld(m.code, nc, other.build(c).reals));
      }
      for (const Kind& k : kForeignKinds) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(pure::liquidVolumeBlockHeld(m.code, nc, k.build(c).reals));
      }
      // The vapour-only blocks. The virial block's first four columns are critical volumes,
      // temperatures, pressures and acentric factors: to the Rackett method ZRA, Tc, Pc and
      // Vc a fluid can have (propane's Vc 0.200 and omega 0.152). Its fifth and sixth
      // columns tell it apart.
      for (const std::int32_t vapour : {115, 123, 210}) {
        SCOPED_TRACE("over the vapour block of " + std::to_string(vapour));
        EXPECT_FALSE(
            pure::liquidVolumeBlockHeld(m.code, nc, fixtures::parameterBlockFor(vapour)(c).reals));
      }
      // At 57 components COSTALD's critical temperatures are the corresponding-states
      // block's own (its columns start at word 115 = 2 x 57 + 1), its volumes that block's
      // bracket rows (0 here) beside omega_SRK values that are the fluids' constants.
      EXPECT_FALSE(pure::liquidVolumeBlockHeld(m.code, nc,
                                               fixtures::correspondingStatesBlock(211, c).reals));
    }
  }
}

// The component counts of the sweeps: every count to 60, and 200.
std::vector<std::size_t> sweepCounts() {
  std::vector<std::size_t> counts;
  for (std::size_t n = 1; n <= kMostComponents; ++n) counts.push_back(n);
  counts.push_back(200);
  return counts;
}

// Every kind of block the fixture builder writes, by its family: a method reads the blocks of
// its own family only (the cubic codes each other's head, the corresponding-states codes each
// other's constants).
enum class Family { Cubic, Bwr, States, LiquidVolume, Vapour };
struct FamilyKind {
  const char* name;
  Family family;
  std::function<fixtures::MethodBlock(const std::vector<fixtures::ComponentSpec>&)> build;
};

std::vector<FamilyKind> everyKind() {
  std::vector<FamilyKind> kinds;
  for (const Kind& k : kForeignKinds) {
    const bool bwr = std::string(k.name).rfind("BWR", 0) == 0;
    kinds.push_back({k.name, bwr ? Family::Bwr : Family::Cubic, k.build});
  }
  kinds.push_back(
      {"associating cubic", Family::Cubic, [](const auto& c) { return cubic(122, c); }});
  for (const std::int32_t code : kStatesCodes) {
    kinds.push_back({"corresponding states", Family::States, [code](const auto& c) {
                       return fixtures::correspondingStatesBlock(code, c);
                     }});
  }
  kinds.push_back({"COSTALD", Family::LiquidVolume, fixtures::costaldBlock});
  kinds.push_back({"Rackett", Family::LiquidVolume, fixtures::rackettBlock});
  kinds.push_back({"Rackett volumes", Family::LiquidVolume, fixtures::rackettVolumesBlock});
  kinds.push_back({"virial", Family::Vapour, fixtures::virialBlock});
  kinds.push_back({"Hayden-O'Connell", Family::Vapour, fixtures::haydenOConnellBlock});
  kinds.push_back({"chemical theory", Family::Vapour, fixtures::chemicalTheoryBlock});
  return kinds;
}

// The BWR block and a cubic block's head: each held over a block of its own family at every
// count and refused over every other. A cubic block is long enough for the BWR reads from 17
// components on, which a check of the length alone let through.
TEST(BlockKinds, BwrAndCubicBlocksAreTheirOwnKindOnly) {
  const std::vector<FamilyKind> kinds = everyKind();
  for (const std::size_t n : sweepCounts()) {
    const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(n);
    const auto nc = static_cast<std::int32_t>(n);
    for (const FamilyKind& k : kinds) {
      SCOPED_TRACE(std::to_string(n) + " components, over the " + k.name + " block");
      const std::vector<double> block = k.build(c).reals;
      EXPECT_EQ(pure::bwrBlockHeld(nc, block), k.family == Family::Bwr);
      EXPECT_EQ(pure::cubicBlockHeadHeld(nc, block), k.family == Family::Cubic);
    }
    if (n >= 17) {
      // The lengths coincide: only the kind tells the blocks apart.
      EXPECT_GE(cubic(102, c).reals.size(), pure::bwrBlockWords(nc));
    }
  }
}

TEST(BlockKinds, BwrParametersNoFluidHas) {
  const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(3);
  const std::vector<double> sound = fixtures::starlingBlock(c).reals;
  // Words (0-based): 3 pair coefficients, then each of the eleven parameters for 3
  // components (B0 at 3, A0 at 6, C0 at 9, ..., b at 18, a at 21, gamma at 33), then the
  // second set from 36.
  const Damage damages[] = {
      {"a pair coefficient not a number", 1, std::nan(""), false},
      {"B0 of the second component 0", 4, 0.0, false},
      {"b of the third component 0", 20, 0.0, false},
      {"a infinite", 21, std::numeric_limits<double>::infinity(), false},
      {"a negative", 22, -2000.0, false},
      {"a/(R b) of 0.5 K (a pair coefficient's size)", 21,
       0.9 * 10.7335 * fixtures::starlingBlock(c).reals[18], false},
      {"a negative pair coefficient", 0, -0.05, true},
      {"C0 negative (the generalized correlation of a quantum gas)", 9, -1.0e6, true},
      {"A0 negative (the generalized correlation of a heavy residue)", 6, -100.0, true},
      {"the second set, which is not read, not a number", 40, std::nan(""), true},
  };
  expectDamagesJudged(sound, damages,
                      [](const std::vector<double>& b) { return pure::bwrBlockHeld(3, b); });
  EXPECT_FALSE(pure::bwrBlockHeld(3, std::vector<double>(sound.begin(), sound.end() - 1)));
}

TEST(BlockKinds, CubicHeadNoEquationHas) {
  const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(3);
  const std::vector<double> sound = cubic(102, c).reals;
  // Words (0-based): u1, u2, sqrt(a_c) 2-4, b 5-7, m 8-16, Tc 17-19.
  const Damage damages[] = {
      {"u2 of no known equation", 1, -1.5, false},
      {"u1 not a number", 0, std::nan(""), false},
      {"sqrt(a_c) of the second component 0", 3, 0.0, false},
      {"covolume negative", 7, -0.02, false},
      {"critical temperature 1 K (a pair coefficient's size)", 18, 1.0, false},
      {"an alpha parameter negative (not judged)", 9, -0.3, true},
  };
  expectDamagesJudged(sound, damages,
                      [](const std::vector<double>& b) { return pure::cubicBlockHeadHeld(3, b); });
  // The three equations the root solver knows.
  for (const auto& [u1, u2] : {std::pair{0.0, 0.0}, std::pair{0.0, -1.0},
                               std::pair{-1.0 + std::sqrt(2.0), -1.0 - std::sqrt(2.0)}}) {
    std::vector<double> b = sound;
    b[0] = u1;
    b[1] = u2;
    EXPECT_TRUE(pure::cubicBlockHeadHeld(3, b));
  }
  EXPECT_FALSE(pure::cubicBlockHeadHeld(3, std::vector<double>(sound.begin(), sound.begin() + 19)));
}

TEST(BlockKinds, CostaldComponentWithoutItsVolume) {
  const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(3);
  std::vector<fixtures::ComponentSpec> partial = c;
  // Without V* and omega_SRK: what the method was always handed for a component lacking them.
  partial[1].costaldVolume = partial[1].costaldAcentricFactor = 0.0;
  EXPECT_TRUE(pure::liquidVolumeBlockHeld(303, 3, fixtures::costaldBlock(partial).reals));
  // An omega_SRK beside no V*: another block's words.
  partial[1].costaldAcentricFactor = 0.2;
  EXPECT_FALSE(pure::liquidVolumeBlockHeld(303, 3, fixtures::costaldBlock(partial).reals));
  // A V* without omega_SRK (a simple fluid's 0): held.
  partial[1].costaldVolume = 0.1;
  partial[1].costaldAcentricFactor = 0.0;
  EXPECT_TRUE(pure::liquidVolumeBlockHeld(303, 3, fixtures::costaldBlock(partial).reals));
}

}  // namespace block_kinds_cases
}  // namespace
