#ifdef WAYPLAN_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "platform/model/model_platform.h"
#include "platform/model/png.h"
#include "platform/model/text_dump.h"
#include "platform/program_end.h"
#include "platform/window/vga_font.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_overlay.h"
#include "support/golden.h"
#include "support/harness.h"
#include "support/wait.h"

namespace wayplan {
namespace {

using namespace std::chrono_literals;
using testing::ScriptRun;
using testing::TempDir;

// Until present() would look at the model again: a frame's time after the last look.
void waitForFrameTime(const WindowBackend& backend) {
  EXPECT_TRUE(testing::waitUntil([&] { return backend.frameDue(); })) << "no frame came due";
}

std::unique_ptr<WindowBackend> openWindow(const char* driver, WindowOptions options = {}) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // Without a display, SDL's own renderer: a GL one would load the system's GL drivers, whose
  // leaks the sanitizer build reports. The X server tests keep the renderer SDL chooses.
  if (std::string(driver) == "dummy") SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  options.sound = false;
  options.width = 1400;
  options.height = 1000;
  std::string why;
  std::unique_ptr<WindowBackend> backend = WindowBackend::open(options, &why);
  // Xvfb now and then refuses a connection right after another one closed (connect() answers
  // EAGAIN or a reset while it is busy); a real refusal stays one.
  if (!backend && std::string(driver) == "x11") {
    testing::waitUntil(
        [&] {
          backend = WindowBackend::open(options, &why);
          return backend != nullptr;
        },
        1s, 50ms);
  }
  if (!backend) SDL_SetError("%s", why.c_str());  // what the callers report
  return backend;
}

// The text screen as the 8 x 16 font shows it, the cursor's two bottom rows included.
Raster textPicture(const TextScreen& screen) {
  Raster r;
  r.resize(640, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const int column = x / 8 + 1, row = y / 16 + 1, line = y % 16;
      const Cell& cell = screen.at(column, row);
      const bool cursor = column == screen.cursorX && row == screen.cursorY && line >= 14;
      const bool ink = (vgaFont[cell.ch][line] & (0x80 >> (x % 8))) != 0;
      r.pixels[static_cast<std::size_t>(y) * 640 + x] = ink || cursor ? cell.fg : cell.bg;
    }
  return r;
}

// Every colour, lone pixels and a diagonal, so that a shift or a blur shows.
void drawPattern(Raster& raster) {
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x)
      raster.pixels[static_cast<std::size_t>(y) * raster.width + x] =
          x == y ? 15 : static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
  raster.pixels[0] = 12;
  raster.pixels.back() = 14;
  ++raster.version;
}

void fillTextScreen(TextScreen& screen) {
  for (int i = 0; i < TextScreen::columns * TextScreen::rows; ++i)
    screen.cells[i] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i % 16),
                           static_cast<std::uint8_t>(i / 16 % 8)};
  screen.cursorX = 17;
  screen.cursorY = 9;
  ++screen.version;
}

// The current mark's highlight and the ID entry set through the model: each change is drawn at
// once, the highlight stands where the overlay says, and the surface never carries it.
void expectOverlayDrawnOverThePicture(WindowBackend& backend) {
  ModelDevices devices(backend);
  devices.surface.enterGraphics();
  devices.surface.setBackgroundColor(7);
  devices.surface.clearViewport();
  const Machine& machine = devices.machine;
  const auto shot = [&] {
    std::string why;
    std::optional<Raster> raster = backend.screenshot(machine, why);
    EXPECT_TRUE(raster) << why;
    return raster ? *raster : Raster{};
  };
  const auto highlighted = [](const Raster& r, int x, int y) {
    return r.at(x, y) == window::markHighlightColor;
  };
  // A mark with no label at (100, 100): its ring runs 3 and 4 pixels outside the 2 x 2 dot.
  const CurrentMark first{100, 100, "", 0, 0};
  const CurrentMark second{300, 200, "", 0, 0};
  waitForFrameTime(backend);
  std::uint64_t frames = backend.framesPresented();
  devices.overlay.showCurrentMark(first);
  EXPECT_EQ(backend.framesPresented(), frames + 1) << "drawn when it changes";
  Raster r = shot();
  EXPECT_TRUE(highlighted(r, 97, 100) && highlighted(r, 96, 96) && highlighted(r, 105, 105));
  EXPECT_FALSE(highlighted(r, 98, 100)) << "a gap around the dot";
  EXPECT_FALSE(highlighted(r, 300 - 3, 200));

  waitForFrameTime(backend);
  frames = backend.framesPresented();
  devices.overlay.showCurrentMark(second);
  EXPECT_EQ(backend.framesPresented(), frames + 1) << "moved at once";
  r = shot();
  EXPECT_TRUE(highlighted(r, 297, 200));
  EXPECT_FALSE(highlighted(r, 97, 100)) << "gone from the mark before";

  devices.overlay.showEntry("V3R");
  r = shot();
  const window::PixelBox entry = window::entryBox(machine.overlay, 640, 480);
  EXPECT_EQ(r.at(entry.left, entry.top), window::entryFrameColor);

  devices.overlay.clearCurrentMark();
  devices.overlay.closeEntry();
  r = shot();
  EXPECT_EQ(r.pixels, machine.raster.pixels) << "nothing left over the picture";
  for (const std::uint8_t pixel : machine.raster.pixels)
    ASSERT_EQ(pixel, 7) << "nor in the surface";
}

