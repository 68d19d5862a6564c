// Placeholder until this phase is built.
#include "data/configuration.h"
#include "flow/text_screens.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
Configuration parseConfiguration(TextInput&) { notBuilt("parseConfiguration"); }
Configuration readConfiguration(Platform& platform) {
  if (!fileExists(platform.files, "wayplan.cfg")) stopMissingFile(platform, "wayplan.cfg");
  notBuilt("readConfiguration");
}
}  // namespace wayplan
