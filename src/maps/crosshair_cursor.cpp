#include "maps/crosshair_cursor.h"

#include <cstddef>

#include "platform/colours.h"

namespace wayplan::picking {

namespace {

constexpr int colourCrossHair = colour::brown;

}  // namespace

std::uint8_t* CrossHairCursor::pixelAt(Image& image, int index) {
  const auto at = static_cast<std::size_t>(index);
  return index >= 0 && at < image.pixels.size() ? &image.pixels[at] : nullptr;
}

void CrossHairCursor::moveColumn(std::int16_t x) {
  surface.putImage(cx, 0, crossHair.columnImage);
  surface.putPixel(cx, cy, colourCrossHair);
  cx = x;
  crossHair.columnImage = surface.getImage(cx, 0, cx, side);
  if (auto* under = pixelAt(crossHair.columnImage, cy))
    if (const auto* clean = pixelAt(crossHair.rowImage, cx)) *under = *clean;
  surface.setColor(colourCrossHair);
  surface.line(cx, 0, cx, side);
}

void CrossHairCursor::moveRow(std::int16_t y) {
  surface.putImage(0, cy, crossHair.rowImage);
  surface.putPixel(cx, cy, colourCrossHair);
  cy = y;
  crossHair.rowImage = surface.getImage(0, cy, side, cy);
  if (auto* under = pixelAt(crossHair.rowImage, cx))
    if (const auto* clean = pixelAt(crossHair.columnImage, cy)) *under = *clean;
  surface.setColor(colourCrossHair);
  surface.line(0, cy, side, cy);
}

void CrossHairCursor::putUp() {
  crossHair.columnImage = surface.getImage(cx, 0, cx, side);
  crossHair.rowImage = surface.getImage(0, cy, side, cy);
  surface.setColor(colourCrossHair);
  surface.line(cx, 0, cx, side);
  surface.line(0, cy, side, cy);
}

void CrossHairCursor::takeDown() {
  surface.putImage(cx, 0, crossHair.columnImage);
  surface.putImage(0, cy, crossHair.rowImage);
}

}  // namespace wayplan::picking
