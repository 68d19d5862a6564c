// Prints the time to build the screen marks of a map and to draw it, with 20 000 navaids in the
// area, over the model surface of the scripted back end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "maps/map_area.h"
#include "maps/map_drawing.h"
#include "platform/scripted/scripted_backend.h"
#include "random_chain.h"

using namespace wayplan;
using Timer = std::chrono::steady_clock;

namespace {

double millisecondsSince(Timer::time_point start) {
  return std::chrono::duration<double, std::milli>(Timer::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
    drawMap(platform, area, marks, values);
    drawMapFrame(platform.surface, values.mapSide);
    drawTimes.push_back(millisecondsSince(t));
    t = Timer::now();
    const CrossHair crossHair = showStartCursor(platform, values, marks);
    cursorTimes.push_back(millisecondsSince(t));
  }

  return {median(buildTimes), median(drawTimes), median(cursorTimes)};
}

}  // namespace

int main() {
  constexpr int rounds = 25;
  const Figures f = measure(20000, rounds);
  std::printf("map of 20 000 navaids, 640x480, median of %d rounds\n", rounds);
  std::printf("  buildScreenMarks        %8.3f ms\n", f.build);
  std::printf("  drawMap + frame         %8.3f ms\n", f.draw);
  std::printf("  showStartCursor         %8.3f ms\n", f.cursor);
  std::printf("  marks + map together    %8.3f ms   (goal: well under 10 ms)\n", f.build + f.draw);
  // Time per mark stays flat when the mark count grows: nothing is quadratic.
  std::printf("growth, marks + map per 1000 navaids:\n");
  for (int navaids : {5000, 20000, 80000}) {
    const Figures g = measure(navaids, 9);
    std::printf("  %6d navaids          %8.3f ms   %6.3f ms per 1000\n", navaids, g.build + g.draw,
                (g.build + g.draw) * 1000.0 / navaids);
  }
  return 0;
}
