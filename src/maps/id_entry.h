#pragma once

#include "maps/map_types.h"
#include "platform/platform.h"

namespace wayplan::picking {

// The ID entry of a design map: '/' then an ident and <CR>. The mark of the typed ID, or none
// when the entry was closed without one.
const ScreenMark* readIdEntry(Overlay& overlay, Console& console, const ScreenMarkList& marks);

}  // namespace wayplan::picking
