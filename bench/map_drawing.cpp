// Prints the time to build the screen marks of a map and to draw it, with 1 000, 20 000 and
// 100 000 navaids in the area, over the model surface of the scripted back end. The time per
// mark stays flat as the count grows: nothing is quadratic.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "maps/map_area.h"
#include "maps/map_drawing.h"
#include "median.h"
#include "platform/scripted/scripted_backend.h"
#include "random_chain.h"

using namespace wayplan;
using bench::median;
using Timer = std::chrono::steady_clock;

namespace {

double millisecondsSince(Timer::time_point start) {
  return std::chrono::duration<double, std::milli>(Timer::now() - start).count();
}

struct Figures {
  double build, draw, cursor;
};

Figures measure(int navaids, int rounds) {
  ScriptedBackend backend(parseScript("screen 640x480\n"));
  PosixFiles files;
  FixedClock clock(backend.script().clock);
  SpoolerPrinter printer;
  // Room for the chain and the marks of every round; the program's own budget holds far fewer.
  Session session(backend, files, clock, printer, 64u << 20);
  Platform& platform = session.platform();

  WaypointList chain = bench::randomChain(platform.store, navaids, 4, true);

  ProgramValues values;
  platform.surface.enterGraphics();
  values.mapSide = static_cast<std::int16_t>(platform.surface.maxY());
  const AreaBounds area = computeMapArea(platform, chain);

  std::vector<double> buildTimes, drawTimes, cursorTimes;
  for (int round = 0; round < rounds; ++round) {
    platform.surface.setViewport(0, 0, platform.surface.maxX(), platform.surface.maxY(), true);
    platform.surface.clearViewport();
    auto t = Timer::now();
    ScreenMarkList marks = buildScreenMarks(platform, chain, area, values);
    buildTimes.push_back(millisecondsSince(t));
    t = Timer::now();
    const MapEnds ends = drawMap(platform, area, marks, values);
    drawMapFrame(platform.surface, values.mapSide);
    drawTimes.push_back(millisecondsSince(t));
    t = Timer::now();
    const CrossHair crossHair = showStartCursor(platform, values, ends.start, marks);
    cursorTimes.push_back(millisecondsSince(t));
  }

  return {median(buildTimes), median(drawTimes), median(cursorTimes)};
}

}  // namespace

int main() {
  constexpr int rounds = 25;
  std::printf(
      "maps on 640x480, median of %d rounds (goals: marks + map under 10 ms for 20 000\n"
      "navaids, under 50 ms for 100 000)\n",
      rounds);
  std::printf("  navaids  buildScreenMarks  drawMap+frame  showStartCursor  marks+map  per 1000\n");
  for (int navaids : {1000, 20000, 100000}) {
    const Figures f = measure(navaids, rounds);
    std::printf("  %7d  %13.3f ms  %10.3f ms  %12.3f ms  %6.3f ms  %6.3f ms\n", navaids, f.build,
                f.draw, f.cursor, f.build + f.draw, (f.build + f.draw) * 1000.0 / navaids);
  }
  return 0;
}
