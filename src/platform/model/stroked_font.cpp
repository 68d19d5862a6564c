#include "platform/model/stroked_font.h"

#include <algorithm>

#include "platform/model/raster_line.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

constexpr double capStepsPerCharSize = 1.5;
// Glyphs are drawn a sixth wider than tall: at seven rows a uniform scale rounds the side
// bearings away and neighbouring letters touch.
constexpr double widthFactor = 7.0 / 6.0;

// What a byte without a glyph advances: the blank's advance, 0 when the table has no blank.
int blankAdvance(const StrokedFontTable& table) {
  if (table.firstChar > ' ' || ' ' - table.firstChar >= static_cast<int>(table.glyphs.size()))
    return 0;
  const StrokedGlyph& space = table.glyphs[' ' - table.firstChar];
  return space.right - space.left;
}

}  // namespace

StrokedFont::StrokedFont(int charSize, const StrokedFontTable& table) : charSize_(charSize) {
  const int capUnits = std::max(1, table.baseline - table.capTop);
  scaleY_ = capStepsPerCharSize * charSize / capUnits;
  scaleX_ = scaleY_ * widthFactor;
  height_ = scaledY(capUnits) + 1;

  const int blank = blankAdvance(table);
  for (Glyph& glyph : glyphs_) glyph.advance = blank;

  for (std::size_t index = 0; index < table.glyphs.size(); ++index) {
    const int code = table.firstChar + static_cast<int>(index);
    if (code < 0 || code > 255) continue;
    const StrokedGlyph& source = table.glyphs[index];
    Glyph& glyph = glyphs_[code];
    glyph.advance = source.right - source.left;
    addPixels(glyph, rasterGlyph(table, source));
  }
}

// Each glyph is rastered once, relative to its own left bound and the cap line, so it looks the
// same wherever it is drawn. The pixels come row by row, each once.
std::vector<StrokedFont::Offset> StrokedFont::rasterGlyph(const StrokedFontTable& table,
                                                          const StrokedGlyph& source) const {
  std::vector<Offset> pixels;
  int px = 0, py = 0;
  for (std::uint32_t i = source.first; i < source.first + source.count; ++i) {
    const StrokePoint& point = table.points[i];
    const int x = scaledX(point.x - source.left);
    const int y = scaledY(point.y - table.capTop);
    if (point.moveTo) {
      pixels.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    } else {
      forEachLinePixel(px, py, x, y, [&](int lx, int ly) {
        pixels.push_back({static_cast<std::int16_t>(lx), static_cast<std::int16_t>(ly)});
      });
    }
    px = x;
    py = y;
  }
  std::sort(pixels.begin(), pixels.end(),
            [](Offset a, Offset b) { return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx; });
  pixels.erase(std::unique(pixels.begin(), pixels.end(),
                           [](Offset a, Offset b) { return a.dx == b.dx && a.dy == b.dy; }),
               pixels.end());
  return pixels;
}

void StrokedFont::addPixels(Glyph& glyph, const std::vector<Offset>& pixels) {
  glyph.first = static_cast<std::uint32_t>(pixels_.size());
  pixels_.insert(pixels_.end(), pixels.begin(), pixels.end());
  glyph.count = static_cast<std::uint32_t>(pixels.size());
  if (pixels.empty()) return;
  measure(glyph, pixels);
  glyph.masked = glyph.maxDx - glyph.minDx < 64;
  if (glyph.masked) addMask(glyph, pixels);
}

void StrokedFont::measure(Glyph& glyph, const std::vector<Offset>& pixels) {
  glyph.minDx = glyph.maxDx = pixels.front().dx;
  glyph.minDy = glyph.maxDy = pixels.front().dy;
  for (const Offset o : pixels) {
    glyph.minDx = std::min<int>(glyph.minDx, o.dx);
    glyph.maxDx = std::max<int>(glyph.maxDx, o.dx);
    glyph.minDy = std::min<int>(glyph.minDy, o.dy);
    glyph.maxDy = std::max<int>(glyph.maxDy, o.dy);
  }
}

void StrokedFont::addMask(Glyph& glyph, const std::vector<Offset>& pixels) {
  glyph.rows = glyph.maxDy - glyph.minDy + 1;
  glyph.firstRow = static_cast<std::uint32_t>(maskRows_.size());
  maskRows_.resize(maskRows_.size() + static_cast<std::size_t>(glyph.rows), 0);
  for (const Offset o : pixels)
    maskRows_[glyph.firstRow + static_cast<std::uint32_t>(o.dy - glyph.minDy)] |=
        std::uint64_t{1} << (o.dx - glyph.minDx);
}

StrokedFont::Reach StrokedFont::reach(std::string_view text) const {
  Reach box;
  long units = 0;
  for (const char c : text) {
    const Glyph& glyph = glyphs_[static_cast<unsigned char>(c)];
    if (glyph.count > 0) {
      const int x = scaledX(units);
      if (box.right < box.left) {
        box = {x + glyph.minDx, glyph.minDy, x + glyph.maxDx, glyph.maxDy};
      } else {
        box.left = std::min(box.left, x + glyph.minDx);
        box.right = std::max(box.right, x + glyph.maxDx);
        box.top = std::min(box.top, glyph.minDy);
        box.bottom = std::max(box.bottom, glyph.maxDy);
      }
    }
    units += glyph.advance;
  }
  return box;
}

int StrokedFont::scaledX(long units) const {
  return static_cast<int>(roundHalfEven(static_cast<double>(units) * scaleX_));
}

int StrokedFont::scaledY(long units) const {
  return static_cast<int>(roundHalfEven(static_cast<double>(units) * scaleY_));
}

int StrokedFont::textWidth(std::string_view text) const {
  long units = 0;
  for (const char c : text) units += glyphs_[static_cast<unsigned char>(c)].advance;
  return scaledX(units);
}

}  // namespace wayplan
