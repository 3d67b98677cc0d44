// The problem-access open, counts and close in one process: the identifier tables, and a
// host's mistakes (calls without an open problem, a second open, counts beyond the tables)
// answered with a status instead of a stop.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/access.hpp"
#include "fixtures/problem_builder.hpp"
#include "platform/direct_files.hpp"
#include "platform/platform.hpp"
#include "problem/database.hpp"
#include "services/markers.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace {

using api_access::PAIDTB;

fixtures::ProblemDescription problemOf(const std::string& name,
                                       const std::vector<std::string>& components) {
  fixtures::ProblemDescription d;
  d.name = name;
  for (const std::string& c : components) d.components.push_back(fixtures::publishedComponent(c));
  d.methodSets = {fixtures::equationOfStateSet("PR", 102)};
  return d;
}

fixtures::UnitSpec unit(const std::string& id, std::int32_t status) {
  fixtures::UnitSpec u;
  u.identifier = id;
  u.type = 110001;
  u.status = status;
  u.record = fixtures::unitRecord({1, 2, 3});
  return u;
}

// What the calls print on standard output while CALL runs.
std::string printed(testing_support::TempDir& dir, const std::function<void()>& call) {
  const std::string file = dir.file("stdout.txt").string();
  EXPECT_EQ(platform::redirectStandardUnit(6, file), platform::IoResult::Ok);
  call();
  platform::restoreStandardUnit(6);
  return testing_support::readFile(file);
}

class ProblemAccess : public ::testing::Test {
 protected:
  ~ProblemAccess() override { api_access::PACLOS(); }

  std::string build(const fixtures::ProblemDescription& d) {
    fixtures::buildProblem(dir.path(), d);
    return dir.file(d.name).string();
  }

  std::int32_t open(const std::string& name) {
    std::int32_t iout = 0;
    std::int32_t ierr = -1;
    api_access::PAOPEN(name, dir.path().string(), iout, ierr);
    return ierr;
  }

  testing_support::StopThrows stop;
  testing_support::TempDir dir;
};

TEST_F(ProblemAccess, TablesHoldTheProblemsIdentifiers) {
  fixtures::ProblemDescription d = problemOf("gas", {"NITROGEN", "METHANE", "ETHANE"});
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  fixtures::StreamSpec hidden;
  hidden.name = " ";
  hidden.kind = 3;
  d.streams = {feed, hidden};
  d.flowsheet.units = {unit("SEP-1", 2), unit("OLD", 1), unit("SEP-2", 2)};
  ASSERT_EQ(open(build(d)), api_access::kOk);

  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -1;
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  EXPECT_EQ(ierr, api_access::kOk);
  EXPECT_EQ(ncomp, 3);
  EXPECT_EQ(nstrm, 1);
  EXPECT_EQ(nunit, 2);
  for (std::size_t j = 1; j <= 3; ++j) {
    EXPECT_EQ(PAIDTB.componentPosition(j), static_cast<std::int32_t>(j));
    EXPECT_EQ(PAIDTB.componentId(j).trimmed(), d.components[j - 1].name);
  }
  EXPECT_EQ(PAIDTB.streamId(1).trimmed(), "FEED");
  EXPECT_EQ(PAIDTB.streamSlot(1), 1);
  EXPECT_EQ(PAIDTB.unitId(1).trimmed(), "SEP-1");
  EXPECT_EQ(PAIDTB.unitId(2).trimmed(), "SEP-2");

  // DBMISC returns its counts in its own order.
  std::int32_t solved = 0;
  api_access::DBMISC(solved, nstrm, ncomp, nunit);
  EXPECT_EQ(solved, 1);
  EXPECT_EQ(nstrm, 1);
  EXPECT_EQ(ncomp, 3);
  EXPECT_EQ(nunit, 2);

  // The close forgets every identifier.
  api_access::PACLOS();
  EXPECT_EQ(PAIDTB.ncomp, 0);
  EXPECT_TRUE(PAIDTB.componentId(1).trimmed().empty());
  EXPECT_TRUE(PAIDTB.streamId(1).trimmed().empty());
}

