#include "platform/signals/signal_handling.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

#include "platform/program_end.h"

namespace wayplan {

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Those whose default action ends the process, with or without a core file.
constexpr int fatalSignals[] = {
    SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGSEGV, SIGUSR1,
    SIGUSR2,   SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int ignoredSignals[] = {SIGXFSZ, SIGPIPE};

constexpr int signalCount = 65;
struct sigaction previous[signalCount];
bool replaced[signalCount];

TerminalHooks hooks;
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t resized = 0;
int wakeRead = -1, wakeWrite = -1;
pid_t processId = 0;

// A crash on an overflowing stack still reaches its handler.
alignas(16) char alternateStack[64 * 1024];

void wake() {
  if (wakeWrite < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite, &byte, 1);
}

void leaveTerminal() {
  if (hooks.leave) hooks.leave();
}

bool onMainThread() {
  return static_cast<pid_t>(::syscall(SYS_gettid)) == processId;
}

// A process-directed signal may be taken by another thread (one the window's library started,
// say); the main thread is the one whose blocked call must end.
void forwardToMainThread(int signal) {
  ::syscall(SYS_tgkill, processId, processId, signal);
}

void onEnding(int signal) {
  const int saved = errno;
  if (!onMainThread()) {
    forwardToMainThread(signal);
    errno = saved;
    return;
  }
  if (pendingSignal != 0) {  // asked twice: the program did not get to end itself
    leaveTerminal();
    ::_exit(signal == SIGINT ? exitBreak : 128 + signal);
  }
  pendingSignal = signal;
  wake();
  errno = saved;
}

void onFatal(int signal, siginfo_t* info, void*) {
  leaveTerminal();
  // A fault the kernel raised goes on to the handler before ours when there was one (a
  // sanitizer's report); a signal sent by a process takes its default action.
  struct sigaction then = previous[signal];
  const bool fault = info != nullptr && info->si_code > 0;
  const bool handler =
      fault && replaced[signal] &&
      ((then.sa_flags & SA_SIGINFO) ? then.sa_sigaction != nullptr
                                    : then.sa_handler != SIG_DFL && then.sa_handler != SIG_IGN);
  if (!handler) {
    then = {};
    then.sa_handler = SIG_DFL;
    sigemptyset(&then.sa_mask);
  }
  ::sigaction(signal, &then, nullptr);
  // Taken as soon as this handler returns; the instruction that faulted faults again.
  if (!fault) ::raise(signal);
}

// Reads the parent of `pid` from /proc: open, read and close only, so a handler may call it.
pid_t parentOf(pid_t pid) {
  if (pid == processId) return ::getppid();
  char path[32] = "/proc/";
  std::size_t at = 6;
  char digits[16];
  std::size_t count = 0;
  for (pid_t rest = pid; rest > 0 && count < sizeof digits; rest /= 10)
    digits[count++] = static_cast<char>('0' + rest % 10);
  while (count > 0) path[at++] = digits[--count];
  for (const char* tail = "/stat"; *tail; ++tail) path[at++] = *tail;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[512];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return -1;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses, so from the last ')'.
  ssize_t close = n - 1;
  while (close >= 0 && text[close] != ')') --close;
  ssize_t i = close + 1;
  while (i < n && text[i] == ' ') ++i;
  ++i;  // the state
  while (i < n && text[i] == ' ') ++i;
  pid_t parent = 0;
  bool any = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    parent = parent * 10 + (text[i] - '0');
    any = true;
  }
  return any ? parent : -1;
}

void onStop(int) {
  const int saved = errno;
  if (!SignalHandling::stopCanTakePlace()) {  // the kernel would drop the stop
    errno = saved;
    return;
  }
  leaveTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(SIGTSTP);
  // Continued here; SIGCONT's handler sets the terminal up again.
  ::sigaction(SIGTSTP, &ours, nullptr);
  errno = saved;
}

void onContinue(int) {
  const int saved = errno;
  if (hooks.enter) hooks.enter();
  resized = 1;
  wake();
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  resized = 1;
  wake();
  errno = saved;
}

void install(int signal, void (*handler)(int), int flags,
             void (*withInfo)(int, siginfo_t*, void*) = nullptr) {
  struct sigaction action {};
  if (withInfo) {
    action.sa_sigaction = withInfo;
    flags |= SA_SIGINFO;
  } else {
    action.sa_handler = handler;
  }
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGWINCH);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = flags;
  if (::sigaction(signal, &action, &previous[signal]) == 0) replaced[signal] = true;
}

}  // namespace

SignalHandling::SignalHandling(TerminalHooks terminal) {
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  hooks = terminal;
  pendingSignal = 0;
  resized = 0;
  processId = ::getpid();
  int fds[2];
  if (::pipe(fds) == 0) {
    for (int fd : fds) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    ::sigaltstack(&ours, nullptr);
  }
  // Without SA_RESTART: a write to a terminal that does not read, or a wait for a child, ends
  // with EINTR so the program can end itself.
  // Blocked here on this thread only: a thread the window's library started may take one of
  // these meanwhile, so the ignored ones come first.
  for (int s : ignoredSignals) install(s, SIG_IGN, 0);
  for (int s : endingSignals) install(s, onEnding, 0);
  for (int s : fatalSignals) install(s, nullptr, SA_ONSTACK, onFatal);
  for (int s = SIGRTMIN; s <= SIGRTMAX && s < signalCount; ++s) install(s, nullptr, 0, onFatal);
  install(SIGWINCH, onResize, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGTSTP, onStop, SA_RESTART);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

SignalHandling::~SignalHandling() {
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  for (int s = 1; s < signalCount; ++s)
    if (replaced[s]) {
      ::sigaction(s, &previous[s], nullptr);
      replaced[s] = false;
    }
  hooks = {};
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

int SignalHandling::pending() {
  return pendingSignal;
}

int SignalHandling::endingCode() {
  const int signal = pendingSignal;
  if (signal == 0) return 0;
  return signal == SIGINT ? exitBreak : 128 + signal;
}

int SignalHandling::wakeDescriptor() {
  return wakeRead;
}

void SignalHandling::drainWake() {
  if (wakeRead < 0) return;
  char drain[64];
  while (::read(wakeRead, drain, sizeof drain) > 0) {
  }
}

bool SignalHandling::takeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool SignalHandling::stopCanTakePlace() {
  // The group is orphaned unless one of its members has a parent in another group of the same
  // session (a job-control shell). Its members are this process and those of its ancestors that
  // share its group; others (the rest of a pipeline) share the parent with it.
  const pid_t session = ::getsid(0);
  const pid_t group = ::getpgrp();
  pid_t member = ::getpid();
  for (int depth = 0; depth < 64; ++depth) {
    const pid_t parent = parentOf(member);
    if (parent <= 0 || ::getsid(parent) != session) return false;
    const pid_t parentGroup = ::getpgid(parent);
    if (parentGroup < 0) return false;
    if (parentGroup != group) return true;
    member = parent;
  }
  return false;
}

}  // namespace wayplan
