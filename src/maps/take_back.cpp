#include <algorithm>

#include "maps/help_panels.h"
#include "maps/map_picking.h"
#include "screens/mouse_gateway.h"
#include "values/rounding.h"

namespace wayplan::picking {

void MapPicking::remember(const Drawing& drawing) {
  // A held button draws the same thing poll after poll; once is enough to draw it again.
  if (!drawings_.empty() && drawings_.back() == drawing) return;
  if (!drawing.circle && drawing.x1 == drawing.x2 && drawing.y1 == drawing.y2 &&
      !drawings_.empty() && !drawings_.back().circle && drawings_.back().x2 == drawing.x1 &&
      drawings_.back().y2 == drawing.y1)
    return;
  drawings_.push_back(drawing);
}

void MapPicking::draw(const Drawing& d) {
  surface_.setColor(d.colour);
  if (d.circle) {
    surface_.circle(d.x1, d.y1, d.x2);
    surface_.setColor(colourBackground);
  } else {
    surface_.line(d.x1, d.y1, d.x2, d.y2);
    surface_.setColor(colourCircle);
  }
}

void MapPicking::takeBack() {
  if (undone_.empty()) return;  // the start point stays
  const BeforePick undo = undone_.back();
  undone_.pop_back();
  while (picked_.size() > undo.picks) {
    picked_.pop_back();
    pickedMarks_.pop_back();
  }
  currentIsLastPick_ = false;
  showPicked();
  updateStrip();
  drawings_.resize(undo.drawings);
  px_ = undo.px;
  py_ = undo.py;
  lastPickedIdent_ = undo.lastPickedIdent;
  rangeToggle_ = undo.rangeToggle;
  drawAgain();
}

void MapPicking::drawAgain() {
  if (context_.mapImage.pixels.empty()) return;
  if (!keyboard_) hideMousePointer(mouse_);
  {
    const ViewportScope screen(surface_, 0, 0, surface_.maxX(), side_);
    surface_.putImage(0, 0, context_.mapImage);
    if (keyboard_ && values_.mousePresent) showKeyboardHelp();
  }
  for (const Drawing& d : drawings_) draw(d);
  if (keyboard_)
    cursor_->putUp();
  else
    showMousePointer(mouse_);
}

void MapPicking::showKeyboardHelp() {
  constexpr int colourPanel = colour::blue;
  const auto h = static_cast<int>(roundHalfEven(side_ / 30.0));
  surface_.setTextStyle(4);
  const int textHeight = surface_.textHeight("Hg");
  const int below = textHeight / 2;
  const int right = surface_.maxX();
  const int topBlockEnd = std::min(static_cast<int>(roundHalfEven(10.5 * h)) + below, side_ - 111);
  const ViewportScope screen(surface_, 0, 0, right, side_);
  clearBlock(side_ + 1, std::max(0, h - textHeight - 2), right, topBlockEnd);
  clearBlock(side_ + 1, side_ - 4 * h - textHeight - 2, right,
             std::min(side_ - 3 * h + below, side_ - 1));
  surface_.setColor(colourPanel);
  showPickHelp(surface_, side_, false, context_.startIdent);
}

void MapPicking::clearBlock(int x1, int y1, int x2, int y2) {
  const ViewportScope block(surface_, x1, y1, x2, y2);
  surface_.clearViewport();
}

}  // namespace wayplan::picking
