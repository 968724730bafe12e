#include "state.h"

namespace kit {

KitState the_kit_state;

}  // namespace kit
