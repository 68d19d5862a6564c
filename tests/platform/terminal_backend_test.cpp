#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include <map>

#include "platform/model/model_console.h"
#include "platform/model/model_mouse.h"
#include "platform/model/model_surface.h"
#include "platform/program_end.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/text_map.h"
#include "platform/terminal_emulator.h"
#include "support/wait.h"

namespace wayplan {
namespace {

using namespace std::chrono_literals;
using testing::MiniTerminal;

// Waits until thread `tid` sleeps in the kernel, as the back end does in its wait for input, so
// that what the caller does next reaches it during the wait.
void waitUntilSleeping(pid_t tid) {
  // The stat line reads "tid (name) state ...". The name may itself hold blanks and parentheses,
  // so the last ')' is looked for and the state letter stands two places after it; S is an
  // interruptible sleep.
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  const bool sleeping = testing::waitUntil([&] {
    std::ifstream stat(path);
    std::string text;
    std::getline(stat, text);
    const std::size_t name = text.rfind(')');
    return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
  });
  // Only an EXPECT, so a caller goes on to send its signal or key even after a failure; otherwise
  // the thread it should wake would stay in its wait.
  EXPECT_TRUE(sleeping) << "thread " << tid << " never waited";
}

// The kernel's number for the calling thread, the one that names its directory under
// /proc/self/task; std::thread::id does not give it.
pid_t threadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

// A pseudo terminal: the back end works on the slave side, the test plays the terminal on the
// master side and reads what arrives into a MiniTerminal.
class TerminalBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave_, &before_);
  }
  void TearDown() override {
    backend_.reset();
    stopReading();
    close(slave_);
    close(master_);
  }
  // For frames larger than the pty holds: a thread takes the output as it comes, so that the
  // back end never waits on a full pty while the test waits on the back end.
  void startReading() {
    reading_ = true;
    reader_ = std::thread([this] {
      char buffer[65536];
      while (reading_) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        const std::lock_guard lock(readMutex_);
        read_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  void stopReading() {
    if (!reader_.joinable()) return;
    reading_ = false;
    reader_.join();
  }
  // Once the back end is gone: waits until its last output, the main screen again, has come.
  void finishReading() {
    EXPECT_TRUE(testing::waitUntil(
        [&] { return readSoFar().find("\x1b[?1049l") != std::string::npos; }, 5s, 10ms))
        << "the main screen never came back";
    stopReading();
  }
  // What the reading thread has taken so far.
  std::string readSoFar() {
    const std::lock_guard lock(readMutex_);
    return read_;
  }
  void start(TerminalOptions options = {}) {
    options.inputFd = slave_;
    options.outputFd = slave_;
    backend_ = std::make_unique<TerminalBackend>(options);
    console_ = std::make_unique<ModelConsole>(machine_, *backend_);
  }
  // Starts with the mouse on and resets it, as a program does before it reads the mouse.
  ModelMouse startWithMouse() {
    TerminalOptions options;
    options.mouse = MouseChoice::on;
    start(options);
    ModelMouse mouse(machine_, *backend_);
    MouseRegisters reset;
    mouse.interrupt(reset);
    return mouse;
  }
  // Starts a back end that asks the terminal what it can do; `answers` are already waiting.
  void startAsking(std::string_view answers, TerminalOptions options = {}) {
    typeAhead(answers);
    options.probeTimeoutMs = 300;
    start(options);
  }
  void showSurface() {
    machine_.graphics = true;
    ++machine_.raster.version;
  }
  void stop() {
    console_.reset();
    backend_.reset();
    drain();
  }
  // Everything the back end has written so far, applied to the test's terminal.
  void drain() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      ASSERT_TRUE(screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n))))
          << screen_.error;
    }
  }
  // Reads the output until the screen shows `text`; false when it does not within 10 seconds.
  bool waitUntilShown(std::string_view text) {
    return testing::waitUntil([&] {
      drain();
      return screen_.contains(text);
    });
  }
  // The cell (0-based) where ASCII `text` starts on the test's terminal; (-1, -1) when nowhere.
  std::pair<int, int> cellOf(std::string_view text) {
    drain();
    const CellGrid& grid = screen_.screen;
    for (int y = 0; y < grid.height; ++y)
      for (int x = 0; x + static_cast<int>(text.size()) <= grid.width; ++x) {
        bool match = true;
        for (std::size_t k = 0; k < text.size() && match; ++k)
          match = grid.at(x + static_cast<int>(k), y).ch == static_cast<unsigned char>(text[k]);
        if (match) return {x, y};
      }
    return {-1, -1};
  }
  void typeAhead(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Returns when the bytes can be read on the program's side (the back end has made the line
  // raw): the pty hands them over asynchronously, and a busy machine may take longer than any
  // fixed pause.
  void type(std::string_view bytes) {
    typeAhead(bytes);
    pollfd arrived{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1) << "the typed bytes did not arrive";
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
    raise(SIGWINCH);  // the test is not the terminal's foreground process
  }
  // Runs `action`, which must end the program; returns its exit code.
  template <typename Action>
  int endCode(Action action) {
    try {
      action();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }

  int master_ = -1, slave_ = -1;
  termios before_{};
  // Declared ahead of the console that works on it, so it is destroyed after it.
  Machine machine_;
  std::unique_ptr<TerminalBackend> backend_;
  std::unique_ptr<ModelConsole> console_;
  // Larger than the 80 x 25 given to the pty, so that anything drawn past column 80 lands in a
  // cell a test can look at.
  MiniTerminal screen_{200, 60};
  std::thread reader_;
  std::atomic<bool> reading_{false};
  // Guards read_ while the reading thread runs.
  std::mutex readMutex_;
  std::string read_;
};

TEST_F(TerminalBackendTest, RawModeOnTheAlternateScreenUntilDestroyedThenAllAsBefore) {
  start();
  drain();
  termios during{};
  tcgetattr(slave_, &during);
  // With ISIG off, Ctrl+C arrives as byte 3 instead of raising SIGINT. The Ctrl+C tests below type
  // that byte and depend on this.
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_TRUE(screen_.alternate);
  EXPECT_FALSE(screen_.autowrap);
  stop();
  termios after{};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_FALSE(screen_.alternate);
  EXPECT_TRUE(screen_.cursorVisible);
  EXPECT_TRUE(screen_.autowrap);
  EXPECT_EQ(screen_.fg, terminalDefaultColor);
}

TEST_F(TerminalBackendTest, AKeyWaitShowsTheLastStateAndDecodesTheKey) {
  start();
  console_->setTextColor(14);
  console_->setTextBackground(1);
  for (int i = 0; i <= 100; ++i) {  // faster than frames: most states are never drawn
    console_->gotoXY(1, 3);
    console_->write("Progress " + std::to_string(i) + "%");
  }
  type("\x1b[D");
  // A key without a character takes two reads: 0 first, then its code, here 75 for the left arrow
  // sent as ESC [ D.
  EXPECT_EQ(console_->readKey(), 0);
  EXPECT_EQ(console_->readKey(), 75);
  drain();
  EXPECT_EQ(screen_.row(2).substr(0, 13), "Progress 100%");
  EXPECT_EQ(screen_.screen.at(0, 2), (TermCell{U'P', 14, 1}));
  EXPECT_TRUE(screen_.cursorVisible);
  EXPECT_EQ(screen_.x, 13);
  EXPECT_EQ(screen_.y, 2);
}

// The note of a run that waits for the folder covers the bottom row, in black on grey, with the
// cursor hidden; taken away, the row and the cursor are the machine's again. The machine's own
// cells never change.
TEST_F(TerminalBackendTest, ANoticeCoversTheBottomRowUntilItIsTakenAway) {
  start();
  console_->gotoXY(1, 25);
  console_->write("the last row");
  console_->gotoXY(3, 25);
  const TextScreen before = machine_.text;
  machine_.overlay.notice = "Another WayPlan run is writing in this folder";
  ++machine_.overlay.version;
  backend_->pause(machine_, 30);
  drain();
  EXPECT_EQ(screen_.row(24).substr(0, 47), " Another WayPlan run is writing in this folder ");
  EXPECT_EQ(screen_.screen.at(1, 24), (TermCell{U'A', 0, 7}));
  EXPECT_FALSE(screen_.cursorVisible);
  EXPECT_TRUE(machine_.text.cells == before.cells);
  machine_.overlay.notice.clear();
  ++machine_.overlay.version;
  backend_->pause(machine_, 30);
  drain();
  EXPECT_EQ(screen_.row(24).substr(0, 13), "the last row ");
  EXPECT_TRUE(screen_.cursorVisible);
  EXPECT_EQ(screen_.x, 2);
  EXPECT_EQ(screen_.y, 24);
}

TEST_F(TerminalBackendTest, FramesAreDrawnAtMostSixtyTimesASecond) {
  start();
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) {
    console_->gotoXY(1 + i % 60, 10);
    console_->write("\xDB");
    // Taken now and then so that the pty does not fill up and hold the writer, which would stretch
    // the time being measured.
    if (i % 500 == 0) drain();
  }
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  // The division drops the interval that has begun but not ended. The two added frames allow for
  // one in that interval and one drawn right at the start.
  const auto allowed = elapsed / TerminalBackend::frameInterval + 2;
  EXPECT_LE(backend_->frames(), static_cast<std::uint64_t>(allowed));
}