// ---- Without a display: SDL's dummy video driver, events injected --------------------------

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = openWindow("dummy");
    if (!backend) GTEST_SKIP() << "SDL has no dummy video driver: " << SDL_GetError();
    windowId = SDL_GetWindowID(backend->sdlWindow());
  }

  void pushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
  }
  void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
  }
  void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  void pushButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 700;
    e.button.y = 500;
    SDL_PushEvent(&e);
  }
  void enterGraphics(int width, int height) {
    machine.graphics = true;
    machine.raster.resize(width, height);
    machine.mouse.installed = true;
    machine.mouse.visibility = 0;
  }

  std::unique_ptr<WindowBackend> backend;
  Uint32 windowId = 0;
  Machine machine;
};

KeyInput ch(std::uint8_t c) {
  return {KeyInput::Kind::character, c};
}
KeyInput sp(std::uint8_t c) {
  return {KeyInput::Kind::special, c};
}
const KeyInput breakKey{KeyInput::Kind::breakKey, 0};

bool operator==(const KeyInput& a, const KeyInput& b) {
  return a.kind == b.kind && (a.kind == KeyInput::Kind::breakKey || a.code == b.code);
}

TEST_F(WindowEvents, KeysBecomeTheConsoleCodes) {
  struct Press {
    SDL_Keycode key = SDLK_UNKNOWN;
    Uint16 modifiers = KMOD_NONE;
    const char* text = nullptr;  // a text input event instead of a key press
    int windowEvent = -1;        // a window event instead
    bool quit = false;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<KeyInput> keys;
  };
  const Case cases[] = {
      {"Enter", {{SDLK_RETURN}}, {ch(13)}},
      {"keypad Enter", {{SDLK_KP_ENTER}}, {ch(13)}},
      {"Backspace", {{SDLK_BACKSPACE}}, {ch(8)}},
      {"Esc", {{SDLK_ESCAPE}}, {ch(27)}},
      {"Tab", {{SDLK_TAB}}, {ch(9)}},
      {"arrows",
       {{SDLK_UP}, {SDLK_DOWN}, {SDLK_LEFT}, {SDLK_RIGHT}},
       {sp(72), sp(80), sp(75), sp(77)}},
      {"page and line keys",
       {{SDLK_PAGEUP}, {SDLK_PAGEDOWN}, {SDLK_HOME}, {SDLK_END}},
       {sp(73), sp(81), sp(71), sp(79)}},
      {"Ctrl+Left and Ctrl+Right",
       {{SDLK_LEFT, KMOD_LCTRL}, {SDLK_RIGHT, KMOD_RCTRL}},
       {sp(115), sp(116)}},
      {"F1 and F10", {{SDLK_F1}, {SDLK_F10}}, {sp(59), sp(68)}},
      {"keypad arrows with Num Lock off", {{SDLK_KP_8}, {SDLK_KP_3}}, {sp(72), sp(81)}},
      {"keypad digits with Num Lock on come as text",
       {{SDLK_KP_8, KMOD_NUM}, {.text = "8"}},
       {ch('8')}},
      {"a letter press gives nothing, its text the character",
       {{SDLK_a}, {.text = "a"}},
       {ch('a')}},
      {"text in code page 437",
       {{.text = "é"}, {.text = "½"}, {.text = "▒"}},
       {ch(130), ch(171), ch(177)}},
      {"one event with several characters",
       {{.text = "Ab c"}},
       {ch('A'), ch('b'), ch(' '), ch('c')}},
      {"characters outside code page 437 are dropped", {{.text = "€"}, {.text = "z"}}, {ch('z')}},
      {"Alt+Enter is no key", {{SDLK_RETURN, KMOD_LALT}, {.text = "x"}}, {ch('x')}},
      {"other keys give nothing",
       {{SDLK_F11}, {SDLK_LSHIFT}, {SDLK_CAPSLOCK}, {.text = "y"}},
       {ch('y')}},
      {"Ctrl+C", {{SDLK_c, KMOD_LCTRL}}, {breakKey}},
      {"Ctrl+Break", {{SDLK_PAUSE, KMOD_RCTRL}}, {breakKey}},
      {"closing the window", {{.windowEvent = SDL_WINDOWEVENT_CLOSE}}, {breakKey}},
      {"the quit request", {{.quit = true}}, {breakKey}},
  };
  for (const Case& c : cases) {
    for (const Press& p : c.presses) {
      if (p.text) {
        pushText(p.text);
      } else if (p.windowEvent >= 0) {
        pushWindowEvent(static_cast<SDL_WindowEventID>(p.windowEvent));
      } else if (p.quit) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      } else {
        pushKey(p.key, p.modifiers);
      }
    }
    pushText("~");  // marks the end of the case
    std::vector<KeyInput> got;
    for (;;) {
      const KeyInput key = backend->waitKey(machine);
      if (key.kind == KeyInput::Kind::breakKey) {
        got.push_back(key);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        break;
      }
      if (key == ch('~')) break;
      got.push_back(key);
    }
    ASSERT_EQ(got.size(), c.keys.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(got[i] == c.keys[i])
          << c.name << ", key " << i << ": kind " << static_cast<int>(got[i].kind) << " code "
          << int{got[i].code};
    }
  }
}

