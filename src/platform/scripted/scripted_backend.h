#pragma once

#include <cstddef>
#include <string>

#include "platform/clock.h"
#include "platform/model/backend.h"
#include "platform/script/script.h"
#include "platform/script/script_player.h"

namespace wayplan {

// The headless back end: keyboard, mouse and clock come from a script; dumps write the model
// to NAME.txt (and, in graphics mode, NAME.png and the overlay as NAME.overlay.txt) in
// `dumpDirectory`.
class ScriptedBackend : public Backend {
 public:
  static constexpr int pollLimit = ScriptPlayer::pollLimit;

  explicit ScriptedBackend(Script script, std::string dumpDirectory = ".")
      : script_(std::move(script)),
        dumpDirectory_(std::move(dumpDirectory)),
        player_(script_,
                [this](const std::string& name, const Machine& machine) { dump(name, machine); }) {}
  ScriptedBackend(const ScriptedBackend&) = delete;
  ScriptedBackend& operator=(const ScriptedBackend&) = delete;

  void present(const Machine&) override {}
  KeyInput waitKey(Machine& machine) override { return player_.nextKey(machine); }
  void pollMouse(Machine& machine) override { player_.poll(machine); }
  bool keyWaiting(Machine&) override { return player_.keyNext(); }
  bool mouseAvailable() override { return script_.mousePresent; }
  void bell(Machine&) override {}
  void pause(Machine&, int milliseconds) override { pausedMilliseconds_ += milliseconds; }
  GraphicsSize graphicsSize() override { return script_.screen; }

  // At the end of the run: applies the mouse events and dumps left before the next key, so a
  // script can dump the screen the program ended on.
  void finish(Machine& machine) { player_.finish(machine); }

  const Script& script() const { return script_; }
  std::size_t eventsLeft() const { return player_.eventsLeft(); }
  long long pausedMilliseconds() const { return pausedMilliseconds_; }

 private:
  void dump(const std::string& name, const Machine& machine);

  Script script_;
  std::string dumpDirectory_;
  ScriptPlayer player_;
  long long pausedMilliseconds_ = 0;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(DateTime time) : time_(time) {}
  DateTime now() const override { return time_; }

 private:
  DateTime time_;
};

}  // namespace wayplan
