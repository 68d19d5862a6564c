#pragma once

#include <functional>

#include "maps/map_types.h"
#include "platform/platform.h"

namespace wayplan::picking {

// The mark that the text typed so far names (the first of that ident), or none; called after
// every change of the typed text, so the highlight follows what <CR> would pick.
using TypedMarkSeen = std::function<void(const ScreenMark*)>;

// The ID entry of a design map: '/' then an ident and <CR>. The mark of the typed ID, or none
// when the entry was closed without one.
const ScreenMark* readIdEntry(Overlay& overlay, Console& console, const ScreenMarkList& marks,
                              const TypedMarkSeen& typedMarkSeen = {});

}  // namespace wayplan::picking
