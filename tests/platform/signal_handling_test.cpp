// The shared signal dispositions, each case in a child process of its own so that the signals and
// process groups of the test runner stay as they are.
#include "platform/signals/signal_handling.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include <gtest/gtest.h>

namespace wayplan {
namespace {

int leavePipe = -1;

void leaveHook() {
  const char byte = 'L';
  [[maybe_unused]] const ssize_t n = ::write(leavePipe, &byte, 1);
}

struct ChildEnd {
  bool signalled = false;
  int code = -1;  // the exit code, or the signal when signalled
  int leaves = 0;
};

// Runs `body` in a child with the dispositions installed and the terminal hook counting.
template <typename Body>
ChildEnd inChild(Body body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    leavePipe = fds[1];
    SignalHandling signals(TerminalHooks{leaveHook, nullptr});
    ::_exit(body());
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildEnd end;
  char buffer[16];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    end.leaves += static_cast<int>(n);
  ::close(fds[0]);
  end.signalled = WIFSIGNALED(status);
  end.code = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return end;
}

TEST(SignalHandling, SignalsWhoseDefaultEndsTheProcessPutTheTerminalBackFirst) {
  const int signals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPROF,  SIGVTALRM, SIGTRAP,
                         SIGSYS,  SIGABRT, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX};
  for (const int s : signals) {
    SCOPED_TRACE(s);
    const ChildEnd end = inChild([s] {
      ::raise(s);
      return 0;
    });
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.code, s);
    EXPECT_EQ(end.leaves, 1);
  }
}

TEST(SignalHandling, EndingSignalsAreRecordedOnceAndEndAtOnceTheSecondTime) {
  const struct {
    int signal;
    int code;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 255}, {SIGQUIT, 131}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    const ChildEnd once = inChild([&c] {
      ::raise(c.signal);
      return SignalHandling::pending() == c.signal && SignalHandling::endingCode() == c.code ? 7
                                                                                             : 1;
    });
    EXPECT_FALSE(once.signalled);
    EXPECT_EQ(once.code, 7);
    EXPECT_EQ(once.leaves, 0);  // the program ends itself, the terminal put back on the way
    const ChildEnd twice = inChild([&c] {
      ::raise(c.signal);
      ::raise(c.signal);
      return 1;
    });
    EXPECT_FALSE(twice.signalled);
    EXPECT_EQ(twice.code, c.code);
    EXPECT_EQ(twice.leaves, 1);
  }
}

TEST(SignalHandling, AFileSizeLimitAndABrokenPipeFailTheWriteInstead) {
  for (const int s : {SIGXFSZ, SIGPIPE}) {
    SCOPED_TRACE(s);
    const ChildEnd end = inChild([s] {
      ::raise(s);
      return SignalHandling::pending() == 0 ? 7 : 1;
    });
    EXPECT_FALSE(end.signalled);
    EXPECT_EQ(end.code, 7);
    EXPECT_EQ(end.leaves, 0);
  }
}

// Whether a stop could take place, in process trees made for the case: each step is a child of
// the one before, which first leaves for a session or a process group of its own or stays.
enum class Step { ownSession, ownGroup, parentsGroup };

int stopAnswerAt(const std::vector<Step>& steps, std::size_t next = 0) {
  if (next == steps.size()) return SignalHandling::stopCanTakePlace() ? 1 : 0;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (steps[next] == Step::ownSession) ::setsid();
    if (steps[next] == Step::ownGroup) ::setpgid(0, 0);
    ::_exit(stopAnswerAt(steps, next + 1));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

TEST(SignalHandling, AStopTakesPlaceOnlyWhereTheProcessGroupIsNotOrphaned) {
  using enum Step;
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool stops;
  } cases[] = {
      {"leads a session of its own", {ownSession}, false},
      {"a group of its own beside its parent's", {ownGroup}, true},
      {"in the group of a session leader", {ownSession, parentsGroup}, false},
      {"two generations in the leader's group", {ownSession, parentsGroup, parentsGroup}, false},
      {"a job of a shell that leads the session", {ownSession, ownGroup}, true},
      {"below the first process of a job", {ownSession, ownGroup, parentsGroup}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(stopAnswerAt(c.steps), c.stops ? 1 : 0) << c.name;
}

}  // namespace
}  // namespace wayplan
