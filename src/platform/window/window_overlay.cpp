#include "platform/window/window_overlay.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/model/stroked_font.h"
#include "platform/window/vga_font.h"

namespace wayplan::window {

namespace {

constexpr int mapLabelCharSize = 4;  // the size the maps write their labels in
constexpr int entryPadding = 3;      // between the entry's frame and its text
constexpr std::string_view degreeSign = "\u00B0";
constexpr int degreeWidth = 5;  // a ring three pixels wide and a gap

const StrokedFont& labelFont() {
  static const StrokedFont font(mapLabelCharSize);
  return font;
}

void fill(Frame& frame, PixelBox box, std::uint32_t rgb) {
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, frame.width - 1);
  box.bottom = std::min(box.bottom, frame.height - 1);
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x)
      frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = rgb;
}

void ring(Frame& frame, const PixelBox& inner, int gap, int width, std::uint32_t rgb) {
  const PixelBox outer{inner.left - gap - width, inner.top - gap - width, inner.right + gap + width,
                       inner.bottom + gap + width};
  fill(frame, {outer.left, outer.top, outer.right, outer.top + width - 1}, rgb);
  fill(frame, {outer.left, outer.bottom - width + 1, outer.right, outer.bottom}, rgb);
  fill(frame, {outer.left, outer.top, outer.left + width - 1, outer.bottom}, rgb);
  fill(frame, {outer.right - width + 1, outer.top, outer.right, outer.bottom}, rgb);
}

void text(Frame& frame, const std::string& line, int left, int top) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const VgaGlyph& glyph = vgaFont[static_cast<unsigned char>(line[i])];
    for (int row = 0; row < cellHeight; ++row)
      for (int bit = 0; bit < cellWidth; ++bit) {
        const int x = left + static_cast<int>(i) * cellWidth + bit;
        const int y = top + row;
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
        frame.pixels[static_cast<std::size_t>(y) * frame.width + x] =
            paletteRgb[glyph[row] & (0x80 >> bit) ? entryTextColor : entryBackColor];
      }
  }
}

void frameBox(Frame& frame, const PixelBox& box, std::uint32_t rgb) {
  ring(frame, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 0, 1, rgb);
}

void plot(Frame& frame, const PixelBox& clip, std::int64_t x, std::int64_t y, std::uint32_t rgb) {
  if (x < std::max(clip.left, 0) || y < std::max(clip.top, 0) ||
      x > std::min(clip.right, frame.width - 1) || y > std::min(clip.bottom, frame.height - 1))
    return;
  frame.pixels[static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)] = rgb;
}

// A text of the small font with its box's top left at (left, top), clipped to `clip`.
void smallText(Frame& frame, const std::string& line, int left, int top, std::uint32_t rgb,
               const PixelBox& clip) {
  const StrokedFont& font = labelFont();
  int x = left;
  std::size_t from = 0;
  for (;;) {
    const std::size_t degree = line.find(degreeSign, from);
    const std::string_view part = std::string_view(line).substr(from, degree - from);
    font.forEachPixel(part, x, top,
                      [&](std::int64_t px, std::int64_t py) { plot(frame, clip, px, py, rgb); });
    x += font.textWidth(part);
    if (degree == std::string::npos) return;
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx)
        if (dx != 1 || dy != 1) plot(frame, clip, x + 1 + dx, top + dy, rgb);
    x += degreeWidth;
    from = degree + degreeSign.size();
  }
}

// Lines of the small font in a black box framed in `frameColor`.
void panelBox(Frame& frame, PixelBox box, const std::vector<PanelLine>& lines,
              std::uint8_t frameColor) {
  fill(frame, box, paletteRgb[entryBackColor]);
  frameBox(frame, box, paletteRgb[frameColor]);
  const PixelBox inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  int top = box.top + 1 + panelPadding;
  for (const PanelLine& line : lines) {
    smallText(frame, line.text, box.left + 1 + panelPadding, top, paletteRgb[line.color], inside);
    top += panelLineHeight();
  }
}

int linesThatFit(const PixelBox& box) {
  return std::max(0, (box.bottom - box.top + 1 - 2 * (panelPadding + 1)) / panelLineHeight());
}

int textWidthIn(const PixelBox& box) {
  return box.right - box.left + 1 - 2 * (panelPadding + 1);
}

void drawPicked(const OverlayState& overlay, Frame& frame) {
  for (const CurrentMark& mark : overlay.picked)
    if (!mark.offMap)
      ring(frame, markBox(mark), pickedRingGap, pickedRingWidth, paletteRgb[pickedRingColor]);
}

void drawCurrentMark(const OverlayState& overlay, Frame& frame) {
  if (!overlay.markOffMap) {
    ring(frame, currentMarkBox(overlay), markRingGap, markRingWidth,
         paletteRgb[markHighlightColor]);
    return;
  }
  const PixelBox box = offMapTagBox(overlay, frame.height);
  fill(frame, box, paletteRgb[entryBackColor]);
  frameBox(frame, box, paletteRgb[markHighlightColor]);
  text(frame, offMapTagText(overlay), box.left + 1 + panelPadding, box.top + 1 + panelPadding);
}