TEST_F(ProblemAccess, CallsWithoutAnOpenProblemReturnTheirStatus) {
  std::int32_t ncomp = -1, nstrm = -1, nunit = -1, ierr = -1;
  const std::string out = printed(dir, [&] { api_access::PAMISC(ncomp, nstrm, nunit, ierr); });
  EXPECT_EQ(ierr, api_access::kNotOpen);
  EXPECT_EQ(out, " NO PROBLEM IS OPEN\n");
  std::int32_t solved = -1;
  api_access::DBMISC(solved, nstrm, ncomp, nunit);
  EXPECT_EQ(std::vector<std::int32_t>({solved, nstrm, ncomp, nunit}),
            std::vector<std::int32_t>({0, 0, 0, 0}));
  api_access::PACLOS();
  EXPECT_FALSE(api_access::problemOpen());
}

// A second open closes the first problem as PACLOS would, and serves only the second.
TEST_F(ProblemAccess, SecondOpenClosesTheFirst) {
  const std::string first = build(problemOf("first", {"METHANE", "ETHANE"}));
  const std::string second = build(problemOf("second", {"PROPANE"}));
  ASSERT_EQ(open(first), api_access::kOk);
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  ASSERT_EQ(open(second), api_access::kOk);
  EXPECT_EQ(PAIDTB.ncomp, 0) << "the first problem's tables are gone";
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  EXPECT_EQ(ncomp, 1);
  EXPECT_EQ(PAIDTB.componentId(1).trimmed(), "PROPANE");
  api_access::PACLOS();
  // The first problem was closed properly: it opens again.
  ASSERT_EQ(open(first), api_access::kOk);
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  EXPECT_EQ(ncomp, 2);
}

// The report listing NAME.zqw is written only as a file of its own. With a symbolic link in
// its place (planted by whoever may write the problem's directory, as in a directory that
// several users share) the open emptied the file the link named, or created the one a
// dangling link named, wherever this process may write. The link is not followed: the
// session runs without a listing (IOUT -1), the named file as it was, the link left in place.
TEST_F(ProblemAccess, AListingThatIsASymbolicLinkIsNotWrittenThrough) {
  namespace fs = std::filesystem;
  const std::string name = build(problemOf("linked", {"METHANE", "ETHANE"}));
  const std::string listing = name + ".zqw";
  testing_support::TempDir elsewhere;
  const std::string text = "a file of the user's own\n";
  const fs::path kept = elsewhere.write("kept.txt", text);
  const fs::path absent = elsewhere.file("absent.txt");
  for (const fs::path& target : {kept, absent}) {
    SCOPED_TRACE(target.string());
    fs::remove(listing);
    fs::create_symlink(target, listing);
    std::int32_t iout = 0, ierr = -1;
    api_access::PAOPEN(name, dir.path().string(), iout, ierr);
    EXPECT_EQ(ierr, api_access::kOk);
    EXPECT_EQ(iout, -1);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0;
    api_access::PAMISC(ncomp, nstrm, nunit, ierr);
    EXPECT_EQ(ncomp, 2);
    api_access::PACLOS();
    EXPECT_TRUE(fs::is_symlink(listing));
  }
  EXPECT_EQ(testing_support::readFile(kept), text);
  EXPECT_FALSE(fs::exists(absent));

  // The link gone, the listing is created as ever.
  fs::remove(listing);
  std::int32_t iout = -1, ierr = -1;
  api_access::PAOPEN(name, dir.path().string(), iout, ierr);
  EXPECT_EQ(ierr, api_access::kOk);
  EXPECT_GT(iout, 0);
  EXPECT_TRUE(fs::is_regular_file(listing));
}

