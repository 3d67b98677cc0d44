// The shared areas of the current method set and of the flash exchange words, and their
// start values at each problem open.
#include "methods/kept_resets.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace methods {

MethodSetPointers MSPTRS;
KValueMethods KMCTL;
PropertyMethods1 PMCTL1;
PropertyMethods2 PMCTL2;
PropertyMethods3 PMCTL3;
PropertyMethods4 PMCTL4;
LoadedBlock LDSTAT;
FlashExchange FLCTL2;
ThermoExchange THDXCH;
StreamFlashControl streamFlashControl;

namespace {

// At each problem open: the flash tolerances and their exchange words, the exchange words
// that stay missing until a flash sets them, no three-phase flash running and no key
// components of an earlier problem's liquid-liquid split, no method descriptor of an earlier
// problem's set (the K-value and property method areas, with their density cache and
// root-selection words, start empty until this problem's first set is made current), and no
// parameter block held, the loaders keeping their blocks and derived arrays in the open's real
// work areas 4 and 5.
void startAreas() {
  CONINI();
  KMCTL = KValueMethods{};
  PMCTL1 = PropertyMethods1{};
  PMCTL2 = PropertyMethods2{};
  PMCTL3 = PropertyMethods3{};
  PMCTL4 = PropertyMethods4{};
  THDXCH.missingWords.fill(services::IMISS);
  THDXCH.IHVLLE = THDXCH.componentCount = THDXCH.modeWord = 0;
  THDXCH.L1KEY = THDXCH.L2KEY = 0;
  LDSTAT = LoadedBlock{};
  LDSTAT.blockArea = problem::MDLBAS.realBase(problem::kBlockArea);
  LDSTAT.blockAreaReals = problem::MDLBAS.realSize(problem::kBlockArea);
  LDSTAT.workArea = problem::MDLBAS.realBase(problem::kMethodWorkArea);
  LDSTAT.workAreaReals = problem::MDLBAS.realSize(problem::kMethodWorkArea);
  LDSTAT.address = 0;
  LDSTAT.length = 0;
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::methodSetAreas() { startAreas(); }

}  // namespace methods
