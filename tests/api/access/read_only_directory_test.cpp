// A problem in a directory the process may not write (read-only media, a shared folder),
// without a report listing there: the open creates none (the listing is the one file it
// would create), and the session reads every attribute of every class and flashes as on a
// writable copy, leaving every file as it was. CI runs as root, who may write anyway: the
// directory's refusal then comes through the file seams (the problem files open for
// reading only, the listing's open refused with EACCES). With an unprivileged user at hand
// (the test's own, or "nobody" through setpriv when the test runs as root) the same session
// runs against a real directory of mode 555 holding files of mode 444.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "api/flash/composition_flash.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/unit_blocks.hpp"
#include "platform/direct_files.hpp"
#include "platform/platform.hpp"
#include "platform/sequential_open.hpp"
#include "support/test_support.hpp"

namespace {
namespace read_only_directory_cases {

namespace fs = std::filesystem;

constexpr const char* kProblem = "everycls";
constexpr const char* kChildDirectory = "VENDRAKOL_READ_ONLY_DIRECTORY";
constexpr std::size_t kShownValues = 64;

// One request through the dispatcher in unit set 1, as a printable answer; NAMES (when not
// null) receives every attribute name the reader compares with.
std::string ask(std::string_view cls, std::string_view attr, std::string_view id,
                std::vector<std::string>* names = nullptr) {
  static api_access::ValueBuffers buffers;
  api_access::Request request{attr, id};
  request.values = &buffers;
  buffers.clear();
  request.iunset = 1;
  request.comparedNames = names;
  request.setType(api_access::ValueType::Real);
  api_access::PADATX(cls, request);
  std::string answer = std::to_string(request.ierr) + " type " + std::to_string(request.type) +
                       " count " + std::to_string(request.count) + ":";
  const std::int32_t n = std::min<std::int32_t>(request.count, kShownValues);
  for (std::int32_t k = 0; k < n; ++k) {
    const auto e = static_cast<std::size_t>(k);
    if (request.type == static_cast<std::int32_t>(api_access::ValueType::Real)) {
      answer += " " + std::to_string(buffers.reals[e]);
    } else if (request.type == static_cast<std::int32_t>(api_access::ValueType::Integer)) {
      answer += " " + std::to_string(buffers.integers[e]);
    } else {
      answer += " " + std::string(buffers.texts[e].trimmed());
    }
  }
  return answer;
}

std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

// Every attribute of every class, for no identifier and for every stream and unit: the names
// each reader compares a request with (its own tables), each asked.
void readEveryAttribute(std::map<std::string, std::string>& answers) {
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -9;
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  answers["PAMISC"] = std::to_string(ierr) + " " + std::to_string(ncomp) + " " +
                      std::to_string(nstrm) + " " + std::to_string(nunit);
  std::vector<std::string> ids{""};
  for (std::int32_t n = 1; n <= nstrm; ++n) {
    ids.push_back(trimmed(api_access::PAIDTB.streamId(static_cast<std::size_t>(n)).view()));
  }
  for (std::int32_t n = 1; n <= nunit; ++n) {
    ids.push_back(trimmed(api_access::PAIDTB.unitId(static_cast<std::size_t>(n)).view()));
  }
  for (const api_access::RequestClass& cls : api_access::requestClasses()) {
    for (const std::string& id : ids) {
      std::vector<std::string> names;
      ask(cls.name, "?NO-SUCH-ATTRIBUTE?", id, &names);
      for (const std::string& attr : std::set<std::string>(names.begin(), names.end())) {
        answers[std::string(cls.name) + " " + attr + " " + id] = ask(cls.name, attr, id);
      }
    }
  }
}

void flashFeed(const std::string& stream, std::int32_t ncomp,
               std::map<std::string, std::string>& answers);

// The streams whose method sets flash the feed.
std::vector<std::string> flashedStreams{"FEED"};

// A flash of the feed at two states, and one of a start input that is no number.
void flashes(std::map<std::string, std::string>& answers) {
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -9;
  api_access::PAMISC(ncomp, nstrm, nunit, ierr);
  for (const std::string& stream : flashedStreams) {
    flashFeed(stream, ncomp, answers);
  }
}

void flashFeed(const std::string& stream, std::int32_t ncomp,
               std::map<std::string, std::string>& answers) {
  for (const auto& [type, t] : {std::pair{1, 300.0}, std::pair{1, 250.0}, std::pair{3, 280.0}}) {
    std::vector<double> z(static_cast<std::size_t>(ncomp), 1.0);
    std::vector<double> y(z.size()), x(z.size()), w(z.size());
    api_flash::FlashRequest in;
    in.tempin = t;
    in.presin = 5e6;
    in.enthin = 0.0;
    in.iftype = type;
    in.ncomp = ncomp;
    api_flash::FlashResults out;
    out.compV = y;
    out.compL = x;
    out.compW = w;
    std::int32_t status = -9;
    api_flash::VFLASH(0, stream, in, z, out, status);
    std::string answer = std::to_string(status);
    for (double v :
         {out.tempot, out.presot, out.fracv, out.fracl, out.fracw, out.enthv, out.entrv}) {
      answer += " " + std::to_string(v);
    }
    answers["VFLASH " + stream + " " + std::to_string(type) + " " + std::to_string(t)] = answer;
  }
}

// The bytes of every file of DIR by name.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = testing_support::readFile(entry.path());
  }
  return files;
}

