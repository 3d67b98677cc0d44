// The problem and support databases told before their opens.
#pragma once

#include <string_view>

#include "storage/group_probe.hpp"

namespace problem {

// What DBOPEN and DBSOPN would meet in the problem database NAME and the support database
// NAME (each without its file digit), told before they run: a file that does not open for
// reading, or a database without its master block (one still being written), which the
// opens themselves end in the abort report.
storage::GroupProbe probeProblemDatabase(std::string_view name);
storage::GroupProbe probeSupportDatabase(std::string_view name);

}  // namespace problem
