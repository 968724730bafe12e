// A ui source that climbs from its own public folder down into the kit's sources.
#include "tarnwick/ui/../../../../kit/state.h"

int fence_try() { return 0; }
