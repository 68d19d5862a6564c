#include "platform/scripted/scripted_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/model/png.h"
#include "platform/model/text_dump.h"
#include "platform/program_end.h"

namespace wayplan {

void ScriptedBackend::apply(const ScriptEvent& event, Machine& machine) {
  MouseState& mouse = machine.mouse;
  switch (event.kind) {
    case ScriptEvent::Kind::move:
      mouse.x = std::clamp(event.x, 0, machine.raster.width - 1);
      mouse.y = std::clamp(event.y, 0, machine.raster.height - 1);
      ++mouse.version;
      break;
    case ScriptEvent::Kind::press:
      mouse.buttons = event.buttons;
      ++mouse.version;
      break;
    case ScriptEvent::Kind::release:
      mouse.buttons = 0;
      ++mouse.version;
      break;
    case ScriptEvent::Kind::dump:
      dump(event.name, machine);
      break;
    case ScriptEvent::Kind::key:
      break;
  }
}

void ScriptedBackend::dump(const std::string& name, const Machine& machine) {
  const std::string base = dumpDirectory_ + "/" + name;
  std::ofstream text(base + ".txt", std::ios::binary | std::ios::trunc);
  text << textDump(machine.text);
  if (!text.flush()) throw RuntimeFault{errno ? errno : 5, "cannot write " + base + ".txt"};
  if (machine.graphics) writePng(machine.raster, base + ".png");
}

KeyInput ScriptedBackend::waitKey(Machine& machine) {
  pollsWithoutEvent_ = 0;
  while (next_ < script_.events.size()) {
    const ScriptEvent& event = script_.events[next_++];
    if (event.kind == ScriptEvent::Kind::key) return event.key;
    apply(event, machine);
  }
  throw ProgramEnd{exitBreak, "replay: script ended while waiting for a key"};
}

void ScriptedBackend::finish(Machine& machine) {
  while (next_ < script_.events.size() && script_.events[next_].kind != ScriptEvent::Kind::key)
    apply(script_.events[next_++], machine);
}

void ScriptedBackend::pollMouse(Machine& machine) {
  if (next_ < script_.events.size() && script_.events[next_].kind != ScriptEvent::Kind::key) {
    pollsWithoutEvent_ = 0;
    apply(script_.events[next_++], machine);
    return;
  }
  if (++pollsWithoutEvent_ >= pollLimit)
    throw ProgramEnd{exitBreak,
                     "replay: the program polls the mouse but the script has no mouse event next"};
}

}  // namespace wayplan