TEST_F(WindowEvents, AltEnterTogglesFullscreen) {
  const auto fullscreen = [&] {
    return (SDL_GetWindowFlags(backend->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  };
  const bool before = fullscreen();
  pushKey(SDLK_RETURN, KMOD_LALT);
  pushText("~");
  backend->waitKey(machine);
  EXPECT_NE(fullscreen(), before);
  pushKey(SDLK_KP_ENTER, KMOD_RALT);
  pushText("~");
  backend->waitKey(machine);
  EXPECT_EQ(fullscreen(), before);
}

TEST_F(WindowEvents, BreakOutsideAKeyReadIsPendingOnceAndEndsTheMousePolling) {
  EXPECT_FALSE(backend->breakPending());
  pushKey(SDLK_c, KMOD_LCTRL);
  waitForFrameTime(*backend);
  backend->present(machine);
  EXPECT_TRUE(backend->breakPending());
  EXPECT_FALSE(backend->breakPending());

  enterGraphics(640, 480);
  pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  try {
    backend->pollMouse(machine);
    FAIL() << "closing the window while the mouse is polled must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
}

TEST_F(WindowEvents, PointerPositionsAreSurfacePixelsWhateverTheScale) {
  // 1400 x 1000 output: 640 x 480 at scale 2 from (60, 20), 640 x 350 at scale 2 from (60, 150).
  struct Case {
    const char* name;
    int width, height;
    int windowX, windowY;
    int x, y;
  };
  const Case cases[] = {
      {"first pixel", 640, 480, 60, 20, 0, 0},
      {"inside the first pixel", 640, 480, 61, 21, 0, 0},
      {"second pixel", 640, 480, 62, 22, 1, 1},
      {"last pixel", 640, 480, 1339, 979, 639, 479},
      {"left bar", 640, 480, 5, 500, 0, 240},
      {"bottom bar", 640, 480, 700, 999, 320, 479},
      {"EGA mode, first pixel", 640, 350, 60, 150, 0, 0},
      {"EGA mode, above the picture", 640, 350, 700, 10, 320, 0},
      {"EGA mode, last pixel", 640, 350, 1339, 849, 639, 349},
  };
  for (const Case& c : cases) {
    enterGraphics(c.width, c.height);
    pushMotion(c.windowX, c.windowY);
    backend->pollMouse(machine);
    EXPECT_EQ(machine.mouse.x, c.x) << c.name;
    EXPECT_EQ(machine.mouse.y, c.y) << c.name;
  }
}

TEST_F(WindowEvents, ButtonsAreSeenPollByPollSoNoClickIsLost) {
  enum class Step {
    leftDown,
    leftUp,
    rightDown,
    rightUp,
    middleDown,
    middleUp,
    sideDown,
    focusLost
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // all of them between two polls
    std::vector<int> polls;   // the buttons each poll then sees, the last one staying
  };
  using enum Step;
  const Case cases[] = {
      {"a click between two polls", {leftDown, leftUp}, {1, 0, 0}},
      {"both buttons, one after the other",
       {rightDown, leftDown, rightUp, leftUp},
       {2, 3, 1, 0, 0}},
      {"the middle button is both", {middleDown, middleUp}, {3, 0, 0}},
      {"the middle button while the left is held",
       {leftDown, middleDown, middleUp, leftUp},
       {1, 3, 1, 0, 0}},
      {"the left button released under the middle one changes nothing",
       {middleDown, leftDown, leftUp, middleUp},
       {3, 0, 0}},
      {"a side button has no bit", {sideDown, leftDown}, {1, 1}},
      // The release may happen in another window and never be reported.
      {"focus lost releases every button", {rightDown, middleDown, focusLost}, {2, 3, 0, 0}},
  };
  enterGraphics(640, 480);
  for (const Case& c : cases) {
    for (const Step step : c.steps) {
      switch (step) {
        case leftDown:
          pushButton(SDL_BUTTON_LEFT, true);
          break;
        case leftUp:
          pushButton(SDL_BUTTON_LEFT, false);
          break;
        case rightDown:
          pushButton(SDL_BUTTON_RIGHT, true);
          break;
        case rightUp:
          pushButton(SDL_BUTTON_RIGHT, false);
          break;
        case middleDown:
          pushButton(SDL_BUTTON_MIDDLE, true);
          break;
        case middleUp:
          pushButton(SDL_BUTTON_MIDDLE, false);
          break;
        case sideDown:
          pushButton(SDL_BUTTON_X1, true);
          break;
        case focusLost:
          pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
          break;
      }
    }
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.polls.size(); ++i) {
      backend->pollMouse(machine);
      seen.push_back(machine.mouse.buttons);
    }
    EXPECT_EQ(seen, c.polls) << c.name;
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // nothing held into the next case
    backend->pollMouse(machine);
  }
  EXPECT_EQ(machine.mouse.x, 320) << "the presses at window (700, 500)";
  EXPECT_EQ(machine.mouse.y, 240);
}

TEST_F(WindowEvents, AProgramMoveStaysUntilTheUserMoves) {
  enterGraphics(640, 480);
  pushMotion(700, 500);
  backend->pollMouse(machine);
  ASSERT_EQ(machine.mouse.x, 320);
  pushMotion(100, 100);  // seen while waiting for a key, before the program moves the pointer
  pushText("~");
  backend->waitKey(machine);
  machine.mouse.x = 17;  // function 4
  machine.mouse.y = 33;
  backend->present(machine);
  backend->pollMouse(machine);
  EXPECT_EQ(machine.mouse.x, 17);
  EXPECT_EQ(machine.mouse.y, 33);
  pushMotion(62, 22);
  backend->pollMouse(machine);
  EXPECT_EQ(machine.mouse.x, 1);
  EXPECT_EQ(machine.mouse.y, 1);
}

TEST_F(WindowEvents, SystemPointerHiddenOnlyOverTheSurface) {
  const auto systemPointerShown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
  pushMotion(700, 500);
  backend->present(machine);
  EXPECT_TRUE(systemPointerShown()) << "text mode";
  enterGraphics(640, 480);
  waitForFrameTime(*backend);
  backend->present(machine);
  EXPECT_FALSE(systemPointerShown()) << "over the surface";
  pushMotion(5, 500);
  backend->pollMouse(machine);
  EXPECT_TRUE(systemPointerShown()) << "over the bar";
  pushMotion(70, 500);
  backend->pollMouse(machine);
  EXPECT_FALSE(systemPointerShown()) << "back over the surface";
  machine.graphics = false;
  waitForFrameTime(*backend);
  backend->present(machine);
  EXPECT_TRUE(systemPointerShown()) << "text mode again";
}

TEST_F(WindowEvents, PointerFollowsTheDriversVisibilityCount) {
  ModelDevices devices(*backend);
  devices.surface.enterGraphics();
  const auto call = [&](std::uint16_t function) {
    MouseRegisters r;
    r.m1 = function;
    devices.mouse.interrupt(r);
    return r;
  };
  EXPECT_EQ(call(0).m1, 0xFFFF) << "the window always has a mouse";
  const auto pointerShown = [&] {
    std::string why;
    const std::optional<Raster> shot = backend->screenshot(devices.machine, why);
    EXPECT_TRUE(shot) << why;
    return shot && shot->at(321, 243) == 15;  // inside the arrow below its tip at the centre
  };
  EXPECT_FALSE(pointerShown()) << "hidden after the reset";
  call(1);
  EXPECT_TRUE(pointerShown());
  call(2);
  call(2);
  call(1);
  EXPECT_FALSE(pointerShown()) << "two hides need two shows";
  call(1);
  EXPECT_TRUE(pointerShown());
  call(1);
  EXPECT_TRUE(pointerShown()) << "a show at the visible level stays visible";
  call(2);
  EXPECT_FALSE(pointerShown()) << "one hide after it hides again";
}

TEST_F(WindowEvents, OverlayDrawnOverThePictureAndFollowingIt) {
  expectOverlayDrawnOverThePicture(*backend);
}

TEST_F(WindowEvents, ScreenshotsShowTheModelPixelForPixel) {
  fillTextScreen(machine.text);
  std::string why;
  std::optional<Raster> shot = backend->screenshot(machine, why);
  ASSERT_TRUE(shot) << why;
  EXPECT_EQ(testing::pixelDifference(textPicture(machine.text), *shot), "");

  for (const GraphicsSize size : {GraphicsSize{640, 480}, GraphicsSize{640, 350}}) {
    enterGraphics(size.width, size.height);
    machine.mouse.visibility = -1;
    drawPattern(machine.raster);
    shot = backend->screenshot(machine, why);
    ASSERT_TRUE(shot) << why;
    EXPECT_EQ(testing::pixelDifference(machine.raster, *shot), "") << size.height;
  }
}

TEST_F(WindowEvents, FramesAreDrawnOnlyWhenTheModelChanged) {
  enterGraphics(640, 480);
  waitForFrameTime(*backend);
  backend->present(machine);
  const std::uint64_t first = backend->framesPresented();
  waitForFrameTime(*backend);
  backend->present(machine);
  ++machine.mouse.version;  // a driver call that moved nothing
  backend->present(machine);
  EXPECT_EQ(backend->framesPresented(), first);

  ++machine.raster.version;
  waitForFrameTime(*backend);
  backend->present(machine);
  EXPECT_EQ(backend->framesPresented(), first + 1);

  pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  waitForFrameTime(*backend);
  backend->present(machine);
  EXPECT_EQ(backend->framesPresented(), first + 2) << "an exposed window is drawn again";
}

TEST_F(WindowEvents, PauseWaitsAndKeepsHandlingEvents) {
  enterGraphics(640, 480);
  backend->present(machine);
  waitForFrameTime(*backend);
  const std::uint64_t before = backend->framesPresented();
  pushText("q");
  pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  const auto start = std::chrono::steady_clock::now();
  backend->pause(machine, 120);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
  EXPECT_EQ(backend->framesPresented(), before + 1) << "the resized window was drawn again";
  EXPECT_TRUE(backend->waitKey(machine) == ch('q')) << "a key typed during the pause is kept";
}

TEST_F(WindowEvents, BellWithoutSoundFlashesOnce) {
  enterGraphics(640, 480);
  backend->present(machine);
  waitForFrameTime(*backend);
  const std::uint64_t before = backend->framesPresented();
  backend->bell(machine);
  // The flash lasts a fixed time; however late this thread runs, its end comes as one more frame.
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (backend->framesPresented() < before + 2 && std::chrono::steady_clock::now() < giveUp)
    backend->pause(machine, 20);
  backend->pause(machine, 200);
  EXPECT_EQ(backend->framesPresented(), before + 2) << "the flash and the picture back";
}

TEST(WindowSound, BellIsABeepWhenAnAudioDeviceOpens) {
  TempDir dir;
  // SDL's disk audio driver writes what would be played into a file.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
  setenv("SDL_DISKAUDIOFILE", (dir.path() / "played.raw").c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  WindowOptions options;
  options.width = 1400;
  options.height = 1000;
  {
    std::unique_ptr<WindowBackend> backend = WindowBackend::open(options);
    ASSERT_TRUE(backend);
    Machine machine;
    machine.graphics = true;
    backend->present(machine);
    waitForFrameTime(*backend);
    const std::uint64_t frames = backend->framesPresented();
    backend->bell(machine);
    backend->pause(machine, 400);
    EXPECT_EQ(backend->framesPresented(), frames) << "no flash when the bell sounds";
  }
  unsetenv("SDL_DISKAUDIOFILE");
  const std::string played = dir.read("played.raw");
  int loud = 0;
  for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
    std::int16_t sample = 0;
    std::memcpy(&sample, played.data() + i, 2);
    loud += sample > 1000 || sample < -1000;
  }
  EXPECT_GT(loud, 1000) << played.size() << " bytes played";
}

// A stale DISPLAY or none: SDL would fall back to its offscreen driver, an invisible window
// that waits for keys forever. Only a driver the environment names may be one of SDL's own.
// A console font that cannot be read is the refusal of the program's font: the run stops at
// the registration with exit code 1, naming the file on the screen and in its note for stderr,
// and the font the window drew with before is kept.
TEST(WindowFontFile, UnreadableIsTheProgramsFontRefusal) {
  TempDir dir;
  dir.write("bad.psf", "not a font\n");
  const VgaFont before = vgaFont;
  // file | the refusal's words before its path | after it
  const std::tuple<std::string, const char*, const char*> cases[] = {
      {dir.file("absent.psf.gz"), "Font file not found: ", " (No such file or directory)"},
      {dir.file("bad.psf"), "Invalid font file: ", " (not a PSF font)"},
  };
  for (const auto& [file, before_path, after_path] : cases) {
    SCOPED_TRACE(file);
    const std::string refusal = before_path + file + after_path;
    WindowOptions options;
    options.script = parseScript("line xkal\n");
    options.fontPath = file;
    std::unique_ptr<WindowBackend> backend = openWindow("dummy", options);
    ASSERT_TRUE(backend) << SDL_GetError();
    EXPECT_EQ(backend->textFontProblem(), refusal);
    PosixFiles files(dir.path().string());
    FixedClock clock(options.script->clock);
    testing::RecordingPrinter printer;
    Session session(*backend, files, clock, printer);
    const RunResult result = runProgram(session.platform());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.note.find(refusal), std::string::npos) << "for stderr: " << result.note;
    // At the cursor below the title box, wrapping at the window's edge.
    const std::vector<std::string> rows = testing::screenRows(session.machine());
    const std::string stop = "Small: " + refusal;
    EXPECT_EQ((rows[5] + rows[6]).substr(0, stop.size()), stop);
    EXPECT_EQ(session.machine().mouse.calls, 0u) << "the stop comes before the mouse reset";
    EXPECT_EQ(vgaFont, before);
  }
}

// Each case opens in a child process: its environment is its own, and what the system's
// libraries keep after a failed start (D-Bus, EGL) is never freed, which the leak check of the
// sanitizer build would report.
TEST(WindowChoice, OnlyARealDisplayOrANamedDriverOpensAWindow) {
  struct Case {
    const char* name;
    const char* driverVariable;  // SDL_VIDEODRIVER; nullptr: unset
    const char* display;         // nullptr: unset
    bool opens;
    const char* why;  // a part of the reason given when it does not open
  };
  const Case cases[] = {
      {"SDL's offscreen driver, named", "offscreen", nullptr, true, ""},
      {"SDL's dummy driver, named", "dummy", nullptr, true, ""},
      {"SDL's own driver named among others", "offscreen,x11", ":9999", true, ""},
      {"a DISPLAY with no server", nullptr, ":9999", false, "display ':9999'"},
      {"no display named at all", nullptr, nullptr, false, "no display is named"},
  };
  for (const Case& c : cases) {
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(result[0]);
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      unsetenv("WAYLAND_DISPLAY");
      if (c.driverVariable)
        setenv("SDL_VIDEODRIVER", c.driverVariable, 1);
      else
        unsetenv("SDL_VIDEODRIVER");
      if (c.display)
        setenv("DISPLAY", c.display, 1);
      else
        unsetenv("DISPLAY");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      WindowOptions options;
      options.sound = false;
      std::string why;
      const bool opened = WindowBackend::open(std::move(options), &why) != nullptr;
      const std::string answer = (opened ? "1" : "0") + why;
      [[maybe_unused]] const ssize_t written = write(result[1], answer.data(), answer.size());
      _exit(0);
    }
    close(result[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;)
      answer.append(buffer, got);
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(answer.empty()) << c.name << ": the child ended with status " << status;
    const std::string why = answer.substr(1);
    EXPECT_EQ(answer[0] == '1', c.opens) << c.name << ": " << why;
    if (!c.opens) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
  }
}

// ---- On a real X server (tests/e2e/window_display.sh runs these inside Xvfb) -----------

class WindowDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("WAYPLAN_WINDOW_DISPLAY_TESTS") == nullptr)
      GTEST_SKIP() << "needs an X server: run through tests/e2e/window_display.sh";
  }
};

