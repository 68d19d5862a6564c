#include "maps/picking.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "maps/crosshair_index.h"
#include "maps/help_panels.h"
#include "platform/colours.h"
#include "screens/mouse_gateway.h"
#include "screens/text_screens.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

void appendWaypoint(Platform& platform, WaypointList& list, const Waypoint& waypoint) {
  if (!appendRecord(list, waypoint)) stopFromGraphics(platform, memoryMessageNodes);
}

constexpr int colourCrossHair = colour::brown;
constexpr int colourRoute = colour::yellow;
constexpr int colourCircle = colour::white;
constexpr int colourBackground = colour::lightGrey;
constexpr int keyEscape = 27;
constexpr int keyIdEntry = '/';
constexpr std::size_t idEntryCapacity = 5;

bool within(const ScreenMark& mark, int x, int y, int distance) {
  return std::abs(mark.x - x) <= distance && std::abs(mark.y - y) <= distance;
}

// A key of the design map: a character, or 0 with the scan code of a special key.
struct MapKey {
  int code = 0;
  int scanCode = 0;
};

MapKey readMapKey(Console& console) {
  MapKey key{console.readKey(), 0};
  if (key.code == 0) key.scanCode = console.readKey();
  return key;
}

bool isCursorKey(const MapKey& key) {
  return key.code == 0 && (key.scanCode == scan::right || key.scanCode == scan::left ||
                           key.scanCode == scan::down || key.scanCode == scan::up);
}

// A route line or a range circle as it went onto this map, so the map can be drawn again.
struct Drawing {
  bool circle = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a circle: centre (x1, y1), radius x2
  int colour = 0;
  bool operator==(const Drawing&) const = default;
};