TEST_F(TerminalBackendTest, CtrlCTypedDuringOutputEndsTheProgramAtTheNextOutput) {
  start();
  console_->write("scanning");
  // The x stands in front on purpose: the break has to be noticed even behind a key that nobody
  // has read.
  type("x\x03");
  // The input is read with the next frame, which comes within a frame's time.
  const auto end = std::chrono::steady_clock::now() + 5s;
  EXPECT_EQ(endCode([&] {
              while (std::chrono::steady_clock::now() < end) console_->write(".");
            }),
            exitBreak);
}

// A resize while the output waits for a terminal that has stopped reading: the writer sleeps
// on (it does not spin on the wake-up) and the next wait for input still wakes for the redraw.
TEST(TerminalDevice, AResizeWhileTheOutputWaitsIsKeptForTheNextWait) {
  // Pipes take the place of the pty here, since the device is tested without a back end and nobody
  // reads the output until the test chooses to.
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  {
    TerminalDevice device(input[0], output[1]);
    pid_t writer = 0;
    std::thread writing([&] {
      writer = threadId();
      // Four times the 64 KiB a Linux pipe holds by default, so the write cannot finish before the
      // loop below reads.
      device.write(std::string(256 * 1024, 'x'));
    });
    ASSERT_TRUE(testing::waitUntil([&] { return writer != 0; }));
    waitUntilSleeping(writer);
    // raise() signals the test's own thread, not the writer. The second wait then shows that the
    // writer is asleep again, or still, and not running in a loop.
    raise(SIGWINCH);
    waitUntilSleeping(writer);
    char buffer[65536];
    std::size_t taken = 0;
    // Reads exactly as much as was written, which lets the writer return; joining it before this
    // would never end.
    while (taken < 256 * 1024) {
      const ssize_t n = read(output[0], buffer, sizeof buffer);
      if (n <= 0) break;
      taken += static_cast<std::size_t>(n);
    }
    writing.join();
    EXPECT_FALSE(device.lost());
    std::string bytes;
    // Nothing was ever written to input[1], so no typed byte can be behind what the next two
    // checks see.
    EXPECT_TRUE(device.waitInput(0, bytes));
    EXPECT_TRUE(TerminalDevice::takeResized());
  }
  // Closed by the test after the device's scope has ended, so its destructor still finds open
  // descriptors.
  for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
}

TEST_F(TerminalBackendTest, CtrlCAtAKeyWaitIsTheBreak) {
  start();
  type("\x03");
  EXPECT_EQ(endCode([&] { console_->readKey(); }), exitBreak);
}

TEST_F(TerminalBackendTest, TerminatingSignalsEndTheRunWithTheirExitCode) {
  const struct {
    const char* where;
    int signal;
    bool inKeyWait;
  } cases[] = {
      {"SIGTERM during a key wait", SIGTERM, true},
      {"SIGHUP during a key wait", SIGHUP, true},
      {"SIGTERM at an output", SIGTERM, false},
      {"SIGHUP at an output", SIGHUP, false},
  };
  for (const auto& c : cases) {
    start();
    int code = -1;
    if (c.inKeyWait) {
      const pid_t waiting = threadId();
      std::thread sender([&] {
        // The signal must hit the wait itself, not the time before it. kill() addresses the
        // process, so the kernel may run the handler on this thread, and the sleeping one must
        // wake all the same.
        waitUntilSleeping(waiting);
        kill(getpid(), c.signal);
      });
      code = endCode([&] { console_->readKey(); });
      sender.join();
    } else {
      // Handled before raise() returns, with no wait in progress, so the next output is the first
      // chance to notice it.
      raise(c.signal);
      code = endCode([&] { console_->write("x"); });
    }
    // The shell's convention for a death by signal: SIGHUP is 1 and gives 129, SIGTERM is 15 and
    // gives 143.
    EXPECT_EQ(code, 128 + c.signal) << c.where;
    // Each case starts a new back end on the same pty, so the old one has to be gone and its
    // output taken first.
    stop();
    EXPECT_FALSE(screen_.alternate) << c.where;
  }
}

TEST_F(TerminalBackendTest, ASignalCutsAPauseShort) {
  start();
  const pid_t waiting = threadId();
  std::thread sender([&] {
    waitUntilSleeping(waiting);
    kill(getpid(), SIGTERM);
  });
  // Would hang the test if the signal did not end it; the run ends there, so that the pause of
  // a message stop, after which nothing is written, does not hide the signal.
  const int code = endCode([&] { console_->delay(600000); });
  sender.join();
  EXPECT_EQ(code, 128 + SIGTERM);
  EXPECT_EQ(endCode([&] { console_->write("x"); }), 128 + SIGTERM);
}

TEST_F(TerminalBackendTest, ASmallTerminalAsksToGrowAndTheProgramGoesOnWhenItHas) {
  start();
  console_->gotoXY(1, 1);
  console_->write("Title");
  // The key wait gets the first page drawn at full size, so that the shrink below has something to
  // clear.
  type("a");
  EXPECT_EQ(console_->readKey(), 'a');
  resize(60, 20);
  type("b");  // typed blind: dropped
  const pid_t waiting = threadId();
  std::thread grow([&] {
    // While small, the request shows; the key wait goes on.
    waitUntilShown("at least 80 x 25");
    // The thread has drained and so used screen_ while the main thread was in readKey(); the main
    // thread touches it again only after the join. Waiting for sleep here makes the growth arrive
    // in the middle of the key wait.
    waitUntilSleeping(waiting);
    resize(80, 25);  // the signal is taken before the key below is written
    typeAhead("c");  // the blocked read takes it at once
  });
  const int key = console_->readKey();
  grow.join();
  // Getting c rather than b shows that the key typed while the terminal was small was thrown away,
  // not queued.
  EXPECT_EQ(key, 'c');
  drain();
  EXPECT_TRUE(screen_.contains("Title"));
  EXPECT_FALSE(screen_.contains("at least 80 x 25"));
  // One clear at 80 x 25, one at 60 x 20 and one on the return to 80 x 25.
  EXPECT_GE(screen_.clears, 3) << "a clean page at each size";
}