TEST_F(WindowDisplay, RasterAndTextPixelForPixel) {
  std::unique_ptr<WindowBackend> backend = openWindow("x11");
  ASSERT_TRUE(backend) << SDL_GetError();
  Machine machine;
  fillTextScreen(machine.text);
  std::string why;
  std::optional<Raster> shot = backend->screenshot(machine, why);
  ASSERT_TRUE(shot) << why;
  EXPECT_EQ(testing::pixelDifference(textPicture(machine.text), *shot), "");
  machine.graphics = true;
  for (const GraphicsSize size : {GraphicsSize{640, 480}, GraphicsSize{640, 350}}) {
    machine.raster.resize(size.width, size.height);
    drawPattern(machine.raster);
    shot = backend->screenshot(machine, why);
    ASSERT_TRUE(shot) << why;
    EXPECT_EQ(testing::pixelDifference(machine.raster, *shot), "") << size.height;
  }
}

TEST_F(WindowDisplay, OverlayDrawnOverThePictureAndFollowingIt) {
  std::unique_ptr<WindowBackend> backend = openWindow("x11");
  ASSERT_TRUE(backend) << SDL_GetError();
  expectOverlayDrawnOverThePicture(*backend);
}

// Alt+Enter on a real server, with or without a window manager (window_display.sh runs these
// tests both ways): the whole picture at the largest whole scale the screen allows, bars around
// it, and a second Alt+Enter brings the window back at its former size and place.
TEST_F(WindowDisplay, AltEnterShowsTheWholePictureFullScreenAndBack) {
  std::unique_ptr<WindowBackend> backend = openWindow("x11");
  ASSERT_TRUE(backend) << SDL_GetError();
  SDL_Window* window = backend->sdlWindow();
  SDL_Rect screen{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen), 0);
  Machine machine;
  machine.graphics = true;
  drawPattern(machine.raster);
  const auto outputSize = [&] {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &width, &height);
    return std::pair{width, height};
  };
  // Waits, handling the window's events as a pause does, until the output has that size.
  const auto waitForOutput = [&](std::pair<int, int> size) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (outputSize() != size && std::chrono::steady_clock::now() < giveUp)
      backend->pause(machine, 20);
    backend->pause(machine, 100);  // whatever follows the change is handled too
    return outputSize() == size;
  };
  const auto altEnter = [&] {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
  };
  // The picture read back from what the server shows, bars included.
  const auto expectWholePicture = [&](const char* when) {
    const window::Frame output = backend->captureOutput(machine);
    std::string why;
    const std::optional<Raster> back = window::scaleBack(output, 640, 480, why);
    ASSERT_TRUE(back) << when << ": " << why;
    EXPECT_EQ(testing::pixelDifference(machine.raster, *back), "") << when;
  };
  ASSERT_TRUE(waitForOutput({1400, 1000})) << "the first size";
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  expectWholePicture("in the window");

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first time" : "second time");
    altEnter();
    EXPECT_TRUE(waitForOutput({screen.w, screen.h}))
        << "full screen: " << outputSize().first << "x" << outputSize().second;
    expectWholePicture("full screen");

    altEnter();
    EXPECT_TRUE(waitForOutput({1400, 1000}))
        << "back: " << outputSize().first << "x" << outputSize().second;
    int nowX = 0, nowY = 0;
    SDL_GetWindowPosition(window, &nowX, &nowY);
    EXPECT_EQ(nowX, x);
    EXPECT_EQ(nowY, y);
    expectWholePicture("back in the window");
  }
}

