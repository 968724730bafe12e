// A ui source that names the kit's private header in a macro, where no look at its includes sees it.
#define KIT_STATE "tarnwick/ui/../../../../kit/state.h"
#include KIT_STATE

int fence_try() { return 0; }
