#pragma once

#include <cstdint>

namespace wayplan {

// The five 16-bit values of a mouse driver call, each given and handed back.
struct MouseRegisters {
  std::uint16_t m1 = 0, m2 = 0, m3 = 0, m4 = 0, m5 = 0;
};

// The mouse driver's software-interrupt interface, functions 0 to 5: 0 reset (m1 = 0xFFFF when
// a mouse is installed, else 0; pointer centred and hidden one level below visible), 1 show,
// 2 hide, 3 buttons in m2 (bit 0 left, bit 1 right) and position in m3, m4 (pixels of the
// graphics mode), 4 move the pointer to (m3, m4), 5 press data of button m2 (m1 = the current
// button state). Other functions leave the values unchanged.
class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual void interrupt(MouseRegisters& registers) = 0;
};

}  // namespace wayplan
