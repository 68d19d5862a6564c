// Placeholder until this phase is built.
#include "select/choose_airports.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
WaypointList chooseAirports(Platform&, const WaypointList&) { notBuilt("chooseAirports"); }
}  // namespace wayplan
