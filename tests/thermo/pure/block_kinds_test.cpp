// The kind checks of the corresponding-states, Rackett and COSTALD blocks: each method's own
// block, built from published constants for 1 to 60 components, is held; every other kind the
// fixture builder writes (the cubic equations' blocks, the BWR block, the other liquid-volume
// blocks) is refused wherever it is long enough for the method's reads, at every size (but
// one, below); and a block of the right layout whose constants no fluid has is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "thermo/pure/pure.hpp"

namespace {
namespace block_kinds_cases {

const char* const kNames[] = {"METHANE",          "ETHANE",     "PROPANE",   "N-BUTANE",
                              "N-PENTANE",        "N-HEXANE",   "N-HEPTANE", "N-OCTANE",
                              "N-NONANE",         "N-DECANE",   "NITROGEN",  "CARBON DIOXIDE",
                              "HYDROGEN SULFIDE", "ISOPENTANE", "WATER"};

// N components, the published ones in turn.
std::vector<fixtures::ComponentSpec> componentsOf(std::size_t n) {
  std::vector<fixtures::ComponentSpec> c;
  for (std::size_t i = 0; i < n; ++i) {
    c.push_back(fixtures::publishedComponent(kNames[i % std::size(kNames)]));
  }
  return c;
}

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

constexpr std::int32_t kStatesCodes[] = {203, 204, 211, 212, 213, 214};
constexpr std::size_t kMostComponents = 60;

TEST(BlockKinds, CorrespondingStatesBlocksAreTheirOwnKindOnly) {
  std::size_t foreignLongEnough = 0;
  for (std::size_t n = 1; n <= kMostComponents; ++n) {
    const std::vector<fixtures::ComponentSpec> c = componentsOf(n);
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
  const std::vector<fixtures::ComponentSpec> c = componentsOf(3);
  const std::vector<double> sound = fixtures::correspondingStatesBlock(211, c).reals;
  const std::size_t tc = 114, pc = 117, omega = 120;  // the columns' first words (0-based)
  struct Damage {
    const char* what;
    std::size_t word;
    double value;
    bool held;
  };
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
  EXPECT_TRUE(pure::correspondingStatesBlockHeld(211, 3, sound));
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<double> b = sound;
    b[d.word] = d.value;
    EXPECT_EQ(pure::correspondingStatesBlockHeld(211, 3, b), d.held);
  }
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
    const std::vector<fixtures::ComponentSpec> c = componentsOf(n);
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
      for (const Method& other : methods) {
        if (other.code == m.code) continue;
        SCOPED_TRACE("over the block of " + std::to_string(other.code));
        EXPECT_FALSE(pure::liquidVolumeBlockHeld(m.code, nc, other.build(c).reals));
      }
      for (const Kind& k : kForeignKinds) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(pure::liquidVolumeBlockHeld(m.code, nc, k.build(c).reals));
      }
      // One size escapes the check: at 57 components COSTALD's critical temperatures are the
      // corresponding-states block's own (its columns start at word 115 = 2 x 57 + 1), its
      // volumes that block's bracket rows (0 here: components without them).
      if (m.code == 303 && 2 * n == 114) continue;
      EXPECT_FALSE(pure::liquidVolumeBlockHeld(m.code, nc,
                                               fixtures::correspondingStatesBlock(211, c).reals));
    }
  }
}

}  // namespace block_kinds_cases
}  // namespace
