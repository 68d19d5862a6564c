#include "platform/terminal/chafa/chafa_pictures.h"

#include <chafa.h>

#include <algorithm>
#include <array>

namespace wayplan {

namespace {

// Chafa's own 16 colours, in ANSI order. Handing it exactly these makes its choice of colour
// the console colour itself instead of a nearest match against a different palette.
constexpr std::array<std::uint32_t, 16> chafaAnsiRgb = {
    0x000000, 0x800000, 0x007000, 0x707000, 0x000070, 0x700070, 0x007070, 0xC0C0C0,
    0x404040, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int symbolPixels = 8;
constexpr float workFactor = 0.5f;  // above this chafa takes four times as long for little gain
constexpr std::array<std::uint8_t, 8> consoleToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<std::uint8_t, 8> ansiToConsole = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint8_t consoleColor(int ansi) {
  if (ansi < 0 || ansi > 15) return 0;
  return static_cast<std::uint8_t>((ansi & 8) | ansiToConsole[ansi & 7]);
}

std::uint32_t chafaRgb(std::uint8_t console) {
  return chafaAnsiRgb[(console & 8) | consoleToAnsi[console & 7]];
}

// Of the colours a cell holds (`counts`), other than `excluded`, the one closest to `color` as
// chafa sees colours; `color` itself when the cell holds no other.
std::uint8_t nearestPresent(std::uint8_t color, const std::array<int, 16>& counts, int excluded) {
  const std::uint32_t target = chafaRgb(color);
  int best = -1;
  long bestDistance = 0;
  for (int c = 0; c < 16; ++c) {
    if (counts[c] == 0 || c == excluded) continue;
    const std::uint32_t rgb = chafaRgb(static_cast<std::uint8_t>(c));
    const long dr = static_cast<long>(target >> 16) - static_cast<long>(rgb >> 16);
    const long dg = static_cast<long>((target >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
    const long db = static_cast<long>(target & 0xFF) - static_cast<long>(rgb & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (best < 0 || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  return best < 0 ? color : static_cast<std::uint8_t>(best);
}

std::size_t pixelIndex(const Raster& raster, int x, int y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.width) +
         static_cast<std::size_t>(x);
}

// How many of each colour the block of symbolPixels square at (bx, by) holds.
std::array<int, 16> blockCounts(const Raster& raster, int bx, int by) {
  std::array<int, 16> counts{};
  for (int y = by; y < by + symbolPixels; ++y)
    for (int x = bx; x < bx + symbolPixels; ++x) ++counts[raster.at(x, y) & 15];
  return counts;
}

bool inBlock(int x, int y, int bx, int by) {
  return x >= bx && x < bx + symbolPixels && y >= by && y < by + symbolPixels;
}

// Gives the pixel's colour to the background pixels beside it in `thick`, within its block.
void spreadPixel(const Raster& thin, Raster& thick, int x, int y, int bx, int by,
                 std::uint8_t background) {
  const std::uint8_t color = thin.at(x, y);
  if (color == background) return;
  const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
  for (const auto& p : around)
    if (inBlock(p[0], p[1], bx, by) && thin.at(p[0], p[1]) == background)
      thick.pixels[pixelIndex(thick, p[0], p[1])] = color;
}

void thickenBlock(const Raster& thin, Raster& thick, int bx, int by) {
  const std::array<int, 16> counts = blockCounts(thin, bx, by);
  const auto background =
      static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  for (int y = by; y < by + symbolPixels; ++y)
    for (int x = bx; x < bx + symbolPixels; ++x) spreadPixel(thin, thick, x, y, bx, by, background);
}

// Widens what stands out from each cell's background by a pixel on every side, within the
// cell. A one-pixel line between the places of chafa's line symbols would otherwise cost less as
// a blank than as any symbol, and vanish.
void thickenLines(Raster& small) {
  const Raster thin = small;
  for (int by = 0; by + symbolPixels <= thin.height; by += symbolPixels)
    for (int bx = 0; bx + symbolPixels <= thin.width; bx += symbolPixels)
      thickenBlock(thin, small, bx, by);
}

bool blockChanged(const Raster& now, const Raster& before, int column, int row) {
  for (int y = row * symbolPixels; y < (row + 1) * symbolPixels; ++y) {
    const std::size_t at = pixelIndex(now, column * symbolPixels, y);
    if (!std::equal(now.pixels.data() + at, now.pixels.data() + at + symbolPixels,
                    before.pixels.data() + at))
      return true;
  }
  return false;
}

// The cells, in order, whose blocks differ from the picture shown; all when it had another size.
std::vector<int> changedCells(const Raster& now, const Raster& before, bool sameGrid, int columns,
                              int cellCount) {
  std::vector<int> changed;
  for (int cell = 0; cell < cellCount; ++cell)
    if (!sameGrid || blockChanged(now, before, cell % columns, cell / columns))
      changed.push_back(cell);
  return changed;
}

// The blocks of the cells `changed`, packed row after row into a picture `columns` blocks wide.
Raster packBlocks(const Raster& small, const std::vector<int>& changed, int columns) {
  const auto packedRows = static_cast<int>(
      (changed.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  Raster packed;
  packed.resize(small.width, packedRows * symbolPixels);
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const int from = changed[i], to = static_cast<int>(i);
    const int fx = from % columns * symbolPixels, fy = from / columns * symbolPixels;
    const int tx = to % columns * symbolPixels, ty = to / columns * symbolPixels;
    for (int dy = 0; dy < symbolPixels; ++dy)
      std::copy_n(small.pixels.data() + pixelIndex(small, fx, fy + dy), symbolPixels,
                  packed.pixels.data() + pixelIndex(packed, tx, ty + dy));
  }
  return packed;
}

// The cell chafa made at (px, py), in the colours its block really holds (`counts`): chafa
// colours a symbol with the mean of the pixels under it, which for a thin line is a mix with
// the background.
TermCell cellInPresentColors(ChafaCanvas* canvas, int px, int py,
                             const std::array<int, 16>& counts) {
  int fg = -1, bg = -1;
  chafa_canvas_get_raw_colors_at(canvas, px, py, &fg, &bg);
  char32_t ch = chafa_canvas_get_char_at(canvas, px, py);
  const std::uint8_t back = consoleColor(bg < 0 ? 0 : bg);
  const std::uint8_t fore = fg < 0 ? back : consoleColor(fg);
  const std::uint8_t snappedBack = nearestPresent(back, counts, -1);
  std::uint8_t snappedFore = nearestPresent(fore, counts, -1);
  if (snappedFore == snappedBack && ch != U' ')
    snappedFore = nearestPresent(fore, counts, snappedBack);
  if (snappedFore == snappedBack || ch == U' ') {  // a blank shows its background alone
    ch = U' ';
    snappedFore = snappedBack;
  }
  return TermCell{ch, snappedFore, snappedBack};
}

void showCells(const std::vector<TermCell>& cells, const SurfaceLayout& layout, CellGrid& grid) {
  for (int row = 0; row < layout.rows; ++row)
    for (int column = 0; column < layout.columns; ++column) {
      const int x = layout.left + column, y = layout.top + row;
      if (x >= 0 && y >= 0 && x < grid.width && y < grid.height)
        grid.at(x, y) =
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.columns) +
                  static_cast<std::size_t>(column)];
    }
}

}  // namespace

ChafaPictures::ChafaPictures(bool codePage437Only) {
  symbolMap_ = chafa_symbol_map_new();
  if (codePage437Only) {
    // The symbols a PC font has (the Linux console's): half blocks, full block, single lines.
    chafa_symbol_map_add_by_tags(symbolMap_, CHAFA_SYMBOL_TAG_SPACE);
    for (const char32_t symbol :
         {U'\u2580', U'\u2584', U'\u2588', U'\u258C', U'\u2590', U'\u2500', U'\u2502', U'\u250C',
          U'\u2510', U'\u2514', U'\u2518', U'\u251C', U'\u2524', U'\u252C', U'\u2534', U'\u253C'})
      chafa_symbol_map_add_by_range(symbolMap_, symbol, symbol);
  } else {
    chafa_symbol_map_add_by_tags(
        symbolMap_, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                 CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
    chafa_symbol_map_remove_by_tags(
        symbolMap_, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_BAD));
    // Dashed lines would show the map's solid lines as broken ones.
    chafa_symbol_map_remove_by_range(symbolMap_, 0x2504, 0x250B);
    chafa_symbol_map_remove_by_range(symbolMap_, 0x254C, 0x254F);
  }
  termInfo_ = chafa_term_info_new();
  chafa_term_info_set_seq(termInfo_, CHAFA_TERM_SEQ_BEGIN_SIXELS, "\033P%1;%2;%3q", nullptr);
  chafa_term_info_set_seq(termInfo_, CHAFA_TERM_SEQ_END_SIXELS, "\033\\", nullptr);
}

ChafaPictures::~ChafaPictures() {
  if (symbolCanvas_) chafa_canvas_unref(symbolCanvas_);
  chafa_term_info_unref(termInfo_);
  chafa_symbol_map_unref(symbolMap_);
}

void ChafaPictures::fillRgba(const Raster& raster, bool chafaPalette) {
  std::array<std::uint32_t, 16> rgb{};
  for (std::uint8_t c = 0; c < 16; ++c) rgb[c] = chafaPalette ? chafaRgb(c) : paletteRgb[c];
  rgba_.resize(raster.pixels.size() * 4);
  std::uint8_t* out = rgba_.data();
  for (const std::uint8_t index : raster.pixels) {
    const std::uint32_t color = rgb[index & 15];
    *out++ = static_cast<std::uint8_t>(color >> 16);
    *out++ = static_cast<std::uint8_t>(color >> 8);
    *out++ = static_cast<std::uint8_t>(color);
    *out++ = 0xFF;
  }
}

ChafaCanvas* ChafaPictures::symbolCanvas(int columns, int rows) {
  if (!symbolCanvas_ || symbolColumns_ != columns || symbolRows_ != rows) {
    if (symbolCanvas_) chafa_canvas_unref(symbolCanvas_);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbolMap_);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    // Without the whole-picture preprocessing each cell's symbol depends on its own pixels
    // alone, so cells can be made again one by one.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, workFactor);
    symbolCanvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    symbolColumns_ = columns;
    symbolRows_ = rows;
  }
  return symbolCanvas_;
}

void ChafaPictures::symbols(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid) {
  if (layout.columns <= 0 || layout.rows <= 0) return;
  // Chafa matches symbols against 8 x 8 pixels a cell; shrinking to that ourselves keeps the
  // one-pixel lines that its smoothing scaler would fade into the background.
  Raster small = shrinkKeepingLines(raster, layout.columns * symbolPixels,
                                    layout.rows * symbolPixels, symbolPixels, symbolPixels);
  thickenLines(small);
  const int cellCount = layout.columns * layout.rows;
  const bool sameGrid = static_cast<int>(cells_.size()) == cellCount &&
                        shown_.width == small.width && shown_.height == small.height;
  const std::vector<int> changed = changedCells(small, shown_, sameGrid, layout.columns, cellCount);
  if (!changed.empty()) {
    cells_.resize(static_cast<std::size_t>(cellCount));
    remakeCells(small, changed, layout.columns);
    shown_ = std::move(small);
  }
  showCells(cells_, layout, grid);
}

void ChafaPictures::remakeCells(const Raster& small, const std::vector<int>& changed, int columns) {
  // Only the cells that changed go to chafa, packed into a picture as wide as the grid (a
  // cross-hair step changes two lines of cells, not the whole map).
  const Raster packed = packBlocks(small, changed, columns);
  fillRgba(packed, true);
  ChafaCanvas* canvas = symbolCanvas(columns, packed.height / symbolPixels);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), packed.width,
                               packed.height, packed.width * 4);
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const int cell = changed[i], at = static_cast<int>(i);
    const std::array<int, 16> counts =
        blockCounts(small, cell % columns * symbolPixels, cell / columns * symbolPixels);
    cells_[static_cast<std::size_t>(cell)] =
        cellInPresentColors(canvas, at % columns, at / columns, counts);
  }
}

std::string ChafaPictures::sixel(const Raster& raster, const SurfaceLayout& layout, int cellWidth,
                                 int cellHeight) {
  if (layout.columns <= 0 || layout.rows <= 0) return {};
  const int scale = std::min(layout.unitsWide / raster.width, layout.unitsHigh / raster.height);
  Raster enlarged;
  const Raster* picture = &raster;
  if (scale >= 1) {
    // Whole-number enlargement, pixel by pixel, into a picture as large as the cells: chafa then
    // copies it as it is instead of smoothing it into new colours.
    enlarged.resize(layout.columns * cellWidth, layout.rows * cellHeight);
    for (int y = 0; y < std::min(raster.height * scale, enlarged.height); ++y)
      for (int x = 0; x < std::min(raster.width * scale, enlarged.width); ++x)
        enlarged.pixels[static_cast<std::size_t>(y) * enlarged.width + x] =
            raster.at(x / scale, y / scale);
    picture = &enlarged;
  }
  fillRgba(*picture, false);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
  chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), picture->width,
                               picture->height, picture->width * 4);
  GString* printed = chafa_canvas_print(canvas, termInfo_);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return bytes;
}

}  // namespace wayplan
