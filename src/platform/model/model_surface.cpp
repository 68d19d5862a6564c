// Placeholder implementation: replaced by the full raster surface.
#include "platform/model/model_surface.h"

namespace wayplan {

void ModelSurface::changed() {
  ++machine_.raster.version;
  backend_.present(machine_);
}
int ModelSurface::registerDriver(std::string_view) { return 0; }
int ModelSurface::registerFont(std::string_view) { return 0; }
std::string ModelSurface::errorText(int) const { return "No error"; }
void ModelSurface::enterGraphics() {
  const GraphicsSize size = backend_.graphicsSize();
  machine_.raster.resize(size.width, size.height);
  viewLeft_ = 0;
  viewTop_ = 0;
  viewRight_ = size.width - 1;
  viewBottom_ = size.height - 1;
  color_ = 15;
  background_ = 0;
  machine_.graphics = true;
  changed();
}
void ModelSurface::leaveGraphics() {
  if (!machine_.graphics) return;
  machine_.graphics = false;
  changed();
}
void ModelSurface::setViewport(int x1, int y1, int x2, int y2, bool clip) {
  viewLeft_ = x1;
  viewTop_ = y1;
  viewRight_ = x2;
  viewBottom_ = y2;
  clip_ = clip;
}
void ModelSurface::clearViewport() {}
void ModelSurface::setBackgroundColor(int color) { background_ = color; }
void ModelSurface::setColor(int color) { color_ = color; }
void ModelSurface::plot(int, int, int) {}
void ModelSurface::putPixel(int x, int y, int c) { plot(x, y, c); }
int ModelSurface::getPixel(int, int) const { return 0; }
void ModelSurface::line(int, int, int, int) {}
void ModelSurface::rectangle(int, int, int, int) {}
void ModelSurface::circle(int, int, int) {}
void ModelSurface::setTextStyle(int charSize) { charSize_ = charSize; }
void ModelSurface::setTextJustify(HorizontalJustify h, VerticalJustify v) {
  horizontal_ = h;
  vertical_ = v;
}
void ModelSurface::outTextXY(int, int, std::string_view) {}
int ModelSurface::textWidth(std::string_view) const { return 0; }
int ModelSurface::textHeight(std::string_view) const { return 0; }
std::uint32_t ModelSurface::imageSize(int, int, int, int) const { return 0; }
Image ModelSurface::getImage(int, int, int, int) const { return {}; }
void ModelSurface::putImage(int, int, const Image&) {}

}  // namespace wayplan
