#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/machine.h"
#include "platform/window/window_pixels.h"

namespace wayplan::window {

// Where a picture lands in the output: the largest whole scale that fits (at least 1), centred,
// the rest left as black bars.
struct Placement {
  int x = 0, y = 0;
  int scale = 1;
};
Placement placePicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight);

struct PicturePoint {
  int x = 0, y = 0;
};
// The picture pixel under an output pixel; points on the bars go to the nearest edge pixel.
PicturePoint pictureFromOutput(const Placement& placement, int pictureWidth, int pictureHeight,
                               int outputX, int outputY);

// The text screen as 640 x 400 pixels of the 8 x 16 font; the cursor is drawn in the
// foreground colour of its cell when `cursorShown`.
void drawTextScreen(const TextScreen& screen, bool cursorShown, Frame& frame);

// The raster pixel for pixel, then what the overlay shows, and the mouse pointer on top of all
// while its visibility is 0.
void drawRaster(const Raster& raster, const OverlayState& overlay, const MouseState& mouse,
                Frame& frame);
inline void drawRaster(const Raster& raster, const MouseState& mouse, Frame& frame) {
  drawRaster(raster, OverlayState{}, mouse, frame);
}

// An output frame scaled back to the picture's pixels as palette indices. Fails, saying why,
// when a scaled pixel is not one colour, a colour is not in the palette or a bar is not black.
std::optional<Raster> scaleBack(const Frame& output, int pictureWidth, int pictureHeight,
                                std::string& why);

}  // namespace wayplan::window