// Counts beyond the tables are reported and nothing is built; the process goes on.
TEST_F(ProblemAccess, CountsBeyondTheTablesReturnStatus2) {
  fixtures::ProblemDescription d = problemOf("large", {});
  for (int k = 1; k <= api_access::kMaxComponents + 1; ++k) {
    fixtures::ComponentSpec c = fixtures::publishedComponent("METHANE");
    c.name = "C" + std::to_string(k);
    d.components.push_back(c);
  }
  ASSERT_EQ(open(build(d)), api_access::kOk);
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
  const std::string out = printed(dir, [&] { api_access::PAMISC(ncomp, nstrm, nunit, ierr); });
  EXPECT_EQ(ierr, api_access::kOverLimit);
  EXPECT_EQ(out,
            " NUMBER OF COMPONENTS   301 EXCEEDS MAXIMUM   300\n"
            " FATAL ERROR - EXECUTION STOPED !!!\n");
  EXPECT_EQ(PAIDTB.ncomp, 0);
  EXPECT_TRUE(PAIDTB.componentId(1).trimmed().empty());
}

TEST_F(ProblemAccess, MissingFilesAreReportedAndNothingOpens) {
  const std::string name = build(problemOf("gone", {"METHANE"}));
  std::filesystem::remove(name + ".zn1");
  std::filesystem::remove(name + ".zn3");
  std::int32_t ierr = 0;
  const std::string out = printed(dir, [&] { ierr = open(name); });
  EXPECT_EQ(ierr, api_access::kFileMissing);
  // Each file by its whole name (a long line goes on in lines that begin with five blanks).
  const auto line = [](const std::string& file) { return " FILE NOT FOUND: " + file + "\n"; };
  EXPECT_EQ(access_tests::joined(out), line(name + ".zn1") + line(name + ".zn3"));
  EXPECT_FALSE(api_access::problemOpen());
}