void drawHint(const OverlayState& overlay, Frame& frame) {
  PixelBox box = panelTextBox(frame.width, frame.height, false);
  std::vector<PanelLine> lines;
  for (const std::string& line : wrapText(overlay.hint, textWidthIn(box))) lines.push_back({line});
  if (static_cast<int>(lines.size()) > linesThatFit(box))
    lines.resize(static_cast<std::size_t>(linesThatFit(box)));
  box.bottom =
      box.top + static_cast<int>(lines.size()) * panelLineHeight() + 2 * (panelPadding + 1) - 1;
  panelBox(frame, box, lines, entryFrameColor);
}

void drawStrip(const OverlayState& overlay, Frame& frame) {
  const PixelBox box = panelTextBox(frame.width, frame.height, true);
  panelBox(frame, box, stripLines(overlay.strip, textWidthIn(box), linesThatFit(box)),
           entryFrameColor);
}

// The raster's pixels of `box` into the frame, the box's top moved to row `top`.
void copyPixels(const Raster& raster, const PixelBox& box, int top, Frame& frame) {
  for (int y = std::max(box.top, 0); y <= std::min(box.bottom, raster.height - 1); ++y) {
    const int toY = top + (y - box.top);
    if (toY < 0 || toY >= frame.height) continue;
    for (int x = std::max(box.left, 0); x <= std::min(box.right, raster.width - 1); ++x)
      if (x < frame.width)
        frame.pixels[static_cast<std::size_t>(toY) * frame.width + x] =
            paletteRgb[raster.at(x, y) & 15];
  }
}

}  // namespace

PixelBox markBox(const CurrentMark& mark) {
  PixelBox box{mark.x, mark.y, mark.x + 1, mark.y + 1};
  if (!mark.label.empty()) {
    const StrokedFont& font = labelFont();
    box.left = std::min(box.left, mark.labelLeft);
    box.top = std::min(box.top, mark.labelTop);
    box.right = std::max(box.right, mark.labelLeft + font.textWidth(mark.label) - 1);
    box.bottom = std::max(box.bottom, mark.labelTop + font.textHeight() - 1);
  }
  return box;
}

PixelBox currentMarkBox(const OverlayState& overlay) {
  CurrentMark mark;
  mark.x = overlay.markX;
  mark.y = overlay.markY;
  mark.label = overlay.label;
  mark.labelLeft = overlay.labelLeft;
  mark.labelTop = overlay.labelTop;
  return markBox(mark);
}

std::string offMapTagText(const OverlayState& overlay) {
  return (overlay.label.empty() ? std::string("Navaid") : overlay.label) + ", off map";
}

PixelBox offMapTagBox(const OverlayState& overlay, int pictureHeight) {
  const int mapSide = pictureHeight - 1;
  // In the text font, which reads better than the map's over any background.
  const int width =
      static_cast<int>(offMapTagText(overlay).size()) * cellWidth + 2 * (panelPadding + 1);
  const int height = cellHeight + 2 * (panelPadding + 1);
  const auto place = [&](int at, int size) {
    // Beyond the map's edge: against that edge, inside; else centred on the mark's line.
    const int last = mapSide - 2 - size;
    return at > mapSide ? last : std::clamp(at - size / 2, 2, std::max(2, last));
  };
  PixelBox box;
  box.left = place(overlay.markX, width);
  box.top = place(overlay.markY, height);
  box.right = box.left + width - 1;
  box.bottom = box.top + height - 1;
  return box;
}

int panelLineHeight() {
  return labelFont().textHeight() + 4;  // room for descenders
}

int panelTextWidth(const std::string& text) {
  int width = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t degree = text.find(degreeSign, from);
    width += labelFont().textWidth(std::string_view(text).substr(from, degree - from));
    if (degree == std::string::npos) return width;
    width += degreeWidth;
    from = degree + degreeSign.size();
  }
}

