#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/model/model_surface.h"
#include "platform/model/stroked_font.h"
#include "platform/program_end.h"
#include "platform/scripted/scripted_backend.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

struct Box {
  int left, top, right, bottom;
};

class CountingBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  void present(const Machine&) override { ++presents; }
  int presents = 0;
};

// A surface in graphics mode over its own machine, in the mode a script line chooses.
struct Screen {
  explicit Screen(const std::string& mode = "640x480")
      : backend(parseScript("screen " + mode + "\n")), surface(machine, backend) {
    surface.enterGraphics();
  }

  // Screen pixels that are not colour 0.
  PixelSet lit() const {
    PixelSet pixels;
    const Raster& r = machine.raster;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        if (r.at(x, y) != 0) pixels.insert({x, y});
    return pixels;
  }
  Box bounds() const;
  void wipe() {
    std::fill(machine.raster.pixels.begin(), machine.raster.pixels.end(), std::uint8_t{0});
  }

  Machine machine;
  CountingBackend backend;
  ModelSurface surface;
};

Box boundsOf(const PixelSet& pixels) {
  Box box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (const auto& [x, y] : pixels) {
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x);
    box.bottom = std::max(box.bottom, y);
  }
  return box;
}

PixelSet inside(const PixelSet& pixels, Box box) {
  PixelSet kept;
  for (const auto& [x, y] : pixels)
    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) kept.insert({x, y});
  return kept;
}

Box Screen::bounds() const {
  return boundsOf(lit());
}

TEST(SurfaceMode, EnterGraphicsSizesAndClearsTheRasterForEachMode) {
  struct Case {
    const char* mode;
    int width, height;
  };
  for (const Case& c :
       {Case{"640x480", 640, 480}, Case{"640x350", 640, 350}, Case{"640x200", 640, 200}}) {
    SCOPED_TRACE(c.mode);
    Screen screen(c.mode);
    screen.surface.setViewport(10, 10, 20, 20, false);
    screen.surface.setColor(3);
    screen.surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::bottom);
    screen.surface.setTextStyle(8);
    screen.surface.line(0, 0, 5, 0);
    screen.surface.enterGraphics();

    EXPECT_TRUE(screen.machine.graphics);
    EXPECT_EQ(screen.machine.raster.width, c.width);
    EXPECT_EQ(screen.machine.raster.height, c.height);
    EXPECT_EQ(screen.surface.maxX(), c.width - 1);
    EXPECT_EQ(screen.surface.maxY(), c.height - 1);
    EXPECT_TRUE(screen.lit().empty());
    EXPECT_EQ(screen.surface.color(), 15);
    EXPECT_EQ(screen.surface.textHeight("H"), 7);

    // The viewport is the whole screen again, with clipping, and text is left/top at size 4.
    screen.surface.line(-5, 0, c.width + 5, 0);
    screen.surface.outTextXY(0, 10, "H");
    const PixelSet pixels = screen.lit();
    EXPECT_EQ(inside(pixels, {0, 0, c.width - 1, 0}).size(), static_cast<std::size_t>(c.width));
    EXPECT_EQ(screen.machine.raster.at(0, 0), 15);
    const Box text = boundsOf(inside(pixels, {0, 1, c.width - 1, c.height - 1}));
    EXPECT_EQ(text.top, 10);
    EXPECT_EQ(text.bottom, 16);
    EXPECT_LT(text.right, 8);
  }
}

TEST(SurfaceMode, LeavingGraphicsIsHarmlessWhenNotInGraphics) {
  Screen screen;
  screen.surface.leaveGraphics();
  EXPECT_FALSE(screen.surface.inGraphics());
  screen.surface.leaveGraphics();
  EXPECT_FALSE(screen.machine.graphics);
}

