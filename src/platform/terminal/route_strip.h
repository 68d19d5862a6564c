#pragma once

#include <string>
#include <vector>

#include "platform/overlay.h"

namespace wayplan {

// One line of the route strip as a presentation in cells shows it.
struct StripLine {
  std::u32string text;
  bool heading = false;  // "Map 2/3", shown reversed
};

// The route strip in lines of at most `width` characters: the map's number, the route so far,
// the pointed navaid, the leg to it and the extra keys, each wrapped at blanks.
std::vector<StripLine> routeStripLines(const RouteStrip& strip, int width);

// The route strip in one line, for a row of its own: the extra keys left out.
std::u32string routeStripLine(const RouteStrip& strip);

}  // namespace wayplan