// A problem is looked up under its name as given (a directory or file name with a blank in
// it), then under the name without its blanks, the form hosts that pass "MY PROB" for the
// files MYPROB.zn1 rely on; leading and trailing blanks (a name padded to a fixed length) are
// no part of it either way. The open removed every blank first, so a problem in "My Plants"
// was " FILE NOT FOUND" though its files were there.
TEST_F(ProblemAccess, NamesAreLookedUpAsGivenThenWithoutTheirBlanks) {
  namespace fs = std::filesystem;
  const fs::path plants = dir.path() / "My Plants";
  fixtures::buildProblem(plants, problemOf("gas plant", {"METHANE", "ETHANE"}));
  fixtures::buildProblem(dir.path(), problemOf("MYPROB", {"METHANE"}));
  // "My Plants/gas plant" and its blank-free twin "MyPlants/gasplant": the name as given wins.
  fixtures::buildProblem(dir.path() / "MyPlants", problemOf("gasplant", {"PROPANE"}));
  const std::string inPlants = (plants / "gas plant").string();
  const std::string padded = std::string(3, ' ') + inPlants + std::string(300, ' ');
  struct Case {
    const char* what;
    std::string name;
    std::string dir2;
    std::int32_t components;  // of the problem opened
    std::string listing;      // the report listing the open creates
  };
  const std::vector<Case> cases{
      {"blanks in the directory and the name", inPlants, plants.string(), 2,
       inPlants + ".zqw"},
      {"the same padded with blanks to a fixed length", padded, plants.string() + "   ", 2,
       inPlants + ".zqw"},
      {"a name whose files are named without its blanks", dir.file("MY PROB").string(),
       dir.path().string(), 1, dir.file("MYPROB.zqw").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(c.listing);
    std::int32_t iout = 0;
    std::int32_t ierr = -1;
    const std::string out =
        printed(dir, [&] { api_access::PAOPEN(c.name, c.dir2, iout, ierr); });
    EXPECT_EQ(ierr, api_access::kOk) << out;
    EXPECT_EQ(out, "");
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0;
    api_access::PAMISC(ncomp, nstrm, nunit, ierr);
    EXPECT_EQ(ncomp, c.components);
    api_access::PACLOS();
    EXPECT_TRUE(fs::exists(c.listing));
  }

  // A file missing under the name as given: the blank-free twin, whole, is opened; without it
  // the missing file is named as the name with more of its files gives it.
  fs::remove(inPlants + ".zn2");
  ASSERT_EQ(open(inPlants), api_access::kOk);
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = 0;
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  EXPECT_EQ(ncomp, 1) << "the twin's one component";
  api_access::PACLOS();
  fs::remove_all(dir.path() / "MyPlants");
  const std::string out = printed(dir, [&] { ierr = open(inPlants); });
  EXPECT_EQ(ierr, api_access::kFileMissing);
  EXPECT_EQ(access_tests::joined(out), " FILE NOT FOUND: " + inPlants + ".zn2\n");
}

// The names of the problem's files hold at most 200 characters, so a name of at most 196
// opens and one of 197 or more is refused with a line that says why and names it, not as a
// file that is not found (its files are there). The bound counts the name as given, leading
// and trailing blanks aside; a name whose blank-free form fits is looked up under that.
TEST_F(ProblemAccess, NameTooLongIsRefusedAsSuch) {
  const std::size_t room = 196 - dir.path().string().size() - 1;
  ASSERT_GT(room, 20U) << "the temporary directory's name is too long for this test";
  const std::string longest = build(problemOf(std::string(room, 'p'), {"METHANE"}));
  const std::string tooLong = build(problemOf(std::string(room + 1, 'q'), {"METHANE"}));
  ASSERT_EQ(longest.size(), 196U);
  EXPECT_EQ(open("  " + longest + "  "), api_access::kOk);
  api_access::PACLOS();

  std::int32_t ierr = -1;
  const std::string out = printed(dir, [&] { ierr = open(tooLong); });
  EXPECT_EQ(ierr, api_access::kFileMissing);
  EXPECT_EQ(access_tests::joined(out),
            " FILE NAME LONGER THAN 196 CHARACTERS: " + tooLong + "\n");
  EXPECT_FALSE(api_access::problemOpen());

  // Too long as given, it fits without its blanks: the files of that name open.
  const std::string spaced = dir.file(std::string(room - 2, 'p') + " p p").string();
  ASSERT_GT(spaced.size(), 196U);
  EXPECT_EQ(open(spaced), api_access::kOk);
}

// Files the run may not write (a read-only copy of a solved problem, here files opened for
// reading only through the file seam): the open reads them, the counts are served, and the
// close writes nothing back and returns. The attack that found this saw the open succeed
// and the close end the process when it wrote to the read-only files.
TEST_F(ProblemAccess, ReadOnlyFilesAreReadAndTheCloseWritesNothing) {
  fixtures::ProblemDescription d = problemOf("kept", {"NITROGEN", "METHANE", "ETHANE"});
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  d.streams = {feed};
  d.flowsheet.units = {unit("SEP-1", 2)};
  const std::string name = build(d);
  std::vector<std::string> before;
  for (const char* extension : {".zn1", ".zn2", ".zn3"}) {
    before.push_back(testing_support::readFile(name + extension));
  }

  platform::DirectFaults faults;
  faults.readOnly = true;
  platform::FaultyFileSystem readOnly(platform::hostFileSystem(), faults);
  {
    const platform::UseDirectFileSystem use(readOnly);
    ASSERT_EQ(open(name), api_access::kOk);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -1;
    api_access::PAMISC(ncomp, nstrm, nunit, ierr);
    EXPECT_EQ(ierr, api_access::kOk);
    EXPECT_EQ(std::vector<std::int32_t>({ncomp, nstrm, nunit}),
              std::vector<std::int32_t>({3, 1, 1}));
    EXPECT_EQ(PAIDTB.streamId(1).trimmed(), "FEED");
    api_access::PACLOS();
    EXPECT_FALSE(api_access::problemOpen());
  }
  for (std::size_t k = 0; k < before.size(); ++k) {
    const char* extension[] = {".zn1", ".zn2", ".zn3"};
    EXPECT_EQ(testing_support::readFile(name + extension[k]), before[k]) << extension[k];
  }
  // Writable again, the same files open as ever.
  EXPECT_EQ(open(name), api_access::kOk);
}

// Word K (from 1) of FILE, stored little-endian.
std::int32_t wordOf(const std::string& file, std::size_t k) {
  const std::string bytes = testing_support::readFile(file);
  std::uint32_t word = 0;
  for (std::size_t b = 0; b < 4; ++b) {
    word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(4 * (k - 1) + b)))
            << (8 * b);
  }
  return static_cast<std::int32_t>(word);
}