// Opens, reads everything, flashes and closes the problem in DIR; IOUT the listing's unit.
std::map<std::string, std::string> session(const fs::path& dir, std::int32_t& iout) {
  std::map<std::string, std::string> answers;
  EXPECT_EQ(platform::redirectStandardUnit(6, "/dev/null"), platform::IoResult::Ok);
  struct Restore {
    ~Restore() { platform::restoreStandardUnit(6); }
  } restore;
  std::int32_t ierr = -9;
  api_access::PAOPEN((dir / kProblem).string(), dir.string() + "/", iout, ierr);
  EXPECT_EQ(ierr, 0);
  if (ierr != 0) return answers;
  readEveryAttribute(answers);
  flashes(answers);
  api_access::PACLOS();
  return answers;
}

void copyFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

// The files of DIR of mode 444 and DIR of mode 555 (or writable again).
void makeReadOnly(const fs::path& dir, bool readOnly) {
  const auto files = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (!readOnly) fs::permissions(dir, files | exec | fs::perms::owner_write);
  for (const auto& entry : fs::directory_iterator(dir)) {
    fs::permissions(entry.path(), readOnly ? files : files | fs::perms::owner_write);
  }
  if (readOnly) fs::permissions(dir, files | exec);
}

// The answers of a session on a writable copy of DIR.
std::map<std::string, std::string> writableAnswers(const fs::path& dir, const fs::path& scratch) {
  const fs::path writable = scratch / "writable";
  copyFiles(dir, writable);
  makeReadOnly(writable, false);
  std::int32_t iout = 0;
  const std::map<std::string, std::string> answers = session(writable, iout);
  EXPECT_GT(iout, 0) << "a writable directory gets its listing";
  return answers;
}

// The session on the read-only DIR against EXPECTED, the answers of a writable copy: the
// same answers, no listing, every file unchanged.
void expectServedAs(const fs::path& dir, const std::map<std::string, std::string>& expected,
                    std::size_t fewestAnswers = 1000) {
  std::int32_t iout = 0;
  const std::map<std::string, std::string> before = filesOf(dir);
  std::map<std::string, std::string> answers;
  ASSERT_NO_THROW(answers = session(dir, iout));
  EXPECT_EQ(iout, -1) << "no listing";
  EXPECT_GT(answers.size(), fewestAnswers) << "every attribute of every class";
  EXPECT_TRUE(answers == expected);
  for (const auto& [key, answer] : expected) {
    const auto found = answers.find(key);
    if (found == answers.end() || found->second != answer) {
      ADD_FAILURE() << key << ": " << (found == answers.end() ? "missing" : found->second)
                    << " (writable: " << answer << ")";
      break;
    }
  }
  EXPECT_TRUE(filesOf(dir) == before) << "the files are left as they were, none added";
}

// The open's listing refused as in a directory the process may not write.
int refusingListing(const char* path, int flags, unsigned mode) {
  if ((flags & (O_WRONLY | O_RDWR)) != 0 && std::string_view(path).ends_with(".zqw")) {
    errno = EACCES;
    return -1;
  }
  return ::open(path, flags, static_cast<mode_t>(mode));
}

class ReadOnlyDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::buildProblem(pristine.path(), fixtures::everyClassProblem(kProblem));
  }

  testing_support::TempDir pristine, work;
};

// Through the seams: the problem files open for reading only and the listing refused. The
// open ended the process here (exit 15, the abort report of the listing's open, errno 13).
TEST_F(ReadOnlyDirectory, ServedWithoutAListingThroughTheFileSeams) {
  const testing_support::StopThrows stop;
  const fs::path dir = work.path() / "seam";
  copyFiles(pristine.path(), dir);
  const std::map<std::string, std::string> expected = writableAnswers(dir, work.path());
  platform::DirectFaults faults;
  faults.readOnly = true;  // every named file
  platform::FaultyFileSystem readOnly(platform::hostFileSystem(), faults);
  const platform::SequentialOpen previous = platform::setSequentialOpen(&refusingListing);
  {
    const platform::UseDirectFileSystem use(readOnly);
    expectServedAs(dir, expected);
  }
  platform::setSequentialOpen(previous);
  EXPECT_FALSE(fs::exists(dir / (std::string(kProblem) + ".zqw")));
}

