#include "maps/take_back.h"

namespace wayplan::picking {

void TakeBack::beginAction(const BeforePick& before) {
  action_ = before;
  actionPicked_ = false;
}

void TakeBack::actionPicks() {
  if (!actionPicked_) undone_.push_back(action_);
  actionPicked_ = true;
}

void TakeBack::remember(const Drawing& drawing) {
  if (!drawings_.empty() && drawings_.back() == drawing) return;
  if (!drawing.circle && drawing.x1 == drawing.x2 && drawing.y1 == drawing.y2 &&
      !drawings_.empty() && !drawings_.back().circle && drawings_.back().x2 == drawing.x1 &&
      drawings_.back().y2 == drawing.y1)
    return;
  drawings_.push_back(drawing);
}

std::optional<BeforePick> TakeBack::undo() {
  if (undone_.empty()) return std::nullopt;
  const BeforePick before = undone_.back();
  undone_.pop_back();
  drawings_.resize(before.drawings);
  return before;
}

void TakeBack::drawAgain(Surface& surface) const {
  for (const Drawing& d : drawings_) draw(surface, d);
}

void TakeBack::draw(Surface& surface, const Drawing& d) {
  surface.setColor(d.colour);
  if (d.circle) {
    surface.circle(d.x1, d.y1, d.x2);
    surface.setColor(colourBackground);
  } else {
    surface.line(d.x1, d.y1, d.x2, d.y2);
    surface.setColor(colourCircle);
  }
}

}  // namespace wayplan::picking