TEST(SurfaceMode, EveryDrawingCallPresentsOnceAndBumpsTheVersionOnce) {
  struct Case {
    const char* name;
    std::function<void(ModelSurface&)> draw;
  };
  const Image image{3, 2, std::vector<std::uint8_t>(6, 4)};
  const Case cases[] = {
      {"putPixel", [](ModelSurface& s) { s.putPixel(1, 1, 4); }},
      {"line", [](ModelSurface& s) { s.line(0, 0, 300, 200); }},
      {"rectangle", [](ModelSurface& s) { s.rectangle(10, 10, 200, 100); }},
      {"circle", [](ModelSurface& s) { s.circle(100, 100, 50); }},
      {"text", [](ModelSurface& s) { s.outTextXY(10, 10, "Leave map by pressing"); }},
      {"clearViewport", [](ModelSurface& s) { s.clearViewport(); }},
      {"putImage", [&image](ModelSurface& s) { s.putImage(5, 5, image); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    const int presents = screen.backend.presents;
    const std::uint64_t version = screen.machine.raster.version;
    c.draw(screen.surface);
    EXPECT_EQ(screen.backend.presents - presents, 1);
    EXPECT_EQ(screen.machine.raster.version - version, 1u);
  }
}

TEST(SurfaceLine, CoversItsEndsOnePixelPerStepAndIsTheSameBothWays) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"horizontal", 2, 3, 60, 3},    {"vertical", 4, 1, 4, 90}, {"diagonal", 0, 0, 40, 40},
      {"antidiagonal", 40, 0, 0, 40}, {"shallow", 0, 0, 51, 7},  {"steep", 30, 2, 25, 99},
      {"single point", 5, 5, 5, 5},   {"even tie", 0, 0, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.surface.line(c.x1, c.y1, c.x2, c.y2);
    const PixelSet forward = screen.lit();
    screen.wipe();
    screen.surface.line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(screen.lit(), forward);

    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    EXPECT_EQ(forward.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
    EXPECT_TRUE(forward.count({c.x1, c.y1}));
    EXPECT_TRUE(forward.count({c.x2, c.y2}));
    for (const auto& [x, y] : forward) {
      // Every pixel lies within half a pixel of the true line along the minor axis.
      if (dx >= dy && dx > 0) {
        const double ideal = c.y1 + static_cast<double>(c.y2 - c.y1) * (x - c.x1) / (c.x2 - c.x1);
        EXPECT_LE(std::abs(y - ideal), 0.5) << x << "," << y;
      } else if (dy > 0) {
        const double ideal = c.x1 + static_cast<double>(c.x2 - c.x1) * (y - c.y1) / (c.y2 - c.y1);
        EXPECT_LE(std::abs(x - ideal), 0.5) << x << "," << y;
      }
      EXPECT_EQ(screen.machine.raster.at(x, y), 15);
    }
  }
}

TEST(SurfaceLine, RectangleIsItsFourSidesInTheDrawingColour) {
  Screen screen;
  screen.surface.setColor(1);
  screen.surface.rectangle(30, 20, 10, 40);
  PixelSet expected;
  for (int x = 10; x <= 30; ++x) expected.insert({x, 20}), expected.insert({x, 40});
  for (int y = 20; y <= 40; ++y) expected.insert({10, y}), expected.insert({30, y});
  EXPECT_EQ(screen.lit(), expected);
  EXPECT_EQ(screen.machine.raster.at(10, 20), 1);
}

TEST(SurfaceCircle, OutlinesByRadius) {
  struct Case {
    const char* name;
    int radius;
    std::size_t count;  // 0: only the ring test
  };
  const Case cases[] = {{"radius 0 is the centre", 0, 1},
                        {"radius 1 is four pixels", 1, 4},
                        {"radius 2", 2, 12},
                        {"radius 5", 5, 0},
                        {"large", 150, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.surface.circle(320, 240, c.radius);
    const PixelSet pixels = screen.lit();
    if (c.count != 0) {
      EXPECT_EQ(pixels.size(), c.count);
    }
    EXPECT_EQ(screen.bounds().left, 320 - c.radius);
    EXPECT_EQ(screen.bounds().right, 320 + c.radius);
    EXPECT_EQ(screen.bounds().top, 240 - c.radius);
    EXPECT_EQ(screen.bounds().bottom, 240 + c.radius);
    for (const auto& [x, y] : pixels) {
      EXPECT_LE(std::abs(std::hypot(x - 320, y - 240) - c.radius), 0.5) << x << "," << y;
      // Square pixels: the outline looks the same turned by a quarter.
      EXPECT_TRUE(pixels.count({320 - (y - 240), 240 + (x - 320)})) << x << "," << y;
    }
  }
}

TEST(SurfaceCircle, NegativeRadiusDrawsNothing) {
  Screen screen;
  screen.surface.circle(100, 100, -3);
  EXPECT_TRUE(screen.lit().empty());
}

TEST(SurfaceCircle, TallPixelModesShrinkTheVerticalRadius) {
  struct Case {
    const char* mode;
    int radius, yRadius;
  };
  const Case cases[] = {
      {"640x480", 100, 100}, {"640x350", 100, 73}, {"640x200", 100, 42}, {"640x200", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " r " + std::to_string(c.radius));
    Screen screen(c.mode);
    screen.surface.circle(320, 100, c.radius);
    const Box box = screen.bounds();
    EXPECT_EQ(box.left, 320 - c.radius);
    EXPECT_EQ(box.right, 320 + c.radius);
    EXPECT_EQ(box.top, 100 - c.yRadius);
    EXPECT_EQ(box.bottom, 100 + c.yRadius);
    // A closed outline: every pixel has a neighbour on each side of the ring.
    const PixelSet pixels = screen.lit();
    for (const auto& [x, y] : pixels) {
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && pixels.count({x + dx, y + dy})) ++neighbours;
      if (c.radius > 1) {
        EXPECT_GE(neighbours, 2) << x << "," << y;
      }
    }
  }
}

// Each case draws once with the given viewport and clipping; the expected pixels are those the
// same call draws on an unclipped screen from the same origin, cut to the clip rectangle.
TEST(SurfaceViewport, ClipsEveryPrimitiveToTheViewport) {
  struct Case {
    const char* name;
    Box viewport;
    bool clip;
    std::function<void(ModelSurface&)> draw;
    std::size_t atLeast;  // pixels that must survive
  };
  const Image block{20, 20, std::vector<std::uint8_t>(400, 4)};
  const Box view{100, 50, 200, 150};
  const Case cases[] = {
      {"pixel inside", view, true, [](ModelSurface& s) { s.putPixel(0, 0, 4); }, 1},
      {"pixel right of the viewport", view, true, [](ModelSurface& s) { s.putPixel(101, 0, 4); },
       0},
      {"pixel left of the viewport", view, true, [](ModelSurface& s) { s.putPixel(-1, 5, 4); }, 0},
      {"line across", view, true, [](ModelSurface& s) { s.line(-50, 10, 150, 10); }, 101},
      {"line outside", view, true, [](ModelSurface& s) { s.line(-50, -10, 150, -10); }, 0},
      {"diagonal across corner", view, true, [](ModelSurface& s) { s.line(-20, 30, 30, -20); }, 1},
      {"circle across corner", view, true, [](ModelSurface& s) { s.circle(0, 0, 30); }, 10},
      {"circle round the viewport", view, true, [](ModelSurface& s) { s.circle(50, 50, 90); }, 0},
      {"text across the right edge", view, true,
       [](ModelSurface& s) { s.outTextXY(90, 10, "EDDF"); }, 5},
      {"image across the bottom", view, true,
       [&block](ModelSurface& s) { s.putImage(90, 95, block); }, 66},
      {"clipping off", view, false, [](ModelSurface& s) { s.line(-50, 10, 150, 10); }, 201},
      {"clipping off, text beyond the viewport", view, false,
       [](ModelSurface& s) { s.outTextXY(120, 10, "EDDF"); }, 10},
      {"mark beyond the last column",
       {0, 0, 639, 479},
       true,
       [](ModelSurface& s) { s.line(642, 0, 642, 479); },
       0},
      {"far coordinates",
       {0, 0, 479, 479},
       true,
       [](ModelSurface& s) { s.line(32767, 0, 32767, 479); },
       0},
      {"inverted viewport draws nothing",
       {200, 150, 100, 50},
       true,
       [](ModelSurface& s) { s.line(-500, 10, 500, 10); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen reference;
    reference.surface.setViewport(c.viewport.left, c.viewport.top, 639, 479, false);
    c.draw(reference.surface);
    const PixelSet unclipped = reference.lit();

    Screen screen;
    screen.surface.setViewport(c.viewport.left, c.viewport.top, c.viewport.right, c.viewport.bottom,
                               c.clip);
    c.draw(screen.surface);
    const PixelSet pixels = screen.lit();
    const Box clip = c.clip ? c.viewport : Box{0, 0, 639, 479};
    if (c.viewport.left <= c.viewport.right) {
      EXPECT_EQ(pixels, inside(unclipped, clip));
    } else {
      EXPECT_TRUE(pixels.empty());
    }
    EXPECT_GE(pixels.size(), c.atLeast);
    if (c.atLeast == 0) {
      EXPECT_TRUE(pixels.empty());
    }
  }
}

TEST(SurfaceViewport, WithClippingOffDrawingStillStopsAtTheScreenEdges) {
  Screen screen;
  screen.surface.setViewport(600, 470, 700, 500, false);
  screen.surface.line(0, 5, 100, 5);
  screen.surface.circle(39, 0, 3);
  screen.surface.putImage(30, 8, Image{20, 4, std::vector<std::uint8_t>(80, 4)});
  for (const auto& [x, y] : screen.lit()) {
    EXPECT_GE(x, 600) << x << "," << y;
    EXPECT_GE(y, 467) << x << "," << y;
  }
  EXPECT_EQ(inside(screen.lit(), {0, 475, 639, 475}).size(), 40u);
  EXPECT_EQ(screen.machine.raster.at(639, 479), 4);
}

TEST(SurfaceViewport, CoordinatesAreRelativeToTheViewport) {
  Screen screen;
  screen.surface.setViewport(100, 50, 200, 150, true);
  screen.surface.putPixel(0, 0, 4);
  screen.surface.putPixel(100, 100, 2);
  EXPECT_EQ(screen.machine.raster.at(100, 50), 4);
  EXPECT_EQ(screen.machine.raster.at(200, 150), 2);
  EXPECT_EQ(screen.surface.getPixel(0, 0), 4);
  EXPECT_EQ(screen.surface.getPixel(-100, -50), 0);
  EXPECT_EQ(screen.surface.getPixel(-101, 0), 0);  // off the screen
}

// The viewport is read back as it was given, and a scope puts back the one it found: after
// nested scopes, and after a block left by an exception, drawing lands where it did before.
TEST(SurfaceViewport, AScopePutsBackTheViewportItFound) {
  Screen screen;
  Surface& surface = screen.surface;
  EXPECT_EQ(surface.viewport(), (Viewport{0, 0, 639, 479, true})) << "after enterGraphics";
  surface.setViewport(300, 200, 250, 100, false);  // empty and unclipped: kept as given
  EXPECT_EQ(surface.viewport(), (Viewport{300, 200, 250, 100, false}));
  surface.setViewport(100, 50, 200, 150, false);
  {
    ViewportScope outer(surface, 10, 20, 30, 40);
    EXPECT_EQ(surface.viewport(), (Viewport{10, 20, 30, 40, true}));
    {
      ViewportScope inner(surface, 5, 5, 6, 6, false);
      surface.putPixel(0, 0, 2);
    }
    EXPECT_EQ(surface.viewport(), (Viewport{10, 20, 30, 40, true}));
    surface.putPixel(0, 0, 4);
    surface.putPixel(100, 0, 4);  // clipped by the scope's viewport
  }
  try {
    ViewportScope left(surface, 400, 400, 500, 500);
    throw ProgramEnd{255, {}};
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(surface.viewport(), (Viewport{100, 50, 200, 150, false}));
  surface.putPixel(0, 0, 6);
  EXPECT_EQ(screen.machine.raster.at(5, 5), 2);
  EXPECT_EQ(screen.machine.raster.at(10, 20), 4);
  EXPECT_EQ(screen.machine.raster.at(110, 20), 0);
  EXPECT_EQ(screen.machine.raster.at(100, 50), 6);
}

TEST(SurfaceViewport, ClearFillsOnlyTheViewportWithTheBackground) {
  for (const bool clip : {true, false}) {
    SCOPED_TRACE(clip ? "clipping on" : "clipping off");
    Screen screen;
    screen.surface.setColor(2);
    for (int y = 460; y <= 479; y += 2) screen.surface.line(600, y, 639, y);
    screen.surface.setBackgroundColor(7);
    screen.surface.setViewport(630, 470, 700, 500, clip);
    screen.surface.clearViewport();
    for (int y = 470; y <= 479; ++y)
      for (int x = 630; x <= 639; ++x)
        ASSERT_EQ(screen.machine.raster.at(x, y), 7) << x << "," << y;
    EXPECT_EQ(screen.machine.raster.at(629, 470), 2);
    EXPECT_EQ(screen.machine.raster.at(635, 468), 2);
  }
}

TEST(SurfaceViewport, ANewBackgroundColourShowsAtOnceBehindWhatWasDrawn) {
  Screen screen;
  screen.surface.setColor(4);
  screen.surface.line(10, 10, 20, 10);
  screen.surface.setBackgroundColor(7);
  EXPECT_EQ(screen.machine.raster.at(0, 0), 7);
  EXPECT_EQ(screen.machine.raster.at(639, 479), 7);
  EXPECT_EQ(screen.machine.raster.at(15, 10), 4);
  screen.surface.setColor(7);
  screen.surface.line(10, 20, 20, 20);  // drawn in the background colour: looks the same
  screen.surface.setBackgroundColor(7);
  EXPECT_EQ(screen.machine.raster.at(15, 20), 7);
  EXPECT_EQ(screen.machine.raster.at(15, 10), 4);
}

class SurfaceText : public ::testing::Test {
 protected:
  Box drawn(HorizontalJustify h, VerticalJustify v, const char* text, int x, int y) {
    screen.wipe();
    screen.surface.setTextJustify(h, v);
    screen.surface.outTextXY(x, y, text);
    return screen.bounds();
  }
  Screen screen;
};

TEST_F(SurfaceText, JustificationPutsTheTextBoxAtThePoint) {
  using H = HorizontalJustify;
  using V = VerticalJustify;
  struct Case {
    const char* name;
    H h;
    V v;
  };
  const int x = 320, y = 240;
  const int width = screen.surface.textWidth("EDDF");
  const int height = screen.surface.textHeight("EDDF");
  for (const Case& c :
       {Case{"left top", H::left, V::top}, Case{"left bottom", H::left, V::bottom},
        Case{"centre top", H::centre, V::top}, Case{"centre bottom", H::centre, V::bottom}}) {
    SCOPED_TRACE(c.name);
    const Box box = drawn(c.h, c.v, "EDDF", x, y);
    EXPECT_EQ(box.bottom - box.top + 1, height);
    EXPECT_EQ(c.v == V::top ? box.top : box.bottom, y);
    // The ink sits inside the advance box, short of it by the side bearings only.
    const int boxLeft = c.h == H::left ? x : x - width / 2;
    EXPECT_GE(box.left, boxLeft);
    EXPECT_LE(box.left, boxLeft + 2);
    EXPECT_LE(box.right, boxLeft + width);
    EXPECT_GE(box.right, boxLeft + width - 3);
    if (c.h == H::centre) {
      EXPECT_LE(std::abs(box.left + box.right - 2 * x), 2);
    }
  }
}

TEST_F(SurfaceText, DescendersHangBelowTheBaseline) {
  const Box plain = drawn(HorizontalJustify::left, VerticalJustify::bottom, "Dear", 10, 100);
  const Box hanging = drawn(HorizontalJustify::left, VerticalJustify::bottom, "Depar-", 10, 100);
  EXPECT_EQ(plain.bottom, 100);
  EXPECT_GT(hanging.bottom, 100);
  EXPECT_LE(hanging.bottom, 103);
  EXPECT_EQ(hanging.top, plain.top);
}

TEST_F(SurfaceText, SizeFourLabelsAreSmallAndTheHelpLinesFitBesideTheMap) {
  EXPECT_EQ(screen.surface.textHeight("EDDF"), 7);
  for (const char* line : {"you reach the Destination.", "ture airport into as many",
                           "The route starts at EDDF.", "range of the respective"}) {
    SCOPED_TRACE(line);
    EXPECT_LE(screen.surface.textWidth(line), 640 - (479 + 15));
    const Box box = drawn(HorizontalJustify::left, VerticalJustify::bottom, line, 479 + 15, 152);
    EXPECT_LE(box.right, 639);
  }
  // An ident label is a few pixels per character.
  EXPECT_GE(screen.surface.textWidth("ABC"), 15);
  EXPECT_LE(screen.surface.textWidth("ABC"), 24);
}

TEST_F(SurfaceText, OtherSizesScaleInProportion) {
  const int width4 = screen.surface.textWidth("Bytes free");
  for (const int size : {2, 8}) {
    SCOPED_TRACE(size);
    screen.surface.setTextStyle(size);
    EXPECT_NEAR(screen.surface.textWidth("Bytes free"), width4 * size / 4, 1);
    EXPECT_EQ(screen.surface.textHeight("H"), 6 * size / 4 + 1);
    const Box box = drawn(HorizontalJustify::left, VerticalJustify::top, "H", 100, 100);
    EXPECT_EQ(box.bottom - box.top + 1, 6 * size / 4 + 1);
  }
}

TEST_F(SurfaceText, DrawsInTheDrawingColourAndBytesWithoutGlyphAsBlanks) {
  screen.surface.setColor(4);
  drawn(HorizontalJustify::left, VerticalJustify::top,
        "A\x82"
        "B",
        10, 10);
  const PixelSet withByte = screen.lit();
  for (const auto& [x, y] : withByte) EXPECT_EQ(screen.machine.raster.at(x, y), 4);
  drawn(HorizontalJustify::left, VerticalJustify::top, "A B", 10, 10);
  EXPECT_EQ(screen.lit(), withByte);
  EXPECT_EQ(screen.surface.textWidth("A\x82"
                                     "B"),
            screen.surface.textWidth("A B"));
  drawn(HorizontalJustify::left, VerticalJustify::top, "\xb0\x01\x7f", 10, 10);
  EXPECT_TRUE(screen.lit().empty());
}

// Texts wholly inside the clip are written from the glyphs' row masks, others a clipped pixel at a
// time; both give the font's own pixels, and neither touches a pixel beside them.
TEST_F(SurfaceText, MaskedAndClippedTextsGiveTheFontsPixels) {
  std::string every;
  for (int c = 32; c < 256; ++c) every += static_cast<char>(c);
  struct Case {
    const char* name;
    int x, y;
  };
  const Case cases[] = {
      {"inside", 20, 200},
      {"at the bottom right corner", 639 - 6, 479 - 7},
      {"cut at the right edge", 600, 100},
      {"cut at the top", 300, -3},
  };
  for (int size = 1; size <= 10; ++size) {
    const StrokedFont font(size);
    screen.surface.setTextStyle(size);
    for (const Case& c : cases)
      for (std::size_t at = 0; at < every.size(); at += 12) {
        const std::string text = every.substr(at, 12);
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size) + " from " +
                     std::to_string(at));
        PixelSet expected;
        font.forEachPixel(text, c.x, c.y, [&](std::int64_t x, std::int64_t y) {
          if (x >= 0 && x < 640 && y >= 0 && y < 480)
            expected.insert({static_cast<int>(x), static_cast<int>(y)});
        });
        std::fill(screen.machine.raster.pixels.begin(), screen.machine.raster.pixels.end(),
                  std::uint8_t{0});
        screen.surface.setColor(9);
        screen.surface.setTextJustify(HorizontalJustify::left, VerticalJustify::top);
        screen.surface.outTextXY(c.x, c.y, text);
        ASSERT_EQ(screen.lit(), expected);
      }
  }
}

// A text's run counts the pixels of its box in its colour after drawing, those that were there
// already included, for boxes of every width.
TEST_F(SurfaceText, TextRunsCountTheInkOfTheirBox) {
  std::uint32_t seed = 7;
  for (auto& pixel : screen.machine.raster.pixels) {
    seed = seed * 1103515245u + 12345u;
    pixel = static_cast<std::uint8_t>((seed >> 16) % 16);
  }
  screen.surface.setColor(9);
  screen.surface.setTextJustify(HorizontalJustify::left, VerticalJustify::top);
  std::string text;
  for (int length = 1; length <= 12; ++length) {
    text += static_cast<char>('A' + length);
    const int x = 17 * length, y = 30 * length;
    screen.surface.outTextXY(x, y, text);
    const TextRun& run = screen.machine.raster.textRuns.back();
    int ink = 0;
    for (int py = run.top; py <= run.bottom; ++py)
      for (int px = run.left; px <= run.right; ++px) ink += screen.machine.raster.at(px, py) == 9;
    EXPECT_EQ(run.inkPixels, ink) << text;
  }
}

// A cleared box takes away the texts it covers half of or more, and keeps one it only clips at
// its edge (a label beside the scale bar's box), which still reads.
TEST_F(SurfaceText, AClearedBoxDropsTheTextsItWipesAndKeepsThoseItClips) {
  const struct {
    const char* name;
    bool kept;
  } cases[] = {
      {"the last column clipped", true},
      {"half of the last letter", true},
      {"all but the first letter", false},
      {"wholly wiped", false},
      {"not touched", true},
  };
  screen.surface.setColor(1);
  screen.surface.setTextJustify(HorizontalJustify::left, VerticalJustify::top);
  screen.surface.outTextXY(100, 50, "K1D");
  const TextRun run = screen.machine.raster.textRuns.back();
  const int width = run.right - run.left + 1;
  // Where each case's box starts; it runs to the screen's right edge, rows 0 to 100.
  const int lefts[] = {run.right, run.right - width / 6, run.left + width / 3, run.left - 5,
                       run.right + 1};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    screen.wipe();
    screen.machine.raster.textRuns.clear();
    screen.surface.outTextXY(100, 50, "K1D");
    screen.surface.setViewport(lefts[i], 0, 639, 100, true);
    screen.surface.clearViewport();
    screen.surface.setViewport(0, 0, 639, 479, true);
    EXPECT_EQ(screen.machine.raster.textRuns.size(), cases[i].kept ? 1u : 0u) << cases[i].name;
  }
  // All but its bottom row cleared, a line of its colour just under it: wiped all the same.
  screen.wipe();
  screen.machine.raster.textRuns.clear();
  screen.surface.outTextXY(100, 50, "K1D");
  screen.surface.line(90, run.bottom, 140, run.bottom);
  screen.surface.setViewport(90, 0, 639, run.bottom - 1, true);
  screen.surface.clearViewport();
  screen.surface.setViewport(0, 0, 639, 479, true);
  EXPECT_TRUE(screen.machine.raster.textRuns.empty()) << "the bottom row left";
}

TEST(SurfaceImage, SizeIsAHeaderAndFourPlanesOfWholeBytes) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::uint32_t size;
  };
  const Case cases[] = {
      {"one pixel", 5, 5, 5, 5, 4 + 4},
      {"eight wide", 0, 0, 7, 0, 4 + 4},
      {"nine wide", 0, 0, 8, 0, 4 + 4 * 2},
      {"cross-hair column", 100, 0, 100, 479, 4 + 4 * 480},
      {"cross-hair row", 0, 100, 479, 100, 4 + 4 * 60 * 1},
      {"corners reversed", 479, 100, 0, 100, 4 + 4 * 60 * 1},
      {"whole screen", 0, 0, 639, 479, 4 + 4 * 80 * 480},
  };
  Screen screen;
  for (const Case& c : cases)
    EXPECT_EQ(screen.surface.imageSize(c.x1, c.y1, c.x2, c.y2), c.size) << c.name;
}

