// Test mode: keys and the mouse from a script, dumps as screenshots of the window.
#include <cerrno>
#include <csignal>

#include "platform/model/png.h"
#include "platform/program_end.h"
#include "platform/window/window_backend.h"

namespace wayplan {

KeyInput WindowBackend::nextScriptKey(Machine& machine) {
  for (;;) {
    pumpEvents();
    if (const auto breakKey = takeBreakKey()) return *breakKey;
    drawIfChanged(machine, true);
    if (player_->atEnd()) return player_->nextKey(machine);  // ends the run
    if (const auto key = player_->step(machine)) return *key;
  }
}

void WindowBackend::finish(Machine& machine) {
  if (player_) player_->finish(machine);
}

void WindowBackend::dump(const std::string& name, const Machine& machine) {
  std::string why;
  const std::optional<Raster> shot = screenshot(machine, why);
  if (!shot) throw RuntimeFault{EIO, "window screenshot " + name + ": " + why};
  writePng(*shot, options_.dumpDirectory + "/" + name + ".png");
  if (options_.onDump) options_.onDump(name, machine, *shot);
}

}  // namespace wayplan
