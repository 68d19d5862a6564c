#pragma once

#include "platform/model/machine.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/screen_encoder.h"

namespace wayplan {

// Whether the text of a run is still on the surface (not wiped, not drawn over).
bool textRunShown(const Raster& raster, const TextRun& run);

// Writes the surface's texts into a frame of symbols as character cells, so that IDs and help
// texts read as text: each centred on where it was drawn, in its colour, on the colour around
// it, running on past the surface's right edge where it must. A text that would land on cells an
// earlier text took, when it starts and ends to the right of or below that text, moves on to the
// next free cells or the next row, so texts drawn side by side or line by line stay apart.
void overlayTextRuns(const Raster& raster, const SurfaceLayout& layout, CellGrid& grid);

}  // namespace wayplan
