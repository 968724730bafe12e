// The lines of --print in the locale's characters, as the program's entry
// point installs them: each CP437 byte as the view draws it, colours as the
// ANSI SGR that every colour terminal takes.
#pragma once

#include "tarnwick/kit/line_format.h"

namespace term {

kit::LineFormat& locale_line_format();

}  // namespace term
