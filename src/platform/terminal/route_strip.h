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

// `text` in lines of at most `width` characters, broken at blanks where it can be, a word longer
// than a line cut; lines after the first start with `indent` blanks.
std::vector<std::u32string> wrapText(const std::u32string& text, int width, int indent = 0);

// The route strip in lines of at most `width` characters: the map's number, the route so far,
// the pointed navaid, the leg to it and the extra keys (each of the items that two blanks part
// on lines of its own), each wrapped at blanks. Where that takes more than `maxLines` lines, the
// keys are left out, then the route's first IDs ("Route: ... N6M S1A").
std::vector<StripLine> routeStripLines(const RouteStrip& strip, int width, int maxLines = 1 << 20);

// The route strip in one line, for a row of its own: the extra keys left out.
std::u32string routeStripLine(const RouteStrip& strip);

}  // namespace wayplan
