// The exported calls of the flash family: thin wrappers that read the host's arguments, one
// call at a time; and the host's error-control call and the iteration-history hook, which
// take no work of their own.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "api/access/access.hpp"
#include "api/flash/composition_flash.hpp"
#include "api/flash/flash_data_needs.hpp"
#include "api/flash/flash_request_checks.hpp"
#include "api/flash/fraction_word_miss.hpp"
#include "api/flash/host_vector_flash.hpp"
#include "api/flash/phase_properties_call.hpp"
#include "api/flash/saturation_scan.hpp"
#include "api/flash/stream_vector.hpp"
#include "exports/export_guard.hpp"
#include "flash/flash_notes.hpp"
#include "library_start.hpp"
#include "platform/export_arguments.hpp"
#include "platform/export_lock.hpp"
#include "services/damaged_data.hpp"
#include "services/work_stack.hpp"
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
// Returns whether the call met damage (its line is printed then).
// Any other exception that leaves the call (the process could not allocate what it asked
// for) is refused alike, with its own line (exports::guarded); true then too.
template <typename Call, typename Clear>
bool refusingDamage(std::string_view name, std::int32_t& ierr, std::int32_t failure, Call call,
                    Clear clear) {
  bool refused = false;
  exports::guarded(
      name,
      [&] {
        try {
          const services::RefuseDamage refuse;
          call();
        } catch (const services::DamagedData& damage) {
          clear();
          ierr = failure;
          // The damage line is the call's last: the lines held so far come before it.
          flash::sayHeldFailureLines();
          api_access::dropDamagedProblem(damage);
          refused = true;
        }
      },
      [&] {
        clear();
        ierr = failure;
        refused = true;
        flash::sayHeldFailureLines();
      });
  return refused;
}

// Every refused call says why on the output unit, in one line, its last. The routines that
// refuse it say their own line where they know more; a call whose refusal said none gets the
// line of its status here. The lines of flashes that failed on the way, and the refusal's line,
// are held until the status is known: the failures printed before the refusal's line, all
// forgotten when the call answers.
class RefusalLine {
 public:
  RefusalLine() : said_(api_flash::refusalLinesSaid()) {}
  // WHY: the line of a refusal; called only when the call said no line of its own.
  template <typename Why>
  void sayUnlessSaid(std::int32_t status, bool damaged, Why why) {
    if (status != 0 && !damaged && api_flash::refusalLinesSaid() == said_) {
      api_flash::sayRefused(why());
    }
    failures_.settle(status != 0 || damaged);
  }

 private:
  std::uint64_t said_;
  flash::HeldFailureLines failures_;
};

std::string text(std::string_view what, std::int32_t value) {
  return std::string(what) + " " + std::to_string(value);
}

std::string streamNamed(std::string_view strmid) {
  std::string id(strmid.substr(0, 12));
  id.resize(id.find_last_not_of(' ') == std::string::npos ? 0 : id.find_last_not_of(' ') + 1);
  return id.empty() ? "THE BLANK STREAM NAME NAMES NO STREAM OF THE PROBLEM"
                    : "STREAM " + id + " IS NO STREAM OF THE PROBLEM";
}

std::string listingLine(std::string_view listing, std::int32_t status) {
  return "THE LISTING " + std::string(listing) + " CANNOT BE OPENED (" + text("ERROR", status) +
         "): NOTHING IS EVALUATED";
}

constexpr std::string_view kNoAmount =
    "COMPIN HOLDS NO AMOUNT TO FLASH (ITS SUM NOT ABOVE 0 OR NOT FINITE, OR AN AMOUNT NEGATIVE "
    "OR NOT FINITE)";

std::string countLine(std::int32_t ncomp) {
  return text("NCOMP", ncomp) + " IS NOT THE PROBLEM'S " +
         text("COMPONENT COUNT", api_flash::streamVectorComponents()) +
         " (AT MOST 200), OR AN ARRAY IS NULL";
}

