#include "platform/window_choice.h"

#ifndef WAYPLAN_HAVE_SDL
namespace wayplan {
// Built without SDL2: no window, the terminal is used.
std::unique_ptr<Backend> openWindowBackend() { return nullptr; }
}  // namespace wayplan
#endif
