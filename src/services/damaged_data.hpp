// Damage found in what a database holds, and the scopes that answer it with a status.
#pragma once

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

// As ABTDMG, for a write or close of a database file that the disk refused.
[[noreturn]] void ABTDSK(std::string_view subsys, std::string_view failed, std::string_view usercl,
                         std::string_view message);

}  // namespace services
