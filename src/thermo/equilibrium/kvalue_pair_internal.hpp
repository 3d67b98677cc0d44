// Private helpers of the K-value engine: element access to the flash work arrays. Not part
// of the subsystem's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "problem/problem.hpp"
#include "storage/storage.hpp"

namespace equilibrium::kvalue_internal {

// KMCTL's level word: a vapour-liquid call, a liquid-liquid call.
inline constexpr std::int32_t kVapourLiquidLevel = 1;
inline constexpr std::int32_t kLiquidLiquidLevel = 2;
// The K-value method code of Raoult's law with Henry's constants.
inline constexpr std::int32_t kRaoultHenry = 1;
// The method class of the liquid-liquid K-values.
inline constexpr std::size_t kLiquidLiquidClass = 2;
// The mole fraction above which NRMCNT counts a component present.
inline constexpr double kPresence = 1e-16;
// Diagnostic switches: the water K-value dumps, the density-kernel dumps.
inline constexpr int kWaterDebugSwitch = 2;
inline constexpr int kKernelDebugSwitch = 3;

// Element I (0-based) of flash work array ARRAY; the caller has checked the size.
double workValue(std::int32_t array, std::size_t i);
void setWorkValue(std::int32_t array, std::size_t i, double v);

// The "FLASH WORK ARRAY TOO SHORT" abort of ROUTINE (items ARRAY, SIZE, NEEDED).
[[noreturn]] void workTooShort(std::int32_t array, std::size_t need, std::string_view routine);

// Aborts through ROUTINE "FLASH WORK ARRAY TOO SHORT" (items ARRAY, SIZE, NEEDED) when the
// partition gives ARRAY fewer than NEED elements. Inline: every K-value call checks several.
inline void requireWork(std::int32_t array, std::size_t need, std::string_view routine) {
  const std::int32_t size = problem::FWPART.realSize(static_cast<std::size_t>(array));
  if (static_cast<std::size_t>(size > 0 ? size : 0) < need) [[unlikely]]
    workTooShort(array, need, routine);
}

// The first N elements of flash work array ARRAY as one view, its size checked once as
// requireWork does.
storage::RealView workView(std::int32_t array, std::size_t n, std::string_view routine);

}  // namespace equilibrium::kvalue_internal
