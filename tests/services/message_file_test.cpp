/*
 * Looks messages up by number in a small file and checks the text, level and status that come
 * back. MSGFND searches for a key and reports a status, while MSGGET, behind expanded(), also
 * fills in the macros from MSGPAR and turns a failed search into a readable text. Both work on the
 * shared MSGTXT, where the last message found stays held, so the order of the lookups within a
 * test is part of what is tested. List searches by MSGKEY and the window searches used on texts
 * are checked at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_test_file.hpp"

namespace {

using message_testing::header;
using message_testing::kMessageUnit;
using message_testing::MessageFile;
using message_testing::more;
using services::MessageLevel;
using services::MSGPAR;
using services::MSGTXT;
using services::SearchStatus;

SearchStatus find(std::int32_t n) {
  char key[16];
  // Keys are ten digits with leading zeros, as in columns 1-10 of a header record: 20 becomes
  // "0000000020".
  std::snprintf(key, sizeof key, "%010d", n);
  SearchStatus status{};
  services::MSGFND(key, status);
  return status;
}

TEST_F(MessageFile, FindsMessagesInAnyOrderWithTheirLevels) {
  struct Case {
    std::int32_t n;
    const char* text;
    MessageLevel level;
  };
  // Forward, backward (rewind), repeated, and onto the header that ended the last text.
  const std::vector<Case> order = {
      {30, "WARNING THIRTY WITH MISSING AND MISSING CONTINUED HERE", MessageLevel::Warning},
      {40, "ERROR FORTY / /", MessageLevel::Error},
      {20, "MESSAGE TWENTY", MessageLevel::Message},
      {20, "MESSAGE TWENTY", MessageLevel::Message},
      {110, "UNKNOWN LEVEL LETTER", MessageLevel::Message},
      {50, "ABORT FIFTY", MessageLevel::Abort},
      {30, "WARNING THIRTY WITH MISSING AND MISSING CONTINUED HERE", MessageLevel::Warning},
  };
  services::ERINIT();
  services::ERSETO("FILE", kMessageUnit);
  for (const Case& c : order) {
    SCOPED_TRACE(c.n);
    // No parameters are set here. Unset numbers expand to MISSING, while unset texts expand to
    // nothing and the blanks around them shrink to one, so "$C 1$ / $D 2$ / $S 3,8$" leaves "/ /".
    EXPECT_EQ(expanded(c.n), c.text);
    EXPECT_EQ(MSGTXT.level, c.level);
  }
}

TEST_F(MessageFile, HeldMessageIsServedWithoutReadingTheFile) {
  EXPECT_EQ(find(30), SearchStatus::Found);
  // With the unit closed, a second find(30) that went to the file would end as BadFile, just as
  // find(20) does.
  platform::closeUnit(kMessageUnit, true);
  EXPECT_EQ(find(30), SearchStatus::Found);
  EXPECT_EQ(find(20), SearchStatus::BadFile) << "any other number needs the file";
}

TEST_F(MessageFile, FailuresReadAsKeyAndStatus) {
  EXPECT_EQ(expanded(35), "0000000035 - MESSAGE NOT FOUND");
  EXPECT_EQ(MSGTXT.level, MessageLevel::Message);
  EXPECT_EQ(expanded(999999), "0000999999 - MESSAGE NOT FOUND") << "beyond the numbers";
  EXPECT_EQ(expanded(120), "0000000120 - MESSAGE EMPTY");
  EXPECT_EQ(expanded(20), "MESSAGE TWENTY") << "a failed search rewinds";

  // Message 20 was found a moment ago, yet taking the unit away still gives NOT OPEN: an earlier
  // success does not hide a missing file.
  services::ERSETO("FILE", -1);
  EXPECT_EQ(expanded(20), "0000000020 - ERROR FILE NOT OPEN");
  EXPECT_EQ(MSGTXT.level, MessageLevel::Message);
}

TEST_F(MessageFile, CommentEndsAText) {
  // The header's 67 characters fill columns 14 to 80. The comment record after it closes the text,
  // so the continuation that follows the comment is not appended.
  EXPECT_EQ(expanded(100), std::string(67, 'A'));
}

TEST_F(MessageFile, BadRecordOnTheSearchPathMakesTheFileBad) {
  auto records = message_testing::standardRecords();
  // Index 4 lies behind the continuation of message 30. Message 20 is complete once the header of
  // 30 is read, but the end of 30 shows only in the record after its continuation.
  records.insert(records.begin() + 4, "lower case in column one");  // before message 40
  open(records);
  EXPECT_EQ(find(20), SearchStatus::Found) << "a message before the bad record";
  EXPECT_EQ(find(40), SearchStatus::BadFile);
  EXPECT_EQ(expanded(40), "0000000040 - ERROR FILE BAD");
  EXPECT_EQ(find(30), SearchStatus::BadFile) << "its continuation runs into the bad record";
}

TEST_F(MessageFile, TextsLongerThanSevenHundredCharactersAreRefused) {
  std::vector<std::string> records = {header("0000000001", 'M', std::string(67, 'X'))};
  const std::string continuation = more(std::string(67, 'Y'));
  // One header and ten continuations of 67 characters make 737, past the limit of 700. Message 2
  // then shows that a refused text does not block the ones after it.
  for (int i = 0; i < 10; ++i) records.push_back(continuation);
  records.push_back(header("0000000002", 'M', "AFTER"));
  open(records);
  EXPECT_EQ(expanded(1), "0000000001 - MESSAGE TOO LONG");
  EXPECT_EQ(expanded(2), "AFTER");
}

TEST_F(MessageFile, MacrosInsertTheParameters) {
  MSGPAR.integers(1) = -42;
  MSGPAR.reals(2) = 300.15f;
  EXPECT_EQ(expanded(30), "WARNING THIRTY WITH -42 AND 300.15 CONTINUED HERE");

  // Outer blanks are dropped and inner runs shrink to one.
  MSGPAR.shortTexts(1).assign("  PADDED  SHORT  ");
  MSGPAR.longTexts(2).assign("LONG TEXT");
  // The two numbers of $S 3,8$ are the first and last column, not a start and a length: columns 3
  // to 8 of this text are CALLED.
  MSGPAR.composition.assign("- CALLED FROM FCINIT");
  EXPECT_EQ(expanded(40), "ERROR FORTY PADDED SHORT / LONG TEXT / CALLED");

  MSGPAR.integers(1) = 3;
  // $L looks its list up in the file under UNITS, ignoring the blanks in "( UN ITS )", and takes
  // the second alternative.
  MSGPAR.integers(2) = 2;
  EXPECT_EQ(expanded(60), "T: THREE L: CELSIUS");
  MSGPAR.integers(2) = 3;
  EXPECT_EQ(expanded(60), "T: THREE L: RANKINE") << "the list's last alternative";

  MSGTXT.du1.assign("$MACRO ERROR$");
  EXPECT_EQ(expanded(90), "$MACRO ERROR$");
}

TEST_F(MessageFile, MalformedMacrosShowTheMacroError) {
  MSGPAR.integers(3) = 7;
  // Index 0, index 11 and the letter Q each give one error mark, and the text goes on after it.
  // Blanks inside a macro do no harm, so "$ I  3 $" yields 7.
  EXPECT_EQ(expanded(70), "BAD $MACRO ERROR$ $MACRO ERROR$ $MACRO ERROR$ 7 END");

  MSGPAR.integers(1) = 5;
  EXPECT_EQ(expanded(80), "DANGLING 5 AND $MACRO ERROR$") << "nothing after an unclosed $";

  // The selectors lie below the first alternative, past the third, and unset; the 9 is past the
  // end of the UNITS list.
  for (const std::int32_t selector : {0, 4, services::IMISS}) {
    SCOPED_TRACE(selector);
    MSGPAR.integers(1) = selector;
    MSGPAR.integers(2) = 9;
    EXPECT_EQ(expanded(60), "T: $MACRO ERROR$ L: $MACRO ERROR$");
  }
}

TEST_F(MessageFile, ListSearchesDoNotDisturbTheHeldMessage) {
  SearchStatus status{};
  services::MSGKEY("UNITS", status);
  EXPECT_EQ(status, SearchStatus::Found);
  // A continuation is joined with one blank, which is why RANKINE has a blank before it here but
  // not once $L has inserted it.
  EXPECT_EQ(std::string(MSGTXT.listText.view().substr(0, MSGTXT.listLength)),
            "KELVIN/CELSIUS/ RANKINE");
  services::MSGKEY("NOLIST", status);
  EXPECT_EQ(status, SearchStatus::NotFound);
  // AAAA occurs in the text of message 100 but is no key, and a key is what has to match.
  services::MSGKEY("AAAA", status);
  EXPECT_EQ(status, SearchStatus::NotFound);
  EXPECT_EQ(expanded(20), "MESSAGE TWENTY");
}

TEST(WindowSearches, FindWithinValidWindowsOnly) {
  const std::string_view text = "AB$CD$EF  ";
  EXPECT_EQ(services::STRIDX(text, 1, 10, "$"), 3);
  EXPECT_EQ(services::STRIDX(text, 4, 10, "$"), 6);
  // Positions count from one and both window ends are included. The dollar signs stand at 3 and 6,
  // so the window 4 to 5 holds none and the answer is 0.
  EXPECT_EQ(services::STRIDX(text, 4, 5, "$"), 0);
  EXPECT_EQ(services::STRRIX(text, 1, 10, "$"), 6);
  EXPECT_EQ(services::STRIDX(text, 1, 10, "CD"), 4);
  EXPECT_EQ(services::CHRIDX(text, 9, 10), 0);
  EXPECT_EQ(services::CHRIDX(" x", 1, 2), 2);
  // A window that starts before 1, ends past the 10 characters or runs backwards is refused, not
  // clipped: the first two contain the dollar sign at 3 and still give 0.
  for (const auto& [first, last] : std::vector<std::pair<int, int>>{{0, 5}, {3, 11}, {5, 4}}) {
    SCOPED_TRACE(::testing::Message() << first << ".." << last);
    EXPECT_EQ(services::STRIDX(text, first, last, "$"), 0);
    EXPECT_EQ(services::STRRIX(text, first, last, "$"), 0);
    EXPECT_EQ(services::CHRIDX(text, first, last), 0);
  }
}

}  // namespace