TEST(SurfaceImage, SaveAndPutBackRoundTrip) {
  Screen screen;
  screen.surface.circle(50, 50, 20);
  screen.surface.setColor(4);
  screen.surface.line(20, 20, 90, 70);
  const PixelSet before = screen.lit();
  const Image image = screen.surface.getImage(20, 20, 90, 80);
  EXPECT_EQ(image.width, 71);
  EXPECT_EQ(image.height, 61);

  screen.surface.clearViewport();
  screen.surface.putImage(20, 20, image);
  EXPECT_EQ(screen.lit(), inside(before, {20, 20, 90, 80}));
  EXPECT_EQ(screen.machine.raster.at(20, 20), 4);

  // Put elsewhere it is a copy, and it replaces what lies there, background included.
  screen.surface.setColor(2);
  for (int y = 300; y <= 400; ++y) screen.surface.line(300, y, 400, y);
  screen.surface.putImage(300, 300, image);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      ASSERT_EQ(screen.machine.raster.at(300 + x, 300 + y), image.pixels[y * image.width + x]);
  EXPECT_EQ(screen.machine.raster.at(371, 300), 2);
}

TEST(SurfaceImage, ReadsAndWritesRelativeToTheViewportAndClipsThePut) {
  Screen screen;
  screen.surface.setBackgroundColor(2);
  screen.surface.clearViewport();
  screen.surface.setViewport(100, 100, 109, 109, true);
  const Image block{6, 6, std::vector<std::uint8_t>(36, 4)};
  screen.surface.putImage(7, -2, block);  // only columns 7-9, rows 0-3 lie inside
  PixelSet red;
  for (const auto& pixel : screen.lit())
    if (screen.machine.raster.at(pixel.first, pixel.second) == 4) red.insert(pixel);
  PixelSet expected;
  for (int y = 100; y <= 103; ++y)
    for (int x = 107; x <= 109; ++x) expected.insert({x, y});
  EXPECT_EQ(red, expected);

  const Image read = screen.surface.getImage(7, 0, 8, 0);
  EXPECT_EQ(read.pixels, (std::vector<std::uint8_t>{4, 4}));
}

