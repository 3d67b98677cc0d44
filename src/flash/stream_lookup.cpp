// The stream lookup of the flash and property calls.
#include "flash/stream_lookup.hpp"

#include <cstdint>
#include <string_view>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace flash {

namespace {

using problem::kMethodSetWord;
constexpr std::int32_t kPlainMode = 0;       // SRSET: no lock raised, marked changed
constexpr std::size_t kStreamIdLength = 12;  // the stream index's identifiers

constexpr std::int32_t status(StreamLookup s) { return static_cast<std::int32_t>(s); }

}  // namespace

std::int32_t SRBYNM(std::string_view strmid, std::int32_t& iset) {
  // 1. A blank identifier, one longer than the index's identifiers (cut to their length it
  // would name another stream), or no open problem, finds nothing.
  iset = 0;
  const std::size_t length = services::trimRight(strmid).size();
  if (length == 0 || length > kStreamIdLength) return status(StreamLookup::NotFound);
  if (problem::SLOTC2.sr.index == services::NOCORE) return status(StreamLookup::NotFound);

  // 2. The stream by name; one that is not there, or has no record, is not made current.
  if (problem::SRSETN(strmid, kPlainMode) == 0) return status(StreamLookup::NotFound);
  iset = problem::MainRecord(problem::SRPSET.set2).integer(kMethodSetWord);
  return status(StreamLookup::Found);
}

std::int32_t SRLOOK(std::string_view strmid, std::int32_t& iset) {
  if (SRBYNM(strmid, iset) != status(StreamLookup::Found)) {
    iset = 0;
    return status(StreamLookup::NotFound);
  }
  return takeStreamSet(iset);
}

std::int32_t takeStreamSet(std::int32_t iset) {
  if (!methods::methodSetHeld(iset)) return status(StreamLookup::NoMethodSet);
  std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
  methods::FLMSET(d3, d4, d5, ndig, iset);
  return status(StreamLookup::Found);
}

}  // namespace flash
