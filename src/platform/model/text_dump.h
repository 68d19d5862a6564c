#pragma once

#include <string>

#include "platform/model/machine.h"

namespace wayplan {

// The 25 rows of 80 cells as UTF-8 text, CP437 mapped to Unicode, trailing blanks kept, one row
// a line (each ended by '\n').
std::string textDump(const TextScreen& screen);

}  // namespace wayplan
