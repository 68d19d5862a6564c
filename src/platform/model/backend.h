#pragma once

#include <cstdint>
#include <string>

#include "platform/model/machine.h"

namespace wayplan {

struct KeyInput {
  enum class Kind { character, special, breakKey };
  Kind kind = Kind::character;
  std::uint8_t code = 0;  // the character, or the scan code of a special key
};

struct GraphicsSize {
  int width = 640;
  int height = 480;
};

// A presentation of the machine (scripted, terminal, window). It draws the model and turns real
// input into the model's key codes and mouse states; it never computes what the program shows.
class Backend {
 public:
  virtual ~Backend() = default;
  // The model changed; present it now or at the next frame. Never waits for input.
  virtual void present(const Machine& machine) = 0;
  // Presents the model, then waits for the next key. May throw ProgramEnd (a closed window, a
  // script that has run out of events).
  virtual KeyInput waitKey(Machine& machine) = 0;
  // Applies pending pointer input to machine.mouse without waiting.
  virtual void pollMouse(Machine& machine) = 0;
  // Whether waitKey would hand back a key at once; never waits. The map's mouse loop asks
  // between its polls, so keys work beside the mouse.
  virtual bool keyWaiting(Machine&) { return false; }
  // Whether a pointing device answers the mouse reset.
  virtual bool mouseAvailable() = 0;
  virtual void bell(Machine& machine) = 0;
  virtual void pause(Machine& machine, int milliseconds) = 0;
  // The graphics mode that automatic detection finds.
  virtual GraphicsSize graphicsSize() = 0;
  // True once when Ctrl-Break (or a terminating signal) arrived outside a key read; the console
  // checks it at every output. `breakCode` says which exit code it asks for.
  virtual bool breakPending() { return false; }
  virtual int breakCode() { return 255; }
  // Why the presentation has no font for the text screen (the file it reads at start is
  // missing or wrong); empty when it has one. Registering the font is refused then.
  virtual std::string textFontProblem() const { return {}; }
};

}  // namespace wayplan
