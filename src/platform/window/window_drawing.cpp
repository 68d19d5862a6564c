// The window's frames: the model drawn into the picture, scaled into the output, and when.
#include <SDL.h>

#include <algorithm>
#include <cerrno>

#include "platform/program_end.h"
#include "platform/window/window_backend.h"

namespace wayplan {

namespace {

using namespace std::chrono_literals;

// The VGA text cursor changes every 16 frames of its 70 Hz refresh. As desktops do, it stops
// blinking (and stays on) a while after the last output or key, so a waiting window costs nothing.
constexpr auto blinkHalfPeriod = 229ms;
constexpr auto blinkFor = 10s;

[[noreturn]] void sdlFault(const char* what) {
  throw RuntimeFault{EIO, std::string("window: ") + what + ": " + SDL_GetError()};
}

}  // namespace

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
    s.overlayVersion = machine.overlay.version;
  } else {
    s.textVersion = machine.text.version;
    s.overlayVersion = machine.overlay.version;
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
    window::drawRaster(machine.raster, machine.overlay, machine.mouse, picture_);
  else if (!machine.overlay.notice.empty())
    window::drawTextScreen(withNotice(machine.text, machine.overlay.notice), false, picture_);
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

}  // namespace wayplan
