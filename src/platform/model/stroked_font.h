#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wayplan {

// One vertex of a glyph in font units (y downwards); moveTo starts a new stroke there.
struct StrokePoint {
  std::int8_t x = 0, y = 0;
  bool moveTo = false;
};

// A glyph: its left and right bound (the advance is right - left) and its vertices in the
// table's point list.
struct StrokedGlyph {
  std::int8_t left = 0, right = 0;
  std::uint16_t first = 0, count = 0;
};

// The strokes of the small font for the bytes firstChar, firstChar + 1, ... Generated at build
// time from a packaged vector font (see cmake/font.cmake).
struct StrokedFontTable {
  std::span<const StrokedGlyph> glyphs;
  std::span<const StrokePoint> points;
  int firstChar = 32;
  int capTop = 0;    // the top of the capitals, in font units
  int baseline = 0;  // the bottom of the capitals
};

extern const StrokedFontTable strokedFontTable;

// The font rastered at one character size. Capitals are 1.5 pixel steps high per unit of
// character size (size 4: 6 steps, 7 rows), so the maps' labels read as small 7-row text and
// every size scales in proportion; a lower-case letter at size 4 advances about 6 pixels. The text
// box runs from the cap line to the baseline; descenders hang below it. Bytes without a glyph
// advance like a blank and draw nothing.
class StrokedFont {
 public:
  explicit StrokedFont(int charSize, const StrokedFontTable& table = strokedFontTable);

  int charSize() const { return charSize_; }
  int textWidth(std::string_view text) const;
  int textHeight() const { return height_; }

  // Calls plot(x, y) (64-bit coordinates) for every pixel of `text` drawn with its box's top left
  // corner at (left, top).
  // The glyphs as masks of pixel rows: calls row(x, y, bits) (64-bit coordinates) for every row
  // of every glyph of `text`, bit k of bits standing for the pixel (x + k, y); the same pixels as
  // forEachPixel. A glyph too wide for a mask is handed out a pixel at a time.
  template <class Row>
  void forEachRow(std::string_view text, int left, int top, Row&& row) const {
    const Offset* const pixels = pixels_.data();
    const std::uint64_t* const masks = maskRows_.data();
    long units = 0;
    for (const char c : text) {
      const Glyph glyph = glyphs_[static_cast<unsigned char>(c)];
      const std::int64_t x = std::int64_t{left} + scaledX(units);
      if (glyph.masked) {
        const std::int64_t gx = x + glyph.minDx, gy = std::int64_t{top} + glyph.minDy;
        for (int r = 0; r < glyph.rows; ++r)
          if (masks[glyph.firstRow + r] != 0) row(gx, gy + r, masks[glyph.firstRow + r]);
      } else {
        for (const Offset* p = pixels + glyph.first; p != pixels + glyph.first + glyph.count; ++p)
          row(x + p->dx, std::int64_t{top} + p->dy, std::uint64_t{1});
      }
      units += glyph.advance;
    }
  }

  // The box the pixels of `text` reach, relative to the text's top left corner (empty when
  // right < left).
  struct Reach {
    int left = 0, top = 0, right = -1, bottom = -1;
  };
  Reach reach(std::string_view text) const;

  template <class Plot>
  void forEachPixel(std::string_view text, int left, int top, Plot&& plot) const {
    // Locals, not members, in the loop: the caller's byte stores could alias the members and
    // force them to be reloaded for every pixel.
    const Offset* const pixels = pixels_.data();
    long units = 0;
    for (const char c : text) {
      const Glyph glyph = glyphs_[static_cast<unsigned char>(c)];
      const std::int64_t x = std::int64_t{left} + scaledX(units);
      for (const Offset* p = pixels + glyph.first; p != pixels + glyph.first + glyph.count; ++p)
        plot(x + p->dx, std::int64_t{top} + p->dy);
      units += glyph.advance;
    }
  }

 private:
  struct Offset {
    std::int16_t dx = 0, dy = 0;
  };
  struct Glyph {
    int advance = 0;  // font units
    std::uint32_t first = 0, count = 0;
    // The glyph's box in pixels and its rows as masks, where it is at most 64 pixels wide.
    int minDx = 0, minDy = 0, maxDx = -1, maxDy = -1;
    bool masked = false;
    int rows = 0;
    std::uint32_t firstRow = 0;
  };

  int scaledX(long units) const;
  int scaledY(long units) const;
  std::vector<Offset> rasterGlyph(const StrokedFontTable& table, const StrokedGlyph& source) const;
  // Keeps a glyph's pixels, its box and, where it fits, its row masks.
  void addPixels(Glyph& glyph, const std::vector<Offset>& pixels);
  static void measure(Glyph& glyph, const std::vector<Offset>& pixels);
  void addMask(Glyph& glyph, const std::vector<Offset>& pixels);

  int charSize_;
  double scaleX_, scaleY_;  // pixels per font unit
  int height_;
  std::array<Glyph, 256> glyphs_{};
  std::vector<Offset> pixels_;
  std::vector<std::uint64_t> maskRows_;
};

}  // namespace wayplan
