// USRDUM: the notice of a user routine slot that holds only a placeholder.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "services/services.hpp"
#include "thermo/phase/user_methods.hpp"

namespace phase {
namespace {

// Width of every notice line. The name is written over blanks in place, so the line keeps this
// width.
constexpr std::size_t kLineWidth = 60;
constexpr std::size_t kNameColumn = 28;  // first column of the routine's name in line 3
constexpr std::size_t kNameLength = 6;

constexpr std::string_view kStars = " ***********************************************************";
// Serves both as the blank line of the box and as the template that the routine's name is written
// into.
constexpr std::string_view kEmpty = " *                                                         *";

}  // namespace

// Both kinds print the same box except for one sentence. They part at the end: kNoticeReturns
// reports through MSGOUT and returns to the caller, while any other kind goes to MSGABT.
void USRDUM(std::int32_t kind, std::string_view name) {
  // Six characters at most, so the name fills columns 28 to 33 and cannot reach the right border;
  // a shorter name leaves blanks behind it.
  const std::string_view shown = name.substr(0, std::min(name.size(), kNameLength));
  std::string named(kEmpty);
  named.replace(kNameColumn - 1, shown.size(), shown);

  // The entries are views, so the string behind the name line has to stay alive and unchanged
  // until the loop has printed them.
  const std::array<std::string_view, 11> lines{
      kStars,
      " *  AN INVALID CALL HAS BEEN MADE TO USER-ADDED SUBROUTINE *",
      named,
      " *    WHICH IS A DUMMY SUBROUTINE SUPPLIED BY TARVEX FOR   *",
      " *  DEMONSTRATION AND TESTING PURPOSES ONLY.  IT WILL NOT  *",
      kind == kNoticeReturns ? " *      CORRECTLY PERFORM THE REQUESTED CALCULATIONS.      *"
                             : " *         GENERATE THE EXPECTED PRINTOUT REPORT.          *",
      kEmpty,
      " *  PLEASE REPLACE THIS ROUTINE WITH CODE APPROPRIATE TO   *",
      " *       YOUR NEEDS BEFORE RE-RUNNING THIS PROBLEM.        *",
      kStars,
      std::string_view("                                                            ", kLineWidth)};
  for (std::string_view line : lines) services::RPLINE(line);

  // The message text parameter is set before the branch because both message calls follow it.
  services::MSGPAR.shortTexts(1).assign(shown);
  if (kind == kNoticeReturns) {
    services::MSGOUT(kMessagePlaceholder);
    return;
  }
  services::MSGABT(kMessagePlaceholder, shown);
}

}  // namespace phase
