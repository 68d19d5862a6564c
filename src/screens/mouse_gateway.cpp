#include "screens/mouse_gateway.h"

namespace wayplan {

void callMouseDriver(Mouse& mouse, std::uint16_t& m1, std::uint16_t& m2, std::uint16_t& m3,
                     std::uint16_t& m4, std::uint16_t& m5) {
  MouseRegisters registers{m1, m2, m3, m4, m5};
  mouse.interrupt(registers);
  m1 = registers.m1;
  m2 = registers.m2;
  m3 = registers.m3;
  m4 = registers.m4;
  if (registers.m1 == 20) m5 = registers.m5;
}

namespace {
MouseRegisters call(Mouse& mouse, std::uint16_t function, std::uint16_t m2 = 0,
                    std::uint16_t m3 = 0, std::uint16_t m4 = 0) {
  MouseRegisters r{function, m2, m3, m4, 0};
  callMouseDriver(mouse, r.m1, r.m2, r.m3, r.m4, r.m5);
  return r;
}
}  // namespace

void showMousePointer(Mouse& mouse) {
  call(mouse, 1);
}
void hideMousePointer(Mouse& mouse) {
  call(mouse, 2);
}
void moveMousePointer(Mouse& mouse, int x, int y) {
  call(mouse, 4, 0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}
MouseReading readMouse(Mouse& mouse) {
  const MouseRegisters r = call(mouse, 3);
  return {r.m2, static_cast<std::int16_t>(r.m3), static_cast<std::int16_t>(r.m4)};
}
int rightButtonPressState(Mouse& mouse) {
  return call(mouse, 5, 1).m1;
}

}  // namespace wayplan
