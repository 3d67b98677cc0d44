// The exported problem-access calls: thin wrappers that read the host's arguments, one call
// at a time.
#include <cstddef>
#include <span>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "exports/export_guard.hpp"
#include "library_start.hpp"
#include "platform/export_arguments.hpp"
#include "platform/export_lock.hpp"
#include "services/fixed_text.hpp"
#include "vendrakol.h"

namespace {

// The host's value array: as many values as a request may deliver, none at a null address.
template <typename T>
std::span<T> hostValues(T* address, std::size_t perValue = 1) {
  // A null array becomes an empty span, so the access layer sees a length of zero instead of a
  // pointer it must test itself.
  if (address == nullptr) return {};
  // The length is the request limit, not a measured size of the host's array. The cast comes
  // before the multiplication, so the product is formed in size_t: with 40 characters per value
  // the span covers 40 times kMostValues characters. A perValue of 0 gives an empty span even at a
  // valid address.
  return std::span<T>(address, static_cast<std::size_t>(api_access::kMostValues) * perValue);
}

// A data request an exception left: no value delivered, refused.
void refuseRequest(int32_t& count, int32_t& ierr) {
  // A request can fail after some values have been written; the array is not cleared here, so the
  // zero count is what tells the host to use none of them.
  count = 0;
  ierr = api_access::kRefused;
}

}  // namespace

extern "C" {

void PAOPEN(const char* name, int32_t nameLength, const char* dir2, int32_t dir2Length,
            int32_t* iout, int32_t* ierr) {
  // Declared first, so by C++ scope rules it is destroyed last and spans the library start, the
  // argument wrappers and the guarded call. Keep it the first statement of each export.
  const platform::ExportCall call;
  vendrakol::startLibrary();
  // The wrappers live outside the guarded call because both lambdas capture them by reference: the
  // failure handler must still reach the status after the body has been left.
  platform::HostOut unit(iout);
  platform::HostOut status(ierr);
  exports::guarded(
      "PAOPEN",
      [&] {
        api_access::PAOPEN(platform::hostText(name, nameLength),
                           platform::hostText(dir2, dir2Length), unit.get(), status.get());
      },
      [&] { status.get() = api_access::kFileMissing; });
}

void PAMISC(int32_t* ncomp, int32_t* nstrm, int32_t* nunit, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut components(ncomp);
  platform::HostOut streams(nstrm);
  platform::HostOut units(nunit);
  platform::HostOut status(ierr);
  exports::guarded(
      "PAMISC",
      [&] { api_access::PAMISC(components.get(), streams.get(), units.get(), status.get()); },
      [&] {
        // The counts are reset together with the status, so a failure midway cannot leave one
        // count filled beside others that are not.
        components.get() = streams.get() = units.get() = 0;
        status.get() = api_access::kNotOpen;
      });
}

// The order of arguments differs from PAMISC: streams come before components here, and the solved
// flag takes the place of a status.
void DBMISC(int32_t* solved, int32_t* nstrm, int32_t* ncomp, int32_t* nunit) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut flag(solved);
  platform::HostOut streams(nstrm);
  platform::HostOut components(ncomp);
  platform::HostOut units(nunit);
  exports::guarded(
      "DBMISC",
      [&] { api_access::DBMISC(flag.get(), streams.get(), components.get(), units.get()); },
      [&] { flag.get() = streams.get() = components.get() = units.get() = 0; });
}

void PACLOS(void) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  // The failure handler is empty because this call has no argument through which to report
  // anything.
  exports::guarded(
      "PACLOS", [] { api_access::PACLOS(); }, [] {});
}

void PADATC(const char* cls, int32_t clsLength, const char* attr, int32_t attrLength,
            const char* id, int32_t idLength, char* cval, int32_t cvalLength, int32_t* elen,
            int32_t* count, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut length(elen);
  // The count is passed in both directions, unlike the element length and the status, so the
  // host's value on entry reaches the request.
  platform::HostInOut number(count);
  platform::HostOut status(ierr);
  // A null buffer or a length of zero or less gives element 0, which also makes the span below
  // empty. This keeps a negative length from turning into a huge size_t in the cast.
  const int32_t element = cval != nullptr && cvalLength > 0 ? cvalLength : 0;
  exports::guarded(
      "PADATC",
      [&] {
        api_access::PADATC(platform::hostText(cls, clsLength), platform::hostText(attr, attrLength),
                           platform::hostText(id, idLength),
                           hostValues(cval, static_cast<std::size_t>(element)), element,
                           length.get(), number.get(), status.get());
      },
      [&] { refuseRequest(number.get(), status.get()); });
}

void PADATI(const char* cls, int32_t clsLength, const char* attr, int32_t attrLength,
            const char* id, int32_t idLength, int32_t* ival, int32_t* count, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostInOut number(count);
  platform::HostOut status(ierr);
  exports::guarded(
      "PADATI",
      [&] {
        api_access::PADATI(platform::hostText(cls, clsLength), platform::hostText(attr, attrLength),
                           platform::hostText(id, idLength), hostValues(ival), number.get(),
                           status.get());
      },
      [&] { refuseRequest(number.get(), status.get()); });
}

void PADATR(const char* cls, int32_t clsLength, const char* attr, int32_t attrLength,
            const char* id, int32_t idLength, float* rval, int32_t* count, int32_t* iunset,
            int32_t* iucls, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostInOut number(count);
  // The unit set also travels both ways. The failure handler resets only the count and the status,
  // leaving this and the unit class as they stand.
  platform::HostInOut set(iunset);
  platform::HostOut unitClass(iucls);
  platform::HostOut status(ierr);
  exports::guarded(
      "PADATR",
      [&] {
        api_access::PADATR(platform::hostText(cls, clsLength), platform::hostText(attr, attrLength),
                           platform::hostText(id, idLength), hostValues(rval), number.get(),
                           set.get(), unitClass.get(), status.get());
      },
      [&] { refuseRequest(number.get(), status.get()); });
}

void PAUOM1(const int32_t* icode, const int32_t* iset, int32_t* istat, char* label,
            int32_t labelLength) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut status(istat);
  std::span<char> text;
  // The length is tested before the cast, since -1 would become the largest size_t. Otherwise the
  // text stays an empty span, which both lambdas receive.
  if (label != nullptr && labelLength > 0) {
    text = std::span<char>(label, static_cast<std::size_t>(labelLength));
  }
  exports::guarded(
      "PAUOM1",
      [&] {
        api_access::PAUOM1(platform::hostValue(icode, 0), platform::hostValue(iset, 0),
                           status.get(), text);
      },
      [&] {
        // The label is blanked on failure, so no partly written text stays beside the nonzero
        // status.
        services::blankText(text);
        status.get() = 1;
      });
}

}  // extern "C"
