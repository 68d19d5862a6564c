#pragma once

#include <cstdint>
#include <string>

#include "platform/colours.h"
#include "platform/model/backend.h"
#include "platform/model/stroked_font.h"
#include "platform/surface.h"

namespace wayplan {

// The graphics surface over the machine's raster, painter-like: the viewport translates, and
// clipping lives in one place (Canvas::plot). Every drawing call bumps the raster's version once
// and presents once, never per pixel, so that a map of many marks costs the back end little.
//
// Circles: at 640x480 pixels are square. In the 640x350 and 640x200 modes a 4:3 screen has tall
// pixels, so a circle of radius r is drawn as an ellipse with the vertical radius
// round(r x 4 height / (3 width)) to look round (640x350: 0.729 r, 640x200: 0.417 r).
//
// Image size: a 4-byte header (width - 1 and height - 1 as 16-bit words) and four colour planes
// of ceil(width / 8) bytes per row: 4 + 4 x ceil(width / 8) x height bytes. getImage reads
// pixels off the screen as colour 0.
//
// Colours are taken modulo 16. Character sizes below 1 are drawn at 1 and above 10 at 10.
class ModelSurface : public Surface {
 public:
  // Results of the registrations, as errorText reads them.
  static constexpr int resultOk = 0;
  static constexpr int resultUnknownDriver = -1;
  static constexpr int resultFontMissing = -2;
  static constexpr int resultUnknownFont = -3;
  static constexpr int resultTextFontUnreadable = -4;  // errorText says why, with the file

  ModelSurface(Machine& machine, Backend& backend);

  int registerDriver(std::string_view label) override;
  int registerFont(std::string_view label) override;
  std::string errorText(int result) const override;

  void enterGraphics() override;
  void leaveGraphics() override;
  bool inGraphics() const override { return machine_.graphics; }

  int maxX() const override { return machine_.raster.width - 1; }
  int maxY() const override { return machine_.raster.height - 1; }

  void setViewport(int x1, int y1, int x2, int y2, bool clip) override;
  Viewport viewport() const override {
    return {viewLeft_, viewTop_, viewRight_, viewBottom_, clipping_};
  }
  void clearViewport() override;
  void setBackgroundColor(int color) override;
  void setColor(int color) override;
  int color() const override { return color_; }

  void putPixel(int x, int y, int color) override;
  int getPixel(int x, int y) const override;
  void line(int x1, int y1, int x2, int y2) override;
  void rectangle(int x1, int y1, int x2, int y2) override;
  void circle(int x, int y, int radius) override;

  void setTextStyle(int charSize) override;
  void setTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) override;
  void outTextXY(int x, int y, std::string_view text) override;
  int textWidth(std::string_view text) const override;
  int textHeight(std::string_view text) const override;

  std::uint32_t imageSize(int x1, int y1, int x2, int y2) const override;
  Image getImage(int x1, int y1, int x2, int y2) const override;
  void putImage(int x, int y, const Image& image) override;

  // While one lives, registerFont refuses as if the font table were missing, so that the
  // program's refusal path can be tested end to end.
  class FontRefusal {
   public:
    FontRefusal();
    ~FontRefusal();
    FontRefusal(const FontRefusal&) = delete;
    FontRefusal& operator=(const FontRefusal&) = delete;
  };

 private:
  struct ScreenRect {
    std::int64_t left, top, right, bottom;
  };
  // The part of the screen that drawing may reach: the viewport within the screen, or the
  // whole screen when not clipping to the viewport.
  ScreenRect clipRect(bool toViewport) const;

  // Where one drawing call lands: the raster, the viewport origin and the clip rectangle,
  // copied into a local value so that pixel loops keep them in registers.
  struct Canvas {
    std::uint8_t* pixels;
    std::int64_t width;
    std::int64_t originX, originY;
    ScreenRect clip;
    // Sets one pixel given in viewport coordinates, if it lies inside the clip rectangle.
    void plot(std::int64_t x, std::int64_t y, int color) const {
      const std::int64_t sx = x + originX, sy = y + originY;
      if (sx < clip.left || sx > clip.right || sy < clip.top || sy > clip.bottom) return;
      pixels[sy * width + sx] = static_cast<std::uint8_t>(color);
    }
  };
  Canvas canvas();
  static void drawLine(const Canvas& canvas, int color, int x1, int y1, int x2, int y2);
  void changed();

  Machine& machine_;
  Backend& backend_;
  std::string textFontProblem_;  // as the presentation said at the font's registration
  int viewLeft_ = 0, viewTop_ = 0, viewRight_ = 639, viewBottom_ = 479;
  bool clipping_ = true;
  int color_ = colour::white;
  int background_ = colour::black;
  HorizontalJustify horizontal_ = HorizontalJustify::left;
  VerticalJustify vertical_ = VerticalJustify::top;
  StrokedFont font_;
};

}  // namespace wayplan
