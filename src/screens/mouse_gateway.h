#pragma once

#include <cstdint>

#include "platform/mouse.h"

namespace wayplan {

// The one gateway to the mouse driver: five 16-bit values given and handed back.
void callMouseDriver(Mouse& mouse, std::uint16_t& m1, std::uint16_t& m2, std::uint16_t& m3,
                     std::uint16_t& m4, std::uint16_t& m5);

// Shorthands for the functions the maps use, with the values they pass.
void showMousePointer(Mouse& mouse);
void hideMousePointer(Mouse& mouse);
void moveMousePointer(Mouse& mouse, int x, int y);
struct MouseReading {
  int buttons = 0;
  int x = 0;
  int y = 0;
};
MouseReading readMouse(Mouse& mouse);
// Function 5 for the right button: the button state at that moment (0 when all are released).
int rightButtonPressState(Mouse& mouse);

}  // namespace wayplan
