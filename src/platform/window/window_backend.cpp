#include "platform/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/model/png.h"
#include "platform/program_end.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/window/window_keys.h"
#include "platform/window_choice.h"

namespace wayplan {

namespace {

// SDL would turn SIGINT and SIGTERM alike into a quit event; we keep which signal came, so that
// SIGTERM and SIGHUP end the run with 128 + n and SIGINT as the break.
volatile std::sig_atomic_t pendingSignal = 0;
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(endingSignals)];

void onEndingSignal(int signal) {
  pendingSignal = signal;
}

void installSignalHandlers() {
  pendingSignal = 0;
  for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaction(endingSignals[i], &action, &previousActions[i]);
  }
}

void restoreSignalHandlers() {
  for (std::size_t i = 0; i < std::size(endingSignals); ++i)
    sigaction(endingSignals[i], &previousActions[i], nullptr);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// The VGA text cursor changes every 16 frames of its 70 Hz refresh. As desktops do, it stops
// blinking (and stays on) a while after the last output or key, so a waiting window costs nothing.
constexpr auto blinkHalfPeriod = 229ms;
constexpr auto blinkFor = 10s;
constexpr auto flashLength = 150ms;
constexpr int beepFrequency = 880;
constexpr int beepMilliseconds = 150;

[[noreturn]] void sdlFault(const char* what) {
  throw RuntimeFault{EIO, std::string("window: ") + what + ": " + SDL_GetError()};
}

bool nonEmpty(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Backend> openWindowBackend() {
  // Without a graphical session SDL could still take over the whole screen through the kernel's
  // display driver; the terminal is the right presentation then.
  if (!nonEmpty(std::getenv("DISPLAY")) && !nonEmpty(std::getenv("WAYLAND_DISPLAY")) &&
      !nonEmpty(std::getenv("SDL_VIDEODRIVER")))
    return nullptr;
  return WindowBackend::open();
}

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
  installSignalHandlers();
  signalsInstalled_ = true;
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
  if (signalsInstalled_) restoreSignalHandlers();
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

// ---- Drawing ------------------------------------------------------------------------------

WindowBackend::Shown WindowBackend::stateOf(const Machine& machine, Clock::time_point now) const {
  Shown s;
  s.valid = true;
  s.graphics = machine.graphics;
  if (machine.graphics) {
    s.rasterVersion = machine.raster.version;
    s.rasterWidth = machine.raster.width;
    s.rasterHeight = machine.raster.height;
    s.mouseInstalled = machine.mouse.installed;
    s.mouseX = machine.mouse.x;
    s.mouseY = machine.mouse.y;
    s.visibility = machine.mouse.visibility;
  } else {
    s.textVersion = machine.text.version;
    const Clock::duration sinceChange = now - blinkEpoch_;
    s.cursorOn = sinceChange >= blinkFor || sinceChange / blinkHalfPeriod % 2 == 0;
  }
  s.flashing = now < flashUntil_;
  return s;
}

bool WindowBackend::needsFrame(const Machine& machine, Clock::time_point now) const {
  const Shown s = stateOf(machine, now);
  return outputDirty_ || !shown_.valid || !s.samePicture(shown_) || s.flashing != shown_.flashing;
}

void WindowBackend::drawIfChanged(const Machine& machine, bool force) {
  const Clock::time_point now = Clock::now();
  if (!force && now < nextFrame_) return;
  if (!machine.graphics && machine.text.version != shown_.textVersion) blinkEpoch_ = now;
  const Shown s = stateOf(machine, now);
  const bool pictureChanged = !shown_.valid || !s.samePicture(shown_);
  if (!pictureChanged && !outputDirty_ && s.flashing == shown_.flashing) return;
  if (pictureChanged) drawPicture(machine, s.cursorOn);
  render(s.flashing, nullptr);
  shown_ = s;
  outputDirty_ = false;
  nextFrame_ = now + frameInterval_;
}

void WindowBackend::drawPicture(const Machine& machine, bool cursorOn) {
  if (machine.graphics)
    window::drawRaster(machine.raster, machine.mouse, picture_);
  else
    window::drawTextScreen(machine.text, cursorOn, picture_);
  if (graphics_ != machine.graphics || pictureWidth_ != picture_.width ||
      pictureHeight_ != picture_.height) {
    graphics_ = machine.graphics;
    pictureWidth_ = picture_.width;
    pictureHeight_ = picture_.height;
    updateSystemCursor();
  }
}

void WindowBackend::render(bool flashing, window::Frame* readBack) {
  if (texture_ == nullptr || textureWidth_ != picture_.width || textureHeight_ != picture_.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 picture_.width, picture_.height);
    if (texture_ == nullptr) sdlFault("cannot make the picture texture");
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureWidth_ = picture_.width;
    textureHeight_ = picture_.height;
  }
  const window::Frame* source = &picture_;
  if (flashing) {
    flashed_ = picture_;
    for (std::uint32_t& pixel : flashed_.pixels) pixel ^= 0xFFFFFF;
    source = &flashed_;
  }
  if (SDL_UpdateTexture(texture_, nullptr, source->pixels.data(), source->width * 4) != 0)
    sdlFault("cannot update the picture");
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const window::Placement p =
      window::placePicture(picture_.width, picture_.height, outputWidth, outputHeight);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{p.x, p.y, picture_.width * p.scale, picture_.height * p.scale};
  if (SDL_RenderCopy(renderer_, texture_, nullptr, &target) != 0) sdlFault("cannot draw");
  if (readBack != nullptr) {
    readBack->resize(outputWidth, outputHeight);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, readBack->pixels.data(),
                             outputWidth * 4) != 0)
      sdlFault("cannot read the window's pixels");
    for (std::uint32_t& pixel : readBack->pixels) pixel &= 0xFFFFFF;
  }
  SDL_RenderPresent(renderer_);
  ++frames_;
}