TEST_F(TerminalBackendTest, TheRequestForALargerTerminalShowsWhileItIsSmall) {
  resize(60, 20);
  start();
  console_->write("hidden");
  // Typed while the terminal is too small, so it is dropped and the wait below has to return y.
  type("z");
  std::thread grow([&] {
    EXPECT_TRUE(waitUntilShown("at least 80 x 25"));
    EXPECT_FALSE(screen_.contains("hidden"));
    resize(80, 25);
    typeAhead("y");  // the blocked read takes it at once
  });
  EXPECT_EQ(console_->readKey(), 'y');
  grow.join();
}

TEST_F(TerminalBackendTest, SwitchingToGraphicsAndBackClearsAndRedraws) {
  start();
  console_->gotoXY(1, 1);
  console_->write("TEXT");
  machine_.graphics = true;
  std::fill(machine_.raster.pixels.begin(), machine_.raster.pixels.end(), 4);
  ++machine_.raster.version;
  // A key that is already there lets waitKey() return, and the pending picture is drawn before it
  // does. The same pair of lines serves as a forced redraw in later tests.
  type("k");
  backend_->waitKey(machine_);
  drain();
  EXPECT_FALSE(screen_.contains("TEXT"));
  EXPECT_EQ(screen_.screen.at(10, 10).bg, 4);
  EXPECT_FALSE(screen_.cursorVisible);
  machine_.graphics = false;
  type("k");
  backend_->waitKey(machine_);
  drain();
  EXPECT_TRUE(screen_.contains("TEXT"));
  EXPECT_EQ(screen_.screen.at(10, 10).bg, 0);
  // Column 100 lies outside the 80 columns, so it must still have the terminal's own colour and
  // not the black of the text page.
  EXPECT_EQ(screen_.screen.at(100, 10).bg, terminalDefaultColor);
}

TEST_F(TerminalBackendTest, TheBellReachesTheTerminal) {
  start();
  console_->write("\a");
  // No key wait comes in between, so the bell must have been sent by the time the write returns.
  drain();
  EXPECT_EQ(screen_.bells, 1);
}

TEST(TerminalChoice, ProtocolAndMouseFollowTheTerminalsAnswersAndTheChoices) {
  TerminalCapabilities none;
  TerminalCapabilities xterm;  // sixel, cell size, SGR and pixel mouse reported
  xterm.answered = true;
  xterm.deviceClass = 64;
  xterm.sixel = true;
  xterm.cellWidth = 9;
  xterm.cellHeight = 18;
  xterm.sgrMouseMode = 2;
  TerminalCapabilities kitty = xterm;
  kitty.kitty = true;
  TerminalCapabilities sixelWithoutSize = xterm;
  sixelWithoutSize.cellWidth = sixelWithoutSize.cellHeight = 0;
  TerminalCapabilities tmux;  // attributes only
  tmux.answered = true;
  tmux.deviceClass = 1;
  TerminalCapabilities linuxConsole;
  linuxConsole.answered = true;
  linuxConsole.deviceClass = 6;
  TerminalCapabilities noSgrMouse = xterm;
  noSgrMouse.sgrMouseMode = 0;
  const struct {
    const char* name;
    const TerminalCapabilities& caps;
    GraphicsChoice graphics;
    MouseChoice mouse;
    bool chafa;
    GraphicsProtocol protocol;
    bool mouseOn;
    Multiplexer multiplexer = Multiplexer::none;
  } cases[] = {
      {"no answer", none, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::text, false},
      {"kitty", kitty, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::kitty, true},
      {"sixel", xterm, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::sixel, true},
      {"sixel without chafa", xterm, GraphicsChoice::automatic, MouseChoice::automatic, false,
       GraphicsProtocol::text, true},
      {"sixel without a cell size", sixelWithoutSize, GraphicsChoice::automatic,
       MouseChoice::automatic, true, GraphicsProtocol::text, true},
      {"tmux", tmux, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::text, true, Multiplexer::tmux},
      // It may speak only the old mouse encoding, whose reports would read as keys.
      {"attributes but no mode report", tmux, GraphicsChoice::automatic, MouseChoice::automatic,
       true, GraphicsProtocol::text, false},
      {"screen", tmux, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::text, false, Multiplexer::screen},
      {"tmux that did not answer", none, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::text, false, Multiplexer::tmux},
      {"Linux console", linuxConsole, GraphicsChoice::automatic, MouseChoice::automatic, true,
       GraphicsProtocol::text, false},
      {"SGR mouse not recognised", noSgrMouse, GraphicsChoice::automatic, MouseChoice::automatic,
       true, GraphicsProtocol::sixel, false},
      {"text chosen on kitty", kitty, GraphicsChoice::text, MouseChoice::off, true,
       GraphicsProtocol::text, false},
      {"kitty chosen on no answer", none, GraphicsChoice::kitty, MouseChoice::on, true,
       GraphicsProtocol::kitty, true},
      {"sixel chosen without chafa", none, GraphicsChoice::sixel, MouseChoice::automatic, false,
       GraphicsProtocol::text, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseProtocol(c.caps, c.graphics, c.chafa), c.protocol) << c.name;
    EXPECT_EQ(chooseMouse(c.caps, c.mouse, c.multiplexer), c.mouseOn) << c.name;
  }
}

TEST(TerminalChoice, TheEnvironmentChoosesOrIsRefusedByName) {
  const struct {
    const char* graphics;
    const char* mouse;
    GraphicsChoice expectGraphics;
    MouseChoice expectMouse;
    // The message has to name the variable at fault; the refused choice itself stays automatic.
    const char* error;  // part of the message, "" for none
  } cases[] = {
      {nullptr, nullptr, GraphicsChoice::automatic, MouseChoice::automatic, ""},
      {"kitty", "off", GraphicsChoice::kitty, MouseChoice::off, ""},
      {"sixel", "on", GraphicsChoice::sixel, MouseChoice::on, ""},
      {"text", "", GraphicsChoice::text, MouseChoice::automatic, ""},
      {"iterm", nullptr, GraphicsChoice::automatic, MouseChoice::automatic, "WAYPLAN_GRAPHICS"},
      {nullptr, "yes", GraphicsChoice::automatic, MouseChoice::automatic, "WAYPLAN_MOUSE"},
  };
  for (const auto& c : cases) {
    // A null means the variable is absent. It must be removed explicitly, or the value of the
    // previous row, or of the shell that started the tests, would count.
    if (c.graphics)
      setenv("WAYPLAN_GRAPHICS", c.graphics, 1);
    else
      unsetenv("WAYPLAN_GRAPHICS");
    if (c.mouse)
      setenv("WAYPLAN_MOUSE", c.mouse, 1);
    else
      unsetenv("WAYPLAN_MOUSE");
    const EnvironmentChoices choices = terminalChoicesFromEnvironment();
    EXPECT_EQ(choices.graphics, c.expectGraphics) << (c.graphics ? c.graphics : "-");
    EXPECT_EQ(choices.mouse, c.expectMouse) << (c.mouse ? c.mouse : "-");
    if (*c.error)
      EXPECT_NE(choices.error.find(c.error), std::string::npos) << choices.error;
    else
      EXPECT_EQ(choices.error, "");
  }
  // The environment belongs to the whole process, so later tests would otherwise inherit the last
  // row.
  unsetenv("WAYPLAN_GRAPHICS");
  unsetenv("WAYPLAN_MOUSE");
}

