#pragma once

#include <string>

#include "platform/colours.h"
#include "platform/model/machine.h"
#include "platform/window/window_frame.h"

namespace wayplan::window {

// Palette indices, so that a screenshot still scales back to the palette. Light magenta is
// drawn nowhere on a map.
inline constexpr std::uint8_t markHighlightColor = colour::lightMagenta;
inline constexpr std::uint8_t entryTextColor = colour::white;
inline constexpr std::uint8_t entryBackColor = colour::black;
inline constexpr std::uint8_t entryFrameColor = colour::yellow;

// A box of surface pixels, edges included.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The current mark's dot (2 x 2 pixels from markX, markY) and its label's text box together;
// the highlight is a ring two pixels wide, two pixels outside it.
PixelBox currentMarkBox(const OverlayState& overlay);
inline constexpr int markRingGap = 2;
inline constexpr int markRingWidth = 2;

// The ID entry as it reads on the screen: the typed text after a prompt, a cursor after it.
std::string entryLine(const OverlayState& overlay);
// Where the entry stands: in the panel right of the map (the map's side is the picture's
// largest y), below the help lines and above the free-memory line.
PixelBox entryBox(const OverlayState& overlay, int pictureWidth, int pictureHeight);

// Draws what the overlay shows over a raster picture (the mark's highlight, the entry), clipped
// to the frame; the picture's own pixels outside those boxes are left as they are.
void drawOverlay(const OverlayState& overlay, Frame& frame);

}  // namespace wayplan::window
