// A ui source that names the kit's private header as the kit's public ones are named.
#include "tarnwick/kit/state.h"

int fence_try() { return 0; }