TEST(TerminalChoice, EscDelayGivesTheEscapeTime) {
  for (const auto& [value, ms] :
       {std::pair{"200", 200}, std::pair{"10", 10}, std::pair{"", 50}, std::pair{"0", 50},
        std::pair{"-5", 50}, std::pair{"25ms", 50}, std::pair{"99999999999", 50}}) {
    setenv("ESCDELAY", value, 1);
    EXPECT_EQ(terminalChoicesFromEnvironment().escapeWaitMs, ms) << value;
  }
  unsetenv("ESCDELAY");
  EXPECT_EQ(terminalChoicesFromEnvironment().escapeWaitMs, 50);
}

TEST_F(TerminalBackendTest, TheTerminalsAnswersAreRead) {
  // The size reply carries the height before the width: 6;18;9 is a cell 9 wide and 18 high. In
  // the last reply 64 is the device class and the 4 after it stands for sixel.
  startAsking(
      "\x1b_Gi=31;OK\x1b\\\x1b[?1006;2$y\x1b[?1016;2$y\x1b[6;18;9t\x1b[4;450;720t"
      "\x1b[?64;4;22c");
  const TerminalCapabilities& caps = backend_->capabilities();
  EXPECT_TRUE(caps.answered);
  EXPECT_EQ(caps.deviceClass, 64);
  EXPECT_TRUE(caps.kitty);
  EXPECT_TRUE(caps.sixel);
  EXPECT_EQ(caps.sgrMouseMode, 2);
  EXPECT_EQ(caps.pixelMouseMode, 2);
  EXPECT_EQ(caps.cellWidth, 9);
  EXPECT_EQ(caps.cellHeight, 18);
  // Both kitty and sixel were reported, and kitty wins.
  EXPECT_EQ(backend_->protocol(), GraphicsProtocol::kitty);
  EXPECT_TRUE(backend_->mouseAvailable());
  drain();
  EXPECT_GE(screen_.queries.size(), 4u) << "the queries were sent";
  for (const char* mode : {"?1000h", "?1002h", "?1006h", "?1016h"})
    EXPECT_NE(std::find(screen_.privateModes.begin(), screen_.privateModes.end(), mode),
              screen_.privateModes.end())
        << mode;
  stop();
  // A mode ending in h is switched on and one ending in l switched off; the emulator keeps both in
  // one list, so the earlier entries do not get in the way.
  for (const char* mode : {"?1000l", "?1006l", "?1016l"})
    EXPECT_NE(std::find(screen_.privateModes.begin(), screen_.privateModes.end(), mode),
              screen_.privateModes.end())
        << mode << " on the way out";
}

TEST_F(TerminalBackendTest, ATerminalThatDoesNotAnswerGetsTextAndNoMouse) {
  const auto begin = std::chrono::steady_clock::now();
  startAsking("");
  // Compared with 250 ms although the limit is 300, to leave room for coarse timers.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 250ms) << "waited for the answer";
  EXPECT_FALSE(backend_->capabilities().answered);
  EXPECT_EQ(backend_->protocol(), GraphicsProtocol::text);
  EXPECT_FALSE(backend_->mouseAvailable());
  drain();
  // The prefix ?100 catches modes 1000, 1002 and 1006 but not ?1049, which the alternate screen
  // uses and which is expected here.
  EXPECT_TRUE(std::none_of(screen_.privateModes.begin(), screen_.privateModes.end(),
                           [](const std::string& m) { return m.starts_with("?100"); }));
}

TEST_F(TerminalBackendTest, KeysTypedWhileTheTerminalIsAskedAreKept) {
  // Keys and answer share one stream: a and b come before the reply and must be handed on in
  // order, without the reply turning into keys.
  startAsking("ab\x1b[?62c");
  EXPECT_EQ(console_->readKey(), 'a');
  EXPECT_EQ(console_->readKey(), 'b');
}

TEST_F(TerminalBackendTest, MouseReportsBecomeSurfacePixelsAndButtons) {
  TerminalOptions options;
  options.mouse = MouseChoice::on;
  start(options);
  ModelMouse mouse(machine_, *backend_);
  MouseRegisters reset;
  mouse.interrupt(reset);
  ASSERT_EQ(reset.m1, 0xFFFF);
  showSurface();
  // Each cell counts as one unit wide and two high, the grid used for drawing with symbols. The
  // expected pixels are taken from this same layout.
  const SurfaceLayout layout = fitSurface(640, 480, 80, 25, 1, 2);
  const auto read = [&] {
    MouseRegisters r;
    r.m1 = 3;
    mouse.interrupt(r);
    return r;
  };
  // The steps build on each other, since held buttons and position carry over. In a report, M is a
  // press and m a release, and 32 is added for motion. In the result 1 is left, 2 is right and 3
  // is both; the middle button counts as both, yet its release leaves a separately held left
  // button down.
  const struct {
    const char* name;
    std::string report;
    // Where the report lies outside the grid these give the nearest cell: 99999 becomes column 80
    // and row 25, and 0 becomes 1.
    int column, row;  // of the report, from 1
    int buttons;
  } steps[] = {
      {"left press", "\x1b[<0;11;6M", 11, 6, 1},
      {"drag", "\x1b[<32;20;6M", 20, 6, 1},
      {"right too", "\x1b[<2;20;6M", 20, 6, 3},
      {"left up", "\x1b[<0;20;6m", 20, 6, 2},
      {"right up", "\x1b[<2;21;7m", 21, 7, 0},
      {"wheel ignored", "\x1b[<64;40;20M", 21, 7, 0},
      {"middle is both", "\x1b[<1;30;8M", 30, 8, 3},
      {"middle up", "\x1b[<1;30;8m", 30, 8, 0},
      {"left under the middle", "\x1b[<0;30;8M", 30, 8, 1},
      {"middle over the left", "\x1b[<1;30;8M", 30, 8, 3},
      {"middle up, left held", "\x1b[<1;30;8m", 30, 8, 1},
      {"left up at last", "\x1b[<0;30;8m", 30, 8, 0},
      {"far right and below", "\x1b[<0;99999;99999M", 80, 25, 1},
      {"up beyond the grid", "\x1b[<0;4294967295;70000m", 80, 25, 0},
      {"column and row 0", "\x1b[<32;0;0M", 1, 1, 0},
  };
  for (const auto& step : steps) {
    type(step.report);
    const MouseRegisters r = read();
    int x = 0, y = 0;
    // Reports count cells from 1, the layout from 0.
    layout.cellToPixel(step.column - 1, step.row - 1, x, y);
    EXPECT_EQ(r.m2, step.buttons) << step.name;
    EXPECT_EQ(r.m3, x) << step.name;
    EXPECT_EQ(r.m4, y) << step.name;
  }
}

TEST_F(TerminalBackendTest, PixelMouseReportsArePreciseToThePixel) {
  // A terminal of 8 x 16 pixel cells with SGR pixel reports: at 80 x 25 the surface is drawn
  // as symbols, 66 columns for 640 pixels.
  startAsking("\x1b[?1006;2$y\x1b[?1016;2$y\x1b[6;16;8t\x1b[?64c");
  ModelMouse mouse(machine_, *backend_);
  MouseRegisters reset;
  mouse.interrupt(reset);
  showSurface();
  const SurfaceLayout layout = fitSurface(640, 480, 80, 25, 1, 2);
  const int terminalX = 300, terminalY = 201;  // pixels of the terminal, from 0
  // Pixel reports count from 1 as well, so 300 and 201 are sent as 301 and 202.
  type("\x1b[<0;" + std::to_string(terminalX + 1) + ";" + std::to_string(terminalY + 1) + "M");
  MouseRegisters r;
  r.m1 = 3;
  mouse.interrupt(r);
  EXPECT_EQ(r.m2, 1);
  // A unit is 8 pixels each way, the full width and half the height of a cell. With 66 units
  // across, the surface covers 528 pixels, and 300 * 640 / 528 is about 363.6; the tolerance of
  // one pixel takes up the rounding.
  EXPECT_NEAR(r.m3, terminalX * 640.0 / (layout.unitsWide * 8), 1.0);
  EXPECT_NEAR(r.m4, terminalY * 480.0 / (layout.unitsHigh * 8), 1.0);
}

