#include "maps/help_panels.h"

#include <algorithm>
#include <string>

#include "platform/colours.h"
#include "values/rounding.h"

namespace wayplan {

namespace {

struct HelpLine {
  double units;  // the row in line units h, counted from the top
  std::string_view text;
};

// Rows counted from the bottom of the map in line units.
struct BottomLine {
  int units;
  std::string_view text;
};

constexpr HelpLine splitLines[] = {
    {3, "You can split the route"},      {4, "starting from the Depar-"},
    {5, "ture airport into as many"},    {6, "parts as you desire."},
    {7.5, "You can then design the"},    {8.5, "route map by map, until"},
    {9.5, "you reach the Destination."},
};
constexpr BottomLine splitBottom[] = {{4, "Exit by pressing the"}, {3, "<#> key."}};

constexpr HelpLine pickKeyboardLines[] = {
    {3, "Localize the respective"},   {4, "next waypoint with the"},
    {5, "Cursor keys and then"},      {6, "press <CR>."},
    {7.5, "Use the Space bar as"},    {8.5, "switch for viewing the"},
    {9.5, "range of the respective"}, {10.5, "VOR."},
};
constexpr BottomLine pickKeyboardBottom[] = {{4, "Leave map by pressing"}, {3, "the <#> key."}};

constexpr HelpLine pickMouseLines[] = {
    {3, "Localize the respective"}, {4, "next waypoint with the"}, {5, "Mouse cursor and press"},
    {6, "the left button."},        {7.5, "Use the right Mouse"},  {8.5, "button as switch for"},
    {9.5, "viewing the range of"},  {10.5, "the respective VOR."},
};
constexpr BottomLine pickMouseBottom[] = {{4, "Leave map by pressing"}, {3, "both Mouse buttons."}};

template <std::size_t Top, std::size_t Bottom>
void showPanel(Surface& surface, int mapSide, const Ident& startIdent, const HelpLine (&lines)[Top],
               const BottomLine (&bottom)[Bottom]) {
  const int x0 = mapSide + 15;
  const auto h = static_cast<int>(roundHalfEven(mapSide / 30.0));
  surface.setTextStyle(4);
  surface.setTextJustify(HorizontalJustify::left, VerticalJustify::bottom);
  // Four characters: an airport ID of four letters is stored with a trailing blank.
  const std::string first =
      "The route starts at " + std::string(startIdent.view().substr(0, 4)) + ".";
  surface.outTextXY(x0, h, first);
  for (const HelpLine& line : lines)
    surface.outTextXY(x0, static_cast<int>(roundHalfEven(line.units * h)), line.text);
  for (const BottomLine& line : bottom) surface.outTextXY(x0, mapSide - line.units * h, line.text);
}

}  // namespace

void showSplitHelp(Surface& surface, int mapSide, const Ident& startIdent) {
  showPanel(surface, mapSide, startIdent, splitLines, splitBottom);
}

void showPickHelp(Surface& surface, int mapSide, bool mousePresent, const Ident& startIdent) {
  if (mousePresent)
    showPanel(surface, mapSide, startIdent, pickMouseLines, pickMouseBottom);
  else
    showPanel(surface, mapSide, startIdent, pickKeyboardLines, pickKeyboardBottom);
}

void showKeyboardPickHelp(Surface& surface, int mapSide, const Ident& startIdent) {
  const auto h = static_cast<int>(roundHalfEven(mapSide / 30.0));
  surface.setTextStyle(4);
  const int textHeight = surface.textHeight("Hg");
  const int below = textHeight / 2;
  const int right = surface.maxX();
  const int topBlockEnd =
      std::min(static_cast<int>(roundHalfEven(10.5 * h)) + below, mapSide - 111);
  const ViewportScope screen(surface, 0, 0, right, mapSide);
  const auto clearBlock = [&surface](int x1, int y1, int x2, int y2) {
    const ViewportScope block(surface, x1, y1, x2, y2);
    surface.clearViewport();
  };
  clearBlock(mapSide + 1, std::max(0, h - textHeight - 2), right, topBlockEnd);
  clearBlock(mapSide + 1, mapSide - 4 * h - textHeight - 2, right,
             std::min(mapSide - 3 * h + below, mapSide - 1));
  surface.setColor(colour::blue);
  showPickHelp(surface, mapSide, false, startIdent);
}

}  // namespace wayplan
