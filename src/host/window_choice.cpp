#include "host/window_choice.h"

#ifdef WAYPLAN_HAVE_SDL
#include <cstdlib>

#include "platform/window/window_backend.h"
#endif

namespace wayplan {

#ifdef WAYPLAN_HAVE_SDL

namespace {

bool nonEmpty(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Backend> openWindowBackend(std::string& why) {
  why.clear();
  // Without a graphical session SDL could still take over the whole screen through the kernel's
  // display driver; the terminal is the right presentation then.
  if (!nonEmpty(std::getenv("DISPLAY")) && !nonEmpty(std::getenv("WAYLAND_DISPLAY")) &&
      !nonEmpty(std::getenv("SDL_VIDEODRIVER")))
    return nullptr;
  return WindowBackend::open({}, &why);
}

#else

// Built without SDL2: no window, the terminal is used.
std::unique_ptr<Backend> openWindowBackend(std::string&) {
  return nullptr;
}

#endif

}  // namespace wayplan
