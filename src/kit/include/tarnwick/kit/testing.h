// For runs in-process, as the tests make them.
#pragma once

namespace kit {

// The kit as at the start of the process, for a fresh in-process run:
// full-screen mode left, the model blank, every window and copy freed, the
// do-nothing display, nothing recorded; the services below reset with it.
void reset_kit();

}  // namespace kit