window::Frame WindowBackend::captureOutput(const Machine& machine) {
  drawPicture(machine, !machine.graphics);
  window::Frame output;
  render(false, &output);
  shown_.valid = false;  // the next frame shows the blink phase and flash of its own time
  return output;
}

std::optional<Raster> WindowBackend::screenshot(const Machine& machine, std::string& why) {
  const window::Frame output = captureOutput(machine);
  return window::scaleBack(output, picture_.width, picture_.height, why);
}

WindowBackend::Clock::time_point WindowBackend::nextWake(const Machine& machine,
                                                         Clock::time_point now) const {
  Clock::time_point wake = Clock::time_point::max();
  if (needsFrame(machine, now)) wake = std::max(now, nextFrame_);
  if (!machine.graphics && now - blinkEpoch_ < blinkFor) {
    const auto phases = (now - blinkEpoch_) / blinkHalfPeriod;
    wake = std::min(wake, blinkEpoch_ + (phases + 1) * blinkHalfPeriod);
  }
  if (now < flashUntil_) wake = std::min(wake, flashUntil_);
  return wake;
}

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

// ---- Signals ------------------------------------------------------------------------------

int WindowBackend::breakCode() {
  return signalCode_ == 0 || signalCode_ == SIGINT ? exitBreak : 128 + signalCode_;
}

// ---- Input --------------------------------------------------------------------------------

void WindowBackend::pumpEvents() {
  // Not SDL_PollEvent: it stops at a marker that an earlier wait may have left in the queue,
  // leaving the events queued after it for the next call.
  SDL_PumpEvents();
  SDL_Event events[32];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    for (int i = 0; i < count; ++i) handle(events[i]);
  if (const int signal = pendingSignal) {
    pendingSignal = 0;
    signalCode_ = signal;
    breakRequested_ = true;
  }
}

void WindowBackend::handle(const SDL_Event& event) {
  const bool scripted = options_.script.has_value();
  switch (event.type) {
    case SDL_QUIT:
      breakRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          breakRequested_ = true;
          break;
        case SDL_WINDOWEVENT_ENTER:
          pointerInWindow_ = true;
          updateSystemCursor();
          break;
        case SDL_WINDOWEVENT_LEAVE:
          pointerInWindow_ = false;
          updateSystemCursor();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:  // a release elsewhere may never be reported
          if (buttons_ != 0) {
            buttons_ = 0;
            buttonStates_.push_back(0);
          }
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          readRefreshRate();
          outputDirty_ = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          outputDirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const Uint16 modifiers = event.key.keysym.mod;
      if (window::isFullscreenToggle(key, modifiers)) {
        if (!event.key.repeat) toggleFullscreen();
      } else if (window::isBreakKey(key, modifiers)) {
        breakRequested_ = true;
      } else if (!scripted) {
        if (const std::optional<KeyInput> input = window::keyFromKeyDown(key, modifiers))
          keys_.push_back(*input);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (!scripted)
        for (const KeyInput& input : window::keysFromText(event.text.text)) keys_.push_back(input);
      break;
    case SDL_MOUSEMOTION:
      if (!scripted) pointerAt(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = event.button.button == SDL_BUTTON_LEFT    ? 1
                      : event.button.button == SDL_BUTTON_RIGHT ? 2
                                                                : 0;
      if (scripted || bit == 0) break;
      pointerAt(event.button.x, event.button.y);
      buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
      buttonStates_.push_back(buttons_);
      break;
    }
    default:
      break;
  }
}

void WindowBackend::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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

void WindowBackend::bell(Machine&) {
  if (options_.sound && startAudio()) {
    beep();
    return;
  }
  flashUntil_ = Clock::now() + flashLength;
}

// ---- Sound --------------------------------------------------------------------------------

bool WindowBackend::startAudio() {
  if (audioTried_) return audioDevice_ != 0;
  audioTried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 22050;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  SDL_AudioSpec obtained{};
  audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audioDevice_ == 0) return false;
  SDL_PauseAudioDevice(audioDevice_, 0);
  return true;
}

void WindowBackend::beep() {
  // A square wave like the PC speaker's, at a moderate level.
  const int rate = 22050;
  const int count = rate * beepMilliseconds / 1000;
  const int halfWave = rate / beepFrequency / 2;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) samples[i] = (i / halfWave) % 2 ? 3000 : -3000;
  SDL_ClearQueuedAudio(audioDevice_);
  SDL_QueueAudio(audioDevice_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

// ---- Test mode ----------------------------------------------------------------------------

KeyInput WindowBackend::nextScriptKey(Machine& machine) {
  for (;;) {
    pumpEvents();
    if (breakRequested_) {
      breakRequested_ = false;
      if (signalCode_ != 0 && signalCode_ != SIGINT) throw ProgramEnd{breakCode(), {}};
      return {KeyInput::Kind::breakKey, 0};
    }
    drawIfChanged(machine, true);
    if (player_->atEnd()) return player_->nextKey(machine);  // ends the run
    if (const auto key = player_->step(machine)) return *key;
  }
}

void WindowBackend::finish(Machine& machine) {
  if (player_) player_->finish(machine);
}

void WindowBackend::dump(const std::string& name, const Machine& machine) {
  std::string why;
  const std::optional<Raster> shot = screenshot(machine, why);
  if (!shot) throw RuntimeFault{EIO, "window screenshot " + name + ": " + why};
  writePng(*shot, options_.dumpDirectory + "/" + name + ".png");
  if (options_.onDump) options_.onDump(name, machine, *shot);
}

}  // namespace wayplan
