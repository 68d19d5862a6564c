// The window's events: keys, the pointer and its buttons, and the window's own changes.
#include <SDL.h>

#include <algorithm>

#include "platform/window/window_backend.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_x11.h"

namespace wayplan {

void WindowBackend::waitForEvents(const Machine& machine, Clock::time_point until) {
  const Clock::time_point now = Clock::now();
  const Clock::time_point wake = std::min(until, nextWake(machine, now));
  SDL_Event event;
  int got = 0;
  if (wake == Clock::time_point::max()) {
    constexpr int signalCheckMs = 100;  // a signal does not wake SDL's wait
    got = SDL_WaitEventTimeout(&event, signalCheckMs);
  } else {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
    if (left <= 0) return;
    got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(left, 1 << 30)));
  }
  if (got) {
    handle(event);
    pumpEvents();
  }
}

void WindowBackend::pumpEvents() {
  // Not SDL_PollEvent: it stops at a marker that an earlier wait may have left in the queue,
  // leaving the events queued after it for the next call.
  SDL_PumpEvents();
  SDL_Event events[32];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    for (int i = 0; i < count; ++i) handle(events[i]);
  takeSignal();
}

void WindowBackend::handle(const SDL_Event& event) {
  using Handler = void (WindowBackend::*)(const SDL_Event&);
  static constexpr struct {
    Uint32 type;
    Handler handler;
  } handlers[] = {
      {SDL_QUIT, &WindowBackend::handleQuit},
      {SDL_WINDOWEVENT, &WindowBackend::handleWindowEvent},
      {SDL_KEYDOWN, &WindowBackend::handleKeyDown},
      {SDL_TEXTINPUT, &WindowBackend::handleTextInput},
      {SDL_MOUSEMOTION, &WindowBackend::handleMouseMotion},
      {SDL_MOUSEBUTTONDOWN, &WindowBackend::handleMouseButton},
      {SDL_MOUSEBUTTONUP, &WindowBackend::handleMouseButton},
  };
  for (const auto& entry : handlers)
    if (entry.type == event.type) {
      (this->*entry.handler)(event);
      return;
    }
}

void WindowBackend::handleQuit(const SDL_Event&) {
  breakRequested_ = true;
}

void WindowBackend::handleWindowEvent(const SDL_Event& event) {
  using Action = void (*)(WindowBackend&);
  static constexpr Action redraw = [](WindowBackend& w) { w.outputDirty_ = true; };
  static constexpr struct {
    Uint8 event;
    Action action;
  } actions[] = {
      {SDL_WINDOWEVENT_CLOSE, [](WindowBackend& w) { w.breakRequested_ = true; }},
      {SDL_WINDOWEVENT_ENTER, [](WindowBackend& w) { w.setPointerInWindow(true); }},
      {SDL_WINDOWEVENT_LEAVE, [](WindowBackend& w) { w.setPointerInWindow(false); }},
      // A release elsewhere may never be reported.
      {SDL_WINDOWEVENT_FOCUS_LOST, [](WindowBackend& w) { w.releaseButtons(); }},
      {SDL_WINDOWEVENT_DISPLAY_CHANGED,
       [](WindowBackend& w) {
         w.readRefreshRate();
         w.outputDirty_ = true;
       }},
      {SDL_WINDOWEVENT_SHOWN, redraw},
      {SDL_WINDOWEVENT_EXPOSED, redraw},
      {SDL_WINDOWEVENT_SIZE_CHANGED,
       [](WindowBackend& w) {
         w.keepMinimumSize();
         w.outputDirty_ = true;
       }},
      {SDL_WINDOWEVENT_RESTORED, redraw},
      {SDL_WINDOWEVENT_MAXIMIZED, redraw},
  };
  for (const auto& entry : actions)
    if (entry.event == event.window.event) {
      entry.action(*this);
      return;
    }
}

void WindowBackend::handleKeyDown(const SDL_Event& event) {
  const SDL_Keycode key = event.key.keysym.sym;
  const Uint16 modifiers = event.key.keysym.mod;
  if (window::isFullscreenToggle(key, modifiers)) {
    if (!event.key.repeat) toggleFullscreen();
  } else if (window::isBreakKey(key, modifiers)) {
    breakRequested_ = true;
  } else if (!scripted()) {
    if (const std::optional<KeyInput> input = window::keyFromKeyDown(key, modifiers))
      keys_.push_back(*input);
  }
}

void WindowBackend::handleTextInput(const SDL_Event& event) {
  if (scripted()) return;
  for (const KeyInput& input : window::keysFromText(event.text.text)) keys_.push_back(input);
}

void WindowBackend::handleMouseMotion(const SDL_Event& event) {
  if (!scripted()) pointerAt(event.motion.x, event.motion.y);
}

void WindowBackend::handleMouseButton(const SDL_Event& event) {
  const int bit = event.button.button == SDL_BUTTON_LEFT     ? heldLeft
                  : event.button.button == SDL_BUTTON_RIGHT  ? heldRight
                  : event.button.button == SDL_BUTTON_MIDDLE ? heldMiddle
                                                             : 0;
  if (scripted() || bit == 0) return;
  pointerAt(event.button.x, event.button.y);
  held_ = event.type == SDL_MOUSEBUTTONDOWN ? held_ | bit : held_ & ~bit;
  // The middle button stands for both, which a trackpad can hardly press at once.
  reportButtons((held_ & heldLeft ? 1 : 0) | (held_ & heldRight ? 2 : 0) |
                (held_ & heldMiddle ? 3 : 0));
}

