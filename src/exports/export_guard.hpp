// The guard of every export: no exception crosses into the host.
#pragma once

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>

#include "api/access/access.hpp"
#include "platform/platform.hpp"

namespace exports {

// Runs WORK, the whole of export NAME's call after its lock. An exception that leaves it (a
// std::bad_alloc of a vector sized from a stored word the process cannot hold, or any other)
// never reaches the host: REFUSE sets the call's outputs to its refusal status, and the open
// problem is dropped unwritten with the line " CALL REFUSED: ", the reason and NAME, as damage
// drops it (the work may have left the problem's areas half written). The stop of a test's
// stop hook (platform::RunStopped) passes, as the process's end it stands for would.
template <typename Work, typename Refuse>
void guarded(std::string_view name, Work work, Refuse refuse) {
  const char* reason = "AN UNEXPECTED FAULT";
  try {
    work();
    return;
  } catch (const platform::RunStopped&) {
    throw;
  } catch (const std::bad_alloc&) {
    reason = "NOT ENOUGH MEMORY";
  } catch (...) {
  }
  refuse();
  // The line is formed without the heap: the process may have none left.
  char line[96];
  std::snprintf(line, sizeof line, " CALL REFUSED: %s IN %.*s", reason,
                static_cast<int>(name.size()), name.data());
  api_access::dropFailedProblem(line);
}

}  // namespace exports
