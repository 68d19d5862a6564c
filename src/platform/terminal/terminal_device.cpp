#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/program_end.h"

namespace wayplan {

namespace {

// Alternate screen, autowrap off (so the last cell of the screen never scrolls it).
constexpr std::string_view baseEnter = "\x1b[?1049h\x1b[?7l";
constexpr std::string_view baseLeave = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

constexpr int terminatingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int otherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};

// What the signal handlers need, kept where they can reach it without allocating.
struct ActiveTerminal {
  int in = -1, out = -1;
  bool terminal = false;
  termios saved{};
  termios raw{};
  char enter[512] = {};
  std::size_t enterLength = 0;
  char leave[512] = {};
  std::size_t leaveLength = 0;
  int wakeRead = -1, wakeWrite = -1;
  struct sigaction previous[65] = {};
};

ActiveTerminal active;
volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t shown = 0;  // raw mode and alternate screen are on

void writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void wake() {
  if (active.wakeWrite < 0) return;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(active.wakeWrite, &byte, 1);
  errno = saved;
}

// Async-signal-safe: only write and tcsetattr.
void restoreTerminal() {
  if (!shown) return;
  shown = 0;
  writeAll(active.out, active.leave, active.leaveLength);
  if (active.terminal) tcsetattr(active.in, TCSADRAIN, &active.saved);
}

void enterTerminal() {
  if (shown) return;
  if (active.terminal) tcsetattr(active.in, TCSADRAIN, &active.raw);
  writeAll(active.out, active.enter, active.enterLength);
  shown = 1;
}

void onTerminate(int signal) {
  if (pending != 0) {  // asked twice: the program did not get to end itself
    restoreTerminal();
    _exit(signal == SIGINT ? exitBreak : 128 + signal);
  }
  pending = signal;
  wake();
}

void onFatal(int signal) {
  restoreTerminal();
  sigaction(signal, &active.previous[signal], nullptr);
  raise(signal);
}

void onStop(int) {
  const int saved = errno;
  restoreTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Continued here.
  sigaction(SIGTSTP, &ours, nullptr);
  errno = saved;
}

void onContinue(int) {
  const int saved = errno;
  enterTerminal();
  resized = 1;
  wake();
  errno = saved;
}

void onResize(int) {
  resized = 1;
  wake();
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : terminatingSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGWINCH);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &active.previous[signal]);
}

void uninstall(int signal) {
  sigaction(signal, &active.previous[signal], nullptr);
}

void append(char* buffer, std::size_t& length, std::size_t capacity, std::string_view text) {
  const std::size_t n = std::min(text.size(), capacity - length);
  std::memcpy(buffer + length, text.data(), n);
  length += n;
}

// Keeps the signal handlers from seeing half-changed state.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

}  // namespace

TerminalDevice::TerminalDevice(int inputFd, int outputFd) : in_(inputFd), out_(outputFd) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw RuntimeFault{errno, "cannot set up the terminal"};
  for (int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  SignalBlock block;
  active = ActiveTerminal{};
  active.in = in_;
  active.out = out_;
  active.wakeRead = pipeFds[0];
  active.wakeWrite = pipeFds[1];
  if (in_ >= 0 && tcgetattr(in_, &active.saved) == 0) {
    terminal_ = true;
    active.terminal = true;
    active.raw = active.saved;
    active.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                 ICRNL | IXON | IXOFF);
    active.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    active.raw.c_cflag |= CS8;
    active.raw.c_cc[VMIN] = 1;
    active.raw.c_cc[VTIME] = 0;
  }
  append(active.enter, active.enterLength, sizeof active.enter, baseEnter);
  append(active.leave, active.leaveLength, sizeof active.leave, baseLeave);
  pending = 0;
  resized = 0;
  for (int s : terminatingSignals) install(s, onTerminate);
  for (int s : fatalSignals) install(s, onFatal);
  install(SIGWINCH, onResize);
  install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  install(SIGPIPE, SIG_IGN);
  enterTerminal();
}

TerminalDevice::~TerminalDevice() {
  SignalBlock block;
  restoreTerminal();
  for (int s : terminatingSignals) uninstall(s);
  for (int s : fatalSignals) uninstall(s);
  for (int s : otherSignals) uninstall(s);
  ::close(active.wakeRead);
  ::close(active.wakeWrite);
  active.wakeRead = active.wakeWrite = -1;
}

void TerminalDevice::addModes(std::string_view enter, std::string_view leave) {
  {
    SignalBlock block;
    append(active.enter, active.enterLength, sizeof active.enter, enter);
    // Undone before what was set up earlier is undone.
    char merged[sizeof active.leave];
    std::size_t length = 0;
    append(merged, length, sizeof merged, leave);
    append(merged, length, sizeof merged, std::string_view(active.leave, active.leaveLength));
    std::memcpy(active.leave, merged, length);
    active.leaveLength = length;
  }
  write(enter);
}

void TerminalDevice::write(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t length = bytes.size();
  while (length > 0 && !lost_) {
    const ssize_t n = ::write(out_, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      bytesWritten_ += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{out_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    lost_ = true;
  }
}

bool TerminalDevice::waitInput(int timeoutMs, std::string& bytes) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {active.wakeRead, POLLIN, 0}};
  const nfds_t count = in_ >= 0 && !inputClosed_ ? 2 : 1;
  pollfd* watched = count == 2 ? fds : fds + 1;
  const int ready = poll(watched, count, timeoutMs);
  if (ready <= 0) return false;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(active.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  bool got = fds[1].revents != 0;
  if (count == 2 && fds[0].revents != 0) {
    char buffer[4096];
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      inputClosed_ = true;
    }
    got = true;
  }
  return got;
}

bool TerminalDevice::size(int& columns, int& rows, int& pixelWidth, int& pixelHeight) const {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0 && (in_ < 0 || ioctl(in_, TIOCGWINSZ, &ws) != 0))
    return false;
  if (ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  pixelWidth = ws.ws_xpixel;
  pixelHeight = ws.ws_ypixel;
  return true;
}

int TerminalDevice::pendingSignal() {
  return pending;
}

bool TerminalDevice::takeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

}  // namespace wayplan
