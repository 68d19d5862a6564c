#pragma once

#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/model/machine.h"
#include "platform/window/window_pixels.h"

namespace wayplan::window {

// Palette indices, so that a screenshot still scales back to the palette. Light magenta is
// drawn nowhere on a map.
inline constexpr std::uint8_t markHighlightColor = colour::lightMagenta;
inline constexpr std::uint8_t entryTextColor = colour::white;
inline constexpr std::uint8_t entryBackColor = colour::black;
inline constexpr std::uint8_t entryFrameColor = colour::yellow;
inline constexpr std::uint8_t pickedRingColor = colour::lightCyan;  // drawn nowhere on a map
inline constexpr std::uint8_t stripTextColor = colour::white;
inline constexpr std::uint8_t stripTitleColor = colour::yellow;
inline constexpr std::uint8_t stripKeysColor = colour::lightGrey;

// A box of surface pixels, edges included.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// A mark's dot (2 x 2 pixels from x, y) and its label's text box together.
PixelBox markBox(const CurrentMark& mark);
// The current mark's box; the highlight is a ring two pixels wide, two pixels outside it. A
// mark off the map gets no ring (it would be a sliver at the edge) but a name tag instead.
PixelBox currentMarkBox(const OverlayState& overlay);
inline constexpr int markRingGap = 2;
inline constexpr int markRingWidth = 2;
// A picked mark's ring: one pixel wide, one pixel outside its box, inside the highlight's.
inline constexpr int pickedRingGap = 1;
inline constexpr int pickedRingWidth = 1;

// The name tag of an off-map current mark ("H5D, off map"), inside the map next to the edge
// where the mark is parked.
std::string offMapTagText(const OverlayState& overlay);
PixelBox offMapTagBox(const OverlayState& overlay, int pictureHeight);

// Where the route strip and the prompt hint stand in the panel right of the map: below the
// split dialogue's rows, above the free-memory line when there is room for the strip's lines,
// else down to the panel's last help rows. Their lines are the texts wrapped to the box.
struct PanelLine {
  std::string text;
  std::uint8_t color = stripTextColor;
  friend bool operator==(const PanelLine&, const PanelLine&) = default;
};
PixelBox panelTextBox(int pictureWidth, int pictureHeight, bool strip);
// The strip's lines for a box `width` pixels wide holding at most `maxLines`: the map, the
// route (its first IDs left out, "..." in front, when it is too long), the pointed navaid, the
// leg and the keys (left out from the last when there is no room).
std::vector<PanelLine> stripLines(const RouteStrip& strip, int width, int maxLines);
// Words put on lines of at most `width` pixels of the small font; a longer word stays whole.
std::vector<std::string> wrapText(const std::string& text, int width);
// Pixels of a panel text in the small font (a degree sign as a small ring).
int panelTextWidth(const std::string& text);
inline constexpr int panelPadding = 3;
int panelLineHeight();

// While the pointer is shown over a mark's label (the start label, where a map puts it), a
// copy of the label is shown just above the mark, or below the pointer at the top edge.
void liftCoveredLabels(const Raster& raster, const OverlayState& overlay, const MouseState& mouse,
                       Frame& frame);
inline constexpr int pointerWidth = 9;
inline constexpr int pointerHeight = 13;

// The ID entry as it reads on the screen: the typed text after a prompt, a cursor after it.
std::string entryLine(const OverlayState& overlay);
// Where the entry stands: in the panel right of the map (the map's side is the picture's
// largest y), below the help lines and above the free-memory line.
PixelBox entryBox(const OverlayState& overlay, int pictureWidth, int pictureHeight);

// Draws what the overlay shows over a raster picture (the mark's highlight, the entry), clipped
// to the frame; the picture's own pixels outside those boxes are left as they are.
void drawOverlay(const OverlayState& overlay, Frame& frame);

}  // namespace wayplan::window
