// The test seam of the sequential text files: the system open behind openSequential.
#pragma once

namespace platform {

// The system open of the sequential files: open's contract (a descriptor, or -1 with
// errno). A test may put another in its place (a directory the run may not write, as an
// unprivileged user sees it); nullptr puts open back. Returns the one it replaces.
using SequentialOpen = int (*)(const char* path, int flags, unsigned mode);
SequentialOpen setSequentialOpen(SequentialOpen open);

}  // namespace platform
