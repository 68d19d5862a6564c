#include "host/system_services.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/posix_files.h"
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

namespace {

// How a program is started clean: default signal dispositions and an empty mask (the run
// ignores SIGPIPE and SIGXFSZ, which a spooler must not inherit), no descriptor of ours.
class CleanStart {
 public:
  explicit CleanStart(int errors) {
    posix_spawnattr_init(&attributes_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The spooler's own messages must not scribble over the program's screen.
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    if (errors >= 0)
      posix_spawn_file_actions_adddup2(&actions_, errors, 2);
    else
      posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
  }
  ~CleanStart() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  CleanStart(const CleanStart&) = delete;
  CleanStart& operator=(const CleanStart&) = delete;

  int spawn(pid_t& pid, const std::string& program, std::vector<char*>& argv) {
    return ::posix_spawnp(&pid, program.c_str(), &actions_, &attributes_, argv.data(), environ);
  }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The first line the spooler wrote to its stderr, kept in memory.
std::string firstLine(int fd) {
  if (fd < 0) return {};
  char buffer[200];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return {};
  std::string line(buffer, static_cast<std::size_t>(n));
  line = line.substr(0, line.find_first_of("\r\n"));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return line;
}

std::string endOf(const std::string& program, int status, const std::string& said) {
  std::string text = program;
  if (WIFEXITED(status))
    text += " ended with status " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    text += " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
            ::strsignal(WTERMSIG(status)) + ")";
  else
    text += " ended in an unknown way";
  if (!said.empty()) text += ": " + said;
  return text;
}

}  // namespace

int SpoolerPrinter::waitFor(pid_t pid) {
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, step_ ? WNOHANG : 0);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return -1;
    if (const int code = SignalHandling::endingCode()) throw ProgramEnd{code, {}};
    if (step_) step_();
  }
}

bool SpoolerPrinter::printFile(const std::string& fileName) {
  problem_.clear();
  // The listing as the file layer wrote it: a WAYPLAN.LST of a DOS user's folder, say.
  std::string path = PosixFiles::resolve(fileName, folder_);
  const Descriptor errorsFile{::memfd_create("wayplan-spooler-errors", MFD_CLOEXEC)};
  const int errors = errorsFile.fd;
  CleanStart start(errors);
  std::string tried;
  for (const std::string& program : programs_) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), path.data(), nullptr};
    pid_t pid;
    const int result = start.spawn(pid, program, argv);
    if (result != 0) {
      tried += (tried.empty() ? "" : ", ") + program + ": " + std::strerror(result);
      continue;
    }
    const int status = waitFor(pid);
    if (status >= 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
      problem_ = "cannot print " + path + ": " + endOf(program, status, firstLine(errors));
    return true;
  }
  problem_ = "cannot print " + path + ": no spooler could be started (" + tried + ")";
  return false;
}

}  // namespace wayplan
