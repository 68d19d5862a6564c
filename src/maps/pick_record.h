#pragma once

#include <cstddef>

#include "data/records.h"
#include "platform/colours.h"

namespace wayplan::picking {

// A range circle shown, and the colour it is taken off with.
inline constexpr int colourCircle = colour::white;
inline constexpr int colourBackground = colour::lightGrey;

// A route line or a range circle as it went onto this map, so the map can be drawn again.
struct Drawing {
  bool circle = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a circle: centre (x1, y1), radius x2
  int colour = 0;
  bool operator==(const Drawing&) const = default;
};

// How the map stood before an action that picked something, so that Backspace can bring it
// back whole.
struct BeforePick {
  std::size_t picks = 0;
  std::size_t drawings = 0;
  int px = 0, py = 0;
  Ident lastPickedIdent;
  bool rangeToggle = false;
};

}  // namespace wayplan::picking
