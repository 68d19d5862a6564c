#include "platform/terminal/route_strip.h"

#include <algorithm>

#include "platform/terminal/mark_cells.h"

namespace wayplan {

namespace {

// `text` in lines of at most `width`, broken at blanks where it can be, a word longer than a
// line cut; lines after the first start with `indent` blanks.
void wrap(const std::u32string& text, int width, int indent, std::vector<StripLine>& lines) {
  if (width <= 0) return;
  const auto room = static_cast<std::size_t>(width);
  const std::u32string lead(static_cast<std::size_t>(indent * 2 < width ? indent : 0), U' ');
  std::u32string line;
  bool hasWord = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t blank = std::min(text.find(U' ', pos), text.size());
    std::u32string word = text.substr(pos, blank - pos);
    pos = blank + 1;
    if (word.empty()) continue;
    if (hasWord && line.size() + 1 + word.size() <= room) {
      line += U' ' + word;
      continue;
    }
    if (hasWord) {
      lines.push_back({line, false});
      line = lead;
    }
    while (line.size() + word.size() > room) {
      const std::size_t take = room - line.size();
      lines.push_back({line + word.substr(0, take), false});
      word.erase(0, take);
      line = lead;
    }
    line += word;
    hasWord = true;
  }
  if (hasWord) lines.push_back({line, false});
}

std::u32string routeText(const RouteStrip& strip) {
  std::u32string text = U"Route:";
  for (const std::string& id : strip.route) text += U" " + overlayText(id);
  return text;
}

std::u32string mapText(const RouteStrip& strip) {
  return overlayText("Map " + std::to_string(strip.mapNumber) + "/" +
                     std::to_string(strip.mapCount));
}

}  // namespace

std::vector<StripLine> routeStripLines(const RouteStrip& strip, int width) {
  std::vector<StripLine> lines;
  if (width <= 0) return lines;
  if (strip.mapNumber > 0) {
    std::u32string heading = mapText(strip);
    if (static_cast<int>(heading.size()) > width) heading.resize(static_cast<std::size_t>(width));
    lines.push_back({heading, true});
  }
  if (!strip.route.empty()) wrap(routeText(strip), width, 2, lines);
  if (!strip.pointed.empty()) wrap(overlayText(strip.pointed), width, 2, lines);
  if (!strip.leg.empty()) wrap(overlayText(strip.leg), width, 2, lines);
  if (!strip.keys.empty()) wrap(overlayText(strip.keys), width, 0, lines);
  return lines;
}

std::u32string routeStripLine(const RouteStrip& strip) {
  std::u32string line;
  const auto add = [&](const std::u32string& part) {
    if (part.empty()) return;
    if (!line.empty()) line += U"  ";
    line += part;
  };
  if (strip.mapNumber > 0) add(mapText(strip));
  if (!strip.route.empty()) add(routeText(strip));
  add(overlayText(strip.pointed));
  add(overlayText(strip.leg));
  return line;
}

}  // namespace wayplan
