// Placeholder until this phase is built.
#include "data/scan.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
IlsList scanScenery(Platform&, const std::vector<LineText>&, const AreaBounds&, WaypointList&) { notBuilt("scanScenery"); }
}  // namespace wayplan
