#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/machine.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/screen_encoder.h"

struct ChafaCanvas;
struct ChafaSymbolMap;
struct ChafaTermInfo;

namespace wayplan {

// The surface turned into terminal pictures by libchafa: Unicode symbols in the 16 console
// colours, or a sixel image. Chafa scales the surface to the cells, picks the symbol and the
// colour pair of each cell, and encodes sixels; the layout and what becomes of the cells
// (overlay of texts, changed cells only) stay ours.
class ChafaPictures {
 public:
  // `codePage437Only` keeps to the symbols of a PC font, for terminals such as the Linux console.
  explicit ChafaPictures(bool codePage437Only = false);
  ~ChafaPictures();
  ChafaPictures(const ChafaPictures&) = delete;
  ChafaPictures& operator=(const ChafaPictures&) = delete;

  // Fills the layout's cells of `grid` with symbols.
  void symbols(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid);
  // A sixel image covering the layout's cells of `cellWidth` x `cellHeight` pixels each (the
  // sequence alone: the caller places the cursor). A layout of at least the surface's own size
  // gets it enlarged by a whole number, pixel by pixel.
  std::string sixel(const Raster& raster, const SurfaceLayout& layout, int cellWidth,
                    int cellHeight);

 private:
  void fillRgba(const Raster& raster, bool chafaPalette);
  ChafaCanvas* symbolCanvas(int columns, int rows);
  // Makes the symbols of the cells `changed` of the shrunk surface `small` anew.
  void remakeCells(const Raster& small, const std::vector<int>& changed, int columns);

  ChafaSymbolMap* symbolMap_ = nullptr;
  ChafaCanvas* symbolCanvas_ = nullptr;  // kept while the picture keeps its size
  int symbolColumns_ = 0, symbolRows_ = 0;
  // The last symbols made and the shrunk surface they were made from: only cells whose pixels
  // changed are made again.
  std::vector<TermCell> cells_;
  Raster shown_;
  ChafaTermInfo* termInfo_ = nullptr;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace wayplan
