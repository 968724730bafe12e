// Built by the fence tests against one layer, with PROBE_HEADER naming the header to reach.
#include PROBE_HEADER

int fence_probe() { return 0; }