// The buttons a poll sees: function 3's state, or function 5's for the left button.
int polledButtons(ModelMouse& mouse, int function) {
  MouseRegisters r;
  r.m1 = function;
  r.m2 = 1;
  mouse.interrupt(r);
  return function == 3 ? r.m2 : r.m1;
}

TEST_F(TerminalBackendTest, AClickBetweenTwoPollsIsSeenByTheFirstAndEndsAtTheNext) {
  ModelMouse mouse = startWithMouse();
  showSurface();
  const struct {
    const char* name;
    std::string reports;     // arriving together, before one poll
    std::vector<int> polls;  // the buttons each following poll sees
  } cases[] = {
      {"left click", "\x1b[<0;11;6M\x1b[<0;11;6m", {1, 0, 0}},
      {"right click", "\x1b[<2;11;6M\x1b[<2;11;6m", {2, 0}},
      {"middle click", "\x1b[<1;11;6M\x1b[<1;11;6m", {3, 0}},
      {"click released as any button", "\x1b[<0;11;6M\x1b[<3;11;6m", {1, 0}},
      {"two clicks", "\x1b[<0;11;6M\x1b[<0;11;6m\x1b[<0;12;6M\x1b[<0;12;6m", {1, 0, 1, 0, 0}},
      {"a drag between", "\x1b[<0;11;6M\x1b[<32;14;6M\x1b[<0;14;6m", {1, 0}},
  };
  for (const int function : {3, 5}) {
    for (const auto& c : cases) {
      type(c.reports);
      for (std::size_t i = 0; i < c.polls.size(); ++i)
        EXPECT_EQ(polledButtons(mouse, function), c.polls[i])
            << c.name << ", function " << function << ", poll " << i;
    }
  }
}

// A slow line: the rest of a sequence comes 20 ms after its start. Every loop waits the same
// escape time for it: the mouse loop, a key wait and a pause.
TEST_F(TerminalBackendTest, ASequenceSplitOnASlowLineIsKeptInEveryLoop) {
  ModelMouse mouse = startWithMouse();
  showSurface();
  const auto slowly = [this](std::string first, std::string rest) {
    return std::thread([this, first, rest] {
      [[maybe_unused]] ssize_t n = write(master_, first.data(), first.size());
      std::this_thread::sleep_for(20ms);
      n = write(master_, rest.data(), rest.size());
    });
  };
  const auto pollFor = [&](std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    MouseRegisters r;
    while (std::chrono::steady_clock::now() < end) {
      r = MouseRegisters{};
      r.m1 = 3;
      mouse.interrupt(r);
      if (backend_->keyWaiting(machine_)) break;
    }
    return r;
  };
  const struct {
    const char* first;
    const char* rest;
    int scan;
  } keys[] = {{"\x1b", "[C", 77}, {"\x1b[", "C", 77}, {"\x1b[1;", "5D", 115}, {"\x1bO", "A", 72}};
  for (const auto& key : keys) {
    std::thread line = slowly(key.first, key.rest);
    pollFor(300ms);
    line.join();
    pollFor(100ms);
    ASSERT_TRUE(backend_->keyWaiting(machine_)) << "mouse loop: " << key.first + 1;
    EXPECT_EQ(console_->readKey(), 0);
    EXPECT_EQ(console_->readKey(), key.scan) << "mouse loop: " << key.first + 1;
    EXPECT_FALSE(backend_->keyWaiting(machine_)) << "mouse loop: " << key.first + 1;
  }
  for (const auto& [first, rest, buttons] :
       {std::tuple{"\x1b[<0;11", ";6M", 1}, std::tuple{"\x1b[", "<0;11;6m", 0},
        std::tuple{"\x1b[<2;11;6", "M", 2}, std::tuple{"\x1b", "[<2;11;6m", 0}}) {
    std::thread line = slowly(first, rest);
    pollFor(100ms);
    line.join();
    EXPECT_EQ(pollFor(50ms).m2, buttons) << "split mouse report " << first + 1;
    EXPECT_FALSE(backend_->keyWaiting(machine_)) << "split mouse report " << first + 1;
  }
  {
    std::thread line = slowly("\x1b[", "D");
    EXPECT_EQ(console_->readKey(), 0);
    EXPECT_EQ(console_->readKey(), 75) << "key wait";
    line.join();
  }
  {
    std::thread line = slowly("\x1b[", "6~");
    console_->delay(200);
    line.join();
    EXPECT_EQ(console_->readKey(), 0);
    EXPECT_EQ(console_->readKey(), 81) << "pause";
  }
}

TEST_F(TerminalBackendTest, ALoneEscIsTheEscKeyAfterTheEscapeTime) {
  TerminalOptions options;
  options.escapeWaitMs = 200;  // as ESCDELAY=200 gives
  start(options);
  type("\x1b");
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(console_->readKey(), 27);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 150ms);
}

// A terminal that answers only the attributes gets no mouse; were it on anyway, the old-style
// reports it sends are dropped, never typed.
TEST_F(TerminalBackendTest, OldStyleMouseReportsNeverBecomeKeys) {
  startAsking("\x1b[?64;22c");
  EXPECT_FALSE(backend_->mouseAvailable());
  drain();
  EXPECT_TRUE(std::none_of(screen_.privateModes.begin(), screen_.privateModes.end(),
                           [](const std::string& m) { return m.starts_with("?100"); }));
  stop();
  ModelMouse mouse = startWithMouse();
  showSurface();
  type("\x1b[M #*\x1b[M#\xa0\xb0");  // press and release, in columns 3 and 128
  for (int i = 0; i < 5; ++i) {
    MouseRegisters r;
    r.m1 = 3;
    mouse.interrupt(r);
    EXPECT_EQ(r.m2, 0);
  }
  EXPECT_FALSE(backend_->keyWaiting(machine_));
  type("q");
  EXPECT_EQ(console_->readKey(), 'q');
}

