// wayplan-replay [--memory BYTES] SCRIPT: the whole program headless, keyboard, mouse and clock
// from SCRIPT; --memory sets the record store's budget as the script's `memory` line does, and
// wins over it.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "apps/command_line.h"
#include "driver/driver.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "platform/program_end.h"
#include "platform/scripted/scripted_backend.h"

namespace {

constexpr const char* usage =
    "usage: wayplan-replay [--memory BYTES] SCRIPT\n"
    "Runs wayplan in the current directory with the keys, the mouse and the clock from SCRIPT.\n"
    "  --memory BYTES  the memory the records may take, as the script's memory line sets it\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n"
    "The script format: man wayplan-replay\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace wayplan;
  // As in wayplan: a file-size limit fails the write (a run-time report) instead of killing.
  std::signal(SIGXFSZ, SIG_IGN);
  enum : int { memoryOption = 1 };
  const ProgramText program{"wayplan-replay", usage};
  const auto read = readCommandLine(program, argc, argv, {{"memory", 0, true, memoryOption}});
  if (const int* code = std::get_if<int>(&read)) return *code;
  const CommandLine& line = *std::get_if<CommandLine>(&read);
  if (line.operands.size() != 1)
    return usageError(program, line.operands.empty() ? "no SCRIPT given" : "one SCRIPT only");
  std::optional<std::size_t> memory;
  if (const std::string* bytes = line.value(memoryOption)) {
    try {
      memory = parseScript("memory " + *bytes).memory;
    } catch (const ScriptError&) {
      return usageError(program, "--memory wants a number of BYTES");
    }
  }
  const std::string& scriptFile = line.operands[0];
  std::ostringstream text;
  {
    // Closed before the run, so that no program it starts inherits the script.
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) {
      std::cerr << "replay: cannot read " << scriptFile << ": " << std::strerror(errno) << "\n";
      return exitUsage;
    }
    text << in.rdbuf();
  }
  Script script;
  try {
    script = parseScript(text.str());
  } catch (const ScriptError& error) {
    std::cerr << "replay: " << error.what() << "\n";
    return exitUsage;
  }
  const DateTime clockTime = script.clock;
  const std::size_t storeBudget =
      memory.value_or(script.memory.value_or(RecordStore::defaultBudget));
  ScriptedBackend backend(std::move(script));
  PosixFiles files;
  FixedClock clock(clockTime);
  SpoolerPrinter printer;
  RunResult result;
  {
    Session session(backend, files, clock, printer, storeBudget);
    try {
      result = runProgram(session.platform());
      backend.finish(session.machine());
    } catch (const RuntimeFault& fault) {  // a dump that could not be written
      result = {fault.code, runtimeReport(fault.code, fault.what)};
    }
  }
  if (!printer.problem().empty()) std::cerr << "replay: " << printer.problem() << "\n";
  if (!result.note.empty()) std::cerr << result.note << "\n";
  return result.exitCode;
}
