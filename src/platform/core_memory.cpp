// Core memory over one reserved virtual region.
#include "platform/core_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Clears the kept words FROM to TO (0-based, whole pages). A page the machine holds is
// cleared in place, so that the next run takes it without a page fault; any other page is
// dropped, and reads 0 when it is touched again. A run may have committed far more than it
// touched (a damaged size got for an area it never used); writing zeros over those pages
// would take every one of them from the machine.
void clearKeptWords(std::size_t from, std::size_t to) {
  const std::size_t page = pageWords();
  const std::size_t pages = (to - from) / page;
  std::vector<unsigned char> held(pages);
  if (mincore(wordAddress(from), pages * page * sizeof(std::int32_t), held.data()) != 0) {
    std::memset(wordAddress(from), 0, (to - from) * sizeof(std::int32_t));
    return;
  }
  for (std::size_t p = 0; p < pages;) {
    const bool resident = (held[p] & 1) != 0;
    std::size_t q = p + 1;
    while (q < pages && ((held[q] & 1) != 0) == resident) ++q;
    const std::size_t bytes = (q - p) * page * sizeof(std::int32_t);
    if (resident) {
      std::memset(wordAddress(from + p * page), 0, bytes);
    } else {
      madvise(wordAddress(from + p * page), bytes, MADV_DONTNEED);
    }
    p = q;
  }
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
  if (kKeepPages) clearKeptWords(keep, r.committed);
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
