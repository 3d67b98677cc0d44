// The one text file a run can do without: the report listing.
#pragma once

#include <cstdint>
#include <string_view>

namespace storage {

// Opens the text file FILENAME for writing (created when missing, emptied when present) on
// the lowest free number, as FIOPEN option 5 does, for a file the run can do without (the
// report listing): true and IOUNIT its number, or false and IOUNIT -1 (no number taken)
// when the file cannot be written (a directory the process may not write, a name that is a
// directory). Never stops the run.
bool openListing(std::int32_t& ioUnit, std::string_view fileName);

}  // namespace storage
