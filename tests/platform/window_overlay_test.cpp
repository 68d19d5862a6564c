#ifdef WAYPLAN_HAVE_SDL
#include "platform/window/window_overlay.h"
#include "platform/window/window_frame.h"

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

// Every pixel of the frame that differs from the raster, as a box (empty: right < left).
window::PixelBox changedBox(const Frame& frame, const Raster& raster) {
  window::PixelBox box{frame.width, frame.height, -1, -1};
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.at(x, y) != paletteRgb[raster.at(x, y)]) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

TEST(WindowOverlay, PickedMarksAreRingedOnTheMapAndOffMapOnesNot) {
  Raster raster;
  raster.resize(640, 480);
  OverlayState overlay;
  CurrentMark on{200, 150, "V3R", 193, 152, false};
  CurrentMark off{642, 482, "H5D", 634, 484, true};
  overlay.picked = {on, off};
  Frame frame;
  window::drawRaster(raster, overlay, MouseState{}, frame);
  const window::PixelBox box = window::markBox(on);
  int ring = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const bool inRing = ringsOutside(x, y, box.left, box.top, box.right, box.bottom) == 2;
      ring += inRing;
      ASSERT_EQ(frame.at(x, y), paletteRgb[inRing ? window::pickedRingColor : 0])
          << "pixel (" << x << ", " << y << ")";
    }
  EXPECT_GT(ring, 20);

  // Inside the current mark's highlight, which stays where it was.
  overlay.markShown = true;
  overlay.markX = on.x;
  overlay.markY = on.y;
  overlay.label = on.label;
  overlay.labelLeft = on.labelLeft;
  overlay.labelTop = on.labelTop;
  window::drawRaster(raster, overlay, MouseState{}, frame);
  EXPECT_EQ(frame.at(box.left - 2, box.top), paletteRgb[window::pickedRingColor]);
  EXPECT_EQ(frame.at(box.left - 3, box.top), paletteRgb[window::markHighlightColor]);
}

// A current mark parked off the map would be a sliver at the picture's edge: it is named in a
// tag inside the map, next to the edge it lies beyond.
TEST(WindowOverlay, AnOffMapCurrentMarkIsNamedInsideTheMap) {
  struct Case {
    const char* name;
    int x, y;
    int screenHeight;
  };
  const Case cases[] = {
      {"beyond the last column and row", 642, 482, 480},
      {"beyond the last row, on a map column", 150, 482, 480},
      {"beyond the last column, on a map row", 642, 100, 480},
      {"on a small screen", 642, 202, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Raster raster;
    raster.resize(640, c.screenHeight);
    OverlayState overlay;
    overlay.markShown = true;
    overlay.markOffMap = true;
    overlay.markX = c.x;
    overlay.markY = c.y;
    overlay.label = "H5D";
    overlay.labelLeft = c.x - 7;
    overlay.labelTop = c.y + 2;
    Frame frame;
    window::drawRaster(raster, overlay, MouseState{}, frame);
    const int side = c.screenHeight - 1;
    const window::PixelBox tag = window::offMapTagBox(overlay, c.screenHeight);
    EXPECT_EQ(window::offMapTagText(overlay), "H5D, off map");
    EXPECT_EQ(changedBox(frame, raster), tag) << "the tag and nothing else";
    EXPECT_GE(tag.left, 2);
    EXPECT_LE(tag.right, side - 2) << "inside the map";
    EXPECT_LE(tag.bottom, side - 2);
    if (c.x <= side) {
      EXPECT_LE(tag.left, c.x);
      EXPECT_GE(tag.right, c.x);
    }
    if (c.y <= side) {
      EXPECT_LE(tag.top, c.y);
      EXPECT_GE(tag.bottom, c.y);
    }
    EXPECT_EQ(frame.at(tag.left, tag.top), paletteRgb[window::markHighlightColor]);
  }
}

TEST(WindowOverlay, StripLinesFitTheirBox) {
  RouteStrip strip;
  strip.mapNumber = 2;
  strip.mapCount = 3;
  strip.route = {"XKAL", "V3R", "N6M"};
  strip.pointed = "T9T, off map 114.90 89 nm";
  strip.leg = "324 nm 176\u00B0";
  strip.keys = "/ ID: pick by ID  Backspace: take back  # or middle button: leave map";
  const int width = 140;
  const std::vector<window::PanelLine> lines = window::stripLines(strip, width, 20);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, "Map 2/3");
  EXPECT_EQ(lines[0].color, window::stripTitleColor);
  EXPECT_EQ(lines[1].text, "Route: XKAL V3R N6M");
  EXPECT_EQ(lines.back().color, window::stripKeysColor);
  for (const window::PanelLine& line : lines) {
    EXPECT_LE(window::panelTextWidth(line.text), width) << line.text;
    EXPECT_NE(line.text.rfind("nm", 0), 0u) << "a unit stays with its number: " << line.text;
  }

  // Short of room: the keys go first, then the route's first IDs.
  strip.route = {"XKAL", "V3R", "N6M", "S1A", "S7N", "B8M", "K1D", "B7D", "S2V", "XMOR"};
  const std::vector<window::PanelLine> few = window::stripLines(strip, width, 5);
  ASSERT_EQ(few.size(), 5u);
  EXPECT_EQ(few[0].text, "Map 2/3");
  EXPECT_EQ(few[1].text.rfind("... ", 0), 0u) << few[1].text;
  EXPECT_NE(few[1].text.find("XMOR"), std::string::npos) << "the route's end stays";
  EXPECT_EQ(few.back().text, "Leg: 324 nm 176\u00B0");
}

