// wayplan-replay SCRIPT: the whole program headless, keyboard, mouse and clock from SCRIPT.
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#include "flow/driver.h"
#include "platform/posix_files.h"
#include "platform/program_end.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/session.h"
#include "platform/system_services.h"

int main(int argc, char** argv) {
  using namespace wayplan;
  // As in wayplan: a file-size limit fails the write (a run-time report) instead of killing.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: wayplan-replay SCRIPT\n";
    return argc == 2 ? exitNormal : exitUsage;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "replay: cannot read " << argv[1] << "\n";
    return exitUsage;
  }
  std::ostringstream text;
  text << in.rdbuf();
  Script script;
  try {
    script = parseScript(text.str());
  } catch (const ScriptError& error) {
    std::cerr << "replay: " << error.what() << "\n";
    return exitUsage;
  }
  const DateTime clockTime = script.clock;
  const std::size_t storeBudget = script.memory.value_or(RecordStore::defaultBudget);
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
  if (!result.note.empty()) std::cerr << result.note << "\n";
  return result.exitCode;
}
