#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "platform/model/model_console.h"
#include "platform/program_end.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal_emulator.h"

namespace wayplan {
namespace {

using namespace std::chrono_literals;
using testing::MiniTerminal;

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
    close(slave_);
    close(master_);
  }
  void start() {
    backend_ = std::make_unique<TerminalBackend>(TerminalOptions{slave_, slave_, 80, 25});
    console_ = std::make_unique<ModelConsole>(machine_, *backend_);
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
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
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
  Machine machine_;
  std::unique_ptr<TerminalBackend> backend_;
  std::unique_ptr<ModelConsole> console_;
  MiniTerminal screen_{200, 60};
};

TEST_F(TerminalBackendTest, RawModeOnTheAlternateScreenUntilDestroyedThenAllAsBefore) {
  start();
  drain();
  termios during{};
  tcgetattr(slave_, &during);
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
  EXPECT_EQ(console_->readKey(), 0);
  EXPECT_EQ(console_->readKey(), 75);
  drain();
  EXPECT_EQ(screen_.row(2).substr(0, 13), "Progress 100%");
  EXPECT_EQ(screen_.screen.at(0, 2), (TermCell{U'P', 14, 1}));
  EXPECT_TRUE(screen_.cursorVisible);
  EXPECT_EQ(screen_.x, 13);
  EXPECT_EQ(screen_.y, 2);
}

TEST_F(TerminalBackendTest, FramesAreDrawnAtMostSixtyTimesASecond) {
  start();
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) {
    console_->gotoXY(1 + i % 60, 10);
    console_->write("\xDB");
    if (i % 500 == 0) drain();
  }
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  const auto allowed = elapsed / TerminalBackend::frameInterval + 2;
  EXPECT_LE(backend_->frames(), static_cast<std::uint64_t>(allowed));
}

TEST_F(TerminalBackendTest, CtrlCTypedDuringOutputEndsTheProgramAtTheNextOutput) {
  start();
  console_->write("scanning");
  type("x\x03");
  std::this_thread::sleep_for(30ms);  // the next write draws a frame and reads the input
  EXPECT_EQ(endCode([&] {
              for (int i = 0; i < 3; ++i) console_->write(".");
            }),
            exitBreak);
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
      std::thread sender([&] {
        std::this_thread::sleep_for(50ms);
        kill(getpid(), c.signal);
      });
      code = endCode([&] { console_->readKey(); });
      sender.join();
    } else {
      raise(c.signal);
      code = endCode([&] { console_->write("x"); });
    }
    EXPECT_EQ(code, 128 + c.signal) << c.where;
    stop();
    EXPECT_FALSE(screen_.alternate) << c.where;
  }
}

TEST_F(TerminalBackendTest, ASignalCutsAPauseShort) {
  start();
  std::thread sender([&] {
    std::this_thread::sleep_for(50ms);
    kill(getpid(), SIGTERM);
  });
  console_->delay(600000);  // would hang the test if the signal did not end it
  sender.join();
  EXPECT_EQ(endCode([&] { console_->write("x"); }), 128 + SIGTERM);
}

TEST_F(TerminalBackendTest, ASmallTerminalAsksToGrowAndTheProgramGoesOnWhenItHas) {
  start();
  console_->gotoXY(1, 1);
  console_->write("Title");
  type("a");
  EXPECT_EQ(console_->readKey(), 'a');
  resize(60, 20);
  type("b");  // typed blind: dropped
  std::thread grow([&] {
    std::this_thread::sleep_for(100ms);
    resize(80, 25);
    std::this_thread::sleep_for(50ms);
    type("c");
  });
  // While small, the request shows; the key wait goes on.
  std::this_thread::sleep_for(30ms);
  const int key = console_->readKey();
  grow.join();
  EXPECT_EQ(key, 'c');
  drain();
  EXPECT_TRUE(screen_.contains("Title"));
  EXPECT_FALSE(screen_.contains("at least 80 x 25"));
  EXPECT_GE(screen_.clears, 3) << "a clean page at each size";
}

TEST_F(TerminalBackendTest, TheRequestForALargerTerminalShowsWhileItIsSmall) {
  resize(60, 20);
  start();
  console_->write("hidden");
  type("z");
  std::thread grow([&] {
    std::this_thread::sleep_for(100ms);
    drain();
    EXPECT_TRUE(screen_.contains("at least 80 x 25"));
    EXPECT_FALSE(screen_.contains("hidden"));
    resize(80, 25);
    type("y");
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
  EXPECT_EQ(screen_.screen.at(100, 10).bg, terminalDefaultColor);
}

TEST_F(TerminalBackendTest, TheBellReachesTheTerminal) {
  start();
  console_->write("\a");
  drain();
  EXPECT_EQ(screen_.bells, 1);
}

}  // namespace
}  // namespace wayplan
