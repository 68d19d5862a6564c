#include "maps/picking.h"

#include <cstdlib>
#include <iterator>
#include <optional>

#include "flow/mouse_gateway.h"
#include "flow/text_screens.h"
#include "maps/crosshair_index.h"

namespace wayplan {

namespace {

void appendWaypoint(Platform& platform, WaypointList& list, const Waypoint& waypoint) {
  if (!appendRecord(list, waypoint)) stopFromGraphics(platform, memoryMessageNodes);
}

constexpr int colourCrossHair = 6;
constexpr int colourRoute = 14;
constexpr int colourCircle = 15;
constexpr int colourBackground = 7;

struct PickState {
  Platform& platform;
  WaypointList picked;
  Ident lastPickedIdent;
  bool rangeToggle = false;

  void append(const Ident& ident) {
    Waypoint record;
    record.ident = ident;
    if (!appendRecord(picked, record)) stopFromGraphics(platform, memoryMessageNodes);
  }
  // A pick of the ident picked last is refused; the start point does not count as one.
  void pick(const Ident& ident) {
    if (ident == lastPickedIdent) return;
    append(ident);
    lastPickedIdent = ident;
  }
  void drawRangeCircle(const ScreenMark& mark) {
    platform.surface.setColor(rangeToggle ? colourBackground : colourCircle);
    platform.surface.circle(mark.x, mark.y, mark.radius);
  }
};

bool within(const ScreenMark& mark, int x, int y, int distance) {
  return std::abs(mark.x - x) <= distance && std::abs(mark.y - y) <= distance;
}

void mouseLoop(PickState& state, const ScreenMarkList& marks) {
  Surface& surface = state.platform.surface;
  Mouse& mouse = state.platform.mouse;
  const MouseReading start = readMouse(mouse);
  int px = start.x;
  int py = start.y;
  for (const ScreenMark& mark : marks)
    if (within(mark, px, py, 6)) state.append(mark.ident);

  for (;;) {
    const MouseReading reading = readMouse(mouse);
    const int mx = reading.x;
    const int my = reading.y;
    if (reading.buttons == 3) return;
    if (reading.buttons == 1) {
      for (const ScreenMark& mark : marks)
        if (within(mark, mx, my, 3)) state.pick(mark.ident);
      hideMousePointer(mouse);
      surface.setColor(colourRoute);
      surface.line(px, py, mx, my);
      surface.setColor(colourCircle);
      showMousePointer(mouse);
      px = mx;
      py = my;
    } else if (reading.buttons == 2) {
      for (const ScreenMark& mark : marks) {
        if (!within(mark, mx, my, 3)) continue;
        state.drawRangeCircle(mark);
        // Only a button found released right after its circle flips the colour, so a held
        // button keeps redrawing the same circle.
        if (rightButtonPressState(mouse) == 0) state.rangeToggle = !state.rangeToggle;
        surface.setColor(colourBackground);
      }
    }
  }
}

// The two saved strips always hold the map as it is without the cross-hair: where a moved line
// crosses the other one, the crossing pixel is taken from the other strip, and the other line is
// mended where the moved one left it. So taking the cross-hair down leaves no stray dots.
struct CrossHairCursor {
  Surface& surface;
  CrossHair& crossHair;
  int side;
  std::int16_t cx;
  std::int16_t cy;

  static std::uint8_t* pixelAt(Image& image, int index) {
    const auto at = static_cast<std::size_t>(index);
    return index >= 0 && at < image.pixels.size() ? &image.pixels[at] : nullptr;
  }

