#include "maps/overlay_marks.h"

#include <string>
#include <string_view>

#include "maps/map_drawing.h"

namespace wayplan {

CurrentMark overlayMark(const ScreenMark& mark, bool first, const Surface& surface, int mapSide) {
  CurrentMark shown;
  shown.x = mark.x;
  shown.y = mark.y;
  shown.offMap = parkedOffMap(mark, mapSide);
  // An off-map mark keeps its label where it would stand, so a presentation can name it.
  if (first || shown.offMap || labelFitsMap(mark, mapSide)) {
    // Where drawMap writes it: centred on x + 8, its top at y + 2, with the stored blanks.
    std::string_view label = mark.ident.view();
    shown.labelLeft = mark.x + 8 - surface.textWidth(label) / 2;
    shown.labelTop = mark.y + 2;
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    shown.label = std::string(label);
  }
  return shown;
}

std::vector<CurrentMark> overlayMarks(const ScreenMarkList& marks, const Surface& surface,
                                      int mapSide) {
  std::vector<CurrentMark> shown;
  shown.reserve(marks.size());
  bool first = true;
  for (const ScreenMark& mark : marks) {
    shown.push_back(overlayMark(mark, first, surface, mapSide));
    first = false;
  }
  return shown;
}

}  // namespace wayplan
