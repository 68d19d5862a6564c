#pragma once

#include <optional>
#include <vector>

#include "maps/crosshair_cursor.h"
#include "maps/crosshair_index.h"
#include "maps/map_keys.h"
#include "maps/map_types.h"
#include "maps/pick_context.h"
#include "maps/pick_record.h"
#include "maps/take_back.h"
#include "platform/platform.h"
#include "screens/program_values.h"

namespace wayplan::picking {

enum class Outcome { stay, leave };

// The picking of one map. The mouse loop also answers the keys: '#' leaves, a cursor key, <CR>
// or Space hands the map over to the keyboard cross-hair. Both loops take a pick back with
// Backspace and pick a typed ID after '/'.
class MapPicking {
 public:
  MapPicking(Platform& platform, const ProgramValues& values, const ScreenMarkList& marks,
             CrossHair& crossHair, PickContext& context);

  WaypointList run();

 private:
  // ---- picks, lines and circles, shared by both loops (picking.cpp)

  void append(const ScreenMark& mark);
  // The picked marks of this map, ringed by the presentation.
  void showPicked();
  // The start point is picked by position, before any pick of a key or a button.
  void appendStartPicks(int x, int y, int distance);
  BeforePick before() const;
  // An action (a <CR>, a press of the left button, a typed ID) starts; what it picks is taken
  // back whole.
  void beginAction();
  // A pick of the ident picked last is refused.
  void pick(const ScreenMark& mark);
  // The yellow line from the previous pick point, which then moves there.
  void routeLine(int x, int y);
  void rangeCircle(const ScreenMark& mark);
  // The route strip for the mark now highlighted or pointed at.
  void updateStrip();
  void point(const ScreenMark* mark);

  // ---- Backspace: the last action that picked something taken back (TakeBack keeps what
  // it needs), the map drawn again without it

  void takeBack();
  void drawAgain();

  // ---- the mouse loop (picking.cpp)

  void mouseLoop();
  // A key typed while the mouse is in use; a key that hands the map over to the cross-hair
  // leaves the mouse loop for the keyboard loop, which then ends the map.
  Outcome mouseLoopKey(const MapKey& key);
  // The mark a click at (x, y) picks first, if any.
  const ScreenMark* markNear(int x, int y) const;
  void leftButton(int buttons, int mx, int my);
  void leftClick(int mx, int my);
  void rightClick(int mx, int my);
  // The typed ID's mark is picked exactly, the pointer moved onto it and the line drawn to it.
  void pickTypedWithMouse(const ScreenMark& mark);
  // The cross-hair takes over from the pointer at the last pick point, the start mark while
  // nothing was clicked; what is picked stays picked.
  void switchToKeyboard();

  // ---- the keyboard loop (picking.cpp)

  const ScreenMark* startMark() const;
  Outcome startKeyboard();
  void keyboardLoop(Outcome outcome);
  Outcome keyboardKey(const MapKey& key);
  // Each step moves one line of the cross-hair to the next column or row that has a mark; the
  // first mark on it in list order becomes the current one. A line at the map's edge stays.
  void step(int scanCode);
  // The presentation shows the mark that <CR> would pick, where the map drew its dot and label.
  void makeCurrent(const ScreenMark* mark);
  // Where the cross-hair starts or takes over, the mark picked last at its crossing is shown;
  // <CR> there picks nothing new.
  void showCrossingMark();
  // The highlight while the ID entry is open follows the typed ID; afterwards it is the cross-
  // hair's again (none with the pointer).
  void showTyped(const ScreenMark* mark);
  void restoreHighlight();
  const ScreenMark* readEntry();
  // No current ident before the first cursor step: the start point is already picked.
  void pickCurrent();
  void toggleCirclesNearCrossHair();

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
  std::vector<const ScreenMark*> pickedMarks_;  // the mark of each pick, in the same order
  Ident lastPickedIdent_;
  bool rangeToggle_ = false;
  int px_ = 0, py_ = 0;  // the previous pick point, where the next route line starts
  TakeBack takeBack_;
  bool leftDown_ = false;                // the left button was down at the poll before
  const ScreenMark* pointed_ = nullptr;  // the mark the route strip names

  bool keyboard_ = false;
  bool clicked_ = false;
  std::optional<CrossHairCursor> cursor_;
  const CrossHairIndex index_;
  const ScreenMark* current_ = nullptr;
  bool currentIsLastPick_ = false;  // the current mark is the one picked last, at the crossing
};

}  // namespace wayplan::picking
