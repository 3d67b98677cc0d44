// libvendrakol.so: the subsystem archives are linked in whole; the exported entry points
// are declared in include/vendrakol.h and defined in exports/.
#include "vendrakol.h"