void WindowBackend::keepMinimumSize() {
  // Without a window manager nobody holds the window to its minimum size, and a smaller one
  // would crop the map.
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width >= window::minimumWidth && height >= window::minimumHeight) return;
  SDL_SetWindowSize(window_, std::max(width, window::minimumWidth),
                    std::max(height, window::minimumHeight));
}

void WindowBackend::releaseButtons() {
  held_ = 0;
  reportButtons(0);
}

void WindowBackend::reportButtons(int buttons) {
  if (buttons == buttons_) return;
  buttons_ = buttons;
  buttonStates_.push_back(buttons_);
}

void WindowBackend::setPointerInWindow(bool inside) {
  pointerInWindow_ = inside;
  updateSystemCursor();
}

void WindowBackend::toggleFullscreen() {
  const bool full =
      ownFullScreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) {
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (window::windowSystemDoesFullScreen(window_)) {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // No window manager to ask: the window covers the screen itself.
      SDL_Rect screen{0, 0, windowedWidth_, windowedHeight_};
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
      SDL_RaiseWindow(window_);
      ownFullScreen_ = true;
    }
  } else {
    if (!ownFullScreen_) SDL_SetWindowFullscreen(window_, 0);
    ownFullScreen_ = false;
    // Not every window manager brings back the size it had; none would without one.
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  outputDirty_ = true;
}

void WindowBackend::pointerAt(int windowX, int windowY) {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  // Window coordinates are points; on a HiDPI display an output pixel is smaller.
  pointerOutputX_ =
      windowWidth > 0
          ? static_cast<int>(static_cast<long long>(windowX) * outputWidth / windowWidth)
          : windowX;
  pointerOutputY_ =
      windowHeight > 0
          ? static_cast<int>(static_cast<long long>(windowY) * outputHeight / windowHeight)
          : windowY;
  pointerInWindow_ = true;
  pointerMoved_ = true;
  updateSystemCursor();
}

void WindowBackend::updateSystemCursor() {
  bool overSurface = false;
  if (graphics_ && pointerInWindow_) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const window::Placement p =
        window::placePicture(pictureWidth_, pictureHeight_, outputWidth, outputHeight);
    overSurface = pointerOutputX_ >= p.x && pointerOutputX_ < p.x + pictureWidth_ * p.scale &&
                  pointerOutputY_ >= p.y && pointerOutputY_ < p.y + pictureHeight_ * p.scale;
  }
  const int wanted = overSurface ? SDL_DISABLE : SDL_ENABLE;
  if (SDL_ShowCursor(SDL_QUERY) != wanted) SDL_ShowCursor(wanted);
}

// The program placed the pointer itself (the reset, a move, the first poll in graphics mode):
// the window's pointer goes there too, so that the user's next movement starts from where the
// drawn pointer stands, and movement from before the placing is dropped.
void WindowBackend::followProgramPointer(const Machine& machine) {
  const MouseState& mouse = machine.mouse;
  if (!mouse.installed || !machine.graphics) return;
  if (followed_ && mouse.x == followedX_ && mouse.y == followedY_) return;
  followed_ = true;
  followedX_ = mouse.x;
  followedY_ = mouse.y;
  pointerMoved_ = false;  // the program's placing wins over what the user did before it
  if (!pointerInWindow_ || SDL_GetMouseFocus() != window_) return;
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  if (outputWidth <= 0 || outputHeight <= 0) return;
  const window::Placement p =
      window::placePicture(machine.raster.width, machine.raster.height, outputWidth, outputHeight);
  // The centre of the pixel, so that the motion the warp reports maps back to the same pixel.
  const int outputX = p.x + mouse.x * p.scale + p.scale / 2;
  const int outputY = p.y + mouse.y * p.scale + p.scale / 2;
  SDL_WarpMouseInWindow(window_, outputX * windowWidth / outputWidth,
                        outputY * windowHeight / outputHeight);
}

bool WindowBackend::applyPointer(Machine& machine) {
  MouseState& mouse = machine.mouse;
  bool changed = false;
  if (pointerMoved_) {
    pointerMoved_ = false;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const int width = machine.raster.width;
    const int height = machine.raster.height;
    const window::Placement p = window::placePicture(width, height, outputWidth, outputHeight);
    const window::PicturePoint point =
        window::pictureFromOutput(p, width, height, pointerOutputX_, pointerOutputY_);
    if (point.x != mouse.x || point.y != mouse.y) {
      mouse.x = point.x;
      mouse.y = point.y;
      changed = true;
    }
  }
  if (!buttonStates_.empty()) {
    const int buttons = buttonStates_.front();
    buttonStates_.pop_front();
    if (buttons != mouse.buttons) {
      mouse.buttons = buttons;
      changed = true;
    }
  }
  followed_ = true;
  followedX_ = mouse.x;
  followedY_ = mouse.y;
  if (changed) ++mouse.version;
  return changed;
}

}  // namespace wayplan