// The demo's first design map at 80 x 25 in text graphics: a click in the cell of a label or a
// dot, or in a cell next to one, stands on that mark; elsewhere it is the cell's pixel, and so
// everywhere once the map is left.
TEST_F(TerminalBackendTest, AClickInOrBesideTheCellsOfAMarkStandsOnThatMark) {
  ModelMouse mouse = startWithMouse();
  ModelSurface surface(machine_, *backend_);
  surface.enterGraphics();
  surface.setBackgroundColor(7);
  surface.clearViewport();
  surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  surface.setColor(1);
  const struct {
    const char* ident;
    int x, y;
  } marks[] = {{"V3R", 115, 184}, {"N6M", 211, 271}, {"R1E", 289, 269}};
  for (const auto& m : marks) {
    for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
      surface.putPixel(m.x + dx, m.y + dy, 1);
    surface.outTextXY(m.x + 8, m.y + 2, m.ident);
    machine_.overlay.marks.push_back(
        {m.x, m.y, m.ident, m.x + 8 - surface.textWidth(m.ident) / 2, m.y + 2, false});
  }
  ++machine_.overlay.version;
  const auto click = [&](int column, int row) {  // 1-based, as the report counts
    type("\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "M");
    MouseRegisters r;
    r.m1 = 3;
    mouse.interrupt(r);
    type("\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "m");
    MouseRegisters up;
    up.m1 = 3;
    mouse.interrupt(up);
    return std::pair{static_cast<int>(r.m3), static_cast<int>(r.m4)};
  };
  // Where the frame put each label, found on the screen it drew, 1-based as a report counts.
  const auto labelCell = [&](const char* ident) {
    const auto [x, y] = cellOf(ident);
    return x < 0 ? std::pair{-1, -1} : std::pair{x + 1, y + 1};
  };
  click(40, 1);  // draws the frame
  const TextMapLayout map = textMapLayout(640, 480, 80, 25);
  for (const auto& m : marks) {
    const auto [column, row] = labelCell(m.ident);
    ASSERT_GT(column, 0) << m.ident << " is not on the screen";
    const auto at = std::pair{m.x, m.y};
    EXPECT_EQ(click(column, row), at) << m.ident << ": on its label's first letter";
    EXPECT_EQ(click(column + 2, row), at) << m.ident << ": on its last letter";
    EXPECT_EQ(click(column + 1, row + 1), at) << m.ident << ": below its label";
    EXPECT_EQ(click(column + 3, row - 1), at) << m.ident << ": beside it, above";
  }
  const auto [n6m, n6mRow] = labelCell("N6M");
  int x = 0, y = 0;
  map.surface.cellToPixel(n6m - 1, n6mRow - 1 + 4, x, y);
  EXPECT_EQ(click(n6m, n6mRow + 4), std::pair(x, y)) << "four rows below: the cell's pixel";
  machine_.overlay.marks.clear();
  ++machine_.overlay.version;
  const auto [v3r, v3rRow] = labelCell("V3R");
  map.surface.cellToPixel(v3r - 1, v3rRow - 1, x, y);
  EXPECT_EQ(click(v3r, v3rRow), std::pair(x, y)) << "no map in view: the cell's pixel";
}

// With SGR pixel reports the click's pixel gives its cell: a click on any pixel of a label's
// cells stands on its mark, one far from every mark on its own pixel.
TEST_F(TerminalBackendTest, PixelReportsInTheCellsOfALabelStandOnItsMark) {
  startAsking("\x1b[?1006;2$y\x1b[?1016;2$y\x1b[6;16;8t\x1b[?64c");
  ModelMouse mouse(machine_, *backend_);
  MouseRegisters reset;
  mouse.interrupt(reset);
  ModelSurface surface(machine_, *backend_);
  surface.enterGraphics();
  surface.setBackgroundColor(7);
  surface.clearViewport();
  surface.setTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  surface.setColor(1);
  for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
    surface.putPixel(115 + dx, 184 + dy, 1);
  surface.outTextXY(123, 186, "V3R");
  machine_.overlay.marks = {{115, 184, "V3R", 123 - surface.textWidth("V3R") / 2, 186, false}};
  ++machine_.overlay.version;
  const auto click = [&](int px, int py) {  // terminal pixels from 0
    const std::string at = std::to_string(px + 1) + ";" + std::to_string(py + 1);
    type("\x1b[<0;" + at + "M");
    MouseRegisters r;
    r.m1 = 3;
    mouse.interrupt(r);
    type("\x1b[<0;" + at + "m");
    MouseRegisters up;
    up.m1 = 3;
    mouse.interrupt(up);
    return std::pair{static_cast<int>(r.m3), static_cast<int>(r.m4)};
  };
  click(4, 4);  // draws the frame
  const auto [column, row] = cellOf("V3R");
  ASSERT_GE(row, 0) << "V3R is not on the screen";
  for (const auto& [px, py] : {std::pair{column * 8, row * 16},
                               {column * 8 + 23, row * 16 + 15},
                               {column * 8 + 12, row * 16 + 8}})
    EXPECT_EQ(click(px, py), std::pair(115, 184)) << px << ", " << py;
  const auto far = click(600, 300);
  EXPECT_NE(far, std::pair(115, 184));
  EXPECT_GT(far.first, 0);
}

// A press made while the keys had the map (the cross-hair, the entry) and released before the
// next map polls: that map's first poll finds the buttons up, and no later poll brings the press
// back. A press still held is reported until it is released, once.
TEST_F(TerminalBackendTest, APressMadeDuringAKeyWaitIsNeverSeenAgainByTheNextPolls) {
  ModelMouse mouse = startWithMouse();
  showSurface();
  const struct {
    const char* name;
    std::string beforeKey;   // arrives with the key, in one burst
    std::string afterKey;    // arrives after the key, before the polls
    std::vector<int> polls;  // what each following poll sees
  } cases[] = {
      {"both pressed and released, then the key",
       "\x1b[<0;11;6M\x1b[<2;11;6M\x1b[<0;11;6m\x1b[<2;11;6m",
       "",
       {0, 0, 0}},
      {"middle clicked, then the key", "\x1b[<1;11;6M\x1b[<1;11;6m", "", {0, 0}},
      {"both held over the key, released later",
       "\x1b[<0;11;6M\x1b[<2;11;6M",
       "\x1b[<0;11;6m\x1b[<2;11;6m",
       {0, 0, 0}},
      {"left held over the key", "\x1b[<0;11;6M", "", {1, 1}},
  };
  for (const int function : {3, 5})
    for (const auto& c : cases) {
      type(c.beforeKey + "#");
      const KeyInput key = backend_->waitKey(machine_);
      EXPECT_EQ(key.code, '#') << c.name;
      if (!c.afterKey.empty()) type(c.afterKey);
      for (std::size_t i = 0; i < c.polls.size(); ++i)
        EXPECT_EQ(polledButtons(mouse, function), c.polls[i])
            << c.name << ", function " << function << ", poll " << i;
      type("\x1b[<3;11;6m");  // every button up for the next case
      polledButtons(mouse, 3);
      polledButtons(mouse, 3);
    }
}

// The middle button leaves a map at its press; its release, held back for the next poll, comes
// after the program put the pointer on the next map's start: the pointer stays there, so the
// start is picked. A report that comes after the move moves it again.
TEST_F(TerminalBackendTest, AReportFromBeforeTheProgramMovedThePointerLeavesItWhereItWasPut) {
  ModelMouse mouse = startWithMouse();
  showSurface();
  const auto read = [&] {
    MouseRegisters r;
    r.m1 = 3;
    mouse.interrupt(r);
    return std::tuple{static_cast<int>(r.m2), static_cast<int>(r.m3), static_cast<int>(r.m4)};
  };
  type("\x1b[<1;11;6M\x1b[<1;11;6m");
  EXPECT_EQ(std::get<0>(read()), 3) << "the press";
  MouseRegisters move;
  move.m1 = 4;
  move.m3 = 200;
  move.m4 = 150;
  mouse.interrupt(move);
  EXPECT_EQ(read(), std::tuple(0, 200, 150)) << "released where the program put it";
  EXPECT_EQ(read(), std::tuple(0, 200, 150));
  type("\x1b[<0;30;8M");
  int x = 0, y = 0;
  textMapLayout(640, 480, 80, 25).surface.cellToPixel(29, 7, x, y);
  EXPECT_EQ(read(), std::tuple(1, x, y)) << "a press after the move";
}

// Picked marks are ringed in the image sent, so a change of the picks sends the picture again
// though the surface stayed; the route strip stands beside the image, in the columns it leaves.
TEST_F(TerminalBackendTest, ImagesAreSentAgainWhenThePicksChangeAndTheStripStandsBeside) {
  TerminalOptions options;
  options.graphics = GraphicsChoice::kitty;
  start(options);
  showSurface();
  const auto frame = [&] {
    type("k");
    backend_->waitKey(machine_);
    drain();
  };
  frame();
  EXPECT_EQ(backend_->images(), 1u);
  machine_.overlay.picked = {{100, 100, "V3R", 92, 102, false}};
  ++machine_.overlay.version;
  frame();
  EXPECT_EQ(backend_->images(), 2u) << "a pick more";
  ++machine_.overlay.version;
  frame();
  EXPECT_EQ(backend_->images(), 2u) << "the same picks";
  machine_.overlay.stripShown = true;
  machine_.overlay.strip.mapNumber = 1;
  machine_.overlay.strip.mapCount = 2;
  machine_.overlay.strip.route = {"XKAL", "V3R"};
  machine_.overlay.markShown = true;
  machine_.overlay.markOffMap = true;
  machine_.overlay.label = "H5D";
  ++machine_.overlay.version;
  frame();
  EXPECT_EQ(backend_->images(), 2u) << "the strip is text beside the image";
  // At 80 x 25 cells of 10 x 20 pixels the image takes 64 columns and 24 rows.
  EXPECT_EQ(screen_.row(0).substr(65, 7), "Map 1/2");
  EXPECT_EQ(screen_.row(1).substr(65, 11), "Route: XKAL");
  EXPECT_EQ(screen_.row(24).substr(0, 26), "Current mark: H5D, off map");
}

TEST_F(TerminalBackendTest, WithoutAMouseTheResetAnswersNone) {
  TerminalOptions options;
  options.mouse = MouseChoice::off;
  start(options);
  ModelMouse mouse(machine_, *backend_);
  MouseRegisters reset;
  mouse.interrupt(reset);
  EXPECT_EQ(reset.m1, 0);
}

TEST_F(TerminalBackendTest, CtrlCEndsTheMousePolling) {
  ModelMouse mouse = startWithMouse();
  type("\x03");
  EXPECT_EQ(endCode([&] {
              // A program that only polls the mouse never reads a key, so the poll itself has to
              // find the break. The limit turns a missed break into a failure instead of a hang.
              for (int i = 0; i < 1000; ++i) {
                MouseRegisters r;
                r.m1 = 3;
                mouse.interrupt(r);
              }
            }),
            exitBreak);
}

TEST_F(TerminalBackendTest, KittyImagesGoOnlyWhenTheSurfaceChangedAndLeaveWithGraphicsMode) {
  TerminalOptions options;
  options.graphics = GraphicsChoice::kitty;
  start(options);
  const auto transmissions = [&] {
    int count = 0;
    // In the kitty protocol a=T sends a picture and shows it, so such strings are counted as
    // pictures sent.
    for (const std::string& s : screen_.strings) count += s.find("a=T") != std::string::npos;
    return count;
  };
  showSurface();
  backend_->present(machine_);
  type("k");
  backend_->waitKey(machine_);  // drawn by now, whatever the frame's time
  backend_->present(machine_);  // nothing changed
  type("k");
  backend_->waitKey(machine_);
  drain();
  EXPECT_EQ(transmissions(), 1);
  machine_.raster.pixels[5] = 4;
  // The changed pixel alone would not be noticed; the version is what gets the second picture
  // sent.
  ++machine_.raster.version;
  type("k");
  backend_->waitKey(machine_);
  drain();
  EXPECT_EQ(transmissions(), 2);
  // Pictures take turns under ids 1 and 2. Deleting the old one last keeps the surface covered
  // throughout.
  EXPECT_NE(screen_.strings.back().find("a=d,d=I,i=1"), std::string::npos)
      << "the first image goes once the second is up";
  machine_.graphics = false;
  type("k");
  backend_->waitKey(machine_);
  drain();
  // Back in text mode nothing replaces picture 2, so it has to be deleted explicitly or it would
  // stay over the text.
  EXPECT_NE(screen_.strings.back().find("a=d,d=I,i=2"), std::string::npos);
}

#ifdef WAYPLAN_HAVE_CHAFA
// Built only with chafa, because without it the choice of sixel falls back to text and the
// protocol check could not hold.
TEST_F(TerminalBackendTest, SixelImagesArePlacedAtTheSurfacesCell) {
  TerminalOptions options;
  options.graphics = GraphicsChoice::sixel;
  startAsking("\x1b[6;16;8t\x1b[?64;4c", options);
  ASSERT_EQ(backend_->protocol(), GraphicsProtocol::sixel);
  showSurface();
  type("k");
  backend_->waitKey(machine_);
  drain();
  ASSERT_FALSE(screen_.strings.empty());
  EXPECT_TRUE(screen_.strings.back().starts_with("\x1bP")) << "a sixel image";
  EXPECT_EQ(backend_->images(), 1u);
}
#endif

// What a hostile or broken terminal may answer: sizes far too large, zero, negative-looking and
// past any int, at the start and later, and mouse reports far outside the grid. The run goes on:
// keys still come through as keys, every mouse position is on the surface, frames are drawn.
TEST_F(TerminalBackendTest, HostileRepliesAtTheStartAndLaterNeverEndTheRun) {
  const std::string attributes = "\x1b[?64;4c";  // sixel, so that pixel sizes matter
  const std::string pixelMouse = "\x1b[?1006;2$y\x1b[?1016;2$y";
  const struct {
    const char* name;
    std::string answers;
    GraphicsChoice graphics;
    std::string late;  // replies that come during the run, as if pasted among the keys
  } cases[] = {
      {"huge cell", pixelMouse + "\x1b[6;200000;65536t" + attributes, GraphicsChoice::automatic,
       "\x1b[6;200000;65536t"},
      {"1000 x 1000 pixel cell for sixel", "\x1b[6;1000;1000t" + attributes, GraphicsChoice::sixel,
       "\x1b[6;1000;1000t"},
      {"zero sizes", pixelMouse + "\x1b[6;0;0t\x1b[4;0;0t" + attributes, GraphicsChoice::automatic,
       "\x1b[6;0;0t\x1b[4;0;0t"},
      {"negative-looking sizes",
       pixelMouse + "\x1b[6;-16;-8t\x1b[4;-1;-1t\x1b[?-1;-4c" + attributes,
       GraphicsChoice::automatic, "\x1b[6;-16;-8t"},
      {"digits past any int",
       pixelMouse + "\x1b[6;4294967296;99999999999999t\x1b[4;4294967295;4294967295t" + attributes,
       GraphicsChoice::sixel, "\x1b[4;4294967295;4294967295t"},
      {"kitty with a huge text area", "\x1b_Gi=31;OK\x1b\\\x1b[4;999999;999999t" + attributes,
       GraphicsChoice::automatic, "\x1b[6;999999;999999t"},
      {"good at the start, absurd later", pixelMouse + "\x1b[6;16;8t" + attributes,
       GraphicsChoice::automatic, "\x1b[6;200000;65536t\x1b[6;1;1t\x1b[4;1;1t\x1b[6;0;0t"},
      {"good at the start, tiny cells later", pixelMouse + "\x1b[6;16;8t" + attributes,
       GraphicsChoice::sixel, "\x1b[6;1;1t"},
  };
  // Three clicks, each with a coordinate that is huge or 0, then 35, which is motion (32) with no
  // button held (3), at a negative position.
  const std::string farMouse =
      "\x1b[<0;999999;999999M\x1b[<0;999999;999999m\x1b[<1;0;0M\x1b[<1;0;0m"
      "\x1b[<2;4294967295;1M\x1b[<2;1;4294967295m\x1b[<35;-5;-5M";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Odd cell sizes can lead to large frames, so the output is taken by the thread from the
    // start.
    startReading();
    TerminalOptions options;
    options.graphics = c.graphics;
    options.mouse = MouseChoice::on;
    startAsking(c.answers, options);
    const TerminalCapabilities& caps = backend_->capabilities();
    EXPECT_TRUE(caps.cellWidth >= 0 && caps.cellWidth <= maxCellPixels);
    EXPECT_TRUE(caps.cellHeight >= 0 && caps.cellHeight <= maxCellPixels);
    ModelMouse mouse(machine_, *backend_);
    MouseRegisters reset;
    mouse.interrupt(reset);
    showSurface();
    // The late replies and mouse reports lie between two keys. Any byte of them mistaken for
    // typing would show up between a and b in the reads below.
    type("a" + c.late + farMouse + "b");
    // Three clicks need two polls each, so twelve go well past the last report.
    for (int poll = 0; poll < 12; ++poll) {
      MouseRegisters r;
      r.m1 = 3;
      mouse.interrupt(r);
      EXPECT_LT(r.m3, 640);
      EXPECT_LT(r.m4, 480);
    }
    // Forces one more frame, now drawn with whatever the late replies have changed.
    ++machine_.raster.version;
    EXPECT_EQ(console_->readKey(), 'a');
    EXPECT_EQ(console_->readKey(), 'b') << "no reply turned into keys";
    EXPECT_GE(backend_->frames(), 1u);
    // Not stop(), whose drain() would compete with the reading thread for the farewell that
    // finishReading() waits for.
    console_.reset();
    backend_.reset();
    finishReading();
    EXPECT_NE(readSoFar().find("\x1b[?1049l"), std::string::npos) << "the alternate screen left";
    // The thread has been joined, so no lock is needed. Left in place, this run's farewell would
    // satisfy the next finishReading() at once.
    read_.clear();
  }
}

TEST_F(TerminalBackendTest, ATerminalOf65535By65535IsDrawnOnAGridOfAtMost1000By1000) {
  // Set before the start, so the very first layout already has to cope with it.
  resize(65535, 65535);
  startReading();
  ModelMouse mouse = startWithMouse();
  console_->write("text first");
  type("a");
  EXPECT_EQ(console_->readKey(), 'a');
  showSurface();
  type("\x1b[<0;65535;65535M");
  MouseRegisters r;
  r.m1 = 3;
  mouse.interrupt(r);
  EXPECT_EQ(r.m2, 1);
  EXPECT_LT(r.m3, 640);
  EXPECT_LT(r.m4, 480);
  type("b");
  EXPECT_EQ(console_->readKey(), 'b');
  console_.reset();
  backend_.reset();
  finishReading();
  const std::string output = readSoFar();
  EXPECT_NE(output.find("text first"), std::string::npos);
  // Cursor addresses have the form ESC [ row ; column H, so these two searches look for the first
  // row and the first column beyond 1000.
  EXPECT_EQ(output.find("\x1b[1001;"), std::string::npos) << "no row past the grid";
  EXPECT_EQ(output.find(";1001H"), std::string::npos) << "no column past the grid";
}

// The kitty commands of the last picture: the keys of its first command.
std::map<std::string, std::string> lastKittyKeys(const std::string& output) {
  std::map<std::string, std::string> keys;
  const std::size_t start = output.rfind("\x1b_Ga=T,");
  if (start == std::string::npos) return keys;
  const std::size_t end = output.find(';', start);
  // Skips the three bytes ESC, _ and G, and stops before the semicolon where the picture data
  // begins.
  const std::string body = output.substr(start + 3, end - start - 3);
  for (std::size_t k = 0; k < body.size();) {
    std::size_t comma = body.find(',', k);
    if (comma == std::string::npos) comma = body.size();
    const std::string pair = body.substr(k, comma - k);
    const std::size_t eq = pair.find('=');
    // A part without an equals sign becomes a key with an empty value.
    keys[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    k = comma + 1;
  }
  return keys;
}

TEST_F(TerminalBackendTest, KittyPicturesTakeTheLargestWholeScaleThatFitsUpToTheCap) {
  // The scale is the smaller of the two whole ratios. 250 columns of 8 pixels are 2000, three
  // times 640, but 60 rows of 16 are 960, only twice 480, so the picture is 1280 x 960. The last
  // row would allow 25 and is held at 6, which is 3840 x 2880. At 80 x 25 the height is 400, less
  // than 480, so the picture goes unscaled and the terminal shrinks it.
  const struct {
    const char* name;
    int columns, rows;
    std::string cell;
    const char* width;  // of the picture sent
    const char* height;
    bool placedInCells;  // the terminal fits it into cells (no whole scale fits)
  } cases[] = {
      {"smaller than the surface", 80, 25, "\x1b[6;16;8t", "640", "480", true},
      {"the surface exactly", 80, 30, "\x1b[6;16;8t", "640", "480", false},
      {"a bit larger: still one", 100, 40, "\x1b[6;16;8t", "640", "480", false},
      {"twice", 200, 60, "\x1b[6;16;8t", "1280", "960", false},
      {"three times across, twice down", 250, 60, "\x1b[6;16;8t", "1280", "960", false},
      {"the cap", 1000, 1000, "\x1b[6;32;16t", "3840", "2880", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resize(c.columns, c.rows);
    startReading();
    TerminalOptions options;
    options.graphics = GraphicsChoice::kitty;
    startAsking(c.cell + "\x1b[?64c", options);
    showSurface();
    type("k");
    backend_->waitKey(machine_);
    console_.reset();
    backend_.reset();
    finishReading();
    const auto keys = lastKittyKeys(readSoFar());
    ASSERT_FALSE(keys.empty()) << "a picture went";
    EXPECT_EQ(keys.at("s"), c.width);
    EXPECT_EQ(keys.at("v"), c.height);
    // The keys c and r give the columns and rows to fit the picture into. At a whole scale they
    // must be absent, or the terminal would resample it.
    EXPECT_EQ(keys.contains("c"), c.placedInCells);
    EXPECT_EQ(keys.contains("r"), c.placedInCells);
    read_.clear();
  }
}

TEST_F(TerminalBackendTest, TextGraphicsAndTmuxGetNoGraphicsQueryAndTmuxGetsPicturesPassedThrough) {
  const struct {
    const char* name;
    GraphicsChoice graphics;
    Multiplexer multiplexer;
    bool queried;
  } cases[] = {
      {"automatic", GraphicsChoice::automatic, Multiplexer::none, true},
      {"text", GraphicsChoice::text, Multiplexer::none, false},
      {"under tmux", GraphicsChoice::automatic, Multiplexer::tmux, false},
  };
  for (const auto& c : cases) {
    TerminalOptions options;
    options.graphics = c.graphics;
    options.multiplexer = c.multiplexer;
    startAsking("\x1b[?64c", options);
    drain();
    const bool queried = std::any_of(screen_.strings.begin(), screen_.strings.end(),
                                     [](const std::string& s) { return s.starts_with("\x1b_G"); });
    EXPECT_EQ(queried, c.queried) << c.name;
    stop();
    // The strings of one case, including those from its shutdown, must not count as a query of the
    // next or reach the tmux checks below.
    screen_.strings.clear();
  }

  TerminalOptions options;  // kitty chosen inside tmux
  options.graphics = GraphicsChoice::kitty;
  options.multiplexer = Multiplexer::tmux;
  start(options);
  showSurface();
  type("k");
  backend_->waitKey(machine_);
  stop();
  ASSERT_FALSE(screen_.strings.empty());
  // tmux passes on what is wrapped in ESC P tmux; with every inner ESC doubled, hence the two
  // before _G. All strings are checked, the deletion on the way out included.
  for (const std::string& string : screen_.strings)
    EXPECT_TRUE(string.starts_with("\x1bPtmux;\x1b\x1b_G")) << "no APC reaches tmux itself";
  EXPECT_TRUE(std::any_of(screen_.strings.begin(), screen_.strings.end(),
                          [](const std::string& s) { return s.find("a=T") != std::string::npos; }));
  // d=A deletes all pictures rather than one by its id; it is the last string, as stop() has
  // already destroyed the back end.
  EXPECT_TRUE(screen_.strings.back().find("a=d,d=A") != std::string::npos)
      << "deleted on the way out";
}

}  // namespace
}  // namespace wayplan
