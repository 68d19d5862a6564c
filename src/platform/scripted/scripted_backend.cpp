#include "platform/scripted/scripted_backend.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/model/overlay_dump.h"
#include "platform/model/png.h"
#include "platform/model/text_dump.h"
#include "platform/program_end.h"

namespace wayplan {

void ScriptedBackend::dump(const std::string& name, const Machine& machine) {
  const std::string base = dumpDirectory_ + "/" + name;
  std::ofstream text(base + ".txt", std::ios::binary | std::ios::trunc);
  text << textDump(machine.text);
  if (!text.flush()) throw RuntimeFault{errno ? errno : 5, "cannot write " + base + ".txt"};
  if (!machine.graphics) return;
  writePng(machine.raster, base + ".png");
  // What the presentations show over the picture, for the tests; never part of the picture.
  std::ofstream overlay(base + ".overlay.txt", std::ios::binary | std::ios::trunc);
  overlay << overlayDump(machine.overlay);
  if (!overlay.flush())
    throw RuntimeFault{errno ? errno : 5, "cannot write " + base + ".overlay.txt"};
}

}  // namespace wayplan