// The keyboard cross-hair saves a column and a row, draws its two lines over them and later
// writes the images back: the map under it must come back pixel for pixel.
TEST(SurfaceImage, CrossHairColumnAndRowImagesRestoreTheMap) {
  struct Case {
    const char* name;
    int x, y;
  };
  const Case cases[] = {{"inside the map", 120, 200},
                        {"on the map edge", 479, 0},
                        {"mark beyond the screen", 642, 482}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    ModelSurface& s = screen.surface;
    s.setViewport(0, 0, 639, 479, true);
    s.setColor(1);
    s.rectangle(0, 0, 479, 479);
    s.circle(120, 200, 30);
    s.outTextXY(110, 195, "EDDF");
    const std::vector<std::uint8_t> map = screen.machine.raster.pixels;

    s.setViewport(0, 0, 479, 479, true);
    const Image column = s.getImage(c.x, 0, c.x, 479);
    ASSERT_EQ(column.width, 1);
    ASSERT_EQ(column.height, 480);
    s.setColor(6);
    s.line(c.x, 0, c.x, 479);
    const Image row = s.getImage(0, c.y, 479, c.y);
    ASSERT_EQ(row.width, 480);
    ASSERT_EQ(row.height, 1);
    s.line(0, c.y, 479, c.y);
    if (c.x <= 479) {
      EXPECT_EQ(screen.machine.raster.at(c.x, 300), 6);
    }

    s.putImage(0, c.y, row);
    s.putImage(c.x, 0, column);
    EXPECT_TRUE(screen.machine.raster.pixels == map);
  }
}

