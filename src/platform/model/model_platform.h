#pragma once

#include "platform/model/model_console.h"
#include "platform/model/model_mouse.h"
#include "platform/model/model_overlay.h"
#include "platform/model/model_surface.h"

namespace wayplan {

// The console, the surface, the mouse and the overlay over one machine model and one back end.
struct ModelDevices {
  explicit ModelDevices(Backend& backend)
      : console(machine, backend),
        surface(machine, backend),
        mouse(machine, backend),
        overlay(machine, backend) {}
  Machine machine;
  ModelConsole console;
  ModelSurface surface;
  ModelMouse mouse;
  ModelOverlay overlay;
};

}  // namespace wayplan
