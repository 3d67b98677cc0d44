// The empty calls of the flash engine.
#include "flash/empty_calls.hpp"

#include "flash/flash_arguments.hpp"
#include "services/services.hpp"

namespace flash {

// Two of these calls have empty bodies, and the third unpacks the flash's argument struct into one
// long positional call to the services layer.
void ERSETU() {}

void OTHIST(std::int32_t /*a*/, std::string_view /*text*/, std::int32_t /*n*/) {}

void polymerHook(IsothermalFlash& a) {
  // T, P, GFLSH and the four fractions are reached through a.state, so it must point to a live
  // split state before the hook is called.
  services::NOOP05(a.IOUT, a.IOUT2, a.NCOMP, a.NC, a.INITFL, a.IDEBUG, a.IEOS, a.KXFLAG, a.ITPFIX,
                   a.IPRES, a.IFFAIL, a.KCDRV, a.IFIXLW, a.KXOPT, a.KXNEW, a.KTRIV, a.TRATE, a.Z,
                   a.X, a.Y, a.XK, a.XSTOR, a.YSTOR, a.state->T, a.state->P, a.state->GFLSH, a.GTOL,
                   a.state->FTOTLQ, a.state->FLIQHC, a.state->FWATER, a.state->FVAPOR, a.DXNEW,
                   a.DXOLD, a.DYNEW, a.DYOLD, a.XKSTOR, a.GFLABS, a.VARITR, a.VARSTP, a.DVSTEP,
                   a.ZWFEED, a.KLLE);
}

}  // namespace flash