// A set whose K-value method is a user-added one: the open asks the site's routine its set-up
// flag and keeps it in the set's option word. It wrote the set block back into the problem
// files, so a problem opened for reading was written (on a directory the process may not
// write, the write is refused). A problem opened for reading keeps its files as they were.
TEST_F(ReadOnlyDirectory, AUserKValueSetLeavesAProblemOpenedForReadingUnwritten) {
  const testing_support::StopThrows stop;
  const fs::path dir = work.path() / "user-set";
  fixtures::ProblemDescription d = fixtures::everyClassProblem(kProblem);
  fixtures::MethodSetSpec user = fixtures::equationOfStateSet("USER-K", 102);
  constexpr std::int32_t kUserKValueMethod = 906;  // no site routine: no flag asked
  user.codes[0] = kUserKValueMethod;
  user.options[0] = 0;
  user.slotBlock[0] = 0;
  d.methodSets.push_back(user);
  fixtures::buildProblem(dir, d);
  const std::map<std::string, std::string> expected = writableAnswers(dir, work.path());
  platform::DirectFaults faults;
  faults.readOnly = true;
  platform::FaultyFileSystem readOnly(platform::hostFileSystem(), faults);
  const platform::SequentialOpen previous = platform::setSequentialOpen(&refusingListing);
  {
    const platform::UseDirectFileSystem use(readOnly);
    expectServedAs(dir, expected);
  }
  platform::setSequentialOpen(previous);
}

// The plant with the multiphase flashes: the free-water flash of the feed's set and the
// three-phase flash of SRK-FEED's leave a problem opened for reading unwritten too.
TEST_F(ReadOnlyDirectory, MultiphaseFlashesLeaveAProblemOpenedForReadingUnwritten) {
  const testing_support::StopThrows stop;
  const fs::path dir = work.path() / "multiphase";
  fixtures::ProblemDescription d = fixtures::multiphaseGasPlant();
  d.name = kProblem;
  fixtures::buildProblem(dir, d);
  const testing_support::ScopedValue streams(flashedStreams, {"FEED", "SRK-FEED"});
  const std::map<std::string, std::string> expected = writableAnswers(dir, work.path());
  platform::DirectFaults faults;
  faults.readOnly = true;
  platform::FaultyFileSystem readOnly(platform::hostFileSystem(), faults);
  const platform::SequentialOpen previous = platform::setSequentialOpen(&refusingListing);
  {
    const platform::UseDirectFileSystem use(readOnly);
    expectServedAs(dir, expected, 500);
  }
  platform::setSequentialOpen(previous);
}

// Through the operating system: files 444 in a directory 555, read by a user who may not
// write there.
TEST_F(ReadOnlyDirectory, ServedWithoutAListingToAnUnprivilegedUser) {
  const testing_support::StopThrows stop;
  if (const char* given = std::getenv(kChildDirectory)) {
    // The run as the unprivileged user: the directory prepared by the run that started it.
    const testing_support::TempDir scratch;
    expectServedAs(given, writableAnswers(given, scratch.path()));
    return;
  }
  const fs::path dir = work.path() / "media";
  copyFiles(pristine.path(), dir);
  makeReadOnly(dir, true);
  struct Writable {
    fs::path dir;
    ~Writable() { makeReadOnly(dir, false); }
  } restore{dir};
  if (::access(dir.c_str(), W_OK) != 0) {
    expectServedAs(dir, writableAnswers(dir, work.path()));
    return;
  }
  // A user who writes anyway (root): the same test as "nobody", when setpriv is at hand.
  if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "this user may write to a directory of mode 555, and no other is at hand";
  }
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                    fs::perms::others_read | fs::perms::others_exec;
  for (fs::path p = work.path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    if (p == fs::temp_directory_path()) break;
    fs::permissions(p, open, fs::perm_options::add);
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  if (std::system((asNobody + "test -x " + self + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "the test program lies where an unprivileged user may not run it";
  }
  const std::string command =
      asNobody + "env " + std::string(kChildDirectory) + "=" + dir.string() + " " + self +
      " --gtest_filter=ReadOnlyDirectory." +
      ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

}  // namespace read_only_directory_cases
}  // namespace
