#include "platform/script/script_player.h"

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
      pressUnseen_ = true;
      releaseHeld_ = false;
      ++mouse.version;
      break;
    case ScriptEvent::Kind::release:
      if (pressUnseen_) {
        releaseHeld_ = true;
        break;
      }
      mouse.buttons = 0;
      ++mouse.version;
      break;
    case ScriptEvent::Kind::click:
      mouse.buttons = event.buttons;
      pressUnseen_ = true;
      releaseHeld_ = true;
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
  // A press that came since the last poll is kept for this one, even when its release came too;
  // the release then follows at the next poll.
  if (pressUnseen_) {
    pressUnseen_ = false;
    pollsWithoutEvent_ = 0;
    return;
  }
  if (releaseHeld_) {
    releaseHeld_ = false;
    machine.mouse.buttons = 0;
    ++machine.mouse.version;
    pollsWithoutEvent_ = 0;
    return;
  }
  if (!atEnd() && script_.events[next_].kind != ScriptEvent::Kind::key) {
    step(machine);
    pressUnseen_ = false;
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
