// The settings a stream flash takes from its kind and, for kind 12, from the specification
// record it names: the general flash's specification code, value and tolerances.
#pragma once

#include <cstdint>

#include "problem/problem.hpp"
#include "services/services.hpp"

namespace flash {

// What the kind table and the specification record make of the call.
struct StreamFlashSettings {
  std::int32_t kind = 0;
  std::int32_t ispec = 0;
  std::int32_t ispcod = 0;  // none
  double spvalu = 0.0;
  double sptol = 0.0;
  double gtol = 0.0;
  double ftotlq = 0.0;
};

// A header word of the stream's main record, 0.0 when missing.
inline double presentStreamWord(const problem::MainRecord& r, std::int32_t k) {
  const double v = r.real(k);
  return v < services::RMISS ? 0.0 : v;
}

// The kind table: the code and the settings of kind S.kind (1-12) for a stream whose main record
// is R, flashed at fixed temperature or pressure by ITPFIX, with specification record NSPEC of
// kind 12; SOLIDS whether the stream carries solids. S.gtol comes in as the general tolerance.
// False for a kind outside 1-12.
bool streamKindSettings(problem::MainRecord& r, std::int32_t nspec, std::int32_t itpfix,
                        bool solids, StreamFlashSettings& s);

}  // namespace flash
