// TRUSER, the driver of the user-added transport methods 901 to 905, with the slot table of
// the transport routines UTRAN1 to UTRAN5, and the comparison and signature test that the
// sample routines share.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "methods/methods.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "services/unit_classes.hpp"
#include "services/units_of_measure.hpp"
#include "thermo/phase/transport_internal.hpp"
#include "thermo/phase/user_methods.hpp"

namespace phase {
namespace {

using services::kPressureClass;
using services::kTemperatureClass;
using transport::kInternalSet;
using transport::kUserSet;
// Counted from 1, so component 1 lands at index 10. Positions 4 to 10 are not written by TRUSER
// and stay zero.
constexpr std::size_t kFirstComposition = 11;  // UTRDAT position of component 1

constexpr std::array<UserTransportRoutine, kUserTransportRoutines> kLinked{
    &UTRAN1, &UTRAN2, &UTRAN3, &UTRAN4, &UTRAN5};
// The active table starts as a copy of the linked routines. No entry ever becomes null, because
// setUserTransportRoutine puts the linked routine back instead; TRUSER relies on this and calls
// without a test.
std::array<UserTransportRoutine, kUserTransportRoutines> transportRoutines = kLinked;

// The unit class and the name in messages of a property number; class 0 for another.
struct PropertyKind {
  std::int32_t unitClass;
  std::string_view name;
};
PropertyKind kindOf(std::int32_t property) {
  switch (static_cast<UserTransportProperty>(property)) {
    case UserTransportProperty::ThermalConductivity:
      return {35, "THERMAL CONDUCTIVITY"};
    case UserTransportProperty::Viscosity:
      return {40, "VISCOSITY"};
    case UserTransportProperty::SurfaceTension:
      return {42, "SURFACE TENSION"};
  }
  // Class 0 makes TRUSER return 0.0 without a unit conversion. The name is still filled, so a
  // message about an unsupported request has a text.
  return {0, "SURFACE TENSION"};
}

}  // namespace

// Replaces one slot, numbered from 1, and hands back the routine it held so that a caller can
// restore it later. A null routine selects the linked one again; a number out of range changes
// nothing and returns null.
UserTransportRoutine setUserTransportRoutine(std::int32_t number, UserTransportRoutine routine) {
  if (number < 1 || number > kUserTransportRoutines) return nullptr;
  const auto k = static_cast<std::size_t>(number - 1);
  const UserTransportRoutine previous = transportRoutines[k];
  transportRoutines[k] = routine == nullptr ? kLinked[k] : routine;
  return previous;
}

// Three-way comparison with a relative tolerance: 0 for close, 1 for a greater, otherwise -1. With
// a = 1000 the allowed difference is about 1.19e-4, so 1000.001 compares as greater and gives -1.
// Values of opposite sign are never close, however small, and a NaN gives -1.
std::int32_t RCMPTL(float a, float b) {
  constexpr float kTolerance = 1.19e-7F;
  const bool opposite = (a > 0.0F && b < 0.0F) || (a < 0.0F && b > 0.0F);
  if (!opposite) {
    const float larger = std::max(std::fabs(a), std::fabs(b));
    const float difference = std::fabs(std::fabs(a) - std::fabs(b));
    // The branch below 1 must accept equality: for two zeros both sides are 0, and a strict test
    // would report them as different.
    const bool close =
        larger < 1.0F ? difference <= kTolerance * larger : difference < kTolerance * larger;
    if (close) return 0;
  }
  return a > b ? 1 : -1;
}

bool sampleSignature() {
  // A band of 0.1 on either side of 1234 is accepted instead of an exact match of a
  // single-precision value.
  const float v = UKHDAT.values(2599);
  return v >= 1233.9F && v <= 1234.1F;
}

// Fills the new and the old record alike, since a routine may work with either, then calls the
// routine in user units and converts its answer back. The isNew field decides afterwards whose
// return flag counts.
void TRUSER(std::int32_t code, std::int32_t slot, std::int32_t property, std::int32_t phase,
            std::int32_t n, std::span<const double> x, double t, double p, double& result) {
  // 1. The shared fields of both records.
  UserMethodRecord& u = UKHCOM;
  OldUserMethodRecord& o = UKHOLD;
  u.reportUnit = o.reportUnit = services::IOUNIT.report;
  u.componentCount = o.componentCount = n;
  const std::int32_t water = methods::THCTL.idecnt;
  // The old record only tells whether there is a water component (2) or not (1); the new record
  // gets the index itself.
  o.waterWord = water < 1 ? 1 : 2;
  u.water = water;
  u.flag = o.flag = 0;
  // Cleared before each call, so that a nonzero value afterwards can only come from this call and
  // not from an earlier one.
  u.isNew = 0;
  const double t5 = services::UOMCNV(t, kTemperatureClass, kInternalSet, kUserSet);
  const double p5 = services::UOMCNV(p, kPressureClass, kInternalSet, kUserSet);
  u.temperature = o.temperature = transport::toSingle(t5);
  u.pressure = o.pressure = transport::toSingle(p5);

  // 2. The data array.
  UserTransportData data{};
  data[0] = 1.0F;
  data[1] = transport::toSingle(t5);
  data[2] = transport::toSingle(p5);
  // A negative n counts as zero, and components beyond the end of the data array are dropped. The
  // loop below also stops at the end of x.
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)),
                                     kUserTransportData - kFirstComposition + 1);
  for (std::size_t i = 0; i < std::min(count, x.size()); ++i) {
    data[kFirstComposition - 1 + i] = transport::toSingle(x[i]);
  }

  // 3. The method's user data, on every call.
  if (slot >= 1 && slot <= static_cast<std::int32_t>(methods::kMethodClasses)) {
    const methods::MethodClass& record = methods::MSPTRS.classes(static_cast<std::size_t>(slot));
    loadUserData(record.blockAddress, record.blockLength);
  }

  // 4. The routine of the code.
  const std::int32_t number = code % 100;
  // Code 903 gives number 3 and index 2. Any number outside 2 to 5 falls to the first routine,
  // while the message below still reports the number as computed.
  const std::size_t k = number >= 2 && number <= 5 ? static_cast<std::size_t>(number - 1) : 0;
  float answer = 0.0F;
  transportRoutines[k](phase, property, data, answer);

  // 5. and 6. The return flag.
  u.flag = u.isNew != 0 ? u.flag : o.flag;
  // From here on u.flag holds the flag of whichever record the routine used, so one test serves
  // both kinds.
  const PropertyKind kind = kindOf(property);
  if (u.flag == kNotSupported) {
    services::MSGPAR.longTexts(1).assign(kind.name);
    services::MSGPAR.integers(1) = number;
    services::MSGABT(kMessageUnsupportedRequest, " ");
  }

  // 7. The result in internal units.
  result =
      kind.unitClass == 0 ? 0.0 : services::UOMCNV(answer, kind.unitClass, kUserSet, kInternalSet);
}

}  // namespace phase
