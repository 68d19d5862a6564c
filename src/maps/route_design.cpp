#include "maps/route_design.h"

#include "maps/help_panels.h"
#include "maps/map_area.h"
#include "maps/map_drawing.h"
#include "maps/overlay_marks.h"
#include "maps/picking.h"
#include "maps/splitting.h"
#include "screens/mouse_gateway.h"

namespace wayplan {

namespace {

void clearGraphicsScreen(Surface& surface) {
  surface.setViewport(0, 0, surface.maxX(), surface.maxY(), true);
  surface.clearViewport();
}

// The map of one chain, drawn with its frame; the old marks are released first so that their
// memory serves the new ones.
void showMap(Platform& platform, ProgramValues& values, const WaypointList& chain,
             const AreaBounds& area, ScreenMarkList& marks) {
  marks.clear();
  marks = buildScreenMarks(platform, chain, area, values);
  drawMap(platform, area, marks, values);
  drawMapFrame(platform.surface, values.mapSide);
}

}  // namespace

AreaBounds computeFlightArea(Platform& platform, const WaypointList& navaidList) {
  return computeMapArea(platform, navaidList);
}

WaypointList designRoute(Platform& platform, ProgramValues& values, WaypointList& navaidList) {
  Surface& surface = platform.surface;
  // A split of the first sheet moves its node to the end of navaidList: the route's ends are
  // taken before.
  const Ident departure = navaidList.empty() ? Ident() : navaidList.front().ident;
  const Ident destination = navaidList.empty() ? Ident() : navaidList.back().ident;
  MapSheetList sheets = createSheetList(navaidList);
  ScreenMarkList marks = makeRecordList<ScreenMark>(platform.store);
  CrossHair crossHair;

  for (;;) {
    const WaypointList& chain = lastSheetStart(sheets);
    const AreaBounds area = computeMapArea(platform, chain);
    surface.enterGraphics();
    values.mapSide = static_cast<std::int16_t>(surface.maxY());
    showMap(platform, values, chain, area, marks);
    showSplitHelp(surface, values.mapSide, values.startIdent);
    // The presentations see the marks of the split map too (a label under the pointer).
    platform.overlay.showMarks(overlayMarks(marks, surface, values.mapSide));
    crossHair = showStartCursor(platform, values, marks);
    Ident nodeId = values.endIdent;
    const bool split = askSplit(platform, marks, chain, values, nodeId);
    platform.overlay.showMarks({});
    values.endIdent = nodeId;
    if (!split) break;
    splitSheet(platform, nodeId, sheets);
    surface.leaveGraphics();
  }

  if (values.mousePresent) hideMousePointer(platform.mouse);
  values.mapNumber = 1;
  values.endFlag = false;
  WaypointList designedRoute = makeRecordList<Waypoint>(platform.store);
  PickContext pickContext;
  pickContext.mapCount = static_cast<int>(sheets.chains.size());
  pickContext.designedRoute = &designedRoute;
  pickContext.navaids = &navaidList;
  // Buttons pressed while the split question had the keys are not yet seen; they must not act
  // on the first map.
  pickContext.buttonsHeld = values.mousePresent;
  for (;;) {
    clearGraphicsScreen(surface);
    if (values.mousePresent) {
      hideMousePointer(platform.mouse);
      clearGraphicsScreen(surface);
      showMousePointer(platform.mouse);
    }
    const WaypointList* chain = selectSheet(values.mapNumber, sheets, values.endFlag);
    if (values.endFlag || chain == nullptr) break;
    showMap(platform, values, *chain, computeMapArea(platform, *chain), marks);
    showPickHelp(surface, values.mapSide, values.mousePresent, values.startIdent);
    pickContext.mapImage = surface.getImage(0, 0, surface.maxX(), values.mapSide);
    crossHair = showStartCursor(platform, values, marks);
    const WaypointList picked = pickWaypoints(platform, values, marks, crossHair, pickContext);
    appendPicked(platform, values.mapNumber, values.startIdent, picked, designedRoute);
    ++values.mapNumber;
  }

  completeRoute(platform, departure, destination, designedRoute);
  surface.leaveGraphics();
  return designedRoute;
}

}  // namespace wayplan
