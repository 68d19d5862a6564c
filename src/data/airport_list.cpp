// Placeholder until this phase is built.
#include "data/airport_list.h"
#include "platform/program_end.h"

namespace wayplan {
[[noreturn]] static void notBuilt(const char* what) { throw RuntimeFault{38, std::string(what) + " is not built yet"}; }
AirportListResult parseAirportList(TextInput&, RecordStore&) { notBuilt("parseAirportList"); }
WaypointList readAirportList(Platform&, const std::string&) { notBuilt("readAirportList"); }
}  // namespace wayplan
