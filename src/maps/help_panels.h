#pragma once

#include "platform/fixed_text.h"
#include "platform/surface.h"

namespace wayplan {

void showSplitHelp(Surface& surface, int mapSide, const Ident& startIdent);
void showPickHelp(Surface& surface, int mapSide, bool mousePresent, const Ident& startIdent);

}  // namespace wayplan