  void moveColumn(std::int16_t x) {
    surface.putImage(cx, 0, crossHair.columnImage);
    surface.putPixel(cx, cy, colourCrossHair);
    cx = x;
    crossHair.columnImage = surface.getImage(cx, 0, cx, side);
    if (auto* under = pixelAt(crossHair.columnImage, cy))
      if (const auto* clean = pixelAt(crossHair.rowImage, cx)) *under = *clean;
    surface.setColor(colourCrossHair);
    surface.line(cx, 0, cx, side);
  }
  void moveRow(std::int16_t y) {
    surface.putImage(0, cy, crossHair.rowImage);
    surface.putPixel(cx, cy, colourCrossHair);
    cy = y;
    crossHair.rowImage = surface.getImage(0, cy, side, cy);
    if (auto* under = pixelAt(crossHair.rowImage, cx))
      if (const auto* clean = pixelAt(crossHair.columnImage, cy)) *under = *clean;
    surface.setColor(colourCrossHair);
    surface.line(0, cy, side, cy);
  }
  void takeDown() {
    surface.putImage(cx, 0, crossHair.columnImage);
    surface.putImage(0, cy, crossHair.rowImage);
  }
};

const ScreenMark* lastMarkOf(const ScreenMarkList& marks, const Ident& ident) {
  const ScreenMark* found = nullptr;
  for (const ScreenMark& mark : marks)
    if (mark.ident == ident) found = &mark;
  return found;
}

void keyboardLoop(PickState& state, const ScreenMarkList& marks, const ProgramValues& values,
                  CrossHair& crossHair) {
  Surface& surface = state.platform.surface;
  Console& console = state.platform.console;
  const int side = values.mapSide;
  const ScreenMark* start = lastMarkOf(marks, values.startIdent);
  if (start == nullptr && !marks.empty()) start = &marks.front();
  CrossHairCursor cursor{surface, crossHair, side, start ? start->x : std::int16_t{0},
                         start ? start->y : std::int16_t{0}};
  int px = cursor.cx;
  int py = cursor.cy;
  for (const ScreenMark& mark : marks)
    if (mark.x == cursor.cx && mark.y == cursor.cy) state.append(mark.ident);

  const CrossHairIndex index(marks);
  // No current ident until the first cursor step: the start point is already picked.
  std::optional<Ident> currentIdent;
  for (;;) {
    const int key = console.readKey();
    if (key == 0) {
      const int scanCode = console.readKey();
      std::optional<MarkLine> line;
      if (scanCode == scan::right && cursor.cx < side) {
        line = index.step(MarkAxis::column, cursor.cx, +1);
        if (line) cursor.moveColumn(line->position);
      } else if (scanCode == scan::left && cursor.cx > 0) {
        line = index.step(MarkAxis::column, cursor.cx, -1);
        if (line) cursor.moveColumn(line->position);
      } else if (scanCode == scan::down && cursor.cy < side) {
        line = index.step(MarkAxis::row, cursor.cy, +1);
        if (line) cursor.moveRow(line->position);
      } else if (scanCode == scan::up && cursor.cy > 0) {
        line = index.step(MarkAxis::row, cursor.cy, -1);
        if (line) cursor.moveRow(line->position);
      }
      if (line) currentIdent = line->ident;
    } else if (key == keyEnter) {
      surface.setColor(colourRoute);
      surface.line(px, py, cursor.cx, cursor.cy);
      surface.setColor(colourCircle);
      px = cursor.cx;
      py = cursor.cy;
      if (currentIdent) state.pick(*currentIdent);
    } else if (key == ' ') {
      for (const ScreenMark& mark : marks) {
        if (!within(mark, cursor.cx, cursor.cy, 2)) continue;
        state.drawRangeCircle(mark);
        console.delay(100);
        state.rangeToggle = !state.rangeToggle;
        surface.setColor(colourBackground);
      }
    } else if (key == '#') {
      cursor.takeDown();
      return;
    }
  }
}

}  // namespace

WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair) {
  Surface& surface = platform.surface;
  const int side = values.mapSide;
  surface.setViewport(0, 0, side, side, true);
  PickState state{platform, makeRecordList<Waypoint>(platform.store), {}, false};
  if (values.mousePresent)
    mouseLoop(state, marks);
  else
    keyboardLoop(state, marks, values, crossHair);
  surface.setViewport(0, 0, surface.maxX(), side, true);
  return std::move(state.picked);
}

void appendPicked(Platform& platform, std::uint8_t mapNumber, const Ident& startIdent,
                  const WaypointList& picked, WaypointList& designedRoute) {
  if (mapNumber == 1) designedRoute.clear();
  auto from = picked.begin();
  if (from == picked.end()) return;
  // The junction is listed once when the map before was ended on it; a map left short of its
  // end point keeps every pick, so nothing is overwritten.
  if (!designedRoute.empty() && designedRoute.back().ident == startIdent &&
      from->ident == startIdent)
    designedRoute.back() = *from++;
  for (; from != picked.end(); ++from) appendWaypoint(platform, designedRoute, *from);
}

void completeRoute(Platform& platform, const Ident& departure, const Ident& destination,
                   WaypointList& designedRoute) {
  Waypoint point;
  if (designedRoute.empty() || designedRoute.front().ident != departure) {
    point.ident = departure;
    try {
      designedRoute.push_front(point);
    } catch (const StoreExhausted&) {
      stopFromGraphics(platform, memoryMessageNodes);
    }
  }
  if (designedRoute.back().ident != destination) {
    point.ident = destination;
    appendWaypoint(platform, designedRoute, point);
  }
}

}  // namespace wayplan
