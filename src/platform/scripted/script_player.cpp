#include "platform/scripted/script_player.h"

#include <algorithm>

#include "platform/program_end.h"

namespace wayplan {

void ScriptPlayer::apply(const ScriptEvent& event, Machine& machine) {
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
      dump_(event.name, machine);
      break;
    case ScriptEvent::Kind::key:
      break;
  }
}

std::optional<KeyInput> ScriptPlayer::step(Machine& machine) {
  pollsWithoutEvent_ = 0;
  const ScriptEvent& event = script_.events[next_++];
  if (event.kind == ScriptEvent::Kind::key) return event.key;
  apply(event, machine);
  return std::nullopt;
}

KeyInput ScriptPlayer::nextKey(Machine& machine) {
  while (!atEnd())
    if (const auto key = step(machine)) return *key;
  throw ProgramEnd{exitBreak, "replay: script ended while waiting for a key"};
}

void ScriptPlayer::poll(Machine& machine) {
  if (!atEnd() && script_.events[next_].kind != ScriptEvent::Kind::key) {
    step(machine);
    return;
  }
  if (++pollsWithoutEvent_ >= pollLimit)
    throw ProgramEnd{exitBreak,
                     "replay: the program polls the mouse but the script has no mouse event next"};
}

void ScriptPlayer::finish(Machine& machine) {
  while (!atEnd() && script_.events[next_].kind != ScriptEvent::Kind::key) step(machine);
}

}  // namespace wayplan
