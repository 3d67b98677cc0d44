/*
 * Follows a message from its expanded text to the output lines, the counters, the display hook and
 * the stop of the run. The MSGSPL tests load MSGTXT by hand and need no file; the others go
 * through MSGOUT or MSGABT, which fetch the text, split it and act on its level. MSGTXT, MSGPAR
 * and ERCNTS are shared by the whole process, so split() and the fixture call ERINIT before they
 * set anything. Tests that reach a stop need StopThrows in scope, except the death test, which
 * lets its child process exit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "message_test_file.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "services/slots.hpp"

namespace {
namespace messages_cases {

using message_testing::MessageFile;
using services::ERCNTS;
using services::MessageLevel;
using services::MSGPAR;
using services::MSGTXT;

// Output lines have a fixed width of 78, 15 for the level mark or indent and 63 for text, so
// expected lines are filled with blanks to compare equal. Longer text is cut.
std::string pad(std::string_view text, std::size_t width = 78) {
  std::string padded(width, ' ');
  text.copy(padded.data(), std::min(text.size(), width));
  return padded;
}

// Splits `text` as a message of `level` and returns the output lines.
std::vector<std::string> split(const std::string& text,
                               MessageLevel level = MessageLevel::Message) {
  services::ERINIT();
  MSGTXT.level = level;
  MSGTXT.expanded.assign(text);
  MSGTXT.expandedLength = services::LENTRM(text);
  services::MSGSPL();
  std::vector<std::string> lines;
  for (int k = 1; k <= MSGTXT.lineCount; ++k) lines.push_back(MSGTXT.lines(k).str());
  return lines;
}

TEST(MSGSPL, SplitsAtTheLastBlankWithinSixtyThreeCharacters) {
  const std::string a63(63, 'A');
  const std::string indent(15, ' ');
  struct Case {
    std::string text;
    MessageLevel level;
    std::vector<std::string> lines;
  };
  // 63 characters just fit. With 64 and no blank the cut falls after the 63rd. In the third case
  // 29 + 1 + 34 is also 64, so the line breaks at the blank, which is dropped. An empty text still
  // gives one line with its mark.
  const std::vector<Case> cases = {
      {a63, MessageLevel::Warning, {"** WARNING **  " + a63}},
      {a63 + "B", MessageLevel::Error, {"*** ERROR ***  " + a63, indent + "B"}},
      {std::string(29, 'C') + " " + std::string(34, 'D'),
       MessageLevel::Abort,
       {"*** ABORT ***  " + std::string(29, 'C'), indent + std::string(34, 'D')}},
      {"", MessageLevel::Message, {"** MESSAGE **"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    std::vector<std::string> expected;
    for (const auto& line : c.lines) expected.push_back(pad(line));
    EXPECT_EQ(split(c.text, c.level), expected);
    EXPECT_FALSE(MSGTXT.overflow);
  }
}

TEST(MSGSPL, ElevenLinesOfTextOverflowIntoTheMarkOnTheTenth) {
  std::string text;
  // Two words of 60 do not fit into 63 characters, so each takes a line of its own and the
  // eleventh has no place among the ten lines.
  for (int i = 0; i < 11; ++i) text.append(60, static_cast<char>('A' + i)).append(" ");
  const auto lines = split(text);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_TRUE(MSGTXT.overflow);
  // The mark with its leading blank takes 19 characters, so the tenth line keeps 63 - 19 = 44 of
  // its 60 letters.
  EXPECT_EQ(lines[9], pad(std::string(15, ' ') + std::string(44, 'J') + " $MESSAGE OVERFLOW$"));

  // A short tenth line takes the mark right after its text.
  std::string full;
  // Nine words of exactly 63 fill nine lines, X starts the tenth, and the last word no longer fits
  // behind it.
  for (int i = 0; i < 9; ++i) full.append(63, static_cast<char>('A' + i)).append(" ");
  const auto shortLast = split(full + "X " + std::string(63, 'K'));
  ASSERT_EQ(shortLast.size(), 10u);
  EXPECT_EQ(shortLast[9], pad(std::string(15, ' ') + "X $MESSAGE OVERFLOW$"));
}

class Messages : public MessageFile {};

TEST_F(Messages, OutputCountsPerLevelAndClearsTheParameters) {
  MSGPAR.integers(1) = 1;
  MSGPAR.reals(2) = 2.0f;
  MSGPAR.shortTexts(3).assign("SHORT");
  MSGPAR.longTexts(4).assign("LONG");
  MSGPAR.composition.assign("COMPOSED");
  services::MSGOUT(30);
  EXPECT_EQ(MSGTXT.lines(1).trimmed(), "** WARNING **  WARNING THIRTY WITH 1 AND 2 CONTINUED HERE");
  EXPECT_EQ(ERCNTS.perLevel(2), 1);
  EXPECT_EQ(MSGTXT.levelCounters(2), 1);
  EXPECT_EQ(MSGPAR.integers(1), services::IMISS);
  // Reals are stored as float, so the missing value has to be narrowed in the same way to compare
  // equal.
  EXPECT_EQ(MSGPAR.reals(2), static_cast<float>(services::DMISS));
  EXPECT_TRUE(MSGPAR.shortTexts(3).isBlank());
  EXPECT_TRUE(MSGPAR.composition.isBlank());
  EXPECT_EQ(MSGPAR.longTexts(4).trimmed(), "LONG") << "long texts are kept";

  services::MSGOUT(20);
  services::MSGOUT(40);
  services::MSGOUT(35);  // not found: a level-1 message
  // Messages 20 and 35 make the two: a failed lookup is put out and counted like a real message.
  EXPECT_EQ(ERCNTS.perLevel(1), 2);
  EXPECT_EQ(ERCNTS.perLevel(3), 1);
  EXPECT_EQ(MSGTXT.du1.trimmed(), "$MACRO ERROR$");
}

TEST_F(Messages, WarningSwitchZeroSuppressesOnlyWarnings) {
  services::ERSETO("WARNING", 0);
  MSGPAR.integers(1) = 77;
  // A suppressed warning leaves counters and parameters as they were. The 77 therefore stays set
  // until the next message that is put out, here error 40, clears it.
  services::MSGOUT(30);
  EXPECT_EQ(ERCNTS.perLevel(2), 0);
  EXPECT_EQ(MSGTXT.levelCounters(2), 0);
  EXPECT_EQ(MSGPAR.integers(1), 77) << "the parameters survive to the next message";
  services::MSGOUT(40);
  EXPECT_EQ(ERCNTS.perLevel(3), 1);
  EXPECT_EQ(MSGPAR.integers(1), services::IMISS);
}

TEST_F(Messages, AbortLevelAndMSGABTStopTheRun) {
  testing_support::StopThrows stop;
  MSGPAR.composition.assign("- CALLED FROM XPCALC");
  try {
    // The stop has to come from inside MSGOUT, after the message is split and counted, as the
    // checks behind the catch show.
    services::MSGOUT(50);
    FAIL() << "an abort-level message returned";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 15);
  }
  // $S 1,20$ takes the first 20 columns of the composition text, which is just the length of "-
  // CALLED FROM XPCALC".
  EXPECT_EQ(MSGTXT.lines(1).trimmed(), "*** ABORT ***  ABORT FIFTY - CALLED FROM XPCALC");
  EXPECT_EQ(ERCNTS.perLevel(4), 1);

  // MSGABT stops whatever the level, puts the caller into the composition text and does not
  // count the message.
  MSGPAR.composition.assign(std::string(20, '#') + "REST");
  EXPECT_THROW(services::MSGABT(20, "FCINIT"), platform::RunStopped);
  EXPECT_EQ(MSGPAR.composition.trimmed(), "- CALLED FROM FCINITREST");
  EXPECT_EQ(ERCNTS.perLevel(1), 0);

  MSGPAR.composition.assign("AS SET");
  // A blank caller name leaves the composition text as it was set.
  EXPECT_THROW(services::MSGABT(50, "  "), platform::RunStopped);
  EXPECT_EQ(MSGTXT.lines(1).trimmed(), "*** ABORT ***  ABORT FIFTY AS SET");
}

// What the display hook was handed: line number, text and display mode of each line.
std::vector<std::tuple<std::int32_t, std::string, std::int32_t>> displayed;

void recordDisplay(std::int32_t line, std::string_view text, std::int32_t mode) {
  displayed.emplace_back(line, std::string(services::trimRight(text)), mode);
}

// The display hook that the flash calls fill receives every line of a message, with mode 0
// below the abort level and 1 for an abort; with the slot empty nothing is displayed.
TEST_F(Messages, DisplayHookReceivesEveryLineWithItsMode) {
  testing_support::StopThrows stop;
  // The list outlives a single test, so entries of an earlier run in the same process must go
  // first.
  displayed.clear();
  const services::ScopedFill<services::DisplayHook> hook(&services::fillDisplayHook,
                                                         &recordDisplay);
  MSGPAR.integers(1) = 1;
  MSGPAR.reals(2) = 2.0f;
  services::MSGOUT(30);
  EXPECT_THROW(services::MSGOUT(50), platform::RunStopped);
  // The slot is emptied by hand while the ScopedFill is still alive, so message 40 must add
  // nothing to the two lines recorded so far.
  services::fillDisplayHook(nullptr);
  services::MSGOUT(40);

  // Fatal, because the checks below index both entries.
  ASSERT_EQ(displayed.size(), 2U);
  EXPECT_EQ(displayed[0],
            std::make_tuple(
                1, std::string("** WARNING **  WARNING THIRTY WITH 1 AND 2 CONTINUED HERE"), 0));
  EXPECT_EQ(std::get<0>(displayed[1]), 1);
  EXPECT_EQ(std::get<1>(displayed[1]), "*** ABORT ***  ABORT FIFTY");
  EXPECT_EQ(std::get<2>(displayed[1]), 1);
}

TEST_F(Messages, ErrorControlKeywordsMatchExactCapitals) {
  // Trailing blanks do not count, but lower case and a shortened keyword match nothing and leave
  // the switch at 0.
  services::ERSETO("WARNING   ", 0);
  EXPECT_EQ(MSGTXT.warningSwitch, 0);
  services::ERSETO("warning", 5);
  services::ERSETO("WARN", 5);
  EXPECT_EQ(MSGTXT.warningSwitch, 0);
  services::ERSETO("TRACEB", 4);
  // The three count keywords set the level counters directly, in the order message, warning,
  // error, so a count need not start at zero.
  services::ERSETO("MCOUNT", 11);
  services::ERSETO("WCOUNT", 12);
  services::ERSETO("ECOUNT", 13);
  EXPECT_EQ(MSGTXT.tracebackOption, 4);
  EXPECT_EQ(MSGTXT.levelCounters(1), 11);
  EXPECT_EQ(MSGTXT.levelCounters(2), 12);
  EXPECT_EQ(MSGTXT.levelCounters(3), 13);
}

TEST(MSGOUTDeath, AbortLevelMessageExitsWithFifteen) {
  EXPECT_EXIT(
      {
        services::ERINIT();
        services::MSGABT(1990002100, "XPCALC");
      },
      ::testing::ExitedWithCode(15), "1990002100 - ERROR FILE NOT OPEN");
}

}  // namespace messages_cases
}  // namespace
