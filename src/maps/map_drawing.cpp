#include "maps/map_drawing.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "maps/crosshair_cursor.h"
#include "platform/colours.h"
#include "screens/mouse_gateway.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

constexpr int mapCharSize = 4;

// The repeat rule: a start ident met again later marks the first mark as a repeat, an end
// ident met earlier marks the second. It never takes away the last mark that carries the start
// ident, so the map always has its start mark and the list is never emptied.
void dropRepeatedEnds(ScreenMarkList& marks, const MapEnds& ends) {
  const Ident& startIdent = ends.start;
  const Ident& endIdent = ends.end;
  if (marks.size() < 2) return;
  bool startRepeat = false;
  bool endRepeat = false;
  bool startBeyondSecond = false;
  std::size_t position = 0;
  const std::size_t lastPosition = marks.size() - 1;
  for (const ScreenMark& m : marks) {
    if (position > 0 && m.ident == startIdent) startRepeat = true;
    if (position > 1 && m.ident == startIdent) startBeyondSecond = true;
    if (position < lastPosition && m.ident == endIdent) endRepeat = true;
    ++position;
  }
  if (startRepeat && endRepeat) {
    marks.pop_front();
    if (startBeyondSecond) marks.pop_front();
  } else if (startRepeat) {
    marks.pop_front();
  } else if (endRepeat) {
    marks.erase(std::next(marks.begin()));
  }
}

std::string firstChars(const std::string& digits, std::size_t count) {
  return digits.substr(0, count);
}

}  // namespace

MapEnds drawMap(Platform& platform, const AreaBounds& area, ScreenMarkList& marks,
                const ProgramValues& values) {
  Surface& surface = platform.surface;
  const int s = values.mapSide;
  const int maxX = surface.maxX();

  surface.setBackgroundColor(colour::lightGrey);
  MapEnds ends;
  if (!marks.empty()) ends = {marks.front().ident, marks.back().ident};
  dropRepeatedEnds(marks, ends);

  {
    const ViewportScope map(surface, 0, 0, s, s);  // marks and labels stay inside the map
    surface.setTextStyle(mapCharSize);
    surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
    for (const ScreenMark& m : marks) {
      surface.putPixel(m.x, m.y, colour::blue);
      surface.putPixel(m.x, m.y + 1, colour::blue);
      surface.putPixel(m.x + 1, m.y, colour::blue);
      surface.putPixel(m.x + 1, m.y + 1, colour::blue);
      const bool endPoint = m.ident == ends.start || m.ident == ends.end;
      surface.setColor(endPoint ? colour::red : colour::blue);
      if (labelFitsMap(m, s)) surface.outTextXY(m.x + 8, m.y + 2, m.ident.view());
    }
    if (!marks.empty()) {
      surface.setColor(colour::red);
      surface.outTextXY(marks.front().x + 8, marks.front().y + 2, marks.front().ident.view());
    }
  }
  surface.setColor(colour::blue);

  // The map screen, the map and the panel beside it, as the phases after the drawing use it.
  surface.setViewport(0, 0, maxX, s, true);
  surface.line(s - 120, s - 10, s - 20, s - 10);
  surface.line(s - 120, s - 12, s - 120, s - 8);
  surface.line(s - 20, s - 12, s - 20, s - 8);

  const std::int64_t eastSpan = static_cast<std::int64_t>(area.maxEast) - area.minEast;
  const std::int64_t nm =
      roundHalfEven(static_cast<double>(100 * eastSpan) / static_cast<double>(std::max(s, 1)) /
                    values.mapGridUnitsPerNm);
  const std::string nmText = firstChars(std::to_string(nm), 4);

  surface.setTextJustify(HorizontalJustify::left, VerticalJustify::top);
  // Shown whole: the first six digits of a store beyond 999 999 bytes would be a false figure.
  const std::string freeText = std::to_string(platform.store.freeBytes());
  surface.outTextXY(s + 15, s - 110, freeText + " Bytes free");

  {
    const ViewportScope scaleBox(surface, s - 115, s - 22, s - 15, s - 12);
    surface.clearViewport();
    surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::bottom);
    surface.outTextXY(45, 8, nmText + " nm");
  }
  surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  return ends;
}

void drawMapFrame(Surface& surface, int mapSide) {
  surface.rectangle(0, 0, mapSide, mapSide);
}

CrossHair showStartCursor(Platform& platform, const ProgramValues& values, const Ident& startIdent,
                          const ScreenMarkList& marks) {
  CrossHair crossHair;
  const ScreenMark* start = nullptr;
  for (const ScreenMark& m : marks)
    if (m.ident == startIdent) {
      start = &m;
      break;
    }
  if (start == nullptr) return crossHair;

  if (values.mousePresent) {
    showMousePointer(platform.mouse);
    moveMousePointer(platform.mouse, start->x, start->y);
    return crossHair;
  }
  picking::CrossHairCursor{platform.surface, crossHair, values.mapSide, start->x, start->y}.putUp();
  return crossHair;
}

}  // namespace wayplan
