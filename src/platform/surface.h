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

// A viewport as setViewport takes it: its corners in screen coordinates and whether drawing is
// clipped to it.
struct Viewport {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool clip = true;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

enum class HorizontalJustify { left, centre };
enum class VerticalJustify { bottom, top };

// The graphics surface as a raster: pixel (0, 0) top left, x to the right, y downwards, colours
// 0-15 of the 16-colour palette (platform/colours.h); a colour given is taken modulo 16. All
// coordinates are relative to the viewport's top left corner, and drawing is clipped pixel by
// pixel: to the viewport (within the screen) with clipping on, to the screen with it off.
class Surface {
 public:
  virtual ~Surface() = default;

  // Registers a built-in adapter driver ("CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270": results 0
  // to 4) or the stroked font ("Small": result 0) by its label; a negative result is a refusal,
  // whose text `errorText` gives ("No error" for 0).
  virtual int registerDriver(std::string_view label) = 0;
  virtual int registerFont(std::string_view label) = 0;
  virtual std::string errorText(int result) const = 0;

  // Enters graphics mode with automatic detection, afresh even when in it already: the surface
  // is shown, cleared to colour 0, viewport the whole screen with clipping on, drawing colour
  // 15, background 0, character size 4, text justified left and top. Leaving shows the text
  // console again and keeps the pixels until the next enter; leaving when not in graphics mode
  // does nothing.
  virtual void enterGraphics() = 0;
  virtual void leaveGraphics() = 0;
  virtual bool inGraphics() const = 0;

  // The largest screen coordinates (width - 1, height - 1) of the graphics mode last entered,
  // whatever the viewport; 639 and 479 before the first.
  virtual int maxX() const = 0;
  virtual int maxY() const = 0;

  // Makes (x1, y1)-(x2, y2) in screen coordinates the viewport, taken as given: (x1, y1) becomes
  // the origin of every coordinate, and `clip` says whether drawing is clipped to it. A viewport
  // with x2 < x1 or y2 < y1 is empty: with clipping on nothing is drawn.
  virtual void setViewport(int x1, int y1, int x2, int y2, bool clip) = 0;
  // The viewport last set, as it was given: the whole screen with clipping on after
  // enterGraphics, and (0, 0)-(639, 479) before the first.
  virtual Viewport viewport() const = 0;
  // Fills the viewport (within the screen) with the background colour, clipping on or off.
  virtual void clearViewport() = 0;
  // The background is palette entry 0: in graphics mode every pixel showing the old background
  // colour takes the new one at once. enterGraphics sets it back to 0.
  virtual void setBackgroundColor(int color) = 0;
  // The drawing colour of lines, rectangles, circles and texts, and what `color` returns.
  virtual void setColor(int color) = 0;
  virtual int color() const = 0;

  // Sets one pixel, unless clipped. getPixel reads the screen, inside the viewport or not; a
  // pixel off the screen reads as 0.
  virtual void putPixel(int x, int y, int color) = 0;
  virtual int getPixel(int x, int y) const = 0;
  // One pixel wide, solid, in the drawing colour, both ends included; a line and its reverse
  // give the same pixels. A rectangle is its four sides.
  virtual void line(int x1, int y1, int x2, int y2) = 0;
  virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
  // The outline around (x, y) in the drawing colour: radius 0 is one pixel, a negative radius
  // draws nothing. Where pixels are not square (640x350, 640x200) the vertical radius is scaled
  // so that the circle looks round on a 4:3 screen; one scaled to 0 is a horizontal line.
  virtual void circle(int x, int y, int radius) = 0;

  // The small stroked font, horizontal; `charSize` is taken within 1-10, and 4 is the size the
  // maps use.
  virtual void setTextStyle(int charSize) = 0;
  // Where outTextXY puts a text: x is its left edge or its centre, y its top row or its bottom
  // row.
  virtual void setTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) = 0;
  // Draws the text in the drawing colour, clipped pixel by pixel.
  virtual void outTextXY(int x, int y, std::string_view text) = 0;
  // The text's size in pixels at the current character size; the height is the same for every
  // text.
  virtual int textWidth(std::string_view text) const = 0;
  virtual int textHeight(std::string_view text) const = 0;

  // Byte size of the image of a rectangle, its copy, and writing a copy back at (x, y) so that
  // it replaces the pixels there (clipped). The corners may come in any order. Size: 4 + 4 x
  // ceil(width / 8) x height bytes, at most 2^32 - 1. A copy reads the screen like getPixel; a
  // copy with fewer pixels than width x height writes nothing.
  virtual std::uint32_t imageSize(int x1, int y1, int x2, int y2) const = 0;
  virtual Image getImage(int x1, int y1, int x2, int y2) const = 0;
  virtual void putImage(int x, int y, const Image& image) = 0;
};

// One block of drawing in a viewport of its own: sets it, and puts back the viewport it found when
// the block ends, however it ends, so no drawing leaves another viewport behind.
class ViewportScope {
 public:
  ViewportScope(Surface& surface, int x1, int y1, int x2, int y2, bool clip = true)
      : surface_(surface), saved_(surface.viewport()) {
    surface_.setViewport(x1, y1, x2, y2, clip);
  }
  ~ViewportScope() {
    surface_.setViewport(saved_.x1, saved_.y1, saved_.x2, saved_.y2, saved_.clip);
  }
  ViewportScope(const ViewportScope&) = delete;
  ViewportScope& operator=(const ViewportScope&) = delete;

 private:
  Surface& surface_;
  Viewport saved_;
};

}  // namespace wayplan