// The same script through the scripted back end and through the window: at every dump the
// window's screenshot, scaled back, shows exactly the model, and both runs dumped the same model.
struct Dumped {
  std::string name;
  Machine machine;
  Raster shot;
};

// `endCode`: the exit code the script's run ends with, when it is not the break of a script that
// runs out.
std::vector<Dumped> runInWindow(const TempDir& dir, const std::string& script,
                                int endCode = exitNormal) {
  std::filesystem::create_directory(dir.path() / "window");
  const Script parsed = parseScript(script);
  std::vector<Dumped> dumps;
  WindowOptions options;
  options.script = parsed;
  options.dumpDirectory = (dir.path() / "window").string();
  options.onDump = [&](const std::string& name, const Machine& machine, const Raster& shot) {
    dumps.push_back({name, machine, shot});
  };
  std::unique_ptr<WindowBackend> backend = openWindow("x11", std::move(options));
  EXPECT_TRUE(backend) << SDL_GetError();
  if (!backend) return dumps;
  PosixFiles files(dir.path().string());
  FixedClock clock(parsed.clock);
  testing::RecordingPrinter printer;
  Session session(*backend, files, clock, printer,
                  parsed.memory.value_or(RecordStore::classicBudget));
  const RunResult result = runProgram(session.platform());
  backend->finish(session.machine());
  EXPECT_TRUE(result.exitCode == endCode || result.exitCode == exitBreak) << result.note;
  return dumps;
}

