/*
 * Drives direct-access record files through numbered units and through single file handles, and
 * compares the results with the bytes the files hold. The unit tests open a number, read or write
 * records counted from 1, and close it with a flag that keeps or deletes the file. A file system
 * object installed by the fixture decides where those calls land: on the host, in memory, or in
 * memory behind a wrapper that injects faults. The handle tests skip units and address host files
 * by byte offset, swapping the low-level write function to see or spoil what reaches the system.
 * The last test ends a child process with a unit still open and reads the file from the parent.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/test_support.hpp"

namespace {

using platform::DirectFile;
using platform::DirectOpen;
using platform::DirectResult;
using platform::DirectStatus;

constexpr int kUnit = 41;
constexpr std::size_t kRecord = 500;  // bytes: 125 words

// The same behaviour is asked of the host's files and of files in memory.
enum class Kind { Host, Memory };

// Each test gets its own directory and its own installed file system, so a test body can use the
// unit calls without knowing which kind it runs on. Checks of the stored result go through
// exists() and bytes(), which look in the place that matches the kind.
class DirectFiles : public ::testing::TestWithParam<Kind> {
 protected:
  DirectFiles() {
    if (GetParam() == Kind::Memory) {
      memory_ = std::make_unique<platform::MemoryFileSystem>();
      use_ = std::make_unique<platform::UseDirectFileSystem>(*memory_);
    } else {
      use_ = std::make_unique<platform::UseDirectFileSystem>(platform::hostFileSystem());
    }
  }
  // The body of a destructor runs before the members are destroyed, so the units are closed while
  // their file system and directory still exist. The statuses are ignored because a test may have
  // closed its unit already or never opened it.
  ~DirectFiles() override {
    for (int unit : {kUnit, kUnit + 1}) platform::closeDirect(unit, true);
  }

  std::string name(std::string_view leaf) const { return dir_.file(leaf).string(); }

  // memory_ is null for the host kind, so the pointer doubles as the switch between the two places
  // to look.
  bool exists(const std::string& path) const {
    return memory_ ? memory_->exists(path) : std::filesystem::exists(path);
  }

  std::string bytes(const std::string& path) const {
    if (!memory_) return testing_support::readFile(path);
    std::string text;
    for (std::byte b : memory_->contents(path)) text += static_cast<char>(b);
    return text;
  }

  // The order of these three matters. Members are destroyed in reverse, so use_ goes before the
  // memory file system it was built on, and the directory goes last.
  testing_support::TempDir dir_;
  std::unique_ptr<platform::MemoryFileSystem> memory_;
  std::unique_ptr<platform::UseDirectFileSystem> use_;
};

// Runs each TEST_P of the fixture once per kind and ends the test's name in Host or Memory, so a
// failure shows which file system broke.
INSTANTIATE_TEST_SUITE_P(HostAndMemory, DirectFiles, ::testing::Values(Kind::Host, Kind::Memory),
                         [](const auto& param) {
                           return param.param == Kind::Host ? std::string("Host")
                                                            : std::string("Memory");
                         });

TEST_P(DirectFiles, OpenStatusesTellAMissingFileApart) {
  const std::string old = name("old.dat");
  const std::string created = name("new.dat");
  EXPECT_EQ(platform::openDirect(kUnit, old, DirectOpen::Old, kRecord).result,
            DirectResult::NotFound);
  // A failed open must leave the number free, since the next step opens the same unit again.
  EXPECT_FALSE(platform::isDirectConnected(kUnit));

  ASSERT_TRUE(platform::openDirect(kUnit, created, DirectOpen::Unknown, kRecord).ok());
  EXPECT_TRUE(exists(created));
  EXPECT_EQ(platform::directRecordBytes(kUnit), kRecord);
  // The second argument says whether to keep the file. Kept here, it can be reopened as Old;
  // closed with false below, it must be gone.
  ASSERT_TRUE(platform::closeDirect(kUnit, true).ok());
  ASSERT_TRUE(platform::openDirect(kUnit, created, DirectOpen::Old, kRecord).ok());
  ASSERT_TRUE(platform::closeDirect(kUnit, false).ok());
  EXPECT_FALSE(exists(created)) << "closed with delete";

  // A scratch file is opened without a name and must still hold a record between a write and a
  // read. Record 2 is written first, so record 1 need not exist beforehand.
  ASSERT_TRUE(platform::openDirect(kUnit, "", DirectOpen::Scratch, kRecord).ok());
  const std::array<std::int32_t, 2> words = {7, 8};
  ASSERT_TRUE(platform::writeDirect(kUnit, 2, words).ok());
  std::array<std::int32_t, 2> back{};
  ASSERT_TRUE(platform::readDirect(kUnit, 2, back).ok());
  EXPECT_EQ(back, words);
  ASSERT_TRUE(platform::closeDirect(kUnit, true).ok());
  // Only the host kind has a real directory to inspect. The named file was deleted above, so
  // anything found here would come from the scratch file.
  if (GetParam() == Kind::Host) {
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "no scratch file left";
  }
}

TEST_P(DirectFiles, RecordsAreWholeLittleEndianWordsWithoutMarkers) {
  const std::string file = name("words.dat");
  ASSERT_TRUE(platform::openDirect(kUnit, file, DirectOpen::Unknown, kRecord).ok());
  // The first value has four different bytes, so a wrong byte order shows up: it must be stored as
  // 01 02 03 04. The second, -2, is FE FF FF FF in two's complement.
  const std::array<std::int32_t, 2> words = {0x04030201, -2};
  ASSERT_TRUE(platform::writeDirect(kUnit, 2, words).ok());
  const std::string text = "ABCDE";
  ASSERT_TRUE(platform::writeDirect(kUnit, 3, std::span<const char>(text)).ok());

  const std::string stored = bytes(file);
  // Record 1 is never written, yet it takes its place: record n starts at byte (n - 1) * 500, so
  // record 3 ends at byte 1500 even though only 5 characters were given for it.
  ASSERT_EQ(stored.size(), 3 * kRecord) << "short records are filled to their length";
  EXPECT_EQ(stored.substr(kRecord, 8), std::string("\x01\x02\x03\x04\xFE\xFF\xFF\xFF", 8));
  EXPECT_EQ(stored.substr(kRecord + 8, kRecord - 8), std::string(kRecord - 8, '\0'));
  EXPECT_EQ(stored.substr(2 * kRecord, 5), "ABCDE");

  std::array<char, 4> chars{};
  // A read may ask for less than a record and gets its first bytes, here 4 of the 5 characters
  // written.
  ASSERT_TRUE(platform::readDirect(kUnit, 3, chars).ok());
  EXPECT_EQ(std::string(chars.data(), 4), "ABCD");
  std::array<std::int32_t, 125> whole{};
  ASSERT_TRUE(platform::readDirect(kUnit, 2, whole).ok());
  EXPECT_EQ(whole[0], 0x04030201);
  EXPECT_EQ(whole[1], -2);
  EXPECT_EQ(whole[124], 0);
}

TEST_P(DirectFiles, AReadPastTheEndFailsInsteadOfGivingZeros) {
  ASSERT_TRUE(platform::openDirect(kUnit, name("end.dat"), DirectOpen::Unknown, kRecord).ok());
  std::array<std::int32_t, 3> words{1, 2, 3};
  ASSERT_TRUE(platform::writeDirect(kUnit, 1, words).ok());
  // The buffer still holds 1, 2, 3 from the write, so a read that cleared or partly filled it
  // before failing would be noticed below.
  const DirectStatus beyond = platform::readDirect(kUnit, 2, words);
  EXPECT_EQ(beyond.result, DirectResult::PastEnd);
  EXPECT_EQ(beyond.code, platform::kPastEndCode);
  EXPECT_EQ(words, (std::array<std::int32_t, 3>{1, 2, 3})) << "the buffer is left alone";
}

TEST_P(DirectFiles, BadRequestsAreRefused) {
  const std::string file = name("bad.dat");
  struct Case {
    const char* what;
    int unit;
    std::size_t recordBytes;
  };
  for (const Case& c :
       {Case{"unit 0", 0, kRecord}, Case{"unit 101", 101, kRecord},
        Case{"unit 5 is standard input", 5, kRecord}, Case{"record length 300", kUnit, 300}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::openDirect(c.unit, file, DirectOpen::Unknown, c.recordBytes).result,
              DirectResult::Error);
  }
  std::array<std::int32_t, 1> one{};
  // Besides the plain case of an unopened unit, this shows that the refused open with record
  // length 300, which used this same number, did not leave it connected.
  EXPECT_EQ(platform::readDirect(kUnit, 1, one).result, DirectResult::NotOpen);

  ASSERT_TRUE(platform::openDirect(kUnit, file, DirectOpen::Unknown, kRecord).ok());
  EXPECT_EQ(platform::openDirect(kUnit, name("other.dat"), DirectOpen::Unknown, kRecord).result,
            DirectResult::Error)
      << "a connected number";
  EXPECT_EQ(platform::writeDirect(kUnit, 0, one).result, DirectResult::Error) << "record 0";
  // 126 words are 504 bytes, one word more than the 500 of a record.
  const std::vector<std::int32_t> tooLong(126, 1);
  EXPECT_EQ(platform::writeDirect(kUnit, 1, tooLong).code, EINVAL) << "more than a record";
}

TEST_P(DirectFiles, BackslashesInNamesAreDirectorySeparators) {
  std::string windows = name("sub");
  // The host needs the directory to exist before a file can be created in it; the memory file
  // system is given no such step.
  if (GetParam() == Kind::Host) std::filesystem::create_directory(windows);
  windows += "\\x.dat";
  // The name ends in three blanks as well as holding a backslash. The file must turn up as
  // sub/x.dat, so the blanks are dropped and the backslash becomes a slash.
  ASSERT_TRUE(platform::openDirect(kUnit, windows + "   ", DirectOpen::Unknown, kRecord).ok());
  ASSERT_TRUE(platform::closeDirect(kUnit, true).ok());
  EXPECT_TRUE(exists(name("sub") + "/x.dat"));
}

// The faulty wrapper spoils exactly the operation it is told to.
class FaultyFiles : public ::testing::Test {
 protected:
  ~FaultyFiles() override { platform::closeDirect(kUnit, true); }

  // The faults are set before the open, so a fault of the open itself would count too. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void open(const platform::DirectFaults& faults, std::string_view file = "a.dat") {
    faulty_.setFaults(faults);
    ASSERT_TRUE(platform::openDirect(kUnit, file, DirectOpen::Unknown, kRecord).ok());
  }

  // The members build on each other in this order: the wrapper refers to memory_, and use_
  // installs the wrapper. Reordering them would hand out references to objects not yet
  // constructed. Tests look into memory_ directly to see what got past the wrapper.
  platform::MemoryFileSystem memory_;
  platform::FaultyFileSystem faulty_{memory_};
  platform::UseDirectFileSystem use_{faulty_};
  std::array<std::int32_t, 4> words_{1, 2, 3, 4};
};

TEST_F(FaultyFiles, FailsTheNthWriteOnly) {
  open({.failWrite = 2});
  EXPECT_TRUE(platform::writeDirect(kUnit, 1, words_).ok());
  const DirectStatus failed = platform::writeDirect(kUnit, 2, words_);
  EXPECT_EQ(failed.result, DirectResult::Error);
  EXPECT_EQ(failed.code, EIO);
  EXPECT_TRUE(platform::writeDirect(kUnit, 3, words_).ok());
  EXPECT_EQ(faulty_.writes(), 3);
  // The third write lands at byte 1000 and stretches the file to 1500 bytes, so record 2 exists as
  // a gap of zeros although its own write failed.
  EXPECT_EQ(memory_.contents("a.dat").size(), 3 * kRecord);
  std::array<std::int32_t, 4> back{};
  ASSERT_TRUE(platform::readDirect(kUnit, 2, back).ok());
  EXPECT_EQ(back, (std::array<std::int32_t, 4>{})) << "the failed write wrote nothing";
}

TEST_F(FaultyFiles, AShortReadIsAFailureAndAFlippedByteIsDelivered) {
  // Reads are counted from 1 across the test: the first is untouched, the second comes back short,
  // and the third has one byte inverted. The same record is read each time, so the differences
  // come from the faults alone.
  open({.shortRead = 2, .flipRead = 3, .flipOffset = 5});
  ASSERT_TRUE(platform::writeDirect(kUnit, 1, words_).ok());
  std::array<std::int32_t, 4> back{};
  EXPECT_TRUE(platform::readDirect(kUnit, 1, back).ok());
  EXPECT_EQ(platform::readDirect(kUnit, 1, back).result, DirectResult::PastEnd);
  ASSERT_TRUE(platform::readDirect(kUnit, 1, back).ok());
  // Word 2 covers bytes 4 to 7 and holds 2, stored as 02 00 00 00. Inverting byte 5 gives 02 FF 00
  // 00, which reads as 0xFF02, the same as 2 ^ 0xFF00.
  EXPECT_EQ(back[1], 2 ^ 0xFF00) << "byte 5 is the second byte of word 2";
  EXPECT_EQ(faulty_.reads(), 3);
}

TEST_F(FaultyFiles, FailsOpenAndCloseAndSelectsFilesByName) {
  // Only names ending in 2 are counted and spoiled. The open and close of db.zn1 therefore use up
  // neither fault, and opens() ends at 2: the failed open of db.zn2 and the one that worked.
  faulty_.setFaults({.failOpen = 1, .failClose = 1, .nameEnding = "2"});
  EXPECT_TRUE(platform::openDirect(kUnit, "db.zn1", DirectOpen::Unknown, kRecord).ok())
      << "not selected";
  ASSERT_TRUE(platform::closeDirect(kUnit, true).ok());
  const DirectStatus open = platform::openDirect(kUnit, "db.zn2", DirectOpen::Unknown, kRecord);
  EXPECT_EQ(open.result, DirectResult::Error) << "a failure other than a missing file";
  ASSERT_TRUE(platform::openDirect(kUnit, "db.zn2", DirectOpen::Unknown, kRecord).ok());
  EXPECT_EQ(platform::closeDirect(kUnit, true).result, DirectResult::Error);
  EXPECT_FALSE(platform::isDirectConnected(kUnit)) << "disconnected all the same";
  EXPECT_EQ(faulty_.opens(), 2);
}

// Writes a record and stops the run the production way, without closing the file.
void writeAndStop(const std::string& file) {
  platform::setStopHook(nullptr);
  platform::openDirect(kUnit, file, DirectOpen::Unknown, kRecord);
  // Stored low byte first, this word is 44 43 42 41, which the parent reads as the text DCBA.
  const std::array<std::int32_t, 1> word = {0x41424344};
  platform::writeDirect(kUnit, 1, word);
  platform::stopProcess(15);
}

long writesNothing(int, const void*, std::size_t, std::uint64_t) { return 0; }

// A host write that writes nothing without an error (a full or failing device) made the
// write loop spin for ever: it is an error of the write.
TEST(HostDirectFiles, AWriteThatWritesNothingIsAnError) {
  testing_support::TempDir dir;
  std::unique_ptr<DirectFile> file;
  ASSERT_TRUE(platform::hostFileSystem()
                  .open(dir.file("stuck.dat").string(), DirectOpen::Unknown, file)
                  .ok());
  const std::array<std::byte, 8> bytes{};
  DirectStatus status;
  {
    // The replacement lasts only for this block. The write after it must succeed on the same
    // handle, so the failed write may not leave the file unusable.
    const testing_support::ScopedSetting<platform::PositionalWrite> stuck(
        &platform::setHostPositionalWrite, &writesNothing);
    status = file->write(0, bytes);
  }
  EXPECT_EQ(status.result, DirectResult::Error);
  EXPECT_TRUE(file->write(0, bytes).ok());
  EXPECT_TRUE(file->close(true).ok());
}

// The host's files keep the blocks they read. What a read returns must still be what the
// file holds: after writes over cached bytes, appends, writes past the end that leave a gap
// of zeros, and writes through another handle of the same file. Each read is checked against
// a plain copy of the file's bytes kept by the test.
TEST(HostDirectFiles, ReadsSeeEveryWriteOfTheFile) {
  testing_support::TempDir dir;
  const std::string path = dir.file("blocks.dat").string();
  std::unique_ptr<DirectFile> file, other;
  ASSERT_TRUE(platform::hostFileSystem().open(path, DirectOpen::Unknown, file).ok());
  std::vector<std::byte> model;
  // Writes the same bytes to the file and to the model. Growing the model with zeros first mirrors
  // the gap left by a write past the end. The seed shifts the pattern, so a later write over the
  // same place differs from the earlier one and stale bytes are caught.
  const auto write = [&](DirectFile& f, std::uint64_t offset, std::size_t n, int seed) {
    std::vector<std::byte> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::byte>((seed + 7 * i) % 251);
    ASSERT_TRUE(f.write(offset, bytes).ok());
    if (model.size() < offset + n) model.resize(offset + n, std::byte{0});
    std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  // The expected count is cut at the end of the model: 500 bytes asked at 39800 of 40000 give 200,
  // and a read starting at or after the end gives 0 and still succeeds. The 0xEE filling keeps
  // bytes that were never delivered from passing as zeros.
  const auto check = [&](DirectFile& f, std::uint64_t offset, std::size_t n) {
    SCOPED_TRACE(testing::Message() << "read of " << n << " at " << offset);
    std::vector<std::byte> got(n, std::byte{0xEE});
    std::size_t count = 0;
    ASSERT_TRUE(f.read(offset, got, count).ok());
    const std::size_t held = offset < model.size() ? model.size() - offset : 0;
    ASSERT_EQ(count, std::min(n, held));
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(got[i], model[offset + i]) << i;
  };
  write(*file, 0, 40000, 1);  // three blocks, the last one partial
  check(*file, 0, 500);       // caches the first block
  check(*file, 16000, 1000);  // across two blocks
  check(*file, 39800, 500);   // runs into the end of the file
  check(*file, 40000, 10);    // at the end: nothing
  write(*file, 100, 300, 2);  // over cached bytes
  check(*file, 0, 1000);
  write(*file, 40000, 200, 3);  // appended to the cached partial block
  check(*file, 39900, 400);
  write(*file, 50000, 100, 4);  // past the end: a gap of zeros
  // Takes in 100 appended bytes, the 9800 zeros of the gap and the 100 bytes just written, ending
  // exactly at the file's end of 50100.
  check(*file, 40100, 10000);
  check(*file, 49990, 200);
  ASSERT_TRUE(platform::hostFileSystem().open(path, DirectOpen::Old, other).ok());
  check(*other, 0, 600);
  write(*other, 200, 50, 5);  // through the other handle
  // The first handle read these bytes before, so an answer from its own kept block would still
  // show the old contents at 200 to 249.
  check(*file, 0, 600);
  // The step is shorter than the read, so neighbouring reads overlap and no byte is left out. The
  // last start, 51000, lies past the end and must give nothing.
  for (std::uint64_t at = 0; at < 52000; at += 1700) check(*file, at, 3000);
  EXPECT_TRUE(other->close(true).ok());
  EXPECT_TRUE(file->close(true).ok());
}

// Kept outside the test so that countedWrite, a plain function, can reach it. The test sets it to
// 0 before counting.
int passedWrites = 0;
// Counts the call and then really writes, so the reads that follow see true file contents.
long countedWrite(int descriptor, const void* data, std::size_t size, std::uint64_t offset) {
  ++passedWrites;
  return ::pwrite(descriptor, data, size, static_cast<off_t>(offset));
}

// A write of the bytes the file is known to hold there already does not reach the system;
// any other write does, and what is read afterwards is what was written.
TEST(HostDirectFiles, AWriteOfTheBytesAlreadyThereIsNotMadeAgain) {
  testing_support::TempDir dir;
  std::unique_ptr<DirectFile> file;
  ASSERT_TRUE(platform::hostFileSystem()
                  .open(dir.file("same.dat").string(), DirectOpen::Unknown, file)
                  .ok());
  std::vector<std::byte> read(2000);
  std::size_t count = 0;
  std::vector<std::byte> bytes(2000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i % 199);
  {
    const testing_support::ScopedSetting<platform::PositionalWrite> counted(
        &platform::setHostPositionalWrite, &countedWrite);
    passedWrites = 0;
    ASSERT_TRUE(file->write(0, bytes).ok());
    ASSERT_TRUE(file->read(0, read, count).ok());
    const std::span<const std::byte> all(bytes);
    ASSERT_TRUE(file->write(500, all.subspan(500, 500)).ok());  // the same bytes: skipped
    EXPECT_EQ(passedWrites, 1);
    std::vector<std::byte> changed(all.begin() + 500, all.begin() + 1000);
    // One differing byte in 500 is enough to make the write necessary. It is byte 517 of the file,
    // which is checked at the end.
    changed[17] = std::byte{0xFF};
    ASSERT_TRUE(file->write(500, changed).ok());
    EXPECT_EQ(passedWrites, 2);
    // The first 200 bytes match what the file holds at 1800 to 1999, but the other 200 lie beyond
    // its end. A comparison limited to the existing part would wrongly skip this write and lose
    // the growth to 2200 bytes.
    std::vector<std::byte> longer(all.begin() + 1800, all.end());
    longer.resize(400, std::byte{1});  // runs past the end of the file
    ASSERT_TRUE(file->write(1800, longer).ok());
    EXPECT_EQ(passedWrites, 3);
  }
  read.assign(2200, std::byte{0});
  ASSERT_TRUE(file->read(0, read, count).ok());
  EXPECT_EQ(count, 2200U);
  EXPECT_EQ(read[517], std::byte{0xFF});
  EXPECT_EQ(read[2100], std::byte{1});
  EXPECT_TRUE(file->close(true).ok());
}

// A record written before the run stops is in the file, with no close and no flush.
TEST(DirectFilesStop, WritesAreInTheFileWhenTheRunStops) {
  testing_support::TempDir dir;
  const std::string file = dir.file("kept.dat").string();
  // The exit happens in a child process, so the parent goes on and finds the file as the child
  // left it.
  EXPECT_EXIT(writeAndStop(file), ::testing::ExitedWithCode(15), "");
  const std::string stored = testing_support::readFile(file);
  // Only one word was written, so the full 500 bytes show that the filling of the record reached
  // the file too.
  ASSERT_EQ(stored.size(), kRecord);
  EXPECT_EQ(stored.substr(0, 4), "DCBA");
}

}  // namespace
