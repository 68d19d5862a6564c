#include "maps/picking.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "maps/id_entry.h"
#include "maps/map_drawing.h"
#include "maps/map_picking.h"
#include "maps/overlay_marks.h"
#include "maps/route_strip.h"
#include "screens/mouse_gateway.h"
#include "screens/text_screens.h"

namespace wayplan {

namespace {

void appendWaypoint(Platform& platform, WaypointList& list, const Waypoint& waypoint) {
  if (!appendRecord(list, waypoint)) stopFromGraphics(platform, memoryMessageNodes);
}

constexpr int colourRoute = colour::yellow;

bool within(const ScreenMark& mark, int x, int y, int distance) {
  return std::abs(mark.x - x) <= distance && std::abs(mark.y - y) <= distance;
}

const ScreenMark* lastMarkOf(const ScreenMarkList& marks, const Ident& ident) {
  const ScreenMark* found = nullptr;
  for (const ScreenMark& mark : marks)
    if (mark.ident == ident) found = &mark;
  return found;
}

}  // namespace

namespace picking {

MapPicking::MapPicking(Platform& platform, const ProgramValues& values, const ScreenMarkList& marks,
                       CrossHair& crossHair, PickContext& context)
    : platform_(platform),
      surface_(platform.surface),
      console_(platform.console),
      mouse_(platform.mouse),
      values_(values),
      marks_(marks),
      crossHair_(crossHair),
      context_(context),
      side_(values.mapSide),
      picked_(makeRecordList<Waypoint>(platform.store)),
      index_(marks) {}

WaypointList MapPicking::run() {
  Overlay& overlay = platform_.overlay;
  overlay.showMarks(overlayMarks(marks_, surface_, side_));
  if (values_.mousePresent)
    mouseLoop();
  else
    keyboardLoop(startKeyboard());
  overlay.clearCurrentMark();
  overlay.showPicked({});
  overlay.showMarks({});
  overlay.clearRouteStrip();
  // Whatever the buttons did while the keys or the entry had this map, or as it was left, must
  // not act on the next map.
  if (values_.mousePresent) context_.buttonsHeld = true;
  return std::move(picked_);
}

// ---- picks, lines and circles, shared by both loops

void MapPicking::append(const ScreenMark& mark) {
  Waypoint record;
  record.ident = mark.ident;
  appendWaypoint(platform_, picked_, record);
  pickedMarks_.push_back(&mark);
  showPicked();
  updateStrip();
}

void MapPicking::showPicked() {
  std::vector<CurrentMark> shown;
  shown.reserve(pickedMarks_.size());
  for (const ScreenMark* mark : pickedMarks_)
    shown.push_back(overlayMark(*mark, mark == &marks_.front(), surface_, side_));
  platform_.overlay.showPicked(shown);
}

void MapPicking::appendStartPicks(int x, int y, int distance) {
  for (const ScreenMark& mark : marks_)
    if (within(mark, x, y, distance)) append(mark);
}

BeforePick MapPicking::before() const {
  return {picked_.size(), drawings_.size(), px_, py_, lastPickedIdent_, rangeToggle_};
}

void MapPicking::beginAction() {
  action_ = before();
  actionPicked_ = false;
}

void MapPicking::pick(const ScreenMark& mark) {
  if (mark.ident == lastPickedIdent_) return;
  if (!actionPicked_) undone_.push_back(action_);
  actionPicked_ = true;
  lastPickedIdent_ = mark.ident;
  append(mark);
}

void MapPicking::routeLine(int x, int y) {
  const Drawing line{false, px_, py_, x, y, colourRoute};
  draw(line);
  remember(line);
  px_ = x;
  py_ = y;
}

void MapPicking::rangeCircle(const ScreenMark& mark) {
  const int colour = rangeToggle_ ? colourBackground : colourCircle;
  surface_.setColor(colour);
  surface_.circle(mark.x, mark.y, mark.radius);
  remember({true, mark.x, mark.y, mark.radius, 0, colour});
}

void MapPicking::updateStrip() {
  StripFacts facts;
  facts.mapNumber = values_.mapNumber;
  facts.mapCount = context_.mapCount;
  facts.designed = context_.designedRoute;
  facts.startIdent = values_.startIdent;
  for (const Waypoint& w : picked_) facts.picks.push_back(w.ident);
  facts.pointed = pointed_;
  facts.pointedOffMap = pointed_ != nullptr && parkedOffMap(*pointed_, side_);
  facts.navaids = context_.navaids;
  facts.mouseWording = values_.mousePresent && !keyboard_;
  platform_.overlay.showRouteStrip(makeRouteStrip(facts));
}

void MapPicking::point(const ScreenMark* mark) {
  if (mark == pointed_) return;
  pointed_ = mark;
  updateStrip();
}

// ---- the mouse loop

void MapPicking::mouseLoop() {
  const MouseReading start = readMouse(mouse_);
  if (start.buttons == 0) context_.buttonsHeld = false;
  px_ = start.x;
  py_ = start.y;
  appendStartPicks(px_, py_, 6);
  updateStrip();
  for (;;) {
    if (console_.keyPressed()) {
      if (mouseLoopKey(readMapKey(console_)) == Outcome::leave) return;
      continue;
    }
    const MouseReading reading = readMouse(mouse_);
    point(markNear(reading.x, reading.y));
    // Buttons still down from before this map count only once they were released.
    if (context_.buttonsHeld) {
      if (reading.buttons == 0) context_.buttonsHeld = false;
      continue;
    }
    if (reading.buttons == 3) return;
    leftButton(reading.buttons, reading.x, reading.y);
    if (reading.buttons == 2) rightClick(reading.x, reading.y);
  }
}

const ScreenMark* MapPicking::markNear(int x, int y) const {
  for (const ScreenMark& mark : marks_)
    if (within(mark, x, y, 3)) return &mark;
  return nullptr;
}

Outcome MapPicking::mouseLoopKey(const MapKey& key) {
  if (key.code == '#') return Outcome::leave;
  if (key.code == keyEnter || key.code == ' ' || isCursorKey(key)) {
    switchToKeyboard();
    keyboardLoop(keyboardKey(key));
    return Outcome::leave;
  }
  if (key.code == keyBackspace) takeBack();
  if (key.code == keyIdEntry)
    if (const ScreenMark* mark = readEntry()) pickTypedWithMouse(*mark);
  return Outcome::stay;
}

void MapPicking::leftButton(int buttons, int mx, int my) {
  if (buttons == 1) {
    // One press is one action, however many marks it passes while held.
    if (!leftDown_) beginAction();
    leftDown_ = true;
    leftClick(mx, my);
    return;
  }
  if (!leftDown_) return;
  leftDown_ = false;
  if (!actionPicked_) console_.write(keyBell);
}

void MapPicking::leftClick(int mx, int my) {
  clicked_ = true;
  for (const ScreenMark& mark : marks_)
    if (within(mark, mx, my, 3)) pick(mark);
  hideMousePointer(mouse_);
  routeLine(mx, my);
  showMousePointer(mouse_);
}

void MapPicking::rightClick(int mx, int my) {
  for (const ScreenMark& mark : marks_) {
    if (!within(mark, mx, my, 3)) continue;
    rangeCircle(mark);
    // Only a button found released right after its circle flips the colour, so a held
    // button keeps redrawing the same circle.
    if (rightButtonPressState(mouse_) == 0) rangeToggle_ = !rangeToggle_;
    surface_.setColor(colourBackground);
  }
}

void MapPicking::pickTypedWithMouse(const ScreenMark& mark) {
  leftDown_ = false;
  clicked_ = true;
  beginAction();
  moveMousePointer(mouse_, mark.x, mark.y);
  // The pointer now stands on the mark; a highlight would stay behind when it moves on.
  platform_.overlay.clearCurrentMark();
  pick(mark);
  hideMousePointer(mouse_);
  routeLine(mark.x, mark.y);
  showMousePointer(mouse_);
}

void MapPicking::switchToKeyboard() {
  hideMousePointer(mouse_);
  keyboard_ = true;
  if (!clicked_)
    if (const ScreenMark* start = startMark()) {
      px_ = start->x;
      py_ = start->y;
    }
  cursor_.emplace(CrossHairCursor{surface_, crossHair_, side_, static_cast<std::int16_t>(px_),
                                  static_cast<std::int16_t>(py_)});
  cursor_->putUp();
  showKeyboardHelp();
  surface_.setViewport(0, 0, side_, side_, true);
  pointed_ = nullptr;
  showCrossingMark();
  updateStrip();
}

// ---- the keyboard loop

const ScreenMark* MapPicking::startMark() const {
  const ScreenMark* start = lastMarkOf(marks_, values_.startIdent);
  if (start == nullptr && !marks_.empty()) start = &marks_.front();
  return start;
}

Outcome MapPicking::startKeyboard() {
  keyboard_ = true;
  const ScreenMark* start = startMark();
  cursor_.emplace(CrossHairCursor{surface_, crossHair_, side_, start ? start->x : std::int16_t{0},
                                  start ? start->y : std::int16_t{0}});
  px_ = cursor_->cx;
  py_ = cursor_->cy;
  for (const ScreenMark& mark : marks_)
    if (mark.x == cursor_->cx && mark.y == cursor_->cy) append(mark);
  showCrossingMark();
  updateStrip();
  return Outcome::stay;
}

void MapPicking::keyboardLoop(Outcome outcome) {
  while (outcome == Outcome::stay) outcome = keyboardKey(readMapKey(console_));
}

Outcome MapPicking::keyboardKey(const MapKey& key) {
  switch (key.code) {
    case 0:
      step(key.scanCode);
      break;
    case keyEnter:
      pickCurrent();
      break;
    case ' ':
      toggleCirclesNearCrossHair();
      break;
    case '#':
      cursor_->takeDown();
      return Outcome::leave;
    case keyBackspace:
      takeBack();
      break;
    case keyIdEntry:
      if (const ScreenMark* mark = readEntry()) {
        if (cursor_->cx != mark->x) cursor_->moveColumn(mark->x);
        if (cursor_->cy != mark->y) cursor_->moveRow(mark->y);
        makeCurrent(mark);
        pickCurrent();
      }
      break;
    default:
      break;
  }
  return Outcome::stay;
}

void MapPicking::step(int scanCode) {
  static constexpr struct {
    std::uint8_t scanCode;
    MarkAxis axis;
    int direction;
  } steps[] = {
      {scan::right, MarkAxis::column, +1},
      {scan::left, MarkAxis::column, -1},
      {scan::down, MarkAxis::row, +1},
      {scan::up, MarkAxis::row, -1},
  };
  const auto found = std::find_if(std::begin(steps), std::end(steps),
                                  [scanCode](const auto& s) { return s.scanCode == scanCode; });
  if (found == std::end(steps)) return;
  CrossHairCursor& cursor = *cursor_;
  const bool column = found->axis == MarkAxis::column;
  const std::int16_t from = column ? cursor.cx : cursor.cy;
  if (found->direction > 0 ? from >= side_ : from <= 0) return;
  const std::optional<MarkLine> line = index_.step(found->axis, from, found->direction);
  if (!line) return;
  if (column)
    cursor.moveColumn(line->position);
  else
    cursor.moveRow(line->position);
  makeCurrent(line->mark);
}

void MapPicking::makeCurrent(const ScreenMark* mark) {
  current_ = mark;
  currentIsLastPick_ = false;
  if (mark == nullptr) return;
  platform_.overlay.showCurrentMark(overlayMark(*mark, mark == &marks_.front(), surface_, side_));
  point(mark);
}

void MapPicking::showCrossingMark() {
  if (pickedMarks_.empty()) return;
  const ScreenMark* last = pickedMarks_.back();
  if (last->x != cursor_->cx || last->y != cursor_->cy) return;
  makeCurrent(last);
  currentIsLastPick_ = true;
}

void MapPicking::showTyped(const ScreenMark* mark) {
  if (mark != nullptr)
    platform_.overlay.showCurrentMark(overlayMark(*mark, mark == &marks_.front(), surface_, side_));
  else
    platform_.overlay.clearCurrentMark();
  point(mark);
}

void MapPicking::restoreHighlight() {
  const ScreenMark* shown = keyboard_ ? current_ : nullptr;
  showTyped(shown);
}

const ScreenMark* MapPicking::readEntry() {
  const ScreenMark* mark = readIdEntry(platform_.overlay, console_, marks_,
                                       [this](const ScreenMark* typed) { showTyped(typed); });
  if (mark == nullptr) restoreHighlight();
  return mark;
}

void MapPicking::pickCurrent() {
  beginAction();
  routeLine(cursor_->cx, cursor_->cy);
  if (current_ != nullptr && !currentIsLastPick_) pick(*current_);
}

void MapPicking::toggleCirclesNearCrossHair() {
  for (const ScreenMark& mark : marks_) {
    if (!within(mark, cursor_->cx, cursor_->cy, 2)) continue;
    rangeCircle(mark);
    console_.delay(100);
    rangeToggle_ = !rangeToggle_;
    surface_.setColor(colourBackground);
  }
}

}  // namespace picking

WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair,
                           PickContext& context) {
  Surface& surface = platform.surface;
  const int side = values.mapSide;
  surface.setViewport(0, 0, side, side, true);
  WaypointList picked = picking::MapPicking(platform, values, marks, crossHair, context).run();
  surface.setViewport(0, 0, surface.maxX(), side, true);
  return picked;
}

WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair) {
  PickContext context;
  return pickWaypoints(platform, values, marks, crossHair, context);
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
