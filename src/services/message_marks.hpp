// Marks the message routines write into a message's text.
#pragma once

#include <string_view>

namespace services {

// Put in place of a message text or a macro expansion that cannot be built.
inline constexpr std::string_view kMacroError = "$MACRO ERROR$";

}  // namespace services
