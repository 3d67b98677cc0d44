// Core memory: words released at the end of a run read 0 when committed again, and the pages
// stay with the process (no page fault when the next run commits them) unless it asks to give
// them back.
#include "platform/core_memory.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kPages = 64;

std::size_t pageWords() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 4; }

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Commits KPAGES pages above FROM and writes a word in each; the minor page faults it took.
long commitAndTouch(std::size_t from, std::int32_t value) {
  const long before = minorFaults();
  EXPECT_TRUE(platform::coreCommit(from + kPages * pageWords()));
  std::int32_t* words = platform::coreWords();
  for (std::size_t p = 0; p < kPages; ++p) words[from + p * pageWords()] = value;
  return minorFaults() - before;
}

TEST(CoreMemory, ReleasedWordsReadZeroAndKeptPagesCostNoFault) {
  ASSERT_NE(platform::coreWords(), nullptr);
  const std::size_t from = platform::coreCommitted();
  std::int32_t* words = platform::coreWords();

  commitAndTouch(from, 5);
  platform::coreRelease(from);
  EXPECT_EQ(platform::coreCommitted(), from);

  // Committed again: every word reads 0; in a build without the address sanitizer the kept
  // pages take no page fault.
  const long again = commitAndTouch(from, 0);
  if (!kSanitized) {
    EXPECT_LT(again, static_cast<long>(kPages / 4));
  }
  for (std::size_t w = from; w < from + kPages * pageWords(); ++w) {
    if (words[w] != 0) {
      ADD_FAILURE() << "word " << w << " kept " << words[w];
      break;
    }
  }

  // Given back on request: the pages fault in afresh, still reading 0.
  platform::coreRelease(from);
  platform::coreGiveBack(from);
  EXPECT_EQ(platform::coreKeptWords(), 0U);
  const long fresh = commitAndTouch(from, 0);
  EXPECT_GE(fresh, static_cast<long>(kPages / 2));
  platform::coreRelease(from);
  platform::coreGiveBack(from);
}

// Pages of the reservation's words FROM to FROM + COUNT - 1 (0-based) that the machine holds.
std::size_t heldPages(std::size_t from, std::size_t count) {
  const std::size_t page = pageWords();
  std::vector<unsigned char> held((count + page - 1) / page);
  EXPECT_EQ(mincore(platform::coreWords() + from, count * 4, held.data()), 0);
  return static_cast<std::size_t>(
      std::count_if(held.begin(), held.end(), [](unsigned char f) { return (f & 1) != 0; }));
}

// A run that committed far more than it touched (an area got for a damaged size and never
// used) leaves the untouched pages untouched at its release: clearing them by writing would
// take every page from the machine. The words it did write still read 0 afterwards.
TEST(CoreMemory, ReleaseTakesNoPageTheRunNeverTouched) {
  ASSERT_NE(platform::coreWords(), nullptr);
  const std::size_t from = platform::coreCommitted();
  const std::size_t words = std::size_t{16} << 20;  // 64 MB
  ASSERT_TRUE(platform::coreCommit(from + words));
  std::int32_t* core = platform::coreWords();
  core[from] = 5;
  core[from + words - 1] = 5;
  platform::coreRelease(from);
  EXPECT_LT(heldPages(from, words), 16U);
  ASSERT_TRUE(platform::coreCommit(from + words));
  EXPECT_EQ(core[from], 0);
  EXPECT_EQ(core[from + words - 1], 0);
  platform::coreRelease(from);
  platform::coreGiveBack(from);
}

}  // namespace