void setWord(const std::string& file, std::size_t k, std::int32_t value) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekp(static_cast<std::streamoff>(4 * (k - 1)));
  for (std::size_t b = 0; b < 4; ++b) {
    stream.put(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * b)) & 0xFF));
  }
}

// A problem, or its support database, that another process has not finished writing, whose
// files this process may not read, or whose file was cut short after its master block (the
// records its blocks use not all there): the open refuses it with a line and status 1, and
// the process goes on. Each of these ended the process in the open's abort report (exit 15:
// " DATABASE HAS NO MASTER BLOCK", "FORTRAN ERROR OPENING FILE", a read past a file's end),
// or, where the open did not read the missing records, a later call (PAMISC, a stream request).
// The header record's words 5 and 6 are the master block's length and disk address.
TEST_F(ProblemAccess, FilesWithoutMasterBlockOrUnreadableAreRefused) {
  const std::string name = build(problemOf("half", {"METHANE", "ETHANE"}));
  const std::string support = dir.file("veltra.sp1").string();
  const std::string first = name + ".zn1";
  const std::int32_t master = wordOf(first, 6);
  // The file of the group (1 to 3) that holds the master block, and where its records start.
  const std::string masterFile = name + ".zn" + std::to_string(master / 1000000 % 10);
  const std::int32_t masterRecordWords = wordOf(first, 20 + master / 1000000 % 10);
  const auto masterStart =
      static_cast<std::uintmax_t>(master % 1000000 - 1) * 4 * masterRecordWords;

  struct Case {
    const char* what;
    std::function<void()> spoil;  // on the files
    platform::DirectFaults faults;  // on the file seam
    std::string line;
  };
  const auto noMaster = [](const std::string& file) {
    return " DATABASE HAS NO MASTER BLOCK: " + file + "\n";
  };
  const auto unreadable = [](const std::string& file) {
    return " FILE CANNOT BE OPENED FOR READING: " + file + "\n";
  };
  const auto cutShort = [](const std::string& file) {
    return " DATABASE FILE CUT SHORT: " + file + "\n";
  };
  // FILE without its last BYTES (each file's last record is one its blocks use).
  const auto cut = [](const std::string& file, std::uintmax_t bytes) {
    return [file, bytes] {
      std::filesystem::resize_file(file, std::filesystem::file_size(file) - bytes);
    };
  };
  const std::string second = name + ".zn2";
  const auto recordBytes = [&](std::size_t k) {
    return static_cast<std::uintmax_t>(wordOf(first, 20 + k)) * 4;
  };
  platform::DirectFaults zn2Closed;
  zn2Closed.failOpen = 1;
  zn2Closed.nameEnding = ".zn2";
  platform::DirectFaults supportClosed;
  supportClosed.failOpen = 1;
  supportClosed.nameEnding = "veltra.sp1";
  const std::vector<Case> cases{
      {"problem file 1 just created, empty",
       [&] { std::filesystem::resize_file(first, 0); }, {}, noMaster(first)},
      {"problem file 1 cut inside its header record",
       [&] { std::filesystem::resize_file(first, 100); }, {}, noMaster(first)},
      {"problem header written, its master block not yet",
       [&] { setWord(first, 6, services::NODISK); }, {}, noMaster(first)},
      {"problem master block named, its records not yet written",
       [&] { std::filesystem::resize_file(masterFile, masterStart); }, {}, noMaster(masterFile)},
      {"problem file 1 without its last record", cut(first, recordBytes(1)), {}, cutShort(first)},
      {"problem file 2 cut inside its last record", cut(second, 4), {}, cutShort(second)},
      {"problem file 2 without half its records",
       cut(second, std::filesystem::file_size(second) / 2), {}, cutShort(second)},
      {"support header written, its master block not yet",
       [&] { setWord(support, 6, services::NODISK); }, {}, noMaster(support)},
      {"problem file 2 may not be read", [] {}, zn2Closed, unreadable(name + ".zn2")},
      {"support database may not be read", [] {}, supportClosed, unreadable(support)},
  };
  std::vector<std::string> files{first, name + ".zn2", name + ".zn3", support};
  std::vector<std::string> intact;
  for (const std::string& file : files) intact.push_back(testing_support::readFile(file));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    platform::FaultyFileSystem seam(platform::hostFileSystem(), c.faults);
    std::int32_t ierr = -1;
    std::string out;
    {
      const platform::UseDirectFileSystem use(seam);
      out = printed(dir, [&] { ierr = open(name); });
    }
    EXPECT_EQ(ierr, api_access::kFileMissing);
    EXPECT_EQ(access_tests::joined(out), c.line);
    EXPECT_FALSE(api_access::problemOpen());
    // The files once whole, the same process opens them.
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::ofstream(files[k], std::ios::binary | std::ios::trunc) << intact[k];
    }
    EXPECT_EQ(open(name), api_access::kOk);
    api_access::PACLOS();
  }
}

