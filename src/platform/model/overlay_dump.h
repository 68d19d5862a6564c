#pragma once

#include <string>

#include "platform/model/machine.h"

namespace wayplan {

// What the overlay shows, as text lines for the replay dumps (`NAME.overlay.txt`): the current
// mark, the ID entry, the prompt hint, the route strip, the picked marks and the marks in view.
// Texts are written as the overlay holds them (UTF-8), control bytes as ^X.
std::string overlayDump(const OverlayState& overlay);

}  // namespace wayplan
