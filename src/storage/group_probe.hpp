// A file group told before its attach: whether it can be attached and holds a master block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace storage {

// What an attach of a file group would meet, told without attaching it and without the
// abort report: whether each of the group's files opens for reading, and whether the group
// holds a master block (its header record written, naming a master block whose records the
// file holds), and whether each file holds every record below the free run its free-space
// record gives it to the last record (the records its blocks use). A group still being
// written by another process, one of whose files this process may not read, or one whose
// file was cut short after its master block is refused here; any other fault (another
// group's file, another byte order, a header or free-space record of impossible values) is
// left to the attach, which reports it.
enum class GroupProbeState { Usable, Unreadable, NoMasterBlock, CutShort };
struct GroupProbe {
  GroupProbeState state = GroupProbeState::Usable;
  std::string file;  // the file refused (the host's name); empty when usable
};

// BASE is the base of the file names (file k is BASE followed by the digit k), GROUP the
// group number the header must hold and SIZECODE the record size code of file 1.
GroupProbe probeGroup(std::string_view base, std::int32_t group, std::int32_t sizeCode);

}  // namespace storage
