// Core memory over one reserved virtual region.
#include "platform/core_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Under the address sanitizer a release gives the pages back and protects them, so that a
// use of a word of an earlier run faults there; otherwise the pages stay with the process,
// cleared, and the next run's areas take them without a page fault.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepPages = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepPages = false;
#else
constexpr bool kKeepPages = true;
#endif
#else
constexpr bool kKeepPages = true;
#endif

struct Region {
  std::int32_t* base = nullptr;
  bool refused = false;
  std::size_t committed = 0;  // words, a whole number of pages
  std::size_t writable = 0;   // words readable and writable, all 0 beyond `committed`
  std::size_t limit = 0;      // 0 = none
};

Region& region() {
  static Region r;
  return r;
}

std::size_t pageWords() {
  static const std::size_t words = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 4;
  return words;
}

std::size_t roundToPages(std::size_t words) {
  const std::size_t page = pageWords();
  return (words + page - 1) / page * page;
}

void* wordAddress(std::size_t word) {  // 0-based
  return region().base + word;
}

}  // namespace

std::int32_t* coreWords() {
  Region& r = region();
  if (r.base == nullptr && !r.refused) {
    void* reserved = mmap(nullptr, kCoreReservedWords * sizeof(std::int32_t), PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
      r.refused = true;
    } else {
      r.base = static_cast<std::int32_t*>(reserved);
    }
  }
  return r.base;
}

std::size_t coreCommitted() { return region().committed; }

bool coreCommit(std::size_t words) {
  Region& r = region();
  if (words <= r.committed) return true;
  if (coreWords() == nullptr || words > kCoreReservedWords) return false;
  if (r.limit != 0 && words > r.limit) return false;
  const std::size_t target = std::min(roundToPages(words), kCoreReservedWords);
  if (target > r.writable) {
    if (mprotect(wordAddress(r.writable), (target - r.writable) * sizeof(std::int32_t),
                 PROT_READ | PROT_WRITE) != 0) {
      return false;
    }
    r.writable = target;
  }
  r.committed = target;
  core_detail::extent = CoreExtent{r.base, r.committed};
  return true;
}

void coreRelease(std::size_t keepWords) {
  Region& r = region();
  const std::size_t keep = roundToPages(keepWords);
  if (r.base == nullptr || keepWords >= r.committed) return;
  // The words of the last kept page beyond KEEPWORDS are cleared too: the next run's areas
  // start there.
  std::memset(wordAddress(keepWords), 0,
              (std::min(keep, r.committed) - keepWords) * sizeof(std::int32_t));
  if (keep >= r.committed) return;
  // Kept pages read 0 when they are committed again, as fresh ones do.
  if (kKeepPages) std::memset(wordAddress(keep), 0, (r.committed - keep) * sizeof(std::int32_t));
  r.committed = keep;
  core_detail::extent = CoreExtent{r.base, r.committed};
  if (!kKeepPages) coreGiveBack(keep);
}

void coreGiveBack(std::size_t keepWords) {
  Region& r = region();
  const std::size_t keep = std::max(roundToPages(keepWords), r.committed);
  if (r.base == nullptr || keep >= r.writable) return;
  const std::size_t bytes = (r.writable - keep) * sizeof(std::int32_t);
  // Dropping the pages makes them read 0 when they are committed again.
  madvise(wordAddress(keep), bytes, MADV_DONTNEED);
  mprotect(wordAddress(keep), bytes, PROT_NONE);
  r.writable = keep;
}

std::size_t coreKeptWords() { return region().writable - region().committed; }

void setCoreLimit(std::size_t words) { region().limit = words; }

}  // namespace platform
