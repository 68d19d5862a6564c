#include "platform/window/window_frame.h"

#include <algorithm>

#include "platform/colours.h"
#include "platform/window/vga_font.h"
#include "platform/window/window_overlay.h"

namespace wayplan::window {

namespace {

// The pointer: an arrow head with its hot spot at the tip, white with a black outline, in a
// box of pointerWidth x pointerHeight.

bool insidePointer(int dx, int dy) {
  return dx >= 0 && dy >= dx && 2 * dy + dx <= 24;
}

void drawPointer(const MouseState& mouse, Frame& frame) {
  const std::uint32_t white = paletteRgb[colour::white];
  const std::uint32_t black = paletteRgb[colour::black];
  for (int dy = 0; dy < pointerHeight; ++dy) {
    for (int dx = 0; dx < pointerWidth; ++dx) {
      if (!insidePointer(dx, dy)) continue;
      const int x = mouse.x + dx;
      const int y = mouse.y + dy;
      if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
      const bool edge = !insidePointer(dx - 1, dy) || !insidePointer(dx + 1, dy) ||
                        !insidePointer(dx, dy - 1) || !insidePointer(dx, dy + 1);
      frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = edge ? black : white;
    }
  }
}

std::optional<std::uint8_t> paletteIndex(std::uint32_t rgb) {
  for (std::size_t i = 0; i < paletteRgb.size(); ++i)
    if (paletteRgb[i] == rgb) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

std::string at(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// One character cell of the text screen, the cursor's lines in the foreground colour when it
// stands here.
void drawCell(const Cell& cell, bool cursorHere, int column, int row, Frame& frame) {
  const VgaGlyph& glyph = vgaFont[cell.ch];
  const std::uint32_t fg = paletteRgb[cell.fg & 15];
  const std::uint32_t bg = paletteRgb[cell.bg & 7];
  for (int line = 0; line < cellHeight; ++line) {
    const std::uint8_t bits =
        cursorHere && line >= cursorFirstRow ? std::uint8_t{0xFF} : glyph[line];
    std::uint32_t* out =
        &frame.pixels[static_cast<std::size_t>(row * cellHeight + line) * frame.width +
                      static_cast<std::size_t>(column) * cellWidth];
    for (int bit = 0; bit < cellWidth; ++bit) out[bit] = (bits & (0x80 >> bit)) ? fg : bg;
  }
}

// Whether every output pixel outside the placed picture is black.
bool barsAreBlack(const Frame& output, const Placement& p, int pictureWidth, int pictureHeight,
                  std::string& why) {
  const int right = p.x + pictureWidth * p.scale;
  const int bottom = p.y + pictureHeight * p.scale;
  for (int y = 0; y < output.height; ++y)
    for (int x = 0; x < output.width; ++x)
      if ((x < p.x || x >= right || y < p.y || y >= bottom) && output.at(x, y) != 0) {
        why = "the bar is not black at output pixel " + at(x, y);
        return false;
      }
  return true;
}

// The colour of picture pixel (x, y) when the output shows it all in one colour.
std::optional<std::uint32_t> scaledPixel(const Frame& output, const Placement& p, int x, int y,
                                         std::string& why) {
  const int left = p.x + x * p.scale;
  const int top = p.y + y * p.scale;
  const std::uint32_t rgb = output.at(left, top);
  for (int dy = 0; dy < p.scale; ++dy)
    for (int dx = 0; dx < p.scale; ++dx)
      if (output.at(left + dx, top + dy) != rgb) {
        why =
            "picture pixel " + at(x, y) + " is not one colour at scale " + std::to_string(p.scale);
        return std::nullopt;
      }
  return rgb;
}

}  // namespace

Placement placePicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight) {
  Placement p;
  p.scale = std::max(1, std::min(outputWidth / pictureWidth, outputHeight / pictureHeight));
  p.x = (outputWidth - pictureWidth * p.scale) / 2;
  p.y = (outputHeight - pictureHeight * p.scale) / 2;
  return p;
}

PicturePoint pictureFromOutput(const Placement& placement, int pictureWidth, int pictureHeight,
                               int outputX, int outputY) {
  // Division that rounds down, so the bar left of pixel 0 does not count as pixel 0 by truncation.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  PicturePoint point;
  point.x = std::clamp(floorDiv(outputX - placement.x, placement.scale), 0, pictureWidth - 1);
  point.y = std::clamp(floorDiv(outputY - placement.y, placement.scale), 0, pictureHeight - 1);
  return point;
}

void drawTextScreen(const TextScreen& screen, bool cursorShown, Frame& frame) {
  if (frame.width != textPictureWidth || frame.height != textPictureHeight)
    frame.resize(textPictureWidth, textPictureHeight);
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      const Cell& cell = screen.cells[static_cast<std::size_t>(row) * TextScreen::columns + column];
      const bool cursorHere =
          cursorShown && screen.cursorX == column + 1 && screen.cursorY == row + 1;
      drawCell(cell, cursorHere, column, row, frame);
    }
  }
}

void drawRaster(const Raster& raster, const OverlayState& overlay, const MouseState& mouse,
                Frame& frame) {
  if (frame.width != raster.width || frame.height != raster.height)
    frame.resize(raster.width, raster.height);
  std::transform(raster.pixels.begin(), raster.pixels.end(), frame.pixels.begin(),
                 [](std::uint8_t index) { return paletteRgb[index & 15]; });
  drawOverlay(overlay, frame);
  liftCoveredLabels(raster, overlay, mouse, frame);
  if (mouse.installed && mouse.visibility == 0) drawPointer(mouse, frame);
}

std::optional<Raster> scaleBack(const Frame& output, int pictureWidth, int pictureHeight,
                                std::string& why) {
  const Placement p = placePicture(pictureWidth, pictureHeight, output.width, output.height);
  if (p.x < 0 || p.y < 0) {
    why = "the output is smaller than the picture";
    return std::nullopt;
  }
  if (!barsAreBlack(output, p, pictureWidth, pictureHeight, why)) return std::nullopt;
  Raster raster;
  raster.resize(pictureWidth, pictureHeight);
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const std::optional<std::uint32_t> rgb = scaledPixel(output, p, x, y, why);
      if (!rgb) return std::nullopt;
      const std::optional<std::uint8_t> index = paletteIndex(*rgb);
      if (!index) {
        why = "picture pixel " + at(x, y) + " has a colour outside the palette";
        return std::nullopt;
      }
      raster.pixels[static_cast<std::size_t>(y) * pictureWidth + x] = *index;
    }
  }
  return raster;
}

}  // namespace wayplan::window
