#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/model/backend.h"
#include "platform/script/script.h"
#include "platform/script/script_player.h"
#include "platform/signals/signal_handling.h"
#include "platform/window/vga_font.h"
#include "platform/window/window_frame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace wayplan {

struct WindowOptions {
  // Test mode: keys, mouse and its presence come from the script instead of the user, its dumps
  // write screenshots of the window scaled back to the picture's pixels (NAME.png, palette PNG)
  // into `dumpDirectory`, and pauses take no time.
  std::optional<Script> script;
  std::string dumpDirectory = ".";
  // Test mode: called at each dump with the model and the screenshot just written.
  std::function<void(const std::string& name, const Machine&, const Raster&)> onDump;
  // The 8 x 16 console font of the text screen, read when the window opens.
  std::string fontPath = defaultVgaFontPath;
  bool sound = true;  // the bell as a beep when an audio device opens, else as a flash
  int width = 0;      // first size of the window; 0 chooses from the display
  int height = 0;
};

// The desktop window: the text screen in the 8 x 16 code page 437 font or the raster pixel for
// pixel, at the largest whole scale that fits, with black bars around it. Frames are drawn only
// when the model changed and at most at the display's refresh rate.
class WindowBackend : public Backend {
 public:
  // nullptr when SDL cannot open a window, saying why in `why` when given. Only a real display
  // (X11 or Wayland) counts, unless SDL_VIDEODRIVER names another driver.
  static std::unique_ptr<WindowBackend> open(WindowOptions options = {},
                                             std::string* why = nullptr);
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  void present(const Machine& machine) override;
  KeyInput waitKey(Machine& machine) override;
  void pollMouse(Machine& machine) override;
  bool keyWaiting(Machine& machine) override;
  // The window always has a pointer; in test mode the script says.
  bool mouseAvailable() override { return options_.script ? options_.script->mousePresent : true; }
  void bell(Machine& machine) override;
  void pause(Machine& machine, int milliseconds) override;
  GraphicsSize graphicsSize() override;
  bool breakPending() override;
  int breakCode() override;
  std::string textFontProblem() const override { return fontProblem_; }

  // Test mode, at the end of the run: applies the mouse events and dumps left before the next
  // key, so a script can dump the screen the program ended on.
  void finish(Machine& machine);

  // The model drawn now with the cursor shown and no flash, as the window's output pixels.
  window::Frame captureOutput(const Machine& machine);
  // The same scaled back to the picture's pixels; nullopt, saying why, when it is not crisp.
  std::optional<Raster> screenshot(const Machine& machine, std::string& why);
  std::uint64_t framesPresented() const { return frames_; }
  // Whether present() would look at events and the model now: a frame's time has passed since
  // the last look.
  bool frameDue() const {
    const Clock::time_point now = Clock::now();
    return now >= nextFrame_ && now >= nextPump_;
  }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  using Clock = std::chrono::steady_clock;

  // What the latest frame showed.
  struct Shown {
    bool valid = false;
    bool graphics = false;
    std::uint64_t textVersion = 0, rasterVersion = 0;
    int rasterWidth = 0, rasterHeight = 0;
    bool mouseInstalled = false;
    int mouseX = 0, mouseY = 0, visibility = -1;
    std::uint64_t overlayVersion = 0;
    bool cursorOn = false;
    bool flashing = false;
    friend bool operator==(const Shown&, const Shown&) = default;
    bool samePicture(Shown other) const {
      other.flashing = flashing;
      return *this == other;
    }
  };

  explicit WindowBackend(WindowOptions options);
  bool start(std::string& why);
  void readRefreshRate();

  // Drawing.
  Shown stateOf(const Machine& machine, Clock::time_point now) const;
  bool needsFrame(const Machine& machine, Clock::time_point now) const;
  void drawIfChanged(const Machine& machine, bool force);
  void drawPicture(const Machine& machine, bool cursorOn);
  void render(bool flashing, window::Frame* readBack);
  Clock::time_point nextWake(const Machine& machine, Clock::time_point now) const;

  // Input.
  void waitForEvents(const Machine& machine, Clock::time_point until);
  void pumpEvents();
  void takeSignal();  // a signal caught since the last look becomes a break request
  void endIfDisplayLost();
  void handle(const SDL_Event& event);
  // One for each kind of event handle() takes.
  void handleQuit(const SDL_Event& event);
  void handleWindowEvent(const SDL_Event& event);
  void handleKeyDown(const SDL_Event& event);
  void handleTextInput(const SDL_Event& event);
  void handleMouseMotion(const SDL_Event& event);
  void handleMouseButton(const SDL_Event& event);
  void releaseButtons();
  void keepMinimumSize();
  void reportButtons(int buttons);  // what the buttons report now, queued when it changed
  void setPointerInWindow(bool inside);
  // Test mode: keys, pointer and buttons come from the script, not from the window.
  bool scripted() const { return options_.script.has_value(); }
  void toggleFullscreen();
  void pointerAt(int windowX, int windowY);
  void updateSystemCursor();
  void followProgramPointer(const Machine& machine);
  bool applyPointer(Machine& machine);

  // Sound.
  bool startAudio();
  void beep();

  // Test mode.
  KeyInput nextScriptKey(Machine& machine);
  // The break key when a break was asked for; throws the end of the run for an ending signal.
  std::optional<KeyInput> takeBreakKey();
  void dump(const std::string& name, const Machine& machine);

  WindowOptions options_;
  std::string fontProblem_;  // why the text font could not be read; empty when it was
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  window::Frame picture_;
  window::Frame flashed_;
  Shown shown_;
  bool outputDirty_ = true;
  std::uint64_t frames_ = 0;
  Clock::duration frameInterval_ = std::chrono::microseconds(16667);
  Clock::time_point nextFrame_{};
  Clock::time_point nextPump_{};
  Clock::time_point blinkEpoch_{};
  Clock::time_point flashUntil_{};

  std::deque<KeyInput> keys_;
  bool breakRequested_ = false;
  int signalEndCode_ = 0;  // the exit code a signal asked for, 0 for the user's break
  std::optional<SignalHandling> signals_;

  bool ownFullScreen_ = false;  // covering the screen without the window manager's help
  int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;

  bool graphics_ = false;
  int pictureWidth_ = window::textPictureWidth, pictureHeight_ = window::textPictureHeight;
  bool pointerInWindow_ = false;
  bool pointerMoved_ = false;
  int pointerOutputX_ = 0, pointerOutputY_ = 0;  // in output pixels
  static constexpr int heldLeft = 1, heldRight = 2, heldMiddle = 4;
  int held_ = 0;     // the buttons pressed now
  int buttons_ = 0;  // what they report: bit 0 left, bit 1 right
  // Each change of the report, handed on one per poll, so a press and release between two
  // polls still count as a click.
  std::deque<int> buttonStates_;
  bool followed_ = false;
  int followedX_ = 0, followedY_ = 0;  // the model position the window pointer stands for

  bool audioTried_ = false;
  std::uint32_t audioDevice_ = 0;

  std::optional<ScriptPlayer> player_;  // test mode: keys and mouse from the script
};

}  // namespace wayplan
