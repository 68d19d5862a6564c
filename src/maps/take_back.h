#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "maps/pick_record.h"
#include "platform/surface.h"

namespace wayplan::picking {

// What Backspace takes back on one map: the route lines and range circles drawn on it, so that
// they can be drawn again over the map's picture, and how the map stood before each action
// that picked something after the start point.
class TakeBack {
 public:
  // An action (a <CR>, a press of the left button, a typed ID) starts with the map standing as
  // `before` says; whatever it picks is taken back whole.
  void beginAction(const BeforePick& before);
  // The action in progress picked something: it is one more to take back.
  void actionPicks();
  bool actionPicked() const { return actionPicked_; }

  // A line or circle drawn; a repeat of the last one (a held button draws it poll after poll)
  // is kept once, and so is a line of no length from where the last line ended.
  void remember(const Drawing& drawing);
  std::size_t drawings() const { return drawings_.size(); }

  // How the map stood before the last action that picked something, with what it drew
  // forgotten; nothing when no action is left to take back (the start point stays).
  std::optional<BeforePick> undo();
  // Every line and circle remembered, drawn again in order.
  void drawAgain(Surface& surface) const;

  // Draws one line or circle. A circle leaves the background colour set (the colour that takes
  // it off again), a line the circles' colour.
  static void draw(Surface& surface, const Drawing& drawing);

 private:
  std::vector<Drawing> drawings_;
  std::vector<BeforePick> undone_;  // one for every action that picked after the start point
  BeforePick action_;               // the action in progress
  bool actionPicked_ = false;       // whether it picked something
};

}  // namespace wayplan::picking
