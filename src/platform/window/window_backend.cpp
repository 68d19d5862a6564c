#include "platform/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>

#include "platform/program_end.h"

namespace wayplan {

std::unique_ptr<WindowBackend> WindowBackend::open(WindowOptions options) {
  std::unique_ptr<WindowBackend> backend(new WindowBackend(std::move(options)));
  if (!backend->start()) return nullptr;
  return backend;
}

WindowBackend::WindowBackend(WindowOptions options) : options_(std::move(options)) {
  if (options_.script)
    player_.emplace(*options_.script, [this](const std::string& name, const Machine& machine) {
      dump(name, machine);
    });
}

bool WindowBackend::start() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL would turn SIGINT and SIGTERM alike into a quit event; the signals are ours, so that
  // SIGTERM and SIGHUP end the run with 128 + n and SIGINT as the break.
  signals_.emplace();
  int width = options_.width;
  int height = options_.height;
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = std::max(1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / 480));
    width = 640 * scale;
    height = 480 * scale;
  }
  window_ = SDL_CreateWindow("WayPlan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, 640, 480);  // never less than the picture at scale 1
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;
  readRefreshRate();
  SDL_StartTextInput();
  const Clock::time_point now = Clock::now();
  blinkEpoch_ = now;
  nextFrame_ = now;
  return true;
}

WindowBackend::~WindowBackend() {
  if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
  signals_.reset();
}

void WindowBackend::readRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  int rate = 60;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    rate = mode.refresh_rate;
  frameInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate;
}

GraphicsSize WindowBackend::graphicsSize() {
  return options_.script ? options_.script->screen : GraphicsSize{};
}

// ---- Signals ------------------------------------------------------------------------------

void WindowBackend::takeSignal() {
  if (const int signal = SignalHandling::pending(); signal != 0 && signalCode_ == 0) {
    signalCode_ = signal;
    breakRequested_ = true;
  }
}

int WindowBackend::breakCode() {
  return signalCode_ == 0 || signalCode_ == SIGINT ? exitBreak : 128 + signalCode_;
}

// ---- Backend ------------------------------------------------------------------------------

void WindowBackend::present(const Machine& machine) {
  if (!options_.script) followProgramPointer(machine);
  const Clock::time_point now = Clock::now();
  if (now < nextFrame_ || now < nextPump_) return;  // between frames: nothing to do, and cheaply
  nextPump_ = now + frameInterval_;
  pumpEvents();
  drawIfChanged(machine, false);
}

KeyInput WindowBackend::waitKey(Machine& machine) {
  if (options_.script) return nextScriptKey(machine);
  for (;;) {
    pumpEvents();
    if (breakRequested_) {
      breakRequested_ = false;
      if (signalCode_ != 0 && signalCode_ != SIGINT) throw ProgramEnd{breakCode(), {}};
      return {KeyInput::Kind::breakKey, 0};
    }
    if (!keys_.empty()) {
      const KeyInput key = keys_.front();
      keys_.pop_front();
      blinkEpoch_ = Clock::now();
      return key;
    }
    drawIfChanged(machine, true);  // the question must be on screen before the answer
    waitForEvents(machine, Clock::time_point::max());
  }
}

void WindowBackend::pollMouse(Machine& machine) {
  if (player_) {
    player_->poll(machine);
    return;
  }
  followProgramPointer(machine);
  pumpEvents();
  // The picking loop reads only the mouse, so closing the window must end the program here.
  if (breakRequested_) {
    breakRequested_ = false;
    throw ProgramEnd{breakCode(), {}};
  }
  if (applyPointer(machine) || !buttonStates_.empty()) return;
  drawIfChanged(machine, false);
  // The program polls in a loop; waiting up to a frame for input keeps it from spinning.
  SDL_WaitEventTimeout(
      nullptr,
      static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(frameInterval_).count()));
}

bool WindowBackend::keyWaiting(Machine&) {
  if (player_) return player_->keyNext();
  return !keys_.empty();
}

bool WindowBackend::breakPending() {
  if (!breakRequested_) return false;
  breakRequested_ = false;
  return true;
}

void WindowBackend::pause(Machine& machine, int milliseconds) {
  if (options_.script) {
    drawIfChanged(machine, false);
    return;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    pumpEvents();
    if (breakRequested_) return;  // noticed by the next output or key read
    drawIfChanged(machine, false);
    if (Clock::now() >= deadline) return;
    waitForEvents(machine, deadline);
  }
}

}  // namespace wayplan
