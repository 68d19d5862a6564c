// wayplan in a pseudo terminal whose terminal answers the start-up queries with hostile replies:
// sizes far too large, zero, negative-looking and past any int, at the start and again during
// the run, and mouse reports far outside the grid. The run must go on as usual, end with the
// break's 255 on Ctrl-C, and leave the terminal as it was. Run in the sanitizer build too.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/harness.h"

namespace wayplan {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A sanitizer build runs several times slower; the waits end as soon as their condition holds.
constexpr auto patience = 60s;

// What came from `from` on as text, without the escape sequences: the encoder may put a colour
// or a cursor move in the middle of a word.
std::string visibleText(const std::string& output, std::size_t from) {
  std::string text;
  std::size_t i = std::min(from, output.size());
  while (i < output.size()) {
    if (output[i] != '\x1b') {
      text += output[i++];
      continue;
    }
    const char kind = i + 1 < output.size() ? output[i + 1] : 0;
    if (kind == '[') {
      i += 2;
      while (i < output.size() && !(output[i] >= '@' && output[i] <= '~')) ++i;
      ++i;
    } else if (kind == 'P' || kind == '_' || kind == ']') {
      const std::size_t end = output.find("\x1b\\", i + 2);
      i = end == std::string::npos ? output.size() : end + 2;
    } else {
      i += 2;
    }
  }
  return text;
}

class ProgramInPty {
 public:
  ProgramInPty(const std::string& dir, int columns, int rows, int pixelWidth, int pixelHeight,
               const std::vector<std::string>& environment) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(pixelWidth);
    size.ws_ypixel = static_cast<unsigned short>(pixelHeight);
    const std::string program = (testing::buildDir() / "wayplan").string();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("TMUX");
      unsetenv("WAYPLAN_GRAPHICS");
      unsetenv("WAYPLAN_MOUSE");
      for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
      execl(program.c_str(), "wayplan", "--terminal", static_cast<char*>(nullptr));
      _exit(121);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~ProgramInPty() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // Reads until `text` has come after output position `from`, as bytes or, for a text without
  // an Esc, as what the screen shows; false when it did not in time.
  bool waitFor(const std::string& text, std::size_t from = 0) {
    const bool visible = text.find('\x1b') == std::string::npos;
    const auto arrived = [&] {
      if (visible) return visibleText(output_, from).find(text) != std::string::npos;
      return output_.find(text, std::min(from, output_.size())) != std::string::npos;
    };
    const auto end = Clock::now() + patience;
    while (!arrived()) {
      if (Clock::now() > end) return false;
      while (Clock::now() < end && readSome(100)) {  // all there is before looking again
      }
    }
    return true;
  }
  void type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        readSome(10);  // the program may wait for us to take its output first
      }
    }
  }
  // Waits for the program to end, taking its output meanwhile; its exit code, or -1.
  int waitEnd() {
    const auto end = Clock::now() + patience;
    while (Clock::now() < end) {
      readSome(50);
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        ended_ = true;
        while (readSome(0)) {
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }
  std::size_t position() const { return output_.size(); }
  int master() const { return master_; }

 private:
  // Takes what has come within `timeoutMs`; false when nothing did.
  bool readSome(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  std::string output_;
};

TEST(HostileTerminal, AbsurdRepliesAndMouseReportsNeitherEndNorHangTheRun) {
  const std::string pixelMouse = "\x1b[?1006;2$y\x1b[?1016;2$y";
  const std::string sixelAttributes = "\x1b[?64;4c";
  const struct {
    const char* name;
    int columns, rows, pixelWidth, pixelHeight;
    std::vector<std::string> environment;
    std::string answers;   // to the start-up queries; nothing: the program waits them out
    std::string late;      // replies during the run, as if pasted among the keys
    const char* mapShown;  // what the output holds once the map is up
  } cases[] = {
      {"huge cell and text area",
       80,
       25,
       0,
       0,
       {},
       pixelMouse + "\x1b[6;200000;65536t\x1b[4;999999;999999t" + sixelAttributes,
       "\x1b[6;200000;65536t\x1b[4;65536;200000t",
       "Split Map"},
      {"1000 x 1000 pixel sixel cell",
       80,
       25,
       0,
       0,
       {"WAYPLAN_GRAPHICS=sixel"},
       "\x1b[6;1000;1000t" + sixelAttributes,
       "\x1b[6;1000;1000t",
       "\x1bP"},
      {"zero and negative-looking sizes",
       80,
       25,
       0,
       0,
       {},
       pixelMouse + "\x1b[6;0;0t\x1b[4;-1;-1t\x1b[?-64;-4c" + sixelAttributes,
       "\x1b[6;-20;-10t\x1b[6;0;0t",
       "Split Map"},
      {"digits past any int",
       80,
       25,
       0,
       0,
       {"WAYPLAN_GRAPHICS=sixel"},
       pixelMouse + "\x1b[6;4294967296;99999999999999999999t" + sixelAttributes,
       "\x1b[4;4294967295;4294967295t",
       "\x1bP"},
      {"kitty with an absurd cell",
       80,
       25,
       0,
       0,
       {},
       "\x1b_Gi=31;OK\x1b\\\x1b[6;70000;70000t\x1b[?64c",
       "\x1b[6;70000;70000t",
       "\x1b_Ga=T"},
      {"a window of 65535 x 65535 pixels over a few cells",
       80,
       25,
       65535,
       65535,
       {"WAYPLAN_GRAPHICS=sixel"},
       sixelAttributes,
       "\x1b[6;1;1t",
       "\x1bP"},
      {"a terminal of 65535 x 65535 cells",
       65535,
       65535,
       65535,
       65535,
       {},
       "\x1b[?64c",
       "\x1b[6;512;512t",
       "Split Map"},
      {"every answer late",
       80,
       25,
       0,
       0,
       {},
       "",
       pixelMouse + "\x1b[6;200000;65536t\x1b[4;999999;999999t\x1b_Gi=31;OK\x1b\\" +
           sixelAttributes,
       "Split Map"},
  };
  const std::string farMouse =
      "\x1b[<0;999999;999999M\x1b[<0;999999;999999m\x1b[<2;4294967295;1M\x1b[<2;1;4294967295m"
      "\x1b[<35;0;0M\x1b[<35;-5;-5M\x1b[<64;99999;99999M";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.write("wayplan.cfg", "x\nairports.txt\n");
    dir.write("airports.txt",
              "AAA  Alpha Field - 1000 2000 100\nBBB  Bravo Field - 1400 2100 200\n");
    ProgramInPty run(dir.path().string(), c.columns, c.rows, c.pixelWidth, c.pixelHeight,
                     c.environment);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("\x1b[c")) << "the queries";
    if (!c.answers.empty()) run.type(c.answers);
    ASSERT_TRUE(run.waitFor("Departure Airport ID")) << run.output().substr(0, 400);
    const std::size_t beforeMap = run.position();
    run.type("aaa\r" + c.late + "bbb\r" + farMouse);
    ASSERT_TRUE(run.waitFor(c.mapShown, beforeMap))
        << "the map; " << run.position() - beforeMap << " bytes came";
    run.type("n" + c.late + farMouse + c.late);
    run.type("\x03");
    EXPECT_EQ(run.waitEnd(), 255);
    const std::string& output = run.output();
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos);
    EXPECT_EQ(output.find("runtime error"), std::string::npos);
    const std::size_t mainScreen = output.rfind("\x1b[?1049l");
    ASSERT_NE(mainScreen, std::string::npos) << "the alternate screen left";
    EXPECT_NE(output.find("\x1b[?25h", mainScreen > 40 ? mainScreen - 40 : 0), std::string::npos)
        << "the cursor shown again";
    termios after{};
    ASSERT_EQ(tcgetattr(run.master(), &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u) << "the line is cooked again";
    EXPECT_NE(after.c_lflag & ECHO, 0u);
  }
}

}  // namespace
}  // namespace wayplan
