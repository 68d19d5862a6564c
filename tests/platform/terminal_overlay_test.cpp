#include <gtest/gtest.h>

#include "platform/model/cp437.h"
#include "platform/model/model_surface.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/text_overlay.h"

namespace wayplan {
namespace {

// A surface in graphics mode over its own machine, and the text frame the overlay writes into.
class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { surface.enterGraphics(); }

  CellGrid overlay(int columns = 80, int rows = 25) {
    CellGrid grid(columns, rows);
    overlayTextRuns(machine.raster, fitSurface(640, 480, columns, rows, 1, 2), grid);
    return grid;
  }
  static std::string row(const CellGrid& grid, int y) {
    std::string text;
    for (int x = 0; x < grid.width; ++x) appendUtf8(text, grid.at(x, y).ch);
    return text;
  }
  static int rowOf(const CellGrid& grid, std::string_view text) {
    for (int y = 0; y < grid.height; ++y)
      if (row(grid, y).find(text) != std::string::npos) return y;
    return -1;
  }
  void write(int x, int y, std::string_view text, int color = 15) {
    surface.setColor(color);
    surface.outTextXY(x, y, text);
  }

  ScriptedBackend backend{parseScript("")};
  Machine machine;
  ModelSurface surface{machine, backend};
};

TEST_F(OverlayTest, TheSurfaceKeepsWhereItsTextsLanded) {
  surface.setViewport(100, 50, 300, 200, true);
  surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  write(40, 10, "ADM", 4);
  ASSERT_EQ(machine.raster.textRuns.size(), 1u);
  const TextRun& run = machine.raster.textRuns[0];
  const int width = surface.textWidth("ADM");
  EXPECT_EQ(run.text, "ADM");
  EXPECT_EQ(run.color, 4);
  EXPECT_EQ(run.left, 140 - width / 2) << "screen pixels, justified";
  EXPECT_EQ(run.top, 60);
  EXPECT_EQ(run.right - run.left + 1, width);
  EXPECT_GT(run.inkPixels, 0);

  write(40, 10, "ADM", 4);
  EXPECT_EQ(machine.raster.textRuns.size(), 1u) << "the same text drawn again is kept once";
  write(-500, 10, "OUT");
  EXPECT_EQ(machine.raster.textRuns.size(), 1u) << "a text wholly clipped away leaves nothing";
  write(40, 120, "ILS");
  surface.setViewport(0, 0, 639, 479, true);
  surface.setViewport(100, 160, 300, 200, true);
  surface.clearViewport();
  ASSERT_EQ(machine.raster.textRuns.size(), 1u) << "a cleared viewport takes its texts along";
  EXPECT_EQ(machine.raster.textRuns[0].text, "ADM");
  surface.enterGraphics();
  EXPECT_TRUE(machine.raster.textRuns.empty());
}

TEST_F(OverlayTest, ATextDrawnOverIsNoLongerShownButACrossingLineLeavesIt) {
  write(200, 100, "XALD", 14);
  const Image under = surface.getImage(0, 0, 639, 479);
  surface.setColor(6);
  surface.line(0, 103, 639, 103);  // the cross-hair passes over it
  EXPECT_TRUE(textRunShown(machine.raster, machine.raster.textRuns.front()));
  Image blank = under;
  std::fill(blank.pixels.begin(), blank.pixels.end(), 0);
  surface.putImage(0, 0, blank);
  EXPECT_FALSE(textRunShown(machine.raster, machine.raster.textRuns.front()));
  EXPECT_EQ(rowOf(overlay(), "XALD"), -1);
}

TEST_F(OverlayTest, LabelsShowAsTextInTheirColourWhereTheyWereDrawn) {
  const struct {
    const char* name;
    int columns, rows;
  } sizes[] = {{"80x25", 80, 25}, {"120x40", 120, 40}, {"200x60", 200, 60}};
  surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  write(320, 240, "BBB", 4);
  write(60, 30, "AAA", 4);
  for (const auto& s : sizes) {
    const CellGrid grid = overlay(s.columns, s.rows);
    const SurfaceLayout layout = fitSurface(640, 480, s.columns, s.rows, 1, 2);
    const int y = rowOf(grid, "BBB");
    ASSERT_GE(y, 0) << s.name;
    const int x = static_cast<int>(row(grid, y).find("BBB"));
    EXPECT_NEAR(x + 1.5, 320.0 * layout.unitsWide / 640, 1.0) << s.name;
    EXPECT_NEAR(y + 0.5, 240.0 * layout.unitsHigh / 480 / 2, 1.0) << s.name;
    EXPECT_EQ(grid.at(x, y), (TermCell{U'B', 4, 0})) << s.name;
    EXPECT_GE(rowOf(grid, "AAA"), 0) << s.name;
  }
}

TEST_F(OverlayTest, TextsSideBySideOrLineByLineStayApart) {
  // The split dialogue: a prompt, then each typed character on its own, 6 pixels apart, and
  // lines 16 pixels apart where a cell is 19 pixels high.
  write(494, 192, "Split Map (Y/N)? ", 6);
  write(494 + 108, 192, "Y", 6);
  write(494, 208, "At Node: ", 6);
  for (int i = 1; i <= 3; ++i) write(494 + 6 * (i + 9), 208, std::string(1, "KLM"[i - 1]), 6);
  const CellGrid grid = overlay();
  const int question = rowOf(grid, "Split Map (Y/N)?");
  const int node = rowOf(grid, "At Node:");
  ASSERT_GE(question, 0);
  ASSERT_GE(node, 0);
  EXPECT_GT(node, question);
  const std::string line = row(grid, node);
  const auto at = line.find("At Node:");
  EXPECT_NE(line.find("KLM", at), std::string::npos) << line;
  EXPECT_NE(row(grid, question).find("(Y/N)?Y"), std::string::npos) << row(grid, question);
}

TEST_F(OverlayTest, TextOnItsOwnColourGetsAContrastingBackground) {
  surface.setColor(15);
  for (int y = 0; y < 480; ++y) surface.line(0, y, 639, y);
  write(300, 200, "HELP", 15);
  const CellGrid grid = overlay();
  const int y = rowOf(grid, "HELP");
  ASSERT_GE(y, 0);
  const int x = static_cast<int>(row(grid, y).find("HELP"));
  EXPECT_EQ(grid.at(x, y).fg, 15);
  EXPECT_NE(grid.at(x, y).bg, 15);
}

}  // namespace
}  // namespace wayplan
