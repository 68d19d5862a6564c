#pragma once

#include "platform/surface.h"
#include "values/fixed_text.h"

namespace wayplan {

// The help panel right of the map, from x = mapSide + 15 in rows of round(mapSide / 30) pixels:
// where the route starts (startIdent, at most four characters) and the help of the phase. Drawn
// in the current drawing colour and viewport at character size 4, and leaves the text justified
// left and bottom. It draws only: no state of its own, no stop.

// The help of the map-splitting question.
void showSplitHelp(Surface& surface, int mapSide, const Ident& startIdent);
// The help of picking waypoints, in the mouse's wording or the keyboard's.
void showPickHelp(Surface& surface, int mapSide, bool mousePresent, const Ident& startIdent);
// When the keyboard takes a map over from the mouse: the panel's mouse wording cleared and the
// keyboard's drawn in blue in its place. Descenders reach below a line's row, so the blocks
// cleared reach a little further, never as far as the free-bytes line. Leaves the viewport as
// it found it.
void showKeyboardPickHelp(Surface& surface, int mapSide, const Ident& startIdent);

}  // namespace wayplan
