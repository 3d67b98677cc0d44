// The exported calls of the flash family: thin wrappers that read the host's arguments, one
// call at a time; and the host's error-control call and the iteration-history hook, which
// take no work of their own.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "api/access/access.hpp"
#include "api/flash/composition_flash.hpp"
#include "api/flash/phase_properties_call.hpp"
#include "api/flash/stream_vector.hpp"
#include "library_start.hpp"
#include "platform/export_arguments.hpp"
#include "platform/export_lock.hpp"
#include "services/damaged_data.hpp"
#include "vendrakol.h"

namespace {

// An input value, or 0 when the address is null.
template <typename T>
T valueAt(const T* address) {
  return address != nullptr ? *address : T{};
}

// A real input, or NaN when the address is null: a value the call was not given is never
// taken as 0.0, so a type that reads it refuses it as it refuses any non-finite input.
double realAt(const double* address) {
  return address != nullptr ? *address : std::numeric_limits<double>::quiet_NaN();
}

// An output value written back when the address is not null.
template <typename T>
void store(T* address, T value) {
  if (address != nullptr) *address = value;
}

// A host array of COUNT values: empty for a null address or a count outside 1 to the most
// components the calls take (the call then refuses the count before touching any array).
template <typename T>
std::span<T> hostArray(T* address, int32_t count) {
  if (address == nullptr || count < 1 || count > api_flash::kMostFlashComponents) return {};
  return std::span<T>(address, static_cast<std::size_t>(count));
}

// A stream vector of the open problem's length (10 header words and one per component).
template <typename T>
std::span<T> streamVector(T* address) {
  const std::int32_t nc = api_flash::streamVectorComponents();
  if (address == nullptr || nc < 1) return {};
  return std::span<T>(address, api_flash::strvec::kHeaderWords + static_cast<std::size_t>(nc));
}

// Runs a flash call, whose reads of the problem's files (the stream's record for its method
// set, the set's block, the temporary stream's records) may meet damage: a record whose
// stored pointer leads past its file or to another block. The call then ends with FAILURE
// as its status and every output CLEAR puts back to 0.0, and the problem is dropped unwritten
// with the damage line, as a data request drops it: the calls after it find no problem open.
template <typename Call, typename Clear>
void refusingDamage(std::int32_t& ierr, std::int32_t failure, Call call, Clear clear) {
  try {
    const services::RefuseDamage refuse;
    call();
  } catch (const services::DamagedData& damage) {
    clear();
    ierr = failure;
    api_access::dropDamagedProblem(damage);
  }
}

template <typename T>
void clearAll(std::span<T> values) {
  std::fill(values.begin(), values.end(), T{});
}

}  // namespace

extern "C" {

void ERSETU(void) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
}

void OTHIST(const void* /*a*/, const void* /*b*/, const void* /*c*/) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
}

void UFLSH(const float* feed, float* vap, float* liq, float* wat, float* kvec,
           const int32_t* iftype, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut status(ierr);
  const std::int32_t nc = api_flash::streamVectorComponents();
  const std::span<float> k = kvec != nullptr && nc > 0
                                 ? std::span<float>(kvec, static_cast<std::size_t>(nc))
                                 : std::span<float>();
  const std::span<float> phases[] = {streamVector(vap), streamVector(liq), streamVector(wat)};
  constexpr auto kFailed = static_cast<std::int32_t>(api_flash::VectorFlashStatus::Failed);
  refusingDamage(
      status.get(), kFailed,
      [&] {
        api_flash::UFLSH(streamVector(feed), phases[0], phases[1], phases[2], k,
                         platform::hostValue(iftype, 0), status.get());
      },
      [&] {
        for (const std::span<float> v : phases) clearAll(v);
        clearAll(k);
      });
}

