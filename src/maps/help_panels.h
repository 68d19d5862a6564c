#pragma once

#include "platform/surface.h"
#include "values/fixed_text.h"

namespace wayplan {

void showSplitHelp(Surface& surface, int mapSide, const Ident& startIdent);
void showPickHelp(Surface& surface, int mapSide, bool mousePresent, const Ident& startIdent);

}  // namespace wayplan