// The route strip and the prompt hint stand in the panel, below the entry, clear of the help
// lines; only on small screens does the strip take the free-memory line's place.
TEST(WindowOverlay, StripAndHintStandInThePanelClearOfItsTexts) {
  for (const char* screen : {"640x480", "640x350", "640x200"})
    for (const bool mouse : {false, true}) {
      SCOPED_TRACE(std::string(screen) + (mouse ? " mouse" : " keys"));
      testing::TempDir dir;
      ScriptRun run(dir, std::string("screen ") + screen + "\n");
      Platform& platform = run.platform();
      platform.surface.enterGraphics();
      ProgramValues values;
      values.mapSide = static_cast<std::int16_t>(platform.surface.maxY());
      ScreenMarkList marks = makeRecordList<ScreenMark>(platform.store);
      drawMap(platform, AreaBounds{970, 1432, 1820, 2282}, marks, values);
      showPickHelp(platform.surface, values.mapSide, mouse, Ident("KAL"));
      const Machine& machine = run.machine();
      const int height = machine.raster.height;
      RouteStrip strip;
      strip.mapNumber = 1;
      strip.mapCount = 1;
      strip.route = {"KAL"};
      strip.keys = "/ ID: pick by ID  Backspace: take back";
      platform.overlay.showRouteStrip(strip);
      platform.overlay.showEntry("V3R");
      const window::PixelBox box = window::panelTextBox(640, height, true);
      const window::PixelBox entry = window::entryBox(machine.overlay, 640, height);
      EXPECT_GT(box.left, values.mapSide);
      EXPECT_LT(box.right, 640);
      EXPECT_GT(box.top, entry.bottom) << "below the entry";
      EXPECT_GE(window::stripLines(strip, 100, 99).size(), 3u);
      for (const TextRun& text : machine.raster.textRuns) {
        const bool freeMemory = text.text.find("Bytes free") != std::string::npos;
        if (freeMemory && height < 480) continue;
        EXPECT_TRUE(text.right < box.left || text.left > box.right || text.bottom < box.top ||
                    text.top > box.bottom)
            << "'" << text.text << "' is under the strip";
      }
      Frame frame;
      window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
      EXPECT_EQ(frame.at(box.left, box.top), paletteRgb[window::entryFrameColor]);
      EXPECT_EQ(frame.at(box.right, box.bottom), paletteRgb[window::entryFrameColor]);
      EXPECT_EQ(machine.raster.pixels, Raster(machine.raster).pixels);
      platform.overlay.clearRouteStrip();
      platform.overlay.closeEntry();
      platform.overlay.showPromptHint(
          "Three characters, a blank after a two-letter ID, then Enter");
      window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
      const window::PixelBox hint = changedBox(frame, machine.raster);
      EXPECT_EQ(hint.left, box.left);
      EXPECT_EQ(hint.top, box.top) << "under the split dialogue";
      // The panel is narrow beside a square map; on the 640 x 200 screen it is wide.
      const int lines =
          (hint.bottom - hint.top + 1 - 2 * (window::panelPadding + 1)) / window::panelLineHeight();
      EXPECT_EQ(lines, height == 200 ? 1 : height == 350 ? 2 : 3) << "wrapped on lines";
      platform.overlay.clearPromptHint();
      window::drawRaster(machine.raster, machine.overlay, machine.mouse, frame);
      EXPECT_GT(changedBox(frame, machine.raster).left, changedBox(frame, machine.raster).right);
    }
}

// The pointer, put on the start mark, would cover its label: a copy of the label's pixels is
// shown above the mark while the pointer is there.
TEST(WindowOverlay, ALabelUnderThePointerIsShownAboveItsMark) {
  testing::TempDir dir;
  ScriptRun run(dir, "");
  Surface& surface = run.platform().surface;
  surface.enterGraphics();
  surface.setBackgroundColor(7);
  surface.clearViewport();
  const Machine& machine = run.machine();
  const TextRun label = drawMark(surface, machine, 200, 150, "XKAL");
  CurrentMark mark{200, 150, "XKAL", label.left, 152, false};
  run.platform().overlay.showMarks({mark});
  MouseState mouse;
  mouse.installed = true;
  mouse.visibility = 0;
  mouse.x = 200;
  mouse.y = 150;
  Frame frame;
  window::drawRaster(machine.raster, machine.overlay, mouse, frame);
  const int height = label.bottom - label.top + 3;  // a pixel of background around it
  const int liftedTop = 150 - height - 2 + 1;
  int ink = 0;
  for (int y = label.top; y <= label.bottom; ++y)
    for (int x = label.left; x <= label.right; ++x) {
      ASSERT_EQ(frame.at(x, liftedTop + (y - label.top)), paletteRgb[machine.raster.at(x, y)]);
      ink += machine.raster.at(x, y) != 7;
    }
  EXPECT_GT(ink, 10);

  mouse.x = 300;  // elsewhere: nothing lifted
  window::drawRaster(machine.raster, machine.overlay, mouse, frame);
  for (int y = liftedTop; y < 150; ++y)
    for (int x = label.left; x <= label.right; ++x)
      ASSERT_EQ(frame.at(x, y), paletteRgb[machine.raster.at(x, y)]);
}

}  // namespace
}  // namespace wayplan
#endif
