// The kind check of the vapour-only methods' blocks (210 the virial equation, 115
// Hayden-O'Connell, 123 the chemical theory): each method's own block, built for 1 to 60 and
// 200 components, is held; every other kind the fixture builder writes (the cubic equations',
// the BWR equation's, the corresponding-states, liquid-volume and the other vapour methods'
// blocks) is refused wherever it is long enough for the method's reads, which a check of the
// length alone let through; and a block of the method's layout with values no fluid has is
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"

namespace {
namespace vapour_block_kinds {

using Builder = std::function<fixtures::MethodBlock(const std::vector<fixtures::ComponentSpec>&)>;

struct Kind {
  const char* name;
  std::int32_t code;  // the vapour method whose block this is; 0 another method's
  Builder build;
};

fixtures::MethodBlock cubic(std::int32_t code, const std::vector<fixtures::ComponentSpec>& c) {
  std::vector<double> kij;
  for (std::size_t q = 0; q < c.size() * c.size(); ++q) kij.push_back(0.01 * ((q % 7) - 2.0));
  return fixtures::cubicParameterBlock(code, fixtures::cubicFormOf(code), c, kij);
}

std::vector<Kind> everyKind() {
  std::vector<Kind> kinds = {
      {"virial", 210, fixtures::virialBlock},
      {"Hayden-O'Connell", 115, fixtures::haydenOConnellBlock},
      {"chemical theory", 123, fixtures::chemicalTheoryBlock},
      {"COSTALD", 0, fixtures::costaldBlock},
      {"Rackett", 0, fixtures::rackettBlock},
      {"Rackett volumes", 0, fixtures::rackettVolumesBlock},
      {"BWR", 0,
       [](const auto& c) {
         return fixtures::starlingBlock(c, std::vector<double>(c.size() * c.size(), 0.02));
       }},
      {"BWR without pair coefficients", 0,
       [](const auto& c) { return fixtures::starlingBlock(c); }},
  };
  for (const std::int32_t code : {101, 102, 111, 122, 124}) {
    kinds.push_back({"cubic", 0, [code](const auto& c) { return cubic(code, c); }});
  }
  for (const std::int32_t code : {203, 204, 211, 214}) {
    kinds.push_back({"corresponding states", 0, [code](const auto& c) {
                       return fixtures::correspondingStatesBlock(code, c);
                     }});
  }
  return kinds;
}

std::size_t wordsOf(std::int32_t code, std::int32_t nc) {
  switch (code) {
    case 210:
      return static_cast<std::size_t>(equilibrium::virialblock::words(nc));
    case 115:
      return static_cast<std::size_t>(equilibrium::hocblock::words(nc));
    default:
      return static_cast<std::size_t>(equilibrium::associationblock::words(nc));
  }
}

TEST(VapourBlockKinds, EachMethodHoldsItsOwnBlockOnly) {
  std::vector<std::size_t> counts;
  for (std::size_t n = 1; n <= 60; ++n) counts.push_back(n);
  counts.push_back(200);
  const std::vector<Kind> kinds = everyKind();
  for (const std::size_t n : counts) {
    const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(n);
    const auto nc = static_cast<std::int32_t>(n);
    for (const Kind& k : kinds) {
      const std::vector<double> block = k.build(c).reals;
      for (const std::int32_t code : {210, 115, 123}) {
        SCOPED_TRACE(std::to_string(n) + " components, method " + std::to_string(code) +
                     " over the " + k.name + " block");
        EXPECT_EQ(equilibrium::vapourBlockHeld(code, nc, block), k.code == code);
        // Not long enough: refused whatever the words.
        if (block.size() < wordsOf(code, nc)) {
          EXPECT_FALSE(equilibrium::vapourBlockHeld(code, nc, block));
        }
      }
    }
  }
  // The other methods' codes are not judged here.
  EXPECT_TRUE(equilibrium::vapourBlockHeld(102, 3, {}));
}

TEST(VapourBlockKinds, ValuesNoFluidHas) {
  const std::vector<fixtures::ComponentSpec> c = fixtures::publishedComponentsInTurn(3);
  struct Damage {
    const char* what;
    std::int32_t code;
    std::size_t word;  // 0-based
    double value;
    bool held;
  };
  const double nan = std::nan("");
  const Damage damages[] = {
      // 210: Vc 0-2, Tc 3-5, Pc 6-8, omega 9-11, dipole 12-14, association 15-17.
      {"virial critical volume 0", 210, 1, 0.0, false},
      {"virial critical temperature 1 K", 210, 4, 1.0, false},
      {"virial critical pressure 2 kPa", 210, 8, 2.0, false},
      {"virial acentric factor 5", 210, 9, 5.0, false},
      {"virial dipole negative", 210, 13, -1.0, false},
      {"virial association parameter not a number", 210, 17, nan, false},
      {"virial water's dipole", 210, 14, 1.85, true},
      {"virial critical volume in cm3/mol", 210, 0, 98.6, true},
      // 115: Tc 0-2, Pc 3-5, radius of gyration 6-8, dipole 9-11, eta 12-17.
      {"Hayden-O'Connell critical temperature 0", 115, 0, 0.0, false},
      {"Hayden-O'Connell critical pressure infinite", 115, 5,
       std::numeric_limits<double>::infinity(), false},
      {"Hayden-O'Connell radius of gyration negative", 115, 7, -1.0, false},
      {"Hayden-O'Connell eta negative", 115, 16, -0.5, false},
      {"Hayden-O'Connell associating eta", 115, 17, 4.5, true},
      // 123: A of the pairs 0-5, B 6-11.
      {"chemical theory A positive", 123, 2, 3.0, false},
      {"chemical theory B negative", 123, 8, -100.0, false},
      {"chemical theory A not a number", 123, 0, nan, false},
      {"chemical theory cross pair dimer", 123, 1, -9.0, true},
      {"chemical theory heat without the entropy term", 123, 2, 0.0, false},
      {"chemical theory entropy term without heat", 123, 1, -2.0, true},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    const Builder build = fixtures::parameterBlockFor(d.code);
    std::vector<double> b = build(c).reals;
    EXPECT_TRUE(equilibrium::vapourBlockHeld(d.code, 3, b));
    b[d.word] = d.value;
    EXPECT_EQ(equilibrium::vapourBlockHeld(d.code, 3, b), d.held);
    b = build(c).reals;
    b.pop_back();
    EXPECT_FALSE(equilibrium::vapourBlockHeld(d.code, 3, b));
  }
}

}  // namespace vapour_block_kinds
}  // namespace
