#pragma once

#include <string>
#include <vector>

#include "platform/surface.h"

namespace wayplan::testing {

// Passes every call on to a real surface and keeps the texts written, with the state they were
// written in, so label and panel rules can be checked without depending on glyph shapes.
class RecordingSurface : public Surface {
 public:
  using Viewport = wayplan::Viewport;
  struct Text {
    int x = 0, y = 0;
    std::string text;
    int color = 0;
    int charSize = 0;
    HorizontalJustify horizontal = HorizontalJustify::left;
    VerticalJustify vertical = VerticalJustify::top;
    Viewport viewport;
  };

  explicit RecordingSurface(Surface& inner) : inner_(inner) {}

  std::vector<Text> texts;
  std::vector<Viewport> clears;  // the viewport of every clearViewport
  Viewport current;
  int background = -1;
  int charSize = 0;
  HorizontalJustify horizontal = HorizontalJustify::left;
  VerticalJustify vertical = VerticalJustify::top;

  int registerDriver(std::string_view label) override { return inner_.registerDriver(label); }
  int registerFont(std::string_view label) override { return inner_.registerFont(label); }
  std::string errorText(int result) const override { return inner_.errorText(result); }
  void enterGraphics() override {
    inner_.enterGraphics();
    current = {0, 0, maxX(), maxY(), true};
  }
  void leaveGraphics() override { inner_.leaveGraphics(); }
  bool inGraphics() const override { return inner_.inGraphics(); }
  int maxX() const override { return inner_.maxX(); }
  int maxY() const override { return inner_.maxY(); }
  void setViewport(int x1, int y1, int x2, int y2, bool clip) override {
    current = {x1, y1, x2, y2, clip};
    inner_.setViewport(x1, y1, x2, y2, clip);
  }
  Viewport viewport() const override { return current; }
  void clearViewport() override {
    clears.push_back(current);
    inner_.clearViewport();
  }
  void setBackgroundColor(int color) override {
    background = color;
    inner_.setBackgroundColor(color);
  }
  void setColor(int color) override { inner_.setColor(color); }
  int color() const override { return inner_.color(); }
  void putPixel(int x, int y, int color) override { inner_.putPixel(x, y, color); }
  int getPixel(int x, int y) const override { return inner_.getPixel(x, y); }
  void line(int x1, int y1, int x2, int y2) override { inner_.line(x1, y1, x2, y2); }
  void rectangle(int x1, int y1, int x2, int y2) override { inner_.rectangle(x1, y1, x2, y2); }
  void circle(int x, int y, int radius) override { inner_.circle(x, y, radius); }
  void setTextStyle(int size) override {
    charSize = size;
    inner_.setTextStyle(size);
  }
  void setTextJustify(HorizontalJustify h, VerticalJustify v) override {
    horizontal = h;
    vertical = v;
    inner_.setTextJustify(h, v);
  }
  void outTextXY(int x, int y, std::string_view text) override {
    texts.push_back({x, y, std::string(text), color(), charSize, horizontal, vertical, current});
    inner_.outTextXY(x, y, text);
  }
  int textWidth(std::string_view text) const override { return inner_.textWidth(text); }
  int textHeight(std::string_view text) const override { return inner_.textHeight(text); }
  std::uint32_t imageSize(int x1, int y1, int x2, int y2) const override {
    return inner_.imageSize(x1, y1, x2, y2);
  }
  Image getImage(int x1, int y1, int x2, int y2) const override {
    return inner_.getImage(x1, y1, x2, y2);
  }
  void putImage(int x, int y, const Image& image) override { inner_.putImage(x, y, image); }

 private:
  Surface& inner_;
};

}  // namespace wayplan::testing