std::vector<std::string> wrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    const std::string word = text.substr(at, blank == std::string::npos ? blank : blank - at);
    at = blank == std::string::npos ? text.size() : blank + 1;
    if (word.empty()) continue;
    // A unit stays with its number: where it does not fit, the number goes on with it.
    if (word == "nm" && !line.empty() && panelTextWidth(line + " nm") > width) {
      const std::size_t last = line.rfind(' ');
      if (last != std::string::npos) {
        lines.push_back(line.substr(0, last));
        line = line.substr(last + 1) + " nm";
        continue;
      }
    }
    std::string longer = line;
    if (!longer.empty()) longer += ' ';
    longer += word;
    if (!line.empty() && panelTextWidth(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<PanelLine> stripLines(const RouteStrip& strip, int width, int maxLines) {
  std::string route;
  for (const std::string& id : strip.route) route += (route.empty() ? "" : " ") + id;
  std::vector<std::string> routeLines = wrapText("Route: " + route, width);
  std::vector<std::string> keyLines;
  for (std::size_t at = 0; at < strip.keys.size();) {
    const std::size_t gap = strip.keys.find("  ", at);
    const std::string item = strip.keys.substr(at, gap == std::string::npos ? gap : gap - at);
    for (const std::string& line : wrapText(item, width)) keyLines.push_back(line);
    at = gap == std::string::npos ? strip.keys.size() : gap + 2;
  }
  std::vector<PanelLine> fixed;
  if (!strip.pointed.empty())
    for (const std::string& line : wrapText(strip.pointed, width)) fixed.push_back({line});
  if (!strip.leg.empty())
    for (const std::string& line : wrapText("Leg: " + strip.leg, width)) fixed.push_back({line});
  const auto count = [&] {
    return static_cast<int>(1 + routeLines.size() + fixed.size() + keyLines.size());
  };
  while (count() > maxLines && !keyLines.empty()) keyLines.pop_back();
  bool cut = false;
  while (count() > maxLines && routeLines.size() > 1) {
    routeLines.erase(routeLines.begin());
    cut = true;
  }
  if (cut) routeLines.front() = "... " + routeLines.front();
  std::vector<PanelLine> lines;
  lines.push_back({"Map " + std::to_string(strip.mapNumber) + "/" + std::to_string(strip.mapCount),
                   stripTitleColor});
  for (const std::string& line : routeLines) lines.push_back({line});
  lines.insert(lines.end(), fixed.begin(), fixed.end());
  for (const std::string& line : keyLines) lines.push_back({line, stripKeysColor});
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(std::max(0, maxLines));
  return lines;
}

PixelBox panelTextBox(int pictureWidth, int pictureHeight, bool strip) {
  const int mapSide = pictureHeight - 1;
  const int lineUnits = static_cast<int>(std::lround(mapSide / 30.0));
  PixelBox box;
  box.left = std::min(mapSide + 11, pictureWidth - 1);
  box.right = pictureWidth - 2;
  // Below the split dialogue's last row, whose text stands on 15 line units.
  box.top = 15 * lineUnits + 4;
  if (!strip) {
    box.bottom = mapSide - 4 * lineUnits - labelFont().textHeight() - 4;
    return box;
  }
  constexpr int enoughLines = 8;
  const int aboveFreeMemory = mapSide - 110 - 3;  // the free-memory line's top is at S - 110
  if ((aboveFreeMemory - box.top + 1 - 2 * panelPadding) / panelLineHeight() >= enoughLines)
    box.bottom = aboveFreeMemory;
  else
    box.bottom = mapSide - 4 * lineUnits - labelFont().textHeight() - 4;
  return box;
}

std::string entryLine(const OverlayState& overlay) {
  return "ID: " + overlay.entryText + "_";
}

PixelBox entryBox(const OverlayState& overlay, int pictureWidth, int pictureHeight) {
  const int mapSide = pictureHeight - 1;
  const int lineUnits = static_cast<int>(std::lround(mapSide / 30.0));
  constexpr int longestLine = 10;  // "ID: " and five characters and the cursor
  const int width = std::max<int>(longestLine, static_cast<int>(entryLine(overlay).size()));
  PixelBox box;
  box.left = std::min(mapSide + 11, pictureWidth - 1);
  box.top = 12 * lineUnits;
  box.right = box.left + width * cellWidth + 2 * (entryPadding + 1) - 1;
  box.bottom = box.top + cellHeight + 2 * (entryPadding + 1) - 1;
  return box;
}

void liftCoveredLabels(const Raster& raster, const OverlayState& overlay, const MouseState& mouse,
                       Frame& frame) {
  if (!mouse.installed || mouse.visibility != 0) return;
  const PixelBox pointer{mouse.x, mouse.y, mouse.x + pointerWidth - 1, mouse.y + pointerHeight - 1};
  const StrokedFont& font = labelFont();
  for (const CurrentMark& mark : overlay.marks) {
    if (mark.offMap || mark.label.empty()) continue;
    const PixelBox label{mark.labelLeft - 1, mark.labelTop - 1,
                         mark.labelLeft + font.textWidth(mark.label),
                         mark.labelTop + font.textHeight()};
    if (label.right < pointer.left || label.left > pointer.right || label.bottom < pointer.top ||
        label.top > pointer.bottom)
      continue;
    const int top = mark.y - (label.bottom - label.top + 1) - 2;
    copyPixels(raster, label, top >= 0 ? top : pointer.bottom + 2, frame);
  }
}

void drawOverlay(const OverlayState& overlay, Frame& frame) {
  drawPicked(overlay, frame);
  if (overlay.markShown) drawCurrentMark(overlay, frame);
  if (overlay.hintShown) drawHint(overlay, frame);
  if (overlay.stripShown) drawStrip(overlay, frame);
  if (overlay.entryOpen) {
    const PixelBox box = entryBox(overlay, frame.width, frame.height);
    fill(frame, box, paletteRgb[entryBackColor]);
    ring(frame, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 0, 1,
         paletteRgb[entryFrameColor]);
    text(frame, entryLine(overlay), box.left + 1 + entryPadding, box.top + 1 + entryPadding);
  }
}

}  // namespace wayplan::window