// How the map stood before a pick, so that Backspace can bring it back.
struct BeforePick {
  std::size_t drawings = 0;
  int px = 0, py = 0;
  Ident lastPickedIdent;
  bool rangeToggle = false;
};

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
  // Saves the strips under both lines and draws them, on a map that has no cross-hair.
  void putUp() {
    crossHair.columnImage = surface.getImage(cx, 0, cx, side);
    crossHair.rowImage = surface.getImage(0, cy, side, cy);
    surface.setColor(colourCrossHair);
    surface.line(cx, 0, cx, side);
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

enum class Outcome { stay, leave };

// The picking of one map. The mouse loop also answers the keys: '#' leaves, a cursor key, <CR>
// or Space hands the map over to the keyboard cross-hair. Both loops take a pick back with
// Backspace and pick a typed ID after '/'.
class MapPicking {
 public:
  MapPicking(Platform& platform, const ProgramValues& values, const ScreenMarkList& marks,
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

  WaypointList run() {
    if (values_.mousePresent)
      mouseLoop();
    else
      keyboardLoop(startKeyboard());
    platform_.overlay.clearCurrentMark();
    return std::move(picked_);
  }

 private:
  // ---- picks, lines and circles, shared by both loops

  void append(const Ident& ident) {
    Waypoint record;
    record.ident = ident;
    appendWaypoint(platform_, picked_, record);
  }
  // The start point is picked by position, before any pick of a key or a button.
  void appendStartPicks(int x, int y, int distance) {
    for (const ScreenMark& mark : marks_)
      if (within(mark, x, y, distance)) append(mark.ident);
  }
  BeforePick before() const { return {drawings_.size(), px_, py_, lastPickedIdent_, rangeToggle_}; }
  // A pick of the ident picked last is refused.
  void pick(const Ident& ident, BeforePick undo) {
    if (ident == lastPickedIdent_) return;
    undo.lastPickedIdent = lastPickedIdent_;
    append(ident);
    lastPickedIdent_ = ident;
    undone_.push_back(undo);
  }
  void remember(const Drawing& drawing) {
    // A held button draws the same thing poll after poll; once is enough to draw it again.
    if (!drawings_.empty() && drawings_.back() == drawing) return;
    if (!drawing.circle && drawing.x1 == drawing.x2 && drawing.y1 == drawing.y2 &&
        !drawings_.empty() && !drawings_.back().circle && drawings_.back().x2 == drawing.x1 &&
        drawings_.back().y2 == drawing.y1)
      return;
    drawings_.push_back(drawing);
  }
  void draw(const Drawing& d) {
    surface_.setColor(d.colour);
    if (d.circle) {
      surface_.circle(d.x1, d.y1, d.x2);
      surface_.setColor(colourBackground);
    } else {
      surface_.line(d.x1, d.y1, d.x2, d.y2);
      surface_.setColor(colourCircle);
    }
  }
  // The yellow line from the previous pick point, which then moves there.
  void routeLine(int x, int y) {
    const Drawing line{false, px_, py_, x, y, colourRoute};
    draw(line);
    remember(line);
    px_ = x;
    py_ = y;
  }
  void rangeCircle(const ScreenMark& mark) {
    const int colour = rangeToggle_ ? colourBackground : colourCircle;
    surface_.setColor(colour);
    surface_.circle(mark.x, mark.y, mark.radius);
    remember({true, mark.x, mark.y, mark.radius, 0, colour});
  }

  // ---- Backspace: the last pick of this map taken back, the map drawn again without it

  void takeBack() {
    if (undone_.empty()) return;  // the start point stays
    const BeforePick undo = undone_.back();
    undone_.pop_back();
    picked_.pop_back();
    drawings_.resize(undo.drawings);
    px_ = undo.px;
    py_ = undo.py;
    lastPickedIdent_ = undo.lastPickedIdent;
    rangeToggle_ = undo.rangeToggle;
    drawAgain();
  }
  void drawAgain() {
    if (context_.mapImage.pixels.empty()) return;
    if (!keyboard_) hideMousePointer(mouse_);
    surface_.setViewport(0, 0, surface_.maxX(), side_, true);
    surface_.putImage(0, 0, context_.mapImage);
    if (keyboard_ && values_.mousePresent) showKeyboardHelp();
    surface_.setViewport(0, 0, side_, side_, true);
    for (const Drawing& d : drawings_) draw(d);
    if (keyboard_)
      cursor_->putUp();
    else
      showMousePointer(mouse_);
  }
  // The help panel's mouse wording replaced by the keyboard's. Descenders reach below a line's
  // row, so the blocks cleared reach a little further, never as far as the free-bytes line.
  void showKeyboardHelp() {
    constexpr int colourPanel = colour::blue;
    const auto h = static_cast<int>(roundHalfEven(side_ / 30.0));
    surface_.setTextStyle(4);
    const int textHeight = surface_.textHeight("Hg");
    const int below = textHeight / 2;
    const int right = surface_.maxX();
    const int topBlockEnd =
        std::min(static_cast<int>(roundHalfEven(10.5 * h)) + below, side_ - 111);
    clearBlock(side_ + 1, std::max(0, h - textHeight - 2), right, topBlockEnd);
    clearBlock(side_ + 1, side_ - 4 * h - textHeight - 2, right,
               std::min(side_ - 3 * h + below, side_ - 1));
    surface_.setViewport(0, 0, right, side_, true);
    surface_.setColor(colourPanel);
    showPickHelp(surface_, side_, false, values_.startIdent);
  }
  void clearBlock(int x1, int y1, int x2, int y2) {
    surface_.setViewport(x1, y1, x2, y2, true);
    surface_.clearViewport();
  }

  // ---- the ID entry: '/' then an ident and <CR>

  // The mark of the typed ID, or none when the entry was closed without one.
  const ScreenMark* readIdEntry() {
    Overlay& overlay = platform_.overlay;
    Ident typed;
    overlay.showEntry(typed.view());
    for (;;) {
      const MapKey key = readMapKey(console_);
      if (key.code == keyEscape || key.code == keyIdEntry) break;
      if (key.code == keyBackspace && !typed.empty()) {
        typed.pop_back();
        overlay.showEntry(typed.view());
      } else if (key.code == keyEnter) {
        // Three characters match the stored ident with its blanks, as at the split question.
        const Ident wanted = typed.padded();
        for (const ScreenMark& mark : marks_)
          if (mark.ident == wanted) {
            overlay.closeEntry();
            return &mark;
          }
        console_.write(keyBell);
      } else if (key.code > ' ' && key.code < 127 && typed.size() < idEntryCapacity) {
        typed.push_back(upperAscii(static_cast<char>(key.code)));
        overlay.showEntry(typed.view());
      }
    }
    overlay.closeEntry();
    return nullptr;
  }

  // ---- the mouse loop

  void mouseLoop() {
    const MouseReading start = readMouse(mouse_);
    if (start.buttons == 0) context_.buttonsHeld = false;
    px_ = start.x;
    py_ = start.y;
    appendStartPicks(px_, py_, 6);
    for (;;) {
      if (console_.keyPressed()) {
        if (mouseLoopKey(readMapKey(console_)) == Outcome::leave) return;
        continue;
      }
      const MouseReading reading = readMouse(mouse_);
      // Buttons still down from leaving the map before count only once they were released.
      if (context_.buttonsHeld) {
        if (reading.buttons == 0) context_.buttonsHeld = false;
        continue;
      }
      if (reading.buttons == 3) {
        context_.buttonsHeld = true;
        return;
      }
      if (reading.buttons == 1) leftClick(reading.x, reading.y);
      if (reading.buttons == 2) rightClick(reading.x, reading.y);
    }
  }
  // A key typed while the mouse is in use; a key that hands the map over to the cross-hair
  // leaves the mouse loop for the keyboard loop, which then ends the map.
  Outcome mouseLoopKey(const MapKey& key) {
    if (key.code == '#') return Outcome::leave;
    if (key.code == keyEnter || key.code == ' ' || isCursorKey(key)) {
      switchToKeyboard();
      keyboardLoop(keyboardKey(key));
      return Outcome::leave;
    }
    if (key.code == keyBackspace) takeBack();
    if (key.code == keyIdEntry)
      if (const ScreenMark* mark = readIdEntry()) {
        moveMousePointer(mouse_, mark->x, mark->y);
        leftClick(mark->x, mark->y);
      }
    return Outcome::stay;
  }
  void leftClick(int mx, int my) {
    clicked_ = true;
    const BeforePick undo = before();
    for (const ScreenMark& mark : marks_)
      if (within(mark, mx, my, 3)) pick(mark.ident, undo);
    hideMousePointer(mouse_);
    routeLine(mx, my);
    showMousePointer(mouse_);
  }
  void rightClick(int mx, int my) {
    for (const ScreenMark& mark : marks_) {
      if (!within(mark, mx, my, 3)) continue;
      rangeCircle(mark);
      // Only a button found released right after its circle flips the colour, so a held
      // button keeps redrawing the same circle.
      if (rightButtonPressState(mouse_) == 0) rangeToggle_ = !rangeToggle_;
      surface_.setColor(colourBackground);
    }
  }
  // The cross-hair takes over from the pointer at the last pick point, the start mark while
  // nothing was clicked; what is picked stays picked.
  void switchToKeyboard() {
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
  }

  // ---- the keyboard loop

  const ScreenMark* startMark() const {
    const ScreenMark* start = lastMarkOf(marks_, values_.startIdent);
    if (start == nullptr && !marks_.empty()) start = &marks_.front();
    return start;
  }
  Outcome startKeyboard() {
    keyboard_ = true;
    const ScreenMark* start = startMark();
    cursor_.emplace(CrossHairCursor{surface_, crossHair_, side_, start ? start->x : std::int16_t{0},
                                    start ? start->y : std::int16_t{0}});
    px_ = cursor_->cx;
    py_ = cursor_->cy;
    for (const ScreenMark& mark : marks_)
      if (mark.x == cursor_->cx && mark.y == cursor_->cy) append(mark.ident);
    return Outcome::stay;
  }
  void keyboardLoop(Outcome outcome) {
    while (outcome == Outcome::stay) outcome = keyboardKey(readMapKey(console_));
  }
  Outcome keyboardKey(const MapKey& key) {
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
        if (const ScreenMark* mark = readIdEntry()) {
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
  // Each step moves one line of the cross-hair to the next column or row that has a mark; the
  // first mark on it in list order becomes the current one. A line at the map's edge stays.
  void step(int scanCode) {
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
  // The presentation shows the mark that <CR> would pick, where the map drew its dot and label.
  void makeCurrent(const ScreenMark* mark) {
    current_ = mark;
    if (mark == nullptr) return;
    CurrentMark shown;
    shown.x = mark->x;
    shown.y = mark->y;
    const bool labelled = mark == &marks_.front() || (mark->x > 5 && mark->y > 5 &&
                                                      mark->x < side_ - 5 && mark->y < side_ - 15);
    if (labelled) {
      std::string_view label = mark->ident.view();
      shown.labelLeft = mark->x + 8 - surface_.textWidth(label) / 2;
      shown.labelTop = mark->y + 2;
      while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
      shown.label = std::string(label);
    }
    platform_.overlay.showCurrentMark(shown);
  }
  // No current ident before the first cursor step: the start point is already picked.
  void pickCurrent() {
    const BeforePick undo = before();
    routeLine(cursor_->cx, cursor_->cy);
    if (current_ != nullptr) pick(current_->ident, undo);
  }
  void toggleCirclesNearCrossHair() {
    for (const ScreenMark& mark : marks_) {
      if (!within(mark, cursor_->cx, cursor_->cy, 2)) continue;
      rangeCircle(mark);
      console_.delay(100);
      rangeToggle_ = !rangeToggle_;
      surface_.setColor(colourBackground);
    }
  }

  Platform& platform_;
  Surface& surface_;
  Console& console_;
  Mouse& mouse_;
  const ProgramValues& values_;
  const ScreenMarkList& marks_;
  CrossHair& crossHair_;
  PickContext& context_;
  const int side_;

  WaypointList picked_;
  Ident lastPickedIdent_;
  bool rangeToggle_ = false;
  int px_ = 0, py_ = 0;  // the previous pick point, where the next route line starts
  std::vector<Drawing> drawings_;
  std::vector<BeforePick> undone_;  // one for every pick after the start point

  bool keyboard_ = false;
  bool clicked_ = false;
  std::optional<CrossHairCursor> cursor_;
  const CrossHairIndex index_;
  const ScreenMark* current_ = nullptr;
};

}  // namespace

WaypointList pickWaypoints(Platform& platform, const ProgramValues& values,
                           const ScreenMarkList& marks, CrossHair& crossHair,
                           PickContext& context) {
  Surface& surface = platform.surface;
  const int side = values.mapSide;
  surface.setViewport(0, 0, side, side, true);
  WaypointList picked = MapPicking(platform, values, marks, crossHair, context).run();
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
