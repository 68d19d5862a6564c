#ifdef WAYPLAN_HAVE_SDL
#include "platform/window/window_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "maps/help_panels.h"
#include "maps/map_drawing.h"
#include "platform/window/vga_font.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using window::Frame;

// A mark as the maps draw it: a 2 x 2 dot and its label centred 8 pixels right of it, 2 below.
// Returns the label's box as the surface recorded it.
TextRun drawMark(Surface& surface, const Machine& machine, int x, int y, const char* label) {
  surface.setColor(1);
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) surface.putPixel(x + dx, y + dy, 1);
  surface.setTextStyle(4);
  surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  surface.outTextXY(x + 8, y + 2, label);
  EXPECT_FALSE(machine.raster.textRuns.empty()) << "some of the label is on the screen";
  return machine.raster.textRuns.empty() ? TextRun{} : machine.raster.textRuns.back();
}

// How far a pixel lies outside a box (0 inside), counted in rings.
int ringsOutside(int x, int y, int left, int top, int right, int bottom) {
  return std::max({left - x, x - right, top - y, y - bottom, 0});
}

TEST(WindowOverlay, CurrentMarkHighlightRingsItsDotAndLabelAndNothingElse) {
  struct Case {
    const char* name;
    int x, y;
    const char* label;
  };
  const Case cases[] = {
      {"inside the map", 200, 150, "V3R"},
      {"a five-character label", 300, 300, "KXAB "},
      {"at the top left corner, clipped", 0, 0, "H1N"},
      {"at the bottom right corner, clipped", 636, 470, "S5K"},
      {"just beyond the map's last column", 480, 240, "OFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    ScriptRun run(dir, "");
    Surface& surface = run.platform().surface;
    surface.enterGraphics();
    surface.setBackgroundColor(7);
    surface.clearViewport();
    const Machine& machine = run.machine();
    const TextRun label = drawMark(surface, machine, c.x, c.y, c.label);
    // Where the label's text starts, as the map centres it; the recorded box is clipped.
    const int labelLeft = c.x + 8 - surface.textWidth(c.label) / 2, labelTop = c.y + 2;
    const int labelRight = labelLeft + surface.textWidth(c.label) - 1;
    const int labelBottom = labelTop + surface.textHeight(c.label) - 1;
    EXPECT_EQ(label.left, std::max(labelLeft, 0));
    EXPECT_EQ(label.bottom, std::min(labelBottom, 479));
    const Raster before = machine.raster;
    run.platform().overlay.showCurrentMark({c.x, c.y, c.label, labelLeft, labelTop});
    ASSERT_TRUE(machine.overlay.markShown);
    EXPECT_EQ(machine.raster.pixels, before.pixels) << "the surface is left as it was";

    Frame frame;
    window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
    const int left = std::min(c.x, labelLeft), top = std::min(c.y, labelTop);
    const int right = std::max(c.x + 1, labelRight), bottom = std::max(c.y + 1, labelBottom);
    int ring = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const int outside = ringsOutside(x, y, left, top, right, bottom);
        const bool inRing = outside == 3 || outside == 4;
        ring += inRing;
        const std::uint32_t want =
            paletteRgb[inRing ? window::markHighlightColor : machine.raster.at(x, y)];
        ASSERT_EQ(frame.at(x, y), want) << "pixel (" << x << ", " << y << ")";
      }
    EXPECT_GT(ring, 20);

    run.platform().overlay.clearCurrentMark();
    window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x)
        ASSERT_EQ(frame.at(x, y), paletteRgb[machine.raster.at(x, y)]) << "gone when cleared";
  }
}

TEST(WindowOverlay, ThePointerStaysOnTopOfTheHighlight) {
  Raster raster;
  raster.resize(640, 480);
  OverlayState overlay;
  overlay.markShown = true;
  overlay.markX = 100;
  overlay.markY = 100;
  MouseState mouse;
  mouse.installed = true;
  mouse.visibility = 0;
  mouse.x = 96;  // the pointer's tip on the ring's top left corner
  mouse.y = 96;
  Frame frame;
  window::drawRaster(raster, overlay, mouse, frame);
  EXPECT_EQ(frame.at(96, 96), paletteRgb[0]) << "the pointer's outlined tip";
  EXPECT_EQ(frame.at(97, 99), paletteRgb[15]) << "white inside the pointer";
  EXPECT_EQ(frame.at(103, 96), paletteRgb[window::markHighlightColor]) << "the ring beside it";
}

// The entry stands in the panel right of the map, clear of the help lines and the free-memory
// line, and reads as the typed text after its prompt.
TEST(WindowOverlay, IdEntryStandsInThePanelClearOfItsTexts) {
  struct Case {
    const char* screen;
    bool mouse;
    const char* typed;
  };
  const Case cases[] = {
      {"640x480", false, "V3R"},
      {"640x480", true, "KXABC"},
      {"640x350", false, ""},
      {"640x350", true, "H1N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.typed);
    testing::TempDir dir;
    ScriptRun run(dir, std::string("screen ") + c.screen + "\n");
    Platform& platform = run.platform();
    platform.surface.enterGraphics();
    ProgramValues values;
    values.mapSide = static_cast<std::int16_t>(platform.surface.maxY());
    ScreenMarkList marks = makeRecordList<ScreenMark>(platform.store);
    drawMap(platform, AreaBounds{970, 1432, 1820, 2282}, marks, values);
    showPickHelp(platform.surface, values.mapSide, c.mouse, Ident("KAL"));
    const Machine& machine = run.machine();
    platform.overlay.showEntry(c.typed);

    const window::PixelBox box = window::entryBox(machine.overlay, 640, machine.raster.height);
    EXPECT_GT(box.left, values.mapSide) << "right of the map";
    EXPECT_LT(box.right, 640);
    EXPECT_LT(box.bottom, machine.raster.height);
    ASSERT_FALSE(machine.raster.textRuns.empty());
    for (const TextRun& text : machine.raster.textRuns)
      EXPECT_TRUE(text.right < box.left || text.left > box.right || text.bottom < box.top ||
                  text.top > box.bottom)
          << "'" << text.text << "' is under the entry";

    Frame frame;
    window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
    const std::string line = std::string("ID: ") + c.typed + "_";
    // The text starts inside the frame and its padding: find the first cell by its glyph.
    const int textLeft = box.left + 4, textTop = box.top + 4;
    for (std::size_t i = 0; i < line.size(); ++i)
      for (int row = 0; row < 16; ++row)
        for (int bit = 0; bit < 8; ++bit) {
          const bool ink = vgaFont[static_cast<unsigned char>(line[i])][row] & (0x80 >> bit);
          ASSERT_EQ(frame.at(textLeft + static_cast<int>(i) * 8 + bit, textTop + row),
                    paletteRgb[ink ? window::entryTextColor : window::entryBackColor])
              << "character " << i << " of '" << line << "'";
        }
    EXPECT_EQ(frame.at(box.left, box.top), paletteRgb[window::entryFrameColor]);
    EXPECT_EQ(frame.at(box.right, box.bottom), paletteRgb[window::entryFrameColor]);

    platform.overlay.closeEntry();
    window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
    EXPECT_EQ(frame.at(textLeft, textTop), paletteRgb[machine.raster.at(textLeft, textTop)]);
  }
}

}  // namespace
}  // namespace wayplan
#endif
