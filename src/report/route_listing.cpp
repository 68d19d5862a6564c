// Placeholder until this phase is built.
#include "report/route_listing.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
void writeRouteListing(Platform&, const IlsList&, const WaypointList&, std::int32_t) { notBuilt("writeRouteListing"); }
}  // namespace wayplan
