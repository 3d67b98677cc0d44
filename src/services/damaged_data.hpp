// Damage found in what a database holds, and the scopes that answer it with a status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace services {

// Damage found in what a database holds: a record or block read from a file that no writer
// of the file leaves (a header word out of range, a block other than the one its pointer
// names, a pointer past the file). Outside a RefuseDamage scope ABTDMG is ABTRPT; inside one
// the report is not made and DamagedData is thrown instead, for the scope's owner to answer
// with a status (the open refuses the problem). Faults of the library's own state keep
// ABTRPT everywhere.
//
// A file the disk fails to write or close (a full disk, a file system gone read-only) is
// answered the same way inside a scope (ABTDSK): the files may be half written then, and the
// owner drops the problem without writing more.
struct DamagedData {
  std::string message;  // the report's text
  std::string routine;  // the routine that found the damage
  bool diskFailure = false;  // a write or close the disk refused, not damage read
  // A file of the database that could not be opened (gone, or no longer readable, since the
  // call checked it): its name, and whether it was missing rather than refused.
  std::string unopenedFile{};
  bool fileMissing = false;
};

class RefuseDamage {
 public:
  RefuseDamage();
  ~RefuseDamage();
  RefuseDamage(const RefuseDamage&) = delete;
  RefuseDamage& operator=(const RefuseDamage&) = delete;
};

// Whether a RefuseDamage scope is open: damage found now is refused, the run goes on.
bool refusingDamage();

[[noreturn]] void ABTDMG(std::string_view subsys, std::string_view failed, std::string_view usercl,
                         std::string_view message);

// A database file that the open of its unit could not open inside a RefuseDamage scope: the
// file was there and readable when the call checked it, and is gone or unreadable now.
// Throws DamagedData naming FILE, for the scope's owner to refuse the call with the line its
// own check gives such a file. Outside a scope the caller makes its own report.
[[noreturn]] void refuseUnopenedFile(std::string_view routine, std::string_view file, bool missing);

// As MSGABT, for a numbered message about what a database holds (a correlation set, method
// set or record it lacks). Outside a RefuseDamage scope it is MSGABT: the message, then the
// run's end. Inside one the message's lines are shown as an error and DamagedData is thrown
// with the expanded text and ROUTINE, for the scope's owner to refuse the call.
[[noreturn]] void MSGDMG(std::int32_t n, std::string_view caller, std::string_view routine);

// As ABTDMG, for a write or close of a database file that the disk refused.
[[noreturn]] void ABTDSK(std::string_view subsys, std::string_view failed, std::string_view usercl,
                         std::string_view message);

}  // namespace services
