#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/program_end.h"

namespace wayplan {

namespace {

// Alternate screen, autowrap off (so the last cell of the screen never scrolls it).
constexpr std::string_view baseEnter = "\x1b[?1049h\x1b[?7l";
constexpr char ctrlC = 3;

constexpr std::string_view baseLeave = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

// What the signal hooks need, kept where they can reach it without allocating.
struct ActiveTerminal {
  int in = -1, out = -1;
  bool terminal = false;
  int outFlags = -1;  // the output's file status flags as they were
  termios saved{};
  termios raw{};
  char enter[512] = {};
  std::size_t enterLength = 0;
  char leave[512] = {};
  std::size_t leaveLength = 0;
};

ActiveTerminal active;
volatile std::sig_atomic_t shown = 0;  // raw mode and alternate screen are on

long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Writes without blocking for more than `budgetMs` in all; true when everything went out.
bool writeBounded(int fd, const char* data, std::size_t length, int budgetMs) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const long long deadline = nowMs() + budgetMs;
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const long long left = deadline - nowMs();
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left > 0) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left < 50 ? left : 50));
      continue;
    }
    break;
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
  return length == 0;
}

// Async-signal-safe and bounded: a terminal that has stopped reading gets what was still queued
// for it thrown away, so that the sequences that undo the set-up fit.
void restoreTerminal() {
  if (!shown) return;
  shown = 0;
  const int saved = errno;
  constexpr int budgetMs = 250;
  if (!writeBounded(active.out, active.leave, active.leaveLength, budgetMs) && active.terminal) {
    tcflush(active.out, TCOFLUSH);
    writeBounded(active.out, active.leave, active.leaveLength, budgetMs);
  }
  if (active.terminal) tcsetattr(active.in, TCSANOW, &active.saved);
  if (active.outFlags >= 0) fcntl(active.out, F_SETFL, active.outFlags);
  errno = saved;
}

void enterTerminal() {
  if (shown) return;
  const int saved = errno;
  if (active.terminal) tcsetattr(active.in, TCSANOW, &active.raw);
  writeBounded(active.out, active.enter, active.enterLength, 1000);
  shown = 1;
  errno = saved;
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
  {
    SignalBlock block;
    active = ActiveTerminal{};
    active.in = in_;
    active.out = out_;
    active.outFlags = fcntl(out_, F_GETFL);
    if (in_ >= 0 && tcgetattr(in_, &active.saved) == 0) {
      terminal_ = true;
      active.terminal = true;
      const cc_t suspend = active.saved.c_cc[VSUSP];
      if (suspend != _POSIX_VDISABLE) suspendKey_ = static_cast<unsigned char>(suspend);
      active.raw = active.saved;
      active.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                                   IGNCR | ICRNL | IXON | IXOFF);
      active.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      active.raw.c_cflag |= CS8;
      active.raw.c_cc[VMIN] = 1;
      active.raw.c_cc[VTIME] = 0;
    }
    append(active.enter, active.enterLength, sizeof active.enter, baseEnter);
    append(active.leave, active.leaveLength, sizeof active.leave, baseLeave);
  }
  signals_.emplace(TerminalHooks{restoreTerminal, enterTerminal});
  if (SignalHandling::wakeDescriptor() < 0) throw RuntimeFault{errno, "cannot set up the terminal"};
  SignalBlock block;
  enterTerminal();
}

TerminalDevice::~TerminalDevice() {
  // What came too late to be read (an answer to a question, keys typed at the end) is not for
  // the shell.
  if (terminal_) tcflush(in_, TCIFLUSH);
  {
    SignalBlock block;
    restoreTerminal();
  }
  signals_.reset();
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
    // The run ends (a signal, or Ctrl-C typed while the terminal took nothing): nothing more to
    // show.
    if (SignalHandling::pending() != 0 || breakTyped_) return;
    // Without blocking, so that the keyboard is read while a terminal that has stopped reading
    // holds the output back.
    const int flags = fcntl(out_, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(out_, F_SETFL, flags | O_NONBLOCK);
    const ssize_t n = ::write(out_, data, length);
    const int code = errno;
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(out_, F_SETFL, flags);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      bytesWritten_ += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && code == EINTR) continue;
    if (n < 0 && (code == EAGAIN || code == EWOULDBLOCK)) {
      waitForRoom();
      continue;
    }
    lost_ = true;
  }
}

void TerminalDevice::waitForRoom() {
  pollfd fds[3] = {
      {out_, POLLOUT, 0}, {SignalHandling::wakeDescriptor(), POLLIN, 0}, {in_, POLLIN, 0}};
  const nfds_t count = in_ >= 0 && !inputClosed_ ? 3 : 2;
  if (poll(fds, count, -1) <= 0) return;
  // A resize or a resume: taken now, or the poll would return at once until the terminal reads
  // again, and handed to the next waitInput, which must still wake for the redraw.
  if (fds[1].revents & POLLIN) {
    SignalHandling::drainWake();
    wokeWhileWriting_ = true;
  }
  if (count < 3 || !(fds[2].revents & (POLLIN | POLLHUP | POLLERR))) return;
  // Typed while the output waits: kept for the next read, and a Ctrl-C among it ends the wait.
  char buffer[4096];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  if (n > 0) {
    typedAhead_.append(buffer, static_cast<std::size_t>(n));
    if (std::memchr(buffer, ctrlC, static_cast<std::size_t>(n)) != nullptr) breakTyped_ = true;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
  }
}

bool TerminalDevice::waitInput(int timeoutMs, std::string& bytes) {
  if (!typedAhead_.empty() || wokeWhileWriting_) {
    bytes += typedAhead_;
    typedAhead_.clear();
    wokeWhileWriting_ = false;
    return true;
  }
  pollfd fds[2] = {{in_, POLLIN, 0}, {SignalHandling::wakeDescriptor(), POLLIN, 0}};
  const nfds_t count = in_ >= 0 && !inputClosed_ ? 2 : 1;
  pollfd* watched = count == 2 ? fds : fds + 1;
  const int ready = poll(watched, count, timeoutMs);
  if (ready <= 0) return false;
  if (fds[1].revents & POLLIN) SignalHandling::drainWake();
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

std::string TerminalDevice::waitForForeground(int fd) {
  for (;;) {
    const pid_t foreground = ::tcgetpgrp(fd);
    if (foreground < 0 || foreground == ::getpgrp()) return {};
    struct sigaction ttin {};
    ::sigaction(SIGTTIN, nullptr, &ttin);
    sigset_t blocked;
    sigemptyset(&blocked);
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    if (ttin.sa_handler == SIG_IGN || sigismember(&blocked, SIGTTIN) ||
        !SignalHandling::stopCanTakePlace())
      return "it runs in the background of its terminal and cannot be stopped to wait for the "
             "foreground; start it in the foreground";
    ::kill(0, SIGTTIN);  // continued by fg (or by bg, and then stopped again here)
  }
}

void TerminalDevice::suspend() {
  // The whole job, as the terminal's own key would stop it; the stop handler puts the terminal
  // back first and the continue handler sets it up again.
  ::kill(0, SIGTSTP);
}

bool TerminalDevice::takeResized() {
  return SignalHandling::takeResized();
}

}  // namespace wayplan
