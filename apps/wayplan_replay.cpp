// wayplan-replay [--memory BYTES] SCRIPT: the whole program headless, keyboard, mouse and clock
// from SCRIPT; --memory sets the record store's budget as the script's `memory` line does, and
// wins over it.
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "driver/driver.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "host/system_services.h"
#include "platform/program_end.h"
#include "platform/scripted/scripted_backend.h"

int main(int argc, char** argv) {
  using namespace wayplan;
  // As in wayplan: a file-size limit fails the write (a run-time report) instead of killing.
  std::signal(SIGXFSZ, SIG_IGN);
  std::optional<std::size_t> memory;
  if (argc == 4 && std::string(argv[1]) == "--memory") {
    try {
      memory = parseScript(std::string("memory ") + argv[2]).memory;
    } catch (const ScriptError&) {
      std::cerr << "replay: --memory wants a number of BYTES\n";
      return exitUsage;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: wayplan-replay [--memory BYTES] SCRIPT\n";
    return argc == 2 ? exitNormal : exitUsage;
  }
  std::ostringstream text;
  {
    // Closed before the run, so that no program it starts inherits the script.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::cerr << "replay: cannot read " << argv[1] << "\n";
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
