/*
 * Checks how sub-blocks travel between core and disk by way of disk pointers. flatIntegers()
 * builds a block in core, write() stores it and lets SBWTC fill in the pointer, and SBRDC or SBRDA
 * then brings it back into core or into an array, while SBDLOC finds a single sector. SBCUR
 * describes the sub-block handled last, so its offsets must be taken before the next block is
 * built or read. The later tests change stored words or pointers and expect an abort report in
 * place of wrong data.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/file_groups.hpp"
#include "storage/storage.hpp"
#include "storage_test_support.hpp"

namespace {

using file_tests::abortOf;
using file_tests::FileLayerTest;
using services::NOCORE;
using services::NODISK;
using storage::CORSTO;
using storage::DiskPointer;
using storage::dp;
using storage::SBCUR;
using storage::SectorKind;
using storage::SubBlockSpec;
namespace dpword = storage::dpword;

class SubBlockIo : public FileLayerTest {
 protected:
  // The base class has already started the file layer. Core store and sub-blocks are started
  // before a block can be built, and the files must exist before they are attached.
  void SetUp() override {
    storage::CMINIT(0, 0, 0);
    storage::SBINIT();
    plan = group(21, {125, 250, 125});
    fixtures::createFileGroup(plan);
    attachOutput();
  }

  // Kept apart from SetUp because the test of a new run has to attach the same files a second
  // time.
  void attachOutput() {
    sequence = file_tests::attach(21, plan.baseName).sequence;
    storage::FISTA2(sequence, 2);
  }

  // A flat integer block holding `values`, built in a new core area.
  std::int32_t flatIntegers(const std::vector<std::int32_t>& values) {
    std::int32_t len = 0;
    std::int32_t p = NOCORE;
    std::int32_t ierr = 0;
    // A length of 0 and NOCORE ask for a new area; both come back set. The count of values is the
    // only sector length that is not 0.
    storage::SBSGLC(len, p, 0, ierr, 0, 0, 0, static_cast<std::int32_t>(values.size()), 0, 0, 0);
    storage::SBIDC(len, p, static_cast<std::int32_t>(storage::BlockType::FlatInteger), 0, 0);
    // Taken right after the build, while SBCUR still describes this block. It points one word
    // before the data, so the first value goes to data + 1.
    const std::int32_t data = SBCUR.pointer(SectorKind::Integer, 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
      CORSTO[data + static_cast<std::int32_t>(i) + 1] = values[i];
    }
    return p;
  }

  // The pointer is both input and output: empty, it gets a new place on disk; filled, it names the
  // block to rewrite. The status is 1 when the pointer changed and must be kept by its owner, and
  // 0 when it stayed the same.
  std::int32_t write(std::int32_t p, DiskPointer& pointer) {
    std::int32_t status = -1;
    storage::SBWTC(0, p, pointer, status);
    return status;
  }

  fixtures::FileGroupPlan plan;
  std::int32_t sequence = 0;
};

// Little-endian bytes of 32-bit words, built without the host's byte order.
std::vector<unsigned char> littleEndian(const std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes;
  for (const std::int32_t word : words) {
    // Shifting the unsigned form keeps negative words well defined: -5 is FFFFFFFB hex and gives
    // the bytes FB FF FF FF.
    const auto bits = static_cast<std::uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<unsigned char>((bits >> shift) & 0xFFu));
    }
  }
  return bytes;
}

TEST_F(SubBlockIo, WrittenBlockIsPinnedByteForByte) {
  const std::int32_t p = flatIntegers({1, 2, 3, 4, -5});
  DiskPointer pointer = storage::emptyDiskPointer();
  EXPECT_EQ(write(p, pointer), 1);
  const std::int32_t address = dp(pointer, dpword::kAddress);
  // The second to seventh pointer words repeat words 1 to 6 of the block's header, which is what
  // lets a later read tell whether it met the right block.
  EXPECT_EQ(pointer, (DiskPointer{0, 4, 0, 30, 30, 24, 0, address, 0}))
      << "type 4, 30 words, header 24";
  const std::int32_t file = storage::fileCodeOf(address) % 10;
  const std::int32_t record = storage::recordOf(address);
  ASSERT_EQ(storage::fileCodeOf(address) / 10, 21);
  // The address fixes the file, and the files differ in record size, so the size is looked up
  // instead of assumed.
  const std::int32_t recordWords = plan.files[static_cast<std::size_t>(file - 1)].recordSize;

  constexpr std::int32_t N = NOCORE;
  // 6 + 8 + 8 + 2 words come before the data, which explains the header length of 24. The integer
  // table stands behind word 22: word 23 is the sector's length, 5, and word 24 its offset, 24.
  // Five values end at word 29, and one word of padding makes the length even. N marks a kind of
  // sector that the block lacks.
  const std::vector<std::int32_t> image = {4, 0, 30, 30, 24, 0,           // words 1-6
                                           0, 0, 0, 0, 1, 0, 0, 0,        // sizing, counts
                                           N, N, N, N, 22, N, N, N,       // offsets
                                           5, 24,                         // integer table
                                           1, 2, 3, 4, -5, 0};            // data, padding
  const auto words =
      fixtures::readRecordWords(fixtures::groupFileName(plan, file), recordWords, record, 30);
  EXPECT_EQ(littleEndian(words), littleEndian(image));
  // The file is also compared as plain bytes, 30 words of 4, so an error in reading words cannot
  // hide one in writing them.
  const std::string raw = testing_support::readFile(fixtures::groupFileName(plan, file))
                              .substr(static_cast<std::size_t>(record - 1) * 4 * recordWords, 120);
  EXPECT_EQ(std::vector<unsigned char>(raw.begin(), raw.end()), littleEndian(image));
}

TEST_F(SubBlockIo, ReadBackIntoCoreAndIntoAnArray) {
  const std::int32_t p = flatIntegers({10, 20, 30});
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);
  // Starts the sub-block state afresh, so what SBCUR shows below comes from the read and not from
  // building the block.
  storage::SBINIT();

  std::int32_t len = 0;
  std::int32_t q = NOCORE;
  std::int32_t status = -1;
  storage::SBRDC(len, q, pointer, status);
  EXPECT_EQ(status, 0);
  // 24 header words and three values make 27, padded to 28.
  EXPECT_EQ(len, 28);
  EXPECT_EQ(CORSTO[SBCUR.pointer(SectorKind::Integer, 1) + 3], 30);
  EXPECT_EQ(SBCUR.header(1), 4);

  // Twelve words longer than the block and filled with -1, so that anything written past word 28
  // would show.
  std::vector<std::int32_t> array(40, -1);
  storage::SBRDA(40, array, pointer, status);
  EXPECT_EQ(status, 0);
  // For an array the offset counts from its start. As the array is indexed from 0, array[24] is
  // already the first value, where core needs + 1.
  EXPECT_EQ(SBCUR.pointer(SectorKind::Integer, 1), 24);
  EXPECT_EQ(array[24], 10);
  EXPECT_EQ(array[28], -1) << "words past the block are untouched";

  // Through an empty pointer nothing is read and SBCUR stays.
  std::int32_t untouched = NOCORE;
  storage::SBRDC(len, untouched, storage::emptyDiskPointer(), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(untouched, NOCORE);
  EXPECT_EQ(SBCUR.pointer(SectorKind::Integer, 1), 24);
}

TEST_F(SubBlockIo, RewritesInPlaceUnlessTheShapeChanges) {
  const std::int32_t p = flatIntegers({1, 2, 3, 4, 5});
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);
  const std::int32_t address = dp(pointer, dpword::kAddress);

  // A change of data alone leaves every word of the pointer as it was, so the write reports 0
  // although the file is rewritten.
  CORSTO[SBCUR.pointer(SectorKind::Integer, 1) + 1] = 99;
  EXPECT_EQ(write(p, pointer), 0) << "same lengths, same identity: unchanged";
  EXPECT_EQ(dp(pointer, dpword::kAddress), address);
  storage::SBIDC(0, p, 0, 7, 0);
  EXPECT_EQ(write(p, pointer), 1) << "identity word 2 changed";
  EXPECT_EQ(dp(pointer, dpword::kAddress), address);
  EXPECT_EQ(dp(pointer, dpword::kId2), 7);

  // A larger block moves; the old record returns to the free space and is used again.
  const std::int32_t bigger = flatIntegers(std::vector<std::int32_t>(200, 8));
  // 24 + 200 = 224 words no longer fit the place of a 30-word block, so the pointer gets a new
  // address.
  EXPECT_EQ(write(bigger, pointer), 1);
  EXPECT_NE(dp(pointer, dpword::kAddress), address);
  EXPECT_EQ(dp(pointer, dpword::kTotalLength), 224);
  DiskPointer other = storage::emptyDiskPointer();
  // One integer makes a block of 26 words, which lands in the record just given back.
  write(flatIntegers({1}), other);
  EXPECT_EQ(dp(other, dpword::kAddress), address);

  std::vector<std::int32_t> array(300);
  std::int32_t status = -1;
  storage::SBRDA(300, array, pointer, status);
  EXPECT_EQ(array[24 + 199], 8);
}

TEST_F(SubBlockIo, BlocksSurviveDetachAndANewRun) {
  const std::int32_t p = flatIntegers({4, 5, 6});
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);
  // Detaching writes the free-space record, so it has to come before FIINIT starts the file layer
  // from nothing.
  storage::FIDTCH(sequence, storage::kCloseKeep);

  storage::FIINIT();
  storage::CMINIT(0, 0, 0);
  storage::SBINIT();
  attachOutput();
  std::int32_t len = 0;
  std::int32_t q = NOCORE;
  std::int32_t status = -1;
  // The pointer is the one thing carried over from the first run; the words must come from the
  // file.
  storage::SBRDC(len, q, pointer, status);
  EXPECT_EQ(CORSTO[SBCUR.pointer(SectorKind::Integer, 1) + 2], 5);
}

TEST_F(SubBlockIo, DiskPointerCheck) {
  struct Case {
    DiskPointer pointer;
    std::int32_t status;  // -1: aborts
    std::vector<std::string> items;
  };
  // The fourth, fifth, sixth and eighth pointer words are the total, used and header length and
  // the address. An address with nothing but a total length is a valid raw pointer. A total of 0
  // aborts, and so does a typed pointer with a used length of 0. The report lists the used and
  // header lengths just for the typed one.
  const std::vector<Case> cases = {
      {storage::emptyDiskPointer(), 1, {}},
      {{0, 0, 0, 50, 0, 0, 0, 21000007, 0}, 0, {}},
      {{0, 0, 0, 0, 0, 0, 0, 21000007, 0}, -1, {"POINTER 21000007", "TOT LEN 0"}},
      {{0, 4, 0, 40, 0, 24, 0, 21000007, 0},
       -1,
       {"POINTER 21000007", "TOT LEN 40", "PRT LEN 0", "HDR LEN 24"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.size());
    std::int32_t status = -9;
    if (c.status >= 0) {
      storage::SBCHKP(c.pointer, status);
      EXPECT_EQ(status, c.status);
    } else {
      file_tests::expectAbort([&] { storage::SBCHKP(c.pointer, status); },
                              "DISK BLOCK LENGTHS INVALID", c.items);
    }
  }
}

TEST_F(SubBlockIo, AreasThatAreTooSmallAbort) {
  const std::int32_t p = flatIntegers(std::vector<std::int32_t>(16, 1));
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);
  ASSERT_EQ(dp(pointer, dpword::kTotalLength), 40);
  // The block needs 24 + 16 = 40 words. An existing area is not enlarged: 30 words end in an
  // abort, and so does an array that is a single word short.
  std::int32_t len = 30;
  std::int32_t area = storage::ICMGTI(30, 0);
  std::int32_t status = 0;
  file_tests::expectAbort([&] { storage::SBRDC(len, area, pointer, status); },
                          "NOT ENOUGH SPACE AVAILABLE IN EXISTING CORE AREA",
                          {"REQUIRE 40", "AVAIL 30"});
  std::vector<std::int32_t> array(39);
  file_tests::expectAbort([&] { storage::SBRDA(39, array, pointer, status); },
                          "NOT ENOUGH SPACE AVAILABLE IN USER ARRAY", {"REQUIRE 40", "AVAIL 39"});
}

TEST_F(SubBlockIo, LocatesSectorsByPartialReads) {
  static constexpr std::array<std::int32_t, 2> pointerLengths{3, 0};
  static constexpr std::array<std::int32_t, 2> pointerSizes{9, 9};
  // A negative length refers to a sizing value: -1 takes the first one, 6, so the sector holds 6
  // doubles, or 12 words.
  static constexpr std::array<std::int32_t, 1> reals{-1};
  static constexpr std::array<std::int32_t, 1> sizing{6};
  SubBlockSpec spec;
  spec[SectorKind::Pointer] = {pointerLengths, pointerSizes};
  spec[SectorKind::Double] = {reals, {}};
  spec.sizing = sizing;
  std::int32_t len = 0;
  std::int32_t p = NOCORE;
  std::int32_t ierr = 0;
  storage::SBMLTC(len, p, 0, ierr, spec);
  // Saved now because SBCUR will describe something else once other blocks are handled; it is the
  // value SBDLOC is compared with.
  const std::int32_t doubleOffset = SBCUR.offsets(7)(1);
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);

  struct Case {
    std::int32_t kind, num, status, nwords;
  };
  // Three entries of 9 words make 27. Status 2 covers whatever has no words to offer: the empty
  // second pointer sector, a third one that does not exist, integers that the block lacks, and
  // kind 0, which is no kind.
  for (const Case& c : {Case{1, 1, 0, 27}, Case{1, 2, 2, 0}, Case{7, 1, 0, 12}, Case{4, 1, 2, 0},
                        Case{1, 3, 2, 0}, Case{0, 1, 2, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.kind << "/" << c.num);
    std::int32_t status = -1;
    std::int32_t nwords = 0;
    std::int32_t offset = 0;
    storage::SBDLOC(len, dp(pointer, dpword::kAddress), c.kind, c.num, status, nwords, offset);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(nwords, c.nwords);
      if (c.kind == 7) {
        EXPECT_EQ(offset, doubleOffset);
      }
    }
  }
  std::int32_t status = -1;
  std::int32_t nwords = 0;
  std::int32_t offset = 0;
  // Without a disk address there is nothing to read, which is status 1 and not an abort.
  storage::SBDLOC(len, NODISK, 1, 1, status, nwords, offset);
  EXPECT_EQ(status, 1);
}

// A sector table that places a sector outside its block, or a block length that claims more
// than the file holds, ends the locate in an abort report: callers size their work by the
// words it returns.
TEST_F(SubBlockIo, LocatingRefusesSectorsTheBlockDoesNotHold) {
  std::int32_t len = 0;
  std::int32_t p = NOCORE;
  std::int32_t ierr = 0;
  storage::SBSGLC(len, p, 0, ierr, 0, 0, 0, 5, 0, 0, 2);  // 5 integers, 2 doubles
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);
  const std::int32_t address = dp(pointer, dpword::kAddress);
  const std::string file = fixtures::groupFileName(plan, storage::fileCodeOf(address) % 10);
  // The factor is the record size, so this holds while the small block lies in one of the 125-word
  // files, 1 or 3.
  const auto first = static_cast<std::size_t>(storage::recordOf(address) - 1) * 125;
  const std::vector<std::int32_t> stored = fixtures::readFileWords(file, first, 30);
  // The sector tables of kinds 4 and 7: lengths, then offsets.
  const std::int32_t integers = stored[storage::sbhead::kFirstTableOffset + 3 - 1];
  const std::int32_t doubles = stored[storage::sbhead::kFirstTableOffset + 6 - 1];
  struct Case {
    std::string what;
    std::int32_t kind;
    std::int32_t word;  // of the block, from 1
    std::int32_t value;
    std::int32_t tot;   // the block length the caller gives
    std::string message;
    std::string firstItem;
  };
  const std::string header = "SUB-BLOCK HEADER INVALID";
  const std::string read = "FORTRAN ERROR READING FILE";
  const auto item = [](std::int32_t word) { return "WORD " + std::to_string(word); };
  // 1700000000 doubles would be 3400000000 words, above the 32-bit limit of 2147483647. INT32_MIN
  // is negative and so names a sizing value, which is why the report points to the sizing offset.
  // In the last case the caller's length of 10000000 has room for the 5000000 words, and it is the
  // read past the end of the file that fails.
  const std::vector<Case> cases = {
      {"a sector longer than the block", 4, integers + 1, 1000000, len, header,
       item(integers + 1)},
      {"a sector of more words than 32 bits count", 7, doubles + 1, 1700000000, len, header,
       item(doubles + 1)},
      {"a sector placed before the block", 4, integers + 2, -5, len, header, item(integers + 2)},
      {"a sector sized by a sizing value the block lacks", 4, integers + 1, INT32_MIN, len, header,
       item(storage::sbhead::kSizingOffset)},
      {"a block longer than its file", 4, integers + 1, 5000000, 10000000, read, "ERR NUM -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::writeFileWords(file, first + static_cast<std::size_t>(c.word - 1), {c.value});
    std::int32_t status = -1;
    std::int32_t nwords = 0;
    std::int32_t offset = 0;
    const file_tests::Abort abort = abortOf(
        [&] { storage::SBDLOC(c.tot, address, c.kind, 1, status, nwords, offset); });
    ASSERT_TRUE(abort.stopped);
    // Compared as a prefix, since the read error goes on with the name of the file.
    EXPECT_EQ(abort.message.substr(0, c.message.size()), c.message);
    ASSERT_FALSE(abort.items.empty());
    EXPECT_EQ(abort.items.front(), c.firstItem);
    // Puts back all 30 words, so that every case has exactly one damaged word and the final locate
    // finds the block as it was written.
    fixtures::writeFileWords(file, first, stored);
  }
  std::int32_t status = -1;
  std::int32_t nwords = 0;
  std::int32_t offset = 0;
  storage::SBDLOC(len, address, 7, 1, status, nwords, offset);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nwords, 4) << "the block as written: two doubles";
}

// A pointer that names a place holding another block: two records of a database swapped on
// disk, so that the component table's pointer read a component record of another shape and
// the problem reported no components at all. The block read must be the one the pointer
// was written for; a raw pointer, which carries no header words, still reads what is there.
TEST_F(SubBlockIo, ABlockThatIsNotThePointersOwnIsRefused) {
  DiskPointer small = storage::emptyDiskPointer();
  write(flatIntegers({1, 2, 3}), small);
  DiskPointer large = storage::emptyDiskPointer();
  write(flatIntegers(std::vector<std::int32_t>(40, 7)), large);
  const std::int32_t renamed = flatIntegers({4, 5, 6});
  storage::SBIDC(0, renamed, static_cast<std::int32_t>(storage::BlockType::FlatSingle), 0, 0);
  DiskPointer single = storage::emptyDiskPointer();
  write(renamed, single);
  const std::int32_t withId = flatIntegers({4, 5, 6});
  storage::SBIDC(0, withId, static_cast<std::int32_t>(storage::BlockType::FlatInteger), 9, 0);
  DiskPointer identified = storage::emptyDiskPointer();
  write(withId, identified);

  // Works on a copy: the lengths and identity stay those of the first pointer, and the address
  // alone is taken from the second.
  const auto at = [](DiskPointer pointer, const DiskPointer& place) {
    dp(pointer, dpword::kAddress) = dp(place, dpword::kAddress);
    return pointer;
  };
  const auto address = [](const DiskPointer& pointer) {
    return "POINTER " + std::to_string(dp(pointer, dpword::kAddress));
  };
  // Total lengths: 28 words for three integers (as read back above), 24 + 40 for forty.
  struct Case {
    const char* what;
    DiskPointer pointer;
    std::vector<std::string> items;
  };
  // The report names the first header word that differs. The swapped sizes differ in the used
  // length as well, but word 3, the total length, comes first.
  const std::vector<Case> cases = {
      {"a larger block", at(small, large),
       {address(large), "WORD 3", "BLOCK 64", "EXPECTED 28"}},
      {"a smaller block", at(large, small),
       {address(small), "WORD 3", "BLOCK 28", "EXPECTED 64"}},
      {"a block of another type", at(small, single),
       {address(single), "WORD 1", "BLOCK 6", "EXPECTED 4"}},
      {"a block of the same shape and another identity", at(identified, small),
       {address(small), "WORD 2", "BLOCK 0", "EXPECTED 9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Room for the longest block, 64 words, so that the abort is not the one for an array that is
    // too small.
    std::vector<std::int32_t> array(100);
    std::int32_t status = 0;
    file_tests::expectAbort([&] { storage::SBRDA(100, array, c.pointer, status); },
                            "DISK BLOCK DOES NOT MATCH ITS POINTER", c.items);
    std::int32_t len = 0;
    std::int32_t q = NOCORE;
    file_tests::expectAbort([&] { storage::SBRDC(len, q, c.pointer, status); },
                            "DISK BLOCK DOES NOT MATCH ITS POINTER", c.items);
  }

  // The pointers as written read their own blocks; a raw pointer reads what it names, and a
  // pointer without a block type (a master block's, built from its file header with a
  // header length of 1) carries only its total length.
  std::vector<std::int32_t> array(100);
  std::int32_t status = -1;
  storage::SBRDA(100, array, large, status);
  EXPECT_EQ(status, 0);
  // With all other words 0 there is no type or header length to compare, so the 28 words are taken
  // as they stand.
  DiskPointer raw{};
  dp(raw, dpword::kTotalLength) = dp(small, dpword::kTotalLength);
  dp(raw, dpword::kAddress) = dp(small, dpword::kAddress);
  storage::SBRDA(100, array, raw, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(array[24 + 2], 3);
  DiskPointer lengthsOnly = raw;
  dp(lengthsOnly, dpword::kUsedLength) = dp(raw, dpword::kTotalLength);
  dp(lengthsOnly, dpword::kHeaderLength) = 1;
  storage::SBRDA(100, array, lengthsOnly, status);
  EXPECT_EQ(status, 0);
  // The same pointer now claims 64 words where the block has 28: even without a block type, a
  // wrong total length is refused.
  dp(lengthsOnly, dpword::kTotalLength) = dp(large, dpword::kTotalLength);
  file_tests::expectAbort([&] { storage::SBRDA(100, array, lengthsOnly, status); },
                          "DISK BLOCK DOES NOT MATCH ITS POINTER",
                          {address(small), "WORD 3", "BLOCK 28", "EXPECTED 64"});
}

// Bytes flipped in a written block: reading it back ends in an abort report, never a crash.
// A flipped header word that the pointer also carries (words 1 to 6) is caught as a block
// that is not the pointer's own; the others by the header check.
TEST_F(SubBlockIo, CorruptedBlocksOnDiskAbortCleanly) {
  const std::int32_t p = flatIntegers({1, 2, 3, 4, 5});
  DiskPointer pointer = storage::emptyDiskPointer();
  write(p, pointer);
  const std::int32_t address = dp(pointer, dpword::kAddress);
  const std::int32_t k = storage::fileCodeOf(address) % 10;
  const std::string file = fixtures::groupFileName(plan, k);
  const auto recordWords =
      static_cast<std::size_t>(plan.files[static_cast<std::size_t>(k - 1)].recordSize);
  const std::size_t first = static_cast<std::size_t>(storage::recordOf(address) - 1) * recordWords;
  // These count from 0, so 2 and 4 are header words 3 and 5, the total and header lengths. 7 and
  // 10 are the sector counts of pointers and integers, 18 is the offset of the integer table, and
  // 22 and 23 are that table's length and offset.
  for (const std::size_t word : {2u, 4u, 7u, 10u, 18u, 22u, 23u}) {
    SCOPED_TRACE(word);
    const auto original = fixtures::readFileWords(file, first + word, 1);
    // Flips bit 30, which turns a small value into a huge positive one: the length 5 becomes
    // 1073741829.
    fixtures::writeFileWords(file, first + word, {original[0] ^ 0x40000000});
    std::vector<std::int32_t> array(30);
    std::int32_t status = 0;
    const auto abort = abortOf([&] { storage::SBRDA(30, array, pointer, status); });
    EXPECT_TRUE(abort.stopped);
    EXPECT_EQ(abort.message, word < 6 ? "DISK BLOCK DOES NOT MATCH ITS POINTER"
                                      : "SUB-BLOCK HEADER INVALID");
    // Restored before the next round, so each abort is due to one word.
    fixtures::writeFileWords(file, first + word, original);
  }
}

}  // namespace
