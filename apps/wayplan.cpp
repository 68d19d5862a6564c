// wayplan: the planner in a window or a terminal.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "apps/command_line.h"
#include "apps/start_folder.h"
#include "driver/driver.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "host/window_choice.h"
#include "platform/program_end.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/terminal_backend.h"

namespace {

// Terminals answer at once; only one that never answers costs the whole wait.
constexpr int terminalProbeTimeoutMs = 500;

constexpr const char* usage =
    "usage: wayplan [--terminal | --desktop | --demo FOLDER | --help | --version]\n"
    "Plans a flight route from the scenery files named in wayplan.cfg in the current directory.\n"
    "  --terminal      run in this terminal even when a desktop window can be opened\n"
    "  --desktop       start in the working folder $WAYPLAN_FOLDER (else ~/wayplan)\n"
    "  --demo FOLDER   copy the demo world into FOLDER and say how to start there\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n"
    "Environment: WAYPLAN_GRAPHICS=kitty|sixel|text chooses how maps are shown in a terminal,\n"
    "WAYPLAN_MOUSE=off|on turns the mouse off or on in a terminal.\n"
    "The manual page: man wayplan\n";

struct Arguments {
  bool forceTerminal = false;
  bool fromDesktop = false;
  std::optional<int> exitNow;  // set when the arguments were the whole job (help, demo, error)
};

Arguments readArguments(int argc, char** argv) {
  using namespace wayplan;
  enum : int { terminal = 1, desktop, demo };
  const ProgramText program{"wayplan", usage};
  const auto read = readCommandLine(
      program, argc, argv,
      {{"terminal", 0, false, terminal}, {"desktop", 0, false, desktop}, {"demo", 0, true, demo}});
  Arguments arguments;
  if (const int* code = std::get_if<int>(&read)) {
    arguments.exitNow = *code;
    return arguments;
  }
  const CommandLine& line = *std::get_if<CommandLine>(&read);
  if (!line.operands.empty()) {
    arguments.exitNow = usageError(program, "unexpected argument '" + line.operands[0] + "'");
    return arguments;
  }
  if (const std::string* folder = line.value(demo)) {
    arguments.exitNow = folder->empty() ? usageError(program, "--demo wants a FOLDER")
                                        : copyDemoWorld(installedDemoFolder(), *folder);
    return arguments;
  }
  arguments.forceTerminal = line.has(terminal);
  arguments.fromDesktop = line.has(desktop);
  return arguments;
}

// The terminal presentation, or an exit code when there is no terminal to run in. `noWindow`
// says why a display that was named could not be used.
std::variant<std::unique_ptr<wayplan::Backend>, int> openTerminal(const std::string& noWindow) {
  using namespace wayplan;
  // Only the terminal presentation needs one; a window can be started from a launcher.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (!noWindow.empty())
      std::cerr << "wayplan: " << noWindow
                << "; and standard input and output are no terminal to run in instead\n";
    else
      std::cerr << "wayplan: standard input and output must be a terminal\n";
    return exitUsage;
  }
  if (!noWindow.empty()) std::cerr << "wayplan: " << noWindow << "; running in the terminal\n";
  const EnvironmentChoices choices = terminalChoicesFromEnvironment();
  if (!choices.error.empty()) {
    std::cerr << "wayplan: " << choices.error << "\n";
    return exitUsage;
  }
  if (!choices.unusable.empty()) {
    std::cerr << "wayplan: cannot run in this terminal: " << choices.unusable << "\n";
    return exitTerminalUnusable;
  }
  if (const std::string why = TerminalDevice::waitForForeground(STDIN_FILENO); !why.empty()) {
    std::cerr << "wayplan: " << why << "\n";
    return exitTerminalUnusable;
  }
  TerminalOptions options;
  options.graphics = choices.graphics;
  options.mouse = choices.mouse;
  options.multiplexer = choices.multiplexer;
  options.linuxConsole = choices.linuxConsole;
  options.monochrome = choices.monochrome;
  options.probeTimeoutMs = terminalProbeTimeoutMs;
  options.escapeWaitMs = choices.escapeWaitMs;
  options.utf8 = environmentLocaleIsUtf8();
  try {
    return std::make_unique<TerminalBackend>(options);
  } catch (const RuntimeFault& fault) {
    std::cerr << runtimeReport(fault.code, fault.what) << "\n";
    return fault.code;
  }
}

wayplan::RunResult runSession(wayplan::Backend& backend) {
  using namespace wayplan;
  PosixFiles files;
  SystemClock clock;
  SpoolerPrinter printer;
  Session session(backend, files, clock, printer);
  // Ctrl-C and the signals end the wait for a spooler that does not return.
  printer.whileWaiting([&backend, &session] {
    backend.pause(session.machine(), SpoolerPrinter::stepMs);
    if (backend.breakPending()) throw ProgramEnd{backend.breakCode(), {}};
  });
  // The same for the wait while another run writes in the folder, with a note over the screen.
  files.whileLocked([&backend, &session](std::string_view note) {
    Machine& machine = session.machine();
    machine.overlay.notice = std::string(note);
    ++machine.overlay.version;
    if (note.empty()) {
      backend.present(machine);
      return;
    }
    backend.pause(machine, PosixFiles::lockStepMs);
    if (backend.breakPending()) throw ProgramEnd{backend.breakCode(), {}};
  });
  // Caught here, not left to terminate: the unwinding closes the files and restores the
  // terminal.
  RunResult result;
  try {
    result = runProgram(session.platform());
  } catch (const std::exception& error) {
    result = {exitInternalError, std::string("wayplan: internal error: ") + error.what()};
  }
  // A print that went wrong is said once the screen is gone; the screen said what it says.
  if (!printer.problem().empty())
    result.note = "wayplan: " + printer.problem() + (result.note.empty() ? "" : "\n" + result.note);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wayplan;
  const Arguments arguments = readArguments(argc, argv);
  if (arguments.exitNow) return *arguments.exitNow;

  RunResult result;
  {
    std::unique_ptr<Backend> backend;
    std::string noWindow;
    if (!arguments.forceTerminal) backend = openWindowBackend(noWindow);
    if (arguments.fromDesktop && !enterDesktopFolder())
      return explainNoFolder(backend.get(), desktopFolder());
    if (!backend) {
      auto terminal = openTerminal(noWindow);
      if (const int* code = std::get_if<int>(&terminal)) return *code;
      backend = std::move(std::get<std::unique_ptr<Backend>>(terminal));
    }
    result = runSession(*backend);
  }
  if (!result.note.empty()) std::cerr << result.note << "\n";
  return result.exitCode;
}