// A database whose files are all there but hold what no writer of them leaves: a header or
// free-space record of another group, another platform or of impossible values, a master
// block that is not one, a product name of another program. The open's own reads find the
// damage: it refuses the problem with a line naming it and status 1, writes nothing, leaves
// no problem open, and the same process opens the problem once its files are whole. Each of
// these ended the process (the abort report, exit 15).
TEST_F(ProblemAccess, DamagedDatabasesAreRefusedByTheOpen) {
  fixtures::ProblemDescription d = problemOf("damaged", {"METHANE", "ETHANE"});
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  d.streams = {feed};
  d.flowsheet.units = {unit("FLASH-1", 2)};
  const std::string name = build(d);
  const std::string first = name + ".zn1";
  const std::string support = dir.file("veltra.sp1").string();
  // The first word of the free-space record (record 2 of file 1) and of the master block.
  const auto freeSpaceWord = [](const std::string& file) {
    return static_cast<std::size_t>(wordOf(file, 21)) + 1;
  };
  const std::int32_t master = wordOf(first, 6);
  const std::string masterFile = name + ".zn" + std::to_string(master / 1000000 % 10);
  const std::size_t masterWord =
      static_cast<std::size_t>(master % 1000000 - 1) *
          static_cast<std::size_t>(wordOf(first, 20 + master / 1000000 % 10)) +
      1;
  const auto reversed = [](std::int32_t v) {
    return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(v)));
  };
  // Each line names the file the damage was read from.
  const auto damaged = [](const std::string& what, const std::string& file) {
    return " DATABASE DAMAGED: " + what + ": " + file + "\n";
  };
  // Where the problem files store the component header: the file, and the file word (1-based)
  // of the header's word 1. It is the one place whose words 2 to 5 and 13 to 24 hold this
  // problem's counts and component ranges (two components, range 1 holding both, the others
  // empty). Integer sector 4 of the pure-component data holds the two lists in four words.
  const auto componentHeader = [&] {
    static constexpr std::array<std::int32_t, 16> kCounts{2, 2, 2, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 1, 3, 3, 3, 3};
    std::vector<std::pair<std::string, std::size_t>> found;
    for (const std::string& file : {first, name + ".zn2", name + ".zn3"}) {
      const std::string bytes = testing_support::readFile(file);
      std::vector<std::int32_t> all(bytes.size() / 4);
      std::memcpy(all.data(), bytes.data(), 4 * all.size());
      for (std::size_t at = 0; at + kCounts.size() + 8 < all.size(); ++at) {
        if (std::equal(kCounts.begin(), kCounts.end(), all.begin() + static_cast<long>(at)) &&
            all[at + 16] == 3 && all[at + 17] == 2 && all[at + 22] == 2) {
          found.emplace_back(file, at);  // header word 2 is file word at + 1
        }
      }
    }
    EXPECT_EQ(found.size(), 1U);
    return found.empty() ? std::pair<std::string, std::size_t>{first, 0} : found[0];
  };
  // Header words K to VALUE, for each pair (K, VALUE).
  const auto setHeaderWords = [&](std::vector<std::pair<std::size_t, std::int32_t>> words) {
    const auto [file, origin] = componentHeader();
    ASSERT_GT(origin, 0U);
    for (const auto& [k, value] : words) setWord(file, origin + k - 1, value);
  };
  // The counts are read from the header, and found too long when the lists' sector is read
  // after it: the line names the file of that read, file 2 as the fixture builder places the
  // pure-component data (a regression value of the placement).
  const std::string longLists =
      damaged("COMPONENT LISTS LONGER THAN THEIR SECTOR (DBRCO)", name + ".zn2");
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string line;
  };
  const std::vector<Case> cases{
      {"problem file 1 is the support database's",
       [&] { setWord(first, 1, wordOf(support, 1)); },
       damaged("INCORRECT FILE OPENED (FIATCH)", first)},
      {"support database written in the other byte order",
       [&] { setWord(support, 1, reversed(wordOf(support, 1))); },
       damaged("FILE WAS CREATED ON AN INCOMPATIBLE HARDWARE PLATFORM (FIATCH)", support)},
      {"problem header counting 99 files", [&] { setWord(first, 2, 99); },
       damaged("INVALID FILE GROUP HEADER RECORD (FIATCH)", first)},
      {"problem free-space record counting -1 runs",
       [&] { setWord(first, freeSpaceWord(first), -1); },
       damaged("INVALID FREE-SPACE RECORD (FISTA1)", first)},
      {"problem free-space run outside the group",
       [&] {
         setWord(first, freeSpaceWord(first) + 1, 1);   // entry 1: one record
         setWord(first, freeSpaceWord(first) + 63, 999);  // in no file of the group
       },
       damaged("INVALID FREE-SPACE RECORD (FISTA1)", first)},
      {"problem master block's header zeroed",
       [&] {
         for (std::size_t k = 0; k < 8; ++k) setWord(masterFile, masterWord + k, 0);
       },
       damaged("DISK BLOCK DOES NOT MATCH ITS POINTER (SBRDA)", masterFile)},
      {"problem master block with another block's type",
       [&] { setWord(masterFile, masterWord, wordOf(masterFile, masterWord) + 1); },
       damaged("BLOCK IS NOT A MASTER BLOCK (MBFIND)", masterFile)},
      {"problem header naming another program",
       [&] { setWord(first, 31, 0x41424344); },
       damaged("Database was generated by DCBARA", first)},
      // The open took them, and PAMISC walked list 2 past its sector for a component that
      // list 1 lacks: past the core store the walk ended the process ("CORE INDEX OUT OF
      // RANGE", as the problem-open fuzz target met it); within it, it read the words after
      // the sector as component numbers.
      {"component list 2 of a million components", [&] { setHeaderWords({{5, 1000000}}); },
       longLists},
      {"component list 2 one word past its sector", [&] { setHeaderWords({{5, 3}}); }, longLists},
      {"component list 1 of -2 components", [&] { setHeaderWords({{4, -2}}); }, longLists},
  };
  const std::vector<std::string> files{first, name + ".zn2", name + ".zn3", support};
  std::vector<std::string> intact;
  for (const std::string& file : files) intact.push_back(testing_support::readFile(file));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    std::vector<std::string> spoiled;
    for (const std::string& file : files) spoiled.push_back(testing_support::readFile(file));
    std::int32_t ierr = -1;
    const std::string out = printed(dir, [&] { ierr = open(name); });
    EXPECT_EQ(ierr, api_access::kFileMissing);
    EXPECT_EQ(access_tests::joined(out), c.line);
    EXPECT_FALSE(api_access::problemOpen());
    for (std::size_t k = 0; k < files.size(); ++k) {
      EXPECT_EQ(testing_support::readFile(files[k]), spoiled[k]) << files[k];
    }
    std::int32_t ncomp = -1, nstrm = -1, nunit = -1;
    const std::string counted =
        printed(dir, [&] { api_access::PAMISC(ncomp, nstrm, nunit, ierr); });
    EXPECT_EQ(ierr, api_access::kNotOpen);
    EXPECT_EQ(counted, " NO PROBLEM IS OPEN\n");
    // The files once whole, the same process opens and counts them.
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::ofstream(files[k], std::ios::binary | std::ios::trunc) << intact[k];
    }
    ASSERT_EQ(open(name), api_access::kOk);
    api_access::PAMISC(ncomp, nstrm, nunit, ierr);
    EXPECT_EQ(ierr, api_access::kOk);
    EXPECT_EQ(ncomp, 2);
    EXPECT_EQ(nstrm, 1);
    EXPECT_EQ(nunit, 1);
    api_access::PACLOS();
  }
}

