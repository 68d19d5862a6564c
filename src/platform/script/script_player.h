#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/model/backend.h"
#include "platform/script/script.h"

namespace wayplan {

// Plays a replay script into the machine: the rules every scripted presentation shares. Keys are
// handed out one by one; mouse events change the machine's mouse state; dumps go to `dump`.
class ScriptPlayer {
 public:
  static constexpr int pollLimit = 10000;
  using Dump = std::function<void(const std::string& name, const Machine& machine)>;

  ScriptPlayer(const Script& script, Dump dump) : script_(script), dump_(std::move(dump)) {}

  bool atEnd() const { return next_ >= script_.events.size(); }
  // Whether the next event is a key.
  bool keyNext() const { return !atEnd() && script_.events[next_].kind == ScriptEvent::Kind::key; }
  std::size_t eventsLeft() const { return script_.events.size() - next_; }

  // Takes the next event: a key is handed back, anything else is applied.
  std::optional<KeyInput> step(Machine& machine);
  // The next key, the mouse events and dumps before it applied; ends the run when none is left.
  KeyInput nextKey(Machine& machine);
  // A mouse poll applies the next event when it is a mouse event or a dump; too many polls in a
  // row without one end the run. Like a real mouse driver, a press is kept until a poll has seen
  // it: a press and its release that came between two polls still count as one click.
  void poll(Machine& machine);
  // At the end of the run: the mouse events and dumps left before the next key.
  void finish(Machine& machine);

 private:
  void apply(const ScriptEvent& event, Machine& machine);

  const Script& script_;
  Dump dump_;
  std::size_t next_ = 0;
  int pollsWithoutEvent_ = 0;
  bool pressUnseen_ = false;  // a press no poll has reported yet
  bool releaseHeld_ = false;  // its release, kept back until a poll has seen the press
};

}  // namespace wayplan
