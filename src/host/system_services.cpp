#include "host/system_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <ctime>

#include "platform/program_end.h"
#include "platform/signals/signal_handling.h"

extern char** environ;

namespace wayplan {

DateTime SystemClock::now() const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min};
}

bool SpoolerPrinter::printFile(const std::string& fileName) {
  for (const std::string& program : programs_) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(fileName.c_str()), nullptr};
    // The spooler's own messages must not scribble over the program's screen.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int result =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) continue;
    for (;;) {
      int status;
      const pid_t ended = ::waitpid(pid, &status, step_ ? WNOHANG : 0);
      if (ended == pid || (ended < 0 && errno != EINTR)) return true;
      if (const int code = SignalHandling::endingCode()) throw ProgramEnd{code, {}};
      if (step_) step_();
    }
  }
  return false;
}

}  // namespace wayplan
