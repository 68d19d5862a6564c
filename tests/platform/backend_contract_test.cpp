// What every presentation promises the model (platform/model/backend.h), held against each one
// with the same tests: the scripted back end, the terminal on a pseudo terminal and the window on
// SDL's dummy video driver. Each side types as its user would: script events, the bytes a
// terminal sends, SDL events.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/model/backend.h"
#include "platform/model/model_mouse.h"
#include "platform/program_end.h"
#include "platform/script/script.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/terminal/frames.h"
#include "platform/terminal/terminal_backend.h"
#include "support/wait.h"

#ifdef WAYPLAN_HAVE_SDL
#include <SDL.h>

#include "platform/window/window_backend.h"
#endif

namespace wayplan {
namespace {

using namespace std::chrono_literals;

// The keys every side types, in this order: two characters and a special key.
enum class Typed { a, b, right, ctrlC };

const KeyInput typedKeys[] = {
    {KeyInput::Kind::character, 'a'},
    {KeyInput::Kind::character, 'b'},
    {KeyInput::Kind::special, 77},
};

// Puts the machine in graphics mode with the mouse reset, as the maps have it.
void enterMaps(Machine& machine, Backend& backend) {
  machine.graphics = true;
  machine.raster.resize(640, 480);
  ++machine.raster.version;
  ModelMouse mouse(machine, backend);
  MouseRegisters reset;
  mouse.interrupt(reset);
  ASSERT_EQ(reset.m1, 0xFFFF) << "no mouse";
}

// ---- The sides --------------------------------------------------------------------------------

// The script is the user: what is typed becomes its events, and the back end is made from it when
// the test first asks for it.
class ScriptedSide {
 public:
  static constexpr const char* name = "scripted";
  // A script's break is read as a key; nothing reaches the back end outside a key read.
  static constexpr bool breaksOutsideKeyReads = false;
  static constexpr bool inputBeforeTheBackend = true;  // the script is read when it is made

  void type(Typed key) {
    static const char* const lines[] = {"key a", "key b", "key <Right>", "key <Break>"};
    script_ += std::string(lines[static_cast<int>(key)]) + "\n";
  }
  // Moves the pointer; returns the surface pixel it points at.
  std::pair<int, int> movePointer() {
    script_ += "move 100 50\n";
    return {100, 50};
  }
  void wake() {}
  bool ready() const { return true; }
  Backend& backend() {
    if (!backend_) backend_ = std::make_unique<ScriptedBackend>(parseScript(script_));
    return *backend_;
  }

 private:
  std::string script_ = "mouse present\n";
  std::unique_ptr<ScriptedBackend> backend_;
};

// A pseudo terminal: the back end on the slave side, the test writes what a terminal sends on
// the master side, and a thread takes the output so that no write ever fills the pty.
class TerminalSide {
 public:
  static constexpr const char* name = "terminal";
  static constexpr bool breaksOutsideKeyReads = true;
  static constexpr bool inputBeforeTheBackend = false;

  TerminalSide() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    reader_ = std::thread([this] {
      char buffer[65536];
      while (reading_) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 20) > 0 && read(master_, buffer, sizeof buffer) < 0) continue;
      }
    });
    TerminalOptions options;
    options.inputFd = slave_;
    options.outputFd = slave_;
    options.mouse = MouseChoice::on;
    backend_ = std::make_unique<TerminalBackend>(options);
  }
  ~TerminalSide() {
    backend_.reset();
    reading_ = false;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  TerminalSide(const TerminalSide&) = delete;
  TerminalSide& operator=(const TerminalSide&) = delete;

  void type(Typed key) {
    static const char* const bytes[] = {"a", "b", "\x1b[C", "\x03"};
    send(bytes[static_cast<int>(key)]);
  }
  std::pair<int, int> movePointer() {
    send("\x1b[<35;11;6M");  // a move without a button to column 11, row 6
    int x = 0, y = 0;
    fitSurface(640, 480, 80, 25, 1, 2).cellToPixel(10, 5, x, y);
    return {x, y};
  }
  void wake() { send("z"); }
  bool ready() const { return backend_ != nullptr; }
  Backend& backend() { return *backend_; }

 private:
  // Returns when the bytes can be read on the program's side: the pty hands them over in its
  // own time.
  void send(const char* bytes) {
    const std::size_t length = std::strlen(bytes);
    ASSERT_EQ(write(master_, bytes, length), static_cast<ssize_t>(length));
    pollfd arrived{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1) << "the typed bytes did not arrive";
  }

  int master_ = -1, slave_ = -1;
  std::atomic<bool> reading_{true};
  std::thread reader_;
  std::unique_ptr<TerminalBackend> backend_;
};

#ifdef WAYPLAN_HAVE_SDL
// The window on SDL's dummy video driver, 1400 x 1000: the 640 x 480 surface at scale 2 from
// (60, 20). Events are pushed into SDL's queue as the window system would send them.
class WindowSide {
 public:
  static constexpr const char* name = "window";
  static constexpr bool breaksOutsideKeyReads = true;
  static constexpr bool inputBeforeTheBackend = false;