// Returns how many dumps showed the pointer.
int expectWindowShowsTheModel(const TempDir& dir, const std::string& script,
                              std::size_t dumpCount) {
  ScriptRun scripted(dir, script);
  const int scriptedExit = scripted.run().exitCode;
  const std::vector<Dumped> dumps = runInWindow(dir, script);
  EXPECT_EQ(dumps.size(), dumpCount);
  int pointers = 0;
  const char* copyTo = std::getenv("WAYPLAN_WINDOW_SCREENSHOTS");
  for (const Dumped& d : dumps) {
    SCOPED_TRACE(d.name);
    const std::string modelDump = dir.read(d.name + ".txt");
    EXPECT_EQ(textDump(d.machine.text), modelDump) << "both runs reach the same text screen";
    Raster fromFile;
    EXPECT_TRUE(readPng((dir.path() / "window" / (d.name + ".png")).string(), fromFile));
    EXPECT_EQ(fromFile.pixels, d.shot.pixels);
    if (d.machine.graphics) {
      Raster modelPicture;
      if (!readPng((dir.path() / (d.name + ".png")).string(), modelPicture)) {
        ADD_FAILURE() << "no dump " << d.name << ".png from the scripted run";
        continue;
      }
      // What the overlay shows (the current mark, the ID entry, the route strip, a label the
      // pointer covers lifted above its mark) is the window's own drawing over the picture,
      // tested on its own; the rest must be the model's.
      window::Frame withOverlay;
      window::drawRaster(modelPicture, d.machine.overlay, MouseState{}, withOverlay);
      const std::vector<std::uint32_t> beforeLift = withOverlay.pixels;
      window::liftCoveredLabels(modelPicture, d.machine.overlay, d.machine.mouse, withOverlay);
      if (d.machine.mouse.installed && d.machine.mouse.visibility == 0) {
        EXPECT_NE(withOverlay.pixels, beforeLift) << "the pointer on a mark lifts its label";
      }
      for (std::size_t i = 0; i < modelPicture.pixels.size(); ++i)
        modelPicture.pixels[i] = static_cast<std::uint8_t>(
            std::find(paletteRgb.begin(), paletteRgb.end(), withOverlay.pixels[i]) -
            paletteRgb.begin());
      const MouseState& mouse = d.machine.mouse;
      if (mouse.installed && mouse.visibility == 0) {
        ++pointers;
        // The pointer is the window's own drawing: its tip black, white inside, at the model's
        // position; the rest of its box is left out of the comparison.
        EXPECT_EQ(d.shot.at(mouse.x, mouse.y), 0);
        EXPECT_EQ(d.shot.at(mouse.x + 1, mouse.y + 3), 15);
        for (int y = mouse.y; y < std::min(mouse.y + 13, modelPicture.height); ++y)
          for (int x = mouse.x; x < std::min(mouse.x + 9, modelPicture.width); ++x)
            modelPicture.pixels[static_cast<std::size_t>(y) * modelPicture.width + x] =
                d.shot.at(x, y);
      }
      EXPECT_EQ(testing::pixelDifference(modelPicture, d.shot), "");
    } else {
      EXPECT_EQ(testing::pixelDifference(textPicture(d.machine.text), d.shot), "");
    }
    if (copyTo != nullptr && (d.name == "text" || d.name == "map"))  // the README's pictures
      std::filesystem::copy_file(dir.path() / "window" / (d.name + ".png"),
                                 std::filesystem::path(copyTo) / ("window-" + d.name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(scriptedExit, 255);
  return pointers;
}

TEST_F(WindowDisplay, WholeProgramStopScreenMatchesTheModel) {
  TempDir dir;  // no wayplan.cfg: the missing-file stop, dumped after the program ended
  ScriptRun scripted(dir, "dump stop\n");
  EXPECT_EQ(scripted.run().exitCode, exitMissingFile);
  const std::vector<Dumped> dumps = runInWindow(dir, "dump stop\n", exitMissingFile);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(textDump(dumps[0].machine.text), dir.read("stop.txt"));
  EXPECT_EQ(testing::pixelDifference(textPicture(dumps[0].machine.text), dumps[0].shot), "");
}

// On the demo world: the selection screen, the first map at the split question and the design
// map with the cross-hair moved.
TEST_F(WindowDisplay, WholeProgramSelectionScreenAndMapsMatchTheModel) {
  TempDir dir;
  dir.copyFrom(testing::sourceDir() / "examples" / "demo");
  EXPECT_EQ(expectWindowShowsTheModel(dir,
                                      "line xkal\ndump text\nline xmor\ndump map\nkey n\n"
                                      "key <Right>\nkey <Up>\ndump design\nkey <Break>\n",
                                      3),
            0);
}

TEST_F(WindowDisplay, WholeProgramMapWithThePointerMatchesTheModel) {
  TempDir dir;
  dir.write("wayplan.cfg", "x\r\nairports.txt\r\n");
  dir.write("airports.txt",
            "AAA  Alpha Field - 1000 2000 100\r\nBBB  Bravo Field - 1400 2100 200\r\n");
  EXPECT_EQ(expectWindowShowsTheModel(
                dir,
                "mouse present\nline aaa\nline bbb\nkey n\ndump start\nmove 291 34\npress left\n"
                "release\ndump picked\npress both\nkey <Break>\n",
                2),
            2);
}

}  // namespace
}  // namespace wayplan
#endif