void VFLASH(const int32_t* idebug, const char* strmid, int32_t strmidLength, const double* tempin,
            const double* presin, const double* vfrac, const double* enthin, const double* entrin,
            double* compin, const int32_t* iftype, const int32_t* ncomp, const int32_t* iesti,
            const double* hmin, const double* hmax, const int32_t* maxit, const double* tol,
            double* tempot, double* presot, double* enthv, double* enthl, double* enthw,
            double* entrv, double* entrl, double* entrw, double* fracv, double* fracl,
            double* fracw, double* compv, double* compl_, double* compw, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut status(ierr);
  api_flash::FlashRequest in;
  in.tempin = realAt(tempin);
  in.presin = realAt(presin);
  in.vfrac = realAt(vfrac);
  in.enthin = realAt(enthin);
  in.entrin = realAt(entrin);
  in.iftype = valueAt(iftype);
  in.ncomp = valueAt(ncomp);
  in.iesti = valueAt(iesti);
  in.hmin = realAt(hmin);
  in.hmax = realAt(hmax);
  in.maxit = valueAt(maxit);
  in.tol = realAt(tol);
  // A phase composition the host does not want is formed in scratch words.
  std::array<std::array<double, api_flash::kMostFlashComponents>, 3> scratch;
  const auto phaseArray = [&](double* address, std::size_t k) {
    return address != nullptr ? hostArray(address, in.ncomp)
                              : hostArray(scratch[k].data(), in.ncomp);
  };
  api_flash::FlashResults out;
  out.compV = phaseArray(compv, 0);
  out.compL = phaseArray(compl_, 1);
  out.compW = phaseArray(compw, 2);
  refusingDamage(
      status.get(), api_flash::kFlashBase - 1,
      [&] {
        api_flash::VFLASH(valueAt(idebug), platform::hostText(strmid, strmidLength), in,
                          hostArray(compin, in.ncomp), out, status.get());
      },
      [&] {
        const api_flash::FlashResults cleared;
        out.tempot = cleared.tempot;
        out.presot = cleared.presot;
        out.enthv = out.enthl = out.enthw = cleared.enthv;
        out.entrv = out.entrl = out.entrw = cleared.entrv;
        out.fracv = out.fracl = out.fracw = cleared.fracv;
        for (const std::span<double> x : {out.compV, out.compL, out.compW}) clearAll(x);
      });
  const std::pair<double*, double> results[] = {
      {tempot, out.tempot}, {presot, out.presot}, {enthv, out.enthv}, {enthl, out.enthl},
      {enthw, out.enthw},   {entrv, out.entrv},   {entrl, out.entrl}, {entrw, out.entrw},
      {fracv, out.fracv},   {fracl, out.fracl},   {fracw, out.fracw}};
  for (const auto& [address, value] : results) store(address, value);
}

void VPROPS(const int32_t* idebug, const char* strmid, int32_t strmidLength, const double* tempin,
            const double* presin, double* compin, const int32_t* iphase, const int32_t* ncomp,
            const int32_t* nprop, double* props, int32_t* ierr) {
  const platform::ExportCall call;
  vendrakol::startLibrary();
  platform::HostOut status(ierr);
  const std::int32_t count = valueAt(ncomp);
  // PROPS holds at least its nine results; NPROP may clear fewer words, never more.
  const std::span<double> results =
      props != nullptr ? std::span<double>(props, api_flash::kPropsWords) : std::span<double>();
  constexpr auto kFailed = static_cast<std::int32_t>(api_flash::VectorFlashStatus::Failed);
  refusingDamage(
      status.get(), api_flash::kPropsFlashBase - kFailed,
      [&] {
        api_flash::VPROPS(valueAt(idebug), platform::hostText(strmid, strmidLength),
                          valueAt(tempin), valueAt(presin), hostArray(compin, count),
                          valueAt(iphase), count, valueAt(nprop), results, status.get());
      },
      [&] {
        // The words the call clears first: NPROP of them, never beyond the nine.
        const auto asked = static_cast<std::size_t>(std::max<std::int32_t>(valueAt(nprop), 0));
        clearAll(results.first(std::min(results.size(), asked)));
      });
}

}  // extern "C"
