// Helpers of the storage tests: a started file layer over a temporary directory, the abort report
// of a failing call, and a started storage manager over one attached group for the block-structure
// tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/block_builders.hpp"
#include "fixtures/file_groups.hpp"
#include "platform/platform.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

// Helpers of the file-layer tests: a started layer over a temporary directory, attaching a
// group, and catching the abort report of a failing call.
namespace file_tests {

// What an abort left: the message (its continuation lines joined), the heading line and
// the items as printed ("REQ GRP 21").
struct Abort {
  bool stopped = false;
  std::string message;
  std::string heading;
  std::vector<std::string> items;
};

inline Abort collectAbort() {
  Abort abort;
  abort.stopped = true;
  const std::string prefix = "*** ABORT ***  ";
  const std::string more = "               ... ";
  for (int k = 1; k <= services::MSGTXT.lineCount; ++k) {
    std::string line = services::MSGTXT.lines(static_cast<std::size_t>(k)).str();
    const bool continued = line.size() == 78 && line.substr(74) == " ...";
    if (k == 1 || line.rfind(more, 0) == 0) {
      std::string text = line.substr(k == 1 ? prefix.size() : more.size());
      // The characters under a " ..." mark open the next line.
      if (continued && k < services::MSGTXT.lineCount &&
          services::MSGTXT.lines(static_cast<std::size_t>(k + 1)).str().rfind(more, 0) == 0) {
        text.resize(text.size() - 4);
      }
      abort.message += text;
    } else if (line.find("SUBSYSTEM") != std::string::npos) {
      abort.heading = std::string(services::trimRight(line));
    }
  }
  abort.message = std::string(services::trimRight(abort.message));
  for (int k = 1; k <= services::ERITEM.count; ++k) {
    abort.items.push_back(
        std::string(services::ERITEM.items(static_cast<std::size_t>(k)).trimmed()));
  }
  return abort;
}

// Runs CALL, which must end in an abort report (exit status 15), and returns the report.
inline Abort abortOf(const std::function<void()>& call) {
  testing_support::StopThrows stop;
  services::ERINIT();
  try {
    call();
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 15);
    return collectAbort();
  }
  return Abort{};
}

// Checks that CALL ends in MESSAGE with exactly ITEMS.
inline void expectAbort(const std::function<void()>& call, const std::string& message,
                        const std::vector<std::string>& items) {
  const Abort abort = abortOf(call);
  ASSERT_TRUE(abort.stopped) << "no abort; expected " << message;
  EXPECT_EQ(abort.message, message);
  EXPECT_EQ(abort.items, items);
}

struct Attached {
  std::int32_t sequence = 0;
  std::string file;
  std::string level;
  std::string description;
  std::int32_t masterLength = 0;
  std::int32_t masterAddress = 0;
};

inline Attached attach(std::int32_t group, const std::string& base, std::int32_t irw = 20,
                       std::int32_t lun = -1, std::int32_t sizeCode = 1) {
  Attached a;
  services::FixedText<12> file;
  services::FixedText<12> level;
  services::FixedText<100> description;
  storage::FIATCH(group, a.sequence, sizeCode, irw, lun, base, "TEST", file, level, description,
                  a.masterLength, a.masterAddress);
  a.file = file.trimmed();
  a.level = level.trimmed();
  a.description = description.trimmed();
  return a;
}

// A started file layer over a temporary directory; started again at the end so that no
// file stays open.
class FileLayerTest : public ::testing::Test {
 protected:
  FileLayerTest() {
    services::ERINIT();
    storage::FIINIT();
  }
  ~FileLayerTest() override { storage::FIINIT(); }

  // An abort that a test does not expect fails the test instead of ending the process.
  testing_support::StopThrows stop_;

  // A group of files of the given record sizes (all created) under the name "NAME.zn".
  fixtures::FileGroupPlan group(std::int32_t number, std::vector<std::int32_t> sizes,
                                std::string name = "db") const {
    fixtures::FileGroupPlan plan;
    plan.group = number;
    plan.baseName = dir_.file(name + ".zn").string();
    plan.files.clear();
    for (std::int32_t size : sizes) plan.files.push_back({size, true, -1});
    plan.file = "DB FILE";
    plan.level = "LEVEL 5";
    plan.description = "A TEST GROUP";
    return plan;
  }

  const storage::FileUnit& unit(std::int32_t k) const {
    return storage::fileLayer.units(static_cast<std::size_t>(k));
  }

  testing_support::TempDir dir_;
};

