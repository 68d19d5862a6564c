#pragma once

struct SDL_Window;

namespace wayplan::window {

// Whether full screen can be left to the window system: true unless the window is on an X
// server that runs no window manager taking full-screen requests. Without one, asking for full
// screen changes SDL's idea of the window's size but not the window.
bool windowSystemDoesFullScreen(SDL_Window* window);

// From now on, losing the connection to the X server throws the end of the run as a hangup
// from inside whichever call noticed it, instead of letting Xlib end the process with its own
// message; displayLost() then says so, and nothing may call SDL's video functions again.
void endRunWhenDisplayLost();
bool displayLost();

}  // namespace wayplan::window