// A stream index entry that no stream routine leaves (a status word of 7), met while PAMISC
// counts and builds the tables: the problem is closed without writing anything back (its
// files keep their bytes), PAMISC says why with status 1 and no counts, and the problem opens
// again. It ended the process (the abort report, exit 15). The entry is damaged in core, as
// the open read it.
TEST_F(ProblemAccess, DamagedIndexFoundByTheCountsClosesTheProblemUnwritten) {
  fixtures::ProblemDescription d = problemOf("counted", {"METHANE", "ETHANE"});
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  d.streams = {feed};
  const std::string name = build(d);
  const std::vector<std::string> files{name + ".zn1", name + ".zn2", name + ".zn3"};
  std::vector<std::string> before;
  for (const std::string& file : files) before.push_back(testing_support::readFile(file));
  ASSERT_EQ(open(name), api_access::kOk);
  std::array<char, 12> id{};
  storage::DiskPointer pointer{};
  std::array<std::int32_t, 1> status{};
  std::int32_t missing = 0;
  storage::FBINUM(1, problem::SLOTC2.sr.index, 1, id, pointer, status, missing);
  ASSERT_EQ(missing, 0);
  status[0] = 7;
  storage::FBINUM(2, problem::SLOTC2.sr.index, 1, id, pointer, status, missing);

  std::int32_t ncomp = -1, nstrm = -1, nunit = -1, ierr = -1;
  const std::string said = printed(dir, [&] { api_access::PAMISC(ncomp, nstrm, nunit, ierr); });
  EXPECT_EQ(ierr, api_access::kNotOpen);
  EXPECT_EQ(said, " DATABASE DAMAGED: DAMAGED STREAM INDEX ENTRY (ISRSTA)\n");
  EXPECT_EQ(ncomp + nstrm + nunit, 0);
  EXPECT_FALSE(api_access::problemOpen());
  api_access::PACLOS();
  for (std::size_t k = 0; k < files.size(); ++k) {
    EXPECT_EQ(testing_support::readFile(files[k]), before[k]) << files[k];
  }
  ASSERT_EQ(open(name), api_access::kOk);
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  EXPECT_EQ(ierr, api_access::kOk);
  EXPECT_EQ(nstrm, 1);
}

