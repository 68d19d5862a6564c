#include "platform/terminal/route_strip.h"

#include <algorithm>

#include "platform/terminal/mark_cells.h"

namespace wayplan {

namespace {

void wrap(const std::u32string& text, int width, int indent, std::vector<StripLine>& lines) {
  for (std::u32string& line : wrapText(text, width, indent))
    lines.push_back({std::move(line), false});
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

std::vector<std::u32string> wrapText(const std::u32string& text, int width, int indent) {
  std::vector<std::u32string> lines;
  if (width <= 0) return lines;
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
      lines.push_back(line);
      line = lead;
    }
    while (line.size() + word.size() > room) {
      const std::size_t take = room - line.size();
      lines.push_back(line + word.substr(0, take));
      word.erase(0, take);
      line = lead;
    }
    line += word;
    hasWord = true;
  }
  if (hasWord) lines.push_back(line);
  return lines;
}

std::vector<StripLine> routeStripLines(const RouteStrip& strip, int width, int maxLines) {
  std::vector<StripLine> lines;
  if (width <= 0 || maxLines <= 0) return lines;
  if (strip.mapNumber > 0) {
    std::u32string heading = mapText(strip);
    if (static_cast<int>(heading.size()) > width) heading.resize(static_cast<std::size_t>(width));
    lines.push_back({heading, true});
  }
  std::vector<StripLine> navaid, keys;
  if (!strip.pointed.empty()) wrap(overlayText(strip.pointed), width, 2, navaid);
  if (!strip.leg.empty()) wrap(overlayText(strip.leg), width, 2, navaid);
  // The keys' items stand apart by two blanks: each on lines of its own.
  const std::u32string keyText = overlayText(strip.keys);
  for (std::size_t pos = 0; pos < keyText.size();) {
    const std::size_t end = std::min(keyText.find(U"  ", pos), keyText.size());
    wrap(keyText.substr(pos, end - pos), width, 2, keys);
    pos = end + 2;
  }
  std::vector<StripLine> route;
  if (!strip.route.empty()) wrap(routeText(strip), width, 2, route);
  const auto total = [&] { return lines.size() + route.size() + navaid.size() + keys.size(); };
  const auto room = static_cast<std::size_t>(maxLines);
  // Short of room the keys go first, then the route's first IDs, for "... ".
  if (total() > room) keys.clear();
  for (std::size_t first = 1; total() > room && first < strip.route.size(); ++first) {
    RouteStrip rest;
    rest.route.assign(strip.route.begin() + static_cast<std::ptrdiff_t>(first), strip.route.end());
    std::u32string text = routeText(rest);
    text.insert(6, U" ...");  // after "Route:"
    route.clear();
    wrap(text, width, 2, route);
  }
  for (auto* part : {&route, &navaid, &keys}) lines.insert(lines.end(), part->begin(), part->end());
  if (lines.size() > room) lines.resize(room);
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
