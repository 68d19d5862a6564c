#include "platform/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/program_end.h"
#include "platform/window/window_x11.h"

namespace wayplan {

namespace {

bool nonEmpty(const char* value) {
  return value != nullptr && *value != '\0';
}

// Whether a comma-separated list of driver names holds `name`, in any case.
bool namesDriver(const char* list, std::string_view name) {
  if (!nonEmpty(list)) return false;
  const std::string_view names(list);
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t end = std::min(names.find(',', start), names.size());
    const std::string_view item = names.substr(start, end - start);
    if (item.size() == name.size() &&
        std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
    start = end + 1;
  }
  return false;
}

std::string displayName() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (nonEmpty(x)) return std::string("display '") + x + "'";
  if (nonEmpty(wayland)) return std::string("Wayland display '") + wayland + "'";
  return "display";
}

// The drivers of the displays the environment names, comma-separated.
std::string namedDrivers() {
  std::string drivers = nonEmpty(std::getenv("DISPLAY")) ? "x11" : "";
  if (nonEmpty(std::getenv("WAYLAND_DISPLAY"))) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// Starts SDL's video on a real display; says why not when it cannot. Left to itself SDL falls
// back to its offscreen driver when the display cannot be opened: an invisible window that waits
// for keys forever. Only the displays the environment names are tried: the Wayland library
// complains on stderr when there is none.
std::optional<std::string> startVideo() {
  if (!nonEmpty(SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
    const std::string drivers = namedDrivers();
    if (drivers.empty()) return "no display is named";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (!namesDriver("x11,wayland", driver) &&
                            !namesDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return std::string("SDL offers only its ") + (driver ? driver : "unknown") + " driver";
  }
  return std::nullopt;
}

// The size asked for (at least the minimum), or else the largest whole multiple of 640 x 480 within
// nine tenths of the display's usable area.
SDL_Point firstWindowSize(int width, int height) {
  if (width > 0 && height > 0)
    return {std::max(width, window::minimumWidth), std::max(height, window::minimumHeight)};
  SDL_Rect usable{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = std::max(1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / 480));
  return {640 * scale, 480 * scale};
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::open(WindowOptions options, std::string* why) {
  std::unique_ptr<WindowBackend> backend(new WindowBackend(std::move(options)));
  std::string reason;
  bool started = false;
  try {
    started = backend->start(reason);
  } catch (const ProgramEnd& lost) {  // the display went away while the window was being made
    reason = "cannot open a window on the " + displayName() + ": the connection was lost";
  }
  if (!started) {
    if (why != nullptr) *why = reason;
    return nullptr;
  }
  return backend;
}

WindowBackend::WindowBackend(WindowOptions options) : options_(std::move(options)) {
  // A font that cannot be read leaves the window open: the program's start says so, as the
  // refusal of its font, in the window and on stderr.
  if (const std::optional<VgaFont> font = readVgaFont(options_.fontPath, fontProblem_))
    useVgaFont(*font);
  if (options_.script)
    player_.emplace(*options_.script, [this](const std::string& name, const Machine& machine) {
      dump(name, machine);
    });
}

bool WindowBackend::start(std::string& why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const auto fail = [&](const std::string& what) {
    why = "cannot open a window on the " + displayName() + ": " + what;
    return false;
  };
  if (const std::optional<std::string> failure = startVideo()) return fail(*failure);
  window::endRunWhenDisplayLost();  // from the first request on, the window shown or not
  // SDL would turn SIGINT and SIGTERM alike into a quit event; the signals are ours, so that
  // SIGTERM and SIGHUP end the run with 128 + n and SIGINT as the break.
  signals_.emplace();
  const SDL_Point size = firstWindowSize(options_.width, options_.height);
  window_ = SDL_CreateWindow("WayPlan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                             size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return fail(SDL_GetError());
  SDL_SetWindowMinimumSize(window_, window::minimumWidth, window::minimumHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return fail(SDL_GetError());
  readRefreshRate();
  SDL_StartTextInput();
  const Clock::time_point now = Clock::now();
  blinkEpoch_ = now;
  nextFrame_ = now;
  return true;
}

WindowBackend::~WindowBackend() {
  if (window::displayLost()) {
    // Xlib may hold its lock from the call that found the connection gone; the process ends
    // next, and with it the window.
    signals_.reset();
    return;
  }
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
  if (const int code = SignalHandling::endingCode(); code != 0 && signalEndCode_ == 0) {
    signalEndCode_ = code;
    breakRequested_ = true;
  }
}

void WindowBackend::endIfDisplayLost() {
  if (window::displayLost())
    throw ProgramEnd{128 + SIGHUP, "wayplan: the connection to the display was lost"};
}

int WindowBackend::breakCode() {
  return signalEndCode_ != 0 ? signalEndCode_ : exitBreak;
}

// ---- Backend ------------------------------------------------------------------------------

void WindowBackend::present(const Machine& machine) {
  if (window::displayLost()) return;
  if (!options_.script) followProgramPointer(machine);
  const Clock::time_point now = Clock::now();
  if (now < nextFrame_ || now < nextPump_) return;  // between frames: nothing to do, and cheaply
  nextPump_ = now + frameInterval_;
  pumpEvents();
  drawIfChanged(machine, false);
}

KeyInput WindowBackend::waitKey(Machine& machine) {
  endIfDisplayLost();
  if (options_.script) return nextScriptKey(machine);
  for (;;) {
    pumpEvents();
    if (const auto breakKey = takeBreakKey()) return *breakKey;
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
  endIfDisplayLost();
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

std::optional<KeyInput> WindowBackend::takeBreakKey() {
  if (!breakRequested_) return std::nullopt;
  breakRequested_ = false;
  // Only Ctrl-C, SIGINT and closing the window are the break key; other signals end the run.
  if (signalEndCode_ != 0 && signalEndCode_ != exitBreak) throw ProgramEnd{breakCode(), {}};
  return KeyInput{KeyInput::Kind::breakKey, 0};
}

bool WindowBackend::breakPending() {
  if (!breakRequested_) return false;
  breakRequested_ = false;
  return true;
}

void WindowBackend::pause(Machine& machine, int milliseconds) {
  if (window::displayLost()) return;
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
