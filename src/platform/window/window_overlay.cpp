#include "platform/window/window_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/model/stroked_font.h"
#include "platform/window/vga_font.h"

namespace wayplan::window {

namespace {

constexpr int mapLabelCharSize = 4;  // the size the maps write their labels in
constexpr int entryPadding = 3;      // between the entry's frame and its text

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

}  // namespace

PixelBox currentMarkBox(const OverlayState& overlay) {
  PixelBox box{overlay.markX, overlay.markY, overlay.markX + 1, overlay.markY + 1};
  if (!overlay.label.empty()) {
    const StrokedFont& font = labelFont();
    box.left = std::min(box.left, overlay.labelLeft);
    box.top = std::min(box.top, overlay.labelTop);
    box.right = std::max(box.right, overlay.labelLeft + font.textWidth(overlay.label) - 1);
    box.bottom = std::max(box.bottom, overlay.labelTop + font.textHeight() - 1);
  }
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

void drawOverlay(const OverlayState& overlay, Frame& frame) {
  if (overlay.markShown)
    ring(frame, currentMarkBox(overlay), markRingGap, markRingWidth,
         paletteRgb[markHighlightColor]);
  if (overlay.entryOpen) {
    const PixelBox box = entryBox(overlay, frame.width, frame.height);
    fill(frame, box, paletteRgb[entryBackColor]);
    ring(frame, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 0, 1,
         paletteRgb[entryFrameColor]);
    text(frame, entryLine(overlay), box.left + 1 + entryPadding, box.top + 1 + entryPadding);
  }
}

}  // namespace wayplan::window
