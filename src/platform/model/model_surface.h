#pragma once

#include "platform/backend.h"
#include "platform/surface.h"

namespace wayplan {

// The graphics surface over the machine's raster, painter-like: the viewport translates and
// clips, and clipping lives in one place (plot).
class ModelSurface : public Surface {
 public:
  ModelSurface(Machine& machine, Backend& backend) : machine_(machine), backend_(backend) {}

  int registerDriver(std::string_view label) override;
  int registerFont(std::string_view label) override;
  std::string errorText(int result) const override;

  void enterGraphics() override;
  void leaveGraphics() override;
  bool inGraphics() const override { return machine_.graphics; }

  int maxX() const override { return machine_.raster.width - 1; }
  int maxY() const override { return machine_.raster.height - 1; }

  void setViewport(int x1, int y1, int x2, int y2, bool clip) override;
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

 private:
  // Sets one pixel given in viewport coordinates, if it lies inside the clip.
  void plot(int x, int y, int color);
  void changed();

  Machine& machine_;
  Backend& backend_;
  int viewLeft_ = 0, viewTop_ = 0, viewRight_ = 639, viewBottom_ = 479;
  bool clip_ = true;
  int color_ = 15;
  int background_ = 0;
  int charSize_ = 4;
  HorizontalJustify horizontal_ = HorizontalJustify::left;
  VerticalJustify vertical_ = VerticalJustify::top;
  int lastResult_ = 0;
};

}  // namespace wayplan