std::string uflshRefusal(std::int32_t status, std::int32_t iftype);

// What a VFLASH status below -102 means, with the status: the flash's own failures and those
// of the searches of type 12, each status of UFLSH E inside it named as UFLSH names it.
std::string vflashFailure(std::int32_t status) {
  const std::string code = " (STATUS " + std::to_string(status) + ")";
  const auto inner = [&](std::int32_t base) { return base - status; };
  if (status <= -1000) {
    if (const std::string miss = api_flash::fractionWordMissLine();
        status == -1020 && !miss.empty()) {
      return miss + code;
    }
    if (status == -1010 || status == -1020) {
      return "THE VAPOUR-FRACTION SEARCH REACHED MAXIT, OR ITS SCAN ITS 10 LEVELS, WITHOUT "
             "MEETING VFRAC" +
             code;
    }
    if (status == -1030) {
      return "NO STATE HAS VFRAC: THE VAPOUR FRACTION JUMPS PAST IT AT ONE ENTHALPY BETWEEN THE "
             "LIMITS" +
             code;
    }
    return text("A FLASH OF THE VAPOUR-FRACTION SEARCH FAILED WITH UFLSH STATUS", inner(-1000)) +
           code;
  }
  if (status <= api_flash::kFlashLiquidEntropy) {
    return text("THE LIQUID ENTROPY FAILED WITH STATUS", inner(api_flash::kFlashLiquidEntropy)) +
           code;
  }
  if (status <= api_flash::kFlashDewBase) {
    return text("THE DEW-POINT FLASH FOR HMAX FAILED WITH UFLSH STATUS",
                inner(api_flash::kFlashDewBase)) +
           code;
  }
  if (status <= api_flash::kFlashVapourEntropy) {
    return text("THE VAPOUR ENTROPY FAILED WITH STATUS", inner(api_flash::kFlashVapourEntropy)) +
           code;
  }
  if (status <= api_flash::kFlashBubbleBase) {
    return text("THE BUBBLE-POINT FLASH FOR HMIN FAILED WITH UFLSH STATUS",
                inner(api_flash::kFlashBubbleBase)) +
           code;
  }
  // -(100 + e): UFLSH status e, said as UFLSH says it.
  const std::int32_t e = inner(api_flash::kFlashBase);
  std::string why = uflshRefusal(e, 0);
  const std::size_t named = why.rfind(" (STATUS ");
  if (named != std::string::npos) why.resize(named);
  return why + code;
}

// The line of a dew or bubble point search (types 4-7) refused without a line of its own. Its
// start (START: the input or the stream-vector word that holds it) is where the search begins,
// and one far from the point may end with no point found where a nearer start finds it.
// STATUS is the call's own status, as the line closes with it. Where the route's flashes showed
// the feed split only into two liquids, a second liquid forming where the point was sought, the
// line says so: no start finds a point there (methane / propane / toluene at 80,000 kPa, whose
// phase forming near 211 K is as dense as a liquid).
std::string saturationSearchRefusal(std::int32_t iftype, std::string_view start,
                                    std::string_view status) {
  const bool findsP = iftype == 4 || iftype == 6;
  const std::string head = "THE SEARCH FROM THE START GIVEN (" + std::string(start) +
                           ") FOUND NO " + (iftype <= 5 ? "DEW POINT" : "BUBBLE POINT");
  if (api_flash::secondLiquidFormsAtScannedEdge()) {
    return head + ": WHERE THE FEED SPLITS NEAREST IT, A SECOND LIQUID FORMS" +
           (iftype <= 5 ? "" : ", NOT A VAPOUR") + " (" + std::string(status) + ")";
  }
  return head +
         " THAT THE FLASHES BESIDE IT CONFIRM: THE START MAY LIE TOO FAR FROM THE POINT, OR THE "
         "FEED HAS NONE AT THE " +
         (findsP ? "TEMPERATURE" : "PRESSURE") + " GIVEN (" + std::string(status) + ")";
}

