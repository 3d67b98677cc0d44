/*
 * Drives the paged report writer against real files in a temporary directory and compares the
 * listing with text built independently by the helpers here. The writer keeps its state in globals
 * such as PAGCTL, RPTOPT and DBUNIT, so the fixture resets them around each test. A test usually
 * sets fields of PAGCTL first and then calls RPLINE, which is where page breaks, headers and
 * pending changes take effect. Expected pages are put together from header() and record(), so a
 * change of layout has to be made there as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "support/test_support.hpp"

namespace {

using platform::FileAccess;
using platform::FileStatus;
using platform::IoResult;
using services::PAGCTL;
using services::RPLINE;

constexpr int kReportUnit = 61;
constexpr int kIndexUnit = 62;
constexpr int kThirdUnit = 63;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Cuts as well as pads: at most `width` characters are copied, so the result has exactly that
// width and the columns after it stay in place.
std::string padTo(std::string_view text, std::size_t width) {
  std::string padded(width, ' ');
  text.copy(padded.data(), std::min(text.size(), width));
  return padded;
}

// The text must not be longer than `width`, because the unsigned subtraction would wrap round to a
// huge blank count.
std::string rightJustified(const std::string& text, std::size_t width) {
  return blanks(width - text.size()) + text;
}

// One line as the listing holds it: the blank control character, then the text without
// its trailing blanks.
std::string record(const std::string& text) {
  std::string line = " " + text;
  // For a line of blanks alone the search returns npos, and npos + 1 wraps to 0, so the whole line
  // is erased and only the newline is left.
  line.erase(line.find_last_not_of(' ') + 1);
  return line + "\n";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The identification titles of the run's header texts, worked out by hand: "VELTRA", one
// blank for the one-letter release, " VERSION " and "5.0 BETA2" make 25 characters, which
// centred in 30 columns start in column 3; the release letter stands above the gap after
// the product.
const std::string kIdentification = "  VELTRA  VERSION 5.0 BETA2";
// Eight blanks put the R in column 9, the first of the two blanks that follow VELTRA in columns 3
// to 8.
const std::string kReleaseLine = "        R";

// What a page header shows besides the run's texts.
struct Header {
  explicit Header(int number) : page(number) {}
  // The setters return the object itself, so a test can chain just the fields that differ from the
  // defaults. On a temporary such as Header(2) the chain has to be used within the same
  // expression.
  Header& titled(std::string title) {
    channelTitle = std::move(title);
    return *this;
  }
  Header& withReportTitles(std::vector<std::string> lines) {
    titleLines = std::move(lines);
    return *this;
  }
  Header& closedBy(std::string line) {
    rule = std::move(line);
    return *this;
  }

  int page;
  std::string section = blanks(12) + "INPUT";  // (30 - 5) / 2 blanks before
  std::string channelTitle;                    // 40 columns
  std::vector<std::string> titleLines;         // under report option 1
  std::string rule = std::string(78, '=');
};

// A page header built from its layout: form feed, four lines of 78 columns, the rule.
std::string header(const Header& h) {
  const std::string page = "PAGE " + std::to_string(h.page);
  std::string text = "\f\n";
  // The widths add up to 24 + 4 + 35 + 1 + 14 = 78, so the page text ends in the last column.
  text += record(padTo("TARVEX INC.", 24) + blanks(4) + padTo(kReleaseLine, 35) + blanks(1) +
                 rightJustified(page, 14));
  // PROJECT and 21 blanks take 28 columns, the same as 24 + 4 in the line above, so the two run
  // titles stand under each other. The line again ends at 28 + 35 + 3 + 12 = 78.
  text += record("PROJECT" + blanks(2 + 12 + 7) + padTo(kIdentification, 35) + blanks(3) +
                 rightJustified("386/EM", 12));
  text += record("PROBLEM" + blanks(2 + 12 + 7) + padTo(h.section, 30));
  text += record(blanks(21 + 2) + padTo(h.channelTitle, 40));
  for (const std::string& line : h.titleLines) text += record(line);
  text += record(h.rule);
  return text;
}

class ReportPages : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }

  void TearDown() override {
    // The units are closed here because the TempDir member is destroyed only after TearDown. The
    // globals then go back to their defaults for whichever test runs next.
    for (int unit : {kReportUnit, kIndexUnit, kThirdUnit}) platform::closeUnit(unit, true);
    services::OUINIT();
    services::RPTOPT = services::ReportOptions{};
    services::DBUNIT = services::ProblemUnits{};
  }

  // A fresh run: the report listing on channel 1 and the run's header texts.
  void restart() {
    // Some tests call restart once per case, so the unit may still be open from the previous case
    // when it is opened again.
    platform::closeUnit(kReportUnit, true);
    ASSERT_EQ(platform::openSequential(kReportUnit, report.string(), FileStatus::Unknown,
                                       FileAccess::Write),
              IoResult::Ok);
    services::RPTOPT = services::ReportOptions{};
    services::DBUNIT = services::ProblemUnits{};
    // OUINIT sets each channel's unit to -1, so it has to run before PGTITL attaches the report
    // unit. In the other order the listing would stay empty.
    services::OUINIT();
    services::PGTITL(kReportUnit, -1, -1, -1);
    services::PGVERS("VELTRA", "R", "5.0 Beta2", "", "386/EM");
  }

  void open(int unit, const std::filesystem::path& path) {
    ASSERT_EQ(platform::openSequential(unit, path.string(), FileStatus::Unknown, FileAccess::Write),
              IoResult::Ok);
  }

  // Reads the file while its unit is still open, so the comparisons rely on the records having
  // reached the file when RPLINE returns.
  std::string listing() const { return testing_support::readFile(report); }

  // Must stay declared before `report`, whose initialiser calls dir.file(); members are
  // initialised in declaration order.
  testing_support::TempDir dir;
  std::filesystem::path report = dir.file("plant.zqw");
};

TEST_F(ReportPages, ListingMatchesTheGoldenPages) {
  std::string expected = header(Header(1));
  // 60 + 1 + 39 = 100 characters, well past the 78 columns of the header.
  const std::string wide = std::string(60, 'W') + " " + std::string(39, 'X');
  RPLINE("FIRST LINE");
  RPLINE(wide);  // written whole
  RPLINE("TRAILING   ");
  RPLINE("");  // the control character alone, which the file drops as a trailing blank
  expected += record("FIRST LINE") + record(wide) + " TRAILING\n" + "\n";
  for (int k = 5; k <= 54; ++k) {
    const std::string line = "LINE " + std::to_string(k);
    RPLINE(line);
    expected += record(line);
  }
  // 59 lines per page less 5 for the header: the 55th line starts page 2.
  RPLINE("LINE 55");
  expected += header(Header(2)) + record("LINE 55");
  // The page command is matched in capitals only, with trailing blanks ignored. This line is
  // therefore printed as text, while "SKIP   " below starts a page and leaves no text of its own.
  RPLINE("skip");
  expected += record("skip");
  RPLINE("SKIP   ");
  expected += header(Header(3));
  RPLINE("LAST");
  expected += record("LAST");

  EXPECT_EQ(listing(), expected);
  EXPECT_EQ(PAGCTL.pageNumbers(1), 3);
  // The third page has 54 body lines, and LAST took one of them.
  EXPECT_EQ(PAGCTL.linesLeft(1), 53);
  EXPECT_EQ(PAGCTL.unwrittenLines, 0);
}

TEST_F(ReportPages, PageTextCarriesThePrefixAndEndsInColumn78) {
  struct Case {
    std::string prefix;
    std::string text;
  };
  for (const Case& c :
       std::vector<Case>{{"  ", "PAGE 3"}, {"A ", "PAGE A-3"}, {"AB", "PAGE AB-3"}}) {
    SCOPED_TRACE(c.prefix);
    restart();
    PAGCTL.prefixes(1).assign(c.prefix);
    for (int k = 0; k < 3; ++k) RPLINE("SKIP");
    const auto lines = linesOf(listing());
    // Each SKIP prints a header of six lines: the form feed, four text lines and the rule. Three
    // make 18, so the third header starts at index 12 and its first text line is at index 13.
    ASSERT_EQ(lines.size(), 18u);
    // The third header's first line: columns 65-78 after the control character.
    EXPECT_EQ(lines[13].size(), 79u);
    EXPECT_EQ(lines[13].substr(65), rightJustified(c.text, 14));
  }
}

TEST_F(ReportPages, SectionTitleIsCentredInTheThirdLine) {
  struct Case {
    int section;
    std::string title;  // centred in 30 columns by hand
  };
  for (const Case& c : std::vector<Case>{{0, ""},
                                         {3, blanks(12) + "OUTPUT"},
                                         {4, blanks(4) + "OUTPUT - PRIMARY UNITS"},
                                         {5, blanks(3) + "OUTPUT - ALTERNATE UNITS"},
                                         {9, ""}}) {
    SCOPED_TRACE(c.section);
    restart();
    PAGCTL.section = c.section;
    RPLINE("SKIP");
    const auto lines = linesOf(listing());
    ASSERT_GE(lines.size(), 4u);
    // The listing drops trailing blanks, so with an empty title the line ends after PROBLEM and
    // substr(29) would throw. Padding to 79 columns first prevents that. Index 29 is one control
    // character plus the 28 columns before the title.
    EXPECT_EQ(padTo(lines[3], 79).substr(29, 30), padTo(c.title, 30));
  }
}

TEST_F(ReportPages, HeaderFlagTwoClosesTheHeaderWithTheWarningRule) {
  PAGCTL.headerFlag = 2;
  RPLINE("SKIP");
  // 16 + 46 + 16 = 78 columns, the same width as the plain rule it replaces.
  const std::string rule = std::string(16, '=') + " ** WARNING - PROBLEM SOLUTION NOT REACHED ** " +
                           std::string(16, '=');
  EXPECT_EQ(listing(), header(Header(1).closedBy(rule)));
}

TEST_F(ReportPages, ChannelThatIsNotOpenGetsNoHeaderAndItsLinesAreNotWritten) {
  // Channel 2 was never opened: unit -1.
  PAGCTL.channel = 2;
  RPLINE("LOST");
  RPLINE("SKIP");
  RPLINE("LOST AGAIN");
  // With unit -1 no header is attempted, so the page number stays 0 and only the two text lines
  // count as unwritten. SKIP sets the count to 54 and the line after it takes one.
  EXPECT_EQ(PAGCTL.pageNumbers(2), 0);
  EXPECT_EQ(PAGCTL.linesLeft(2), 53);  // the page is counted all the same
  EXPECT_EQ(PAGCTL.unwrittenLines, 2);

  // A unit number that names no open file: the header and the line are lost, not crashed.
  PAGCTL.units(2) = 88;
  RPLINE("SKIP");
  RPLINE("LOST ONCE MORE");
  EXPECT_EQ(PAGCTL.pageNumbers(2), 1);
  // The terms are the two lines from before, the six lines of the attempted header and the one
  // body line. Unlike the case with unit -1, the page number does advance.
  EXPECT_EQ(PAGCTL.unwrittenLines, 2 + 6 + 1);

  // A current channel out of range is the same kind of caller's error.
  PAGCTL.channel = 11;
  RPLINE("NOWHERE");
  // One more than the 9 reached above.
  EXPECT_EQ(PAGCTL.unwrittenLines, 10);
  EXPECT_EQ(listing(), "");
}

TEST_F(ReportPages, ReportOptionOneAddsTheTitlesAndTakesTwoBodyLines) {
  services::RPTOPT.option = services::kTitlesInHeader;
  services::RPTOPT.shortTitle.assign("DEBUTANIZER");
  services::RPTOPT.longTitle.assign("CASE STUDY OF THE NORTH PLANT");
  const std::vector<std::string> titles = {blanks(27) + "DEBUTANIZER",
                                           blanks(3) + "CASE STUDY OF THE NORTH PLANT"};
  std::string expected = header(Header(1).withReportTitles(titles));
  // The two title lines come out of the 54 body lines, which leaves 52 on each page.
  for (int k = 1; k <= 52; ++k) {
    RPLINE("LINE " + std::to_string(k));
    expected += record("LINE " + std::to_string(k));
  }
  RPLINE("LINE 53");
  expected += header(Header(2).withReportTitles(titles)) + record("LINE 53");
  EXPECT_EQ(listing(), expected);
}

TEST_F(ReportPages, NotesArePrintedAtTheFootOfThePageBeforeTheNextHeader) {
  RPLINE("LINE 1");
  // Three lines held for notes 1 and 10; note 2 is not flagged.
  services::ChannelNotes& notes = PAGCTL.notes(1);
  notes.count = 10;
  notes.lines = 3;
  notes.flags(1) = 1;
  notes.texts(1).assign("FIRST NOTE");
  notes.texts(2).assign("NOT PRINTED");
  notes.flags(10) = 1;
  notes.texts(10).assign("TENTH NOTE");

  std::string expected = header(Header(1)) + record("LINE 1");
  // The held lines stay free: 54 - 3 = 51 body lines fit.
  for (int k = 2; k <= 51; ++k) {
    RPLINE("LINE " + std::to_string(k));
    expected += record("LINE " + std::to_string(k));
  }
  RPLINE("LINE 52");
  // The blank line and the two notes use exactly the three lines held. Numbers are right-justified
  // in the bracket column, so " (1)" and "(10)" end together.
  expected += "\n" + record(" (1) FIRST NOTE") + record("(10) TENTH NOTE") + header(Header(2)) +
              record("LINE 52");
  EXPECT_EQ(listing(), expected);
  // Printing releases the held lines and clears the flags, so the same notes do not appear at the
  // foot of page 2 as well.
  EXPECT_EQ(notes.lines, 0);
  EXPECT_EQ(notes.flags(1), 0);
  EXPECT_EQ(notes.flags(10), 0);
  EXPECT_EQ(notes.count, 10);  // kept: the notes were printed without the reset option
}

TEST_F(ReportPages, HeaderChangesGoToThePagesAndToTheIndex) {
  const auto index = dir.file("plant.idx");
  open(kIndexUnit, index);
  // The index unit goes in as the second argument, but its pages are counted under channel 3, as
  // the check at the end shows.
  services::PGTITL(kReportUnit, kIndexUnit, -1, -1);
  RPLINE("LINE 1");

  // A new title and line A: a new page, and two contents entries.
  PAGCTL.pendingTitle.assign("HEAT BALANCE");
  // A header change is requested by storing the text, raising its own flag and raising changeFlag.
  // The next RPLINE carries it out before printing its line and lowers changeFlag again.
  PAGCTL.titlePending = 1;
  PAGCTL.pendingLineA.assign("FEED STREAMS");
  PAGCTL.lineAPending = 1;
  PAGCTL.changeFlag = 1;
  RPLINE("LINE 2");
  // A new line A alone fits in mid-page.
  PAGCTL.pendingLineA.assign("PRODUCTS");
  PAGCTL.lineAPending = 1;
  PAGCTL.changeFlag = 1;
  RPLINE("LINE 3");
  // The next page shows line A as continued.
  RPLINE("SKIP");

  std::string dashes;
  // 26 groups of three characters fill the 78 columns.
  for (int k = 0; k < 26; ++k) dashes += "  -";
  const std::string title = blanks(14) + "HEAT BALANCE";  // (40 - 12) / 2
  // Line A is centred in 78 columns: (78 - 12) / 2 = 33 blanks for FEED STREAMS, 35 for PRODUCTS,
  // and 31 once "  (CONT)" makes it 16 characters long.
  const std::string expectedReport =
      header(Header(1)) + record("LINE 1") + header(Header(2).titled(title)) + "\n" +
      record(blanks(33) + "FEED STREAMS") + record("LINE 2") + "\n" + record(dashes) + "\n" +
      record(blanks(35) + "PRODUCTS") + record("LINE 3") + header(Header(3).titled(title)) + "\n" +
      record(blanks(31) + "PRODUCTS  (CONT)");
  EXPECT_EQ(listing(), expectedReport);

  // The title entry carries no page number, while the line A entries do. PRODUCTS was set in
  // mid-page, so it is listed under page 2 too, and its continuation on page 3 adds no entry.
  const std::string expectedIndex =
      header(Header(1).titled(blanks(17) + "INDEX")) + record("  PAGE    CONTENTS") +
      record(" ------  " + std::string(64, '-')) + record(blanks(9) + "HEAT BALANCE") +
      record("     2     FEED STREAMS") + record("     2     PRODUCTS");
  EXPECT_EQ(testing_support::readFile(index), expectedIndex);
  EXPECT_EQ(PAGCTL.pageNumbers(3), 1);
  EXPECT_EQ(PAGCTL.changeFlag, 0);
}

TEST_F(ReportPages, ReservationKeepsABlockTogetherOrStartsAPage) {
  struct Case {
    const char* what;
    int linesLeft;
    int skip, keep, lines, extra;
    int newPage;
    int linesLeftAfter;
    int pages;
    int blankLines;
  };
  // A block stays on the page when skip + keep fits in the lines left: 2 + 3 against 20 does, 2 +
  // 4 against 5 does not. Staying costs skip + lines, so 20 - 2 - 4 = 14. A new page costs lines +
  // extra, so 54 - 2 - 1 = 51, and the skipped blanks are not written there.
  const std::vector<Case> cases = {
      {"fits after two blank lines", 20, 2, 3, 4, 1, 0, 20 - 2 - 4, 1, 2},
      {"keep does not fit", 4, 0, 5, 2, 1, 1, 54 - 1 - 2, 2, 0},
      {"skip plus keep does not fit", 5, 2, 4, 1, 0, 1, 54 - 1, 2, 0},
      {"skip 3 forces a page", 40, 3, 1, 1, 0, 1, 54 - 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    // Starts page 1 first, so that the line count set next applies to a page already begun.
    RPLINE("SKIP");
    PAGCTL.linesLeft(1) = c.linesLeft;
    const std::size_t before = linesOf(listing()).size();
    int newPage = -1;
    services::RPRESV(kReportUnit, c.skip, c.keep, c.lines, c.extra, newPage);
    EXPECT_EQ(newPage, c.newPage);
    EXPECT_EQ(PAGCTL.linesLeft(1), c.linesLeftAfter);
    EXPECT_EQ(PAGCTL.pageNumbers(1), c.pages);
    EXPECT_EQ(PAGCTL.changeFlag, 0);
    const auto lines = linesOf(listing());
    // After a page change the added lines belong to the new header, so blank lines are counted
    // only when the block stayed on its page.
    const std::size_t blankLines = c.newPage == 0 ? lines.size() - before : 0;
    EXPECT_EQ(static_cast<int>(blankLines), c.blankLines);
  }
}

TEST_F(ReportPages, BreakRequestsRecordModeAndLinesWanted) {
  struct Case {
    int lines, mode;
    int breakMode, linesWanted;
  };
  // Mode 0 is recorded as 5 and mode 2 unchanged. Mode -4 is recorded as 99, with 5 lines wanted
  // instead of the 8 passed.
  for (const Case& c : std::vector<Case>{{0, 0, 5, 0}, {3, 2, 2, 3}, {8, -4, 99, 5}}) {
    SCOPED_TRACE(c.mode);
    services::OUINIT();
    services::RPBRKS(c.lines, c.mode);
    EXPECT_EQ(PAGCTL.breakMode, c.breakMode);
    EXPECT_EQ(PAGCTL.linesWanted, c.linesWanted);
    EXPECT_EQ(PAGCTL.changeFlag, 1);
  }
}

TEST_F(ReportPages, ThirdDestinationReservesALineOnTheCurrentChannel) {
  const auto third = dir.file("third.txt");
  open(kThirdUnit, third);
  services::DBUNIT.third = kThirdUnit;
  services::LINOUT(1, std::string(80, 'T'));  // cut at 78 characters
  EXPECT_EQ(testing_support::readFile(third), record(std::string(78, 'T')));
  // The reservation started the first page of channel 1 and took one line of it.
  EXPECT_EQ(listing(), header(Header(1)));
  EXPECT_EQ(PAGCTL.linesLeft(1), 53);
}

TEST_F(ReportPages, PlainFileModeWritesLinesWithoutPages) {
  // Records keep their control character and still lose trailing blanks, but no header is printed
  // and no page is counted.
  PAGCTL.outputMode = services::OutputMode::PlainFile;
  RPLINE("ONE");
  RPLINE("TWO  ");
  EXPECT_EQ(listing(), record("ONE") + record("TWO"));
  EXPECT_EQ(PAGCTL.pageNumbers(1), 0);
}

TEST(PGVERS, IdentificationLinePlacesTheReleaseLetterAboveTheGap) {
  struct Case {
    const char* release;
    std::string identification;  // 18 characters: (30 - 18) / 2 = 6 blanks before
    std::string releaseLine;
  };
  // The arguments are in lower case and come out in capitals. With a release letter the gap after
  // the product grows to two blanks, and three blanks put the Q above the first of them.
  for (const Case& c :
       std::vector<Case>{{"", "ABC VERSION 2.0  X", ""}, {"q", "ABC  VERSION 2.0 X", "   Q"}}) {
    SCOPED_TRACE(c.release);
    services::OUINIT();
    services::PGVERS("abc", c.release, "2.0", "x", "pc");
    EXPECT_EQ(services::PAGTXT.titles(3).str(), padTo(blanks(6) + c.identification, 35));
    EXPECT_EQ(services::PAGTXT.titles(2).str(), padTo(blanks(6) + c.identification, 35));
    EXPECT_EQ(services::PAGTXT.titles(1).str(), padTo(blanks(6) + c.releaseLine, 35));
    // The platform text is right-justified in 12 columns: 10 blanks and two letters.
    EXPECT_EQ(services::PAGTXT.platform.str(), blanks(10) + "PC");
  }
}

TEST(OUINIT, ClosesEveryChannelAndClearsTheReportUnit) {
  services::IOUNIT.report = 44;
  PAGCTL.units(1) = 44;
  services::OUINIT();
  EXPECT_EQ(services::IOUNIT.report, -1);
  for (int k = 1; k <= services::kChannels; ++k) EXPECT_EQ(PAGCTL.units(k), -1);
  EXPECT_EQ(PAGCTL.linesPerPage, 59);
  EXPECT_EQ(PAGCTL.outputMode, services::OutputMode::PagedReport);
  services::SETOUN(12);
  EXPECT_EQ(services::IOUNIT.report, 12);
  // Puts the global report unit back to its cleared value, so later tests do not inherit 12.
  services::SETOUN(-1);
}

}  // namespace
