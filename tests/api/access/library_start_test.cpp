// The library's start on the static archives, without the shared library: after it, every
// slot linked into the program is filled and every layer's kept-value resets are registered,
// as in the library a host loads. The program's main
// installs nothing itself (its layer is "none"), so that the start alone is tested.
#include "library_start.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "api/access/slots.hpp"
#include "services/kept_values.hpp"
#include "services/slots.hpp"

namespace {

std::set<std::string, std::less<>> slotNames(bool filledOnly) {
  std::set<std::string, std::less<>> names;
  for (const services::SlotEntry* s = services::SlotEntry::first(); s != nullptr; s = s->next()) {
    if (!filledOnly || s->filled()) names.emplace(s->name());
  }
  return names;
}

TEST(LibraryStart, FillsEverySlotOnce) {
  const auto before = slotNames(false);
  const std::size_t keptBefore = services::registeredKeptValues();
  EXPECT_TRUE(slotNames(true).empty()) << "nothing is filled before the start";
  vendrakol::startLibrary();
  EXPECT_EQ(slotNames(true), before) << "every slot is filled after the start";
  // The installs register the resets of the values the layers keep, each once: an install
  // run again adds none.
  const std::size_t kept = services::registeredKeptValues();
  EXPECT_GT(kept, keptBefore);
  EXPECT_LT(kept, services::kMostKeptValuesResets) << "the room for the resets is full";
  api_access::installSlots();
  services::installSlots();
  EXPECT_EQ(services::registeredKeptValues(), kept);
  // The list does hold the slots of every layer that declares some (a list that lost its
  // entries would pass the comparison above).
  for (std::string_view name :
       {"services::DisplayHook", "problem::MethodSetReleased", "methods::UserKValueSetUp",
        "methods::MethodSetLoaded", "equilibrium::UserKValues", "equilibrium::LiquidSplit",
        "phase::StoreLoad", "phase::StoreComponentValues", "phase::StoreForget",
        "phase::KinematicViscosityBlend", "phase::WaterProperty", "flash::SpecificationValue",
        "flash::ThreePhaseFlash", "flash::FreeWaterFlash", "flash::GibbsFlash",
        "flash::AnswerSplitCheck"}) {
    EXPECT_TRUE(before.contains(name)) << name;
  }
  // A second start changes nothing: a test's scoped replacement is not undone by it.
  const services::ScopedFill<services::DisplayHook> empty(&services::fillDisplayHook, nullptr);
  vendrakol::startLibrary();
  EXPECT_FALSE(slotNames(true).contains("services::DisplayHook"));
}

}  // namespace