// Whether IFTYPE is a dew or bubble point search from a start (types 4-7).
constexpr bool saturationSearch(std::int32_t iftype) { return iftype >= 4 && iftype <= 7; }

// The line of a refused VFLASH that printed none.
std::string vflashRefusal(std::int32_t status, const api_flash::FlashRequest& in,
                          std::string_view strmid) {
  const std::string_view refused = ": THE FLASH IS REFUSED";
  if (status > 0) return listingLine("VFlash.txt", status);
  switch (status) {
    case api_flash::kFlashNoAmount:
      return std::string(kNoAmount) + std::string(refused);
    case api_flash::kFlashUnknownStream:
      return streamNamed(strmid) + std::string(refused);
    case api_flash::kFlashComponentCount:
      return countLine(in.ncomp) + std::string(refused);
    case api_flash::kFlashBadType:
      return text("FLASH TYPE", in.iftype) + " IS NOT 1 TO 12" + std::string(refused);
    case api_flash::kFlashBadInput:
      if (!api_flash::flashInputsUsable(in)) {
        return text("AN INPUT FLASH TYPE", in.iftype) +
               " READS IS NULL, NOT A NUMBER OR OUT OF ITS RANGE" + std::string(refused);
      }
      // The request's checks refuse a start not above 0, so a search ran from PRESIN or TEMPIN.
      if (saturationSearch(in.iftype)) {
        const bool findsP = in.iftype == 4 || in.iftype == 6;
        return saturationSearchRefusal(in.iftype, findsP ? "PRESIN" : "TEMPIN", "STATUS -101");
      }
      return "THE FLASH FOUND NO STATE THAT MEETS THE REQUEST (STATUS -101)";
    default:
      return status < api_flash::kFlashBadType ? vflashFailure(status)
                                               : text("THE FLASH FAILED WITH STATUS", status);
  }
}

// The line of a refused VPROPS that printed none.
std::string vpropsRefusal(std::int32_t status, std::int32_t ncomp, std::int32_t iphase,
                          std::string_view strmid) {
  const std::string_view refused = ": THE PROPERTIES ARE REFUSED";
  if (status > 0) return listingLine("VProps.txt", status);
  if (status <= api_flash::kPropsFlashBase) {
    return text("THE FLASH OF THE COMPOSITION FAILED WITH UFLSH STATUS",
                api_flash::kPropsFlashBase - status);
  }
  switch (status) {
    case api_flash::kPropsNoAmount:
      return std::string(kNoAmount) + std::string(refused);
    case api_flash::kPropsUnknownStream:
      return streamNamed(strmid) + std::string(refused);
    case api_flash::kPropsComponentCount:
      return countLine(ncomp) + std::string(refused);
    case api_flash::kPropsEnthalpy:
      if (iphase != 1 && iphase != 2) {
        return text("IPHASE", iphase) + " IS NOT 1 (VAPOUR) OR 2 (LIQUID)" + std::string(refused);
      }
      return text("THE ENTHALPY OF THE PHASE FAILED: STATUS", status);
    default:
      return text("A PROPERTY OF THE PHASE FAILED: STATUS", status);
  }
}