TEST(SurfaceRegistration, BuiltInDriversAndTheSmallFont) {
  Screen screen;
  for (const char* label : {"CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270"})
    EXPECT_GE(screen.surface.registerDriver(label), 0) << label;
  for (const char* label : {"VGA", "", "cga"}) {
    const int result = screen.surface.registerDriver(label);
    EXPECT_LT(result, 0) << label;
    EXPECT_EQ(screen.surface.errorText(result), "Graphics driver not built in");
  }
  EXPECT_GE(screen.surface.registerFont("Small"), 0);
  EXPECT_LT(screen.surface.registerFont("Gothic"), 0);
  EXPECT_EQ(screen.surface.errorText(screen.surface.registerFont("Gothic")), "Font not built in");
  EXPECT_EQ(screen.surface.errorText(0), "No error");
}

TEST(SurfaceRegistration, RefusedFontEndsTheProgramWithExitCodeOne) {
  testing::TempDir dir;
  {
    Screen screen;
    ModelSurface::FontRefusal refusal;
    const int result = screen.surface.registerFont("Small");
    EXPECT_LT(result, 0);
    EXPECT_EQ(screen.surface.errorText(result), "Font file not found");
  }
  {
    ModelSurface::FontRefusal refusal;
    testing::ScriptRun run(dir, "");
    EXPECT_EQ(run.run().exitCode, 1);
  }
  Screen screen;
  EXPECT_GE(screen.surface.registerFont("Small"), 0);
}

}  // namespace
}  // namespace wayplan