// Pages of core words FIRST to FIRST + COUNT - 1 that the machine holds in memory: a
// page no one touched since it was committed is not among them.
inline std::size_t residentCorePages(std::int64_t first, std::int64_t count) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(platform::coreWords() + (first - 1));
  const std::uintptr_t end = start + static_cast<std::uintptr_t>(count) * 4;
  const std::uintptr_t begin = start / page * page;
  std::vector<unsigned char> flags((end - begin + page - 1) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, flags.data()), 0);
  return static_cast<std::size_t>(
      std::count_if(flags.begin(), flags.end(), [](unsigned char f) { return (f & 1) != 0; }));
}

}  // namespace file_tests

// A started storage manager over one attached output group, for the block-structure tests.
namespace block_tests {

// A damage to the top sub-block of an index or paged block: words of the stored block
// (numbered from 1) set to new values.
struct TopDamage {
  std::string what;
  std::vector<std::pair<std::int32_t, std::int32_t>> words;  // word, value
};

// The damages that leave a top sub-block readable as a sub-block but without the sectors
// its header and page pointers need, for the stored top IMAGE (its header words at least).
inline std::vector<TopDamage> topDamages(const std::vector<std::int32_t>& image) {
  namespace head = storage::sbhead;
  const auto word = [&](std::int32_t k) { return image[static_cast<std::size_t>(k - 1)]; };
  const auto kind = [](storage::SectorKind k) {
    return static_cast<std::int32_t>(storage::kindIndex(k)) - 1;
  };
  const std::int32_t integerCount = head::kFirstCount + kind(storage::SectorKind::Integer);
  const std::int32_t integerTable =
      word(head::kFirstTableOffset + kind(storage::SectorKind::Integer));
  // The disk-pointer table: lengths, offsets and entry sizes of its two sectors. With one
  // sector it holds the first sector's three words.
  const std::int32_t pointerCount = head::kFirstCount + kind(storage::SectorKind::Pointer);
  const std::int32_t pointerTable =
      word(head::kFirstTableOffset + kind(storage::SectorKind::Pointer));
  return {
      {"no header sector", {{integerCount, 0}}},
      {"a header sector of 4 words", {{integerTable + 1, 4}}},
      {"no page-pointer sector",
       {{pointerCount, 1},
        {pointerTable + 1, word(pointerTable + 1)},
        {pointerTable + 2, word(pointerTable + 3)},
        {pointerTable + 3, word(pointerTable + 5)}}},
      {"no room for the pages the header counts", {{word(head::kSizingOffset) + 1, 0}}},
  };
}

// The word (from 1) of a stored top sub-block IMAGE that holds word K of the block's header
// (integer sector 1: NENT, NPAG, ...).
inline std::int32_t topHeaderWord(const std::vector<std::int32_t>& image, std::int32_t k) {
  const auto kind = static_cast<std::int32_t>(storage::kindIndex(storage::SectorKind::Integer));
  const std::int32_t table =
      image[static_cast<std::size_t>(storage::sbhead::kFirstTableOffset + kind - 2)];
  // One integer sector: its length, then its offset.
  return image[static_cast<std::size_t>(table + 2 - 1)] + k;
}

class BlockTest : public file_tests::FileLayerTest {
 protected:
  void SetUp() override {
    plan = group(21, {125, 250, 500});
    fixtures::createFileGroup(plan);
    startRun();
  }

  // A new run: the group detached (its free-space record written), then core store,
  // sub-blocks and files started from nothing and the group attached again as the output.
  void startRun() {
    if (sequence != 0) storage::FIDTCH(sequence, storage::kCloseKeep);
    storage::FIINIT();
    storage::CMINIT(0, 0, 0);
    storage::SBINIT();
    sequence = file_tests::attach(21, plan.baseName).sequence;
    storage::FISTA2(sequence, 2);
  }

  // The first COUNT words of the block at disk address ADDRESS, read from its file, and
  // words written over it from word FIRST (from 1), as a damaged file would hold them.
  std::vector<std::int32_t> blockWords(std::int32_t address, std::size_t count) const {
    return fixtures::readFileWords(fileName(address), firstWordOf(address), count);
  }
  void writeBlockWords(std::int32_t address, std::size_t first,
                       const std::vector<std::int32_t>& words) const {
    fixtures::writeFileWords(fileName(address), firstWordOf(address) + first - 1, words);
  }

  fixtures::FileGroupPlan plan;
  std::int32_t sequence = 0;

 private:
  std::int32_t fileOf(std::int32_t address) const { return storage::fileCodeOf(address) % 10; }
  std::string fileName(std::int32_t address) const {
    return fixtures::groupFileName(plan, fileOf(address));
  }
  std::size_t firstWordOf(std::int32_t address) const {
    const auto& file = plan.files[static_cast<std::size_t>(fileOf(address) - 1)];
    return static_cast<std::size_t>(storage::recordOf(address) - 1) *
           static_cast<std::size_t>(file.recordSize);
  }
};

}  // namespace block_tests
