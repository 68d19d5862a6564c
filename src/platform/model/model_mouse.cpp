#include "platform/model/model_mouse.h"

#include <algorithm>

namespace wayplan {

void ModelMouse::interrupt(MouseRegisters& r) {
  MouseState& m = machine_.mouse;
  ++m.calls;
  const int maxX = machine_.raster.width - 1;
  const int maxY = machine_.raster.height - 1;
  switch (r.m1) {
    case 0:
      m.installed = backend_.mouseAvailable();
      m.x = (maxX + 1) / 2;
      m.y = (maxY + 1) / 2;
      m.buttons = 0;
      m.visibility = -1;
      r.m1 = m.installed ? 0xFFFF : 0;
      r.m2 = m.installed ? 2 : 0;
      break;
    case 1:
      if (m.installed && m.visibility < 0) ++m.visibility;
      break;
    case 2:
      if (m.installed) --m.visibility;
      break;
    case 3:
      if (m.installed) backend_.pollMouse(machine_);
      r.m2 = static_cast<std::uint16_t>(m.buttons);
      r.m3 = static_cast<std::uint16_t>(m.x);
      r.m4 = static_cast<std::uint16_t>(m.y);
      break;
    case 4:
      if (m.installed) {
        m.x = std::clamp(static_cast<int>(static_cast<std::int16_t>(r.m3)), 0, maxX);
        m.y = std::clamp(static_cast<int>(static_cast<std::int16_t>(r.m4)), 0, maxY);
      }
      break;
    case 5:
      if (m.installed) backend_.pollMouse(machine_);
      r.m1 = static_cast<std::uint16_t>(m.buttons);
      r.m2 = 0;
      r.m3 = static_cast<std::uint16_t>(m.x);
      r.m4 = static_cast<std::uint16_t>(m.y);
      break;
    default:
      break;
  }
  ++m.version;
  backend_.present(machine_);
}

}  // namespace wayplan