// A message file this process may not read. Root reads any file, so there the open is made by
// an unprivileged user in a child process. The open ended the process in its abort report
// ("FORTRAN ERROR OPENING FILE", exit 15).
TEST_F(ProblemAccess, MessageFileThatMayNotBeReadIsRefused) {
  namespace fs = std::filesystem;
  const std::string name = build(problemOf("locked", {"METHANE"}));
  const std::string message = dir.file("veltra.err").string();
  const std::string out = dir.file("stdout.txt").string();
  std::ofstream{out};
  fs::permissions(out, fs::perms::all);
  fs::permissions(message, fs::perms::none);
  const auto refused = [&] {
    std::int32_t ierr = -1;
    const std::string said = printed(dir, [&] { ierr = open(name); });
    return ierr == api_access::kFileMissing && !api_access::problemOpen() &&
           access_tests::joined(said) == " FILE CANNOT BE OPENED FOR READING: " + message + "\n";
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(refused());
  } else {
    const auto reachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    for (fs::path p = dir.path(); p != fs::temp_directory_path() && p != p.parent_path();
         p = p.parent_path()) {
      fs::permissions(p, reachable, fs::perm_options::add);
    }
    constexpr gid_t kNobody = 65534;
    EXPECT_EXIT(
        {
          if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            std::_Exit(2);
          }
          std::_Exit(refused() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  // Readable again, it opens.
  fs::permissions(message, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(open(name), api_access::kOk);
}

}  // namespace
