#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wayplan {

// A saved copy of the pixels of a rectangle (one palette index per pixel).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
};

enum class HorizontalJustify { left, centre };
enum class VerticalJustify { bottom, top };

// The graphics surface as a raster: pixel (0, 0) top left, x to the right, y downwards, colours
// 0-15 of the standard 16-colour palette. All drawing is relative to the viewport's top left
// corner and, with clipping on, never writes outside the viewport.
class Surface {
 public:
  virtual ~Surface() = default;

  // Registers a built-in adapter driver or the stroked font by its label; a negative result is
  // a refusal, whose text `errorText` gives.
  virtual int registerDriver(std::string_view label) = 0;
  virtual int registerFont(std::string_view label) = 0;
  virtual std::string errorText(int result) const = 0;

  // Enters graphics mode with automatic detection: the surface is shown, cleared to colour 0,
  // viewport the whole screen, drawing colour 15, background 0. Leaving shows the text console
  // again; leaving when not in graphics mode does nothing.
  virtual void enterGraphics() = 0;
  virtual void leaveGraphics() = 0;
  virtual bool inGraphics() const = 0;

  virtual int maxX() const = 0;
  virtual int maxY() const = 0;

  virtual void setViewport(int x1, int y1, int x2, int y2, bool clip) = 0;
  // Fills the viewport with the background colour.
  virtual void clearViewport() = 0;
  virtual void setBackgroundColor(int color) = 0;
  virtual void setColor(int color) = 0;
  virtual int color() const = 0;

  virtual void putPixel(int x, int y, int color) = 0;
  virtual int getPixel(int x, int y) const = 0;
  // One pixel wide, solid, in the drawing colour.
  virtual void line(int x1, int y1, int x2, int y2) = 0;
  virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void circle(int x, int y, int radius) = 0;

  // The small stroked font, horizontal; `charSize` 4 is the size the maps use.
  virtual void setTextStyle(int charSize) = 0;
  virtual void setTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) = 0;
  virtual void outTextXY(int x, int y, std::string_view text) = 0;
  virtual int textWidth(std::string_view text) const = 0;
  virtual int textHeight(std::string_view text) const = 0;

  // Byte size of the image of a rectangle, its copy, and writing a copy back at (x, y) so that
  // it replaces the pixels there (clipped to the viewport).
  virtual std::uint32_t imageSize(int x1, int y1, int x2, int y2) const = 0;
  virtual Image getImage(int x1, int y1, int x2, int y2) const = 0;
  virtual void putImage(int x, int y, const Image& image) = 0;
};

}  // namespace wayplan