  WindowSide() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowOptions options;
    options.sound = false;
    options.width = 1400;
    options.height = 1000;
    backend_ = WindowBackend::open(options, &why_);
    if (backend_) windowId_ = SDL_GetWindowID(backend_->sdlWindow());
  }

  void type(Typed key) {
    switch (key) {
      case Typed::a:
        pushText("a");
        break;
      case Typed::b:
        pushText("b");
        break;
      case Typed::right:
        pushKey(SDLK_RIGHT, KMOD_NONE);
        break;
      case Typed::ctrlC:
        pushKey(SDLK_c, KMOD_LCTRL);
        break;
    }
  }
  std::pair<int, int> movePointer() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId_;
    e.motion.x = 60 + 2 * 100;
    e.motion.y = 20 + 2 * 50;
    SDL_PushEvent(&e);
    return {100, 50};
  }
  void wake() { pushText("z"); }  // SDL's queue takes events from any thread
  bool ready() const { return backend_ != nullptr; }
  Backend& backend() { return *backend_; }

 private:
  void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId_;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  void pushKey(SDL_Keycode key, Uint16 modifiers) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId_;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    SDL_PushEvent(&e);
  }

  std::string why_;
  std::unique_ptr<WindowBackend> backend_;
  Uint32 windowId_ = 0;
};
#endif

// ---- The contract -----------------------------------------------------------------------------

// Runs `call` on this thread; if it has not returned after a while, input arrives (so that a
// call that waits for some comes back) and the call counts as one that waited.
template <typename Side, typename Call>
bool returnsWithoutInput(Side& side, Call call) {
  std::mutex mutex;
  std::condition_variable done;
  bool returned = false, woken = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, 5s, [&] { return returned; })) {
      woken = true;
      side.wake();
    }
  });
  call();
  {
    const std::lock_guard lock(mutex);
    returned = true;
  }
  done.notify_one();
  watchdog.join();
  return !woken;
}

template <typename Side>
class BackendContract : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!side.ready()) GTEST_SKIP() << Side::name << " back end cannot be opened here";
  }
  // Something changed in the model, as every console write does.
  void changeTheModel() { ++machine.text.version; }

  Side side;
  Machine machine;
};

struct SideNames {
  template <typename Side>
  static std::string GetName(int) {
    return Side::name;
  }
};

#ifdef WAYPLAN_HAVE_SDL
using Sides = ::testing::Types<ScriptedSide, TerminalSide, WindowSide>;
#else
using Sides = ::testing::Types<ScriptedSide, TerminalSide>;
#endif
TYPED_TEST_SUITE(BackendContract, Sides, SideNames);

// Output goes on while nothing is typed: present() and keyWaiting() come back at once, and
// nothing is waiting.
TYPED_TEST(BackendContract, PresentAndKeyWaitingNeverWaitForInput) {
  Backend& backend = this->side.backend();
  for (int i = 0; i < 3; ++i) {
    this->changeTheModel();
    EXPECT_TRUE(returnsWithoutInput(this->side, [&] { backend.present(this->machine); }))
        << "present " << i << " waited for input";
    bool waiting = true;
    EXPECT_TRUE(
        returnsWithoutInput(this->side, [&] { waiting = backend.keyWaiting(this->machine); }))
        << "keyWaiting " << i << " waited for input";
    EXPECT_FALSE(waiting) << "nothing was typed";
  }
}

// Keys typed ahead come back one by one in the order they were typed, and keyWaiting says so
// once the back end has looked at its input (the maps' loop polls the mouse between asks).
TYPED_TEST(BackendContract, KeysComeBackInTheOrderTyped) {
  for (const Typed key : {Typed::a, Typed::b, Typed::right}) this->side.type(key);
  Backend& backend = this->side.backend();
  enterMaps(this->machine, backend);
  EXPECT_TRUE(testing::waitUntil([&] {
    backend.pollMouse(this->machine);
    return backend.keyWaiting(this->machine);
  })) << "the typed keys were never waiting";
  for (const KeyInput& expected : typedKeys) {
    const KeyInput got = backend.waitKey(this->machine);
    EXPECT_EQ(got.kind, expected.kind);
    EXPECT_EQ(got.code, expected.code);
  }
  EXPECT_FALSE(backend.keyWaiting(this->machine)) << "every key was read";
}

// A break typed while the program writes is reported by breakPending exactly once; where
// nothing reaches the back end outside a key read (a script), it comes as the break key.
TYPED_TEST(BackendContract, BreakDuringOutputIsPendingExactlyOnce) {
  this->side.type(Typed::ctrlC);
  Backend& backend = this->side.backend();
  if constexpr (TypeParam::breaksOutsideKeyReads) {
    EXPECT_TRUE(testing::waitUntil([&] {
      this->changeTheModel();
      backend.present(this->machine);
      return backend.breakPending();
    })) << "the break was never pending";
    EXPECT_EQ(backend.breakCode(), exitBreak);
  }
  for (int i = 0; i < 3; ++i) {
    this->changeTheModel();
    backend.present(this->machine);
    EXPECT_FALSE(backend.breakPending()) << "pending again at output " << i;
  }
  if constexpr (!TypeParam::breaksOutsideKeyReads) {
    EXPECT_EQ(backend.waitKey(this->machine).kind, KeyInput::Kind::breakKey);
  }
}

// A pointer move that came before the poll is in machine.mouse when pollMouse returns.
// A real pointer moves after the mouse reset: what a terminal reported before it stands for a
// pointer the program has since put elsewhere.
TYPED_TEST(BackendContract, PollMouseAppliesThePendingMove) {
  std::pair<int, int> moved;
  if constexpr (TypeParam::inputBeforeTheBackend) moved = this->side.movePointer();
  Backend& backend = this->side.backend();
  enterMaps(this->machine, backend);
  if constexpr (!TypeParam::inputBeforeTheBackend) moved = this->side.movePointer();
  const auto [x, y] = moved;
  const std::uint64_t before = this->machine.mouse.version;
  backend.pollMouse(this->machine);
  EXPECT_GT(this->machine.mouse.version, before);
  EXPECT_EQ(this->machine.mouse.x, x);
  EXPECT_EQ(this->machine.mouse.y, y);
  EXPECT_EQ(this->machine.mouse.buttons, 0);
}

}  // namespace
}  // namespace wayplan
