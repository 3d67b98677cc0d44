// The work arrays of the router's flashes, held in the FLWKTB slots.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "flash/algorithms.hpp"
#include "flash/work_tables.hpp"
#include "storage/storage.hpp"

namespace flash {
namespace {

// The array of FLWKTB slot SLOT for N components (at least one word).
storage::RealView routerWorkArray(std::size_t slot, std::int32_t n) {
  return storage::CORSTO.reals(FLWKTB.slots(slot), std::max(n, 1));
}

// The multiphase work arrays W in the order of their slot table, for N components.
template <const auto& Slots>
void fillMultiphaseWork(MultiphaseWork<Slots>& w, std::int32_t n) {
  FLSWKA(static_cast<std::int32_t>(WorkMode::ThreePhase), n);
  for (std::size_t k = 0; k < Slots.size(); ++k) w.arrays[k] = routerWorkArray(Slots[k], n);
}

}  // namespace

TwoPhaseWork twoPhaseWork(std::int32_t n) {
  FLSWKA(static_cast<std::int32_t>(WorkMode::TwoPhase), n);
  return {routerWorkArray(16, n), routerWorkArray(13, n), routerWorkArray(15, n),
          routerWorkArray(14, n)};
}

NewtonWork newtonWork(std::int32_t n) {
  FLSWKA(static_cast<std::int32_t>(WorkMode::Newton), n);
  const std::int32_t m = std::max(n, 1);
  return {storage::CORSTO.words(FLWKTB.slots(26), m),
          routerWorkArray(18, n),
          routerWorkArray(19, n),
          routerWorkArray(20, n),
          routerWorkArray(21, n),
          storage::CORSTO.reals(FLWKTB.slots(22), m * m),
          routerWorkArray(23, n),
          storage::CORSTO.reals(FLWKTB.slots(24), m * (m + 1)),
          routerWorkArray(25, n),
          routerWorkArray(27, n)};
}

ThreePhaseWork threePhaseWork(std::int32_t n) {
  ThreePhaseWork w;
  fillMultiphaseWork(w, n);
  return w;
}

FreeWaterWork freeWaterWork(std::int32_t n) {
  FreeWaterWork w;
  fillMultiphaseWork(w, n);
  return w;
}

}  // namespace flash
