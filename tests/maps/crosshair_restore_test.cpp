#include <gtest/gtest.h>

#include "maps/map_drawing.h"
#include "maps/picking.h"
#include "support/harness.h"

namespace wayplan {
namespace {

using testing::ScriptRun;
using testing::TempDir;

// However the cross-hair wandered, taking it down leaves the map as it was: no stray dots where
// its two lines crossed.
TEST(CrossHair, TakenDownLeavesTheMapAsItWas) {
  const char* walks[] = {
      "key <Right>\nkey <Down>\nkey <Right>\nkey <Up>\nkey <Left>\nkey <Down>\nkey #\n",
      "key <Down>\nkey <Down>\nkey <Right>\nkey <Right>\nkey <Up>\nkey #\n",
      "key <Left>\nkey <Up>\nkey <Left>\nkey <Up>\nkey <Right>\nkey <Right>\nkey #\n",
  };
  for (const char* walk : walks) {
    SCOPED_TRACE(walk);
    TempDir dir;
    ScriptRun run(dir, walk);
    Platform& platform = run.platform();
    Surface& surface = platform.surface;
    surface.enterGraphics();
    const int side = surface.maxY();
    for (int y = 0; y <= side; y += 3) {
      surface.setColor(1 + y % 5);
      surface.line(0, y, side, y);
    }
    ScreenMarkList marks = makeRecordList<ScreenMark>(platform.store);
    const ScreenMark placed[] = {{"S    ", 120, 200, 10},
                                 {"A    ", 240, 90, 10},
                                 {"B    ", 330, 310, 10},
                                 {"C    ", 60, 400, 10}};
    for (const ScreenMark& mark : placed) marks.push_back(mark);
    ProgramValues values;
    values.mapSide = static_cast<std::int16_t>(side);
    const Ident startIdent = "S    ";
    surface.setViewport(0, 0, surface.maxX(), side, true);
    const std::vector<std::uint8_t> before = run.machine().raster.pixels;
    CrossHair crossHair = showStartCursor(platform, values, startIdent, marks);
    pickWaypoints(platform, values, startIdent, marks, crossHair);
    const Raster& after = run.machine().raster;
    for (int y = 0; y <= side; ++y)
      for (int x = 0; x <= side; ++x)
        ASSERT_EQ(after.at(x, y), before[y * after.width + x]) << "pixel " << x << "," << y;
  }
}

}  // namespace
}  // namespace wayplan
