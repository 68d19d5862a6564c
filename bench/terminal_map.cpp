// Bytes and time that reach the terminal for maps of 300 navaids: the first map on a clean
// screen, a redraw with another map (clear, marks, labels, frame, help panel, cross-hair: the
// next sheet), and one step of the keyboard cross-hair to the next mark column, in each way the
// terminal back end shows the surface, at two sizes. The output goes to /dev/null; a frame is
// forced after each, as a key wait would.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "maps/help_panels.h"
#include "maps/map_area.h"
#include "maps/map_drawing.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/terminal_backend.h"
#include "random_chain.h"

using namespace wayplan;
using Timer = std::chrono::steady_clock;

namespace {

constexpr int navaids = 300;
constexpr int redraws = 10;
constexpr int steps = 60;

void measure(const char* name, GraphicsChoice graphics, int columns, int rows) {
  const int devNull = open("/dev/null", O_WRONLY);
  TerminalOptions options;
  options.inputFd = -1;
  options.outputFd = devNull;
  options.columns = columns;
  options.rows = rows;
  options.graphics = graphics;
  options.mouse = MouseChoice::off;
  {
    TerminalBackend backend(options);
    PosixFiles files;
    FixedClock clock(DateTime{});
    SpoolerPrinter printer;
    Session session(backend, files, clock, printer, 64u << 20);
    Platform& platform = session.platform();
    Machine& machine = session.machine();
    Surface& surface = platform.surface;
    const WaypointList chains[2] = {bench::randomChain(platform.store, navaids, 8),
                                    bench::randomChain(platform.store, navaids, 9)};
    ProgramValues values;
    surface.enterGraphics();
    values.mapSide = static_cast<std::int16_t>(surface.maxY());
    const AreaBounds area = computeMapArea(platform, chains[0]);
    const auto frame = [&] { backend.pause(machine, 0); };

    ScreenMarkList marks = buildScreenMarks(platform, chains[0], area, values);
    double firstBytes = 0, redrawBytes = 0, redrawMs = 0;
    for (int round = 0; round <= redraws; ++round) {
      const std::uint64_t before = backend.bytesWritten();
      const auto t = Timer::now();
      surface.setViewport(0, 0, surface.maxX(), surface.maxY(), true);
      surface.clearViewport();
      marks = buildScreenMarks(platform, chains[round % 2], area, values);
      const MapEnds ends = drawMap(platform, area, marks, values);
      drawMapFrame(surface, values.mapSide);
      showPickHelp(surface, values.mapSide, false, ends.start);
      showStartCursor(platform, values, ends.start, marks);
      frame();
      if (round == 0) {  // on a clean screen
        firstBytes = static_cast<double>(backend.bytesWritten() - before);
        continue;
      }
      redrawMs += std::chrono::duration<double, std::milli>(Timer::now() - t).count();
      redrawBytes += static_cast<double>(backend.bytesWritten() - before);
    }

    // The cross-hair steps right from mark column to mark column, as the picking does.
    std::set<int> columnsOfMarks;
    for (const ScreenMark& m : marks)
      if (m.x >= 0 && m.x <= values.mapSide) columnsOfMarks.insert(m.x);
    const int s = values.mapSide;
    surface.setViewport(0, 0, s, s, true);
    int cx = *columnsOfMarks.begin();
    Image column = surface.getImage(cx, 0, cx, s);
    surface.setColor(6);
    surface.line(cx, 0, cx, s);
    frame();
    double stepBytes = 0, stepMs = 0;
    int taken = 0;
    for (auto next = std::next(columnsOfMarks.begin());
         next != columnsOfMarks.end() && taken < steps; ++next, ++taken) {
      const std::uint64_t before = backend.bytesWritten();
      const auto t = Timer::now();
      surface.putImage(cx, 0, column);
      cx = *next;
      column = surface.getImage(cx, 0, cx, s);
      surface.setColor(6);
      surface.line(cx, 0, cx, s);
      frame();
      stepMs += std::chrono::duration<double, std::milli>(Timer::now() - t).count();
      stepBytes += static_cast<double>(backend.bytesWritten() - before);
    }
    std::printf(
        "%-21s %3dx%-3d first map %7.0f B | next map %7.0f B %6.2f ms | cross-hair step "
        "%7.0f B %5.2f ms\n",
        name, columns, rows, firstBytes, redrawBytes / redraws, redrawMs / redraws,
        stepBytes / std::max(taken, 1), stepMs / std::max(taken, 1));
  }
  close(devNull);
}

}  // namespace

int main() {
  std::printf("map of %d navaids through the terminal back end into /dev/null\n", navaids);
  for (const auto& size : {std::pair{80, 25}, std::pair{160, 50}}) {
#ifdef WAYPLAN_HAVE_CHAFA
    measure("text (chafa symbols)", GraphicsChoice::text, size.first, size.second);
    measure("sixel (10x20 cells)", GraphicsChoice::sixel, size.first, size.second);
#else
    measure("text (half blocks)", GraphicsChoice::text, size.first, size.second);
#endif
    measure("kitty", GraphicsChoice::kitty, size.first, size.second);
  }
  return 0;
}