// The line of a refused UFLSH that printed none.
std::string uflshRefusal(std::int32_t status, std::int32_t iftype) {
  using S = api_flash::VectorFlashStatus;
  switch (static_cast<S>(status)) {
    case S::BadType:
      return text("FLASH TYPE", iftype) + " IS NOT 1 TO 11: THE FLASH IS REFUSED";
    case S::NoRate:
      return "THE FEED RATE (WORD 1) IS NOT ABOVE 0 AND FINITE, OR BELOW THE FLASH'S FLOW "
             "THRESHOLD: THE FLASH IS REFUSED";
    case S::TooSmall:
      return "A STREAM VECTOR OR KVEC IS NULL: THE FLASH IS REFUSED";
    case S::NoEntropy:
      return "NO ENTROPY IS STORED BY A VFLASH OF TYPE 8 OR 9: THE FLASH IS REFUSED";
    case S::AboveWaterCritical:
      return "NO WATER DEW POINT AT OR ABOVE WATER'S CRITICAL TEMPERATURE (STATUS 7)";
    case S::NoWaterDewPoint:
      return "THE FLASHES SHOW NO WATER-RICH PHASE FORMING FROM THE GAS (STATUS 8)";
    case S::OutsideFreeWaterModel:
      return "THE STATE LIES BEYOND THE FREE-WATER MODEL (STATUS 9)";
    case S::SecondLiquid:
      return "THE STABLE STATE HOLDS A SECOND LIQUID THE METHOD SET CANNOT REPORT (STATUS 10)";
    case S::Failed:
      // A dew or bubble point search starts from the feed's pressure word (3) where the type
      // gives the temperature, else from its temperature word (2).
      if (saturationSearch(iftype)) {
        const bool findsP = iftype == 4 || iftype == 6;
        return saturationSearchRefusal(
            iftype, findsP ? "FEED WORD 3, THE PRESSURE" : "FEED WORD 2, THE TEMPERATURE",
            "STATUS 1");
      }
      return text("THE FLASH FAILED WITH UFLSH STATUS", status);
    default:
      return text("THE FLASH FAILED WITH UFLSH STATUS", status);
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
  exports::guarded(
      "ERSETU", [] { vendrakol::startLibrary(); }, [] {});
}

void OTHIST(const void* /*a*/, const void* /*b*/, const void* /*c*/) {
  const platform::ExportCall call;
  exports::guarded(
      "OTHIST", [] { vendrakol::startLibrary(); }, [] {});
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
  api_flash::forgetSecondLiquidEdge();  // a line of this call's search alone
  RefusalLine line;
  const bool damaged = refusingDamage(
      "UFLSH", status.get(), kFailed,
      [&] {
        api_flash::hostUFLSH(streamVector(feed), phases[0], phases[1], phases[2], k,
                             platform::hostValue(iftype, 0), status.get());
      },
      [&] {
        for (const std::span<float> v : phases) clearAll(v);
        clearAll(k);
      });
  line.sayUnlessSaid(status.get(), damaged,
                     [&] { return uflshRefusal(status.get(), platform::hostValue(iftype, 0)); });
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
  const services::WorkFrame<std::array<std::array<double, api_flash::kMostFlashComponents>, 3>>
      scratchFrame;
  std::array<std::array<double, api_flash::kMostFlashComponents>, 3>& scratch = *scratchFrame;
  const auto phaseArray = [&](double* address, std::size_t k) {
    return address != nullptr ? hostArray(address, in.ncomp)
                              : hostArray(scratch[k].data(), in.ncomp);
  };
  api_flash::FlashResults out;
  out.compV = phaseArray(compv, 0);
  out.compL = phaseArray(compl_, 1);
  out.compW = phaseArray(compw, 2);
  api_flash::forgetSecondLiquidEdge();  // a line of this call's search alone
  RefusalLine line;
  const bool damaged = refusingDamage(
      "VFLASH", status.get(), api_flash::kFlashBase - 1,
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
  line.sayUnlessSaid(status.get(), damaged, [&] {
    return vflashRefusal(status.get(), in, platform::hostText(strmid, strmidLength));
  });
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
  api_flash::forgetSecondLiquidEdge();  // a line of this call's search alone
  RefusalLine line;
  const bool damaged = refusingDamage(
      "VPROPS", status.get(), api_flash::kPropsFlashBase - kFailed,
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
  line.sayUnlessSaid(status.get(), damaged, [&] {
    return vpropsRefusal(status.get(), count, valueAt(iphase),
                         platform::hostText(strmid, strmidLength));
  });
}

}  // extern "C"
