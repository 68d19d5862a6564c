#include "platform/window/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <vector>

#include "platform/program_end.h"

#if defined(WAYPLAN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define WAYPLAN_WINDOW_X11 1
#endif

namespace wayplan::window {

namespace {

std::atomic<bool> lost{false};

#ifdef WAYPLAN_WINDOW_X11
Display* x11Display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// The atoms a property on the root window lists; empty when it is not there.
std::vector<Atom> rootAtoms(Display* display, const char* name) {
  std::vector<Atom> atoms;
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return atoms;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return atoms;
}

[[noreturn]] int onLostConnection(Display*) {
  lost = true;
  // Thrown through Xlib and SDL, whose frames carry unwind tables: the run ends as the
  // driver's stops do, files closed, and nothing touches the dead connection again.
  throw ProgramEnd{128 + SIGHUP, "wayplan: the connection to the display was lost"};
}
#endif

}  // namespace

bool windowSystemDoesFullScreen(SDL_Window* window) {
#ifdef WAYPLAN_WINDOW_X11
  Display* display = x11Display(window);
  if (display == nullptr) return true;
  if (rootAtoms(display, "_NET_SUPPORTING_WM_CHECK").empty()) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  for (const Atom atom : rootAtoms(display, "_NET_SUPPORTED"))
    if (fullScreen != None && atom == fullScreen) return true;
  return false;
#else
  (void)window;
  return true;
#endif
}

void endRunWhenDisplayLost() {
  lost = false;
#ifdef WAYPLAN_WINDOW_X11
  XSetIOErrorHandler(onLostConnection);
#endif
}

bool displayLost() {
  return lost;
}

}  // namespace wayplan::window
