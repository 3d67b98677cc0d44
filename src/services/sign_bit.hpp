// The sign of a double as the root searches use it.
#pragma once

#include <cmath>

namespace services {

// The sign of a double as +1 or -1, taken from its sign bit so that -0.0 counts negative.
inline double signOf(double value) { return std::signbit(value) ? -1.0 : 1.0; }

}  // namespace services
